// The incremental Newton iteration on the cap displacement (numerics only).
#include "group/cap_newton.h"

#include <cmath>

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

bool CAP_CONVERGED(const CAP_SETTINGS& s, const CAP_NORMS& m, int iteration) {
  const bool late = s.late_from > 0 && iteration >= s.late_from;
  const bool alt = s.use_alt == 1;
  auto passes = [&](double err, double inc, double tot, double mx, double alt_tol) {
    return err <= s.tol || inc <= s.floor || tot <= s.floor || (late && (inc <= s.late_floor || tot <= s.late_floor)) ||
           (alt && mx <= alt_tol);
  };
  return passes(m.ErrDsp, m.IncDsp, m.TotDsp, m.MaxDsp, s.alt_disp) &&
         passes(m.ErrRot, m.IncRot, m.TotRot, m.MaxRot, s.alt_rot);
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

  while (tcur <= 1.0) {
    ++step;
    const double t = tcur;
    model.step_started(step, tcur, dtcur);
    CAP_VEC dU_step{};
    int iteration = 0;
    bool converged = false;
    CAP_FAILURE failure = CAP_FAILURE::ITERATIONS;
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
      CAP_EVALUATION e;
      CAP_EVAL eval = CAP_EVAL::OK;
      st = model.evaluate(U, t, iteration, e, eval);
      if (st != 0) {
        out.stop = CAP_STOP::STATUS;
        out.status = st;
        return out;
      }
      if (eval == CAP_EVAL::ABORT) {
        out.stop = CAP_STOP::ABORTED;
        return out;
      }
      bool failed = eval == CAP_EVAL::NO_CLOSURE;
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
          for (int k = 1; k <= n; ++k) {
            U[k] += dU[k];
            dU_step[k] += dU[k];
          }
          model.displacement(U);
          m = CAP_CORRECTION_NORMS(s, dU, dU_step);
          model.corrected(iteration, dU, r, dU_step, U, e, m);
          // The first iteration of a step is never tested.
          if (iteration == 1) continue;
          if (CAP_CONVERGED(s, m, iteration)) {
            converged = true;
            break;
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
      model.step_converged(t);
      const double old = tcur;
      tcur += dtcur;
      if (tcur > 1.0 && old < 1.0) tcur = 1.0;
      continue;
    }
    // Too many iterations, or an iteration that failed: retry the step at
    // half the increment from its start.
    out.last_failure = failure;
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
