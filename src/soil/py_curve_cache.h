// The prepared p-y curves of the nodes of every pile group, and the work
// counters of the p-y evaluation.
//
// Preparing a node's curve (property lookups, unit-weight integral from the
// ground surface, wedge constants, equivalent depth, the model's constants)
// costs several times as much as reading p and the secant modulus off the
// prepared curve, and a pile solution evaluates the same nodes every
// iteration. Each node therefore keeps the curve of its last preparation
// together with every input the preparation read (the node, its width and
// multipliers, and the values the models pass down the walk: layer
// integrals, equivalent depth, small-deflection threshold, running
// averages, previous-node resistances) and every value it left behind. A
// node whose inputs are bit for bit those of its last preparation takes the
// kept curve and leaves the kept values; any other node is prepared afresh.
// The soil profile, the layer table, the unit system, the pile's property
// (increment, section widths) and its depth-factor set are checked once per
// evaluation of a pile; a change clears the pile's curves. When a walk down
// the pile starts from everything the walk before started from (node
// layout, models, factors, loading, cap, the carried values the models
// pass on), each node kept by that walk is taken without building its key
// (soil/py_pile_curves.h: REPLAY). Curves are kept only in the analysis
// phase (no tabulation) and only from preparations that succeeded without
// writing a message; ENABLED false turns the keeping off.
//
// Ownership and threads: PILES[g] (about 90 KB) and COUNTS[g] are written
// only by the evaluations of pile group g, and a pile group is evaluated by
// one thread at a time, so two piles evaluated on two threads never write
// the same entry. The keys and the values kept are those of the pile's own
// carried p-y values, pi and equivalent depths (PY_CARRIED, PY_PI, PY_HEQ of
// soil/generate_py.h): those of its pile context when it is evaluated on
// one. A group's slot is made on its first use, by the thread evaluating the
// group.
#pragma once

#include <array>
#include <memory>

#include "base/limits.h"

namespace kestra {

struct PY_WORK_COUNTS {
  long long calls = 0;         // evaluations of a whole pile (analysis phase)
  long long nodes = 0;         // nodes those evaluations covered
  long long preparations = 0;  // node curves prepared from the soil properties
};

// The kept curves of one pile group (soil/py_pile_curves.h).
struct PY_PILE_CURVES;
struct PY_PILE_CURVES_DELETE {
  void operator()(PY_PILE_CURVES* p) const;
};

struct PY_CURVE_CACHE {
  PY_CURVE_CACHE() = default;
  // A copy of a run keeps nothing of the curves: it prepares its own.
  PY_CURVE_CACHE(const PY_CURVE_CACHE& other) : ENABLED(other.ENABLED) {}
  PY_CURVE_CACHE& operator=(const PY_CURVE_CACHE& other) {
    if (this != &other) {
      for (auto& p : PILES) p.reset();
      COUNTS = {};
      ENABLED = other.ENABLED;
    }
    return *this;
  }
  std::array<std::unique_ptr<PY_PILE_CURVES, PY_PILE_CURVES_DELETE>, MAX_PILE_ENTRIES + 1> PILES{};  // by group
  std::array<PY_WORK_COUNTS, MAX_PILE_ENTRIES + 1> COUNTS{};  // by pile group, 1-based
  bool ENABLED = true;  // false: every node is prepared at every evaluation
};

// The counters of every pile group added up.
inline PY_WORK_COUNTS PY_COUNTS_TOTAL(const PY_CURVE_CACHE& cache) {
  PY_WORK_COUNTS t;
  for (const PY_WORK_COUNTS& c : cache.COUNTS) {
    t.calls += c.calls;
    t.nodes += c.nodes;
    t.preparations += c.preparations;
  }
  return t;
}

}  // namespace kestra
