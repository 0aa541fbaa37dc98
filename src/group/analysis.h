// State of the analysis in progress, kept in the model store (STORE::an):
// the current analysis controls copied from the load case or combination,
// the cap displacement and load fraction, the pass and phase flags, the
// failure-warning counters of the pile-head response, the per-pile
// direction cosines, the working arrays of the pile being evaluated, the
// passive resistance of an embedded cap for the output (what the output
// layer prints from it is its own: output/printed_results.h). Vectors of six
// cap slots are 1-based (entry 0 unused):
// 1..3 displacement (force) X, Y, Z, 4..6 rotation (moment) about X, Y, Z.
#pragma once

#include <array>

#include "base/kinematics.h"
#include "base/limits.h"
#include "input/load_data.h"
#include "input/pile_data.h"
#include "soil/pile_work.h"

namespace kestra {

// The controls of the case or combination being analysed.
struct CURRENT_CONTROLS {
  int MAXIT_CAP = 0;
  int MAXIT_PILE = 0;
  double TOL_CAP = 0.0;
  double TOL_PILE = 0.0;
  double LOAD_INCREMENT = 0.0;
  double MIN_INCREMENT = 0.0;
  int USE_ALT_TOL = 0;
  double ALT_TOL_DISP = 0.0;
  double ALT_TOL_ROT = 0.0;
  int AXIAL_VARIATION = 0;      // > 0: the axial load varies along the piles
  int PRINT_OPTION = 0;
  int PRINT_EVERY = 1;          // node step, at least 1
  int LOADING = 0;
  double NCYCLES = 0.0;
  int STIFFNESS_DATA = 0;       // 0 for combinations
  int STIFF_TABLES = 0;
  int STIFF_DIAGONAL = 0;
  int NLEVELS = 0;
  double BENDING_RF = 1.0;      // 1.0 for load cases
  double SHEAR_RF = 1.0;
  std::array<int, OUTPUT_FLAGS + 1> OUTPUT_SELECT{};  // 1-based
};

struct ANALYSIS {
  CURRENT_CONTROLS cur;

  // Case or combination in progress (for messages and the output).
  int CURRENT = 0;                 // case or combination number
  int COUNT = 0;                   // NLC or NCOMB
  int IN_COMBINATIONS = 0;         // 1 while load combinations are analysed
  int PRINTED = 0;                 // analyses printed in the current group (cases, then combinations)

  // Flags.
  int PASS_FLAG = 0;               // pile solutions: 0 solve, 1 printing pass, 2 equivalent stiffness
  int STIFF_PASS = 0;              // > 0 during a stiffness pass (progress wording)
  int STIFF_DOF = 0;               // degree of freedom of the stiffness pass
  int STIFF_NDOF = 0;
  int STIFF_MODE = 0;              // cap solutions: 0 ordinary, 2 flexibility pass, 1 target-deflection pass
  int STIFF_LEVEL = 0;             // level (flexibility) being analysed
  int NLEVELS = 0;                 // levels of the case in progress (defaults filled in)
  std::array<double, MAX_STIFF_LEVELS + 1> LEVELS{};
  std::array<int, 7> STIFF_SKIPPED{};  // 1: the degree of freedom had no load (flexibility passes)
  // Target-deflection pass: the state, target, tolerance and degree of freedom
  // of the point, the computed displacement, and the last tangent stiffness
  // of the cap iteration (before its inversion).
  int TARGET_STATE = 0;
  int TARGET_DOF = 0;
  double TARGET = 0.0;
  double TARGET_TOL = 1.0;
  double TARGET_COMPUTED = 0.0;
  MAT6 LAST_K{};
  int TARGET_CARRY_SET = 0;        // the first (displacement, factor) pair of the case is kept
  double TARGET_CARRY_D = 0.0;
  double TARGET_CARRY_F = 0.0;
  VEC6 LOAD_OUT{}, DISP_OUT{};     // final load and displacement of the last stiffness-pass solution

  // Cap solution.
  VEC6 U{};                        // cap displacement at the origin (a pile evaluation
                                   // keeps its head displacement in its own context)
  VEC6 TOTAL_LOAD{};               // the full load of the analysis
  VEC6 SAVED_LOAD{};
  double TCUR = 0.0;               // load fraction sought
  double FRACTION = 0.0;           // last converged load fraction
  int CAP_ITERATIONS = 0;          // iteration counter of the step ("NUMBER OF GLOBAL ITERATIONS")
  int CAP_ITERATIONS_TOTAL = 0;    // iterations of all steps of the last cap solution
  int OUTCOME = 0;                 // 0 ok, 1 piles did not close, 2 singular, 3 pile failure warnings
  double PILE_TOL_EFFECTIVE = 0.0; // > 0: the pile tolerance the cap solution asks of the piles
  double PILE_TOL_USED = 0.0;      // smallest effective pile tolerance of the last cap solution
  VEC6 TANGENT_STEP{};             // > 0: difference steps of the cap tangent that follow the cap iteration's moves
  int NO_CLOSURE_SEEN = 0;         // first nonzero no-closure flag of the piles since the last reset

  // Pile-head response: failure recording and counters (the pile contexts
  // count their own; their callers add them here in pile order).
  int WARN_RECORDING = 0;
  int N_FAIL_BEARING = 0;
  int N_FAIL_PULLOUT = 0;
  int N_FAIL_TORSION = 0;

  // Transformations of the last pile passed to PILE_TRANSFORM.
  MAT6 B{}, A{}, D{}, C{};
  PILE_ARRAY<double> COS_A{}, SIN_A{}, COS_B{}, SIN_B{};

  // Passive resistance of an embedded cap, for the output.
  double PASSIVE_Y = 0.0;          // |force along Y| (2D: the signed force)
  double PASSIVE_Z = 0.0;          // |force along Z|
  double PASSIVE_POS = 0.0;        // position of the resultant

  // Working arrays of the run's main pile context: those of the last pile
  // evaluated (read by the output and the embedded cap).
  PILE_WORK work;
};

}  // namespace kestra
