// The model store: every table of the model, the generated curves, the run
// options and the run-wide values, in one plain struct. The entry point owns
// the only production instance (inside RUN) and hands it explicitly to every
// procedure; tests build their own. Tables are sized by base/limits.h and
// items are numbered from 1 in input order (entry 0 of a 1-based table is
// unused unless a comment says otherwise). Each layer sees its own part:
// the input model (input/input_model.h), the p-y state (soil/run_soil.h),
// the pile-head curves (pile/run_pile.h) and here the analysis in progress.
#pragma once

#include "group/analysis.h"
#include "pile/run_pile.h"

namespace kestra {

struct STORE : PILE_MODEL {
  ANALYSIS an;                  // the analysis in progress (group/analysis.h)
};

}  // namespace kestra
