// Cap equilibrium in 3D: incremental Newton iteration with load steps,
// halving of the increment and a minimum increment.
#include "group/cap_solve_3d.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "group/cap_newton.h"
#include "group/cap_outcome.h"
#include "group/pile_context.h"
#include "group/flex_cap.h"
#include "group/foundation_stiffness.h"
#include "group/pile_head.h"
#include "group/stiffness_passes.h"
#include "group/reduction_factors.h"
#include "group/printers.h"
#include "soil/generate_py.h"
#include "group/run_group.h"

namespace kestra {

bool GAUSS_JORDAN(MAT6& a, int n) {
  int ipiv[7] = {}, indxr[7] = {}, indxc[7] = {};
  // A pivot this far below the largest entry is round-off, not stiffness:
  // the central differences of a degree of freedom that nothing resists
  // (the twist of a cap on piles without torsional curves) leave values of
  // 1e-28 where the true stiffness is zero, whose inverse would be garbage.
  double largest = 0.0;
  for (int j = 1; j <= n; ++j)
    for (int k = 1; k <= n; ++k) largest = std::max(largest, std::fabs(a[j][k]));
  const double negligible = 1.0E-13 * largest;
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    int irow = 0, icol = 0;
    for (int j = 1; j <= n; ++j) {
      if (ipiv[j] == 1) continue;
      for (int k = 1; k <= n; ++k) {
        if (ipiv[k] == 0) {
          if (std::fabs(a[j][k]) >= big) {
            big = std::fabs(a[j][k]);
            irow = j;
            icol = k;
          }
        } else if (ipiv[k] > 1) {
          return false;
        }
      }
    }
    if (icol == 0) return false;
    ++ipiv[icol];
    if (ipiv[icol] > 1) return false;  // a column chosen twice
    if (irow != icol)
      for (int l = 1; l <= n; ++l) std::swap(a[irow][l], a[icol][l]);
    indxr[i] = irow;
    indxc[i] = icol;
    // A zero (or not finite) pivot: singular.
    if (!(std::fabs(a[icol][icol]) > negligible) || !std::isfinite(a[icol][icol])) return false;
    const double pivinv = 1.0 / a[icol][icol];
    a[icol][icol] = 1.0;
    for (int l = 1; l <= n; ++l) a[icol][l] *= pivinv;
    for (int ll = 1; ll <= n; ++ll) {
      if (ll == icol) continue;
      const double dum = a[ll][icol];
      a[ll][icol] = 0.0;
      for (int l = 1; l <= n; ++l) a[ll][l] -= a[icol][l] * dum;
    }
  }
  for (int l = n; l >= 1; --l) {
    if (indxr[l] != indxc[l])
      for (int k = 1; k <= n; ++k) std::swap(a[k][indxr[l]], a[k][indxc[l]]);
  }
  return true;
}

int UPDATE_GROUP_FACTORS_3D(RUN_GROUP& run) {
  STORE& s = run.store;
  PILE_DATA& p = s.piles;
  const VEC6& U = s.an.U;
  const int option = s.ctl.SPACING_REDUCTION;
  double cy, cz;
  if (option == 1) {
    if (const int st = REDUCTION_FACTORS_Y(run, U[2] < 0.0 ? -1 : 1); st != ST_OK) return st;
    if (const int st = REDUCTION_FACTORS_Z(run, U[3] < 0.0 ? -1 : 1); st != ST_OK) return st;
  }
  if (option == 3) {
    cy = std::fabs(s.ctl.GROUP_MOVE_Y);
    cz = std::fabs(s.ctl.GROUP_MOVE_Z);
    if (cy == 0.0 && cz == 0.0) cy = cz = 1.0;
  } else {
    cy = std::fabs(U[2]);
    cz = std::fabs(U[3]);
    if (cy == 0.0 && cz == 0.0) {
      cy = std::fabs(s.loads.EQ_LOAD[2]);
      cz = std::fabs(s.loads.EQ_LOAD[3]);
    }
    if (cy == 0.0 && cz == 0.0) {
      cy = 1.0;
      cz = 0.0;
    }
  }
  const double norm = std::sqrt(cy * cy + cz * cz);
  cy /= norm;
  cz /= norm;
  for (int g = 1; g <= p.NPILES; ++g) {
    p.P_FACTOR[g] = std::sqrt(std::pow(cy * p.P_FACTOR_Y[g], 2) + std::pow(cz * p.P_FACTOR_Z[g], 2));
    p.Y_FACTOR[g] = std::sqrt(std::pow(cy * p.Y_FACTOR_Y[g], 2) + std::pow(cz * p.Y_FACTOR_Z[g], 2));
  }
  return ST_OK;
}

namespace {

// Equivalent lateral load of the embedded height of the cap.
int passive_load(RUN_GROUP& run, const VEC6& U, VEC6& P) {
  STORE& s = run.store;
  P = VEC6{};
  VEC6 R;
  const int st = CAP_RESISTANCE(run, U, R);  // refreshes the ground value and CAP_P
  if (st != ST_OK) return st;
  const PILE_WORK& w = s.an.work;
  const double g = w.ground, T = s.piles.CAP_THICKNESS, p = w.CAP_P;
  const double xn = s.piles.NPILES >= 1 ? s.piles.PILE_X[s.piles.NPILES] : 0.0;
  if (g >= -1.0E-6) return ST_OK;
  double L, e;
  if (std::fabs(g) > T) {
    L = T;
    e = (std::fabs(g) - T) * p / std::fabs(g);
  } else {
    L = std::fabs(g);
    e = 0.0;
  }
  const double F = 0.5 * L * (p + e);
  const double M = L * e * (L / 2.0 - xn) + 0.5 * L * (p - e) * (L / 3.0 - xn);
  const double sum = std::fabs(U[2]) + std::fabs(U[3]);
  if (sum > 1.0E-14) {
    const double m = std::fabs(U[2]) / sum;
    const double sy = U[2] >= 0.0 ? -1.0 : 1.0, sz = U[3] >= 0.0 ? -1.0 : 1.0;
    P[2] = sy * m * F;
    P[6] = -sy * m * M;
    P[3] = sz * (1.0 - m) * F;
    P[5] = sz * (1.0 - m) * M;
  }
  return ST_OK;
}

// Equivalent lateral springs: the cap as one more, rigid member over its
// thickness, its soil springs the secant moduli of the p-y evaluation at
// the resultant deflection of each node.
int passive_springs(RUN_GROUP& run, const VEC6& U, VEC6& P) {
  STORE& s = run.store;
  ANALYSIS& an = s.an;
  PILE_WORK& w = an.work;
  P = VEC6{};
  VEC6 R;
  int st = CAP_RESISTANCE(run, U, R);
  if (st != ST_OK) return st;
  const int cap = s.piles.NPILES + 1;
  PILE_TRANSFORM(run, cap);
  VEC6 u, loc;
  MAT6_MUL(an.B, U, u);
  MAT6_MUL(an.D, u, loc);
  const int n = s.piles.CAP_INCREMENTS >= 1 ? std::min(s.piles.CAP_INCREMENTS, MAX_INCREMENTS) : 1;
  const double h = s.piles.CAP_THICKNESS / n;
  w.group = cap;
  w.property = 0;
  w.N = n;
  w.h = h;
  w.ground = s.piles.GROUND[cap];
  w.vert = s.piles.PILE_X[cap];
  for (int m = 0; m <= n; ++m) {
    const double d = m * h;
    const int e = NODE(m);
    w.X[e] = w.vert + d;
    w.Y[e] = loc[2] + loc[6] * d;
    w.Z[e] = loc[3] - loc[5] * d;
    w.DEFL[e] = std::sqrt(w.Y[e] * w.Y[e] + w.Z[e] * w.Z[e]);
  }
  // The cap's springs are read at its own deflection: no soil movement.
  w.DEFL_Y = w.Y;
  w.DEFL_Z = w.Z;
  w.TWO_PLANES = true;
  w.SOIL_MOVE_Y.fill(0.0);
  w.SOIL_MOVE_Z.fill(0.0);
  ASSIGN_LAYER_NODES(run, w);
  // Every node of the cap takes the cap width (the cap entry has no pile
  // property to give a section width).
  const bool width_mode = s.py.CAP_WIDTH_MODE;
  s.py.CAP_WIDTH_MODE = true;
  st = GENERATE_PY(run, w);
  s.py.CAP_WIDTH_MODE = width_mode;
  if (st != ST_OK) return st;
  double Fy = 0.0, Fz = 0.0, My = 0.0, Mz = 0.0;
  FILE* rep = run.files[F_REPORT];
  if (rep) WRITE_LIST(rep, "REACTIONS CAP");
  for (int m = 0; m <= n; ++m) {
    const int e = NODE(m);
    const double d = m * h, wt = (m == 0 || m == n) ? 0.5 * h : h;
    const double py = w.ESOIL[e] * w.Y[e], pz = w.ESOIL[e] * w.Z[e];
    Fy -= wt * py;
    Fz -= wt * pz;
    My += wt * pz * d;
    Mz -= wt * py * d;
    if (rep) {
      WRITE_LIST(rep, "DISP", m, w.Y[e], w.Z[e]);
      WRITE_LIST(rep, "RES", m, py, pz);
      WRITE_LIST(rep, "FORCE", m, Fy, Fz);
      WRITE_LIST(rep, "MOMENT", m, My, Mz);
    }
  }
  const double mult = s.piles.MULTIPLICITY[cap];
  VEC6 f{}, gl;
  f[2] = Fy * mult;
  f[3] = Fz * mult;
  f[5] = My * mult;
  f[6] = Mz * mult;
  PILE_TRANSFORM(run, cap);
  MAT6_MUL(an.C, f, gl);
  MAT6_MUL(an.A, gl, P);
  return ST_OK;
}

void trace_row(FILE* f, const char* tag, const VEC6& v) {
  if (f) WRITE_F(f, "(A,7E13.5)", tag, v[1], v[2], v[3], v[4], v[5], v[6]);
}

std::string progress_text(std::string_view fmt, std::initializer_list<FARG> args) {
  std::string s = FORMAT(fmt, args);
  if (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}

// The failure-warnings scratch file, emptied for a new evaluation.
FILE* reopen_warnings(RUN_GROUP& run) {
  OPEN_RUN_FILE(run, F_FAIL_WARNINGS, "w+", true);
  return run.files.fp[F_FAIL_WARNINGS];
}

void close_warnings(RUN_GROUP& run) { CLOSE_RUN_FILE(run, F_FAIL_WARNINGS); }

// Copies the recorded warnings of one kind (three lines each) to the report
// and the runtime file.
void copy_warnings(RUN_GROUP& run, const char* kind) {
  FILE* f = run.files[F_FAIL_WARNINGS];
  if (!f || !FLUSH_RUN_FILE(run, F_FAIL_WARNINGS)) return;
  // What was written, no more.
  const long end = std::ftell(f);
  std::rewind(f);
  char line[3][258];
  auto get = [&](char* b) {
    if (end <= 0 || std::ftell(f) >= end || !std::fgets(b, 258, f)) return false;
    std::size_t n = std::strlen(b);
    while (n && (b[n - 1] == '\n' || b[n - 1] == '\r')) b[--n] = 0;
    return true;
  };
  while (get(line[0]) && get(line[1]) && get(line[2])) {
    if (!std::strstr(line[1], kind)) continue;
    for (FILE* out : {run.files[F_REPORT], run.files[F_RUNTIME]})
      if (out)
        for (auto& l : line) std::fprintf(out, "%s\n", l);
  }
}

}  // namespace

int PASSIVE_FORCE(RUN_GROUP& run, const VEC6& U, VEC6& P) {
  return run.store.piles.CAP_SPRINGS == 0 ? passive_load(run, U, P) : passive_springs(run, U, P);
}

int PASSIVE_STIFFNESS(RUN_GROUP& run, const VEC6& U_in, MAT6& K) {
  const VEC6 U = U_in;
  VEC6 step;
  STIFFNESS_STEPS(run, step);
  K = MAT6{};
  for (int j = 1; j <= 6; ++j) {
    VEC6 up = U, dn = U, Pp, Pm;
    up[j] += step[j];
    dn[j] -= step[j];
    int st = PASSIVE_FORCE(run, up, Pp);
    if (st == ST_OK) st = PASSIVE_FORCE(run, dn, Pm);
    if (st != ST_OK) return st;
    for (int r = 1; r <= 6; ++r) K[r][j] = (Pp[r] - Pm[r]) * 0.5 / step[j];
  }
  return ST_OK;
}

namespace {

// The 3D cap for the Newton solver: six degrees of freedom, the reaction of
// the piles (CAP_RESISTANCE and CAP_STIFFNESS act on the cap, so the
// reaction against the displacement is their negative) and the passive
// resistance of an embedded cap.
class CAP_MODEL_3D final : public CAP_MODEL_OF_RUN {
 public:
  CAP_MODEL_3D(RUN_GROUP& run, int kind) : CAP_MODEL_OF_RUN(run), kind_(kind) {}

  int begin_iteration(int step, double t, int iteration) override {
    ANALYSIS& an = run_.store.an;
    ++an.CAP_ITERATIONS_TOTAL;
    an.OUTCOME = 0;
    an.N_FAIL_BEARING = an.N_FAIL_PULLOUT = an.N_FAIL_TORSION = 0;
    const char* what = kind_ == 0 ? "LOAD CASE " : "LOAD COMB ";
    if (an.STIFF_PASS > 0)
      PROGRESS(run_, progress_text("('- ANALYSIS FOR ',A,I3,'/',I3,/,' DOF:',I3,'/',I3,' STEP:',I5,' TCUR:',F9.3,"
                                   "' ITERATION:',I5,/)",
                                   {what, an.CURRENT, an.COUNT, an.STIFF_DOF, an.STIFF_NDOF, step, t, iteration}));
    else
      PROGRESS(run_, progress_text("('- ANALYSIS FOR ',A,I3,'/',I3,/,' STEP:',I5,' TCUR:',F10.4,' ITERATION:',I5,/)",
                                   {what, an.CURRENT, an.COUNT, step, t, iteration}));
    return STOP_REQUESTED(run_) ? ST_STOPPED : ST_OK;
  }

  int evaluate(const CAP_VEC& U, double t, int, CAP_EVALUATION& e, CAP_EVAL& eval) override {
    STORE& s = run_.store;
    ANALYSIS& an = s.an;
    an.U = U;
    // Group reduction factors for the current direction of movement.
    if (s.ctl.SPACING_REDUCTION >= 1)
      if (const int st = UPDATE_GROUP_FACTORS_3D(run_); st != ST_OK) return st;
    // Resistance, recording the failures of this evaluation.
    an.WARN_RECORDING = 1;
    reopen_warnings(run_);
    an.NO_CLOSURE_SEEN = 0;
    VEC6 R{};
    int st = CAP_RESISTANCE(run_, an.U, R);
    an.WARN_RECORDING = 0;
    if (FILE* fw = run_.files[F_FAIL_WARNINGS]) std::fflush(fw);
    if (st != ST_OK) return st;
    // Why the base evaluation failed; the perturbed evaluations of the
    // stiffness do not change it.
    if (an.NO_CLOSURE_SEEN != 0) {
      an.OUTCOME = 1;  // 4 counts as 1
      eval = CAP_EVAL::NO_CLOSURE;
      return ST_OK;
    }
    // Load of this fraction, tangent stiffness, passive cap.
    VEC6& Q = s.loads.EQ_LOAD;
    for (int k = 1; k <= 6; ++k) Q[k] = t * an.TOTAL_LOAD[k];
    MAT6 K;
    if ((st = CAP_STIFFNESS(run_, an.U, K)) != ST_OK) return st;
    if (s.ctl.CAP_OPTION >= 1) {
      VEC6 Pc;
      MAT6 Kc;
      if ((st = PASSIVE_FORCE(run_, an.U, Pc)) != ST_OK) return st;
      if ((st = PASSIVE_STIFFNESS(run_, an.U, Kc)) != ST_OK) return st;
      for (int r = 1; r <= 6; ++r) {
        R[r] += Pc[r];
        for (int q = 1; q <= 6; ++q) K[r][q] += Kc[r][q];
      }
      an.PASSIVE_Y = std::fabs(Pc[2]);
      an.PASSIVE_Z = std::fabs(Pc[3]);
      an.PASSIVE_POS = std::fabs(Pc[2]) > 0.0 ? Pc[6] / Pc[2] : s.piles.PILE_X[s.piles.NPILES];
    }
    for (int r = 1; r <= 6; ++r) {
      e.L[r] = Q[r];
      e.R[r] = -R[r];
      for (int q = 1; q <= 6; ++q) e.K[r][q] = -K[r][q];
    }
    return ST_OK;
  }

  void displacement(const CAP_VEC& U) override { run_.store.an.U = U; }

  void tangent_steps(const CAP_VEC& steps) override { run_.store.an.TANGENT_STEP = steps; }

  void step_started(int step, double t, double dt) override {
    ANALYSIS& an = run_.store.an;
    an.TCUR = t;
    if (FILE* rt = run_.files[F_RUNTIME]) {
      WRITE_F(rt, "(5X,'STEP ',I5,', TCUR ',F10.4,', DTCUR ',F10.4)", step, t, dt);
      COMMIT_RUNTIME(run_);
    }
    an.CAP_ITERATIONS = 0;
  }

  // The trace and the kept tangent are in the sign of CAP_STIFFNESS.
  void before_solve(int iteration, const CAP_EVALUATION& e) override {
    MAT6 K;
    for (int r = 1; r <= 6; ++r)
      for (int q = 1; q <= 6; ++q) K[r][q] = -e.K[r][q];
    K[0] = std::array<double, 7>{};
    for (int r = 1; r <= 6; ++r) K[r][0] = 0.0;
    if (FILE* trace = run_.files[F_CAP_TRACE]) {
      std::fputc('\n', trace);
      WRITE_LIST(trace, iteration);
      for (int row = 1; row <= 6; ++row)
        WRITE_F(trace, "('SS  ',I1,7E13.5)", row, K[row][1], K[row][2], K[row][3], K[row][4], K[row][5], K[row][6]);
    }
    run_.store.an.LAST_K = K;  // the tangent before its inversion, for the stiffness passes
  }

  void singular() override {
    if (FILE* rep = run_.files[F_REPORT])
      WRITE_F(rep, "(5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO')");
    if (FILE* rt = run_.files[F_RUNTIME]) {
      WRITE_F(rt, "(/,/,5X,'** WARNING **  ','DETERMINANT OF STIFFNESS MATRIX IS ZERO')");
      COMMIT_RUNTIME(run_);
    }
    run_.store.an.OUTCOME = 2;
  }

  void corrected(int iteration, const CAP_VEC& dU, const CAP_VEC& r, const CAP_VEC& dU_step, const CAP_VEC& U,
                 const CAP_EVALUATION& e, const CAP_NORMS& m) override {
    if (FILE* trace = run_.files[F_CAP_TRACE]) {
      VEC6 r3, R3;
      for (int k = 0; k <= 6; ++k) {
        r3[k] = -r[k];
        R3[k] = -e.R[k];
      }
      trace_row(trace, "DDV  ", dU);
      trace_row(trace, "DFV  ", r3);
      trace_row(trace, "UDV  ", dU_step);
      trace_row(trace, "DV  ", U);
      trace_row(trace, "FV  ", e.L);
      trace_row(trace, "RV  ", R3);
    }
    if (FILE* rt = run_.files[F_RUNTIME]) {
      WRITE_F(rt, "(5X,'ITERATION ',I4)", iteration);
      COMMIT_RUNTIME(run_);
      WRITE_F(rt, "(5X,'          ',4X,'- ErrDsp ',E13.5,', IncDsp ',E13.5,', TotDsp ',E13.5)", m.ErrDsp, m.IncDsp,
              m.TotDsp);
      WRITE_F(rt, "(5X,'          ',4X,'- ErrRot ',E13.5,', IncRot ',E13.5,', TotRot ',E13.5)", m.ErrRot, m.IncRot,
              m.TotRot);
      if (run_.store.an.cur.USE_ALT_TOL == 1)
        WRITE_F(rt, "(5X,'          ',4X,'- MaxDsp ',E13.5,', MaxRot ',E13.5)", m.MaxDsp, m.MaxRot);
    }
  }

  void step_converged(double t, const CAP_VEC& U) override {
    ANALYSIS& an = run_.store.an;
    an.FRACTION = t;
    VEC6 q;
    for (int k = 1; k <= 6; ++k) q[k] = t * an.TOTAL_LOAD[k];
    RESULTS_STEP(run_, t, &q[1], &U[1], 6);
  }

 private:
  int kind_;
};

CAP_SETTINGS settings_3d(const STORE& store) {
  CAP_SETTINGS s = CAP_SETTINGS_OF_RUN(store, 6);
  s.rotation = {0, 0, 0, 0, 1, 1, 1};
  const double minimum = store.an.cur.MIN_INCREMENT;
  s.min_increment = minimum > 0.0 ? minimum : 1.0E-6;
  s.floor = 1.0E-12;
  s.late_from = 41;
  s.late_floor = 1.0E-8;
  return s;
}

}  // namespace

int CAP_SOLVE_3D(RUN_GROUP& run, int kind, int& flag, VEC6& load_out, VEC6& disp_out) {
  STORE& s = run.store;
  ANALYSIS& an = s.an;
  VEC6& Q = s.loads.EQ_LOAD;
  FILE* rep = run.files[F_REPORT];
  FILE* rt = run.files[F_RUNTIME];
  flag = s.py.PY_PHASE;
  // The piles start this analysis from the subgrade modulus, as the first.
  PILES_FORGET_STATES(run);
  // A flexible cap: the plate model takes the load in place of the rigid-cap
  // iteration (FLEX_CAP 2 only writes the plate model files of the load).
  if (s.ctl.FLEX_CAP > 0) {
    if (s.ctl.FLEX_CAP == 2) return SLAB_GENERATE(run);
    SLAB_PILE_LINK piles = SLAB_PILES_OF(run);
    const int st = FLEX_CAP_SOLVE(run, piles, kind + 1, an.PRINTED);
    ++an.PRINTED;
    return st;
  }

  // Set-up.
  an.OUTCOME = 0;
  an.N_FAIL_BEARING = an.N_FAIL_PULLOUT = an.N_FAIL_TORSION = 0;
  an.TOTAL_LOAD = Q;
  an.FRACTION = 0.0;
  an.CAP_ITERATIONS = 0;
  an.CAP_ITERATIONS_TOTAL = 0;
  an.U = VEC6{};
  RESULTS_STEPS_CLEAR(run);
  if (rt) {
    WRITE_F(rt, "(/,'     GLOBAL ITERATIONS')");
    COMMIT_RUNTIME(run);
  }
  // The pile tolerance of the cap solution holds for its printing pass and
  // ends with it.
  struct PILE_TOL_SCOPE {
    ANALYSIS& an;
    ~PILE_TOL_SCOPE() {
      an.PILE_TOL_EFFECTIVE = 0.0;
      an.TANGENT_STEP = VEC6{};
    }
  } pile_tol_scope{an};
  an.PILE_TOL_EFFECTIVE = 0.0;
  CAP_MODEL_3D model(run, kind);
  const CAP_OUTCOME out = CAP_NEWTON(settings_3d(s), model);
  an.PILE_TOL_USED = out.pile_tol_used;
  an.PILE_TOL_EFFECTIVE = out.pile_tol_used;
  if (out.stop == CAP_STOP::STATUS) {
    close_warnings(run);
    load_out = Q;
    disp_out = an.U;
    return out.status;
  }
  // A tangent that turns singular after converged steps: the foundation has
  // no stiffness left for more load; the results are those of the last
  // converged fraction (a first step that is singular stays a failure).
  if (an.OUTCOME == 2 && out.steps > 0 && an.STIFF_MODE == 0 && an.STIFF_PASS == 0) an.OUTCOME = 0;
  // So does a pile solution that stops closing while the cap runs away under
  // more load than the converged steps carried.
  if (an.OUTCOME == 1 && out.steps > 0 && out.runaway && an.STIFF_MODE == 0 && an.STIFF_PASS == 0) an.OUTCOME = 0;
  const VEC6 U_start = out.U;

  // General warnings of the pile failures of the last evaluation.
  struct KIND {
    int count;
    const char *head, *l2, *l3, *tag;
  };
  const KIND kinds[3] = {
      {an.N_FAIL_BEARING, "SOME PILES, MAY FAIL IN BEARING!", "AXIAL DISPLACEMENT ESTIMATED IS LARGER THAN",
       "MAXIMUM DISPLACEMENT DEFINED IN AXIAL LOAD-DISPLACEMENT CURVE", "BEARING"},
      {an.N_FAIL_PULLOUT, "SOME PILES, MAY FAIL IN PULL OUT!", "AXIAL DISPLACEMENT ESTIMATED IS SMALLER THAN",
       "MINIMUM DISPLACEMENT DEFINED IN AXIAL LOAD-DISPLACEMENT CURVE", "PULL OUT"},
      {an.N_FAIL_TORSION, "SOME PILES, MAY FAIL IN TORSION!", "TORSIONAL ROTATION ESTIMATED IS LARGER/SMALLER",
       "THAN MAXIMUM/MINIMUM ROTATION DEFINED IN TORQUE-ROTATION CURVE", "TORSION"},
  };
  bool any = false;
  for (const KIND& k : kinds) {
    if (k.count <= 0) continue;
    any = true;
    if (rep) WRITE_F(rep, "(/,5X,'** WARNING **  ',A,/,5X,15X,A,/,5X,15X,A)", k.head, k.l2, k.l3);
    if (rt) WRITE_F(rt, "(/,5X,'** WARNING **  ',A)", k.head);
  }
  if (any && an.OUTCOME != 1 && an.OUTCOME != 2) an.OUTCOME = 3;
  // The recorded warnings of the last evaluation, bearing, pull-out, torsion.
  if (an.OUTCOME == 3)
    for (const KIND& k : kinds) copy_warnings(run, k.tag);
  close_warnings(run);
  COMMIT_RUNTIME(run);
  CAP_REPORT_OUTCOME(run, kind, out);

  // The last converged fraction and its displacement.
  for (int k = 1; k <= 6; ++k) Q[k] = an.FRACTION * an.TOTAL_LOAD[k];
  an.U = U_start;
  FILE* cr = run.files[F_CASE_RESULTS];
  const char* failure = an.OUTCOME == 1   ? "    6 NO CONVERGENCE ON PILES   "
                        : an.OUTCOME == 2 ? "    7 SINGULAR STIFFNESS MATRIX "
                        : an.FRACTION <= 0.0 ? "    3 NO CONVERGENCE ON PILE CAP"
                                             : nullptr;
  int st = ST_OK;
  if (an.STIFF_MODE == 2) {
    FLEXIBILITY_RECORDS(run, failure, Q, an.U);
  } else if (an.STIFF_MODE == 1) {
    st = TARGET_MODE_END(run, failure, Q, an.U, an.LAST_K, 6);
  } else if (failure) {
    if (cr && an.STIFF_PASS == 0) WRITE_F(cr, "(A)", failure);
    if (an.STIFF_PASS == 0) RESULTS_ANALYSIS(run, failure[4] - '0', an.FRACTION, &Q[1], &an.U[1], 6);
  } else if (an.STIFF_PASS == 0) {
    st = RESULTS_REPORT(run);
  }
  an.PASS_FLAG = 0;
  load_out = Q;
  disp_out = an.U;
  return st;
}

}  // namespace kestra
