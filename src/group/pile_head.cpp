// Pile-head response of the 3D group analysis.
#include "group/pile_head.h"

#include <cmath>
#include <cstdio>

#include "base/format.h"
#include "base/report.h"
#include "group/pile_context.h"
#include "group/printers.h"
#include "pile/pile_solvers.h"
#include "soil/py_curve_cache.h"
#include "group/run_group.h"

namespace kestra {

void PILE_TRANSFORM(RUN_GROUP& run, int i) {
  ANALYSIS& an = run.store.an;
  PILE_TRANSFORMS t;
  PILE_KINEMATICS(run.store.piles, i, t);
  an.B = t.B;
  an.A = t.A;
  an.D = t.D;
  an.C = t.C;
  an.COS_A[i] = t.COS_A;
  an.SIN_A[i] = t.SIN_A;
  an.COS_B[i] = t.COS_B;
  an.SIN_B[i] = t.SIN_B;
}

namespace {

// The points of a pile's curve: a user curve by number, or the generated
// 19-point curve of its property.
struct CURVE_VIEW {
  int n = 0;
  const double* x = nullptr;  // 1-based
  const double* y = nullptr;
};

CURVE_VIEW ls_curve(const STORE& s, int i) {
  const int set = s.piles.LS_SET[i];
  if (set >= 1 && set <= MAX_LS_CURVES) {
    const USER_LS_CURVE& c = s.soil.LS_CURVES[set];
    return {c.NPOINTS, c.DISP.data(), c.LOAD.data()};
  }
  const int prop = s.piles.PILE_PROP[i];
  if (prop < 1 || prop > MAX_PROPERTIES) return {};
  return {HEAD_CURVE_POINTS, s.head.LS_DISP[prop].data(), s.head.LS_LOAD[prop].data()};
}

CURVE_VIEW tr_curve(const STORE& s, int i) {
  const int set = s.piles.TR_SET[i];
  if (set >= 1 && set <= MAX_TR_CURVES) {
    const USER_TR_CURVE& c = s.soil.TR_CURVES[set];
    return {c.NPOINTS, c.ROTATION.data(), c.MOMENT.data()};
  }
  const int prop = s.piles.PILE_PROP[i];
  if (prop < 1 || prop > MAX_PROPERTIES) return {};
  return {HEAD_CURVE_POINTS, s.head.TR_ROT[prop].data(), s.head.TR_MOM[prop].data()};
}

// Outcome of a curve lookup: 0 interpolated, 1 beyond the last point (or
// no segment at all), -1 before the first point. Two points at the same
// displacement give the load of the second.
int lookup(const CURVE_VIEW& c, double a, double& value) {
  value = 0.0;
  if (c.n < 2) return 1;  // no segment holds the displacement
  for (int j = 2; j <= c.n; ++j) {
    if (a <= c.x[j]) {
      if (a < c.x[1]) return -1;
      const double dx = c.x[j] - c.x[j - 1];
      value = dx != 0.0 ? c.y[j - 1] + (c.y[j] - c.y[j - 1]) * (a - c.x[j - 1]) / dx : c.y[j];
      return 0;
    }
  }
  return 1;
}

FILE* warnings_file(RUN_GROUP& run) { return run.files[F_FAIL_WARNINGS]; }

// The controls the single-pile solutions read for the analysis in progress
// (pile tolerance and iteration limit, variation of axial load, the pass
// flag, combinations and their resistance factors), handed over from
// STORE::an before every pile is solved. The working arrays carry no such
// controls yet; the solutions that need them read them here once they do.

}  // namespace

void PILE_SOLUTION_CONTROLS(const RUN_GROUP& run, PILE_WORK& w) {
  const ANALYSIS& an = run.store.an;
  w.CONTROL.TOL_PILE = an.PILE_TOL_EFFECTIVE > 0.0 ? an.PILE_TOL_EFFECTIVE : an.cur.TOL_PILE;
  w.CONTROL.MAXIT_PILE = an.cur.MAXIT_PILE;
  w.CONTROL.AXIAL_VARIATION = an.cur.AXIAL_VARIATION;
  w.CONTROL.PRINT_PASS = an.PASS_FLAG;
  w.CONTROL.COMBINATION = an.IN_COMBINATIONS;
  w.CONTROL.BENDING_RF = an.cur.BENDING_RF;
  w.CONTROL.SHEAR_RF = an.cur.SHEAR_RF;
}

double AXIAL_HEAD_FORCE_ON(RUN_GROUP& run, PILE_WORK& w, int& n_bearing, int& n_pullout, int i, double a,
                          int& status) {
  const STORE& s = run.store;
  const ANALYSIS& an = s.an;
  status = ST_OK;
  w.AXDISP.fill(0.0);
  w.AXFORCE.fill(0.0);
  if (std::fabs(a) <= 1.0E-14) return 0.0;
  const CURVE_VIEW c = ls_curve(s, i);
  double N = 0.0;
  const int where = lookup(c, a, N);
  if (where == 0) {
    if (an.cur.AXIAL_VARIATION > 0 && s.piles.LS_SET[i] <= 0) {
      double head = N;
      status = AXIAL_SOLVE(run, w, i, s.piles.PILE_PROP[i], a, head);
      N = head;
      const double f = s.piles.AXIAL_FACTOR[i];
      for (double& v : w.AXFORCE) v *= f;
    }
    return N;
  }
  if (an.WARN_RECORDING == 1) {
    const bool bearing = where > 0;
    const double limit = bearing ? (c.n >= 1 ? c.x[c.n] : 0.0) : (c.n >= 1 ? c.x[1] : 0.0);
    if (FILE* f = warnings_file(run)) {
      WRITE_F(f,
              bearing ? "(/,5X,'** WARNING **  ','APPARENT FAILURE IN BEARING    ,',2X,'PILE GROUP',I5,/,20X,"
                        "'AX. DISP.=',E12.4,' > ',E12.4,5X,'AX. FORCE=',E12.4)"
                      : "(/,5X,'** WARNING **  ','APPARENT FAILURE IN PULL OUT    ',2X,'PILE GROUP',I5,/,20X,"
                        "'AX. DISP.=',E12.4,' > ',E12.4,5X,'AX. FORCE=',E12.4)",
              i, a, limit, N);
    }
    if (bearing)
      ++n_bearing;
    else
      ++n_pullout;
  }
  return N;
}

double TORSION_HEAD_MOMENT_ON(RUN_GROUP& run, int& n_torsion, int i, double t) {
  const STORE& s = run.store;
  const ANALYSIS& an = s.an;
  const CURVE_VIEW c = tr_curve(s, i);
  double T = 0.0;
  const int where = lookup(c, t, T);
  if (where != 0 && an.WARN_RECORDING == 1) {
    const double limit = where > 0 ? (c.n >= 1 ? c.x[c.n] : 0.0) : (c.n >= 1 ? c.x[1] : 0.0);
    if (FILE* f = warnings_file(run))
      WRITE_F(f,
              "(/,5X,'** WARNING **  ','APPARENT FAILURE IN TORSION     ',2X,'PILE GROUP',I5,/,20X,"
              "'ROTATION =',E12.4,' > ',E12.4,5X,'T. MOMENT=',E12.4)",
              i, t, limit, T);
    ++n_torsion;
  }
  return T;
}

void HEAD_CURVE_SLOPES(const STORE& s, int i, double a, double da, double t, double dt, double& ka, double& kt) {
  ka = kt = 0.0;
  double up = 0.0, dn = 0.0;
  if (da > 0.0) {
    const CURVE_VIEW c = ls_curve(s, i);
    lookup(c, a + da, up);
    lookup(c, a - da, dn);
    ka = (up - dn) * 0.5 / da;
  }
  if (dt > 0.0) {
    const CURVE_VIEW c = tr_curve(s, i);
    lookup(c, t + dt, up);
    lookup(c, t - dt, dn);
    kt = (up - dn) * 0.5 / dt;
  }
}

double AXIAL_HEAD_FORCE(RUN_GROUP& run, int i, double a, int& status) {
  ANALYSIS& an = run.store.an;
  return AXIAL_HEAD_FORCE_ON(run, an.work, an.N_FAIL_BEARING, an.N_FAIL_PULLOUT, i, a, status);
}

double TORSION_HEAD_MOMENT(RUN_GROUP& run, int i, double t) {
  return TORSION_HEAD_MOMENT_ON(run, run.store.an.N_FAIL_TORSION, i, t);
}

namespace {

// One sequential call on the run's main pile context (on STORE::an.work):
// seeded from the store, its messages, statuses, carried values,
// equivalent depths and failure records applied at once, its
// transformations left in STORE::an as those of the last pile evaluated.
template <class BODY>
int on_main_context(RUN_GROUP& run, int i, BODY&& body) {
  STORE& s = run.store;
  ANALYSIS& an = s.an;
  PILE_CONTEXT& ctx = MAIN_PILE_CONTEXT(run);
  PILE_CONTEXT_SEED(run, ctx, i, s.py, s.rw.PI);
  MESSAGE_SEGMENT seg;
  MESSAGE_SEGMENT_BEGIN(ctx.sink(), seg);
  const int st = body(ctx);
  MESSAGE_SEGMENT_END(ctx.sink(), seg);
  const int copied = COPY_SINK_SEGMENT(run, ctx.sink(), seg);
  REWIND_SINK(ctx.sink());
  static_cast<PY_CARRY&>(s.py) = ctx.running.carry;
  s.rw.PI = ctx.running.PI;
  if (i >= 1 && i <= MAX_PILE_ENTRIES) s.py.HEQ[i] = ctx.running.HEQ;
  an.N_FAIL_BEARING += ctx.N_FAIL_BEARING;
  an.N_FAIL_PULLOUT += ctx.N_FAIL_PULLOUT;
  an.N_FAIL_TORSION += ctx.N_FAIL_TORSION;
  if (ctx.NO_CLOSURE_SEEN != 0 && an.NO_CLOSURE_SEEN == 0) an.NO_CLOSURE_SEEN = ctx.NO_CLOSURE_SEEN;
  PILE_TRANSFORM(run, i);
  return st != ST_OK ? st : copied;
}

}  // namespace

int PILE_HEAD_RESPONSE(RUN_GROUP& run, int i, const VEC6& u_in, VEC6& F) {
  const VEC6 u = u_in;  // u_in may be the store's own vector
  F = VEC6{};
  VEC6 local{}, head_force{};
  // The printing pass of the cap solution starts each pile from the state
  // its last solution of the cap iteration left (consistent tangent).
  const PILE_LATERAL_STATE* start = run.store.an.PASS_FLAG == 1 ? PILE_KEPT_STATE(run, i) : nullptr;
  const int st = on_main_context(run, i, [&](PILE_CONTEXT& ctx) {
    ctx.start = start;
    const int status = PILE_EVALUATE(run, ctx, i, u, F);
    ctx.start = nullptr;
    local = ctx.LOCAL_DISP;
    head_force = ctx.HEAD_FORCE;
    return status;
  });
  if (st != ST_OK) return st;
  const ANALYSIS& an = run.store.an;
  if (an.PASS_FLAG == 1 || an.PASS_FLAG == 2) RECORD_PILE_3D(run, i, local, head_force);
  return ST_OK;
}

int CAP_RESISTANCE(RUN_GROUP& run, const VEC6& U_in, VEC6& R) {
  ANALYSIS& an = run.store.an;
  const VEC6 U = U_in;
  // Without a pass that records every pile as it is solved, the piles run
  // on the pool of the run.
  if (an.PASS_FLAG != 1 && an.PASS_FLAG != 2) return PILES_RESISTANCE(run, U, R);
  VEC6 sum{};
  for (int i = 1; i <= run.store.piles.NPILES; ++i) {
    PILE_TRANSFORM(run, i);
    VEC6 u, F, moved;
    MAT6_MUL(an.B, U, u);
    const int st = PILE_HEAD_RESPONSE(run, i, u, F);
    if (st != ST_OK) {
      R = sum;
      return st;
    }
    // PILE_HEAD_RESPONSE rebuilt the matrices of this pile.
    MAT6_MUL(an.A, F, moved);
    for (int k = 1; k <= 6; ++k) sum[k] += moved[k];
  }
  R = sum;
  return ST_OK;
}

void STIFFNESS_STEPS(const RUN_GROUP& run, VEC6& step) {
  const double dt = run.store.ctl.UNITS_SYSTEM == 2 ? 2.54E-9 : 1.0E-7;
  for (int k = 1; k <= 3; ++k) step[k] = dt;
  for (int k = 4; k <= 6; ++k) step[k] = 1.0E-13;
  // Where the cap solution asks for it, the size of its own moves (a
  // difference that spans them, across a curve infinitely steep at its
  // origin), down to 1e-5 of the usual step.
  for (int k = 1; k <= 6; ++k)
    if (run.store.an.TANGENT_STEP[k] > 0.0) step[k] = std::fmax(run.store.an.TANGENT_STEP[k], 1.0E-5 * step[k]);
}

int PILE_HEAD_STIFFNESS(RUN_GROUP& run, int i, const VEC6& u_in, MAT6& K) {
  const VEC6 u = u_in;
  K = MAT6{};
  const ANALYSIS& an = run.store.an;
  if (an.PASS_FLAG != 1 && an.PASS_FLAG != 2)
    return on_main_context(run, i, [&](PILE_CONTEXT& ctx) { return PILE_EVALUATE_STIFFNESS(run, ctx, i, u, K); });
  // A recording pass records every evaluation as it is made.
  VEC6 step;
  STIFFNESS_STEPS(run, step);
  int first = ST_OK;
  for (int j = 1; j <= 6; ++j) {
    VEC6 up = u, dn = u, Fp, Fm;
    up[j] += step[j];
    dn[j] -= step[j];
    const int sp = PILE_HEAD_RESPONSE(run, i, up, Fp);
    const int sm = PILE_HEAD_RESPONSE(run, i, dn, Fm);
    if (first == ST_OK) first = sp != ST_OK ? sp : sm;
    for (int r = 1; r <= 6; ++r) K[r][j] = (Fp[r] - Fm[r]) * 0.5 / step[j];
  }
  return first;
}

int CAP_STIFFNESS(RUN_GROUP& run, const VEC6& U_in, MAT6& Kcap) {
  ANALYSIS& an = run.store.an;
  const VEC6 U = U_in;
  if (an.PASS_FLAG != 1 && an.PASS_FLAG != 2) return PILES_STIFFNESS(run, U, Kcap);
  MAT6 sum{};
  int first = ST_OK;
  for (int i = 1; i <= run.store.piles.NPILES; ++i) {
    PILE_TRANSFORM(run, i);
    VEC6 u;
    MAT6_MUL(an.B, U, u);
    MAT6 Ki, KB, AKB;
    const int st = PILE_HEAD_STIFFNESS(run, i, u, Ki);
    if (first == ST_OK) first = st;
    PILE_TRANSFORM(run, i);
    MAT6_MUL(Ki, an.B, KB);
    MAT6_MUL(an.A, KB, AKB);
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c) sum[r][c] += AKB[r][c];
  }
  Kcap = sum;
  return first;
}

}  // namespace kestra
