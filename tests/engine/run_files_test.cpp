// The files of a run end to end: a file that cannot be written fails the
// run, Names.dat may not make one file serve two records, and endless
// streams named as files cannot hold the run.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/exit_code.h"
#include "engine/ikestra.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;
using kestra_test::read_file;
using kestra_test::read_lines;
using kestra_test::write_file;

namespace {

const char* const RUN_NAMES[] = {"r.out", "r.sum", "r.plt", "r.run", "r.cas", "r.tab", "r.prg",
                                 "r.atc", "r.fl1", "r.fl2", "r.ext", "r.stp", "r.pst", "r.fst",
                                 "r.fwn", "r.itr", "r.tzc", "r.crv", "r.nod", "r.ssc"};

// Names.dat with r.out ... r.ssc for records 6 to 25, some of them replaced.
void write_names(const fs::path& dir, const std::vector<std::pair<int, std::string>>& replaced,
                 const std::string& deck = "deck.dat") {
  std::string t = "TESTVER\nunused\nunused\n0\n" + deck + "\n";
  for (int rec = 6; rec <= 25; ++rec) {
    std::string name = RUN_NAMES[rec - 6];
    for (const auto& [r, n] : replaced)
      if (r == rec) name = n;
    t += name + "\n";
  }
  write_file(dir / "Names.dat", t);
}

struct OUTCOME {
  int status;
  std::string err;  // standard error of the run
};

OUTCOME run_in(const fs::path& dir) {
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  testing::internal::CaptureStderr();
  const int st = kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); });
  return {st, testing::internal::GetCapturedStderr()};
}

std::string deck_path(const char* which) {
  return kestra_test::source_path(which).string();
}

}  // namespace

// /dev/full as each file the deck writes: every write, flush and close is
// checked, the run ends with 103, a message naming the file and record, and
// the closing of status 103 in the runtime file when that one can take it.
TEST(RunFiles, FullDeviceAsAnyWrittenFileFailsTheRun) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    int record;
    const char* deck;
  } cases[] = {
      {6, "tests/group/data/springs3d.dat"},  {7, "tests/group/data/springs3d.dat"},
      {8, "tests/group/data/springs3d.dat"},  {9, "tests/group/data/springs3d.dat"},
      {10, "tests/group/data/springs3d.dat"}, {11, "tests/group/data/springs3d.dat"},
      {12, "tests/group/data/springs3d.dat"}, {13, "examples/abutment2d.dat"},
      {16, "tests/group/data/springs3d.dat"}, {18, "tests/group/data/springs3d.dat"},
      {20, "tests/group/data/springs3d.dat"}, {21, "tests/group/data/springs3d.dat"},
      {22, "examples/abutment2d.dat"},        {23, "examples/abutment2d.dat"},
      {25, "tests/group/data/springs3d.dat"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("record " + std::to_string(c.record));
    const fs::path dir = kestra_test::scratch_dir("runfiles_full_" + std::to_string(c.record));
    fs::copy_file(deck_path(c.deck), dir / "deck.dat");
    write_names(dir, {{c.record, "/dev/full"}});
    const OUTCOME o = run_in(dir);
    EXPECT_EQ(o.status, ST_OUTPUT_FILE);
    EXPECT_NE(o.err.find("\"/dev/full\" (Names.dat record " + std::to_string(c.record) + ")"), std::string::npos)
        << o.err;
    if (c.record == 9) continue;
    const std::string rt = read_file(dir / "r.run");
    EXPECT_EQ(rt.find("ANALYSIS COMPLETED"), std::string::npos);
    EXPECT_NE(rt.find("/dev/full"), std::string::npos);
    const auto lines = read_lines(dir / "r.run");
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "     ");
    EXPECT_EQ(lines[lines.size() - 2], "     * ERROR IN ANALYSIS *");
    EXPECT_EQ(lines.back(), "     AN OUTPUT OR SCRATCH FILE CANNOT BE WRITTEN");
  }
}

// A scratch file of the extreme values that cannot be created (it is opened
// during the analysis): no summary tables without rows under status 0.
TEST(RunFiles, ScratchFileThatCannotBeCreatedFailsTheRun) {
  const fs::path dir = kestra_test::scratch_dir("runfiles_noscratch");
  fs::copy_file(deck_path("tests/group/data/springs3d.dat"), dir / "deck.dat");
  write_names(dir, {{16, "no/such/dir/r.ext"}});
  const OUTCOME o = run_in(dir);
  EXPECT_EQ(o.status, ST_OUTPUT_FILE);
  EXPECT_NE(o.err.find("extreme-values scratch file \"no/such/dir/r.ext\" (Names.dat record 16)"), std::string::npos)
      << o.err;
  EXPECT_EQ(read_lines(dir / "r.run").back(), "     AN OUTPUT OR SCRATCH FILE CANNOT BE WRITTEN");
  // The summary is still completed.
  EXPECT_NE(read_file(dir / "r.sum").find("SUMMARY FOR LOAD CASES AND COMBINATIONS"), std::string::npos);
}

// Endless streams: as the stop-request file the run reads a bounded piece of
// it and goes on; as a scratch file read back it is refused.
TEST(RunFiles, EndlessStreamsCannotHoldTheRun) {
  if (!fs::exists("/dev/zero")) GTEST_SKIP() << "no /dev/zero";
  {
    const fs::path dir = kestra_test::scratch_dir("runfiles_zero_stop");
    fs::copy_file(deck_path("tests/group/data/springs3d.dat"), dir / "deck.dat");
    write_names(dir, {{17, "/dev/zero"}});
    EXPECT_EQ(run_in(dir).status, ST_OK);
  }
  for (int record : {16, 20, 25}) {
    SCOPED_TRACE(record);
    const fs::path dir = kestra_test::scratch_dir("runfiles_zero_" + std::to_string(record));
    fs::copy_file(deck_path("tests/group/data/springs3d.dat"), dir / "deck.dat");
    write_names(dir, {{record, "/dev/zero"}});
    const OUTCOME o = run_in(dir);
    EXPECT_EQ(o.status, ST_OUTPUT_FILE);
    EXPECT_NE(o.err.find("must be a regular file"), std::string::npos) << o.err;
  }
}

// An output that is the deck, Names.dat or another output, however it is
// spelt: refused before any file is opened for writing; the deck and
// Names.dat are byte-identical afterwards. Devices may serve several records.
TEST(RunFiles, NamesThatReachTheDeckOrEachOtherAreRefused) {
  const std::string deck_text = read_file(deck_path("tests/group/data/springs3d.dat"));
  struct Case {
    const char* what;
    std::vector<std::pair<int, std::string>> replaced;
    const char* records;  // the records the message names
  } cases[] = {
      {"report is the deck", {{6, "deck.dat"}}, "records 5 (input data file, \"deck.dat\") and 6"},
      {"summary scratch spelt ./deck.dat", {{25, "./deck.dat"}}, "records 5 (input data file, \"deck.dat\") and 25"},
      {"scratch through a directory", {{16, "sub/../deck.dat"}}, "and 16"},
      {"hard link to the deck", {{15, "link.dat"}}, "and 15"},
      {"symbolic link to the deck", {{7, "sym.dat"}}, "and 7"},
      {"Names.dat itself", {{11, "Names.dat"}}, "record 11 (results table file)"},
      {"two outputs, one new file", {{8, "same.txt"}, {21, "./same.txt"}}, "records 8 (plot file, \"same.txt\") and 21"},
      {"two outputs, one old file", {{10, "old.txt"}, {24, "old.txt"}}, "records 10 (case results file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = kestra_test::scratch_dir("runfiles_clash");
    write_file(dir / "deck.dat", deck_text);
    fs::create_directory(dir / "sub");
    fs::create_hard_link(dir / "deck.dat", dir / "link.dat");
    fs::create_symlink("deck.dat", dir / "sym.dat");
    write_file(dir / "old.txt", "kept\n");
    write_names(dir, c.replaced);
    const std::string names = read_file(dir / "Names.dat");
    const OUTCOME o = run_in(dir);
    EXPECT_EQ(o.status, ST_NAMES_FILE);
    EXPECT_NE(o.err.find(c.records), std::string::npos) << o.err;
    EXPECT_EQ(read_file(dir / "deck.dat"), deck_text);
    EXPECT_EQ(read_file(dir / "Names.dat"), names);
    EXPECT_EQ(read_file(dir / "old.txt"), "kept\n");
    EXPECT_FALSE(fs::exists(dir / "r.out"));
    EXPECT_FALSE(fs::exists(dir / "same.txt"));
  }
  // A device named for several outputs is no clash.
  const fs::path dir = kestra_test::scratch_dir("runfiles_devnull");
  write_file(dir / "deck.dat", deck_text);
  write_names(dir, {{10, "/dev/null"}, {11, "/dev/null"}, {24, "/dev/null"}});
  EXPECT_EQ(run_in(dir).status, ST_OK);
  EXPECT_EQ(read_file(dir / "deck.dat"), deck_text);
}

// Each of the engine's own codes closes the runtime file with its own text.
TEST(RunFiles, EngineCodesHaveTheirOwnClosingText) {
  std::vector<std::string> seen;
  for (int code : {101, 102, 103, 110, 111, 112, 113, 114, 120, 121, 130, 199}) {
    SCOPED_TRACE(code);
    const char* lines[3];
    char unknown[48];
    ASSERT_EQ(CLOSING_LINES(code, lines, unknown), 2);
    EXPECT_EQ(std::string(lines[0]), "    * ERROR IN ANALYSIS *");
    const std::string text = lines[1];
    EXPECT_EQ(text.find("UNKNOWN"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 4), "    ");
    for (const std::string& s : seen) EXPECT_NE(s, text);
    seen.push_back(text);
  }
}

// The command-line program's exit status: codes a shell reads as a signal or
// as "cannot execute" (126 and above) leave as documented codes below 126.
TEST(RunFiles, ExitCodesStayBelow126) {
  struct Case {
    int status, exit;
  } cases[] = {{0, 0}, {1, 1}, {4, 4}, {36, 36}, {101, 101}, {103, 103}, {120, 120},
               {121, 121}, {125, 125}, {126, 124}, {130, 122}, {199, 125}, {255, 124}, {-1, 124}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(kestra_cli::EXIT_CODE(c.status), c.exit);
  }
}
