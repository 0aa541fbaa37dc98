// The cap solution against a tight-tolerance run of the same deck: every
// analysis reaches its full load, agrees with the tight run on the cap
// displacement, balances the load, takes no more cap iterations than the
// tight run plus a margin and never needs the late floor of the 41st
// iteration. A load beyond what the soil can carry ends partial, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "group/equilibrium_check.h"
#include "group/pile_head.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

// Margin on the cap iterations of an analysis over those of the tight run
// (all load steps together): the default run may need a few tightenings of
// the pile tolerance that the tight run does not.
constexpr int ITERATION_MARGIN = 12;

struct OUTCOME_LINE {
  std::string verdict;
  double percent = 0.0;
  int iterations = 0;
  std::vector<double> U;  // printed cap displacement (empty when not printed)
};

struct RUN_RESULT {
  int status = -1;
  std::vector<OUTCOME_LINE> analyses;
  std::string report, runtime, table;
  std::unique_ptr<RUN> run;
};

RUN_RESULT run_text(const std::string& name, const std::string& deck) {
  const fs::path dir = kestra_test::scratch_dir("capverify_" + name);
  std::string names = "TESTVER\nunused\nunused\n0\ndeck.dat\n";
  for (const char* n : {"r.out", "r.sum", "r.plt", "r.run", "r.cas", "r.tab", "r.prg", "r.atc", "r.fl1", "r.fl2",
                        "r.ext", "r.stp", "r.pst", "r.fst", "r.fwn", "r.itr", "r.tzc", "r.crv", "r.nod", "r.ssc"})
    names += std::string(n) + "\n";
  kestra_test::write_file(dir / "Names.dat", names);
  kestra_test::write_file(dir / "deck.dat", deck);
  RUN_RESULT r;
  r.run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  r.status = kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*r.run, 20, &clock); });
  r.report = kestra_test::read_file(dir / "r.out");
  r.runtime = kestra_test::read_file(dir / "r.run");
  r.table = kestra_test::read_file(dir / "r.tab");
  std::istringstream rt(r.runtime);
  std::string line;
  while (std::getline(rt, line)) {
    const auto at = line.find("OUTCOME LOAD ");
    if (at == std::string::npos) continue;
    std::istringstream f(line.substr(at + 13));
    std::string kind, pct, it;
    int number = 0;
    OUTCOME_LINE o;
    f >> kind >> number >> o.verdict >> o.percent >> pct >> o.iterations >> it;
    r.analyses.push_back(o);
  }
  // The printed cap displacements, in the order of the analyses printed.
  std::istringstream tab(r.table);
  std::size_t k = 0;
  while (std::getline(tab, line)) {
    if (line != "* DISPLACEMENT OF PILE CAP AT ORIGIN *") continue;
    std::getline(tab, line);
    std::istringstream v(line);
    std::vector<double> U;
    for (double x; v >> x;) U.push_back(x);
    while (k < r.analyses.size() && r.analyses[k].verdict != "COMPLETED" &&
           r.analyses[k].verdict.rfind("PARTIAL", 0) != 0)
      ++k;
    if (k < r.analyses.size()) r.analyses[k++].U = U;
  }
  return r;
}

// The tolerance records of a deck (cap tolerance, pile tolerance, load
// increment, minimum increment) replaced; a negative increment keeps it.
std::string with_tolerances(std::string deck, double cap, double pile, double increment = -1.0) {
  const std::regex record(R"(^1\.0E-5 1\.0E-5 (\S+) (\S+))", std::regex::multiline);
  std::string out;
  std::smatch m;
  std::string rest = deck;
  while (std::regex_search(rest, m, record)) {
    char buf[128];
    const std::string inc = increment > 0.0 ? std::to_string(increment) : m[1].str();
    std::snprintf(buf, sizeof buf, "%.3E %.3E %s %s", cap, pile, inc.c_str(), m[2].str().c_str());
    out += m.prefix().str() + buf;
    rest = m.suffix().str();
  }
  return out + rest;
}

std::string example(const char* name) { return kestra_test::read_file(kestra_test::source_path(name)); }

// Every analysis of 'got' completes and agrees with 'tight'.
void expect_as_tight(const RUN_RESULT& got, const RUN_RESULT& tight, int translations) {
  ASSERT_EQ(got.status, 0) << got.runtime;
  ASSERT_EQ(tight.status, 0);
  ASSERT_EQ(got.analyses.size(), tight.analyses.size());
  ASSERT_FALSE(got.analyses.empty());
  for (std::size_t a = 0; a < got.analyses.size(); ++a) {
    SCOPED_TRACE("analysis " + std::to_string(a + 1));
    const OUTCOME_LINE& g = got.analyses[a];
    const OUTCOME_LINE& t = tight.analyses[a];
    EXPECT_EQ(g.verdict, "COMPLETED");
    EXPECT_EQ(t.verdict, "COMPLETED");
    EXPECT_DOUBLE_EQ(g.percent, 100.0);
    ASSERT_EQ(g.U.size(), t.U.size());
    ASSERT_FALSE(g.U.empty());
    // Translations against the largest translation, rotations against the
    // largest rotation, to 0.5 %.
    double dmax = 0.0, rmax = 0.0;
    for (std::size_t k = 0; k < t.U.size(); ++k) {
      double& m = int(k) < translations ? dmax : rmax;
      m = std::max(m, std::fabs(t.U[k]));
    }
    for (std::size_t k = 0; k < t.U.size(); ++k)
      EXPECT_NEAR(g.U[k], t.U[k], 0.005 * (int(k) < translations ? dmax : rmax) + 1e-15) << "slot " << k;
    EXPECT_LE(g.iterations, t.iterations + ITERATION_MARGIN);
  }
}


// The pier with its pile tolerance equal to the cap tolerance (the deck as
// it comes: its ship impact used to stop at 23 % on the noise of the pile
// solutions), and the 2D abutment rows in clay.
TEST(CapVerify, DecksAgreeWithTheirTightRuns) {
  struct CASE {
    const char* name;
    std::string deck;
    int translations;
    bool balance3d;
  };
  const std::string pier = example("examples/pier3d.dat");
  const std::vector<CASE> cases = {
      {"pier", pier, 3, true},
      {"abutment", example("examples/abutment2d.dat"), 2, false},
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.name);
    const RUN_RESULT got = run_text(std::string(c.name) + "_default", c.deck);
    const RUN_RESULT tight = run_text(std::string(c.name) + "_tight", with_tolerances(c.deck, 1.0e-8, 1.0e-10));
    expect_as_tight(got, tight, c.translations);
    EXPECT_EQ(got.runtime.find("** CAUSE **"), std::string::npos);
    EXPECT_EQ(got.runtime.find("LATE FLOOR"), std::string::npos);
    EXPECT_NE(got.report.find("PILE DEFLECTION TOLERANCE USED BY THE CAP SOLUTION"), std::string::npos);
    if (c.balance3d) {
      EXPECT_EQ(kestra_test::check_equilibrium(*got.run, got.table, 1.0e-3), int(got.analyses.size()));
    }
  }
}

// The ship impact five times over: the shafts cannot carry it. The
// analysis ends partial at the last converged fraction, and the report says
// it is the foundation.
TEST(CapVerify, LoadBeyondCapacityEndsPartialAndSaysWhy) {
  std::string deck = example("examples/pier3d.dat");
  const std::string impact = "0.0 0.0 0.0 1800.0";
  deck.replace(deck.find(impact), impact.size(), "0.0 0.0 0.0 9000.0");
  const RUN_RESULT r = run_text("pier_beyond", deck);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.analyses.size(), 3u);
  EXPECT_EQ(r.analyses[0].verdict, "COMPLETED");
  EXPECT_EQ(r.analyses[1].verdict, "PARTIAL-CAPACITY");
  EXPECT_GT(r.analyses[1].percent, 0.0);
  EXPECT_LT(r.analyses[1].percent, 100.0);
  EXPECT_NE(r.report.find("** CAUSE **  THE FOUNDATION CANNOT CARRY MORE LOAD"), std::string::npos);
  EXPECT_NE(r.report.find("SOLUTION FOR 100% OF THE LOAD"), std::string::npos);
  EXPECT_EQ(r.analyses[2].verdict, "COMPLETED");
}

}  // namespace
