// A computed value that is NaN or infinite never reaches a file as a number:
// the writers print asterisks and the run stops at its next check with its
// own status, naming the file, the line and the format.
#include <gtest/gtest.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "base/run_files.h"
#include "base/status.h"
#include "support/test_support.h"

using namespace kestra;

TEST(NonFiniteStop, TheRunStopsNamingTheFileAndTheQuantity) {
  auto run = std::make_unique<RUN_BASE>();
  run->files.fp[F_REPORT] = std::tmpfile();
  run->files.fp[F_RUNTIME] = std::tmpfile();
  run->files.name[F_REPORT] = "pier.out";
  NON_FINITE_CLEAR();
  EXPECT_EQ(NON_FINITE_STOP(*run), ST_OK);
  WRITE_F(run->files[F_REPORT], "(5X,'MAXIMUM MOMENT =',1PG12.5)", std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(NON_FINITE_STOP(*run), ST_NON_FINITE);
  EXPECT_EQ(run->reported_status, ST_NON_FINITE);
  const std::string report = kestra_test::file_text(run->files[F_REPORT]);
  const std::string runtime = kestra_test::file_text(run->files[F_RUNTIME]);
  const std::string message =
      "A COMPUTED VALUE IS NOT A FINITE NUMBER (NAN OR INFINITY): WRITTEN AS ASTERISKS TO \"pier.out\" (Names.dat "
      "record 6) after \"MAXIMUM MOMENT =\" (FORMAT (5X,'MAXIMUM MOMENT =',1PG12.5)); THE RUN STOPS";
  EXPECT_NE(report.find("     MAXIMUM MOMENT =************\n"), std::string::npos) << report;
  EXPECT_EQ(report.find("NaN"), std::string::npos);
  EXPECT_NE(report.find(message), std::string::npos) << report;
  EXPECT_NE(runtime.find(message), std::string::npos) << runtime;
  // The note is cleared: the next check passes.
  EXPECT_EQ(NON_FINITE_STOP(*run), ST_OK);
  for (FILE*& f : run->files.fp)
    if (f) {
      std::fclose(f);
      f = nullptr;
    }
}
