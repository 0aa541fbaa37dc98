// The flexible cap on pile solutions against the rigid cap: equilibrium of
// every load component with battered piles, the rigid limit of a very stiff
// plate, whole runs with several load cases and the stop request.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "engine/ikestra.h"
#include "engine/run.h"
#include "group/flex_cap.h"
#include "base/status.h"
#include "group/cap_solve_3d.h"
#include "group/group_fixture.h"
#include "group/pile_head.h"
#include "slab/slab.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

// Six piles with their heads in the plane of the plate (X = 0), four of
// them battered in both directions, under a 6 x 4 cap.
std::unique_ptr<RUN> battered_group(double E) {
  auto run = kestra_test::make_group({{0, -2, -1}, {0, 0, -1}, {0, 2, -1}, {0, -2, 1}, {0, 0, 1}, {0, 2, 1}});
  auto& p = run->store.piles;
  const double deg = std::asin(1.0) / 90.0;
  const double alpha[6] = {12, 0, -12, 12, 0, -12}, beta[6] = {80, 90, 80, 100, 90, 100};
  for (int i = 1; i <= 6; ++i) {
    p.ALPHA[i] = alpha[i - 1] * deg;
    p.BETA[i] = beta[i - 1] * deg;
  }
  p.CAP_LENGTH = 6.0;
  p.CAP_WIDTH_GIVEN = p.CAP_WIDTH = 4.0;
  p.CAP_THICKNESS = 1.0;
  p.SLAB_NY = 6;
  p.SLAB_NZ = 4;
  p.SLAB_E = E;
  p.SLAB_NU = 0.2;
  run->store.an.cur.TOL_CAP = 1.0E-9;
  run->store.an.cur.MAXIT_CAP = 50;
  auto& n = run->files.name;
  n[F_INPUT] = "cap.in";
  n[F_REPORT] = "cap.out";
  n[F_RUNTIME] = "cap.run";
  return run;
}

// The final pile forces (global axes, at the heads) of the flexible cap.
std::map<int, VEC6> flexible_forces(RUN& run, const fs::path& dir) {
  struct WATCH {
    SLAB_PILE_LINK piles;
    std::map<int, VEC6> force;
  } watch{SLAB_PILES_OF(run), {}};
  SLAB_PILE_LINK link;
  link.CTX = &watch;
  link.STIFFNESS = [](void* c, int i, const SLAB_VEC6& u, SLAB_MAT6& K) {
    auto* w = static_cast<WATCH*>(c);
    return w->piles.STIFFNESS(w->piles.CTX, i, u, K);
  };
  link.RESPONSE = [](void* c, int i, const SLAB_VEC6& u, SLAB_VEC6& F) {
    auto* w = static_cast<WATCH*>(c);
    const int st = w->piles.RESPONSE(w->piles.CTX, i, u, F);
    for (int k = 0; k < 6; ++k) w->force[i][k + 1] = F[k];
    return st;
  };
  link.SET_PRINT_PASS = [](void* c, int flag) {
    auto* w = static_cast<WATCH*>(c);
    w->piles.SET_PRINT_PASS(w->piles.CTX, flag);
  };
  run.store.ctl.FLEX_CAP = 1;
  const int st = kestra_test::in_directory(dir, [&] {
    for (int role : {F_REPORT, F_RUNTIME}) run.files.fp[role] = std::fopen(run.files.name[role].c_str(), "w");
    const int s = FLEX_CAP_SOLVE(run, link, 1, 0);
    for (int role : {F_REPORT, F_RUNTIME}) {
      std::fclose(run.files.fp[role]);
      run.files.fp[role] = nullptr;
    }
    return s;
  });
  EXPECT_EQ(st, 0) << kestra_test::read_file(dir / "cap.run");
  EXPECT_EQ(link.FAILURES, 0);
  return watch.force;
}

// The final pile forces of the rigid cap.
std::map<int, VEC6> rigid_forces(RUN& run) {
  run.store.ctl.FLEX_CAP = 0;
  int flag = 0;
  VEC6 lo, uo;
  EXPECT_EQ(CAP_SOLVE_3D(run, 0, flag, lo, uo), 0);
  EXPECT_EQ(run.store.an.FRACTION, 1.0);
  std::map<int, VEC6> force;
  for (int i = 1; i <= run.store.piles.NPILES; ++i) {
    PILE_TRANSFORM(run, i);
    VEC6 u;
    MAT6_MUL(run.store.an.B, run.store.an.U, u);
    EXPECT_EQ(PILE_HEAD_RESPONSE(run, i, u, force[i]), 0);
  }
  return force;
}

// The pile forces carried to the origin.
VEC6 resultant(const RUN& run, const std::map<int, VEC6>& force) {
  const auto& p = run.store.piles;
  VEC6 sum{};
  for (const auto& [i, F] : force) {
    const double X = p.PILE_X[i], Y = p.PILE_Y[i], Z = p.PILE_Z[i];
    for (int k = 1; k <= 3; ++k) sum[k] += F[k];
    sum[4] += F[4] + Y * F[3] - Z * F[2];
    sum[5] += F[5] + Z * F[1] - X * F[3];
    sum[6] += F[6] + X * F[2] - Y * F[1];
  }
  return sum;
}

double largest(const VEC6& v) {
  double m = 0.0;
  for (int k = 1; k <= 6; ++k) m = std::max(m, std::fabs(v[k]));
  return m;
}

}  // namespace

TEST(FlexCap, BatteredPilesBalanceEveryComponent) {
  // The pile-head moments about the vertical axis reach the plate's
  // membrane through the drilling rotation instead of vanishing into it:
  // with or without a moment about X the pile forces balance all six
  // components of the load.
  const VEC6 loads[] = {{0, 1000.0, 50.0, -40.0, 70.0, 120.0, -90.0}, {0, 1000.0, 50.0, -40.0, 0.0, 120.0, -90.0}};
  for (const VEC6& load : loads) {
    SCOPED_TRACE(load[4]);
    auto run = battered_group(3.0e7);
    run->store.loads.EQ_LOAD = load;
    const VEC6 sum = resultant(*run, flexible_forces(*run, kestra_test::scratch_dir("flex_battered")));
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(sum[k], -load[k], 1e-6 * largest(load)) << "slot " << k;
  }
}

TEST(FlexCap, VeryStiffPlateReachesTheRigidCap) {
  // Battered piles under a very stiff plate carry what they carry under the
  // rigid cap, pile by pile and component by component, the twist of the
  // cap included.
  const VEC6 load{0, 1000.0, 50.0, -40.0, 70.0, 120.0, -90.0};
  // A plate 1e5 times as stiff as concrete; the iteration's tolerance above
  // the round-off of so stiff a plate on the pile solutions.
  auto flex = battered_group(3.0e12);
  flex->store.an.cur.TOL_CAP = 1.0E-6;
  flex->store.loads.EQ_LOAD = load;
  const auto plate = flexible_forces(*flex, kestra_test::scratch_dir("flex_stiff"));
  auto rigid = battered_group(3.0e12);
  rigid->store.loads.EQ_LOAD = load;
  const auto cap = rigid_forces(*rigid);
  ASSERT_EQ(plate.size(), 6u);
  for (int i = 1; i <= 6; ++i)
    for (int k = 1; k <= 6; ++k)
      EXPECT_NEAR(plate.at(i)[k], cap.at(i)[k], 1e-3 * largest(load)) << "pile " << i << ", slot " << k;
}

TEST(FlexCap, StopRequestEndsALargePlateAtItsFirstCheck) {
  // A stop request standing when the plate analysis begins ends it at the
  // first iteration's check: status 4, no increment, no pile evaluated, no
  // case results line.
  const auto dir = kestra_test::scratch_dir("flex_stop");
  auto run = battered_group(3.0e7);
  run->store.piles.SLAB_NY = 30;
  run->store.piles.SLAB_NZ = 30;
  run->store.loads.EQ_LOAD = {0, 1000.0, 50.0, -40.0, 70.0, 120.0, -90.0};
  run->store.ctl.FLEX_CAP = 1;
  run->files.name[F_STOP_REQUEST] = "cap.stp";
  run->files.name[F_CASE_RESULTS] = "cap.cas";
  kestra_test::write_file(dir / "cap.stp", "1\n");
  struct COUNT {
    SLAB_PILE_LINK piles;
    int calls = 0;
  } count{SLAB_PILES_OF(*run)};
  SLAB_PILE_LINK link = count.piles;
  link.CTX = &count;
  link.STIFFNESS = [](void* c, int i, const SLAB_VEC6& u, SLAB_MAT6& K) {
    auto* w = static_cast<COUNT*>(c);
    ++w->calls;
    return w->piles.STIFFNESS(w->piles.CTX, i, u, K);
  };
  link.RESPONSE = [](void* c, int i, const SLAB_VEC6& u, SLAB_VEC6& F) {
    auto* w = static_cast<COUNT*>(c);
    ++w->calls;
    return w->piles.RESPONSE(w->piles.CTX, i, u, F);
  };
  link.SET_PRINT_PASS = [](void* c, int flag) {
    auto* w = static_cast<COUNT*>(c);
    w->piles.SET_PRINT_PASS(w->piles.CTX, flag);
  };
  const int st = kestra_test::in_directory(dir, [&] {
    for (int role : {F_REPORT, F_RUNTIME, F_CASE_RESULTS})
      run->files.fp[role] = std::fopen(run->files.name[role].c_str(), "w");
    const int s = FLEX_CAP_SOLVE(*run, link, 1, 0);
    for (int role : {F_REPORT, F_RUNTIME, F_CASE_RESULTS}) {
      std::fclose(run->files.fp[role]);
      run->files.fp[role] = nullptr;
    }
    return s;
  });
  EXPECT_EQ(st, ST_STOPPED);
  EXPECT_EQ(count.calls, 0);
  EXPECT_EQ(run->store.an.PASS_FLAG, 0);
  const std::string report = kestra_test::read_file(dir / "cap.out");
  EXPECT_NE(report.find("MAXIMUM FRONTWIDTH ENCOUNTERED"), std::string::npos);  // the deck was read
  EXPECT_EQ(report.find("STEP ="), std::string::npos);
  EXPECT_EQ(report.find("*** ERROR"), std::string::npos);
  EXPECT_EQ(kestra_test::read_file(dir / "cap.cas"), "");
}

namespace {

// The four-pile deck of the group tests with a flexible cap (FLEX_CAP 1, a
// 6 x 6 plate of 6 x 6 elements, the piles on nodes), its combination not
// analysed and load case k analysed when analyse[k - 1].
std::string flexible_deck(bool analyse1, bool analyse2) {
  std::string d = kestra_test::read_file(kestra_test::source_path("tests/group/data/springs3d.dat"));
  auto replace = [&](const std::string& from, const std::string& to) {
    const size_t at = d.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    d.replace(at, from.size(), to);
  };
  replace("\n3 3 0 0 1 1 1", "\n3 3 0 1 1 1 1");
  replace("\n6.0 6.0 1.0\n", "\n6.0 6.0 1.0\n0.0 0.0 6 6 3.0E7 0.2\n");
  replace("\n2 5 1.0 0 0.0 0.0 0 0\n", analyse1 ? "\n2 5 1.0 0 0.0 0.0 0 0\n" : "\n2 5 1.0 0 0.0 0.0 0 1\n");
  replace("\n1 1 1.0 0 0.0 0.0 0 0\n", analyse2 ? "\n1 1 1.0 0 0.0 0.0 0 0\n" : "\n1 1 1.0 0 0.0 0.0 0 1\n");
  replace("\n2 10 0 0.0 0.0 0 0\n", "\n2 10 0 0.0 0.0 0 1\n");
  return d;
}

struct WHOLE_RUN {
  int status = 0;
  std::string report, case_results;
};

WHOLE_RUN run_deck(const std::string& name, const std::string& deck) {
  const fs::path dir = kestra_test::scratch_dir(name);
  std::string names = "TESTVER\nunused\nunused\n0\ndeck.dat\n";
  for (const char* n : {"r.out", "r.sum", "r.plt", "r.run", "r.cas", "r.tab", "r.prg", "r.atc", "r.fl1", "r.fl2",
                        "r.ext", "r.stp", "r.pst", "r.fst", "r.fwn", "r.itr", "r.tzc", "r.crv", "r.nod", "r.ssc"})
    names += std::string(n) + "\n";
  kestra_test::write_file(dir / "Names.dat", names);
  kestra_test::write_file(dir / "deck.dat", deck);
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  WHOLE_RUN r;
  r.status = kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); });
  r.report = kestra_test::read_file(dir / "r.out");
  r.case_results = kestra_test::read_file(dir / "r.cas");
  return r;
}

// The report of every plate analysis: from the line naming its deck to the
// next load case heading.
std::vector<std::string> plate_analyses(const std::string& report) {
  std::vector<std::string> out;
  size_t at = report.find("SLAB DECK ANALYSED");
  while (at != std::string::npos) {
    const size_t next = report.find("LOAD CASE :", at);
    out.push_back(report.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = report.find("SLAB DECK ANALYSED", at + 1);
  }
  return out;
}

}  // namespace

TEST(FlexCap, EveryLoadCaseSolvedUnderItsOwnLoad) {
  // Two load cases in one run are analysed exactly as each alone: every
  // analysis writes and reads the slab deck of its own load.
  const auto both = run_deck("flex_two_cases", flexible_deck(true, true));
  ASSERT_EQ(both.status, 0) << both.report.substr(both.report.size() > 3000 ? both.report.size() - 3000 : 0);
  EXPECT_EQ(both.case_results,
            "COMPUTATION RESULTS\n"
            "FOUR VERTICAL PILES ON USER CURVES UNDER A COMBINED LOAD                        \n"
            "LOAD CASES RESULTS \n"
            "LOAD CASE :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"
            "LOAD CASE :     2\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"
            "LOAD COMBINATIONS RESULTS \n"
            "LOAD COMB. :     1\n       ANALYSIS TO NOT RUN   \n     9 ANALYSIS NOT PERFORMED\n");
  const auto first = run_deck("flex_case_one", flexible_deck(true, false));
  const auto second = run_deck("flex_case_two", flexible_deck(false, true));
  ASSERT_EQ(first.status, 0);
  ASSERT_EQ(second.status, 0);
  const auto in_both = plate_analyses(both.report);
  const auto alone1 = plate_analyses(first.report), alone2 = plate_analyses(second.report);
  ASSERT_EQ(in_both.size(), 2u);
  ASSERT_EQ(alone1.size(), 1u);
  ASSERT_EQ(alone2.size(), 1u);
  EXPECT_NE(in_both[0], in_both[1]);
  EXPECT_EQ(in_both[0], alone1[0]);
  EXPECT_EQ(in_both[1], alone2[0]);
}

TEST(FlexCap, PileSolutionsInsideElementsConvergeLikeOnNodes) {
  // Four fixed-head piles at the centres of elements of a 4 x 4 mesh need
  // no more iterations than the same piles on nodes plus two.
  int iterations[2] = {};
  for (int where = 0; where < 2; ++where) {
    const double at = where == 0 ? 2.0 : 1.0;  // nodes / element centres
    auto run = kestra_test::make_group({{0, -at, -at}, {0, at, -at}, {0, -at, at}, {0, at, at}});
    auto& p = run->store.piles;
    p.CAP_LENGTH = 8.0;
    p.CAP_WIDTH_GIVEN = p.CAP_WIDTH = 8.0;
    p.CAP_THICKNESS = 1.0;
    p.SLAB_NY = 4;
    p.SLAB_NZ = 4;
    p.SLAB_E = 3.0e7;
    p.SLAB_NU = 0.2;
    run->store.an.cur.TOL_CAP = 1.0E-8;
    run->store.an.cur.MAXIT_CAP = 50;
    run->files.name[F_INPUT] = "cap.in";
    run->files.name[F_REPORT] = "cap.out";
    run->files.name[F_RUNTIME] = "cap.run";
    const VEC6 load{0, 2000.0, 60.0, -30.0, 0.0, 150.0, -100.0};
    run->store.loads.EQ_LOAD = load;
    const auto dir = kestra_test::scratch_dir(where == 0 ? "flex_on_nodes" : "flex_in_elements");
    const VEC6 sum = resultant(*run, flexible_forces(*run, dir));
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(sum[k], -load[k], 1e-6 * largest(load)) << "slot " << k;
    const std::string runtime = kestra_test::read_file(dir / "cap.run");
    EXPECT_EQ(runtime.find("DOES NOT CONVERGE"), std::string::npos);
    for (size_t at_line = runtime.find("ITER ="); at_line != std::string::npos; at_line = runtime.find("ITER =", at_line + 1))
      ++iterations[where];
  }
  EXPECT_LE(iterations[1], iterations[0] + 2) << "on nodes " << iterations[0];
}
