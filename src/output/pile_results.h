// Recording and printing of the response of one pile after its lateral
// solution, in a printing pass (PASS_FLAG 1: head tables, the results table,
// the per-node report table, the extreme values and the head envelopes) or
// an equivalent-stiffness pass (PASS_FLAG 2: the pile stiffness file).
//
// The 3D recording is called by the pile-head response once the biaxial
// solution of the pile has returned; the lateral solutions themselves do
// not call it.
#pragma once

#include "output/run_output.h"

namespace kestra {

// What the printing of one pile of a 3D printing pass works on besides the
// files: the pile's working arrays (its moments change sign in place), its
// transformation to global axes (C), its printed results, and, for a pile
// printed beside others, the text it adds to the results files, made here
// and written later with its envelopes (APPLY_PILE_3D); null: at once.
struct PILE_PRINT {
  PILE_WORK& work;
  const MAT6& C;
  PILE_PRINTED& printed;
  PILE_RESULTS_TEXT* deferred = nullptr;
};

// Pile g, local head displacement w (axial, lateral y, lateral z, twist,
// rotations about y and z) and local head forces (P, V_y, V_z, T,
// -M_z0, M_y0), from the working arrays of STORE::an.work. Negates the
// moments of both planes in place (the recorded moment is EI*y'').
void RECORD_PILE_3D(RUN_OUTPUT& run, int g, const VEC6& w, const VEC6& head_force);

// The printing pass of pile g on the working arrays and transformation of p
// (a pile context's), for piles printed side by side: writes its tables to
// the files of the run (a thread's message sink stands for them) and leaves
// in p its printed results and, in p.deferred, its text of the results
// files. Reads the run and writes only p, the working arrays and the files.
void RECORD_PILE_3D_APART(RUN_OUTPUT& run, PILE_PRINT& p, int g, const VEC6& w, const VEC6& head_force);
// What that printing left, applied in pile order: the head and table
// envelopes of pile g (of the given nodes and spacing), its text in the
// results files, and its results as the last printed.
void APPLY_PILE_3D(RUN_OUTPUT& run, int g, const PILE_PRINTED& pp, const PILE_RESULTS_TEXT& text, int nodes, double h);

// The tables along pile g from RUN_OUTPUT::printed.RESULTS_TABLE, filled by the
// recording of the pile (3D) or of the row (2D): the results table file
// (every column that applies), the report table of the selected columns
// every PRINT_EVERY nodes (print level 2) with the iterations of the lateral
// solution, the column extremes to the extreme-values scratch file, and the
// envelope of the table.
void WRITE_PILE_TABLES(RUN_OUTPUT& run, int g, bool three_d);
// The same from the working arrays and printed results of p.
void WRITE_PILE_TABLES(RUN_OUTPUT& run, PILE_PRINT& p, int g, bool three_d);

// The columns of the results table shown for the current analysis: the
// input selection (report == true) or all columns (the results table file),
// less the columns that do not apply (2D-only blanks, the axial columns
// without variation of axial load or with a user load-settlement curve, the
// demand-to-capacity columns outside load combinations).
void RESULT_COLUMN_FLAGS(const RUN_OUTPUT& run, int g, bool report, int (&flags)[RESULT_COLUMNS + 1]);

// sqrt(a^2 + b^2), each of a and b below 1.0E-24 in magnitude taken as zero.
double RESULTANT(double a, double b);

}  // namespace kestra
