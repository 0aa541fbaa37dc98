// The outcome of a cap solution in words.
#include "group/cap_outcome.h"

#include <string>

#include "base/format.h"
#include "base/report.h"
#include "group/run_group.h"
#include "group/outcome_line.h"

namespace kestra {

// Checks run in a fixed order: a completed solution first, then the status the last evaluation
// left in an.OUTCOME (1 no pile closure, 2 singular), then the stop reason, then the signs of
// exhausted capacity. The 2D driver clears OUTCOME 2 when converged steps exist, so such a late
// singular tangent reaches the SINGULAR last failure below and counts as capacity.
CAP_VERDICT CAP_VERDICT_OF(const RUN_GROUP& run, const CAP_OUTCOME& out) {
  const ANALYSIS& an = run.store.an;
  if (out.stop == CAP_STOP::COMPLETED) return CAP_VERDICT::COMPLETED;
  if (an.OUTCOME == 1) return CAP_VERDICT::NO_PILE_CLOSURE;
  if (an.OUTCOME == 2) return CAP_VERDICT::SINGULAR;
  // NONE_CONVERGED and STATUS stops both end here as NOT_SOLVED; only a MIN_INCREMENT stop can be
  // judged as capacity or numerical.
  if (out.stop != CAP_STOP::MIN_INCREMENT) return CAP_VERDICT::NOT_SOLVED;
  // These counters come from the last evaluation, so only piles past the ends of their curves at
  // the final iterate count.
  const bool curves = an.N_FAIL_BEARING > 0 || an.N_FAIL_PULLOUT > 0 || an.N_FAIL_TORSION > 0;
  if (curves) return CAP_VERDICT::CAPACITY;
  if (out.last_failure == CAP_FAILURE::SINGULAR) return CAP_VERDICT::CAPACITY;
  // An attempt that carried the cap further than all converged steps
  // together is not noise: the load outgrew what the soil resists.
  if (out.runaway) return CAP_VERDICT::CAPACITY;
  // So is a resistance that falls as the cap moves on: the load passed the
  // peak of what the foundation carries.
  if (out.softened) return CAP_VERDICT::CAPACITY;
  return CAP_VERDICT::NUMERICAL;
}

void CAP_REPORT_OUTCOME(RUN_GROUP& run, int kind, const CAP_OUTCOME& out) {
  STORE& s = run.store;
  const ANALYSIS& an = s.an;
  // Stiffness passes record their own outcome, so nothing is written for them.
  if (an.STIFF_PASS > 0 || an.STIFF_MODE != 0) return;
  FILE* rep = run.files[F_REPORT];
  FILE* rt = run.files[F_RUNTIME];
  const CAP_VERDICT v = CAP_VERDICT_OF(run, out);
  // A cause line is written only for a partial solution, one that stopped at the minimum increment
  // after at least one converged step.
  if (out.stop == CAP_STOP::MIN_INCREMENT && (v == CAP_VERDICT::CAPACITY || v == CAP_VERDICT::NUMERICAL)) {
    std::string why;
    if (v == CAP_VERDICT::CAPACITY) {
      // Causes are tried in order of precedence: axial curve ends, then torque curves, then a
      // vanished stiffness, then softening only when the cap did not also run away.
      if (an.N_FAIL_BEARING > 0 || an.N_FAIL_PULLOUT > 0)
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: PILES REACHED THE END OF THEIR AXIAL CURVES";
      else if (an.N_FAIL_TORSION > 0)
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: PILES REACHED THE END OF THEIR TORQUE CURVES";
      else if (out.last_failure == CAP_FAILURE::SINGULAR)
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: ITS STIFFNESS VANISHED (THE SOIL RESISTANCE IS EXHAUSTED)";
      else if (!out.runaway && out.softened)
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: ITS RESISTANCE PASSED ITS PEAK (THE TANGENT STIFFNESS TURNED "
              "NEGATIVE)";
      else if (out.last_failure == CAP_FAILURE::NO_CLOSURE)
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: A PILE SOLUTION DID NOT CLOSE AS THE CAP RAN AWAY "
              "(THE LATERAL RESISTANCE OF THE SOIL IS EXHAUSTED)";
      else
        why = "THE FOUNDATION CANNOT CARRY MORE LOAD: THE RESISTANCE OF THE SOIL IS EXHAUSTED";
    } else if (out.stagnated) {
      why = "NUMERICAL FAILURE: THE CAP ITERATION STAGNATED AT THE NOISE OF THE PILE SOLUTIONS";
    } else {
      why = "NUMERICAL FAILURE: THE CAP ITERATION DID NOT CONVERGE";
    }
    for (FILE* f : {rep, rt})
      if (f) WRITE_F(f, "(/,5X,'** CAUSE **  ',A)", why);
  }
  // The late floor is a last resort: a step that needed it had stagnated.
  if (out.late_steps > 0)
    for (FILE* f : {rep, rt})
      if (f)
        WRITE_F(f, "(/,5X,'** WARNING **  ',I4,' LOAD STEP(S) CONVERGED ONLY BY THE LATE FLOOR OF THE CAP ITERATION')",
                out.late_steps);
  // The tolerance is printed only when the sound rules tightened it below the given pile
  // tolerance.
  if (rep && out.pile_tol_used > 0.0 && out.pile_tol_used < an.cur.TOL_PILE)
    WRITE_F(rep, "(/,5X,'PILE DEFLECTION TOLERANCE USED BY THE CAP SOLUTION =',E12.4)", out.pile_tol_used);
  if (!rt) return;
  // Indexed by int(v), so the words must stay in the order of the CAP_VERDICT enumerators.
  static const char* const WORDS[] = {"COMPLETED", "PARTIAL-CAPACITY", "PARTIAL-NUMERICAL",
                                      "NO-CONVERGENCE-ON-PILES", "SINGULAR-STIFFNESS", "NOT-SOLVED"};
  // A partial solution reports its last converged fraction, for example 0.375 gives 37.5 %.
  const double percent = v == CAP_VERDICT::COMPLETED ? 100.0 : 100.0 * out.fraction;
  WRITE_OUTCOME_LINE(run, kind == 1, WORDS[int(v)], percent, out.iterations);
}

// Sound rules are always on for a run; the caller still sets the rotational slots, the minimum
// increment and the floors.
CAP_SETTINGS CAP_SETTINGS_OF_RUN(const STORE& store, int n) {
  const CURRENT_CONTROLS& c = store.an.cur;
  CAP_SETTINGS s;
  s.sound = 1;
  s.arm = CAP_ARM(store);
  s.pile_tol = c.TOL_PILE;
  s.n = n;
  s.tol = c.TOL_CAP;
  s.use_alt = c.USE_ALT_TOL;
  s.alt_disp = c.ALT_TOL_DISP;
  s.alt_rot = c.ALT_TOL_ROT;
  s.maxit = c.MAXIT_CAP;
  s.increment = c.LOAD_INCREMENT;
  s.max_steps = MAX_LOAD_STEPS;
  return s;
}

// The solver's effective pile tolerance is left in the store, where the 2D driver clears it once
// its printing pass ends.
void CAP_MODEL_OF_RUN::pile_tolerance(double tol) { run_.store.an.PILE_TOL_EFFECTIVE = tol; }

void CAP_MODEL_OF_RUN::iteration_counted(int iteration) { run_.store.an.CAP_ITERATIONS = iteration; }

void CAP_MODEL_OF_RUN::step_ceiling(int max_steps) {
  WARN_BOTH(run_, "THE LOAD STEPS REACH THE LIMIT OF " + std::to_string(max_steps) +
                      ": THE SOLUTION STOPS AT THE LAST CONVERGED LOAD");
}

// A singular tangent (OUTCOME 2) has already been warned about, so no second warning is written;
// the message quotes the configured iteration limit.
void CAP_MODEL_OF_RUN::abandoned() {
  if (run_.store.an.OUTCOME == 2) return;
  for (FILE* f : {run_.files[F_REPORT], run_.files[F_RUNTIME]})
    if (f)
      WRITE_F(f, "(/,/,5X,'** WARNING **  ','PILE CAP DISPL DOES NOT CONVERGE AFTER,',I5,2X,'ITERATIONS')",
              run_.store.an.cur.MAXIT_CAP);
  COMMIT_RUNTIME(run_);
}

}  // namespace kestra
