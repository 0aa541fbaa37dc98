// Accuracy of the lateral solution with generated p-y curves: a free-head
// pipe pile, 20 m long and 0.6 m wide, with its head at the ground, against
// a fine-mesh reference of the same beam-column equations and the same p-y
// curves (a test-only solver with 1000 increments); the soil at the ground
// line in one and in two planes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "pile/llp_core.h"
#include "pile/pile_solvers.h"
#include "soil/py_fixture.h"

using namespace kestra;
using kestra_test::PY_FIXTURE;
using kestra_test::SOIL_POINT;

namespace {

constexpr double LENGTH = 20.0;
constexpr double WIDTH = 0.6;
constexpr double E_STEEL = 2.0e8;  // kPa
constexpr double WALL = 0.0125;
const double PI = 2.0 * std::asin(1.0);
const double I_PIPE = PI / 64.0 * (std::pow(WIDTH, 4) - std::pow(WIDTH - 2.0 * WALL, 4));
const double EI = E_STEEL * I_PIPE;

enum FAMILY { SANDS_AND_CLAYS, ROCK };

struct SOIL_CASE {
  const char* name;
  int model;
  SOIL_POINT top, bottom;
  FAMILY family;
  bool softens = false;  // the curve falls past a peak (loads up to half the capacity, twice the limit)
  double capacity_deflection = 0.1 * WIDTH;  // head deflection taken as the lateral capacity
};

SOIL_POINT pt(double gamma, double c, double phi, double k, double er, double e50, double rqd) {
  SOIL_POINT p;
  p.gamma = gamma, p.c = c, p.phi_deg = phi, p.k = k, p.er = er, p.e50 = e50, p.rqd = rqd;
  return p;
}

// One layer 0..30 m of every generated model (kN, m).
const SOIL_CASE SOILS[] = {
    {"soft clay", 1, pt(8, 20, 0, 0, 0, 0.02, 0), pt(8, 80, 0, 0, 0, 0.02, 0), SANDS_AND_CLAYS},
    {"stiff clay, free water", 2, pt(9, 100, 0, 135000, 0, 0.005, 0), pt(9, 200, 0, 135000, 0, 0.005, 0),
     SANDS_AND_CLAYS, true},
    {"stiff clay, no free water", 3, pt(9, 100, 0, 0, 0, 0.005, 0), pt(9, 200, 0, 0, 0, 0.005, 0),
     SANDS_AND_CLAYS},
    {"sand", 4, pt(9, 0, 35, 24400, 0, 0, 0), pt(9, 0, 35, 24400, 0, 0, 0), SANDS_AND_CLAYS},
    // The limestone curve drops to its residual beyond 0.0024 b: its
    // capacity is taken just before.
    {"vuggy limestone", 6, pt(20, 4000, 0, 0, 0, 0, 0), pt(20, 4000, 0, 0, 0, 0, 0), ROCK, true, 0.002 * WIDTH},
    {"silt", 7, pt(9, 10, 30, 20000, 0, 0.01, 0), pt(9, 30, 30, 20000, 0, 0.01, 0), SANDS_AND_CLAYS, true},
    {"API sand", 8, pt(9, 0, 35, 24400, 0, 0, 0), pt(9, 0, 35, 24400, 0, 0, 0), SANDS_AND_CLAYS},
    {"weak rock", 9, pt(20, 5000, 0, 0, 5.0e5, 5.0e-4, 50), pt(20, 5000, 0, 0, 5.0e5, 5.0e-4, 50), ROCK},
    {"stiff clay, initial k", 10, pt(9, 100, 0, 0, 270000, 0.005, 0), pt(9, 200, 0, 270000, 0, 0.005, 0),
     SANDS_AND_CLAYS},
    {"liquefied sand", 11, pt(9, 0, 0, 0, 0, 0, 0), pt(9, 0, 0, 0, 0, 0, 0), SANDS_AND_CLAYS},
};

// The soil case with its layer from 0 to 30 and a pipe pile of INC
// increments, head value v and ground value g (ground surface at g + v).
struct GROUND_PILE : PY_FIXTURE {
  GROUND_PILE(const SOIL_CASE& c, int inc, double v = 0.0, double g = 0.0) {
    layer(c.model, v + g, v + g + 30.0, c.top, c.bottom);
    pile(WIDTH, LENGTH, inc, v, g);
    STORE& s = store();
    PILE_SECTION& sec = s.piles.PROP[1].SECT[1];
    sec.E_MOD = E_STEEL;
    sec.XSEC_TYPE = XT_GENERAL;
    for (auto* e : {&sec.TOP, &sec.BOT}) {
      (*e)[XS_AREA] = PI / 4.0 * (WIDTH * WIDTH - std::pow(WIDTH - 2.0 * WALL, 2));
      (*e)[XS_IZ] = I_PIPE;
      (*e)[XS_IY] = I_PIPE;
    }
    s.piles.CONNECTY[1] = s.piles.CONNECTZ[1] = 1;  // free head
    w->CONTROL.TOL_PILE = 1e-11;
    w->CONTROL.MAXIT_PILE = 2000;
  }
  // Head force of the one-plane solution at head deflection yt.
  double force(double yt) {
    double V = 0.0;
    EXPECT_EQ(LLP_GROUP(*run, *w, 1, yt, 0.0, 0.0, V), ST_OK);
    EXPECT_EQ(w->NO_CLOSURE, 0);
    return V;
  }
};

// The test-only reference: the beam-column equations of the engine (free
// head, zero moment and shear at the tip, springs at the nodes, head force
// as the trapezoidal integral of the soil reaction) for any number of
// increments, solved as one banded system. Its springs come from the
// engine's p-y curves, evaluated a chunk of nodes at a time on a scratch
// pile; the head node at the ground takes the curve 1e-5 below it.
struct FINE_PILE {
  GROUND_PILE& model;
  int N;
  double h;
  std::vector<double> x, y, k;
  double last_yt = 0.0;
  std::unique_ptr<PILE_WORK> scratch = std::make_unique<PILE_WORK>();

  FINE_PILE(GROUND_PILE& m, int n) : model(m), N(n), h(LENGTH / n), x(n + 1), y(n + 1), k(n + 1) {
    for (int i = 0; i <= N; ++i) x[i] = i * h;
    x[0] = 1e-5;
  }

  void springs() {
    PILE_WORK& s = *scratch;
    s.group = 1;
    s.property = 1;
    s.h = h;
    s.ground = 0.0;
    s.vert = 0.0;
    for (int i0 = 0; i0 < N; i0 += 100) {
      const int n = std::min(100, N - i0);
      s.N = n;
      s.X.fill(0.0);
      for (int j = 0; j <= n; ++j) {
        s.X[NODE(j)] = x[i0 + j];
        s.DEFL[NODE(j)] = y[i0 + j];
      }
      ASSIGN_LAYER_NODES(*model.run, s);
      ASSERT_EQ(GENERATE_PY(*model.run, s), ST_OK);
      for (int j = 0; j <= n; ++j) k[i0 + j] = s.ESOIL[NODE(j)];
    }
  }

  // Rows 1..N for y(1..N) with y(0) = yt, y(-1) = 2yt - y(1) (zero head
  // moment), y(N+1) = 2y(N) - y(N-1), y(N+2) = 4y(N) - 4y(N-1) + y(N-2)
  // (zero tip moment and shear); the last row halved (symmetric system).
  void solve_linear(double yt) {
    const double a = EI / std::pow(h, 4);
    // Band: d[r][c] for column offset c - r in -2..2.
    std::vector<std::array<double, 5>> A(N + 1, std::array<double, 5>{});
    std::vector<double> b(N + 1, 0.0);
    auto add = [&](int r, int c, double v) {
      if (c == 0) {
        b[r] -= v * yt;
      } else {
        A[r][c - r + 2] += v;
      }
    };
    for (int m = 1; m <= N; ++m) {
      const double coef[5] = {1, -4, 6, -4, 1};
      for (int j = -2; j <= 2; ++j) {
        const int c = m + j;
        const double v = a * coef[j + 2];
        if (c == -1) {
          add(m, 0, 2.0 * v);
          add(m, 1, -v);
        } else if (c == N + 1) {
          add(m, N, 2.0 * v);
          add(m, N - 1, -v);
        } else if (c == N + 2) {
          add(m, N, 4.0 * v);
          add(m, N - 1, -4.0 * v);
          add(m, N - 2, v);
        } else {
          add(m, c, v);
        }
      }
      A[m][2] += k[m];
    }
    for (int c = 0; c < 5; ++c) A[N][c] *= 0.5;
    b[N] *= 0.5;
    // Banded elimination without pivoting.
    for (int r = 1; r <= N; ++r) {
      for (int i = 1; i <= 2 && r + i <= N; ++i) {
        const double f = A[r + i][2 - i] / A[r][2];
        for (int j = 0; j <= 2 && r + j <= N; ++j) A[r + i][2 - i + j] -= f * A[r][2 + j];
        b[r + i] -= f * b[r];
      }
    }
    for (int r = N; r >= 1; --r) {
      double s = b[r];
      for (int j = 1; j <= 2 && r + j <= N; ++j) s -= A[r][2 + j] * y[r + j];
      y[r] = s / A[r][2];
    }
    y[0] = yt;
  }

  // Head force at head deflection yt, starting from the last solution
  // scaled to yt (or the engine's straight trial profile).
  double force(double yt) {
    if (last_yt != 0.0) {
      for (int m = 0; m <= N; ++m) y[m] *= yt / last_yt;
    } else {
      for (int m = 0; m <= N; ++m) y[m] = yt * (1.0 - double(m) / N);
    }
    last_yt = yt;
    springs();
    std::vector<double> prev(N + 1);
    bool converged = false;
    for (int it = 0; it < 3000; ++it) {
      prev = y;
      solve_linear(yt);
      double change = 0.0;
      for (int m = 0; m <= N; ++m) change = std::max(change, std::fabs(y[m] - prev[m]));
      if (it > 0 && change < 1e-10) {
        converged = true;
        break;
      }
      // Past a hundred iterations the springs move half way to the new ones
      // (a fifth of the way past five hundred)
      // (a convex curve can keep the plain iteration swinging; the fixed
      // point is the same).
      const std::vector<double> k_prev = k;
      springs();
      if (it > 100) {
        const double a = it > 500 ? 0.2 : 0.5;
        for (int m = 0; m <= N; ++m) k[m] = a * k[m] + (1.0 - a) * k_prev[m];
      }
    }
    EXPECT_TRUE(converged) << yt;
    double V = 0.0;
    for (int m = 0; m <= N; ++m) V += ((m == 0 || m == N) ? 0.5 : 1.0) * h * k[m] * y[m];
    return V;
  }
};

// Head deflection under head force H of a solution V(yt), by the secant
// method on log y from a starting guess.
template <class F>
double deflection_under(F&& V, double H, double guess) {
  double y0 = guess, y1 = guess * 1.05;
  double f0 = std::log(V(y0) / H), f1 = std::log(V(y1) / H);
  for (int it = 0; it < 60 && std::fabs(f1) > 1e-8; ++it) {
    double l2 = std::log(y1) - f1 * (std::log(y1) - std::log(y0)) / (f1 - f0);
    l2 = std::clamp(l2, std::log(y1) - 2.0, std::log(y1) + 2.0);
    y0 = y1;
    f0 = f1;
    y1 = std::exp(l2);
    f1 = std::log(V(y1) / H);
  }
  return y1;
}

constexpr int FINE_N = 1000;

}  // namespace

// The reference solver at the engine's own increment is the engine: the
// same equations and springs give the same head force (after the mend the
// head node at the ground carries its curve in both).
TEST(GroundLine, ReferenceSolverAtTheEngineIncrementIsTheEngine) {
  for (const SOIL_CASE& c : SOILS) {
    SCOPED_TRACE(c.name);
    GROUND_PILE engine(c, 50);
    FINE_PILE ref(engine, 50);
    for (double yt : {0.05 * c.capacity_deflection, 0.5 * c.capacity_deflection}) {
      const double Ve = engine.force(yt);
      const double Vr = ref.force(yt);
      EXPECT_NEAR(Ve, Vr, 2e-5 * std::fabs(Vr)) << yt;
    }
  }
}

// Head deflection under loads of 10 % to 90 % of the lateral capacity (the
// head force of the reference at a head deflection of a tenth of the
// width): within 1 % of the reference at 100 increments in sands and clays,
// 5 % in rock, and an error that falls with the square of the increment.
// Curves that fall past a peak (stiff clay with free water, silt, vuggy
// limestone) converge too, more slowly: they are held to twice the limit
// up to half the capacity (beyond it the load-deflection curve of the pile
// may turn, and the solution is no longer unique).
TEST(GroundLine, HeadDeflectionConvergesToTheFineMeshReference) {
  std::printf("%-26s %5s %12s %12s %9s %9s %9s %6s\n", "soil", "H/Hc", "H", "y ref", "err 25",
              "err 50", "err 100", "order");
  for (const SOIL_CASE& c : SOILS) {
    SCOPED_TRACE(c.name);
    GROUND_PILE base(c, 100);
    FINE_PILE ref(base, FINE_N);
    const double capacity = ref.force(c.capacity_deflection);
    ASSERT_GT(capacity, 0.0);
    const std::vector<double> shares =
        c.softens ? std::vector<double>{0.1, 0.5} : std::vector<double>{0.1, 0.5, 0.9};
    for (double share : shares) {
      const double H = share * capacity;
      const double y_ref =
          deflection_under([&](double y) { return ref.force(y); }, H, c.capacity_deflection * share);
      double err[3];
      int i = 0;
      for (int inc : {25, 50, 100}) {
        GROUND_PILE m(c, inc);
        const double y = deflection_under([&](double yt) { return m.force(yt); }, H, y_ref);
        err[i++] = y / y_ref - 1.0;
      }
      const double order = std::log(std::fabs(err[0] / err[2])) / std::log(4.0);
      std::printf("%-26s %5.1f %12.5g %12.5g %8.3f%% %8.3f%% %8.3f%% %6.2f\n", c.name, share, H, y_ref,
                  100 * err[0], 100 * err[1], 100 * err[2], order);
      std::fflush(stdout);
      const double limit = (c.family == ROCK ? 0.05 : 0.01) * (c.softens ? 2.0 : 1.0);
      EXPECT_LT(std::fabs(err[2]), limit) << "load share " << share;
      // Second order: a quarter of the increment, a sixteenth of the error
      // (at least an eighth, against a fourth for a first-order scheme),
      // where the error at 100 increments is above 0.3 % (below it the
      // kinks of the curves make it irregular).
      if (std::fabs(err[2]) > 3e-3) {
        EXPECT_GT(std::fabs(err[0] / err[2]), 8.0) << "load share " << share;
      }
    }
  }
}

// One plane and two: the soil at the ground line counts in the head force
// the trapezoidal sum of the printed soil reactions gives; a round pile
// pushed diagonally answers as in one plane at the resultant deflection;
// and a head above the ground, the ground line at a node, carries half the
// surface curve there.
TEST(GroundLine, SoilReactionsBalanceTheHeadForceInOneAndTwoPlanes) {
  const SOIL_CASE& clay = SOILS[2];  // stiff clay without free water: 3 c b at the surface
  for (double above : {0.0, 1.0}) {
    SCOPED_TRACE(above);
    GROUND_PILE one(clay, 100, -above, above), two(clay, 100, -above, above);
    const int g0 = static_cast<int>(std::lround(above / 0.2));  // the ground-line node
    const double yt = 0.01;
    const double V = one.force(yt);
    const NODE_VALUES& R = one.w->PLANE_Y.SOILR;
    double sum = 0.0;
    for (int m = 0; m <= 100; ++m) sum += ((m == 0 || m == 100) ? 0.5 : 1.0) * 0.2 * R[NODE(m)];
    EXPECT_NEAR(sum, V, 1e-9 * V);
    for (int m = 0; m < g0; ++m) EXPECT_EQ(R[NODE(m)], 0.0) << m;
    EXPECT_GT(R[NODE(g0)], 0.0);
    // The ground-line node's reaction: the surface curve (pu = 3 c b) at
    // its deflection, whole at the head, half below it.
    const double y0 = one.w->Y[NODE(g0)];
    const double p0 = 0.5 * 3.0 * 100.0 * WIDTH * std::pow(y0 / (2.5 * 0.005 * WIDTH), 0.25);
    EXPECT_NEAR(R[NODE(g0)], (g0 == 0 ? 1.0 : 0.5) * p0, 1e-6 * p0);

    double Vy = 0, Vz = 0, My = 0, Mz = 0;
    const double a = std::sqrt(0.5) * yt;
    ASSERT_EQ(LLP_BIAXIAL(*two.run, *two.w, 1, a, 0.0, a, 0.0, 0.0, 0.0, Vy, Vz, My, Mz), ST_OK);
    EXPECT_NEAR(std::hypot(Vy, Vz), V, 1e-6 * V);
    EXPECT_NEAR(two.w->RES_SOILR[NODE(g0)], R[NODE(g0)], 1e-6 * R[NODE(g0)]);
  }
}

// Under soil movement the recorded reaction is the p-y evaluation's signed
// reaction: nodes above the ground show none, whatever an earlier solution
// left in the working arrays.
TEST(GroundLine, NodesAboveTheGroundRecordNoReactionUnderSoilMovement) {
  GROUND_PILE m(SOILS[2], 100, -1.0, 1.0);
  m.store().soil.NSMPTS = 1;  // a movement of zero along the pile
  for (int i = 0; i <= 100; ++i) m.w->PSOIL[NODE(i)] = 123.0;
  const double V = m.force(0.01);
  double sum = 0.0;
  for (int i = 0; i <= 100; ++i)
    sum += ((i == 0 || i == 100) ? 0.5 : 1.0) * 0.2 * m.w->PLANE_Y.SOILR[NODE(i)];
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.w->PLANE_Y.SOILR[NODE(i)], 0.0) << i;
  // The signed reaction opposes the deflection; with the ground-line node's
  // half share its sum is the head force (to the reactions' lag of one
  // evaluation behind the last deflections).
  EXPECT_NEAR(sum, -V, 1e-3 * std::fabs(V));
}
