// Work counters of the p-y evaluation, per pile group: how often the
// lateral solutions asked for the springs of a pile, how many nodes those
// calls evaluated and how many node curves had to be prepared from the soil
// properties. They cost one increment per call and per preparation and let
// the benchmarks state node evaluations per second without a profiler.
//
// Entry g is written only by the evaluation of pile group g, so two piles
// evaluated on two threads never write the same entry.
#pragma once

#include <array>

#include "engine/limits.h"

namespace kestra {

struct PY_WORK_COUNTS {
  long long calls = 0;         // evaluations of a whole pile (analysis phase)
  long long nodes = 0;         // nodes those evaluations covered
  long long preparations = 0;  // node curves prepared from the soil properties
};

struct PY_CURVE_CACHE {
  std::array<PY_WORK_COUNTS, MAX_PILE_ENTRIES + 1> COUNTS{};  // by pile group, 1-based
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
