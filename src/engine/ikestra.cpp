// One run of the engine: Names.dat, the run files, the opening blocks, the
// input, the echo and analysis, the closing message and the summary
// completion.
#include "engine/ikestra.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "group/driver.h"
#include "group/pile_context.h"
#include "engine/stages.h"
#include "input/input.h"
#include "output/json_results.h"

namespace kestra {

namespace {

namespace fs = std::filesystem;

std::string rtrim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.pop_back();
  return s;
}

// Reads one line of at most 'width' characters (a longer one is cut).
// Returns false at the end of the file. A line is taken as ended after
// MAX_LINE_READ characters, so an endless stream without line ends cannot
// hold the reader.
constexpr std::size_t MAX_LINE_READ = 65536;
bool read_fixed_line(FILE* f, std::size_t width, std::string& out) {
  out.clear();
  int c;
  bool any = false;
  std::size_t taken = 0;
  while (taken < MAX_LINE_READ && (c = std::fgetc(f)) != EOF) {
    any = true;
    ++taken;
    if (c == '\n') break;
    if (out.size() < width) out.push_back(static_cast<char>(c == '\t' ? ' ' : c));
  }
  if (!out.empty() && out.back() == '\r') out.pop_back();
  return any;
}

// Reads the 25 records of Names.dat. Returns 0 or ST_NAMES_FILE with 'why'.
int read_names(FILES& files, std::string& why) {
  FILE* f = std::fopen("Names.dat", "r");
  if (!f) {
    why = "cannot open Names.dat in the working directory";
    return ST_NAMES_FILE;
  }
  std::string line;
  for (int rec = 1; rec <= NAMES_RECORDS; ++rec) {
    const std::size_t width = rec == 1 ? 12 : NAME_LENGTH;
    if (!read_fixed_line(f, width, line)) {
      std::fclose(f);
      why = "Names.dat ends at record " + std::to_string(rec) + " of 25: expected the " +
            (rec == 1 ? std::string("version text") : "name of file record " + std::to_string(rec));
      return ST_NAMES_FILE;
    }
    if (rec == 1) {
      line.resize(12, ' ');
      files.version = line;
    } else if (rec != NAMES_UNUSED_4) {
      files.name[rec] = rtrim(line);
    }
  }
  std::fclose(f);
  for (int rec : {F_INPUT, F_REPORT, F_SUMMARY, F_PLOT, F_RUNTIME}) {
    if (files.name[rec].empty()) {
      why = "Names.dat record " + std::to_string(rec) + " is blank: expected a file name";
      return ST_NAMES_FILE;
    }
  }
  return ST_OK;
}

// Refuses, before any file is opened for writing, a Names.dat whose output
// or scratch file (records 6 to 25 but the stop-request file, which is only
// read) is the input data file, Names.dat itself or another output.
int check_clashes(const FILES& files, std::string& why) {
  const std::string names_file = "Names.dat";
  const FILE_ID names_id = IDENTIFY_FILE(names_file);
  FILE_ID id[NAMES_RECORDS + 1];
  for (int rec = F_INPUT; rec <= NAMES_RECORDS; ++rec)
    if (!files.name[rec].empty()) id[rec] = IDENTIFY_FILE(files.name[rec]);
  for (int rec = F_REPORT; rec <= NAMES_RECORDS; ++rec) {
    const std::string& name = files.name[rec];
    if (rec == F_STOP_REQUEST || name.empty()) continue;
    if (SAME_FILE(name, id[rec], names_file, names_id)) {
      why = "Names.dat record " + std::to_string(rec) + " (" + RUN_FILE_ROLE_NAME(rec) + ") names \"" + name +
            "\", which is Names.dat itself: every output must be a file of its own";
      return ST_NAMES_FILE;
    }
    for (int other = F_INPUT; other < rec; ++other) {
      if (other == F_STOP_REQUEST || files.name[other].empty()) continue;
      if (!SAME_FILE(name, id[rec], files.name[other], id[other])) continue;
      why = "Names.dat records " + std::to_string(other) + " (" + RUN_FILE_ROLE_NAME(other) + ", \"" +
            files.name[other] + "\") and " + std::to_string(rec) + " (" + RUN_FILE_ROLE_NAME(rec) + ", \"" + name +
            "\") name the same file: " +
            (other == F_INPUT ? "the run would overwrite its input" : "every output must be a file of its own");
      return ST_NAMES_FILE;
    }
  }
  return ST_OK;
}

// Opens one at-start file; an output file is emptied, the input only read.
// Remembers the first failure and its message.
void open_role(RUN& run, int role, const char* mode, int& first_fail, int& fail_status, std::string& fail_text) {
  const std::string& name = run.files.name[role];
  errno = 0;
  FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), mode);
  const int err = errno;
  std::string text;
  if (!f) {
    text = std::string("cannot ") + (role == F_INPUT ? "open the " : "create the ") + RUN_FILE_ROLE_NAME(role) +
           " \"" + name + "\" (Names.dat record " + std::to_string(role) + ")" +
           (name.empty() ? std::string(": the record is blank")
                         : err ? std::string(": ") + std::strerror(err) : std::string());
  } else if (role == F_SUMMARY_SCRATCH) {
    // Read back at the end of the run: an endless stream would never end.
    std::error_code ec;
    if (fs::status(name, ec).type() != fs::file_type::regular) {
      std::fclose(f);
      f = nullptr;
      text = std::string("the ") + RUN_FILE_ROLE_NAME(role) + " \"" + name + "\" (Names.dat record " +
             std::to_string(role) + ") is read back by the run and must be a regular file";
    }
  }
  run.files.fp[role] = f;
  if (!f && first_fail == 0) {
    first_fail = role;
    fail_status = role == F_INPUT ? ST_INPUT_FILE : ST_OUTPUT_FILE;
    fail_text = text;
  }
}

void write_file_block(RUN& run) {
  FILE* rep = run.files[F_REPORT];
  const PATH_PARTS in = SPLIT_PATH(run.files.name[F_INPUT]);
  auto base_ext = [&](int role) {
    const PATH_PARTS p = SPLIT_PATH(run.files.name[role]);
    return p.base + p.ext;
  };
  WRITE_F(rep, "(5X,'Path to file locations      : ',A)", in.drive + in.dir);
  WRITE_F(rep, "(5X,'Name of input data file     : ',A)", in.base + in.ext);
  WRITE_F(rep, "(5X,'Name of output file         : ',A)", base_ext(F_REPORT));
  WRITE_F(rep, "(5X,'Name of output summary file : ',A)", base_ext(F_SUMMARY));
  WRITE_F(rep, "(5X,'Name of plot output file    : ',A)", base_ext(F_PLOT));
  WRITE_F(rep, "(5X,'Name of runtime file        : ',A)", base_ext(F_RUNTIME));
  WRITE_F(rep, "(/)");
}

void write_closing(RUN& run, int status) {
  FILE* rt = run.files[F_RUNTIME];
  if (rt) {
    WRITE_F(rt, "(5X)");
    const char* lines[3];
    char unknown[48];
    const int n = CLOSING_LINES(status, lines, unknown);
    for (int i = 0; i < n; ++i) WRITE_F(rt, "(1X,A)", lines[i]);
    COMMIT_RUNTIME(run);
  }
}

void complete_summary(RUN& run) {
  FILE* sum = run.files[F_SUMMARY];
  FILE* scratch = run.files[F_SUMMARY_SCRATCH];
  if (!sum) return;
  WRITE_F(sum, "(///)");
  MAIN_HEADING(sum, 0, 17, "SUMMARY FOR LOAD CASES AND COMBINATIONS ");
  if (!scratch) return;
  if (!FLUSH_RUN_FILE(run, F_SUMMARY_SCRATCH)) return;
  // Copy what was written, no more.
  const long end = std::ftell(scratch);
  std::rewind(scratch);
  std::string line;
  while (end > 0 && std::ftell(scratch) < end && read_fixed_line(scratch, 120, line)) {
    line = rtrim(line);
    if (line.empty()) line.push_back(' ');
    std::fwrite(line.data(), 1, line.size(), sum);
    std::fputs(" \n", sum);
  }
}

// The end of every run that got its files open: the stop notes, the
// summary completion, the check of every file, and last the closing message
// of the runtime file, so that a failure found while closing the other
// files still reaches it. A write failure replaces status 0 and 4 by
// ST_OUTPUT_FILE; a run that failed otherwise keeps its code.
int finish_run(RUN& run, int st) {
  // An engine code that arrived without its message gets one.
  if (st >= ST_NAMES_FILE && run.reported_status != st) {
    const char* lines[3];
    char unknown[48];
    const int n = CLOSING_LINES(st, lines, unknown);
    std::string text = "the run ends with status " + std::to_string(st);
    if (n > 1) {
      std::string_view why(lines[1]);
      while (!why.empty() && why.front() == ' ') why.remove_prefix(1);
      text += ": " + std::string(why);
    }
    FATAL(run, st, text);
  }
  if (st == ST_STOPPED) {
    for (int role : {F_REPORT, F_SUMMARY}) {
      if (FILE* f = run.files[role]) {
        WRITE_F(f, "(6X)");
        WRITE_F(f, "(6X,'*** ANALYSIS STOPPED BY USER ***')");
      }
    }
  }
  complete_summary(run);
  for (int role = 1; role <= NAMES_RECORDS; ++role)
    if (role != F_RUNTIME) CLOSE_RUN_FILE(run, role);
  const int fst = CHECK_RUN_FILES(run);
  if (fst != ST_OK && (st == ST_OK || st == ST_STOPPED)) st = fst;
  run.status = st;
  write_closing(run, st);
  CLOSE_RUN_FILE(run, F_RUNTIME);
  if (CHECK_RUN_FILES(run) != ST_OK && (st == ST_OK || st == ST_STOPPED)) st = ST_OUTPUT_FILE;
  run.status = st;
  return st;
}

}  // namespace

PATH_PARTS SPLIT_PATH(const std::string& name_in) {
  PATH_PARTS p;
  std::string name = name_in.substr(0, NAME_LENGTH);
  std::size_t pos = 0;
  if (name.size() >= 2 && name[1] == ':') {
    p.drive = name.substr(0, 2);
    pos = 2;
  }
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos && slash >= pos) {
    p.dir = name.substr(pos, slash + 1 - pos);
    pos = slash + 1;
  }
  std::string rest = name.substr(pos);
  const std::size_t dot = rest.find_last_of('.');
  if (dot != std::string::npos) {
    p.ext = rest.substr(dot, 5);
    rest.resize(dot);
  }
  p.base = rest;
  return p;
}

int CLOSING_LINES(int status, const char* (&lines)[3], char (&unknown)[48]) {
  static const char* const ERR = "    * ERROR IN ANALYSIS *";
  static const char* const BEYOND = "    CURRENT DEPTH IS BEYOND THE EXTENT";
  lines[0] = ERR;
  switch (status) {
    case 0: lines[0] = "    ANALYSIS COMPLETED"; return 1;
    case 3:
    case 13:
      lines[1] = "    PILE LENGTH EXTENDS BELOW THE BOTTOM";
      lines[2] = status == 3 ? "    OF THE DEEPEST LAYER, NODE" : "    OF THE DEEPEST LAYER, NODE2D";
      return 3;
    case 4: lines[0] = "     *** ANALYSIS STOPPED BY USER ***"; return 1;
    case 14: lines[1] = "    DETERMINANT OF STIFFNESS MATRIX IS ZERO"; return 2;
    case 21: lines[1] = "    WEAK ROCK, THE COHESIVE STRENGTH IS ZERO"; return 2;
    case 22: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR UNIT WEIGHT"; return 3;
    case 23: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR COHESION"; return 3;
    case 24: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR FRICTION ANGLE"; return 3;
    case 25: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR SIDE FRICTION"; return 3;
    case 26: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR SIDE RESISTANCE"; return 3;
    case 27: lines[1] = BEYOND; lines[2] = "    OF INPUT CURVE FOR FRICTION ANGLE"; return 3;
    case 28: lines[1] = "    SILT, THE FRICTION ANGLE IS ZERO"; return 2;
    case 29: lines[1] = "    SILT, SLOPE ANGLE GREATER THAN FRICTION ANGLE"; return 2;
    case 30: lines[1] = "    SAND, THE FRICTION ANGLE IS ZERO"; return 2;
    case 31: lines[1] = "    SAND, SLOPE ANGLE GREATER THAN FRICTION ANGLE"; return 2;
    case 32: lines[1] = "     LS CURVE, E50 VALUE IS ZERO"; return 2;
    case 33: lines[1] = "      LS CURVE, COHESION VALUE IS ZERO"; return 2;
    case 34: lines[1] = "     TORQUE CURVE, E50 VALUE IS ZERO"; return 2;
    case 35: lines[1] = "     TORQUE CURVE, COHESION VALUE IS ZERO"; return 2;
    case 36:
      lines[1] = "     CONVERGENCE ERROR, ";
      lines[2] = "     WHILE COMPUTING AXIAL FORCES ALONG PILE";
      return 3;
    // This engine's own codes: the message naming the file, the record and
    // what was expected stands above the closing lines.
    case ST_NAMES_FILE: lines[1] = "    THE FILE NAME LIST Names.dat CANNOT BE USED"; return 2;
    case ST_INPUT_FILE: lines[1] = "    THE INPUT DATA FILE CANNOT BE READ"; return 2;
    case ST_OUTPUT_FILE: lines[1] = "    AN OUTPUT OR SCRATCH FILE CANNOT BE WRITTEN"; return 2;
    case ST_DECK_END: lines[1] = "    INPUT DATA ENDS INSIDE A RECORD OR SECTION"; return 2;
    case ST_DECK_KIND: lines[1] = "    INPUT DATA VALUE OF THE WRONG KIND"; return 2;
    case ST_DECK_RANGE: lines[1] = "    INPUT DATA VALUE OUT OF RANGE"; return 2;
    case ST_DECK_LIMIT: lines[1] = "    INPUT DATA COUNT ABOVE ITS LIMIT"; return 2;
    case ST_DECK_REFERENCE: lines[1] = "    INPUT DATA REFERS TO AN ITEM THAT DOES NOT EXIST"; return 2;
    case ST_BAD_PROPERTY: lines[1] = "    INPUT DATA PROPERTY WOULD DIVIDE BY ZERO"; return 2;
    case ST_NON_FINITE: lines[1] = "    A COMPUTED RESULT IS NOT A FINITE NUMBER"; return 2;
    case ST_SLAB_STOP: lines[1] = "    PLATE ANALYSIS OF THE FLEXIBLE CAP STOPPED"; return 2;
    case ST_INTERNAL: lines[1] = "    INTERNAL FAILURE OF THE ENGINE"; return 2;
    default:
      std::snprintf(unknown, sizeof unknown, "    %d, UNKNOWN CODE", status);
      lines[1] = unknown;
      return 2;
  }
}

void CLOSE_ALL(RUN& run) {
  RESULTS_CLOSE(run);
  run.runtime_sync.end();
  for (int role = 1; role <= NAMES_RECORDS; ++role) {
    if (run.files.fp[role]) {
      std::fclose(run.files.fp[role]);
      run.files.fp[role] = nullptr;
    }
  }
}

int ECHO_INPUT(RUN& run) {
  int st = ECHO_TABLES(run);
  if (st == ST_OK) st = NON_FINITE_STOP(run);
  if (st) return st;
  st = RUN_DRIVER(run);
  return st ? st : NON_FINITE_STOP(run);
}

int RUN_IKESTRA(RUN& run, int analysis_option, const std::tm* clock) {
  // Only an analysis or a check is run; any other request touches nothing.
  // A check (OPTION_CHECK) reads and echoes the deck without analysing it
  // and writes no results file.
  const bool check_only = analysis_option == OPTION_CHECK;
  if (analysis_option != OPTION_ANALYSE && !check_only) return ST_BAD_OPTION;
  // A fresh store for every run: a second run in one process gives the
  // results of a fresh process. The internal switches are its defaults.
  // The caller's choice of how the piles of the consistent tangent start
  // (a check of the warm start against cold ones) outlives the reset.
  const bool warm_start = run.pile_warm_start;
  if (run.used) RUN_RESET(run);
  run.used = true;
  run.pile_warm_start = warm_start;
  // The file-name list.
  std::string why;
  int st = read_names(run.files, why);
  // No file is opened for writing before the names are known to be apart.
  if (st == ST_OK) st = check_clashes(run.files, why);
  if (st != ST_OK) {
    std::fprintf(stderr, "kestra: %s\n", why.c_str());
    return st;
  }
  // The files opened at the start, in order. An output that cannot be
  // created stops the run once the runtime file (if it could be) is open.
  int first_fail = 0, fail_status = ST_OK;
  std::string fail_text;
  open_role(run, F_INPUT, "r", first_fail, fail_status, fail_text);
  for (int role : {F_REPORT, F_SUMMARY, F_PLOT, F_RUNTIME, F_CASE_RESULTS, F_RESULTS_TABLE, F_AXIAL_CURVES})
    open_role(run, role, "w", first_fail, fail_status, fail_text);
  PROGRESS(run, " - ANALYSIS STARTED\n");
  for (int role : {F_CAP_TRACE, F_TZ_CURVES, F_NODE_RESULTS})
    open_role(run, role, "w", first_fail, fail_status, fail_text);
  open_role(run, F_SUMMARY_SCRATCH, "w+", first_fail, fail_status, fail_text);
  if (first_fail != 0) {
    FATAL(run, fail_status, fail_text);
    write_closing(run, fail_status);
    CLOSE_ALL(run);
    return fail_status;
  }
  // A stop already requested: the run ends before the banners.
  if (STOP_REQUESTED(run)) {
    CLOSE_ALL(run);
    return ST_STOPPED;
  }
  // The results file beside the report.
  if (!check_only && RESULTS_OPEN(run) != ST_OK) {
    FATAL(run, ST_OUTPUT_FILE, "cannot create the results file \"" + run.results.json_name + "\" (beside the report)");
    write_closing(run, ST_OUTPUT_FILE);
    CLOSE_ALL(run);
    return ST_OUTPUT_FILE;
  }
  // The banners of the report, the summary and the runtime file.
  WRITE_BANNER(run.files[F_REPORT], run.files.version);
  WRITE_BANNER(run.files[F_SUMMARY], run.files.version);
  WRITE_RUNTIME_BANNER(run.files[F_RUNTIME], run.files.version);
  COMMIT_RUNTIME(run);
  // The names of the run's files.
  write_file_block(run);
  // The date and time, taken once for the whole run.
  if (clock) {
    run.clock = *clock;
  } else {
    const std::time_t now = std::time(nullptr);
    std::tm* lt = std::localtime(&now);
    if (lt) run.clock = *lt;
  }
  WRITE_DATE_BLOCK(run.files[F_RUNTIME], run.clock);
  WRITE_DATE_BLOCK(run.files[F_REPORT], run.clock);
  WRITE_DATE_BLOCK(run.files[F_SUMMARY], run.clock);
  // Run-wide values set after the date block.
  SET_ENTRY_VALUES(run);
  // Input, echo and analysis. Nothing thrown inside (memory exhausted by a
  // large model, for one) leaves the run without its message and closing.
  try {
    st = SET_PILE_THREADS(run);
    if (st == ST_OK) st = SET_PILE_TANGENT(run);
    if (st == ST_OK) st = READ_INPUT(run);
    if (st == ST_OK) {
      run.results.input_read = true;
      st = check_only ? ECHO_TABLES(run) : ECHO_INPUT(run);
    }
  } catch (const std::bad_alloc&) {
    st = FATAL(run, ST_INTERNAL, "out of memory: the model needs more memory than this computer can give");
  } catch (const std::exception& e) {
    st = FATAL(run, ST_INTERNAL, std::string("unexpected failure inside the engine: ") + e.what());
  } catch (...) {
    st = FATAL(run, ST_INTERNAL, "unexpected failure inside the engine");
  }
  st = RESULTS_FINISH(run, st);
  run.status = st;
  // Stop notes, summary completion, file checks and the closing message.
  return finish_run(run, st);
}

}  // namespace kestra
