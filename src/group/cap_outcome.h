// What a cap solution tells its reader: why a partial solution stopped, the
// pile tolerance it used, and one outcome line per analysis in the runtime
// file (the command line prints those after the run).
#pragma once

#include "group/run_group.h"
#include "group/cap_newton.h"

namespace kestra {

// Outcome codes of an analysis (the word after "OUTCOME" in the runtime file).
enum class CAP_VERDICT { COMPLETED, CAPACITY, NUMERICAL, NO_PILE_CLOSURE, SINGULAR, NOT_SOLVED };

// The verdict of a finished solution; the warning counters and the outcome
// status of the last evaluation are read from STORE::an.
CAP_VERDICT CAP_VERDICT_OF(const RUN_GROUP& run, const CAP_OUTCOME& out);

// Writes, for an ordinary analysis (no stiffness pass): the cause of a
// partial solution to the report and the runtime file, the pile tolerance
// used when it is tighter than the given one, and the line
//   "     OUTCOME LOAD CASE  n  <verdict>  <percent> %  <iterations> ITERATIONS  <name>"
// to the runtime file. kind: 0 load case, 1 combination.
void CAP_REPORT_OUTCOME(RUN_GROUP& run, int kind, const CAP_OUTCOME& out);

// The solver settings of the current analysis's controls for a cap of n
// degrees of freedom (3 in 2D, 6 in 3D); the caller sets what differs between
// the two: the rotational slots, the default minimum increment, the floors.
CAP_SETTINGS CAP_SETTINGS_OF_RUN(const STORE& store, int n);

// What the 2D and 3D caps of a run share as models of the Newton solver: the
// pile tolerance and iteration count they leave in the store, and the
// warnings of a load-step ceiling and of an abandoned step.
class CAP_MODEL_OF_RUN : public CAP_MODEL {
 public:
  explicit CAP_MODEL_OF_RUN(RUN_GROUP& run) : run_(run) {}
  void pile_tolerance(double tol) override;
  void iteration_counted(int iteration) override;
  void step_ceiling(int max_steps) override;
  void abandoned() override;

 protected:
  RUN_GROUP& run_;
};

}  // namespace kestra
