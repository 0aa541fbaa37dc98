// The run as the output layer sees it: the run of the group layer, the
// printed results it keeps and the state of the machine-readable results
// files.
#pragma once

#include "group/run_group.h"
#include "output/printed_results.h"
#include "output/results_out.h"

namespace kestra {

// The run handle of the entry point derives from it, so a RUN& converts to
// RUN_OUTPUT&.
struct RUN_OUTPUT : RUN_GROUP {
  explicit RUN_OUTPUT(STORE& model) : RUN_GROUP(model) {}
  PRINTED_RESULTS printed;  // results table, head values, headings, envelopes
  RESULTS_OUT results;      // the JSON results file and the CSV tables
};

}  // namespace kestra
