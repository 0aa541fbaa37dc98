// The kept node curves of the p-y evaluation: a run that keeps them must
// give, bit for bit, the springs, layer integrals, equivalent depths,
// run-wide values and messages of a run that prepares every node at every
// evaluation, through layered profiles in which the models pass values down
// the walk, across piles evaluated in turn, and after any input changes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "soil/py_fixture.h"

namespace {

using namespace kestra;
using namespace kestra_test;

SOIL_POINT point(double gamma, double c, double phi_deg, double k, double er, double e50, double rqd) {
  SOIL_POINT p;
  p.gamma = gamma;
  p.c = c;
  p.phi_deg = phi_deg;
  p.k = k;
  p.er = er;
  p.e50 = e50;
  p.rqd = rqd;
  return p;
}

// Profiles whose models hand values to the models below them.
struct PROFILE_CASE {
  const char* name;
  std::function<void(PY_FIXTURE&)> build;
};

const std::vector<PROFILE_CASE>& profiles() {
  static const std::vector<PROFILE_CASE> cases = {
      {"soft clay, stiff clay with free water, API sand (equivalent depths, running average, pi)",
       [](PY_FIXTURE& f) {
         f.layer(1, 0.0, 4.0, clay(8.0, 20.0, 0.02), clay(8.0, 25.0, 0.02));
         f.layer(2, 4.0, 9.0, point(9, 60, 0, 50000, 0, 0.005, 0), point(9, 75, 0, 60000, 0, 0.005, 0));
         f.layer(8, 9.0, 30.0, point(10, 0, 36, 30000, 0, 0, 0), point(10.5, 0, 38, 35000, 0, 0, 0));
         f.pile(1.2, 24.0, 48);
       }},
      {"silt over sand, head above the ground (previous-node resistance, ground-line node)",
       [](PY_FIXTURE& f) {
         f.layer(7, 1.0, 6.0, point(9, 20, 30, 20000, 0, 0.01, 0), point(9, 25, 31, 22000, 0, 0.01, 0));
         f.layer(4, 6.0, 30.0, point(10, 0, 35, 20000, 0, 0, 0), point(10, 0, 37, 25000, 0, 0, 0));
         f.pile(0.9, 20.0, 40, 0.0, 1.0);  // nodes every 0.5: one at the ground line
       }},
      {"stiff clay without free water over weak rock (threshold and cycles left by the rock)",
       [](PY_FIXTURE& f) {
         f.layer(3, 0.0, 5.0, clay(9.0, 80.0, 0.005), clay(9.0, 110.0, 0.005));
         f.layer(9, 5.0, 30.0, point(22, 3000, 0, 0, 3e5, 0.0005, 60), point(22, 3500, 0, 0, 3.5e5, 0.0005, 70));
         f.pile(1.0, 15.0, 30);
       }},
      {"narrow pile in liquefied sand over vuggy limestone and stiff clay with k (one warning per layer)",
       [](PY_FIXTURE& f) {
         f.layer(11, 0.0, 3.0, point(9, 0, 0, 0, 0, 0, 0), point(9, 0, 0, 0, 0, 0, 0));
         f.layer(6, 3.0, 6.0, point(20, 4000, 0, 0, 0, 0, 0), point(20, 4500, 0, 0, 0, 0, 0));
         f.layer(10, 6.0, 20.0, point(9, 80, 0, 40000, 0, 0.005, 0), point(9, 90, 0, 45000, 0, 0.005, 0));
         f.pile(0.2, 12.0, 24);
       }},
      {"soft clay over sand, head below the ground surface (every node in the soil)",
       [](PY_FIXTURE& f) {
         f.layer(1, 0.0, 5.0, clay(8.0, 20.0, 0.02), clay(8.0, 30.0, 0.02));
         f.layer(4, 5.0, 30.0, point(10, 0, 35, 20000, 0, 0, 0), point(10, 0, 37, 25000, 0, 0, 0));
         f.pile(0.8, 16.0, 32, 0.5, -0.5);  // the surface at 0, the head 0.5 below it
       }},
      {"soft clay over sand with depth factors along the pile",
       [](PY_FIXTURE& f) {
         f.layer(1, 0.0, 6.0, clay(8.0, 15.0, 0.02), clay(8.0, 30.0, 0.02));
         f.layer(4, 6.0, 30.0, point(10, 0, 34, 20000, 0, 0, 0), point(10, 0, 36, 25000, 0, 0, 0));
         f.pile(0.6, 18.0, 36);
         STORE& s = f.store();
         s.ctl.DEPTH_FACTORS = 1;
         s.piles.RFL_SET[1] = 1;
         s.soil.NRFSETS = 1;
         RF_SET& r = s.soil.RF_SETS[1];
         r.NPOINTS = 3;
         r.DEPTH = {0.0, 0.0, 5.0, 30.0};
         r.P_FACTOR = {0.0, 0.8, 0.9, 1.0};
         r.Y_FACTOR = {0.0, 1.2, 1.1, 1.0};
       }},
  };
  return cases;
}

// Everything an evaluation leaves that a later evaluation or the results read.
struct SNAPSHOT {
  int status = 0;
  NODE_VALUES esoil{}, psoil{}, pmove{};
  double cap_p = 0.0;
  std::array<double, LAYER_TABLE + 2> pusum{}, heq{};
  std::vector<double> shared;
  std::string report, runtime;
};

SNAPSHOT snapshot(PY_FIXTURE& f, int status) {
  SNAPSHOT s;
  const PY_STATE& py = f.store().py;
  s.status = status;
  s.esoil = f.w->ESOIL;
  s.psoil = f.w->PSOIL;
  s.pmove = f.w->PMOVE;
  s.cap_p = f.w->CAP_P;
  s.pusum = f.w->PUSUM;
  s.heq = py.HEQ[f.w->group];
  s.shared = {py.SMALL_DEFLECTION, py.PC_PREV_FREE_WATER, py.PU_PREV_SILT, py.PU_PREV_LIQUEFIED,
              py.AVG_INTEGRAL,     py.AVG_X_PREV,         py.AVG_V_PREV,   py.AVG_X_FIRST,
              double(py.AVG_STARTED), double(py.NCYCLES), f.store().rw.PI, py.GROUND_NOW};
  for (bool b : py.PD_WARNED) s.shared.push_back(b);
  s.report = f.report_text();
  s.runtime = f.runtime_text();
  return s;
}

template <class A>
bool same_bits(const A& a, const A& b) {
  return std::memcmp(a.data(), b.data(), sizeof(a[0]) * a.size()) == 0;
}

void expect_same(const SNAPSHOT& kept, const SNAPSHOT& fresh) {
  EXPECT_EQ(kept.status, fresh.status);
  EXPECT_TRUE(same_bits(kept.esoil, fresh.esoil)) << "secant moduli differ";
  EXPECT_TRUE(same_bits(kept.psoil, fresh.psoil)) << "soil reactions differ";
  EXPECT_TRUE(same_bits(kept.pmove, fresh.pmove)) << "soil-movement forces differ";
  EXPECT_EQ(std::memcmp(&kept.cap_p, &fresh.cap_p, sizeof(double)), 0);
  EXPECT_TRUE(same_bits(kept.pusum, fresh.pusum)) << "layer integrals differ";
  EXPECT_TRUE(same_bits(kept.heq, fresh.heq)) << "equivalent depths differ";
  ASSERT_EQ(kept.shared.size(), fresh.shared.size());
  EXPECT_TRUE(same_bits(kept.shared, fresh.shared)) << "run-wide values left by the models differ";
  EXPECT_EQ(kept.report, fresh.report);
  EXPECT_EQ(kept.runtime, fresh.runtime);
}

// Two identical models, one keeping curves and one preparing every node.
struct PAIR {
  PY_FIXTURE kept, fresh;
  explicit PAIR(const PROFILE_CASE& c) {
    for (PY_FIXTURE* f : {&kept, &fresh}) {
      c.build(*f);
      f->capture();
    }
    fresh.run->py_curves.ENABLED = false;
  }
  // Evaluates both at deflections y0 (head) growing to the tip by 'shape'
  // and compares everything they leave.
  void eval_and_compare(double y0, double shape) {
    SNAPSHOT s[2];
    int i = 0;
    for (PY_FIXTURE* f : {&kept, &fresh}) {
      for (int m = 0; m <= f->w->N; ++m) f->w->DEFL[NODE(m)] = y0 * (1.0 - shape * m / f->w->N);
      const int st = GENERATE_PY(*f->run, *f->w);
      s[i++] = snapshot(*f, st);
    }
    expect_same(s[0], s[1]);
    last = s[0];
  }
  SNAPSHOT last;
  template <class F>
  void change(F&& fn) {
    fn(kept);
    fn(fresh);
  }
  long long preparations(PY_FIXTURE& f) const { return PY_COUNTS_TOTAL(f.run->py_curves).preparations; }
};

// Deflections of the successive evaluations: growing, shrinking, reversed,
// zero (the small-deflection branch), and repeated.
constexpr double DEFLECTIONS[][2] = {{0.002, 0.9}, {0.01, 1.0}, {0.004, 0.3}, {-0.02, 0.8},
                                     {0.0, 0.0},   {1.0e-7, 0.5}, {0.01, 1.0}};

TEST(PyCurveCache, SameSpringsAndStateAsPreparingEveryNode) {
  for (const PROFILE_CASE& c : profiles()) {
    SCOPED_TRACE(c.name);
    PAIR p(c);
    for (const auto& d : DEFLECTIONS) {
      p.eval_and_compare(d[0], d[1]);
      ASSERT_EQ(p.last.status, ST_OK);  // every layer walked
    }
    // Once the equivalent depths and the values the models leave have
    // settled, a further evaluation prepares no node again.
    const long long settled = p.preparations(p.kept);
    p.eval_and_compare(0.003, 0.7);
    p.eval_and_compare(0.03, 0.2);
    EXPECT_EQ(p.preparations(p.kept), settled) << "kept curves were prepared again";
    EXPECT_GT(p.preparations(p.fresh), 4 * settled);
  }
}

// Inputs that change between evaluations of the same pile: each must reach
// the curves of the nodes it affects.
struct CHANGE_CASE {
  const char* name;
  std::function<void(PY_FIXTURE&)> apply;
};

TEST(PyCurveCache, EveryChangedInputReachesTheCurves) {
  const std::vector<CHANGE_CASE> changes = {
      {"strength profile", [](PY_FIXTURE& f) { f.store().soil.PROFILE[SP_COHESION][3] *= 1.5; }},
      {"unit-weight profile", [](PY_FIXTURE& f) { f.store().soil.PROFILE[SP_UNIT_WEIGHT][1] += 1.0; }},
      {"friction angle and modulus", [](PY_FIXTURE& f) {
         f.store().soil.PROFILE[SP_PHI][5] *= 0.9;
         f.store().soil.PROFILE[SP_K][6] *= 2.0;
       }},
      {"layer boundary", [](PY_FIXTURE& f) {
         f.store().soil.LAYER_BOTTOM[1] += 0.25;
         f.store().soil.LAYER_TOP[2] += 0.25;
       }},
      {"pile width", [](PY_FIXTURE& f) {
         f.store().piles.PROP[1].SECT[1].TOP[XS_DIAMETER] *= 1.25;
         f.store().piles.PROP[1].SECT[1].BOT[XS_DIAMETER] *= 1.25;
       }},
      {"cyclic loading", [](PY_FIXTURE& f) { f.store().py.LOADING = 0; }},
      {"cycles", [](PY_FIXTURE& f) {
         f.store().py.LOADING = 0;
         f.store().py.NCYCLES = 50;
       }},
      {"group multipliers", [](PY_FIXTURE& f) {
         f.store().piles.P_FACTOR[1] = 0.7;
         f.store().piles.Y_FACTOR[1] = 1.3;
       }},
      {"multipliers of the 3D cap", [](PY_FIXTURE& f) {
         PY_STATE& py = f.store().py;
         py.USE_FACTOR_PAIR = true;
         py.P_FACTOR_PAIR = 0.6;
         py.Y_FACTOR_PAIR = 1.1;
       }},
      {"depth factors", [](PY_FIXTURE& f) {
         STORE& s = f.store();
         s.ctl.DEPTH_FACTORS = 1;
         s.piles.RFL_SET[1] = 1;
         s.soil.NRFSETS = 1;
         RF_SET& r = s.soil.RF_SETS[1];
         r.NPOINTS = 2;
         r.DEPTH[1] = 0.0;
         r.DEPTH[2] = 30.0;
         r.P_FACTOR[1] = 1.0;
         r.P_FACTOR[2] = 0.5;
         r.Y_FACTOR[1] = 1.0;
         r.Y_FACTOR[2] = 2.0;
       }},
      {"depth-factor values", [](PY_FIXTURE& f) {
         RF_SET& r = f.store().soil.RF_SETS[1];
         r.P_FACTOR[2] *= 0.5;
         r.Y_FACTOR[3] *= 1.5;
       }},
      {"threshold reset by a printing pass", [](PY_FIXTURE& f) { f.store().py.SMALL_DEFLECTION = 1.0e-14; }},
      {"ground surface (the share of the soil of the nodes near it)", [](PY_FIXTURE& f) {
         f.store().piles.GROUND[1] += 0.75;
         f.w->ground = f.store().piles.GROUND[1];
       }},
      {"nodes moved under a ground surface that stays", [](PY_FIXTURE& f) {
         STORE& s = f.store();
         PILE_WORK& w = *f.w;
         s.piles.PILE_X[1] += 0.25;
         s.piles.GROUND[1] -= 0.25;  // the surface, ground plus head, is where it was
         w.vert = s.piles.PILE_X[1];
         w.ground = s.piles.GROUND[1];
         for (int m = 0; m <= w.N; ++m) w.X[NODE(m)] = w.vert + m * w.h;
         ASSIGN_LAYER_NODES(*f.run, w);
       }},
      {"units", [](PY_FIXTURE& f) { f.store().ctl.UNITS_SYSTEM = 1; }},
  };
  // The change comes early, or once every walk starts as the one before it
  // (the walk replays its kept nodes).
  for (const int before : {3, 9}) {
    for (const PROFILE_CASE& c : profiles()) {
      for (const CHANGE_CASE& ch : changes) {
        SCOPED_TRACE(std::string(c.name) + " / " + ch.name + " / after " + std::to_string(before));
        PAIR p(c);
        for (int i = 0; i < before; ++i) p.eval_and_compare(DEFLECTIONS[i % 7][0], DEFLECTIONS[i % 7][1]);
        p.change(ch.apply);
        for (int i = 3; i < 6; ++i) p.eval_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
      }
    }
  }
}

// A lateral solution holds the soil data for its iterations: the first
// evaluation in a PY_SOIL_HELD scope checks them, the others take that
// check. A change made between two scopes, or before an evaluation outside
// any, must reach the curves all the same.
TEST(PyCurveCache, SoilHeldByASolutionIsCheckedAgainAfterIt) {
  auto soil_change = [](double factor) {
    return [factor](PY_FIXTURE& f) {
      SOIL_DATA& s = f.store().soil;
      s.PROFILE[SP_UNIT_WEIGHT][1] *= factor;
      s.PROFILE[SP_COHESION][3] *= factor;
      s.PROFILE[SP_PHI][5] /= factor;
      s.LAYER_BOTTOM[1] += 0.1 * factor;
      s.LAYER_TOP[2] += 0.1 * factor;
    };
  };
  for (const PROFILE_CASE& c : profiles()) {
    SCOPED_TRACE(c.name);
    PAIR p(c);
    p.eval_and_compare(DEFLECTIONS[0][0], DEFLECTIONS[0][1]);
    {
      const PY_SOIL_HELD held(*p.kept.run, *p.kept.w);
      for (int i = 1; i < 3; ++i) p.eval_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
    }
    p.change(soil_change(1.2));  // after the scope: the next evaluation outside one checks
    p.eval_and_compare(DEFLECTIONS[3][0], DEFLECTIONS[3][1]);
    {
      const PY_SOIL_HELD held(*p.kept.run, *p.kept.w);
      p.eval_and_compare(DEFLECTIONS[4][0], DEFLECTIONS[4][1]);
    }
    p.change(soil_change(0.8));  // between two scopes: the first evaluation of the next checks
    {
      const PY_SOIL_HELD held(*p.kept.run, *p.kept.w);
      for (int i = 5; i < 7; ++i) p.eval_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
    }
  }
}

// Two piles of different width and ground evaluated in turn: each leaves
// run-wide values (threshold, running averages, previous-node resistances)
// that the other's walk starts from.
TEST(PyCurveCache, PilesEvaluatedInTurnKeepTheirOwnCurves) {
  for (const PROFILE_CASE& c : profiles()) {
    SCOPED_TRACE(c.name);
    PAIR p(c);
    auto second_group = [](PY_FIXTURE& f) {
      STORE& s = f.store();
      s.piles.NPILES = 2;
      s.piles.NPROP = 2;
      s.piles.PROP[2] = s.piles.PROP[1];
      s.piles.PROP[2].SECT[1].TOP[XS_DIAMETER] *= 1.5;
      s.piles.PROP[2].SECT[1].BOT[XS_DIAMETER] *= 1.5;
      s.piles.PILE_PROP[2] = 2;
      s.piles.PILE_X[2] = 0.0;
      s.piles.GROUND[2] = 0.75;
      s.piles.P_FACTOR[2] = s.piles.Y_FACTOR[2] = 1.0;
    };
    p.change(second_group);
    auto use_group = [](PY_FIXTURE& f, int g) {
      PILE_WORK& w = *f.w;
      const STORE& s = f.store();
      w.group = g;
      w.property = s.piles.PILE_PROP[g];
      w.ground = s.piles.GROUND[g];
      w.vert = s.piles.PILE_X[g];
      for (int m = 0; m <= w.N; ++m) w.X[NODE(m)] = w.vert + m * w.h;
      ASSIGN_LAYER_NODES(*f.run, w);
    };
    for (int i = 0; i < 6; ++i) {
      const int g = 1 + i % 2;
      p.change([&](PY_FIXTURE& f) { use_group(f, g); });
      p.eval_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
    }
  }
}

// A pile evaluated on a pile context (PILE_WORK::RUNNING) reads and leaves
// its own carried values, pi and equivalent depths: its kept curves must be
// keyed on those, not on the store's, and it must leave the store as it was.
struct CONTEXT_PAIR : PAIR {
  PY_RUNNING running[2];
  explicit CONTEXT_PAIR(const PROFILE_CASE& c) : PAIR(c) {
    int i = 0;
    for (PY_FIXTURE* f : {&kept, &fresh}) {
      PY_RUNNING& r = running[i++];
      r.carry = f->store().py;
      r.PI = f->store().rw.PI;
      r.HEQ = f->store().py.HEQ[f->w->group];
      f->w->RUNNING = &r;
    }
  }
  // What the context holds, in the order of SNAPSHOT::shared.
  static std::vector<double> carried(const PY_RUNNING& r) {
    const PY_CARRY& c = r.carry;
    std::vector<double> v = {c.SMALL_DEFLECTION, c.PC_PREV_FREE_WATER, c.PU_PREV_SILT, c.PU_PREV_LIQUEFIED,
                             c.AVG_INTEGRAL,     c.AVG_X_PREV,         c.AVG_V_PREV,   c.AVG_X_FIRST,
                             double(c.AVG_STARTED), r.PI,              c.GROUND_NOW};
    for (bool b : c.PD_WARNED) v.push_back(b);
    v.insert(v.end(), r.HEQ.begin(), r.HEQ.end());
    return v;
  }
  void eval_on_context_and_compare(double y0, double shape) {
    const std::vector<double> store_before = snapshot(kept, 0).shared;
    eval_and_compare(y0, shape);
    EXPECT_TRUE(same_bits(carried(running[0]), carried(running[1]))) << "values left on the context differ";
    EXPECT_TRUE(same_bits(snapshot(kept, 0).shared, store_before)) << "the evaluation wrote the store's values";
  }
};

TEST(PyCurveCache, PileContextKeysItsCurvesOnItsOwnCarriedValues) {
  // Seeds another pile context could hand this one: each must reach the
  // curves although the store's values stay the same.
  const std::vector<std::pair<const char*, std::function<void(PY_RUNNING&)>>> seeds = {
      {"threshold", [](PY_RUNNING& r) { r.carry.SMALL_DEFLECTION = 3.0e-6; }},
      {"pi", [](PY_RUNNING& r) { r.PI = 4.0 * std::atan(1.0); }},
      {"equivalent depths", [](PY_RUNNING& r) { r.HEQ.fill(0.0); }},
      {"running average", [](PY_RUNNING& r) {
         r.carry.AVG_STARTED = true;
         r.carry.AVG_INTEGRAL = 7.0;
         r.carry.AVG_X_FIRST = r.carry.AVG_X_PREV = 1.0;
         r.carry.AVG_V_PREV = 90.0;
       }},
      {"previous-node resistances", [](PY_RUNNING& r) {
         r.carry.PC_PREV_FREE_WATER = 55.0;
         r.carry.PU_PREV_SILT = 40.0;
         r.carry.PU_PREV_LIQUEFIED = 12.0;
       }},
  };
  for (const PROFILE_CASE& c : profiles()) {
    for (const auto& seed : seeds) {
      SCOPED_TRACE(std::string(c.name) + " / " + seed.first);
      CONTEXT_PAIR p(c);
      for (int i = 0; i < 3; ++i) p.eval_on_context_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
      const long long settled = p.preparations(p.kept);
      p.eval_on_context_and_compare(DEFLECTIONS[2][0], DEFLECTIONS[2][1]);
      EXPECT_EQ(p.preparations(p.kept), settled) << "the context's kept curves were prepared again";
      for (PY_RUNNING& r : p.running) seed.second(r);
      for (int i = 3; i < 6; ++i) p.eval_on_context_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
    }
  }
}

// A pile context without a kept-curve slot makes one on its first
// evaluation (only the thread evaluating the pile touches it), with the
// results of a pile that keeps nothing, and takes its curves from it after.
TEST(PyCurveCache, PileContextMakesItsSlotOnFirstUse) {
  CONTEXT_PAIR p(profiles()[0]);
  p.kept.run->py_curves.PILES[1].reset();
  p.eval_on_context_and_compare(DEFLECTIONS[0][0], DEFLECTIONS[0][1]);
  EXPECT_NE(p.kept.run->py_curves.PILES[1], nullptr);
  EXPECT_EQ(p.preparations(p.kept), p.preparations(p.fresh));
  for (int i = 1; i < 3; ++i) p.eval_on_context_and_compare(DEFLECTIONS[i][0], DEFLECTIONS[i][1]);
  EXPECT_LT(p.preparations(p.kept), p.preparations(p.fresh));
}

}  // namespace
