// The cap solution against a tight-tolerance run of the same deck: every
// analysis reaches its full load, agrees with the tight run on the cap
// displacement, balances the load, takes no more cap iterations than the
// tight run plus a margin and never needs the late floor of the 41st
// iteration. A load beyond what the soil can carry ends partial, saying why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "group/cap_newton.h"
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
    // Rotations that nothing loads (a vertical load on a symmetric group)
    // stay at round-off in both runs: they are measured against the
    // translations, at the foundation's characteristic length.
    const double arm = CAP_ARM(tight.run->store);
    if (rmax * arm < CAP_NEGLIGIBLE * dmax) rmax = dmax / arm;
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

// ---------------------------------------------------------------------------
// Small decks in soft clay, written here: the cases that used to stop
// partial, cycle or end unbalanced.

// A pile head of the arrangement: (X, Y, Z) in 3D, (X, Y) in 2D.
struct HEAD {
  double x, y, z;
};

struct SOFT_CLAY_DECK {
  int dim = 3;                      // 2 or 3
  std::vector<HEAD> heads{{0.0, 0.0, 0.0}};
  int piles_per_row = 1;            // 2D multiplicity
  double FX = 0, FY = 0, MZ = 0, FZ = 0, MY = 0, MX = 0;
  double cap_tol = 1.0e-5, pile_tol = 1.0e-5, increment = 0.25, min_increment = 0.01;
  int maxit_pile = 100;
  double E = 2.5e7;                 // kPa
  double length = 12.0, width = 0.6;
  int increments = 40;
  int stiffness_data = 0;           // with levels 0.5 and 1.0
  double soil_move = 0.0;           // uniform lateral soil movement along Y over the whole layer
  bool nlei = false;
};

// Soft clay from the ground at the pile heads down to 30 m: effective unit
// weight 8 kN/m3, cohesion 20 kPa at the top and 40 kPa at 30 m, e50 0.02.
constexpr double CLAY_GAMMA = 8.0, CLAY_C_TOP = 20.0, CLAY_C_BOTTOM = 40.0, CLAY_DEPTH = 30.0;

std::string soft_clay_text(const SOFT_CLAY_DECK& d) {
  std::ostringstream o;
  auto num = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.6E", v);
    return std::string(b);
  };
  o << "SOFT CLAY CASE\nHELD-OUT CHECK\nCONTROL PARAMETERS\n";
  o << "2 " << d.dim << " 0 0 0 0 0 0 " << (d.nlei ? 1 : 0) << " 0 0 0 0 " << (d.soil_move != 0.0 ? 1 : 0)
    << " 0 0\n";
  o << "PILE CAP\n3.0 3.0 1.0\nLOAD CASES\n1 0 0 0 0\n0 0 0 1 1 100 " << d.maxit_pile << "\n";
  o << num(d.cap_tol) << " " << num(d.pile_tol) << " " << num(d.increment) << " " << num(d.min_increment) << "\n";
  o << "THE LOAD\n0 " << d.stiffness_data << " 1 0 0 0 0\n1 1 1.0 0 0.0 0.0 0 0\n0\n";
  o << "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n1\n";
  o << num(d.FX) << " " << num(d.FY) << " " << num(d.MZ) << " " << num(d.FZ) << " " << num(d.MY) << " "
    << num(d.MX) << " 0.0 0.0 0.0\n0\n";
  if (d.stiffness_data > 0)
    o << "2\n0.5\n1.0\n";
  else
    o << "0\n";
  o << "LOAD COMBINATIONS\n0 0 0 0 0\nDISTRIBUTED LOAD SETS\n0\nARRANGEMENT OF PILE GROUPS\n" << d.heads.size()
    << "\n";
  for (const HEAD& h : d.heads) {
    if (d.dim == 3)
      o << "2 2 1 0 0 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n"
        << num(h.x) << " " << num(h.y) << " " << num(h.z) << " 0.0 90.0 0.0\n";
    else
      o << "2 " << d.piles_per_row << " 1 0 0 0\n0.0 3.0 1.0 1.0 1.0\n" << num(h.x) << " " << num(h.y)
        << " 0.0 0.0\n";
  }
  const double I = M_PI * std::pow(d.width, 4) / 64.0, A = M_PI * d.width * d.width / 4.0;
  o << "PILE PROPERTIES\n1\n1 1\n" << d.increments << " " << num(d.length) << " 2\n";
  o << "0.0 " << num(d.length) << " 1 " << num(d.E) << (d.nlei ? " 1 1\n" : " 0 0\n");
  o << "PILE CROSS SECTIONS\n1\n1 1 0\n'SHAFT'\n" << num(d.width) << " 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n";
  o << num(0.4 * d.E) << " " << num(A) << " " << num(I) << " " << num(I) << " 0.0 " << num(0.8 * d.E * I)
    << " 0.0 0.0 0.0 0\n";
  o << "SOIL LAYERS\n1\n1 1\n0.0 " << num(CLAY_DEPTH) << "\n2 9\n";
  o << num(CLAY_GAMMA) << " " << num(CLAY_C_TOP) << " 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n";
  o << num(CLAY_GAMMA) << " " << num(CLAY_C_BOTTOM) << " 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n";
  if (d.nlei) {
    // A shaft that cracks: half its stiffness beyond the cracking moment.
    const double EI = d.E * I, Mc = 150.0, Mu = 900.0;
    o << "MOMENT CURVATURE SETS\n1\n1 1\n0.0\n4 4\n0.0 0.0\n";
    o << num(Mc) << " " << num(Mc / EI) << "\n" << num(Mu) << " " << num(Mc / EI + 2.0 * (Mu - Mc) / EI) << "\n";
    o << num(1.2 * Mu) << " " << num(Mc / EI + 2.0 * (Mu - Mc) / EI + 4.0 * 0.2 * Mu / EI) << "\n";
  }
  if (d.soil_move != 0.0)
    o << "SOIL MOVEMENT DATA\n2\n0.0 " << num(d.soil_move) << " 0.0\n" << num(CLAY_DEPTH) << " "
      << num(d.soil_move) << " 0.0\n";
  return o.str();
}

// The largest horizontal head load a free-head pile of the deck above can
// carry: the soil's ultimate resistance acting forward above a rotation
// point and backward below it, the point placed where the moments about the
// head balance (static soft clay: pu = Np c b, Np = 3 + gamma z / c +
// 0.5 z / b, at most 9).
double free_head_capacity(const SOFT_CLAY_DECK& d) {
  const int n = 20000;
  const double h = d.length / n;
  auto pu = [&](double z) {
    const double c = CLAY_C_TOP + (CLAY_C_BOTTOM - CLAY_C_TOP) * z / CLAY_DEPTH;
    const double Np = std::min(9.0, 3.0 + CLAY_GAMMA * z / c + 0.5 * z / d.width);
    return Np * c * d.width;
  };
  // Cumulative force and moment about the head, by the midpoint rule.
  std::vector<double> F(n + 1, 0.0), M(n + 1, 0.0);
  for (int i = 1; i <= n; ++i) {
    const double z = (i - 0.5) * h;
    F[i] = F[i - 1] + pu(z) * h;
    M[i] = M[i - 1] + pu(z) * z * h;
  }
  int k = 0;
  while (k < n && M[k] < M[n] - M[k]) ++k;
  return F[k] - (F[n] - F[k]);
}

struct HELD_OUT {
  const char* name;
  SOFT_CLAY_DECK deck;
};

// A short drilled shaft (6 m, 1 m wide) under a horizontal load alone.
SOFT_CLAY_DECK short_shaft(double fraction_of_capacity) {
  SOFT_CLAY_DECK d;
  d.dim = 2;
  d.length = 6.0;
  d.width = 1.0;
  d.increments = 30;
  d.FY = fraction_of_capacity * free_head_capacity(d);
  return d;
}

// Four piles a million times stiffer than steel under a vertical load,
// horizontal loads and a moment.
SOFT_CLAY_DECK very_stiff_piles(double vertical) {
  SOFT_CLAY_DECK d;
  d.heads = {{0.0, -1.5, -1.5}, {0.0, 1.5, -1.5}, {0.0, -1.5, 1.5}, {0.0, 1.5, 1.5}};
  d.E = 2.0e8 * 1.0e6;
  d.FX = vertical;
  d.FY = 300.0;
  d.FZ = 100.0;
  d.MZ = 200.0;
  return d;
}

std::vector<HELD_OUT> held_out_cases() {
  std::vector<HELD_OUT> c;
  SOFT_CLAY_DECK d;
  d.FX = 250.0;
  c.push_back({"vertical_one_pile", d});
  d.heads = {{0.0, -1.5, -1.5}, {0.0, 1.5, -1.5}, {0.0, -1.5, 1.5}, {0.0, 1.5, 1.5}};
  d.FX = 1000.0;
  c.push_back({"vertical_four_piles", d});
  c.push_back({"lateral_10", short_shaft(0.10)});
  c.push_back({"lateral_30", short_shaft(0.30)});
  c.push_back({"lateral_60", short_shaft(0.60)});
  c.push_back({"lateral_95", short_shaft(0.95)});
  c.push_back({"very_stiff_piles", very_stiff_piles(1000.0)});
  d = SOFT_CLAY_DECK{};
  d.FX = 300.0;
  d.FY = 40.0;
  d.increment = 0.001;
  d.min_increment = 1.0e-4;
  c.push_back({"increment_0001", d});
  d = SOFT_CLAY_DECK{};
  d.dim = 2;
  d.heads = {{0.0, -2.0, 0.0}, {0.0, 0.0, 0.0}, {0.0, 2.0, 0.0}};
  d.piles_per_row = 3;
  d.FX = 1500.0;
  d.FY = 150.0;
  d.MZ = 100.0;
  c.push_back({"row_2d", d});
  d.heads = {{0.0, -1.5, 0.0}, {0.0, 1.5, 0.0}};
  d.piles_per_row = 2;
  d.FX = 800.0;
  d.FY = 80.0;
  d.MZ = 50.0;
  d.stiffness_data = 1;
  c.push_back({"stiffness_by_components", d});
  // The soil moves 3 cm past two rows of piles under a vertical load: the
  // cap follows it, where every p-y curve is at its infinitely steep origin.
  d = SOFT_CLAY_DECK{};
  d.dim = 2;
  d.heads = {{0.0, -1.5, 0.0}, {0.0, 1.5, 0.0}};
  d.piles_per_row = 2;
  d.FX = 400.0;
  d.soil_move = 0.03;
  c.push_back({"uniform_soil_movement", d});
  d = SOFT_CLAY_DECK{};
  d.nlei = true;
  d.pile_tol = 1.0e-9;
  d.FX = 300.0;
  d.FY = 120.0;
  c.push_back({"nlei_3d_tight_pile_tolerance", d});
  return c;
}

// Each held-out case reaches its full load, agrees with its tight run,
// balances the load (3D: the printed head forces) and never needs the late
// floor. The figures line gives the iterations of both runs.
TEST(CapVerify, HeldOutSoftClayCasesAgreeWithTheirTightRuns) {
  for (const HELD_OUT& c : held_out_cases()) {
    SCOPED_TRACE(c.name);
    SOFT_CLAY_DECK tight_deck = c.deck;
    tight_deck.cap_tol = 1.0e-8;
    tight_deck.pile_tol = 1.0e-10;
    tight_deck.maxit_pile = 1000;  // a pile solution closing to 1e-10 m may need more
    const RUN_RESULT got = run_text(std::string(c.name) + "_default", soft_clay_text(c.deck));
    const RUN_RESULT tight = run_text(std::string(c.name) + "_tight", soft_clay_text(tight_deck));
    ASSERT_FALSE(got.analyses.empty());
    ASSERT_FALSE(tight.analyses.empty());
    std::printf("[ FIGURES  ] %-30s %-18s %7.2f %% %5d it | tight %-10s %5d it\n", c.name,
                got.analyses.back().verdict.c_str(), got.analyses.back().percent, got.analyses.back().iterations,
                tight.analyses.back().verdict.c_str(), tight.analyses.back().iterations);
    expect_as_tight(got, tight, c.deck.dim == 3 ? 3 : 2);
    EXPECT_EQ(got.runtime.find("** CAUSE **"), std::string::npos);
    EXPECT_EQ(got.runtime.find("LATE FLOOR"), std::string::npos);
    EXPECT_EQ(got.report.find("NO CONVERGENCE ON PILE CAP"), std::string::npos);
    EXPECT_EQ(got.report.find("DOES NOT CONVERGE"), std::string::npos);
    if (c.deck.dim == 3) {
      EXPECT_EQ(kestra_test::check_equilibrium(*got.run, got.table, 1.0e-3), 1);
    }
  }
}

// Loads beyond what the soil can carry end partial, near what it carries,
// and the report says it is the foundation: a short shaft at one and a half
// times its lateral capacity (it carries about 98 % of that capacity), and a
// pile pushed down past the peak of its axial curve (about 331 kN of 600),
// and four very stiff piles pushed down with 2000 kN (they carry about 1320).
TEST(CapVerify, SoftClayLoadsBeyondCapacityEndPartialAndSayWhy) {
  SOFT_CLAY_DECK axial;
  axial.FX = 600.0;
  const struct {
    const char* name;
    SOFT_CLAY_DECK deck;
    double least_percent;
  } cases[] = {
      {"shaft_beyond", short_shaft(1.5), 60.0},
      {"axial_beyond", axial, 50.0},
      {"stiff_piles_beyond", very_stiff_piles(2000.0), 60.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RUN_RESULT r = run_text(c.name, soft_clay_text(c.deck));
    ASSERT_EQ(r.status, 0);
    ASSERT_EQ(r.analyses.size(), 1u);
    std::printf("[ FIGURES  ] %-30s %-18s %7.2f %% %5d it\n", c.name, r.analyses[0].verdict.c_str(),
                r.analyses[0].percent, r.analyses[0].iterations);
    EXPECT_EQ(r.analyses[0].verdict, "PARTIAL-CAPACITY");
    EXPECT_GT(r.analyses[0].percent, c.least_percent);
    EXPECT_LT(r.analyses[0].percent, 100.0);
    EXPECT_NE(r.report.find("** CAUSE **  THE FOUNDATION CANNOT CARRY MORE LOAD"), std::string::npos);
    EXPECT_NE(r.report.find("SOLUTION FOR 100% OF THE LOAD"), std::string::npos);
  }
}

}  // namespace
