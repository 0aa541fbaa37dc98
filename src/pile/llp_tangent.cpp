// Linearised lateral head stiffness of a pile at its converged two-plane
// solution (see llp_tangent.h).
#include "pile/llp_tangent.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/kinematics.h"
#include "pile/llp_core.h"
#include "soil/generate_py.h"
#include "soil/input_py.h"

namespace kestra {

namespace {

// Relative size of the deflection step of the curve differences.
constexpr double CURVE_STEP = 1.0e-6;

// Deflection of node e relative to the soil, as a vector in the two planes.
void relative(const PILE_WORK& w, int e, bool moving, double& dy, double& dz) {
  dy = w.Y[e];
  dz = w.Z[e];
  if (moving) {
    dy -= w.SOIL_MOVE_Y[e];
    dz -= w.SOIL_MOVE_Z[e];
  }
}

// One walk of the p-y evaluation with every node moved along its own
// direction to the relative deflection r_of(e); P receives the reaction
// E r of every node, R the deflection used. The walk starts from the
// carried values kept in t.
template <class SIZE>
bool walk(RUN_PILE& run, PILE_WORK& w, LLP_TANGENT_WORK& t, bool input_py, bool moving, SIZE&& r_of,
          NODE_VALUES& P, NODE_VALUES& R) {
  *w.RUNNING = t.running;
  for (int m = 0; m <= w.N; ++m) {
    const int e = NODE(m);
    double dy, dz;
    relative(w, e, moving, dy, dz);
    const double r = VECTOR_LENGTH(dy, dz);
    const double ny = r > 0.0 ? dy / r : 1.0, nz = r > 0.0 ? dz / r : 0.0;
    const double size = r_of(r);
    R[e] = size;
    const double sy = moving ? w.SOIL_MOVE_Y[e] : 0.0, sz = moving ? w.SOIL_MOVE_Z[e] : 0.0;
    w.DEFL_Y[e] = sy + ny * size;
    w.DEFL_Z[e] = sz + nz * size;
    w.DEFL[e] = VECTOR_LENGTH(w.DEFL_Y[e], w.DEFL_Z[e]);
  }
  const int st = input_py ? INPUT_PY_EVALUATE(run, w) : GENERATE_PY(run, w);
  if (st != ST_OK) return false;
  for (int m = 0; m <= w.N; ++m) P[NODE(m)] = w.ESOIL[NODE(m)] * R[NODE(m)];
  return true;
}

// 2x2 blocks of the coupled system, row-major.
using M2 = LLP_BLOCK;

M2 mul(const M2& a, const M2& b) {
  return {a[0] * b[0] + a[1] * b[2], a[0] * b[1] + a[1] * b[3], a[2] * b[0] + a[3] * b[2], a[2] * b[1] + a[3] * b[3]};
}
M2 diag(double y, double z) { return {y, 0.0, 0.0, z}; }

// The row coefficients of node entry e of plane p (llp::ELIMINATE): a at
// e-2, b at e-1, c at e, d at e+1 and R(e+1) at e+2.
struct ROW {
  double a, b, c, d, e;
};
ROW row(const LLP_PLANE& p, int e, double h2) {
  const NODE_VALUES& R = p.EI;
  const NODE_VALUES& Q = p.PX;
  return {R[e - 1], -2.0 * R[e - 1] - 2.0 * R[e] + Q[e] * h2, R[e - 1] + 4.0 * R[e] + R[e + 1] - 2.0 * Q[e] * h2,
          -2.0 * R[e] - 2.0 * R[e + 1] + Q[e] * h2, R[e + 1]};
}

// The head rows of a plane: node -1 carries the connection, node 0 is
// held; the constant terms for a unit head deflection (0) and a unit head
// rotation (1) are kept, the two differing in nothing else.
void head_rows(LLP_TANGENT_PLANE& pl, int connection, double spring, double h) {
  LLP_PLANE& p = pl.plane;
  llp::HEAD_ROWS(p, connection, 0.0, 1.0, spring, h, -1.0);
  pl.top[1] = p.REC_C[NODE(-1)];
  pl.head[1] = p.REC_C[NODE(0)];
  llp::HEAD_ROWS(p, connection, 1.0, 0.0, spring, h, -1.0);
  pl.top[0] = p.REC_C[NODE(-1)];
  pl.head[0] = p.REC_C[NODE(0)];
}

// Elimination of the coupled system head to tip, rows 1..N+1, into
// Y(m) = C(m) + B(m) Y(m+1) + D(m) Y(m+2) with 2x2 blocks B and D (the
// scalar recursion of llp::ELIMINATE with the soil's 2x2 tangent on the
// diagonal). Keeps the multiplier and -1/pivot block of every row, so that
// a right-hand side needs one more sweep. False on a pivot block that is
// not positive (a diagonal entry or determinant not above zero).
bool factor(LLP_TANGENT_WORK& t, int N, double h) {
  const double h2 = h * h, h4 = h2 * h2;
  const LLP_PLANE &py = t.y.plane, &pz = t.z.plane;
  for (int e = 1; e <= NODE(0); ++e) t.B[e] = t.D[e] = M2{};
  t.D[NODE(-1)] = diag(py.REC_D[NODE(-1)], pz.REC_D[NODE(-1)]);
  for (int m = 1; m <= N + 1; ++m) {
    const int e = NODE(m);
    const ROW ry = row(py, e, h2), rz = row(pz, e, h2);
    const M2 A = diag(ry.a, rz.a);
    M2 M = mul(A, t.B[e - 2]);
    M[0] += ry.b;
    M[3] += rz.b;
    const M2 AD = mul(A, t.D[e - 2]), MB = mul(M, t.B[e - 1]);
    M2 den;
    for (int k = 0; k < 4; ++k) den[k] = AD[k] + MB[k];
    den[0] += ry.c + t.K_YY[e] * h4;
    den[3] += rz.c + t.K_ZZ[e] * h4;
    den[1] += t.K_YZ[e] * h4;
    den[2] += t.K_YZ[e] * h4;
    const double det = den[0] * den[3] - den[1] * den[2];
    if (!(den[0] > 0.0) || !(den[3] > 0.0) || !(det > 0.0) || !std::isfinite(det)) return false;
    const M2 T = {-den[3] / det, den[1] / det, den[2] / det, -den[0] / det};  // -den^-1
    M2 MD = mul(M, t.D[e - 1]);
    MD[0] += ry.d;
    MD[3] += rz.d;
    t.B[e] = mul(T, MD);
    t.D[e] = mul(T, diag(ry.e, rz.e));
    t.MULT[e] = M;
    t.PIVOT[e] = T;
  }
  return true;
}

// Solves a x = b (4x4) by elimination with partial pivoting; false when
// singular.
bool solve4(double a[4][4], double b[4], double x[4]) {
  for (int c = 0; c < 4; ++c) {
    int piv = c;
    for (int r = c + 1; r < 4; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    if (!(std::fabs(a[piv][c]) > 0.0)) return false;
    if (piv != c) {
      for (int k = 0; k < 4; ++k) std::swap(a[c][k], a[piv][k]);
      std::swap(b[c], b[piv]);
    }
    for (int r = c + 1; r < 4; ++r) {
      const double f = a[r][c] / a[c][c];
      for (int k = c; k < 4; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (int r = 3; r >= 0; --r) {
    double v = b[r];
    for (int k = r + 1; k < 4; ++k) v -= a[r][k] * x[k];
    x[r] = v / a[r][r];
  }
  return true;
}

// An entry near the tip as c + G (X, W), X = Y(N+1), W = Y(N+2).
struct AFFINE {
  double c[2] = {0.0, 0.0};
  double G[2][4] = {{0.0, 0.0, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
};
// Y = C + P u + Q v, u and v affine.
AFFINE combine(const double C[2], const M2& P, const AFFINE& u, const M2& Q, const AFFINE& v) {
  AFFINE r;
  for (int i = 0; i < 2; ++i) {
    r.c[i] = C[i] + P[2 * i] * u.c[0] + P[2 * i + 1] * u.c[1] + Q[2 * i] * v.c[0] + Q[2 * i + 1] * v.c[1];
    for (int k = 0; k < 4; ++k)
      r.G[i][k] = P[2 * i] * u.G[0][k] + P[2 * i + 1] * u.G[1][k] + Q[2 * i] * v.G[0][k] + Q[2 * i + 1] * v.G[1][k];
  }
  return r;
}

// One unit case: deflection (dof 0) or rotation (dof 1) of the head of
// plane b, the other head held. Sweeps the right-hand side, closes the tip
// (zero moment and shear in each plane, as llp::SOLVE_BACK) and
// substitutes back into t.y.D and t.z.D. False on a tip closure that
// cannot be solved.
bool unit_case(LLP_TANGENT_WORK& t, int b, int dof, int N, double h) {
  NODE_VALUES &CY = t.y.C, &CZ = t.z.C;
  CY.fill(0.0);
  CZ.fill(0.0);
  LLP_TANGENT_PLANE& driven = b == 0 ? t.y : t.z;
  NODE_VALUES& C_driven = b == 0 ? CY : CZ;
  C_driven[NODE(-1)] = driven.top[dof];
  C_driven[NODE(0)] = driven.head[dof];
  for (int m = 1; m <= N + 1; ++m) {
    const int e = NODE(m);
    const double ry_a = t.y.plane.EI[e - 1], rz_a = t.z.plane.EI[e - 1];
    const M2& M = t.MULT[e];
    const double v0 = M[0] * CY[e - 1] + M[1] * CZ[e - 1] + ry_a * CY[e - 2];
    const double v1 = M[2] * CY[e - 1] + M[3] * CZ[e - 1] + rz_a * CZ[e - 2];
    const M2& T = t.PIVOT[e];
    CY[e] = T[0] * v0 + T[1] * v1;
    CZ[e] = T[2] * v0 + T[3] * v1;
  }

  // Tip closure.
  const int n = NODE(N);
  AFFINE X, W;
  X.G[0][0] = X.G[1][1] = 1.0;
  W.G[0][2] = W.G[1][3] = 1.0;
  auto C_of = [&](int e, double c[2]) {
    c[0] = CY[e];
    c[1] = CZ[e];
  };
  double c[2];
  C_of(n, c);
  const AFFINE Yn = combine(c, t.B[n], X, t.D[n], W);
  C_of(n - 1, c);
  const AFFINE Yn1 = combine(c, t.B[n - 1], Yn, t.D[n - 1], X);
  C_of(n - 2, c);
  const AFFINE Yn2 = combine(c, t.B[n - 2], Yn1, t.D[n - 2], Yn);
  double A[4][4] = {}, rhs[4] = {}, x[4] = {};
  for (int p = 0; p < 2; ++p) {
    const LLP_PLANE& pl = p == 0 ? t.y.plane : t.z.plane;
    const double R = pl.EI[n];
    double* moment = A[2 * p];
    double* shear = A[2 * p + 1];
    if (R == 0.0) {  // no closure: the entries below the tip stay 0
      moment[p] = 1.0;
      shear[2 + p] = 1.0;
      continue;
    }
    const double q = pl.PX[n] * h * h / R;
    for (int k = 0; k < 4; ++k) {
      moment[k] = Yn1.G[p][k] - 2.0 * Yn.G[p][k] + X.G[p][k];
      shear[k] = W.G[p][k] - 2.0 * X.G[p][k] + 2.0 * Yn1.G[p][k] - Yn2.G[p][k] + q * (X.G[p][k] - Yn1.G[p][k]);
    }
    rhs[2 * p] = -(Yn1.c[p] - 2.0 * Yn.c[p]);
    rhs[2 * p + 1] = -(2.0 * Yn1.c[p] - Yn2.c[p] - q * Yn1.c[p]);
  }
  if (!solve4(A, rhs, x)) return false;

  NODE_VALUES &DY = t.y.D, &DZ = t.z.D;
  DY[n + 1] = x[0];
  DZ[n + 1] = x[1];
  DY[n + 2] = x[2];
  DZ[n + 2] = x[3];
  DY[n + 3] = DZ[n + 3] = 0.0;
  for (int e = n; e >= 1; --e) {
    const M2 &B = t.B[e], &D = t.D[e];
    DY[e] = CY[e] + B[0] * DY[e + 1] + B[1] * DZ[e + 1] + D[0] * DY[e + 2] + D[1] * DZ[e + 2];
    DZ[e] = CZ[e] + B[2] * DY[e + 1] + B[3] * DZ[e + 1] + D[2] * DY[e + 2] + D[3] * DZ[e + 2];
  }
  return true;
}

// Head force and moment of plane a (1: z) of the unit case in t.y.D, t.z.D.
void head_forces(const LLP_TANGENT_WORK& t, int a, int N, double h, double& V, double& M) {
  const LLP_TANGENT_PLANE& own = a == 0 ? t.y : t.z;
  const LLP_TANGENT_PLANE& other = a == 0 ? t.z : t.y;
  const NODE_VALUES& k = a == 0 ? t.K_YY : t.K_ZZ;
  V = 0.0;
  for (int m = 0; m <= N; ++m) {
    const int e = NODE(m);
    const double weight = (m == 0 || m == N) ? 0.5 : 1.0;
    V += weight * h * (k[e] * own.D[e] + t.K_YZ[e] * other.D[e]);
  }
  const int head = NODE(0);
  M = -own.plane.EI[head] * (own.D[head - 1] - 2.0 * own.D[head] + own.D[head + 1]) / (h * h);
}

}  // namespace

bool LLP_BIAXIAL_TANGENT(RUN_PILE& run, PILE_WORK& w, LLP_TANGENT_WORK& t, int g, double step_floor,
                         LLP_HEAD_TANGENT& out) {
  out = LLP_HEAD_TANGENT{};
  const PILE_MODEL& s = run.store;
  const int N = w.N;
  const double h = w.h;
  if (w.RUNNING == nullptr || w.group != g || N < 1 || N > MAX_INCREMENTS || !(h > 0.0)) return false;
  const bool input_py = USES_INPUT_PY(s, g);
  const bool moving = s.soil.NSMPTS > 0;

  // Keep what the walks overwrite.
  t.DEFL = w.DEFL;
  t.DEFL_Y = w.DEFL_Y;
  t.DEFL_Z = w.DEFL_Z;
  t.ESOIL = w.ESOIL;
  t.PSOIL = w.PSOIL;
  t.PMOVE = w.PMOVE;
  t.PUSUM = w.PUSUM;
  t.CAP_P = w.CAP_P;
  t.PY_BEYOND_CURVES = w.PY_BEYOND_CURVES;
  t.running = *w.RUNNING;

  bool ok;
  {
    // Whatever the walks write (a warning at a deflection the pile does not
    // have) is dropped with the scratch of the discarding sink.
    const PILE_SINK_SCOPE scope(t.discard);
    const double floor = step_floor > 0.0 ? step_floor : 0.0;
    ok = walk(run, w, t, input_py, moving, [&](double r) { return r + std::max(CURVE_STEP * r, floor); }, t.P_UP,
              t.R_UP) &&
         walk(run, w, t, input_py, moving,
              [&](double r) { return std::max(r - std::max(CURVE_STEP * r, floor), 0.0); }, t.P_DN, t.R_DN);
  }
  REWIND_SINK(t.discard);
  t.discard.has_reported = false;
  t.discard.reported = ST_OK;
  t.discard.error_text.clear();

  w.DEFL = t.DEFL;
  w.DEFL_Y = t.DEFL_Y;
  w.DEFL_Z = t.DEFL_Z;
  w.ESOIL = t.ESOIL;
  w.PSOIL = t.PSOIL;
  w.PMOVE = t.PMOVE;
  w.PUSUM = t.PUSUM;
  w.CAP_P = t.CAP_P;
  w.PY_BEYOND_CURVES = t.PY_BEYOND_CURVES;
  *w.RUNNING = t.running;
  if (!ok) return false;

  // Tangent of the reaction E(r) d: along the node's own direction the
  // slope of its curve, across it the secant of the solution.
  t.K_YY = w.ESOIL;
  t.K_ZZ = w.ESOIL;
  t.K_YZ.fill(0.0);
  for (int m = 0; m <= N; ++m) {
    const int e = NODE(m);
    const double span = t.R_UP[e] - t.R_DN[e];
    const double slope = span > 0.0 ? (t.P_UP[e] - t.P_DN[e]) / span : w.ESOIL[e];
    if (!std::isfinite(slope)) return false;
    double dy, dz;
    relative(w, e, moving, dy, dz);
    const double r = VECTOR_LENGTH(dy, dz);
    if (!(r > 0.0)) {
      t.K_YY[e] = t.K_ZZ[e] = slope;
      continue;
    }
    const double cy = dy / r, cz = dz / r;
    const double secant = w.ESOIL[e];
    t.K_YY[e] = slope * cy * cy + secant * cz * cz;
    t.K_ZZ[e] = slope * cz * cz + secant * cy * cy;
    t.K_YZ[e] = (slope - secant) * cy * cz;
  }

  t.y.plane.EI = w.PLANE_Y.EI;
  t.y.plane.PX = w.PLANE_Y.PX;
  t.z.plane.EI = w.PLANE_Z.EI;
  t.z.plane.PX = w.PLANE_Z.PX;
  head_rows(t.y, s.piles.CONNECTY[g], s.piles.SPY[g], h);
  head_rows(t.z, s.piles.CONNECTZ[g], s.piles.SPZ[g], h);
  if (!factor(t, N, h)) return false;
  for (int b = 0; b < 2; ++b)
    for (int dof = 0; dof < 2; ++dof) {
      if (!unit_case(t, b, dof, N, h)) return false;
      t.UNIT_Y[b][dof] = t.y.D;
      t.UNIT_Z[b][dof] = t.z.D;
      for (int a = 0; a < 2; ++a) {
        double V = 0.0, M = 0.0;
        head_forces(t, a, N, h, V, M);
        if (!std::isfinite(V) || !std::isfinite(M)) return false;
        (dof == 0 ? out.V_y : out.V_t)[a][b] = V;
        (dof == 0 ? out.M_y : out.M_t)[a][b] = M;
      }
    }
  return true;
}

}  // namespace kestra
