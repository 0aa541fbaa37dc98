// Machine-readable results of a run, written beside the report:
//
//   <report without extension>.json         every result of the run (UTF-8)
//   <report without extension>_case<N>_heads.csv     per analysed load case:
//   <report without extension>_case<N>_profiles.csv  the pile-head table and
//   <report without extension>_comb<N>_heads.csv     the tables along the
//   <report without extension>_comb<N>_profiles.csv  piles (combinations)
//
// The JSON file is streamed: its header (program, title, units, piles) is
// written at the first analysis, every analysis when it is solved and every
// pile when its printing pass records it; the sections gathered on the way
// (p-y curves, envelopes, stiffness) and the status close it. Numbers are
// written in full precision (shortest text that reads back to the same
// double). A non-finite number is an error of the run (status 199).
#pragma once

#include "output/run_output.h"
#include "group/analysis.h"

namespace kestra {

// Creates the JSON results file beside the report (Names.dat record 6).
// Returns ST_OK or ST_OUTPUT_FILE (the caller reports it).
int RESULTS_OPEN(RUN_OUTPUT& run);

// The converged load steps of a cap solution: cleared at its start, one
// record per converged step (n = 6 in 3D, 3 in 2D, report slot order).
void RESULTS_STEPS_CLEAR(RUN_OUTPUT& run);
void RESULTS_STEP(RUN_OUTPUT& run, double fraction, const double* load, const double* disp, int n);

// One analysed load case or combination (STORE::an.CURRENT and
// IN_COMBINATIONS): the outcome code of the case results line (1 completed,
// 2 partial load, 3 no convergence on the cap, 6 no convergence on the
// piles, 7 singular stiffness matrix), the load fraction reached and the
// load and cap displacement at the origin (n values). The piles of its
// printing pass follow through RESULTS_PILE.
void RESULTS_ANALYSIS(RUN_OUTPUT& run, int code, double fraction, const double* load, const double* disp, int n);

// Pile (3D) or row (2D) g of the printing pass: its head values
// (RUN_OUTPUT::printed.HEAD_*) and, when the table along the pile is printed, the
// profile from RUN_OUTPUT::printed.RESULTS_TABLE and the working arrays.
void RESULTS_PILE(RUN_OUTPUT& run, int g, bool three_d);
// The same in two steps: the text of the pile from its printed results and
// working arrays (reads the run only; safe beside other piles' texts), then
// its writing to the files, in pile order.
void RESULTS_PILE_TEXT(const RUN_OUTPUT& run, int g, bool three_d, const PILE_PRINTED& pp, const PILE_WORK& pw,
                       PILE_RESULTS_TEXT& out);
void RESULTS_PILE_EMIT(RUN_OUTPUT& run, const PILE_RESULTS_TEXT& text);

// A requested p-y curve (Table N): its node, then its points.
void RESULTS_PY_CURVE(RUN_OUTPUT& run, double depth, double depth_below_ground, int soil_model, int layer);
void RESULTS_PY_POINT(RUN_OUTPUT& run, double y, double p);

// One envelope (minimum or maximum over the cases or the combinations) from
// RUN_OUTPUT::printed.env.
void RESULTS_ENVELOPE(RUN_OUTPUT& run, bool combinations, bool maximum);

// One level of the cap stiffness estimation of the load case in progress.
void RESULTS_STIFFNESS(RUN_OUTPUT& run, int level, double factor, bool singular, const MAT6& K, int n);

// Completes and closes the files. Returns 'status', or ST_OUTPUT_FILE when a
// write failed (ST_INTERNAL for a non-finite value) and 'status' was 0; the
// message goes to the runtime file and standard error.
int RESULTS_FINISH(RUN_OUTPUT& run, int status);

// Closes whatever is still open, without completing it.
void RESULTS_CLOSE(RUN_OUTPUT& run);

}  // namespace kestra
