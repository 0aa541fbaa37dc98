// The incremental Newton iteration on the cap displacement (numerics only).
#include "group/cap_newton.h"

#include <cmath>

#include "group/store.h"
#include "group/cap_solve_3d.h"

namespace kestra {

bool CAP_MODEL::solve(const CAP_MAT& K, const CAP_VEC& r, CAP_VEC& dU, int n) { return CAP_SOLVE_LINEAR(K, r, dU, n); }

bool CAP_SOLVE_LINEAR(const CAP_MAT& K, const CAP_VEC& r, CAP_VEC& dU, int n) {
  CAP_MAT a = K;
  if (!GAUSS_JORDAN(a, n)) return false;
  CAP_VEC x{};
  for (int i = 1; i <= n; ++i) {
    double s = 0.0;
    for (int k = 1; k <= n; ++k) s += a[i][k] * r[k];
    x[i] = s;
  }
  dU = x;
  return true;
}

CAP_NORMS CAP_CORRECTION_NORMS(const CAP_SETTINGS& s, const CAP_VEC& dU, const CAP_VEC& dU_step) {
  CAP_NORMS m;
  double inc[2] = {0.0, 0.0}, tot[2] = {0.0, 0.0}, mx[2] = {0.0, 0.0};
  int count[2] = {0, 0};
  double single_inc[2] = {0.0, 0.0}, single_tot[2] = {0.0, 0.0};
  for (int k = 1; k <= s.n; ++k) {
    const int g = s.rotation[k] ? 1 : 0;
    inc[g] += dU[k] * dU[k];
    tot[g] += dU_step[k] * dU_step[k];
    mx[g] = std::fmax(mx[g], std::fabs(dU[k]));
    single_inc[g] = std::fabs(dU[k]);
    single_tot[g] = std::fabs(dU_step[k]);
    ++count[g];
  }
  // A group of one slot takes its absolute value (no squaring to underflow).
  for (int g = 0; g < 2; ++g) {
    inc[g] = count[g] == 1 ? single_inc[g] : std::sqrt(inc[g]);
    tot[g] = count[g] == 1 ? single_tot[g] : std::sqrt(tot[g]);
  }
  m.IncDsp = inc[0];
  m.IncRot = inc[1];
  m.TotDsp = tot[0];
  m.TotRot = tot[1];
  m.MaxDsp = mx[0];
  m.MaxRot = mx[1];
  m.ErrDsp = m.TotDsp != 0.0 ? m.IncDsp / m.TotDsp : m.IncDsp;
  m.ErrRot = m.TotRot != 0.0 ? m.IncRot / m.TotRot : m.IncRot;
  return m;
}

bool CAP_CONVERGED(const CAP_SETTINGS& s, const CAP_NORMS& m, int iteration, bool* late_only) {
  const bool late = s.late_from > 0 && iteration >= s.late_from;
  const bool alt = s.use_alt == 1;
  // other: the step displacement of the other group, as a length.
  // own, whole: the displacement of this group and of the other one, as lengths.
  auto passes = [&](double err, double inc, double tot, double mx, double alt_tol, double scale, double other,
                    double own, double whole, bool with_late) {
    if (err <= s.tol || inc <= s.floor || tot <= s.floor || (alt && mx <= alt_tol)) return true;
    if (s.sound && inc * scale <= s.tol * other) return true;
    if (s.sound && own <= CAP_NEGLIGIBLE * whole && inc * scale <= s.tol * whole) return true;
    return with_late && late && (inc <= s.late_floor || tot <= s.late_floor);
  };
  auto both = [&](bool with_late) {
    return passes(m.ErrDsp, m.IncDsp, m.TotDsp, m.MaxDsp, s.alt_disp, 1.0, m.TotRot * s.arm, m.SizeDsp, m.SizeRot,
                  with_late) &&
           passes(m.ErrRot, m.IncRot, m.TotRot, m.MaxRot, s.alt_rot, s.arm, m.TotDsp, m.SizeRot, m.SizeDsp,
                  with_late);
  };
  const bool strict = both(false);
  if (late_only) *late_only = false;
  if (strict) return true;
  const bool relaxed = both(true);
  if (late_only) *late_only = relaxed;
  return relaxed;
}

double CAP_EQUILIBRIUM_ERROR(const CAP_SETTINGS& s, const CAP_VEC& L, const CAP_VEC& R) {
  double f[3] = {0, 0, 0}, m[3] = {0, 0, 0};  // load, reaction, residual
  for (int k = 1; k <= s.n; ++k) {
    double* a = s.rotation[k] ? m : f;
    a[0] += L[k] * L[k];
    a[1] += R[k] * R[k];
    a[2] += (L[k] - R[k]) * (L[k] - R[k]);
  }
  // One scale for both: forces, and moments over the characteristic length.
  const double F_ref = std::fmax(std::fmax(std::sqrt(f[0]), std::sqrt(f[1])),
                                 std::fmax(std::sqrt(m[0]), std::sqrt(m[1])) / s.arm);
  const double M_ref = s.arm * F_ref;
  auto ratio = [](double r, double ref) { return r == 0.0 ? 0.0 : (ref > 0.0 ? r / ref : 1.0e300); };
  return std::fmax(ratio(std::sqrt(f[2]), F_ref), ratio(std::sqrt(m[2]), M_ref));
}

double CAP_ARM(const STORE& s) {
  const PILE_DATA& p = s.piles;
  double arm = 0.0;
  for (int i = 1; i <= p.NPILES; ++i) {
    arm = std::fmax(arm, std::sqrt(p.PILE_X[i] * p.PILE_X[i] + p.PILE_Y[i] * p.PILE_Y[i] + p.PILE_Z[i] * p.PILE_Z[i]));
    const int prop = p.PILE_PROP[i];
    if (prop >= 1 && prop <= MAX_PROPERTIES) arm = std::fmax(arm, 0.1 * p.PROP[prop].LENGTH);
  }
  return arm > 0.0 ? arm : 1.0;
}

CAP_OUTCOME CAP_NEWTON(const CAP_SETTINGS& s, CAP_MODEL& model) {
  CAP_OUTCOME out;
  const int n = s.n;
  // An increment outside (0, 1] would never advance the load fraction: the
  // whole load is then applied in one step. A minimum increment of zero
  // would halve forever.
  const double inc = s.increment > 0.0 && s.increment <= 1.0 ? s.increment : 1.0;
  const double min_inc = s.min_increment > 0.0 ? s.min_increment : 1.0e-12;
  CAP_VEC U{}, U_start{};
  double tcur = inc, dtcur = inc;
  int step = 0;
  model.displacement(U);
  // Sound rules: the pile tolerance multiplier left by stagnation, and the
  // effective pile tolerance at an iterate.
  const bool managed = s.sound && s.pile_tol > 0.0;
  double tighten = 1.0;
  auto pile_tol_at = [&](const CAP_VEC& at) {
    double size = 0.0;
    for (int k = 1; k <= n; ++k) size = std::fmax(size, std::fabs(at[k]) * (s.rotation[k] ? s.arm : 1.0));
    double eff = s.pile_tol;
    if (size > 0.0) eff = std::fmin(eff, CAP_PILE_FRACTION * s.tol * size);
    eff *= tighten;
    return std::fmin(s.pile_tol, std::fmax(eff, CAP_PILE_TOL_FLOOR));
  };
  out.pile_tol_used = s.pile_tol;

  int attempts = 0;  // load steps tried, retried ones included
  while (tcur <= 1.0) {
    if (s.max_steps > 0 && ++attempts > s.max_steps) {
      model.step_ceiling(s.max_steps);
      break;
    }
    ++step;
    const double t = tcur;
    model.step_started(step, tcur, dtcur);
    CAP_VEC dU_step{};
    int iteration = 0;
    bool converged = false;
    CAP_FAILURE failure = CAP_FAILURE::ITERATIONS;
    double rho1 = -1.0, rho2 = -1.0;  // scaled residuals of the two iterations before
    bool stagnated = false;
    double moved = 0.0;  // largest step displacement of this attempt, rotations as lengths
    bool softened = false;  // a correction met a tangent that is not positive along it
    CAP_VEC dU_prev{};      // the correction before
    CAP_VEC r_prev{};       // the residual before
    bool have_r_prev = false;
    bool wide = false;      // the tangent steps follow the corrections
    if (s.sound) model.tangent_steps(CAP_VEC{});
    for (;;) {
      ++iteration;
      ++out.iterations;
      model.iteration_counted(iteration);
      int st = model.begin_iteration(step, t, iteration);
      if (st != 0) {
        out.stop = CAP_STOP::STATUS;
        out.status = st;
        return out;
      }
      if (managed) {
        const double eff = pile_tol_at(U);
        out.pile_tol_used = std::fmin(out.pile_tol_used, eff);
        model.pile_tolerance(eff);
      }
      CAP_EVALUATION e;
      CAP_EVAL eval = CAP_EVAL::OK;
      st = model.evaluate(U, t, iteration, e, eval);
      if (st != 0) {
        out.stop = CAP_STOP::STATUS;
        out.status = st;
        return out;
      }
      bool failed = eval == CAP_EVAL::NO_CLOSURE;
      // A pile tolerance tightened on stagnation that a pile solution cannot
      // meet is given back, one tightening at a time, and the iterate
      // evaluated again.
      if (failed && managed && tighten < 1.0 && iteration <= s.maxit) {
        tighten = std::fmin(1.0, tighten / CAP_TIGHTEN);
        ++out.loosenings;
        continue;
      }
      if (failed) failure = CAP_FAILURE::NO_CLOSURE;
      CAP_NORMS m;
      if (!failed) {
        CAP_VEC r{}, dU{};
        for (int k = 1; k <= n; ++k) r[k] = e.L[k] - e.R[k];
        model.before_solve(iteration, e);
        if (!model.solve(e.K, r, dU, n)) {
          model.singular();
          failure = CAP_FAILURE::SINGULAR;
          failed = true;
        } else {
          // The work of the tangent along the correction: not positive where
          // the foundation's resistance falls as the cap moves on.
          double work = 0.0;
          for (int a = 1; a <= n; ++a)
            for (int b = 1; b <= n; ++b) work += dU[a] * e.K[a][b] * dU[b];
          if (!(work > 0.0)) softened = true;
          if (s.sound) {
            // An overshoot: this correction turns back and is more than half
            // the one before (rotations as lengths): Newton near a root
            // shrinks its corrections far faster.
            double turn = 0.0, now = 0.0, before = 0.0;
            for (int k = 1; k <= n; ++k) {
              const double w = s.rotation[k] ? s.arm : 1.0;
              turn += dU[k] * dU_prev[k] * w * w;
              now += dU[k] * dU[k] * w * w;
              before += dU_prev[k] * dU_prev[k] * w * w;
            }
            if (!wide && turn < 0.0 && now > 0.25 * before) {
              wide = true;
              ++out.widened;
            }
            dU_prev = dU;
            if (wide) {
              CAP_VEC steps{};
              for (int k = 1; k <= n; ++k) steps[k] = std::fabs(dU[k]);
              model.tangent_steps(steps);
            }
          }
          for (int k = 1; k <= n; ++k) {
            U[k] += dU[k];
            dU_step[k] += dU[k];
          }
          model.displacement(U);
          m = CAP_CORRECTION_NORMS(s, dU, dU_step);
          for (int k = 1; k <= n; ++k) {
            double& size = s.rotation[k] ? m.SizeRot : m.SizeDsp;
            size = std::fmax(size, std::fabs(U[k]) * (s.rotation[k] ? s.arm : 1.0));
          }
          moved = std::fmax(moved, std::fmax(m.TotDsp, m.TotRot * s.arm));
          model.corrected(iteration, dU, r, dU_step, U, e, m);
          // Scaled equilibrium residual of this iterate.
          const double rho = s.sound ? CAP_EQUILIBRIUM_ERROR(s, e.L, e.R) : 0.0;
          const bool balanced = rho <= CAP_EQ_FACTOR * s.tol;
          const double before = rho2;
          rho2 = rho1;
          rho1 = rho;
          // The first iteration of a step is never tested.
          const CAP_VEC r_earlier = r_prev;
          const bool had_r_earlier = have_r_prev;
          r_prev = r;
          have_r_prev = true;
          if (iteration == 1) continue;
          bool late = false;
          const bool moved_ok = CAP_CONVERGED(s, m, iteration, &late);
          // The late floor is the last resort it always was: it ends the step
          // without the equilibrium test, and the step is counted.
          // Across the infinitely steep origin of a curve no iterate balances
          // the load: once the tangent follows the corrections, a residual
          // that turned against the one before over a correction within the
          // displacement tolerance has its equilibrium within that correction.
          bool bracketed = false;
          // The correction within the tolerance of the cap's displacement
          // (the step may have added little to it).
          const bool within = std::fmax(m.IncDsp, m.IncRot * s.arm) <= s.tol * std::fmax(m.SizeDsp, m.SizeRot);
          if (s.sound && wide && (moved_ok || within) && !balanced && had_r_earlier) {
            double turn = 0.0;
            for (int k = 1; k <= n; ++k) turn += r[k] * r_earlier[k] / (s.rotation[k] ? s.arm * s.arm : 1.0);
            bracketed = turn < 0.0;
          }
          if ((moved_ok && (balanced || late)) || bracketed) {
            if (late) ++out.late_steps;
            if (bracketed) ++out.bracketed;
            converged = true;
            break;
          }
          if (s.sound) {
            // Stagnation: the corrections are done but equilibrium is not,
            // or the residual stopped falling.
            const bool stuck = (moved_ok && !balanced) || (before >= 0.0 && !balanced && rho > 0.5 * before);
            if (stuck) {
              stagnated = true;
              if (managed && out.tightenings < CAP_MAX_TIGHTEN && pile_tol_at(U) > CAP_PILE_TOL_FLOOR) {
                tighten *= CAP_TIGHTEN;
                ++out.tightenings;
                rho1 = rho2 = -1.0;
              }
            }
          }
          failure = CAP_FAILURE::ITERATIONS;
          if (iteration <= s.maxit) continue;
        }
      }
      if (failed) {
        iteration = s.maxit + 1;
        model.iteration_counted(iteration);
      }
      break;
    }
    out.last_iterations = iteration;
    if (converged) {
      for (int k = 1; k <= n; ++k) U[k] = U_start[k] + dU_step[k];
      U_start = U;
      model.displacement(U);
      out.fraction = t;
      out.U = U;
      ++out.steps;
      if (s.sound) model.tangent_steps(CAP_VEC{});
      out.runaway = 0;
      out.softened = 0;
      model.step_converged(t, U);
      const double old = tcur;
      tcur += dtcur;
      if (tcur > 1.0 && old < 1.0) tcur = 1.0;
      continue;
    }
    // Too many iterations, or an iteration that failed: retry the step at
    // half the increment from its start.
    out.last_failure = failure;
    out.stagnated = stagnated ? 1 : 0;
    {
      double size = 0.0;
      for (int k = 1; k <= n; ++k) size = std::fmax(size, std::fabs(U_start[k]) * (s.rotation[k] ? s.arm : 1.0));
      if (moved > size) out.runaway = 1;
      if (softened) out.softened = 1;
    }
    dtcur *= 0.5;
    ++out.halvings;
    U = U_start;
    model.displacement(U);
    if (dtcur < min_inc) {
      model.abandoned();
      tcur = 1.1;  // ends the step loop
    } else {
      --step;
      tcur -= dtcur;
    }
  }
  out.U = U_start;
  if (out.fraction >= 1.0)
    out.stop = CAP_STOP::COMPLETED;
  else
    out.stop = out.steps > 0 ? CAP_STOP::MIN_INCREMENT : CAP_STOP::NONE_CONVERGED;
  return out;
}

}  // namespace kestra
