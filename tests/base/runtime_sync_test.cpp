// The runtime file is committed at every milestone of a run: a reader sees
// each line at once, and the syncs to disk run on a thread of their own on a
// descriptor of their own, given back when the file is closed.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "base/report.h"
#include "base/run_files.h"
#include "support/test_support.h"

using namespace kestra;

namespace {

// Open descriptors of the process (Linux), or -1.
int open_descriptors() {
  std::error_code ec;
  int n = 0;
  for (std::filesystem::directory_iterator it("/proc/self/fd", ec), end; !ec && it != end; it.increment(ec)) ++n;
  return ec ? -1 : n;
}

}  // namespace

TEST(RuntimeCommit, LinesAreSeenAtOnceAndTheSyncsLetTheFileGo) {
  const std::filesystem::path dir = kestra_test::scratch_dir("runtime_commit");
  const int before = open_descriptors();
  {
    auto run = std::make_unique<RUN_BASE>();
    std::string expected;
    // Two runtime files one after the other: the second is synced, not the
    // descriptor of the first.
    for (const char* name : {"first.run", "second.run"}) {
      SCOPED_TRACE(name);
      const std::filesystem::path file = dir / name;
      run->files.name[F_RUNTIME] = file.string();
      ASSERT_EQ(OPEN_RUN_FILE(*run, F_RUNTIME, "w"), 0);
      expected.clear();
      for (int k = 1; k <= 200; ++k) {
        const std::string line = "     ITERATION " + std::to_string(k);
        LOG_RUNTIME(*run, line);
        COMMIT_RUNTIME(*run);
        expected += line + "\n";
        if (k % 50 == 0) {
          EXPECT_EQ(kestra_test::read_file(file), expected);
        }
      }
      CLOSE_RUN_FILE(*run, F_RUNTIME);
      EXPECT_EQ(kestra_test::read_file(file), expected);
      EXPECT_EQ(run->files.failed_role, 0);
      if (before >= 0) {
        EXPECT_EQ(open_descriptors(), before);
      }
    }
    // Asked for and not waited on: the end of the run waits.
    run->files.name[F_RUNTIME] = (dir / "third.run").string();
    ASSERT_EQ(OPEN_RUN_FILE(*run, F_RUNTIME, "w"), 0);
    LOG_RUNTIME(*run, "     STEP     1");
    COMMIT_RUNTIME(*run);
    std::fclose(run->files.fp[F_RUNTIME]);
    run->files.fp[F_RUNTIME] = nullptr;
  }
  if (before >= 0) {
    EXPECT_EQ(open_descriptors(), before);
  }
  EXPECT_EQ(kestra_test::read_file(dir / "third.run"), "     STEP     1\n");
}
