// The incremental Newton iteration on the displacement of a rigid pile cap,
// shared by the 2D (three degrees of freedom) and 3D (six) analyses.
//
// The solver holds the numerics only: the load steps, the Newton
// corrections, the convergence test, the halving of the increment and the
// minimum increment. Everything it needs from the piles (the load of a
// fraction, the reaction, the tangent) and everything it tells the outside
// (progress, trace, runtime lines, warnings) goes through CAP_MODEL, which
// carries its own context. The driver prints the results from the returned
// CAP_OUTCOME.
//
// Sign convention: R is the reaction of the foundation against the cap
// displacement, positive in the direction of that displacement, so
// equilibrium is L = R, the residual is r = L - R and the tangent
// K = dR/dU is positive definite for a stable foundation. The correction is
// dU = K^-1 r.
//
// Vectors are 1-based with n active slots (n = 3 or 6); rotation[k] marks
// the rotational slots, which form the rotation norms, the others the
// displacement norms.
#pragma once

#include <array>

#include "group/analysis.h"

namespace kestra {

inline constexpr int CAP_MAX_DOF = 6;
using CAP_VEC = VEC6;
using CAP_MAT = MAT6;

// Why the solution stopped.
enum class CAP_STOP {
  COMPLETED = 0,        // the full load converged
  MIN_INCREMENT = 1,    // a step failed at the minimum increment after at least one converged step
  NONE_CONVERGED = 2,   // the first step failed at the minimum increment
  STATUS = 3,           // a pile evaluation returned a hard status (or a stop request)
};

// Why the last step that failed did not converge.
enum class CAP_FAILURE {
  NONE = 0,
  ITERATIONS = 1,       // too many iterations
  NO_CLOSURE = 2,       // a pile solution did not close
  SINGULAR = 3,         // the tangent could not be solved
};

// Rules of a sound solution (CAP_SETTINGS::sound = 1), on top of the
// displacement test:
// - equilibrium: a step converges only when the force residual is within
//   CAP_EQ_FACTOR * tol of the load scale, and the moment residual within
//   the same fraction of the load scale times the characteristic length;
//   the load scale is the largest of the applied and resisting force norms
//   and the applied and resisting moment norms over that length;
// - the pile solutions are converged to an effective tolerance of at most
//   CAP_PILE_FRACTION * tol * |U| (rotations times the characteristic
//   length), never above the given pile tolerance nor below
//   CAP_PILE_TOL_FLOOR;
// - stagnation (the displacement test passes but equilibrium does not, or
//   the scaled residual does not halve over two iterations) tightens the
//   pile tolerance by CAP_TIGHTEN, at most CAP_MAX_TIGHTEN times per
//   analysis, before the step may be halved; a pile solution that does not
//   close at a tightened tolerance gives one tightening back and the iterate
//   is evaluated again;
// - a group of degrees of freedom (translations or rotations) whose
//   correction, measured as a displacement with the characteristic length,
//   is within tol of the other group's step displacement is converged: a
//   degree of freedom that nothing loads stays at round-off and its
//   relative change is noise; so is a group whose whole displacement is
//   below CAP_NEGLIGIBLE of the other group's, once its correction is within
//   tol of that displacement (the cap's, not only the step's).
inline constexpr double CAP_EQ_FACTOR = 10.0;
inline constexpr double CAP_NEGLIGIBLE = 1.0e-3;
// - a correction that reverses the one before it and is more than half its
//   size (the iteration overshoots, as a full Newton step does on a curve
//   infinitely steep at its origin: soft clay, soil moving past the piles)
//   sets the difference steps of the tangent, for the rest of the load
//   step, to the size of the last correction in each slot (at least 1e-5
//   of the usual step): the tangent then spans the deflections the
//   iteration actually moves through. No
//   iterate balances the load at such an origin (the force changes by a
//   finite amount over any displacement): in that regime a step whose
//   correction passes the displacement test, or is within tol of the cap's
//   whole displacement, while the residual turned
//   against the one before has its equilibrium bracketed within the
//   displacement tolerance, and is converged.
inline constexpr double CAP_PILE_FRACTION = 0.1;
inline constexpr double CAP_PILE_TOL_FLOOR = 1.0e-13;
inline constexpr double CAP_TIGHTEN = 0.01;
inline constexpr int CAP_MAX_TIGHTEN = 3;
// - the late floor (3D, from the 41st iteration) still ends a step without
//   the equilibrium test, as a counted and warned last resort.

struct CAP_SETTINGS {
  int n = 6;
  std::array<int, CAP_MAX_DOF + 1> rotation{};
  double tol = 1.0e-5;        // relative tolerance on the step displacement
  int use_alt = 0;
  double alt_disp = 0.0, alt_rot = 0.0;
  int maxit = 100;
  double increment = 1.0;     // first load fraction and increment
  double min_increment = 1.0e-6;
  double floor = 1.0e-12;     // absolute floor on the increment and step norms
  int late_from = 0;          // from this iteration on (0: never) the late floor applies
  double late_floor = 0.0;
  int max_steps = 0;          // load steps tried (retries included) before the solution stops; 0: no limit
  int sound = 0;              // the rules above
  double arm = 1.0;           // characteristic length of the foundation (> 0)
  double pile_tol = 0.0;      // the given pile tolerance (0: not managed)
};

// Norms of one correction.
struct CAP_NORMS {
  double IncDsp = 0, IncRot = 0, TotDsp = 0, TotRot = 0, ErrDsp = 0, ErrRot = 0, MaxDsp = 0, MaxRot = 0;
  // The cap displacement itself (not the step's), as lengths: its largest
  // translation, its largest rotation times the characteristic length
  // (set by CAP_NEWTON; 0 leaves the floor on them unused).
  double SizeDsp = 0, SizeRot = 0;
};

// One evaluation at the iterate: the load of the fraction, the reaction and
// the tangent, in the convention above.
struct CAP_EVALUATION {
  CAP_VEC L{}, R{};
  CAP_MAT K{};
};

// What one evaluation says about the iteration.
enum class CAP_EVAL { OK = 0, NO_CLOSURE = 1 };

class CAP_MODEL {
 public:
  virtual ~CAP_MODEL() = default;
  // Start of an iteration: progress, stop check. A nonzero status ends the
  // solution at once with that status.
  virtual int begin_iteration(int step, double t, int iteration) = 0;
  // Load, reaction and tangent at U for the load fraction t. Returns the
  // status of the pile evaluations; 'eval' says whether the iteration can
  // count. With NO_CLOSURE the fields of e need not be set.
  virtual int evaluate(const CAP_VEC& U, double t, int iteration, CAP_EVALUATION& e, CAP_EVAL& eval) = 0;
  // dU = K^-1 r; false when K is singular.
  virtual bool solve(const CAP_MAT& K, const CAP_VEC& r, CAP_VEC& dU, int n);

  // Observers (I/O only).
  // The pile tolerance the next evaluations are to use.
  virtual void pile_tolerance(double) {}
  // The difference steps (per slot) of the tangent the next evaluations are
  // to use, each at least 1e-5 of the model's own; zero leaves the
  // model's own step.
  virtual void tangent_steps(const CAP_VEC&) {}
  virtual void displacement(const CAP_VEC&) {}   // the iterate changed
  virtual void step_started(int /*step*/, double /*t*/, double /*dt*/) {}
  virtual void iteration_counted(int /*iteration*/) {}
  virtual void before_solve(int /*iteration*/, const CAP_EVALUATION&) {}
  virtual void singular() {}
  virtual void corrected(int /*iteration*/, const CAP_VEC& /*dU*/, const CAP_VEC& /*r*/, const CAP_VEC& /*dU_step*/,
                         const CAP_VEC& /*U*/, const CAP_EVALUATION&, const CAP_NORMS&) {}
  virtual void step_converged(double /*t*/, const CAP_VEC& /*U*/) {}
  virtual void abandoned() {}
  virtual void step_ceiling(int /*max_steps*/) {}  // the load steps reached their limit
};

struct CAP_OUTCOME {
  CAP_STOP stop = CAP_STOP::COMPLETED;
  CAP_FAILURE last_failure = CAP_FAILURE::NONE;
  int status = 0;             // the hard status with CAP_STOP::STATUS
  double fraction = 0.0;      // last converged load fraction (0 when none)
  CAP_VEC U{};                // displacement at that fraction
  int steps = 0;              // converged steps
  int iterations = 0;         // iterations of all steps
  int last_iterations = 0;    // iterations of the last step
  int halvings = 0;
  double pile_tol_used = 0.0; // smallest effective pile tolerance (sound rules)
  int tightenings = 0;        // stagnations met by a tighter pile tolerance
  int loosenings = 0;         // tightenings given back because a pile solution could not close
  int widened = 0;            // load steps whose tangent steps were widened after an overshoot
  int bracketed = 0;          // steps converged with their equilibrium bracketed by the last correction
  int late_steps = 0;         // steps that converged only by the late floor
  int stagnated = 0;          // the abandoned step had stagnated (a numerical stop)
  int runaway = 0;            // an attempt since the last converged step moved the cap further than all converged steps together
  int softened = 0;           // an attempt since the last converged step met a tangent not positive along its correction
};

// Gauss-Jordan solution with full pivoting (the default of CAP_MODEL::solve).
bool CAP_SOLVE_LINEAR(const CAP_MAT& K, const CAP_VEC& r, CAP_VEC& dU, int n);

// Norms of a correction dU within a step whose accumulated correction is dU_step.
CAP_NORMS CAP_CORRECTION_NORMS(const CAP_SETTINGS& s, const CAP_VEC& dU, const CAP_VEC& dU_step);

// True when the norms pass the displacement and rotation tests at this iteration.
// late receives whether only the late floor passed.
bool CAP_CONVERGED(const CAP_SETTINGS& s, const CAP_NORMS& m, int iteration, bool* late = nullptr);

// Scaled equilibrium residual: the larger of the force residual over its
// reference and the moment residual over its reference (see above).
double CAP_EQUILIBRIUM_ERROR(const CAP_SETTINGS& s, const CAP_VEC& L, const CAP_VEC& R);

CAP_OUTCOME CAP_NEWTON(const CAP_SETTINGS& s, CAP_MODEL& model);

struct STORE;
// Characteristic length of a foundation: the largest distance of a pile
// head from the origin, and at least a tenth of the longest pile (so a
// single pile at the origin still weighs its head rotation); 1 without piles.
double CAP_ARM(const STORE& s);

}  // namespace kestra
