// Pile results of a 2D printing pass and of a 2D equivalent-stiffness pass.
#include "output/row_results_2d.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/format.h"
#include "base/writers.h"
#include "group/cap_solve_2d.h"
#include "output/headings.h"
#include "output/pile_results.h"
#include "output/results_report.h"
#include "soil/section_value.h"

namespace kestra {

namespace {

// A heading field of w characters, right-justified (cut at w).
std::string field(const std::string& t, size_t w) { return t.size() >= w ? t.substr(0, w) : std::string(w - t.size(), ' ') + t; }

// Prints a title, then a heading of seven right-justified name-plus-unit fields, then one line:
// three displacements and three forces 12 wide with 4 decimals, 4 blanks, and the stress. The
// units run length, length, none for the slope, force, force, force-length and force per length
// squared.
void head_block_2d(RUN_OUTPUT& run, FILE* f, const char* title, const char* const names[7], const VEC3& d,
                   const VEC3& F, double stress) {
  const LABELS& l = run.store.labels;
  const std::string L(l.LENGTH_LABEL, 2), Fo(l.FORCE_LABEL, 3);
  const std::string units[7] = {L, L, "", Fo, Fo, Fo + "-" + L, Fo + "/" + L + "**2"};
  WRITE_F(f, "(/,7X,A)", title);
  std::string h(6, ' ');
  // For example "DISP.X," with a 2-character length label makes 9 characters, which get 3 leading
  // blanks to fill the 12.
  for (int k = 0; k < 6; ++k) h += field(std::string(names[k]) + units[k], 12);
  h += field(std::string(names[6]) + units[6], 17);  // over the 4 blanks and the stress, and one more
  WRITE_F(f, "(/,A)", h);
  WRITE_BLANKS(f, 6);
  for (int k = 1; k <= 3; ++k) WRITE_REAL(f, 12, 4, d[k]);
  for (int k = 1; k <= 3; ++k) WRITE_REAL(f, 12, 4, F[k]);
  WRITE_BLANKS(f, 4);
  WRITE_REAL(f, 12, 4, stress);
  END_LINE(f);
}

// One results-table line: 3 blanks, then the three displacements, the three forces and the stress,
// each 17 wide with 8 decimals.
void table_line_2d(FILE* f, const VEC3& d, const VEC3& F, double stress) {
  WRITE_BLANKS(f, 3);
  for (int k = 1; k <= 3; ++k) WRITE_REAL(f, 17, 8, d[k]);
  for (int k = 1; k <= 3; ++k) WRITE_REAL(f, 17, 8, F[k]);
  WRITE_REAL(f, 17, 8, stress);
  END_LINE(f);
}

// Writes two records per call, each led by the pile number: the displacements, then the forces
// with the stress. A null file writes nothing.
void extreme_head_2d(FILE* f, int g, const VEC3& d, const VEC3& F, double stress) {
  if (!f) return;
  WRITE_F(f, "(5X,I6,6X,1P,3(G12.5,2X))", g, d[1], d[2], d[3]);
  WRITE_F(f, "(5X,I6,6X,1P,3(G12.5,2X),G12.5)", g, F[1], F[2], F[3], stress);
}

// True when the current analysis has no axial-load variation or pile g has a load-settlement curve
// (LS_SET >= 1). The axial columns are then replaced along the pile.
bool axial_fixed_2d(const RUN_OUTPUT& run, int g) {
  return run.store.an.cur.AXIAL_VARIATION <= 0 || run.store.piles.LS_SET[g] >= 1;
}

void printing_pass_2d(RUN_OUTPUT& run, int g, const VEC3& u, const VEC3& f) {
  STORE& s = run.store;
  ANALYSIS& an = s.an;
  PILE_WORK& pw = an.work;
  const int N = pw.N;
  const double b = s.piles.ALPHA[g];
  // ALPHA[g] is the batter angle. Its cosine and sine turn local (axial, lateral) pairs into
  // global ones, both at the head and along the pile in columns 5 and 6.
  const double c = std::cos(b), sn = std::sin(b);

  // Head tables: local (u, y(0), slope(0)) and (P, V, M); global
  // displacements turned by the batter, global forces carried to the
  // origin.
  const int e0 = NODE(0);
  // Node 0 is the pile head. The lateral displacement, slope and stress come from the working
  // arrays at that entry.
  const double y0 = pw.Y[e0], slope0 = pw.PLANE_Y.SLOPE[e0], stress = pw.PLANE_Y.STRESS[e0];
  const VEC3 ld{0.0, u[1], y0, slope0};
  // The slope is not rotated. For example, with b = 0 the global displacements equal the local
  // ones: gd[1] = u[1] and gd[2] = y0.
  const VEC3 gd{0.0, u[1] * c - y0 * sn, u[1] * sn + y0 * c, slope0};
  MAT3 M;
  ROW_TRANSFER_2D(s, g, M);
  VEC3 gf{};
  for (int r = 1; r <= 3; ++r) gf[r] = M[r][1] * f[1] + M[r][2] * f[2] + M[r][3] * f[3];
  // The three components go into six-slot slots 1, 2 and 6, which is the 2D use of the
  // head-envelope places; the other slots stay zero.
  run.printed.HEAD_LOCAL_DISP = VEC6{0.0, ld[1], ld[2], 0.0, 0.0, 0.0, ld[3]};
  run.printed.HEAD_LOCAL_FORCE = VEC6{0.0, f[1], f[2], 0.0, 0.0, 0.0, f[3]};
  run.printed.HEAD_GLOBAL_DISP = VEC6{0.0, gd[1], gd[2], 0.0, 0.0, 0.0, gd[3]};
  run.printed.HEAD_GLOBAL_FORCE = VEC6{0.0, gf[1], gf[2], 0.0, 0.0, 0.0, gf[3]};
  run.printed.HEAD_STRESS = stress;
  if (FILE* t = run.files[F_RESULTS_TABLE]) {
    WRITE_F(t, "('* PILE GROUP *',I6)", g);
    WRITE_F(t, "('* PILE TOP DISP. AND REACT. GLOBAL')");
    table_line_2d(t, gd, gf, stress);
    WRITE_F(t, "('* PILE TOP DISP. AND REACT. LOCAL')");
    table_line_2d(t, ld, f, stress);
  }
  FILE* rep = run.files[F_REPORT];
  // The report block of the pile top is written only for PRINT_OPTION 1 or more.
  if (an.cur.PRINT_OPTION >= 1 && rep) WRITE_PILE_TOP_BLOCK_2D(run, rep, g, gd, gf, ld, f, stress);

  // Extreme-values scratch file, head records.
  FILE* ext = run.files[F_EXTREME_SCRATCH];
  extreme_head_2d(ext, g, gd, gf, stress);
  extreme_head_2d(ext, g, ld, f, stress);

  // Head envelope, in the six-slot places of the three components.
  ENVELOPE_HEAD_UPDATE(run, g, run.printed.HEAD_GLOBAL_DISP, run.printed.HEAD_GLOBAL_FORCE);

  // Node loop and the results table.
  const bool fixed_axial = axial_fixed_2d(run, g);
  // With soil movement points, the soil-reaction column shows PSOIL in place of the lateral
  // solution's SOILR.
  const bool movement = s.soil.NSMPTS > 0;
  const bool combination = an.IN_COMBINATIONS != 0;
  const int prop = s.piles.PILE_PROP[g];
  auto& T = run.printed.RESULTS_TABLE;
  // Every column is cleared first, so columns a 2D row never fills stay zero.
  for (auto& col : T) col.fill(0.0);
  for (int m = 0; m <= N; ++m) {
    const int e = NODE(m);
    // The moment is negated in place, so the working arrays keep the printed sign after this pass.
    pw.PLANE_Y.BMOM[e] = -pw.PLANE_Y.BMOM[e];
    if (movement) pw.PLANE_Y.SOILR[e] = pw.PSOIL[e];
    // With fixed axial behaviour, every node gets zero axial displacement and the head axial force
    // f[1].
    if (fixed_axial) {
      pw.AXDISP[e] = 0.0;
      pw.AXFORCE[e] = f[1];
    }
    T[1][e] = pw.AXDISP[e];
    T[2][e] = pw.Y[e];
    T[5][e] = pw.AXDISP[e] * c - pw.Y[e] * sn;
    T[6][e] = pw.AXDISP[e] * sn + pw.Y[e] * c;
    T[9][e] = pw.PLANE_Y.BMOM[e];
    T[12][e] = pw.PLANE_Y.SHEAR[e];
    T[15][e] = pw.PLANE_Y.SOILR[e];
    T[18][e] = pw.AXFORCE[e];
    T[19][e] = pw.PLANE_Y.STRESS[e];
    T[20][e] = pw.PLANE_Y.EI[e];
    T[22][e] = pw.PLANE_Y.WLOAD[e];
    // Columns 24 and 25 are demand over factored capacity, for moment and for shear, and are
    // filled only in load combinations. For example, |M| = 50 with mn = 200 and BENDING_RF = 0.9
    // gives mcap = 180 and a ratio of 0.278.
    if (combination) {
      // Demand over factored nominal capacity; no ratio without a capacity.
      const double x = pw.X[e];
      const double mn = SECTION_VALUE(s, prop, pw.vert, x, XS_MN);
      const double vn = SECTION_VALUE(s, prop, pw.vert, x, XS_VN);
      const double mcap = mn * an.cur.BENDING_RF, vcap = vn * an.cur.SHEAR_RF;
      // A nominal capacity of 1.0E-14 or less, or a zero factored capacity, gives a ratio of 0
      // rather than a division.
      T[24][e] = mn > 1.0E-14 && mcap != 0.0 ? std::fabs(T[9][e]) / mcap : 0.0;
      T[25][e] = vn > 1.0E-14 && vcap != 0.0 ? std::fabs(T[12][e]) / vcap : 0.0;
    }
  }

  // The tables along the row's pile, shared with the 3D piles.
  WRITE_PILE_TABLES(run, g, false);
}

// Writes the head axial force and the secant axial stiffness f[1]/u[1], which is 0 when |u[1]| <=
// 1.0E-14. It then writes the spacing h, and for each node the depth m*h and the lateral secant
// SOILR/Y. For example, SOILR 30 at Y 0.01 gives 3000.
void stiffness_pass_2d(RUN_OUTPUT& run, int g, const VEC3& u, const VEC3& f) {
  PILE_WORK& pw = run.store.an.work;
  if (FILE* t = run.files[F_PILE_STIFFNESS]) {
    WRITE_F(t, "('* PILE GROUP *',I6)", g);
    WRITE_F(t, "('* PILE TOP EQUIVALENT STIFFNESSES')");
    WRITE_REAL(t, 17, 8, f[1]);
    WRITE_REAL(t, 17, 8, std::fabs(u[1]) > 1.0E-14 ? f[1] / u[1] : 0.0);
    END_LINE(t);
    WRITE_F(t, "('* EQUIVALENT STIFFNESSES ALONG PILE')");
    WRITE_BLANKS(t, 6);
    WRITE_REAL(t, 16, 8, pw.h);
    END_LINE(t);
    for (int m = 0; m <= pw.N; ++m) {
      const int e = NODE(m);
      WRITE_BLANKS(t, 6);
      WRITE_REAL(t, 16, 8, m * pw.h);
      WRITE_REAL(t, 17, 8, std::fabs(pw.Y[e]) > 1.0E-14 ? pw.PLANE_Y.SOILR[e] / pw.Y[e] : 0.0);
      END_LINE(t);
    }
  }
  // The moments are negated at every node even when the stiffness file is not open.
  for (int m = 0; m <= pw.N; ++m) pw.PLANE_Y.BMOM[NODE(m)] = -pw.PLANE_Y.BMOM[NODE(m)];
}

}  // namespace

// Prints the global block and then the local block, both with the same head stress. The group
// number is in an I3 field.
void WRITE_PILE_TOP_BLOCK_2D(RUN_OUTPUT& run, FILE* rep, int g, const VEC3& gd, const VEC3& gf, const VEC3& ld,
                             const VEC3& lf, double stress) {
  if (!rep) return;
  static const char* const G[7] = {"DISP.X,", "DISP.Y,", "SLOPE", "FOR.X,", "FOR.Y,", "BM,", "STRESS,"};
  static const char* const L[7] = {"DISP.x,", "DISP.y,", "SLOPE", "AXIAL,", "LAT,", "BM,", "STRESS,"};
  WRITE_F(rep, "(/,/,7X,'* PILE GROUP *',I3)", g);
  WRITE_F(rep, "(/,7X,'* PILE TOP DISPLACEMENTS AND REACTIONS *')");
  head_block_2d(run, rep, "THE GLOBAL STRUCTURAL COORDINATE SYSTEM", G, gd, gf, stress);
  head_block_2d(run, rep, "THE PILE COORDINATE SYSTEM (LOCAL AXES)", L, ld, lf, stress);
}

// PASS_FLAG 1 selects the printing pass and 2 the equivalent-stiffness pass; any other value
// records nothing.
void RECORD_ROW_2D(RUN_OUTPUT& run, int g, const std::array<double, 4>& u, const std::array<double, 4>& f) {
  if (run.store.an.PASS_FLAG == 1)
    printing_pass_2d(run, g, u, f);
  else if (run.store.an.PASS_FLAG == 2)
    stiffness_pass_2d(run, g, u, f);
}

}  // namespace kestra
