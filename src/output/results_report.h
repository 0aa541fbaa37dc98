// The computation results of one analysed load: Table L (the equivalent
// load at the origin and the cap displacement), the partial-load warning,
// the completion line of the case results file, the passive resistance of an
// embedded cap, the Table M heading and the printing pass over the piles;
// and the running envelopes that the printed analyses feed.
#pragma once

#include "output/run_output.h"

namespace kestra {

// Writes the results of the analysis just solved: EQ_LOAD and the cap
// displacement U (both of the last converged fraction), the fraction f
// (STORE::an.FRACTION) and the iteration counter. In 3D the printing pass is
// CAP_RESISTANCE at U. Returns the status of the printing pass.
int RESULTS_REPORT(RUN_OUTPUT& run);

// Table L alone (3D or 2D layout by the analysis type).
void WRITE_TABLE_L(RUN_OUTPUT& run);
// The load and displacement blocks of Table L for the vectors Q and U, with
// the values of each line in fields of width w with d digits after lead
// blanks (no iteration line); and the Table L lines of the results table
// file. Used by the envelopes, whose values have their own fields.
void WRITE_TABLE_L_LINES(RUN_OUTPUT& run, FILE* f, const VEC6& Q, const VEC6& U, int lead, int w, int d);
void WRITE_TABLE_L_RESULTS_FILE(RUN_OUTPUT& run, const VEC6& Q, const VEC6& U);

// Envelopes: cleared at the start of the driver and of each group (count 1
// at the first printed analysis), fed with the cap results and the pile-head
// results of every printing pass.
void ENVELOPE_RESET(RUN_OUTPUT& run);
void ENVELOPE_CAP_UPDATE(RUN_OUTPUT& run);
void ENVELOPE_HEAD_UPDATE(RUN_OUTPUT& run, int g, const VEC6& disp, const VEC6& force);
// The same with the local head values of pp in place of the last printed.
void ENVELOPE_HEAD_UPDATE(RUN_OUTPUT& run, int g, const VEC6& disp, const VEC6& force, const PILE_PRINTED& pp);
// Envelope of the table along pile g (RUN_OUTPUT::printed.RESULTS_TABLE of its
// printing pass).
void ENVELOPE_TABLE_UPDATE(RUN_OUTPUT& run, int g);
// The same from the table of pp along a pile of the given nodes and spacing.
void ENVELOPE_TABLE_UPDATE(RUN_OUTPUT& run, int g, const PILE_PRINTED& pp, int nodes, double h);

// The per-pile summary tables of the summary file after a printing pass,
// with the column selection of the analysis (output/summary_tables.cpp).
void SUMMARY_PILE_TABLES(RUN_OUTPUT& run);

}  // namespace kestra
