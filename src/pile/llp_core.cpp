/*
 * Builds and solves the finite-difference beam-column equations of a laterally loaded pile in one
 * or two bending planes, then derives slope, moment, shear and soil reaction from the deflections.
 * A solve runs HEAD_ROWS, then PREPARE_ROWS, then an elimination, then a back substitution. The
 * elimination leaves each row as y(e) = C + B y(e+1) + D y(e+2) in REC_B, REC_C and REC_D, and the
 * back substitution reads them from the tip upward. YPREV holds the previous deflections for
 * CLOSED. The remaining helpers lay out nodes, cache section values per node, fill rigidities,
 * axial forces and loads, and write the warnings.
 */
#include "pile/llp_core.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "soil/section_value.h"
#include "soil/generate_py.h"
#include "soil/input_py.h"
#include "pile/run_pile.h"

namespace kestra::llp {

void HEAD_ROWS(LLP_PLANE& p, int connection, double yt, double theta, double K, double h,
               double s) {
  // Entries 1 and 2 get all-zero rows, so back substitution always yields 0 there.
  for (int e = 1; e <= 2; ++e) p.REC_B[e] = p.REC_C[e] = p.REC_D[e] = 0.0;
  const int head = NODE(0), top = NODE(-1);
  // With B = D = 0 the head row gives y(0) = yt whatever the nodes below hold.
  p.REC_B[head] = 0.0;
  p.REC_C[head] = yt;
  p.REC_D[head] = 0.0;

  const double ei0 = p.EI[head];
  const double den = K * h + 2.0 * ei0;
  // A RES row with den = 0 would divide by zero. Note that K = 0 gives den = 2 EI0, so the RES
  // rows become C = 2yt and D = -1, the same as PIN. EI0 = 0 gives C = -2shθ and D = 1, the same
  // as FIX.
  if (connection == RES && den == 0.0) connection = PIN;
  p.REC_B[top] = 0.0;
  switch (connection) {
    case FIX:  // (y(1) - y(-1)) / 2h = s*theta
      // Rearranged as y(-1) = y(1) - 2hsθ. For example, h = 0.5, s = 1 and θ = 0.01 give C = -0.01
      // and D = 1.
      p.REC_C[top] = -s * 2.0 * h * theta;
      p.REC_D[top] = 1.0;
      break;
    case RES:  // EI0 y''(0) = K (y'(0) - s*theta)
      p.REC_C[top] = (4.0 * ei0 * yt - s * 2.0 * K * h * h * theta) / den;
      p.REC_D[top] = (K * h - 2.0 * ei0) / den;
      break;
    default:  // y(-1) - 2y(0) + y(1) = 0
      p.REC_C[top] = 2.0 * yt;
      p.REC_D[top] = -1.0;
      break;
  }
}

// Must run again whenever EI, PX or WLOAD change, because the ELIMINATION rows read ROW_* and
// never recompute them.
void PREPARE_ROWS(LLP_PLANE& p, int N, double h) {
  const double h2 = h * h, h4 = h2 * h2;
  const NODE_VALUES& R = p.EI;
  const NODE_VALUES& Q = p.PX;
  for (int m = 1; m <= N + 1; ++m) {
    const int e = NODE(m);
    // The y(m-2) coefficient R(m-1) and the y(m+2) coefficient R(m+1) are not stored; ELIMINATION
    // reads them straight from EI.
    p.ROW_B[e] = -2.0 * R[e - 1] - 2.0 * R[e] + Q[e] * h2;
    p.ROW_C[e] = R[e - 1] + 4.0 * R[e] + R[e + 1] - 2.0 * Q[e] * h2;
    p.ROW_D[e] = -2.0 * R[e] - 2.0 * R[e + 1] + Q[e] * h2;
    // The soil term k h^4 is left out here and added to ROW_C in each elimination, so one
    // preparation serves every iteration that changes only the moduli.
    p.ROW_F[e] = p.WLOAD[e] * h4;
  }
}

namespace {

// The forward elimination of one plane, row by row: the recursion's values
// of the row above are carried from row to row instead of read back from
// the arrays (those of the row two above, stored a row earlier, are read),
// with the same operations in the same order.
struct ELIMINATION {
  LLP_PLANE& p;
  // Initialised from node 0, which HEAD_ROWS must already have filled; the first row reads node -1
  // from the arrays.
  double b1, d1, c1;  // REC_B, REC_D, REC_C of row e-1
  explicit ELIMINATION(LLP_PLANE& plane)
      : p(plane), b1(plane.REC_B[NODE(1) - 1]), d1(plane.REC_D[NODE(1) - 1]), c1(plane.REC_C[NODE(1) - 1]) {}
  void row(int e, double soil) {
    const double b2 = p.REC_B[e - 2], d2 = p.REC_D[e - 2], c2 = p.REC_C[e - 2];
    const double a = p.EI[e - 1];
    const double b = p.ROW_B[e];
    const double c = p.ROW_C[e] + soil;
    const double d = p.ROW_D[e];
    const double f = p.ROW_F[e];
    // The row is reduced by substituting y(e-2) and y(e-1) from the two rows above. The y(e-1)
    // coefficient becomes M, and den becomes the collected y(e) coefficient c + a D2 + M B1.
    const double M = b + a * b2;
    const double den = c + a * d2 + M * b1;
    double t;
    // A zero pivot gives t = 0, which zeroes B, C and D. Back substitution then sets that node's
    // deflection to 0 instead of dividing by zero.
    if (den == 0.0) [[unlikely]]
      t = 0.0;
    else
      t = -1.0 / den;
    const double D = t * p.EI[e + 1];
    const double B = t * (d + M * d1);
    // The constant term is the right side f minus what the substituted rows carry, and it is
    // negated through t.
    const double C = t * (M * c1 + a * c2 - f);
    p.REC_D[e] = D;
    p.REC_B[e] = B;
    p.REC_C[e] = C;
    b1 = B;
    d1 = D;
    c1 = C;
  }
};

// The tip closure of one plane (see SOLVE_BACK): y(N+1), y(N+2) and the
// zeros below.
void close_tip(const LLP_PLANE& p, NODE_VALUES& y, int N, double h) {
  const int n = NODE(N);
  const NODE_VALUES &B = p.REC_B, &C = p.REC_C, &D = p.REC_D;
  const double R = p.EI[n];
  // y(N+3) is always 0, and y(N+1) and y(N+2) stay 0 when EI at the tip or the determinant is
  // zero.
  y[n + 1] = y[n + 2] = y[n + 3] = 0.0;
  if (R != 0.0) {
    // kappa is Q h^2/R - 2, the y(N+1) coefficient of the shear condition.
    const double kappa = (p.PX[n] * h * h - 2.0 * R) / R;
    const double L = kappa + B[n - 2];
    const double delta = B[n - 1] - 2.0;
    const double S = L * (B[n - 1] * B[n] + D[n - 1]) + D[n - 2] * B[n] - kappa;
    const double V = L * B[n - 1] * D[n] + D[n - 2] * D[n] - 1.0;
    const double W = D[n - 1] + B[n] * delta + 1.0;
    const double X = D[n] * delta;
    // Substituting the tip rows turns the moment condition into W y(N+1) + X y(N+2) + Z = 0. The
    // shear condition becomes S y(N+1) + V y(N+2) + T = 0 in the same way.
    const double Z = C[n - 1] + C[n] * delta;
    const double T = C[n - 2] + L * (C[n - 1] + B[n - 1] * C[n]) + C[n] * D[n - 2];
    // Cramer's rule on the two conditions gives y(N+1) and y(N+2).
    const double det = V * W - S * X;
    if (det != 0.0) {
      y[n + 1] = (X * T - V * Z) / det;
      y[n + 2] = (S * Z - W * T) / det;
    }
  }
}

}  // namespace

void ELIMINATE_PREPARED(LLP_PLANE& p, const NODE_VALUES& esoil, int N, double h) {
  const double h2 = h * h, h4 = h2 * h2;
  ELIMINATION x(p);
  for (int m = 1; m <= N + 1; ++m) {
    const int e = NODE(m);
    // Both this and the pair version scale the soil modulus by h^4, to match ROW_F = w h^4.
    x.row(e, esoil[e] * h4);
  }
}

void ELIMINATE_PREPARED_PAIR(LLP_PLANE& py, LLP_PLANE& pz, const NODE_VALUES& esoil, int N, double h) {
  const double h2 = h * h, h4 = h2 * h2;
  ELIMINATION y(py), z(pz);
  for (int m = 1; m <= N + 1; ++m) {
    const int e = NODE(m);
    const double soil = esoil[e] * h4;
    y.row(e, soil);
    z.row(e, soil);
  }
}

void ELIMINATE(LLP_PLANE& p, const NODE_VALUES& esoil, int N, double h) {
  PREPARE_ROWS(p, N, h);
  ELIMINATE_PREPARED(p, esoil, N, h);
}

void SOLVE_BACK(LLP_PLANE& p, NODE_VALUES& y, int N, double h) {
  // The copy must precede the overwrite below, because CLOSED compares YPREV with the new y.
  for (int m = 0; m <= N; ++m) p.YPREV[NODE(m)] = y[NODE(m)];

  // Tip: zero moment y(N-1) - 2y(N) + y(N+1) = 0 and zero shear
  // y(N+2) - 2y(N+1) + 2y(N-1) - y(N-2) + (Q h^2/R)(y(N+1) - y(N-1)) = 0.
  close_tip(p, y, N, h);
  const NODE_VALUES &B = p.REC_B, &C = p.REC_C, &D = p.REC_D;
  double y1 = y[NODE(N) + 1], y2 = y[NODE(N) + 2];
  // Runs down to entry 1, so node -1 gets its imaginary value and node 0 gets yt from the head
  // rows.
  for (int e = NODE(N); e >= 1; --e) {
    const double v = B[e] * y1 + C[e] + D[e] * y2;
    y[e] = v;
    y2 = y1;
    y1 = v;
  }
}

void SOLVE_BACK_PAIR(LLP_PLANE& py, NODE_VALUES& y, LLP_PLANE& pz, NODE_VALUES& z, int N, double h) {
  // Guards the copy range, which would be reversed for a negative N.
  if (N >= 0) {  // nodes 0..N
    std::copy(&y[NODE(0)], &y[NODE(N)] + 1, &py.YPREV[NODE(0)]);
    std::copy(&z[NODE(0)], &z[NODE(N)] + 1, &pz.YPREV[NODE(0)]);
  }
  close_tip(py, y, N, h);
  close_tip(pz, z, N, h);
  const NODE_VALUES &By = py.REC_B, &Cy = py.REC_C, &Dy = py.REC_D;
  const NODE_VALUES &Bz = pz.REC_B, &Cz = pz.REC_C, &Dz = pz.REC_D;
  double y1 = y[NODE(N) + 1], y2 = y[NODE(N) + 2], z1 = z[NODE(N) + 1], z2 = z[NODE(N) + 2];
  for (int e = NODE(N); e >= 1; --e) {
    const double vy = By[e] * y1 + Cy[e] + Dy[e] * y2;
    const double vz = Bz[e] * z1 + Cz[e] + Dz[e] * z2;
    y[e] = vy;
    z[e] = vz;
    y2 = y1;
    y1 = vy;
    z2 = z1;
    z1 = vz;
  }
}

bool CLOSED(const LLP_PLANE& p, const NODE_VALUES& y, int N, double tol) {
  // Written as !(diff < tol), so a NaN deflection counts as not closed, and a tol of 0 or less
  // never closes.
  for (int m = 0; m <= N; ++m)
    if (!(std::fabs(p.YPREV[NODE(m)] - y[NODE(m)]) < tol)) return false;
  return true;
}

double RESULTS(LLP_PLANE& p, const NODE_VALUES& y, const NODE_VALUES& esoil, int N, double h) {
  const double h2 = h * h;
  // Sets the two end entries that the moment loop below never writes.
  p.BMOM[2] = 0.0;
  p.BMOM[NODE(N) + 2] = 0.0;
  // Runs to node N+1, so it reads y(N+2) from the tip closure.
  for (int m = 0; m <= N + 1; ++m) {
    const int e = NODE(m);
    p.SLOPE[e] = (y[e + 1] - y[e - 1]) / (2.0 * h);
    p.BMOM[e] = -p.EI[e] * (y[e - 1] - 2.0 * y[e] + y[e + 1]) / h2;
  }
  const int head = NODE(0);
  // The head has no computed moment at node -1, so the head shear uses the one-sided difference
  // (M(1) - M(0))/h. Interior nodes use the central difference.
  p.SHEAR[head] = p.SLOPE[head] * p.PX[head] - (p.BMOM[head + 1] - p.BMOM[head]) / h;
  for (int m = 1; m <= N; ++m) {
    const int e = NODE(m);
    p.SHEAR[e] = p.PX[e] * p.SLOPE[e] - (p.BMOM[e + 1] - p.BMOM[e - 1]) / (2.0 * h);
  }
  double force = 0.0;
  for (int m = 0; m <= N; ++m) {
    const int e = NODE(m);
    p.SOILR[e] = esoil[e] * y[e];
    // Trapezoid weights: with N = 2 and h = 1 they are 0.5, 1 and 0.5. For N = 0 the single node
    // gets 0.5.
    const double weight = (m == 0 || m == N) ? 0.5 : 1.0;
    force += weight * h * (p.SOILR[e] - p.WLOAD[e]);
  }
  return force;
}

namespace {

// Bitwise equality, so a NaN matches itself and 0.0 differs from -0.0, which forces the cached
// table to be rebuilt.
bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

const NODE_SECTIONS& SECTIONS_AT_NODES(const PILE_MODEL& s, const PILE_WORK& w) {
  NODE_SECTIONS& t = w.SECTIONS;
  const bool known = w.property >= 1 && w.property <= MAX_PROPERTIES && w.N >= 0 && w.N <= MAX_INCREMENTS;
  const PILE_PROPERTY* prop = known ? &s.piles.PROP[w.property] : nullptr;
  // The cache key covers the property index, N, the head coordinate, the raw bytes of the property
  // record and every node coordinate.
  bool same = prop && t.valid && t.property == w.property && t.N == w.N && same_bits(t.vert, w.vert) &&
              std::memcmp(&t.PROPERTY, prop, sizeof *prop) == 0;
  for (int m = 0; same && m <= w.N; ++m) same = same_bits(t.X[NODE(m)], w.X[NODE(m)]);
  if (same) return t;
  // The clamp keeps the writes inside the arrays even when w.N is out of range.
  const int n = std::clamp(w.N, 0, MAX_INCREMENTS);
  for (int m = 0; m <= n; ++m) {
    const int e = NODE(m);
    const double x = w.X[e];
    t.X[e] = x;
    t.EI_Y[e] = SECTION_EI(s, w.property, w.vert, x, 0);
    t.EI_Z[e] = SECTION_EI(s, w.property, w.vert, x, 1);
    t.IZ[e] = SECTION_VALUE(s, w.property, w.vert, x, XS_IZ);
    t.IY[e] = SECTION_VALUE(s, w.property, w.vert, x, XS_IY);
    t.AREA[e] = SECTION_VALUE(s, w.property, w.vert, x, XS_AREA);
    t.TYPE[e] = SECTION_TYPE(s, w.property, w.vert, x);
    t.FIBRE_Y[e] = FIBRE_DEPTH(s, w, x, 0);
    t.FIBRE_Z[e] = FIBRE_DEPTH(s, w, x, 1);
  }
  // An unknown property leaves the table invalid, so the next call reads the sections again.
  t.valid = prop != nullptr;
  t.property = w.property;
  t.N = w.N;
  t.vert = w.vert;
  if (prop) std::memcpy(static_cast<void*>(&t.PROPERTY), prop, sizeof *prop);
  return t;
}

void SECTION_RIGIDITIES(const PILE_MODEL& s, const PILE_WORK& w, LLP_PLANE& p, int axis) {
  const NODE_SECTIONS& t = SECTIONS_AT_NODES(s, w);
  const NODE_VALUES& ei = axis == 0 ? t.EI_Y : t.EI_Z;
  for (int e = NODE(-1); e <= NODE(w.N + 2); ++e) {
    // Maps an entry back to its node and clamps it. For example, node -1 takes node 0's rigidity
    // and node N+2 takes node N's.
    const int m = std::clamp(e - NODE_OFFSET, 0, w.N);
    p.EI[e] = ei[NODE(m)];
  }
}

void AXIAL_FORCES(const PILE_MODEL& s, const PILE_WORK& w, int g, double P, NODE_VALUES& px) {
  for (int e = NODE(-1); e <= NODE(w.N + 2); ++e) px[e] = P;
  // The per-node force of the last axial solution replaces P only when axial variation is on and
  // LS_SET of the group is not positive.
  if (w.CONTROL.AXIAL_VARIATION > 0 && s.piles.LS_SET[g] <= 0) {
    for (int e = NODE(-1); e <= NODE(w.N + 2); ++e) {
      const int m = std::clamp(e - NODE_OFFSET, 0, w.N);
      px[e] = w.AXFORCE[NODE(m)];
    }
  }
}

void DIST_LOADS(const PILE_MODEL& s, int g, int N, NODE_VALUES& load_y, NODE_VALUES& load_z) {
  load_y.fill(0.0);
  load_z.fill(0.0);
  if (g < 1 || g > MAX_PILES) return;
  const LOAD_DATA& L = s.loads;
  // Input is 1-based per node: entry k goes to node k-1, capped at N+1 nodes and at MAX_NODES.
  const int nodes = std::min(L.DLOAD_NODES[g], std::min(N + 1, MAX_NODES));
  for (int k = 1; k <= nodes; ++k) {
    load_y[NODE(k - 1)] = L.DLOAD_Y[g][k];
    load_z[NODE(k - 1)] = L.DLOAD_Z[g][k];
  }
}

double FIBRE_DEPTH(const PILE_MODEL& s, const PILE_WORK& w, double x, int axis) {
  const int type = SECTION_TYPE(s, w.property, w.vert, x);
  if (type < 2) return SECTION_VALUE(s, w.property, w.vert, x, XS_DIAMETER);
  const double c =
      SECTION_VALUE(s, w.property, w.vert, x, axis == 0 ? XS_EXT_DEPTH : XS_EXT_WIDTH);
  // A depth or width that is not positive falls back to SECTION_WIDTH.
  return c > 0.0 ? c : SECTION_WIDTH(s, w.property, w.vert, x);
}

void RESOLVE_SOIL_MOVEMENT(PILE_WORK& w, double alpha, double beta) {
  const double ca = std::cos(alpha), sa = std::sin(alpha), sb = std::sin(beta);
  for (int m = 0; m <= w.N; ++m) {
    const int e = NODE(m);
    // Both components are read before either is written, because each result uses both. With alpha
    // = 0 and beta = π/2 they pass through unchanged; with beta = 0, s_y becomes 0.
    const double SY = w.SOIL_MOVE_Y[e], SZ = w.SOIL_MOVE_Z[e];
    w.SOIL_MOVE_Y[e] = sb * (SY * ca + SZ * sa);
    w.SOIL_MOVE_Z[e] = SZ * ca - SY * sa;
  }
}

bool LAYOUT_NODES(const RUN_PILE& run, PILE_WORK& w, int g) {
  const PILE_MODEL& s = run.store;
  if (g < 1 || g > MAX_PILE_ENTRIES) return false;
  const int p = s.piles.PILE_PROP[g];
  if (p < 1 || p > MAX_PROPERTIES) return false;
  const PILE_PROPERTY& prop = s.piles.PROP[p];
  if (prop.INC < 1 || prop.INC > MAX_INCREMENTS || !(prop.LENGTH > 0.0)) return false;
  w.group = g;
  w.property = p;
  w.N = prop.INC;
  // For example, a length of 10 with INC = 4 gives h = 2.5.
  w.h = prop.LENGTH / prop.INC;
  w.vert = s.piles.PILE_X[g];
  w.ground = s.piles.GROUND[g];
  w.X.fill(0.0);
  w.X[NODE(0)] = w.vert;
  // m*h from the head rather than a running sum, so that the tip lies at the
  // head plus the pile length without a drift of rounding.
  for (int m = 1; m <= w.N; ++m) w.X[NODE(m)] = w.vert + m * w.h;
  // Layers are assigned only for generated curves; input p-y curves skip this step.
  if (!USES_INPUT_PY(s, g)) ASSIGN_LAYER_NODES(run, w);
  return true;
}

void NO_CLOSURE_WARNING(RUN_PILE& run, int limit, int g) {
  static constexpr const char* FMT =
      "(/,/,5X,'** WARNING **  ','NO CLOSURE OF A LLP AFTER ',I5,2X,'ITERATIONS',10X,"
      "'PILE GROUP',I5)";
  // The same Fortran-style format goes to both the report and the runtime log.
  WRITE_F(run.files[F_REPORT], FMT, limit, g);
  WRITE_F(run.files[F_RUNTIME], FMT, limit, g);
}

void BEYOND_CURVES_WARNING(RUN_PILE& run) {
  WRITE_F(run.files[F_REPORT], "(/,/,A)", "  -  P-Y CURVES DO NOT EXTEND THE LENGTH OF THE PILE");
}

void PLASTIC_HINGE_MESSAGE(RUN_PILE& run, int g, bool summary_too) {
  static constexpr const char* FMT = "(/,10X,'PLASTIC HINGE IS FORMED IN GROUP',I5)";
  WRITE_F(run.files[F_REPORT], FMT, g);
  if (summary_too) WRITE_F(run.files[F_SUMMARY], FMT, g);
}

int NLEI_FAILURE(RUN_PILE& run, int g) {
  return FATAL(run, ST_BAD_PROPERTY,
               "THE MOMENT-CURVATURE SET OF PILE GROUP " + std::to_string(g) +
                   " GIVES NO BENDING STIFFNESS (MISSING SET, A CURVE OF FEWER THAN TWO POINTS"
                   " OR A FIRST SEGMENT WITHOUT SLOPE)");
}

bool BEGIN_SOLUTION(RUN_PILE& run, PILE_WORK& w, int g) {
  // The results of a printing pass use the small-deflection threshold of
  // the start of a run, whatever a rock or liquefied-sand layer left in it.
  if (w.CONTROL.PRINT_PASS == 1) PY_CARRIED(run, w).SMALL_DEFLECTION = 1.0e-14;
  w.NO_CLOSURE = 0;
  w.LLP_ITERATIONS = 0;
  w.PLASTIC_HINGE = 0;
  w.NLEI_ERROR = 0;
  w.PY_BEYOND_CURVES = 0;
  // A group mismatch or a laid-out state that cannot be used triggers a fresh layout, so a later
  // solve always has valid N and h.
  if (w.group != g || w.N < 1 || w.N > MAX_INCREMENTS || !(w.h > 0.0)) return LAYOUT_NODES(run, w, g);
  return true;
}

// DLOAD, the recursion rows and the ROW_* arrays are left as they are.
void CLEAR_PLANE(LLP_PLANE& p) {
  p.EI.fill(0.0);
  p.PX.fill(0.0);
  p.WLOAD.fill(0.0);
  p.YPREV.fill(0.0);
  p.SLOPE.fill(0.0);
  p.BMOM.fill(0.0);
  p.SHEAR.fill(0.0);
  p.SOILR.fill(0.0);
  p.STRESS.fill(0.0);
}

void MOVING_SOIL_LOADS(LLP_PLANE& p, const NODE_VALUES& esoil, const NODE_VALUES& move, int N) {
  for (int m = 0; m <= N; ++m) {
    const int e = NODE(m);
    // This overwrites WLOAD at nodes 0..N, so PREPARE_ROWS must run again before the next
    // elimination to refresh ROW_F.
    p.WLOAD[e] = esoil[e] * move[e] + p.DLOAD[e];
  }
}

void CAPACITY_RATIOS(const PILE_MODEL& s, const PILE_WORK& w, double x, double moment, double shear,
                     double& moment_ratio, double& shear_ratio) {
  moment_ratio = shear_ratio = 0.0;
  const double mn = SECTION_VALUE(s, w.property, w.vert, x, XS_MN);
  const double vn = SECTION_VALUE(s, w.property, w.vert, x, XS_VN);
  const double mcap = mn * w.CONTROL.BENDING_RF, vcap = vn * w.CONTROL.SHEAR_RF;
  // For example, a moment of -300 with mn = 1000 and BENDING_RF = 0.6 gives 0.5. A capacity of
  // 1e-14 or less, or a zero factor, leaves the ratio at 0.
  if (mn > 1.0e-14 && mcap != 0.0) moment_ratio = std::fabs(moment) / mcap;
  if (vn > 1.0e-14 && vcap != 0.0) shear_ratio = std::fabs(shear) / vcap;
}

void PRINT_PASS_MESSAGES(RUN_PILE& run, const PILE_WORK& w, int g, bool summary_too) {
  // Messages are written only on a printing pass.
  if (w.CONTROL.PRINT_PASS != 1) return;
  if (w.PY_BEYOND_CURVES) BEYOND_CURVES_WARNING(run);
  if (w.PLASTIC_HINGE) PLASTIC_HINGE_MESSAGE(run, g, summary_too);
}

}  // namespace kestra::llp
