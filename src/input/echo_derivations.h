// What the input echo prints but does not derive itself: the estimated unit
// capacities of Table F, the internally generated curves of Tables H and I,
// the estimated multipliers of Table K, and the result column headings set
// while the control record is read. The layers that derive them sit above
// input; the entry point (engine/ikestra.cpp) passes their functions down in
// an INPUT_DERIVATIONS, so every call is visible where it is made.
#pragma once

#include "input/input_model.h"

namespace kestra {

// Table F: the estimated ultimate unit side friction and tip resistance at
// coordinate x of a layer of model soil_model, for a driven pile and for a
// drilled shaft. A flag is 1 when the input value there is zero and the
// value was estimated; the echo then prints the estimate for every pile
// type present in the arrangement. Returns the status (nonzero ends the echo).
struct UNIT_RESISTANCE_ESTIMATE {
  int SIDE_FLAG = 0;
  double SIDE_DRIVEN = 0.0;
  double SIDE_DRILLED = 0.0;
  int TIP_FLAG = 0;
  double TIP_DRIVEN = 0.0;
  double TIP_DRILLED = 0.0;
};

// Table K: what the spacing estimate gives the 2D table besides the
// multipliers.
struct SPACING_ESTIMATE {
  double PILE_DIAMETER = 0.0;
};

using UNIT_RESISTANCE_FN = int (*)(RUN_INPUT& run, int soil_model, double x, UNIT_RESISTANCE_ESTIMATE& est);

// The derivations the input stages call, each given by the entry point.
// None may be null when READ_INPUT or ECHO_TABLES runs.
struct INPUT_DERIVATIONS {
  // Column headings of the results, from the unit labels and the analysis
  // type (called after the control record).
  void (*result_headings)(RUN_INPUT& run) = nullptr;
  // Table F: the unit capacities estimated where the input gives zero.
  UNIT_RESISTANCE_FN unit_resistance = nullptr;
  // Table H without user curves (there are soil layers and groups):
  // generate the load-settlement curve of every pile property in use, write
  // the "AXIAL LOAD-DISPLACEMENT CURVES GENERATED INTERNALLY" part of the
  // table (WRITE_LS_CURVE_TABLE gives the per-curve table) and the curve
  // file copy. Called just after the Table H heading. Returns the status.
  int (*generated_ls_curves)(RUN_INPUT& run) = nullptr;
  // Table I of a 3D analysis without user curves: the same for the
  // torque-rotation curves (WRITE_TR_CURVE_TABLE). Called just after the
  // Table I heading. Returns the status.
  int (*generated_tr_curves)(RUN_INPUT& run) = nullptr;
  // Table K, SPACING_REDUCTION 1 or 3: estimate the group multipliers of
  // closely spaced piles into the group multiplier arrays (2D: the plane's
  // pair; 3D: the Y and Z pairs) and give the pile diameter that the 2D
  // table prints. Called before the Table K heading. Returns the status.
  int (*spacing_factors)(RUN_INPUT& run, SPACING_ESTIMATE& est) = nullptr;
};

// Per-curve tables shared by the user and the generated curves of Tables H
// and I: "CURVE", "NUM OF POINTS", the heading with units and one row per
// point (displacement and load; rotation and moment).
void WRITE_LS_CURVE_TABLE(RUN_INPUT& run, int curve, int npoints, const double* disp, const double* load);
void WRITE_TR_CURVE_TABLE(RUN_INPUT& run, int curve, int npoints, const double* rotation, const double* moment);

}  // namespace kestra
