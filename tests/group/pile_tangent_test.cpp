// The consistent pile-head tangent of the 3D cap iteration: the run option
// that chooses it, its agreement with the central differences of the pile
// solutions, the pile state it leaves, and whole decks that reach the same
// answers with either tangent.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "group/pile_context.h"
#include "group/pile_head.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

using kestra_test::ENV_SCOPE;

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

std::string pier() { return kestra_test::read_file(kestra_test::source_path("examples/pier3d.dat")); }

// The pier with its corner piles battered (in two directions) and fixed
// about one axis only.
std::string battered_pier() {
  std::string d = pier();
  d = replaced(d, "2 2 1 0 0 0 0 0                     fixed about y and z, property 1, generated curves\n"
                  "0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 -3.0 -1.5 0.0 90.0 0.0",
               "2 1 1 0 0 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 -3.0 -1.5 0.0 80.0 0.0");
  d = replaced(d, "0.0 3.0 1.5 0.0 90.0 0.0", "0.0 3.0 1.5 30.0 82.0 0.0");
  return d;
}

// The pier on a moment-curvature curve in both planes.
std::string nonlinear_ei_pier() {
  std::string d = pier();
  d = replaced(d, "2 3 0 0 0 0 0 0 0 0", "2 3 0 0 0 0 0 0 1 0");
  d = replaced(d, "0.0 24.0 1 2.8E7 0 0", "0.0 24.0 1 2.8E7 1 1");
  d += "MOMENT CURVATURE SETS\n1\n0 1\n0.0\n0 5\n0.0 0.0\n285.0 1.0E-4\n2400.0 1.0E-3\n5000.0 5.0E-3\n6000.0 5.0E-2\n";
  return d;
}

// The pier under a service load whose lateral part is 27 times the
// example's: the combination of 1.4 times it stops at 15/16 of its load,
// the piles at their capacity.
std::string pier_near_capacity() {
  return replaced(pier(), "9000.0 450.0 0.0 150.0", "9000.0 12000.0 0.0 4000.0");
}

std::tm fixed_clock() {
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  return clock;
}

struct DECK_RUN {
  std::unique_ptr<RUN> run = std::make_unique<RUN>();
  fs::path dir;
  int status = -1;
};
DECK_RUN run_deck(const std::string& name, const std::string& deck, const char* tangent, const char* threads = "1",
                  bool warm_start = false) {
  DECK_RUN r;
  r.run->pile_warm_start = warm_start;
  r.dir = kestra_test::scratch_dir(name);
  kestra_test::write_names(r.dir);
  kestra_test::write_file(r.dir / "deck.dat", deck);
  const ENV_SCOPE t("KESTRA_TANGENT", tangent), n("KESTRA_THREADS", threads);
  const std::tm clock = fixed_clock();
  r.status = kestra_test::in_directory(r.dir, [&] { return RUN_IKESTRA(*r.run, OPTION_ANALYSE, &clock); });
  return r;
}

// The pile-head tables of a run (one per analysis), by file name: the
// header and the numbers of every row.
struct TABLE {
  std::vector<std::string> header;
  std::vector<std::vector<double>> rows;
};
std::map<std::string, TABLE> head_tables(const fs::path& dir) {
  std::map<std::string, TABLE> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.size() < 10 || name.substr(name.size() - 10) != "_heads.csv") continue;
    TABLE t;
    const std::vector<std::string> lines = kestra_test::read_lines(e.path());
    for (std::size_t k = 0; k < lines.size(); ++k) {
      std::stringstream ss(lines[k]);
      std::string cell;
      std::vector<double> row;
      while (std::getline(ss, cell, ',')) {
        if (k == 0)
          t.header.push_back(cell);
        else
          row.push_back(std::strtod(cell.c_str(), nullptr));
      }
      if (k > 0) t.rows.push_back(row);
    }
    out[name] = t;
  }
  return out;
}

// What a column of the head table holds, for the scale it is compared on.
std::string quantity(const std::string& column) {
  for (const char* q : {"disp", "rot", "moment", "torque", "force", "shear", "axial", "stress"})
    if (column.find(q) != std::string::npos) {
      const std::string s = q;
      return s == "torque" ? "moment" : (s == "shear" || s == "axial") ? "force" : s;
    }
  return column;
}

// Every number of the head tables of a and b within rel of the largest
// value of its quantity (translations, rotations, forces, moments,
// stresses) in the table.
void expect_same_heads(const fs::path& a, const fs::path& b, double rel) {
  const auto ta = head_tables(a), tb = head_tables(b);
  ASSERT_FALSE(ta.empty());
  ASSERT_EQ(ta.size(), tb.size());
  for (const auto& [name, x] : ta) {
    SCOPED_TRACE(name);
    const auto it = tb.find(name);
    ASSERT_NE(it, tb.end());
    const TABLE& y = it->second;
    ASSERT_EQ(x.header, y.header);
    ASSERT_EQ(x.rows.size(), y.rows.size());
    std::map<std::string, double> scale;
    for (const auto& row : x.rows)
      for (std::size_t c = 1; c < row.size() && c < x.header.size(); ++c)
        scale[quantity(x.header[c])] = std::fmax(scale[quantity(x.header[c])], std::fabs(row[c]));
    for (std::size_t r = 0; r < x.rows.size(); ++r) {
      ASSERT_EQ(x.rows[r].size(), y.rows[r].size());
      EXPECT_EQ(x.rows[r][0], y.rows[r][0]);  // the pile
      for (std::size_t c = 1; c < x.rows[r].size() && c < x.header.size(); ++c)
        EXPECT_LE(std::fabs(x.rows[r][c] - y.rows[r][c]), rel * scale[quantity(x.header[c])])
            << x.header[c] << " of row " << r + 1 << ": " << x.rows[r][c] << " against " << y.rows[r][c];
    }
  }
}

}  // namespace

TEST(PileTangentOption, WordsAreDifferencesOrConsistent) {
  struct CASE {
    const char* text;
    bool ok;
    int kind;
  };
  const CASE cases[] = {{nullptr, true, TANGENT_CONSISTENT}, {"", true, TANGENT_CONSISTENT},
                        {"differences", true, TANGENT_DIFFERENCES}, {"consistent", true, TANGENT_CONSISTENT},
                        {"Consistent", false, 0}, {"consistent ", false, 0}, {"exact", false, 0},
                        {"1", false, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    int kind = -1;
    std::string why;
    ASSERT_EQ(PARSE_PILE_TANGENT(c.text, kind, why), c.ok);
    if (c.ok) {
      EXPECT_EQ(kind, c.kind);
    } else {
      EXPECT_NE(why.find("\"differences\" or \"consistent\", not \"" + std::string(c.text) + "\""), std::string::npos)
          << why;
    }
  }
}

TEST(PileTangentOption, BadEnvironmentValueEndsTheRunWithItsMessage) {
  const DECK_RUN r = run_deck("pile_tangent_bad_env",
                              kestra_test::read_file(kestra_test::source_path("tests/group/data/springs3d.dat")), "newton");
  EXPECT_EQ(r.status, ST_BAD_OPTION);
  for (const char* file : {"r.out", "r.run"}) {
    const std::string text = kestra_test::read_file(r.dir / file);
    EXPECT_NE(text.find("KESTRA_TANGENT: the tangent must be \"differences\" or \"consistent\", not \"newton\""),
              std::string::npos)
        << file;
    EXPECT_EQ(text.find("COMPUTATION RESULTS"), std::string::npos) << file;
  }
}

// The head stiffness from a pile's linearised system is the one the twelve
// perturbed solutions measure (within the truncation of the differences and
// the secant the solution converged on), for vertical and battered piles,
// piles fixed about one axis only, in soft clay over sand, loaded in one
// plane and obliquely (the soil then couples the planes); and the context
// it leaves is the one the pile's solution leaves, to the bit.
TEST(PileTangent, HeadStiffnessMatchesDifferencesOfThePileSolutions) {
  DECK_RUN m = run_deck("pile_tangent_model", battered_pier(), nullptr);
  ASSERT_EQ(m.status, 0) << kestra_test::read_file(m.dir / "r.run");
  RUN& run = *m.run;
  run.store.an.PASS_FLAG = 0;
  run.store.an.TANGENT_STEP = VEC6{};
  struct CASE {
    int pile;
    VEC6 u;
  };
  const CASE cases[] = {
      {2, VEC6{0.0, 0.002, 0.004, 0.0, 0.0, 0.0, 0.0}},         // vertical, one plane
      {2, VEC6{0.0, 0.002, 0.003, 0.002, 0.0, 1e-4, -2e-4}},    // vertical, oblique
      {1, VEC6{0.0, 0.003, 0.002, 0.003, 0.0, 2e-4, 1e-4}},     // battered, fixed about one axis
      {6, VEC6{0.0, 0.001, -0.006, 0.004, 5e-5, -1e-4, 3e-4}},  // battered in both angles, deflected far
  };
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.pile);
    auto ctx = std::make_unique<PILE_CONTEXT>();
    MAT6 Kd, Kc;
    run.pile_tangent = TANGENT_DIFFERENCES;
    PILE_CONTEXT_SEED(run, *ctx, c.pile, run.store.py, run.store.rw.PI);
    ASSERT_EQ(PILE_EVALUATE_STIFFNESS(run, *ctx, c.pile, c.u, Kd), 0);
    run.pile_tangent = TANGENT_CONSISTENT;
    PILE_CONTEXT_SEED(run, *ctx, c.pile, run.store.py, run.store.rw.PI);
    int status = -1;
    ASSERT_TRUE(PILE_CONSISTENT_STIFFNESS(run, *ctx, c.pile, c.u, Kc, status));
    EXPECT_EQ(status, 0);
    // Blocks of translations and rotations, each on the scale of its own
    // largest entry.
    for (int rb = 0; rb < 2; ++rb)
      for (int cb = 0; cb < 2; ++cb) {
        double scale = 0.0;
        for (int r = 1; r <= 3; ++r)
          for (int q = 1; q <= 3; ++q) scale = std::fmax(scale, std::fabs(Kd[3 * rb + r][3 * cb + q]));
        ASSERT_GT(scale, 0.0);
        for (int r = 1; r <= 3; ++r)
          for (int q = 1; q <= 3; ++q)
            EXPECT_NEAR(Kc[3 * rb + r][3 * cb + q], Kd[3 * rb + r][3 * cb + q], 0.03 * scale)
                << "K[" << 3 * rb + r << "][" << 3 * cb + q << "]";
      }
    // The state after the tangent is that of the solution alone.
    auto fresh = std::make_unique<PILE_CONTEXT>();
    PILE_CONTEXT_SEED(run, *fresh, c.pile, run.store.py, run.store.rw.PI);
    VEC6 F;
    ASSERT_EQ(PILE_EVALUATE(run, *fresh, c.pile, c.u, F), 0);
    EXPECT_EQ(ctx->work.Y, fresh->work.Y);
    EXPECT_EQ(ctx->work.Z, fresh->work.Z);
    EXPECT_EQ(ctx->work.DEFL, fresh->work.DEFL);
    EXPECT_EQ(ctx->work.ESOIL, fresh->work.ESOIL);
    EXPECT_EQ(ctx->work.PSOIL, fresh->work.PSOIL);
    EXPECT_EQ(ctx->work.PUSUM, fresh->work.PUSUM);
    EXPECT_EQ(ctx->work.PLANE_Y.BMOM, fresh->work.PLANE_Y.BMOM);
    EXPECT_TRUE(SAME_CARRY(ctx->running.carry, fresh->running.carry));
    EXPECT_EQ(ctx->running.HEQ, fresh->running.HEQ);
  }
}

// Where the cap iteration widened its difference steps (an overshoot across
// a curve infinitely steep at its origin), the pile takes the difference
// tangent: the same matrix to the bit.
TEST(PileTangent, WidenedStepsTakeTheDifferenceTangent) {
  DECK_RUN m = run_deck("pile_tangent_widened", pier(), nullptr);
  ASSERT_EQ(m.status, 0);
  RUN& run = *m.run;
  run.store.an.PASS_FLAG = 0;
  run.store.an.TANGENT_STEP = VEC6{0.0, 1e-4, 1e-4, 1e-4, 0.0, 0.0, 0.0};
  const VEC6 u{0.0, 0.001, 0.002, 0.001, 0.0, 1e-4, 0.0};
  auto ctx = std::make_unique<PILE_CONTEXT>();
  MAT6 Kd, Kc;
  int status = -1;
  run.pile_tangent = TANGENT_CONSISTENT;
  PILE_CONTEXT_SEED(run, *ctx, 3, run.store.py, run.store.rw.PI);
  EXPECT_FALSE(PILE_CONSISTENT_STIFFNESS(run, *ctx, 3, u, Kc, status));
  ASSERT_EQ(PILE_EVALUATE_STIFFNESS(run, *ctx, 3, u, Kc), 0);
  run.pile_tangent = TANGENT_DIFFERENCES;
  PILE_CONTEXT_SEED(run, *ctx, 3, run.store.py, run.store.rw.PI);
  ASSERT_EQ(PILE_EVALUATE_STIFFNESS(run, *ctx, 3, u, Kd), 0);
  EXPECT_EQ(std::memcmp(&Kc, &Kd, sizeof Kc), 0);
}

// Whole decks with either tangent: the same outcome of every analysis and
// the same pile-head displacements and forces within the tolerance of the
// cap iteration (a relative 1e-4 of each quantity's largest value, the cap
// tolerance of these decks being 1e-5), with a fraction of the pile
// solutions in 3D. The decks: the 3D group, battered piles, a nonlinear
// bending stiffness, a group at its capacity (the combination stops at the
// same fraction), springs at the heads and on the cap, and 2D rows (whose
// tangent is the differences' either way).
TEST(PileTangent, DecksReachTheSameAnswersBothWays) {
  struct DECK {
    std::string name, text;
  };
  const std::vector<DECK> decks = {
      {"pier", pier()},
      {"battered", battered_pier()},
      {"nonlinear_ei", nonlinear_ei_pier()},
      {"near_capacity", pier_near_capacity()},
      {"springs3d", kestra_test::read_file(kestra_test::source_path("tests/group/data/springs3d.dat"))},
      {"capsprings3d", kestra_test::read_file(kestra_test::source_path("tests/group/data/capsprings3d.dat"))},
      {"abutment2d", kestra_test::read_file(kestra_test::source_path("examples/abutment2d.dat"))},
  };
  for (const DECK& d : decks) {
    SCOPED_TRACE(d.name);
    const DECK_RUN diff = run_deck("pile_tangent_" + d.name + "_differences", d.text, "differences");
    const DECK_RUN cons = run_deck("pile_tangent_" + d.name + "_consistent", d.text, "consistent");
    ASSERT_EQ(diff.status, 0) << kestra_test::read_file(diff.dir / "r.run");
    ASSERT_EQ(cons.status, 0) << kestra_test::read_file(cons.dir / "r.run");
    // The outcome of every analysis (completed, or stopped at a fraction).
    const std::string outcomes = kestra_test::read_file(cons.dir / "r.cas");
    EXPECT_EQ(kestra_test::read_file(diff.dir / "r.cas"), outcomes);
    // The deck at its capacity does stop short of the combination's load.
    if (d.name == "near_capacity") {
      EXPECT_NE(outcomes.find("SOLUTION AT    93.75 % OF THE TOTAL LOAD"), std::string::npos) << outcomes;
    }
    expect_same_heads(diff.dir, cons.dir, 1e-4);
    // The walks down the generated p-y curves: one solution of each pile
    // per cap iteration and two walks for its tangent, against thirteen
    // solutions (input curves are not counted).
    const long long solved_d = PY_COUNTS_TOTAL(diff.run->py_curves).calls;
    const long long solved_c = PY_COUNTS_TOTAL(cons.run->py_curves).calls;
    if (diff.run->store.ctl.ANALYSIS_TYPE == 3) {
      if (solved_d > 0) {
        EXPECT_LT(solved_c, solved_d);
      }
    } else {
      EXPECT_EQ(solved_c, solved_d);
    }
  }
}

// The piles' solutions of the consistent tangent start from each pile's own
// last converged state: whole decks reach the answers of solutions that
// start from the subgrade modulus every time (the same outcome of every
// analysis, the pile-head values within the tolerance of the cap
// iteration) with fewer walks down the curves, and write the same bytes on
// one and two threads.
TEST(PileTangent, WarmStartsReachTheAnswersOfColdStarts) {
  struct DECK {
    std::string name, text;
  };
  const std::vector<DECK> decks = {
      {"pier", pier()},
      {"battered", battered_pier()},
      {"nonlinear_ei", nonlinear_ei_pier()},
      {"near_capacity", pier_near_capacity()},
      {"springs3d", kestra_test::read_file(kestra_test::source_path("tests/group/data/springs3d.dat"))},
  };
  for (const DECK& d : decks) {
    SCOPED_TRACE(d.name);
    const DECK_RUN cold = run_deck("warm_start_" + d.name + "_cold", d.text, "consistent", "1");
    const DECK_RUN warm = run_deck("warm_start_" + d.name + "_warm", d.text, "consistent", "1", true);
    const DECK_RUN warm2 = run_deck("warm_start_" + d.name + "_warm2", d.text, "consistent", "2", true);
    ASSERT_EQ(cold.status, 0) << kestra_test::read_file(cold.dir / "r.run");
    ASSERT_EQ(warm.status, 0) << kestra_test::read_file(warm.dir / "r.run");
    ASSERT_EQ(warm2.status, 0) << kestra_test::read_file(warm2.dir / "r.run");
    EXPECT_EQ(kestra_test::read_file(cold.dir / "r.cas"), kestra_test::read_file(warm.dir / "r.cas"));
    expect_same_heads(cold.dir, warm.dir, 1e-4);
    const long long walks_cold = PY_COUNTS_TOTAL(cold.run->py_curves).calls;
    const long long walks_warm = PY_COUNTS_TOTAL(warm.run->py_curves).calls;
    if (walks_cold > 0) {
      EXPECT_LT(walks_warm, walks_cold);
    }
    // One and two threads: every file the same, the run folder apart.
    for (const auto& e : fs::directory_iterator(warm.dir)) {
      if (!e.is_regular_file()) continue;
      const std::string name = e.path().filename().string();
      std::string a = kestra_test::read_file(e.path()), b = kestra_test::read_file(warm2.dir / name);
      for (std::size_t at; (at = a.find(warm.dir.string())) != std::string::npos;)
        a.replace(at, warm.dir.string().size(), "<DIR>");
      for (std::size_t at; (at = b.find(warm2.dir.string())) != std::string::npos;)
        b.replace(at, warm2.dir.string().size(), "<DIR>");
      EXPECT_TRUE(a == b) << name;
    }
  }
}
