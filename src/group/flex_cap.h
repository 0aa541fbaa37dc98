// The flexible pile cap as the 3D cap solution calls it: the slab layer's
// plate analysis (slab/slab.h) coupled to the pile-head response of the
// group, with the load stepping of the analysis in progress and its outcome
// reported like that of the rigid cap.
#pragma once

#include "group/run_group.h"
#include "slab/slab.h"

namespace kestra {

// The piles of the run as the plate analysis sees them: the pile-head
// response and stiffness of the 3D group (group/pile_head.h) at pile point
// i = pile i, and the printing-pass flag STORE::an.PASS_FLAG. A pile point
// numbered beyond NPILES couples nothing (status ST_DECK_REFERENCE, counted
// as a pile failure).
SLAB_PILE_LINK SLAB_PILES_OF(RUN_GROUP& run);

// The load stepping of the load case or combination in progress
// (STORE::an.cur: LOAD_INCREMENT, MIN_INCREMENT, MAXIT_CAP, TOL_CAP).
SLAB_STEPPING SLAB_STEPPING_OF(const RUN_GROUP& run);

// FLEX_CAP = 2: the run list, the slab deck and the keyword model file of
// the current load (slab/slab.h: SLAB_GENERATE) with the stepping of the
// analysis in progress.
int SLAB_GENERATE(RUN_GROUP& run);

// The flexible cap of FLEX_CAP = 1 or >= 3 for the current load case or
// combination (slab/slab.h: SLAB_FLEX_CAP), then its outcome, as for the
// rigid cap: a plate iteration that gave up below the minimum increment
// warns in the report and the runtime file, and the case results file
// receives the line of every analysed load (1 completed, 2 a part of the
// load, 3 no increment converged) and the runtime file the outcome line.
// A stop request returns ST_STOPPED; a stop of the plate analysis is fatal
// (message, status returned).
int FLEX_CAP_SOLVE(RUN_GROUP& run, SLAB_PILE_LINK& piles, int plot_stage, int plot_count);

}  // namespace kestra
