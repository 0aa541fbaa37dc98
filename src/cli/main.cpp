// kestra: the command-line front end of the engine.
//
//   kestra run DECK [--out DIR] [--no-plots] [--threads N] [--tangent KIND]
//                                              analyse a deck; the run files go to DIR
//   kestra check DECK                          read and echo a deck without analysing it
//   kestra plot RESULTS.json [--out DIR]       figures and browser report of a run
//   kestra ikestra [OPTION]                    call IKESTRA(OPTION) in the current directory
//   kestra --help | --version
//
// It uses only the public header: it writes Names.dat, calls IKESTRA and
// follows the progress file from a second thread while the engine runs.
// Ctrl-C asks the engine to stop through the stop-request file.
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "exit_code.h"
#include "kestra.h"
#include "cli/plot.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* VERSION = "0.1.0";

constexpr const char* USAGE =
    "usage: kestra run DECK [--out DIR] [--no-plots] [--threads N] [--tangent KIND]\n"
    "                                                  analyse the input deck DECK\n"
    "       kestra check DECK                          read the deck and print its echo, without analysing it\n"
    "       kestra plot RESULTS.json [--out DIR]       SVG figures and HTML report of a run\n"
    "       kestra ikestra [OPTION]                    call IKESTRA(OPTION) in the current directory (default 20)\n"
    "       kestra --help                              show this text\n"
    "       kestra --version                           show the version\n"
    "\n"
    "kestra run writes Names.dat and every file of the run into DIR (default: a\n"
    "directory beside the deck named after it, DECK-without-extension.kestra), shows\n"
    "the progress, prints the outcome, one line per analysed load case and\n"
    "combination, and the paths of the report and of the results files (JSON, CSV),\n"
    "and exits with the run's status code (130 exits as 122, 199 as 125), or 10 when\n"
    "the run ended normally but some analysis did not reach its full load. It refuses\n"
    "(status 101) a DIR where a run file would be the deck, or would replace a file\n"
    "that is not a result of the same deck.\n"
    "Ctrl-C asks the engine to stop (status 4). When the run leaves its results\n"
    "file (DECK-name.json), the figures and the browser report are written beside\n"
    "it unless --no-plots is given.\n"
    "--threads N solves the piles of the run on N threads (1: none; default: the\n"
    "KESTRA_THREADS environment variable, else one per processor core); the files\n"
    "of the run are the same for any N. N is a whole number from 1 to 256.\n"
    "--tangent KIND chooses how the 3D cap iteration takes each pile's head\n"
    "stiffness: \"consistent\" (the default: the pile's linearised system at its\n"
    "solved state, no extra pile solution) or \"differences\" (twelve extra pile\n"
    "solutions per pile and iteration; the default of earlier versions, whose files\n"
    "it gives again); without it, the KESTRA_TANGENT environment variable decides.\n"
    "Both converge to the same answers within the run's tolerances; the iteration\n"
    "counts and the last digits differ.\n"
    "kestra check exits with 0 when the deck is sound, or with the status code of its\n"
    "first fault (the message names the section, record and field).\n";

// The files of a run, by Names.dat record (5..25), as extensions of the
// deck's name or fixed scratch names.
struct RUN_FILE {
  int record;
  const char* suffix;  // appended to the deck's base name
  const char* what;
};
constexpr RUN_FILE RUN_FILES[] = {
    {6, ".out", "report"},
    {7, ".sum", "summary"},
    {8, ".plt", "plot file"},
    {9, ".run", "runtime log"},
    {10, ".cas", "case results"},
    {11, ".tab", "results table"},
    {12, ".prg", "progress"},
    {13, ".atc", "axial-torsion curves"},
    {14, ".fl1", "flexibility scratch"},
    {15, ".fl2", "displacement scratch"},
    {16, ".ext", "extreme-values scratch"},
    {17, ".stp", "stop request"},
    {18, ".pst", "pile stiffness"},
    {19, ".fst", "foundation stiffness"},
    {20, ".fwn", "failure-warnings scratch"},
    {21, ".itr", "cap iteration trace"},
    {22, ".tzc", "t-z curves"},
    {23, ".crv", "curve data"},
    {24, ".nod", "pile node results"},
    {25, ".ssc", "summary scratch"},
};

std::atomic<bool> g_interrupted{false};
void on_sigint(int) { g_interrupted = true; }

std::string read_text(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::size_t i = s.find_first_not_of(' ');
  return i == std::string::npos ? std::string() : s.substr(i);
}

// The closing message of the runtime file: the lines after its last line of
// five blanks.
std::vector<std::string> closing_lines(const fs::path& runtime) {
  std::vector<std::string> lines, out;
  std::istringstream in(read_text(runtime));
  std::string l;
  while (std::getline(in, l)) lines.push_back(l);
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i] == "     ") {
      for (std::size_t j = i + 1; j < lines.size(); ++j) out.push_back(trim(lines[j]));
      break;
    }
  }
  return out;
}

// Exit status of a run whose engine status is 0 but in which some load case
// or combination did not reach its full load.
constexpr int EXIT_INCOMPLETE = 10;

// The outcome lines the cap solutions leave in the runtime file, one per
// analysed load case and combination:
//   "     OUTCOME LOAD CASE   2  PARTIAL-CAPACITY   23.44 %    57 ITERATIONS  NAME"
// Returns them as shown ("load case 2: partial-capacity, 23.44 % of the load,
// 57 iterations, NAME"); incomplete receives whether any is not COMPLETED.
std::vector<std::string> analysis_outcomes(const fs::path& runtime, bool& incomplete) {
  std::vector<std::string> out;
  incomplete = false;
  std::istringstream in(read_text(runtime));
  std::string l;
  while (std::getline(in, l)) {
    const std::string t = trim(l);
    if (t.rfind("OUTCOME LOAD ", 0) != 0) continue;
    std::istringstream f(t.substr(13));
    std::string kind, word, percent, pct, iters, it_word, name;
    int number = 0;
    if (!(f >> kind >> number >> word >> percent >> pct >> iters >> it_word)) continue;
    std::getline(f, name);
    name = trim(name);
    if (word != "COMPLETED") incomplete = true;
    for (char& c : word) c = char(std::tolower(static_cast<unsigned char>(c)));
    std::string shown = (kind == "COMB" ? "load combination " : "load case ") + std::to_string(number) + ": " + word +
                        ", " + percent + " % of the load, " + iters + " iterations";
    if (!name.empty()) shown += ", " + name;
    out.push_back(shown);
  }
  return out;
}

// The results files beside the report: the JSON file and the CSV tables (the
// figures and the HTML report print their own paths when they are drawn).
void print_result_paths(const fs::path& dir, const std::string& stem) {
  std::error_code ec;
  const fs::path json = dir / (stem + ".json");
  if (fs::exists(json, ec)) std::printf("results: %s\n", json.string().c_str());
  bool csv = false;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string name = e.path().filename().string();
    if (name.size() > stem.size() + 5 && name.compare(0, stem.size() + 1, stem + "_") == 0 &&
        e.path().extension() == ".csv") {
      csv = true;
      break;
    }
  }
  if (csv) std::printf("tables:  %s\n", (dir / (stem + "_*.csv")).string().c_str());
}

// kestra check: the engine reads the deck and writes its echo (IKESTRA
// option 10) in a scratch directory; the echo is printed and the directory
// removed.
int cmd_check(const std::string& deck_arg) {
  std::error_code ec;
  const fs::path deck = fs::absolute(deck_arg, ec);
  if (ec || !fs::is_regular_file(deck)) {
    std::cerr << "kestra: cannot read the input deck \"" << deck_arg << "\"\n";
    return 102;
  }
  std::string pattern = (fs::temp_directory_path(ec) / "kestra-check-XXXXXX").string();
  if (ec || !::mkdtemp(pattern.data())) {
    std::cerr << "kestra: cannot create a scratch directory for the check\n";
    return 103;
  }
  const fs::path dir = pattern;
  const std::string stem = deck.stem().string();
  int status = 103;
  {
    std::ofstream names(dir / "Names.dat", std::ios::binary | std::ios::trunc);
    if (names) {
      names << VERSION << "\n" << "kestra check\n" << dir.string() << "\n" << 0 << "\n" << deck.string() << "\n";
      for (const RUN_FILE& f : RUN_FILES) names << stem << f.suffix << "\n";
    }
    if (!names) std::cerr << "kestra: cannot write " << (dir / "Names.dat").string() << "\n";
    else status = 0;
  }
  if (status == 0) {
    const fs::path old = fs::current_path();
    fs::current_path(dir);
    status = IKESTRA(10);
    fs::current_path(old);
    std::cout << read_text(dir / (stem + ".out"));
    if (status == 0)
      std::cout << "\n" << deck.string() << ": the deck reads without fault\n";
    else
      std::cout << "\n" << deck.string() << ": the deck has a fault (status " << status << ")\n";
  }
  fs::remove_all(dir, ec);
  return status;
}

// One file reached by two paths: the same device and inode when both exist,
// the same resolved path when neither does.
bool same_file(const fs::path& a, const fs::path& b) {
  std::error_code ea, eb;
  const bool xa = fs::exists(a, ea), xb = fs::exists(b, eb);
  if (xa && xb) {
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
  }
  if (xa != xb) return false;
  return fs::weakly_canonical(a, ea) == fs::weakly_canonical(b, eb);
}

// Names.dat written by this program; 'input' gets its deck (record 5).
bool own_names_file(const fs::path& names, std::string& input) {
  std::ifstream in(names, std::ios::binary);
  std::string line, tag;
  for (int rec = 1; rec <= 5 && std::getline(in, line); ++rec) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (rec == 2) tag = line;
    if (rec == 5) input = line;
  }
  return tag == "kestra command line";
}

// The report of an earlier run names its deck in the file block.
bool report_of_deck(const fs::path& report, const fs::path& deck) {
  std::ifstream in(report, std::ios::binary);
  std::string line, dir, name;
  const std::string path_tag = "     Path to file locations      : ";
  const std::string name_tag = "     Name of input data file     : ";
  for (int n = 0; n < 60 && std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(path_tag, 0) == 0) dir = line.substr(path_tag.size());
    if (line.rfind(name_tag, 0) == 0) name = line.substr(name_tag.size());
  }
  return !name.empty() && same_file(fs::path(dir + name), deck);
}

// Refuses a run whose files would overwrite the deck, or replace files that
// this program did not write as results of the same deck: a Names.dat of
// another program, or run files of another deck. Returns 0 or 101 with the
// message written.
int check_run_files(const fs::path& deck, const fs::path& dir, const std::string& stem) {
  const fs::path names = dir / "Names.dat";
  std::vector<std::pair<fs::path, std::string>> files{{names, "file name list"}};
  for (const RUN_FILE& f : RUN_FILES) files.push_back({dir / (stem + f.suffix), f.what});
  for (const auto& [p, what] : files) {
    if (same_file(p, deck)) {
      std::cerr << "kestra: the " << what << " \"" << p.string() << "\" would be the input deck itself: run with\n"
                << "        --out naming another directory\n";
      return 101;
    }
  }
  std::error_code ec;
  std::string named;
  const bool names_exist = fs::exists(names, ec);
  if (names_exist && !own_names_file(names, named)) {
    std::cerr << "kestra: \"" << names.string() << "\" was not written by kestra; it is left untouched: run\n"
              << "        with --out naming another directory\n";
    return 101;
  }
  // Results of the same deck: Names.dat names it, or its report does.
  if ((names_exist && !named.empty() && same_file(named, deck)) || report_of_deck(dir / (stem + ".out"), deck))
    return 0;
  for (std::size_t i = 1; i < files.size(); ++i) {
    const auto& [p, what] = files[i];
    if (fs::exists(p, ec)) {
      std::cerr << "kestra: \"" << p.string() << "\" (" << what << ") exists and is not a result of this deck;\n"
                << "        it is left untouched: run with --out naming another directory\n";
      return 101;
    }
  }
  return 0;
}

// A thread count of --threads or KESTRA_THREADS: a whole number from 1 to
// 256 (the engine's own limit), digits only.
bool valid_threads(const std::string& t) {
  if (t.empty() || t.size() > 4) return false;
  for (char c : t)
    if (c < '0' || c > '9') return false;
  const int n = std::stoi(t);
  return n >= 1 && n <= 256;
}

// A tangent of --tangent or KESTRA_TANGENT.
bool valid_tangent(const std::string& t) { return t == "differences" || t == "consistent"; }

int cmd_run(const std::string& deck_arg, const std::string& out_arg, bool plots) {
  std::error_code ec;
  const fs::path deck = fs::absolute(deck_arg, ec);
  if (ec || !fs::is_regular_file(deck)) {
    std::cerr << "kestra: cannot read the input deck \"" << deck_arg << "\"\n";
    return 102;
  }
  const std::string stem = deck.stem().string();
  const fs::path dir = out_arg.empty() ? deck.parent_path() / (stem + ".kestra") : fs::absolute(out_arg);
  fs::create_directories(dir, ec);
  if (ec) {
    std::cerr << "kestra: cannot create the output directory \"" << dir.string() << "\": " << ec.message() << "\n";
    return 103;
  }
  if (const int st = check_run_files(deck, dir, stem); st != 0) return st;
  {
    std::ofstream names(dir / "Names.dat", std::ios::binary | std::ios::trunc);
    if (!names) {
      std::cerr << "kestra: cannot write " << (dir / "Names.dat").string() << "\n";
      return 103;
    }
    names << VERSION << "\n" << "kestra command line\n" << dir.string() << "\n" << 0 << "\n";
    names << deck.string() << "\n";
    for (const RUN_FILE& f : RUN_FILES) names << stem << f.suffix << "\n";
    names.close();
    if (!names) {
      std::cerr << "kestra: cannot write " << (dir / "Names.dat").string() << "\n";
      return 103;
    }
  }
  const fs::path progress = dir / (stem + ".prg");
  const fs::path stop = dir / (stem + ".stp");
  fs::remove(stop, ec);

  const bool tty = ::isatty(STDOUT_FILENO);
  std::atomic<bool> done{false};
  std::mutex wake_mutex;  // with wake: the engine's return ends the poll wait at once
  std::condition_variable wake;
  std::signal(SIGINT, on_sigint);
  std::thread monitor([&] {
    std::string last;
    bool stop_written = false;
    while (!done) {
      if (g_interrupted && !stop_written) {
        std::ofstream(stop) << 1 << "\n";
        stop_written = true;
      }
      // A message may run over two lines (case, then step and iteration):
      // shown as one.
      std::string msg = trim(read_text(progress));
      for (std::size_t nl; (nl = msg.find('\n')) != std::string::npos;)
        msg = trim(msg.substr(0, nl)) + " " + trim(msg.substr(nl + 1));
      if (!msg.empty() && msg != last) {
        last = msg;
        if (tty) {
          std::string shown = msg.substr(0, 78);
          std::printf("\r%-78s", shown.c_str());
        } else {
          std::printf("%s\n", msg.c_str());
        }
        std::fflush(stdout);
      }
      std::unique_lock<std::mutex> lock(wake_mutex);
      wake.wait_for(lock, std::chrono::milliseconds(100), [&] { return done.load(); });
    }
  });

  const fs::file_time_type started = fs::file_time_type::clock::now();
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const int status = IKESTRA(20);
  fs::current_path(old);
  {
    const std::lock_guard<std::mutex> lock(wake_mutex);
    done = true;
  }
  wake.notify_one();
  monitor.join();
  if (tty) std::printf("\r%-78s\r", "");

  const std::vector<std::string> closing = closing_lines(dir / (stem + ".run"));
  std::string outcome;
  for (const std::string& l : closing) outcome += (outcome.empty() ? "" : " ") + l;
  if (outcome.empty()) outcome = status == 4 ? "*** ANALYSIS STOPPED BY USER ***" : "status " + std::to_string(status);
  std::printf("%s (status %d)\n", outcome.c_str(), status);
  bool incomplete = false;
  for (const std::string& l : analysis_outcomes(dir / (stem + ".run"), incomplete)) std::printf("  %s\n", l.c_str());
  std::printf("report:  %s\n", (dir / (stem + ".out")).string().c_str());
  std::printf("summary: %s\n", (dir / (stem + ".sum")).string().c_str());
  print_result_paths(dir, stem);
  if (plots) kestra_cli::plots_after_run((dir / (stem + ".json")).string(), started);
  if (status == 0 && incomplete) {
    std::printf("not every analysis reached its full load (exit status %d)\n", EXIT_INCOMPLETE);
    return EXIT_INCOMPLETE;
  }
  return kestra_cli::EXIT_CODE(status);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) {
    std::cerr << USAGE;
    return 2;
  }
  const std::string& cmd = args[0];
  if (cmd == "--help" || cmd == "-h") {
    std::cout << USAGE;
    return 0;
  }
  if (cmd == "--version") {
    std::cout << "kestra " << VERSION << "\n";
    return 0;
  }
  if (cmd == "run") {
    std::string deck, out, threads, tangent;
    bool plots = true;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i] == "--out" && i + 1 < args.size()) {
        out = args[++i];
      } else if (args[i] == "--threads") {
        if (i + 1 >= args.size() || !valid_threads(args[i + 1])) {
          std::cerr << "kestra: --threads needs a whole number from 1 to 256"
                    << (i + 1 < args.size() ? ", not \"" + args[i + 1] + "\"" : std::string()) << "\n";
          return 2;
        }
        threads = args[++i];
      } else if (args[i] == "--tangent") {
        if (i + 1 >= args.size() || !valid_tangent(args[i + 1])) {
          std::cerr << "kestra: --tangent needs \"differences\" or \"consistent\""
                    << (i + 1 < args.size() ? ", not \"" + args[i + 1] + "\"" : std::string()) << "\n";
          return 2;
        }
        tangent = args[++i];
      } else if (args[i] == "--no-plots") {
        plots = false;
      } else if (deck.empty() && !args[i].empty() && args[i][0] != '-') {
        deck = args[i];
      } else {
        std::cerr << "kestra: unexpected argument \"" << args[i] << "\"\n" << USAGE;
        return 2;
      }
    }
    if (deck.empty()) {
      std::cerr << USAGE;
      return 2;
    }
    // The engine takes its thread count from the environment.
    if (!threads.empty()) {
      ::setenv("KESTRA_THREADS", threads.c_str(), 1);
    } else if (const char* env = std::getenv("KESTRA_THREADS"); env != nullptr && *env != '\0' && !valid_threads(env)) {
      std::cerr << "kestra: KESTRA_THREADS must be a whole number from 1 to 256, not \"" << env << "\"\n";
      return 2;
    }
    if (!tangent.empty()) {
      ::setenv("KESTRA_TANGENT", tangent.c_str(), 1);
    } else if (const char* env = std::getenv("KESTRA_TANGENT"); env != nullptr && *env != '\0' && !valid_tangent(env)) {
      std::cerr << "kestra: KESTRA_TANGENT must be \"differences\" or \"consistent\", not \"" << env << "\"\n";
      return 2;
    }
    return cmd_run(deck, out, plots);
  }
  if (cmd == "plot") return kestra_cli::plot_command(std::vector<std::string>(args.begin() + 1, args.end()));
  if (cmd == "check") {
    if (args.size() != 2 || args[1].empty() || args[1][0] == '-') {
      std::cerr << USAGE;
      return 2;
    }
    return kestra_cli::EXIT_CODE(cmd_check(args[1]));
  }
  if (cmd == "ikestra") {
    if (args.size() > 2) {
      std::cerr << USAGE;
      return 2;
    }
    long option = 20;
    if (args.size() == 2) {
      char* end = nullptr;
      option = std::strtol(args[1].c_str(), &end, 10);
      if (!end || *end != 0 || args[1].empty()) {
        std::cerr << "kestra: OPTION must be an integer\n" << USAGE;
        return 2;
      }
    }
    return kestra_cli::EXIT_CODE(IKESTRA(static_cast<int32_t>(option)));
  }
  std::cerr << "kestra: unknown command \"" << cmd << "\"\n" << USAGE;
  return 2;
}
