// The outcome line of an analysed load case or combination in the runtime file.
#pragma once

#include <string_view>

#include "group/run_group.h"

namespace kestra {

// The outcome line of the analysed load case or combination (STORE::an
// CURRENT) in the runtime file, which the command line reads back:
//   "     OUTCOME LOAD CASE   2  PARTIAL-CAPACITY   23.44 %    57 ITERATIONS  NAME"
// word: COMPLETED, PARTIAL-CAPACITY, PARTIAL-NUMERICAL, NO-CONVERGENCE-ON-PILES,
// SINGULAR-STIFFNESS or NOT-SOLVED; percent: of the total load reached.
void WRITE_OUTCOME_LINE(RUN_GROUP& run, bool combination, std::string_view word, double percent, int iterations);

}  // namespace kestra
