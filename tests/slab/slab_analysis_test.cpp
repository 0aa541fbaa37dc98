// Coupled plate-pile analysis: increments, convergence, halving, the pile
// coupling through the plate-global transformation, the final printing pass
// and the flexible-cap entry of a run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "engine/run.h"
#include "group/flex_cap.h"
#include "base/status.h"
#include "group/group_fixture.h"
#include "slab/plate_elements.h"
#include "slab/slab.h"
#include "slab_test_util.h"
#include "support/test_support.h"

using namespace kestra;
using slab_test::file_text;
using slab_test::text_file;

namespace {

// Piles as springs in global axes: F = -k u, plus -c u_X^3 on the axial
// (vertical) component; the stiffness is the exact derivative.
struct SPRING_PILES {
  std::array<double, 6> k{};
  double c = 0.0;
  double capacity = 0.0;                 // > 0: the axial force saturates there (the tangent does not)
  int print_pass = 0;
  std::vector<int> printed;              // piles evaluated in the printing pass
  std::map<int, SLAB_VEC6> last_force;   // pile -> force of its last response
  std::map<int, SLAB_VEC6> last_disp;

  SLAB_PILE_LINK link() {
    SLAB_PILE_LINK l;
    l.CTX = this;
    l.STIFFNESS = [](void* ctx, int, const SLAB_VEC6& u, SLAB_MAT6& K) {
      auto* s = static_cast<SPRING_PILES*>(ctx);
      K = {};
      for (int i = 0; i < 6; ++i) K[i][i] = -s->k[i];
      K[0][0] -= 3.0 * s->c * u[0] * u[0];
      return 0;
    };
    l.RESPONSE = [](void* ctx, int pile, const SLAB_VEC6& u, SLAB_VEC6& F) {
      auto* s = static_cast<SPRING_PILES*>(ctx);
      for (int i = 0; i < 6; ++i) F[i] = -s->k[i] * u[i];
      F[0] -= s->c * u[0] * u[0] * u[0];
      if (s->capacity > 0.0) F[0] = std::clamp(F[0], -s->capacity, s->capacity);
      if (s->print_pass) s->printed.push_back(pile);
      s->last_force[pile] = F;
      s->last_disp[pile] = u;
      return 0;
    };
    l.SET_PRINT_PASS = [](void* ctx, int flag) { static_cast<SPRING_PILES*>(ctx)->print_pass = flag; };
    return l;
  }
};

struct RESULT {
  int status = 0;
  PLATE_OUTCOME out;
  std::string listing, history, step_data, console;
};

RESULT analyse(const SLAB_MODEL& m, SLAB_PILE_LINK* piles) {
  RESULT r;
  FILE* deck = text_file(slab_test::model_deck(m));
  SLAB_FILES f;
  f.LISTING = std::tmpfile();
  f.HISTORY = std::tmpfile();
  f.STEP_DATA = std::tmpfile();
  f.CONSOLE = std::tmpfile();
  r.status = PLATE_ANALYSIS_DECK(deck, "plate.slb", f, piles, r.out);
  r.listing = file_text(f.LISTING);
  r.history = file_text(f.HISTORY);
  r.step_data = file_text(f.STEP_DATA);
  r.console = file_text(f.CONSOLE);
  for (FILE* x : {deck, f.LISTING, f.HISTORY, f.STEP_DATA, f.CONSOLE}) std::fclose(x);
  return r;
}

void stepping(SLAB_MODEL& m, double dt, double tini, double tend, double dtmin, int maxiter, double toler) {
  m.DT = dt;
  m.TINI = tini;
  m.TEND = tend;
  m.DTMIN = dtmin;
  m.MAXITER = maxiter;
  m.TOLER = toler;
}

// A 4 x 4 plate of side 8 on four piles at the nodes (+-2, +-2), with a
// central point load P on the plate's UZ (plate axes: P < 0 pushes the cap
// down, along global X).
// The piles stand at (+-at, +-at): at = 2 puts them on nodes, at = 1 at the
// centres of the four middle elements.
std::unique_ptr<SLAB_MODEL> plate_on_piles(double P, double at = 2.0) {
  auto m = slab_test::square_plate(4, 8.0, 0.5, slab_test::SIMPLY_SUPPORTED, 3.0e6, 0.2);
  m->FIX.clear();
  m->NVFIX = 0;
  for (double x : {-at, at})
    for (double y : {-at, at}) {
      SLAB_POINT p;
      p.X = x;
      p.Y = y;
      m->PILE_POINT.push_back(p);
    }
  m->NCTSTI = 4;
  m->KPILE = 1;
  SLAB_POINT load;
  load.V[2] = P;
  m->CONC_LOAD.push_back(load);
  m->NCLOD = 1;
  stepping(*m, 1.0, 0.0, 1.0, 0.1, 20, 1.0E-8);
  return m;
}

}  // namespace

TEST(SlabAnalysis, LinearPlateInIncrementsReachesTheEnd) {
  // No piles: each increment converges in its second iteration (the first
  // is never accepted); the increments end at 0.3, 0.6, 0.9 and 1.0, and the
  // final displacement is that of the whole load.
  auto m = slab_test::square_plate(4, 10.0, 1.0, slab_test::SIMPLY_SUPPORTED);
  slab_test::uniform_load(*m, 2.0);
  stepping(*m, 0.3, 0.0, 1.0, 0.01, 10, 1.0E-6);
  auto inc = analyse(*m, nullptr);
  ASSERT_EQ(inc.status, 0) << inc.listing;
  ASSERT_EQ(inc.out.STEP_TIMES.size(), 4u);
  const double expect[] = {0.3, 0.6, 0.9, 1.0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(inc.out.STEP_TIMES[i], expect[i], 1e-12);
    EXPECT_EQ(inc.out.ITERATIONS[i], 2);
  }
  EXPECT_TRUE(inc.out.REACHED_END);
  stepping(*m, 1.0, 0.0, 1.0, 0.01, 10, 1.0E-6);
  auto whole = analyse(*m, nullptr);
  ASSERT_EQ(whole.status, 0);
  ASSERT_EQ(whole.out.STEPS, 1);
  const double wmax = std::fabs(whole.out.U_TOTAL[(slab_test::centre(*m) - 1) * 6 + 2]);
  ASSERT_GT(wmax, 0.0);
  for (size_t i = 0; i < whole.out.U_TOTAL.size(); ++i)
    EXPECT_NEAR(inc.out.U_TOTAL[i], whole.out.U_TOTAL[i], 1e-9 * wmax) << i;
  // Step records: the header once, one record per increment, the end mark.
  const auto lines = slab_test::lines_of(inc.step_data);
  EXPECT_EQ(lines[0], "STEP_DATA");
  EXPECT_EQ(lines.back(), "END_STEP_DATA");
  EXPECT_EQ(lines.size(), 3u + 4 * (1 + m->NPOIN) + 1);
  EXPECT_NE(inc.history.find("\nSTEP     4   TCUR   =    1.0000  DT =     0.3000"), std::string::npos) << inc.history;
  EXPECT_NE(inc.console.find("ITER =    2 ERR1 ="), std::string::npos);
  EXPECT_NE(inc.listing.find("   STEP =    4   TIME =    1.0000"), std::string::npos);
}

TEST(SlabAnalysis, IncrementLongerThanTheRangeEndsAtTheEnd) {
  auto m = slab_test::square_plate(2, 10.0, 1.0, slab_test::CLAMPED);
  slab_test::uniform_load(*m, 1.0);
  stepping(*m, 1.5, 0.0, 1.0, 0.1, 5, 1.0E-6);
  auto r = analyse(*m, nullptr);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.STEP_TIMES, (std::vector<double>{1.0}));
}

TEST(SlabAnalysis, UnloadedPlateConvergesInTheSecondIteration) {
  auto m = slab_test::square_plate(2, 10.0, 1.0, slab_test::CLAMPED);
  stepping(*m, 0.5, 0.0, 1.0, 0.1, 5, 1.0E-6);
  auto r = analyse(*m, nullptr);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.ITERATIONS, (std::vector<int>{2, 2}));
  for (double v : r.out.U_TOTAL) EXPECT_EQ(v, 0.0);
  EXPECT_NE(r.history.find(" ERR1 = 0.0000E+00 D =  0.0000E+00 U = 0.0000E+00"), std::string::npos) << r.history;
}

TEST(SlabAnalysis, PilesAtNodesActAsTheirSpringsInPlateAxes) {
  // Linear piles at nodes couple exactly like nodal springs whose values are
  // the global stiffnesses permuted into the plate's degrees of freedom:
  // (UX, UY, UZ) along global (Z, Y, -X), the slopes dw/dx and dw/dy
  // turning about global Y and Z, ROTZ about -X: (k_Z, k_Y, k_X, k_thY,
  // k_thZ, k_thX).
  SPRING_PILES piles;
  piles.k = {1.0e4, 2.0e3, 3.0e3, 4.0e4, 5.0e4, 6.0e4};
  auto m = plate_on_piles(-1000.0);
  m->CONC_LOAD[0].V = {10.0, -20.0, -1000.0, 30.0, 40.0, 0.0};
  auto link = piles.link();
  auto coupled = analyse(*m, &link);
  ASSERT_EQ(coupled.status, 0) << coupled.listing;
  EXPECT_EQ(coupled.out.STEPS, 1);

  auto springs = plate_on_piles(0.0);
  springs->CONC_LOAD = m->CONC_LOAD;
  springs->PILE_POINT.clear();
  springs->NCTSTI = 0;
  springs->KPILE = 0;
  for (int n = 1; n <= springs->NPOIN; ++n)
    for (double x : {-2.0, 2.0})
      for (double y : {-2.0, 2.0})
        if (std::fabs(springs->COORD[n][0] - x) < 1e-9 && std::fabs(springs->COORD[n][1] - y) < 1e-9) {
          SLAB_ITEM_VALUES s;
          s.ID = n;
          s.V = {piles.k[2], piles.k[1], piles.k[0], piles.k[4], piles.k[5], piles.k[3]};
          springs->NODAL_STIFF.push_back(s);
        }
  ASSERT_EQ(springs->NODAL_STIFF.size(), 4u);
  auto alone = analyse(*springs, nullptr);
  ASSERT_EQ(alone.status, 0);
  double scale = 0.0;
  for (double v : alone.out.U_TOTAL) scale = std::max(scale, std::fabs(v));
  for (size_t i = 0; i < alone.out.U_TOTAL.size(); ++i)
    EXPECT_NEAR(coupled.out.U_TOTAL[i], alone.out.U_TOTAL[i], 1e-7 * scale) << i;
  // The printing pass evaluated every pile once; the pile forces balance
  // the load: plate UZ load -1000 is +1000 along global X.
  EXPECT_EQ(piles.printed, (std::vector<int>{1, 2, 3, 4}));
  SLAB_VEC6 sum{};
  for (const auto& [pile, F] : piles.last_force)
    for (int k = 0; k < 3; ++k) sum[k] += F[k];
  EXPECT_NEAR(sum[0], -1000.0, 1e-6);  // global X = -plate z
  EXPECT_NEAR(sum[1], 20.0, 1e-6);     // global Y = plate y
  EXPECT_NEAR(sum[2], -10.0, 1e-6);    // global Z = plate x
}

TEST(SlabAnalysis, NonlinearPilesConvergeToEquilibrium) {
  SPRING_PILES piles;
  piles.k = {1.0e3, 1.0e3, 1.0e3, 1.0e4, 1.0e4, 1.0e4};
  piles.c = 5.0e6;  // stiffening axial response
  auto m = plate_on_piles(-4000.0);
  stepping(*m, 0.5, 0.0, 1.0, 0.01, 30, 1.0E-10);
  auto link = piles.link();
  auto r = analyse(*m, &link);
  ASSERT_EQ(r.status, 0) << r.history;
  EXPECT_TRUE(r.out.REACHED_END);
  EXPECT_GT(r.out.ITERATIONS[0], 2);  // the cubic term needs Newton steps
  double axial = 0.0;
  for (const auto& [pile, F] : piles.last_force) axial += F[0];
  EXPECT_NEAR(axial, -4000.0, 1e-4);
}

TEST(SlabAnalysis, PilesInsideElementsConvergeLikePilesOnNodes) {
  // The pile's tangent couples every pair of its element's nodes
  // (N_a N_b K): piles at element centres, where the corner weights of the
  // eight-node element are negative, converge as fast as piles on nodes, and
  // linear piles in the second iteration whatever their position.
  struct CASE {
    const char* id;
    std::array<double, 6> k;
    double c;
  } cases[] = {
      {"fixed heads, linear", {1.0e4, 1.0e4, 2.0e5, 5.0e4, 5.0e4, 5.0e4}, 0.0},
      {"pinned heads, linear", {1.0e4, 1.0e4, 2.0e5, 0.0, 0.0, 0.0}, 0.0},
      {"fixed heads, stiffening axially", {1.0e4, 1.0e4, 2.0e5, 5.0e4, 5.0e4, 5.0e4}, 5.0e8},
      {"pinned heads, stiffening axially", {1.0e4, 1.0e4, 2.0e5, 0.0, 0.0, 0.0}, 5.0e8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<int> iterations[2];
    for (int where = 0; where < 2; ++where) {
      SPRING_PILES piles;
      piles.k = c.k;
      piles.c = c.c;
      auto m = plate_on_piles(0.0, where == 0 ? 2.0 : 1.0);
      m->CONC_LOAD[0].V = {30.0, -20.0, -4000.0, 100.0, -150.0, 0.0};
      stepping(*m, 1.0, 0.0, 1.0, 0.01, 40, 1.0E-9);
      auto link = piles.link();
      auto r = analyse(*m, &link);
      ASSERT_EQ(r.status, 0) << r.listing;
      ASSERT_TRUE(r.out.REACHED_END) << r.history;
      iterations[where] = r.out.ITERATIONS;
      // Converged: the pile forces balance the load.
      double axial = 0.0;
      for (const auto& [pile, F] : piles.last_force) axial += F[0];
      EXPECT_NEAR(axial, -4000.0, 1e-3);
    }
    ASSERT_EQ(iterations[1].size(), iterations[0].size());
    for (size_t i = 0; i < iterations[0].size(); ++i) {
      EXPECT_LE(iterations[1][i], iterations[0][i] + 2);
      if (c.c == 0.0) {
        EXPECT_EQ(iterations[1][i], 2);
      }
    }
  }
}

TEST(SlabAnalysis, StopRequestEndsThePlateAnalysis) {
  // A stop request already standing ends the analysis at its first check,
  // before any element is formed: status ST_STOPPED and no increment.
  SPRING_PILES piles;
  piles.k = {1.0e4, 1.0e4, 1.0e4, 1.0e5, 1.0e5, 1.0e5};
  auto m = plate_on_piles(-100.0);
  FILE* deck = text_file(slab_test::model_deck(*m));
  SLAB_FILES f;
  f.LISTING = std::tmpfile();
  int asked = 0;
  SLAB_STOP_CHECK stop;
  stop.CTX = &asked;
  stop.REQUESTED = [](void* ctx) { return ++*static_cast<int*>(ctx) >= 1; };
  PLATE_OUTCOME out;
  auto link = piles.link();
  EXPECT_EQ(PLATE_ANALYSIS_DECK(deck, "plate.slb", f, &link, out, &stop), ST_STOPPED);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(out.STEPS, 0);
  EXPECT_TRUE(piles.last_force.empty());
  const std::string listing = file_text(f.LISTING);
  EXPECT_EQ(listing.find("STEP ="), std::string::npos);
  std::fclose(deck);
  std::fclose(f.LISTING);
}

TEST(FrontalSolve, StopRequestInsideALongElimination) {
  // The elimination asks for a stop after every WORK_PER_CHECK multiply-adds:
  // a request at the third check ends the solution there; a check that
  // never stops leaves the solution as it is without one.
  auto m = slab_test::square_plate(8, 10.0, 1.0, slab_test::CLAMPED);
  slab_test::uniform_load(*m, 1.0);
  SLAB_FILES f;
  f.ELEMENTS = std::tmpfile();
  f.EQUATIONS = std::tmpfile();
  const size_t ndof = static_cast<size_t>(m->NPOIN) * 6;
  std::vector<double> u(ndof, 0.0), fixed(ndof, 0.0), plain, checked, reactions;
  ASSERT_EQ(ELEMENT_MATRICES(*m, f, u, 1.0, nullptr), 0);
  ASSERT_EQ(FRONTAL_SOLVE(*m, f, fixed, plain, reactions), 0);

  struct COUNT {
    int asked = 0, stop_at = 0;
  } count;
  SLAB_STOP_CHECK stop;
  stop.CTX = &count;
  stop.WORK_PER_CHECK = 1.0;  // a check after every element that eliminated anything
  stop.REQUESTED = [](void* ctx) {
    auto* c = static_cast<COUNT*>(ctx);
    return ++c->asked == c->stop_at;
  };
  count.stop_at = 3;
  EXPECT_EQ(FRONTAL_SOLVE(*m, f, fixed, checked, reactions, &stop), ST_STOPPED);
  EXPECT_EQ(count.asked, 3);

  count = COUNT{};
  ASSERT_EQ(FRONTAL_SOLVE(*m, f, fixed, checked, reactions, &stop), 0);
  EXPECT_GT(count.asked, 3);
  EXPECT_EQ(checked, plain);
  std::fclose(f.ELEMENTS);
  std::fclose(f.EQUATIONS);
}

TEST(SlabAnalysis, IncrementHalvedDownToTheMinimum) {
  // Two iterations allowed and a tolerance no Newton step meets: 0.5 fails,
  // 0.25 and 0.125 are tried, 0.0625 is below DTMIN; nothing converged, so
  // no printing pass.
  SPRING_PILES piles;
  piles.k = {1.0e3, 1.0e3, 1.0e3, 1.0e4, 1.0e4, 1.0e4};
  piles.c = 5.0e7;
  auto m = plate_on_piles(-4000.0);
  stepping(*m, 0.5, 0.0, 1.0, 0.1, 1, 1.0E-15);
  auto link = piles.link();
  auto r = analyse(*m, &link);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out.STEPS, 0);
  ASSERT_EQ(r.out.TRIED.size(), 3u);
  EXPECT_DOUBLE_EQ(r.out.TRIED[0], 0.5);
  EXPECT_DOUBLE_EQ(r.out.TRIED[1], 0.25);
  EXPECT_DOUBLE_EQ(r.out.TRIED[2], 0.125);
  EXPECT_NE(r.history.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), std::string::npos);
  EXPECT_NE(r.console.find("error, REQUIRED INCREMENT LESS THAN MINIMUM SPECIFIED"), std::string::npos);
  EXPECT_TRUE(piles.printed.empty());
  EXPECT_EQ(r.step_data, "END_STEP_DATA\n");
}

TEST(SlabAnalysis, PilesOutsideThePlateOrUncoupled) {
  // A pile point outside the plate takes no part and is skipped by the
  // printing pass; with KPILE = 0 no pile is called at all.
  SPRING_PILES piles;
  piles.k = {1.0e4, 1.0e4, 1.0e4, 1.0e5, 1.0e5, 1.0e5};
  auto m = plate_on_piles(-100.0);
  m->PILE_POINT[2].X = 50.0;
  auto link = piles.link();
  auto r = analyse(*m, &link);
  ASSERT_EQ(r.status, 0) << r.listing;
  EXPECT_EQ(piles.printed, (std::vector<int>{1, 2, 4}));
  EXPECT_EQ(piles.last_force.count(3), 0u);
  // ... and is named, with its coordinates (global Y = plate y, Z = plate
  // x), in the listing and on the console.
  EXPECT_EQ(r.out.OUTSIDE, (std::vector<int>{3}));
  const std::string warning =
      "     ** WARNING **  PILE     3 AT Y = -2.0000E+00, Z =  5.0000E+01 LIES OUTSIDE THE PLATE\n"
      "                    IT IS NOT COUPLED TO THE CAP AND CARRIES NO LOAD\n";
  EXPECT_NE(r.listing.find(warning), std::string::npos) << r.listing.substr(0, 2000);
  EXPECT_NE(r.console.find(warning), std::string::npos) << r.console;
  EXPECT_EQ(r.listing.find("PILE     1 AT"), std::string::npos);
  EXPECT_EQ(r.listing.find("CONCENTRATED LOAD     1 AT"), std::string::npos);

  // A load outside the plate is named likewise: it is not applied.
  SPRING_PILES away;
  away.k = piles.k;
  auto ml = plate_on_piles(-100.0);
  ml->CONC_LOAD[0].X = 0.5;
  ml->CONC_LOAD[0].Y = -9.0;
  auto link_away = away.link();
  auto rl = analyse(*ml, &link_away);
  ASSERT_EQ(rl.status, 0) << rl.listing;
  const std::string load_warning =
      "     ** WARNING **  CONCENTRATED LOAD     1 AT Y = -9.0000E+00, Z =  5.0000E-01 LIES OUTSIDE THE PLATE\n"
      "                    IT IS NOT APPLIED\n";
  EXPECT_NE(rl.listing.find(load_warning), std::string::npos) << rl.listing.substr(0, 2000);
  EXPECT_NE(rl.console.find(load_warning), std::string::npos);
  EXPECT_TRUE(rl.out.OUTSIDE.empty());

  SPRING_PILES unused;
  auto m0 = plate_on_piles(-100.0);
  m0->KPILE = 0;
  // Without piles the plate needs supports of its own.
  m0->NODAL_STIFF.push_back({1, {1e4, 1e4, 1e4, 1e4, 1e4, 1e4}});
  m0->NODAL_STIFF.push_back({5, {1e4, 1e4, 1e4, 1e4, 1e4, 1e4}});
  m0->NODAL_STIFF.push_back({m0->NPOIN, {1e4, 1e4, 1e4, 1e4, 1e4, 1e4}});
  auto link0 = unused.link();
  auto r0 = analyse(*m0, &link0);
  ASSERT_EQ(r0.status, 0) << r0.listing;
  EXPECT_TRUE(unused.last_force.empty());
}

TEST(SlabAnalysis, StoppingFaults) {
  struct CASE {
    const char* id;
    void (*spoil)(SLAB_MODEL&);
    int status;
    const char* text;
  } cases[] = {
      {"increment not positive", [](SLAB_MODEL& m) { m.DT = 0.0; }, ST_DECK_RANGE, "DT AND DTMIN MUST BE POSITIVE"},
      {"minimum increment not positive", [](SLAB_MODEL& m) { m.DTMIN = -1.0; }, ST_DECK_RANGE,
       "DT AND DTMIN MUST BE POSITIVE"},
      {"no load range", [](SLAB_MODEL& m) { m.TEND = m.TINI; }, ST_DECK_RANGE, "TEND MUST EXCEED TINI"},
      {"zero modulus: zero pivot", [](SLAB_MODEL& m) { m.PROPS[1][0] = 0.0; }, ST_SLAB_STOP,
       "NEGATIVE OR ZERO PIVOT ENCOUNTERED"},
      {"element turned inside out",
       [](SLAB_MODEL& m) {
         std::swap(m.LNODS[1], m.LNODS[3]);
         std::swap(m.LNODS[5], m.LNODS[6]);
         std::swap(m.LNODS[4], m.LNODS[7]);
       },
       ST_SLAB_STOP, "ZERO OR NEGATIVE AREA"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    auto m = slab_test::square_plate(2, 10.0, 1.0, slab_test::CLAMPED);
    slab_test::uniform_load(*m, 1.0);
    stepping(*m, 1.0, 0.0, 1.0, 0.1, 5, 1.0E-6);
    c.spoil(*m);
    auto r = analyse(*m, nullptr);
    EXPECT_EQ(r.status, c.status);
    EXPECT_NE((r.listing + r.history).find(c.text), std::string::npos) << r.listing;
  }
}

TEST(SlabAnalysis, FlexibleCapOfARun) {
  // A run whose deck was generated for its load (the FLEX_CAP = 2 files),
  // then analysed with the piles coupled: headings in the report and the
  // summary, plot records, the plate listing in the report, the printing
  // pass switched off on return, and pile forces that balance the load.
  auto dir = kestra_test::scratch_dir("slab_flex_cap_run");
  auto run = std::make_unique<RUN>();
  RUN_RESET(*run);
  auto& p = run->store.piles;
  p.CAP_LENGTH = 6.0;
  p.CAP_WIDTH_GIVEN = p.CAP_WIDTH = 4.0;
  p.CAP_THICKNESS = 1.0;
  p.SLAB_NY = 6;
  p.SLAB_NZ = 4;
  p.SLAB_E = 3.0e7;
  p.SLAB_NU = 0.2;
  p.NPILES = 4;
  const double yz[4][2] = {{-2, -1}, {2, -1}, {-2, 1}, {2, 1}};
  for (int i = 1; i <= 4; ++i) {
    p.PILE_Y[i] = yz[i - 1][0];
    p.PILE_Z[i] = yz[i - 1][1];
    p.CONNECTY[i] = 2;
  }
  run->store.ctl.UNITS_SYSTEM = 2;
  run->store.loads.EQ_LOAD = {0, 800.0, 30.0, -20.0, 60.0, 40.0, -70.0};
  auto& n = run->files.name;
  n[F_INPUT] = "cap.in";
  n[F_REPORT] = "cap.out";
  n[F_SUMMARY] = "cap.sum";
  n[F_PLOT] = "cap.plt";
  n[F_RUNTIME] = "cap.run";
  auto& k = run->store.an.cur;
  k.LOAD_INCREMENT = 0.5;
  k.MIN_INCREMENT = 0.05;
  k.MAXIT_CAP = 30;
  k.TOL_CAP = 1.0E-9;
  SPRING_PILES piles;
  piles.k = {2.0e5, 1.0e4, 1.0e4, 1.0e5, 1.0e5, 1.0e5};
  auto link = piles.link();
  int st = kestra_test::in_directory(dir, [&] {
    int s = SLAB_GENERATE(*run);
    if (s) return s;
    run->files.fp[F_REPORT] = std::fopen("cap.out", "w");
    run->files.fp[F_SUMMARY] = std::fopen("cap.sum", "w");
    run->files.fp[F_PLOT] = std::fopen("cap.plt", "w");
    run->files.fp[F_RUNTIME] = std::fopen("cap.run", "w");
    s = FLEX_CAP_SOLVE(*run, link, 7, 3);
    for (int role : {F_REPORT, F_SUMMARY, F_PLOT, F_RUNTIME}) {
      std::fclose(run->files.fp[role]);
      run->files.fp[role] = nullptr;
    }
    return s;
  });
  ASSERT_EQ(st, 0) << kestra_test::read_file(dir / "cap.out");
  const std::string report = kestra_test::read_file(dir / "cap.out");
  EXPECT_EQ(report.rfind("\n\n\n                 *****     COMPUTATION RESULTS     *****\n\n\n\n\n     * TABLE I *   "
                         "COMPUTATION ON INDIVIDUAL PILE\n",
                         0),
            0u)
      << report.substr(0, 300);
  EXPECT_NE(report.find(" TEST OF KESTRA5_FC"), std::string::npos);
  EXPECT_NE(report.find("   STEP =    2   TIME =    1.0000"), std::string::npos);
  EXPECT_NE(kestra_test::read_file(dir / "cap.sum").find("COMPUTATION ON INDIVIDUAL PILE"), std::string::npos);
  EXPECT_NE(kestra_test::read_file(dir / "cap.sum").find("END_STEP_DATA"), std::string::npos);
  const auto plot = kestra_test::read_lines(dir / "cap.plt");
  ASSERT_GE(plot.size(), 2u);
  EXPECT_EQ(plot[0], "           7");
  EXPECT_EQ(plot[1], "           4           4           2");
  EXPECT_EQ(piles.print_pass, 0);
  EXPECT_EQ(piles.printed, (std::vector<int>{1, 2, 3, 4}));
  // Equilibrium in global axes: the pile forces and moments, carried to
  // the origin, balance the applied load (the moment about the vertical
  // axis through the torsion point loads, those about Y and Z through the
  // plate's bending).
  SLAB_VEC6 sum{};
  for (const auto& [pile, F] : piles.last_force) {
    const double X = p.PILE_X[pile], Y = p.PILE_Y[pile], Z = p.PILE_Z[pile];
    for (int i = 0; i < 3; ++i) sum[i] += F[i];
    sum[3] += F[3] + Y * F[2] - Z * F[1];
    sum[4] += F[4] + Z * F[0] - X * F[2];
    sum[5] += F[5] + X * F[1] - Y * F[0];
  }
  const auto& EQ = run->store.loads.EQ_LOAD;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sum[i], -EQ[i + 1], i < 3 ? 1e-3 : 0.05) << "slot " << i + 1;
}


TEST(SlabAnalysis, CapOnPileSolutionsBalancesTheLoad) {
  // Four vertical piles solved as beam-columns on linear soil springs under
  // a flexible cap: the pile-head forces the plate converged to balance the
  // applied load, and the printing pass evaluated every pile once.
  auto dir = kestra_test::scratch_dir("slab_cap_on_piles");
  auto run = kestra_test::make_group({{0, -2, -1}, {0, 2, -1}, {0, -2, 1}, {0, 2, 1}});
  auto& p = run->store.piles;
  p.CAP_LENGTH = 6.0;
  p.CAP_WIDTH_GIVEN = p.CAP_WIDTH = 4.0;
  p.CAP_THICKNESS = 1.0;
  p.SLAB_NY = 6;
  p.SLAB_NZ = 4;
  p.SLAB_E = 3.0e7;
  p.SLAB_NU = 0.2;
  run->store.an.cur.TOL_CAP = 1.0E-8;
  run->store.loads.EQ_LOAD = {0, 1000.0, 50.0, 0.0, 0.0, 200.0, 0.0};
  auto& n = run->files.name;
  n[F_INPUT] = "cap.in";
  n[F_REPORT] = "cap.out";
  n[F_SUMMARY] = "cap.sum";
  n[F_PLOT] = "cap.plt";
  n[F_RUNTIME] = "cap.run";
  // The run's piles, watched: the last force of every pile is kept.
  struct WATCH {
    SLAB_PILE_LINK piles;
    std::map<int, SLAB_VEC6> force;
    int printed = 0;
  } watch{SLAB_PILES_OF(*run), {}, 0};
  SLAB_PILE_LINK link;
  link.CTX = &watch;
  link.STIFFNESS = [](void* c, int i, const SLAB_VEC6& u, SLAB_MAT6& K) {
    auto* w = static_cast<WATCH*>(c);
    return w->piles.STIFFNESS(w->piles.CTX, i, u, K);
  };
  link.RESPONSE = [](void* c, int i, const SLAB_VEC6& u, SLAB_VEC6& F) {
    auto* w = static_cast<WATCH*>(c);
    const int st = w->piles.RESPONSE(w->piles.CTX, i, u, F);
    w->force[i] = F;
    if (static_cast<RUN_GROUP*>(w->piles.CTX)->store.an.PASS_FLAG == 1) ++w->printed;
    return st;
  };
  link.SET_PRINT_PASS = [](void* c, int flag) {
    auto* w = static_cast<WATCH*>(c);
    w->piles.SET_PRINT_PASS(w->piles.CTX, flag);
  };
  const int st = kestra_test::in_directory(dir, [&] {
    int s = SLAB_GENERATE(*run);
    if (s) return s;
    for (int role : {F_REPORT, F_SUMMARY, F_PLOT, F_RUNTIME})
      run->files.fp[role] = std::fopen(run->files.name[role].c_str(), "w");
    s = FLEX_CAP_SOLVE(*run, link, 1, 0);
    for (int role : {F_REPORT, F_SUMMARY, F_PLOT, F_RUNTIME}) {
      std::fclose(run->files.fp[role]);
      run->files.fp[role] = nullptr;
    }
    return s;
  });
  ASSERT_EQ(st, 0) << kestra_test::read_file(dir / "cap.out");
  EXPECT_EQ(link.FAILURES, 0);
  EXPECT_EQ(watch.printed, 4);
  EXPECT_EQ(run->store.an.PASS_FLAG, 0);
  SLAB_VEC6 sum{};
  for (const auto& [pile, F] : watch.force) {
    const double X = p.PILE_X[pile], Y = p.PILE_Y[pile], Z = p.PILE_Z[pile];
    for (int i = 0; i < 3; ++i) sum[i] += F[i];
    sum[3] += F[3] + Y * F[2] - Z * F[1];
    sum[4] += F[4] + Z * F[0] - X * F[2];
    sum[5] += F[5] + X * F[1] - Y * F[0];
  }
  const auto& EQ = run->store.loads.EQ_LOAD;
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(sum[i], -EQ[i + 1], 1e-3 * 1000.0) << "slot " << i + 1;
  // The piles share the vertical load, those under the moment about Y
  // (at Z = -1 and Z = 1) unequally.
  EXPECT_LT(watch.force[1][0], 0.0);
  EXPECT_NE(watch.force[1][0], watch.force[3][0]);
}

namespace {

// The cap of FlexibleCapOfARun (6 x 4, four piles) with its files in dir:
// FLEX_CAP_SOLVE on spring piles with the given load stepping. Returns the
// status; the report, runtime and case results files stay in dir.
int flexible_cap_in(const std::filesystem::path& dir, SPRING_PILES& piles, double increment, double minimum,
                    int maxit, double tol, int flex_cap = 1) {
  auto run = std::make_unique<RUN>();
  RUN_RESET(*run);
  run->store.ctl.FLEX_CAP = flex_cap;
  auto& p = run->store.piles;
  p.CAP_LENGTH = 6.0;
  p.CAP_WIDTH_GIVEN = p.CAP_WIDTH = 4.0;
  p.CAP_THICKNESS = 1.0;
  p.SLAB_NY = 6;
  p.SLAB_NZ = 4;
  p.SLAB_E = 3.0e7;
  p.SLAB_NU = 0.2;
  p.NPILES = 4;
  const double yz[4][2] = {{-2, -1}, {2, -1}, {-2, 1}, {2, 1}};
  for (int i = 1; i <= 4; ++i) {
    p.PILE_Y[i] = yz[i - 1][0];
    p.PILE_Z[i] = yz[i - 1][1];
    p.CONNECTY[i] = 2;
  }
  run->store.loads.EQ_LOAD = {0, 4000.0, 30.0, -20.0, 0.0, 40.0, -70.0};
  auto& n = run->files.name;
  n[F_INPUT] = "cap.in";
  n[F_REPORT] = "cap.out";
  n[F_RUNTIME] = "cap.run";
  n[F_CASE_RESULTS] = "cap.cas";
  auto& k = run->store.an.cur;
  k.LOAD_INCREMENT = increment;
  k.MIN_INCREMENT = minimum;
  k.MAXIT_CAP = maxit;
  k.TOL_CAP = tol;
  auto link = piles.link();
  return kestra_test::in_directory(dir, [&] {
    for (int role : {F_REPORT, F_RUNTIME, F_CASE_RESULTS})
      run->files.fp[role] = std::fopen(run->files.name[role].c_str(), "w");
    const int s = FLEX_CAP_SOLVE(*run, link, 1, 0);
    for (int role : {F_REPORT, F_RUNTIME, F_CASE_RESULTS}) {
      std::fclose(run->files.fp[role]);
      run->files.fp[role] = nullptr;
    }
    return s;
  });
}

}  // namespace

TEST(SlabAnalysis, OutcomeOfTheFlexibleCapReportedEverywhere) {
  // Every analysed load writes its case results line; a plate iteration
  // that gives up says so in the report and the runtime file as well.
  struct CASE {
    const char* id;
    double increment, minimum;
    int maxit;
    double tol;
    double capacity;         // of each pile, axially
    const char* case_line;   // the case results file, whole
    const char* warning;     // report and runtime file, or null
    const char* outcome;     // the verdict and percent of the runtime file's outcome line
  } cases[] = {
      {"converged", 0.5, 0.05, 30, 1.0E-9, 0.0, "    1 ANALYSIS COMPLETED\n", nullptr,
       "  COMPLETED  100.00 %"},
      {"no increment converged", 0.5, 0.1, 1, 1.0E-15, 0.0, "    3 NO CONVERGENCE ON PILE CAP\n",
       "NO LOAD INCREMENT CONVERGED: THERE ARE NO RESULTS", "  NOT-SOLVED    0.00 %"},
      // The piles carry 1500 of the 4000: 25 % converges, 50 % cannot.
      {"a part of the load", 0.25, 0.2, 20, 1.0E-9, 375.0, "    2 SOLUTION AT    25.00 % OF THE TOTAL LOAD\n",
       "RESULTS ARE FOR    25.00% OF THE TOTAL LOAD", "  PARTIAL-NUMERICAL   25.00 %"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const auto dir = kestra_test::scratch_dir("slab_outcome");
    SPRING_PILES piles;
    piles.k = {1.0e3, 1.0e4, 1.0e4, 1.0e5, 1.0e5, 1.0e5};
    piles.c = 5.0e7;
    if (c.capacity > 0.0) {
      piles.k[0] = 1.0e5;
      piles.c = 0.0;
      piles.capacity = c.capacity;
    }
    ASSERT_EQ(flexible_cap_in(dir, piles, c.increment, c.minimum, c.maxit, c.tol), 0);
    EXPECT_EQ(kestra_test::read_file(dir / "cap.cas"), c.case_line);
    const std::string report = kestra_test::read_file(dir / "cap.out");
    const std::string runtime = kestra_test::read_file(dir / "cap.run");
    const std::string gave_up = "** WARNING **  THE PLATE ITERATION OF THE FLEXIBLE CAP DOES NOT CONVERGE";
    if (c.warning) {
      for (const std::string* text : {&report, &runtime}) {
        const size_t at = text->find(gave_up);
        ASSERT_NE(at, std::string::npos) << *text;
        EXPECT_NE(text->find(c.warning, at), std::string::npos);
      }
    } else {
      EXPECT_EQ(report.find(gave_up), std::string::npos);
      EXPECT_EQ(runtime.find(gave_up), std::string::npos);
    }
    // The command line reads the outcome of every analysis from this line.
    const size_t line = runtime.find("     OUTCOME LOAD CASE ");
    ASSERT_NE(line, std::string::npos) << runtime;
    // "     OUTCOME LOAD CASE" and the case number in I4, then the verdict.
    EXPECT_EQ(runtime.compare(line + 26, std::strlen(c.outcome), c.outcome), 0) << runtime.substr(line, 80);
  }
}

TEST(SlabAnalysis, DeckOfEachAnalysisGeneratedOrTakenAsItStands) {
  // FLEX_CAP 1 writes the deck of the current load before it analyses it;
  // FLEX_CAP 3 analyses the deck on disk as it stands (here one edited to
  // carry half the vertical load). The report says which.
  const auto dir = kestra_test::scratch_dir("slab_deck_choice");
  SPRING_PILES generated;
  generated.k = {1.0e5, 1.0e4, 1.0e4, 1.0e5, 1.0e5, 1.0e5};
  ASSERT_EQ(flexible_cap_in(dir, generated, 1.0, 0.1, 30, 1.0E-9, 1), 0);
  double axial = 0.0;
  for (const auto& [pile, F] : generated.last_force) axial += F[0];
  EXPECT_NEAR(axial, -4000.0, 1e-3);
  const std::string report = kestra_test::read_file(dir / "cap.out");
  EXPECT_NE(report.find("     SLAB DECK ANALYSED : cap.slb\n     (GENERATED FOR THE LOAD OF THIS ANALYSIS)\n"),
            std::string::npos);
  EXPECT_NE(kestra_test::read_file(dir / "cap.run").find("SLAB DECK ANALYSED : cap.slb"), std::string::npos);

  // The load record of the deck on disk, edited: -4000 along the plate's
  // normal becomes -2000.
  std::string deck = kestra_test::read_file(dir / "cap.slb");
  const size_t at = deck.find("-0.40000E+04");
  ASSERT_NE(at, std::string::npos) << deck;
  deck.replace(at, 12, "-0.20000E+04");
  kestra_test::write_file(dir / "cap.slb", deck);
  SPRING_PILES as_it_stands;
  as_it_stands.k = generated.k;
  ASSERT_EQ(flexible_cap_in(dir, as_it_stands, 1.0, 0.1, 30, 1.0E-9, 3), 0);
  axial = 0.0;
  for (const auto& [pile, F] : as_it_stands.last_force) axial += F[0];
  EXPECT_NEAR(axial, -2000.0, 1e-3);
  EXPECT_EQ(kestra_test::read_file(dir / "cap.slb"), deck);
  EXPECT_NE(kestra_test::read_file(dir / "cap.out")
                .find("     SLAB DECK ANALYSED : cap.slb\n     (THE DECK ON DISK AS IT STANDS, FLEX_CAP = 3)\n"),
            std::string::npos);
}
