// The kept node curves of one pile group (see soil/py_curve_cache.h): for
// every node the inputs of its last preparation, the curve it gave and the
// values it left for the nodes after it. Internal to the p-y walk.
#pragma once

#include <array>
#include <vector>

#include "soil/py_curve_cache.h"
#include "soil/py_models.h"

namespace kestra {

// Every input of one node's preparation. All members are doubles (integers
// and flags stored exactly) so that two keys compare bit for bit with no
// padding between them.
struct PY_PREP_KEY {
  // The node and its curve.
  double k, j, first, last, cap, model, cyclic, property;
  double x, zt, b, h, g, v, top, bottom;
  double fP, fY, fPD, fYD;
  // The values of the run and of the pile's carried state it reads.
  double pi, ground_now, ncycles;
  // What the nodes before it left.
  double heq, small_deflection, pc_prev, pu_prev_silt, pu_prev_liquefied;
  double avg_integral, avg_x_prev, avg_v_prev, avg_x_first, avg_started, pd_warned;
  double pusum_1, pusum_k, pusum_above;  // layer integrals: layer 1, this layer, sum of the layers above
};

// What one node's preparation leaves for the nodes after it.
struct PY_PREP_AFTER {
  double heq, small_deflection, pc_prev, pu_prev_silt, pu_prev_liquefied;
  double avg_integral, avg_x_prev, avg_v_prev, avg_x_first, avg_started, pd_warned;
  double pusum_1, pusum_k;
};

struct PY_NODE_CURVE {
  bool valid = false;
  long long walk = 0;  // the evaluation of the pile that last used or prepared it (0 while not valid)
  PY_PREP_KEY key{};
  PY_PREP_AFTER after{};
  PY_CURVE curve;
  PY_P_FUNCTION p_of = P_SOFT_CLAY;  // PY_CURVE_P_OF(curve.model)
};

struct PY_PILE_CURVES {
  // Soil profile, layer table, unit system and pile property the curves were
  // prepared with, in the order PILE_FINGERPRINT visits them.
  std::vector<double> fingerprint;
  // While a PY_SOIL_HELD scope of the pile lasts (SOIL_HELD), the first
  // evaluation checks the fingerprint as usual and records it
  // (FINGERPRINT_HELD, for property HELD_PROPERTY); the evaluations after it
  // in the scope take that check.
  bool SOIL_HELD = false;
  bool FINGERPRINT_HELD = false;
  int HELD_PROPERTY = 0;
  // Everything a walk of the pile's layers starts from (node layout, layer
  // nodes, models, factors, loading, cap, pi, equivalent depths and the
  // carried values its seed or earlier piles left), as of the present evaluation, which is number
  // WALK of this pile. When it equals that of the evaluation before (REPLAY)
  // every node meets the state its kept curve was prepared or confirmed in
  // during that evaluation, as long as every node before it did: a node
  // kept by that evaluation then needs only its width and depth factors
  // compared. The first node that does not replay ends REPLAY for the walk.
  std::vector<double> walk_start;
  long long WALK = 0;
  bool REPLAY = false;
  // Node j (1 .. N+1) of the pile; CAP the embedded-cap pass of node 1.
  std::array<PY_NODE_CURVE, MAX_NODES + 1> NODES{};
  PY_NODE_CURVE CAP;
  // The nodes m whose share of the soil (SOIL_SHARE) is not 1, and their
  // shares, as the last evaluation found them from the node coordinates,
  // the increment and the ground surface SHARE_GROUND: functions of
  // walk_start alone, kept (SHARES_KEPT) until walk_start changes.
  bool SHARES_KEPT = false;
  double SHARE_GROUND = 0.0;
  int NSHARES = 0;
  std::array<int, MAX_NODES + 1> SHARE_NODE{};
  std::array<double, MAX_NODES + 1> SHARE{};
};

}  // namespace kestra
