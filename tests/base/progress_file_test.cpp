// The progress file holds the last message alone, whatever it held before:
// a shorter message after a longer one, a file left by an earlier run, a
// file not there yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/report.h"
#include "base/run_files.h"
#include "support/test_support.h"

using namespace kestra;

TEST(ProgressFile, HoldsTheLastMessageAlone) {
  const std::filesystem::path dir = kestra_test::scratch_dir("progress_file");
  auto run = std::make_unique<RUN_BASE>();
  const std::filesystem::path file = dir / "run.prg";
  run->files.name[F_PROGRESS] = file.string();

  struct STEP {
    const char* message;
  };
  const STEP steps[] = {
      {"- ANALYSIS FOR LOAD CASE   1/  3 STARTED"},
      {"- ANALYSIS FOR LOAD CASE   1/  3 FINISHED\n\n"},  // longer
      {"- STEP 2"},                                       // much shorter
      {""},                                               // empty message: a lone line end
      {"- ANALYSIS FOR LOAD COMB.   1/  1 FINISHED\n\n"},
  };
  for (const STEP& s : steps) {
    SCOPED_TRACE(s.message);
    PROGRESS(*run, s.message);
    EXPECT_EQ(kestra_test::read_file(file), std::string(s.message) + "\n");
  }
  EXPECT_EQ(run->files.failed_role, 0);

  // A longer file left by an earlier run is cut to the first message.
  kestra_test::write_file(file, std::string(5000, 'x') + "\n");
  PROGRESS(*run, "- INPUT READ");
  EXPECT_EQ(kestra_test::read_file(file), "- INPUT READ\n");

  // No file yet: it is made.
  std::filesystem::remove(file);
  PROGRESS(*run, "- STARTED");
  EXPECT_EQ(kestra_test::read_file(file), "- STARTED\n");
  EXPECT_EQ(run->files.failed_role, 0);
}
