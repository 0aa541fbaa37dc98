// Curves of the models as whole tables: the default deflections of a
// tabulated curve, and the report headers and point rows with their
// plot-file records.
#include <cmath>
#include <string>

#include "base/format.h"
#include "base/writers.h"
#include "soil/py_models.h"

namespace kestra {

// Fills y[0..16] with the deflections of a tabulated curve for c.model and returns 17 in every
// case, so the caller's array must hold 17 values.
int PY_DEFAULT_DEFLECTIONS(const RUN_SOIL& run, const PY_CURVE& c, double* y) {
  switch (c.model) {
    case PY_STIFF_CLAY_FREE_WATER:
      if (!c.cyclic) {
        const double a = c.as * c.y50;
        // Static loading: 0 to 6a in steps of 0.5a (a = as y50), then 10a, 14a, 18a and a far
        // point at 200a.
        for (int i = 0; i < 13; ++i) y[i] = 0.5 * a * i;
        y[13] = 10.0 * a;
        y[14] = 14.0 * a;
        y[15] = 18.0 * a;
        y[16] = 200.0 * a;
      } else {
        // Cyclic loading: 0 to 0.6 yp in steps of 0.05 yp, then yp, 1.4 yp, 1.8 yp and 20 yp.
        for (int i = 0; i < 13; ++i) y[i] = F32(0.05f) * c.yp * i;
        y[13] = 1.0 * c.yp;
        y[14] = F32(1.4f) * c.yp;
        y[15] = F32(1.8f) * c.yp;
        y[16] = 20.0 * c.yp;
      }
      return 17;
    case PY_STIFF_CLAY_NO_WATER:
    case PY_STIFF_CLAY_INITIAL_K: {
      // D grows with log10 of the cycle count: ncyc = 1 gives 16 y50 and ncyc = 10 gives 25.6 y50.
      // ncyc must be positive for the log.
      const double D = c.y50 * (16.0 + F32(9.6f) * std::log10(c.ncyc));
      // Fifteen equal steps from 0 to D, then one point at 1.25 D.
      for (int i = 0; i < 16; ++i) y[i] = i * D / 15.0;
      y[16] = 1.25 * D;
      return 17;
    }
    case PY_SAND:
    case PY_API_SAND:
    case PY_SILT: {
      y[0] = 0.0;
      // Twelve equal steps up to ym, then yu and yu plus one, two and three widths. For b = 60 the
      // steps go up to 1, followed by 2.25, 62.25, 122.25 and 182.25.
      for (int i = 1; i <= 12; ++i) y[i] = c.ym / 12.0 * i;
      y[13] = c.yu;
      for (int i = 1; i <= 3; ++i) y[13 + i] = c.yu + i * c.b;
      return 17;
    }
    case PY_LIQUEFIED_SAND: {
      const bool english = run.store.ctl.UNITS_SYSTEM == 1;
      for (int i = 1; i <= 17; ++i) {
        // Log-spaced deflections in millimetres, converted to inches or metres. y[0] is the same
        // first deflection as c.yfirst, not zero.
        const double mm = std::pow(10.0, F32(0.12800537f) * i);
        y[i - 1] = english ? mm / 25.4 : mm / 1000.0;
      }
      return 17;
    }
    case PY_WEAK_ROCK: {
      static constexpr float F[17] = {0.0005f, 0.001f, 0.003f, 0.006f, 0.009f, 0.02f, 0.04f, 0.06f, 0.08f,
                                      0.1f,    0.25f,  0.5f,   0.75f,  1.0f,   4.0f,  8.0f,  12.0f};
      // Each point is a fixed fraction or multiple of y50.
      for (int i = 0; i < 17; ++i) y[i] = c.y50 * double(F[i]);
      return 17;
    }
    case PY_VUGGY_LIMESTONE:
      // Steps of y2/15, so the last point is 16/15 y2.
      for (int i = 0; i < 17; ++i) y[i] = i * c.y2 / 15.0;
      return 17;
    default: {
      const double y50 = c.y50;
      y[0] = 0.0;
      // y[1] is 0.008 y50, replaced by 0.125 y50 if it exceeds a quarter of y50. The curve then
      // continues from 0.25 y50 to 3 y50 in quarter steps, then 8, 15 and 20 y50.
      y[1] = F32(0.008f) * y50;
      if (y[1] > 0.25 * y50) y[1] = 0.125 * y50;
      for (int i = 1; i <= 12; ++i) y[1 + i] = 0.25 * y50 * i;
      y[14] = 8.0 * y50;
      y[15] = 15.0 * y50;
      y[16] = 20.0 * y50;
      return 17;
    }
  }
}

// Writes the model's column header and the node's values to the report, the depth to the plot
// file, and starts a recorded curve; PY_CURVE_ROW then writes each point.
void PY_CURVE_HEADER(RUN_SOIL& run, const PY_NODE& n, const PY_CURVE& c, const PY_FACTORS& f) {
  const SOIL_MODEL& s = run.store;
  FILE* r = run.files[F_REPORT];
  // The unit labels are read as fixed fields of 2 and 3 characters, the widths of the A2 and A3
  // edits.
  const std::string_view L(s.labels.LENGTH_LABEL, 2);
  const std::string_view F(s.labels.FORCE_LABEL, 3);
  // phi is kept in radians, and the report shows degrees.
  const double deg = c.phi * 180.0 / s.rw.PI;
  // The plotted depth is zt unless the model has its own depth in c.z.
  double depth = n.zt;
  switch (c.model) {
    case PY_STIFF_CLAY_FREE_WATER:
      WRITE_F(r, "()");
      WRITE_F(r, "(9X,'DEPTH BELOW GS',6X,'DIAM',8X,'C',9X,'CAVG',6X,'GAMMA',8X,'E50')");
      WRITE_F(r, "(15X,A2,13X,A2,5X,2(A3,A1,A2,A2,A1,2X),A3,A1,A2,A2,A1)", L, L, F, "/", L, "**", "2", F, "/", L,
              "**", "2", F, "/", L, "**", "3");
      WRITE_F(r, "(9X,F10.2,5X,F10.3,3(1X,E10.2),E12.4)", n.zt, c.b, c.c, c.ca, c.gamma, c.e50);
      WRITE_F(r, "()");
      WRITE_F(r, "(13X,'AS =',F3.2,5X,'AC =',F3.2,5X,'Y,',A2,13X,'P,',A3,A1,A2)", c.as, c.ac, L, F, "/", L);
      break;
    case PY_STIFF_CLAY_NO_WATER:
    case PY_STIFF_CLAY_INITIAL_K:
      WRITE_F(r, "()");
      WRITE_F(r, "(10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X,'CAVG',6X,'GAMMA',7X,'E50')");
      WRITE_F(r, "(16X,A2,12X,A2,5X,3(A3,A1,A2,A2,A1,1X))", L, L, F, "/", L, "**", "2", F, "/", L, "**", "2", F,
              "/", L, "**", "3");
      WRITE_F(r, "(10X,F10.2,5X,F10.3,3E10.2,E12.4)", n.zt, c.b, c.c, c.ca, c.gamma, c.e50);
      WRITE_F(r, "(38X,'Y',19X,'P')");
      WRITE_F(r, "(38X,A2,15X,A3,A1,A2)", L, F, "/", L);
      break;
    case PY_SAND:
      WRITE_F(r, "()");
      WRITE_F(r, "(11X,'DEPTH BELOW GS',6X,'DIAM',6X,'PHI',5X,'GAMMA',10X,'A',9X,'B',15X,'PCT',7X,'PCD')");
      WRITE_F(r, "(17X,A2,13X,A2,13X,A3,A1,A2,A2,A1)", L, L, F, "/", L, "**", "3");
      WRITE_F(r, "(10X,F10.2,5X,2F10.2,E10.2,2F10.2,10X,2E10.2)", n.zt, c.b, deg, c.gamma, c.A, c.B, c.pst, c.psd);
      WRITE_F(r, "()");
      WRITE_F(r, "(38X,'Y',19X,'P')");
      WRITE_F(r, "(38X,A2,15X,A3,A1,A2)", L, F, "/", L);
      break;
    case PY_API_SAND:
    case PY_SILT:
      depth = c.z;
      WRITE_F(r, "(/)");
      if (c.model == PY_API_SAND)
        WRITE_F(r, "(5X,'DEPTH',6X,'DIAM',6X,'PHI',2X,'GAMMA AVG',8X,'A',9X,'B',5X,'PCT',7X,'PCD')");
      else
        WRITE_F(r, "(5X,'DEPTH',6X,'DIAM',6X,'PHI',2X,'GAMMA AVG',8X,'A',9X,'B',5X,'Puc',7X,'Pu',A1)", "\xED");
      WRITE_F(r, "(7X,A2,8X,A2,12X,A3,A1,A2,A2,A1)", L, L, F, "/", L, "**", "3");
      // API sand sets no B coefficient, so 0.0 fills that column.
      if (c.model == PY_API_SAND)
        WRITE_F(r, "(2F10.2,F10.1,E10.3,2F10.2,2E10.3)", c.z, c.b, deg, c.gamma, c.A, 0.0, c.pst, c.psd);
      else
        WRITE_F(r, "(2F10.2,F10.1,E10.3,2F10.2,2E10.3)", c.z, c.b, deg, c.gamma, c.A, c.B, c.pc, c.psd);
      WRITE_F(r, "()");
      WRITE_F(r, "(37X,'Y',19X,'P')");
      WRITE_F(r, "(37X,A2,16X,A3,A1,A2)", L, F, "/", L);
      break;
    case PY_LIQUEFIED_SAND:
      depth = c.z;
      WRITE_F(r, "(/)");
      WRITE_F(r, "(7X,'p-y Curve Computed Using Liquefied Sand Criteria')");
      WRITE_F(r, "(7X,'Depth below ground surface       = ',F12.3,1X,A2)", c.z, L);
      WRITE_F(r, "(7X,'Diameter                         = ',F12.3,1X,A2)", c.b, L);
      WRITE_F(r, "(7X,'Gamma Avg                        = ',F12.5,1X,A3,A1,A2,A2,A1)", c.gamma, F, "/", L, "**", "3");
      WRITE_F(r, "(7X,'Pu                               = ',F12.3,1X,A3,A1,A2)", c.pu, F, "/", L);
      // The multipliers come from the caller's factors, not from the curve.
      WRITE_F(r, "(7X,'p-multiplier                     = ',F12.5)", f.P);
      WRITE_F(r, "(7X,'y-multiplier                     = ',F12.5)", f.Y);
      WRITE_F(r, "()");
      WRITE_F(r, "(7X,'         y, ',A2,'            p, ',A3,A1,A2)", L, F, "/", L);
      WRITE_F(r, "(7X,'------------    -------------')");
      break;
    case PY_WEAK_ROCK:
      depth = c.z;
      WRITE_F(r, "(/)");
      WRITE_F(r, "(14X,'DEPTH',5X,'DIAM',7X,'C',8X,' PU ',3X,'GAMMA AVG',6X,'E50')");
      WRITE_F(r, "(16X,A2,7X,A2,4X,3(A3,A1,A2,A2,A1,1X))", L, L, F, "/", L, "**", "2", F, "/", L, "  ", " ", F, "/",
              L, "**", "3");
      WRITE_F(r, "(10X,F10.2,F10.3,3E10.2,E12.3)", c.z, c.b, c.qr, c.pu, c.gamma, c.krm);
      WRITE_F(r, "(37X,'Y',19X,'P')");
      WRITE_F(r, "(37X,A2,16X,A3,A1,A2)", L, F, "/", L);
      break;
    case PY_VUGGY_LIMESTONE:
      WRITE_F(r, "()");
      WRITE_F(r, "(10X,'DEPTH BELOW GS',5X,'DIAM',8X,'C',7X)");
      WRITE_F(r, "(16X,A2,12X,A2,5X,A3,A1,A2,A2,A1,1X)", L, L, F, "/", L, "**", "2");
      WRITE_F(r, "(10X,F10.2,5X,F10.3,E10.1)", n.zt, c.b, c.c);
      WRITE_F(r, "(38X,'Y',19X,'P')");
      WRITE_F(r, "(38X,A2,15X,A3,A1,A2)", L, F, "/", L);
      break;
    default:
      WRITE_F(r, "()");
      WRITE_F(r, "(9X,'DEPTH BELOW GS',6X,'DIAM',9X,'C',9X,'GAMMA',9X,'E50')");
      WRITE_F(r, "(15X,A2,13X,A2,6X,A3,A1,A2,A2,A1,3X,A3,A1,A2,A2,A1)", L, L, F, "/", L, "**", "2", F, "/", L, "**",
              "3");
      WRITE_F(r, "(8X,F10.2,6X,F10.3,3X,E10.4,2X,E10.4,1X,E12.4)", n.zt, c.b, c.c, c.gamma, c.e50);
      WRITE_F(r, "()");
      WRITE_F(r, "(37X,'Y,',A2,13X,'P,',A3,'/',A2)", L, F, L);
      break;
  }
  // The depth precedes the point records that PY_CURVE_ROW appends to the plot file.
  WRITE_LIST(run.files[F_PLOT], depth);
  // The recorder receives the coordinate x and the depth below ground zt, together with the model
  // and layer.
  PY_RECORD_CURVE(run, n.x, n.zt, c.model, n.k);
}

void PY_CURVE_ROW(RUN_SOIL& run, const PY_CURVE& c, double y, double p) {
  // The recorder gets every point, whether or not the report file is open.
  PY_RECORD_POINT(run, y, p);
  FILE* r = run.files[F_REPORT];
  FILE* plot = run.files[F_PLOT];
  // Liquefied sand rows have their own report widths and plot format, and return before the shared
  // layout.
  if (c.model == PY_LIQUEFIED_SAND) {
    if (r) {
      WRITE_BLANKS(r, 1);
      WRITE_REAL(r, 14, 4, y);
      WRITE_REAL(r, 17, 4, p);
      END_LINE(r);
    }
    WRITE_F(plot, "(7X,1P,2G20.8)", y, p);
    return;
  }
  // Other models share a 21-blank indent and two 20-wide fields in the report.
  if (r) {
    WRITE_BLANKS(r, 21);
    WRITE_REAL(r, 20, 4, y);
    WRITE_REAL(r, 20, 4, p);
    END_LINE(r);
  }
  // Among the remaining models, only the spacing of the plot record differs.
  switch (c.model) {
    case PY_API_SAND:
    case PY_WEAK_ROCK:
    case PY_SILT: WRITE_F(plot, "(1P,2(2X,G15.8))", y, p); break;
    case PY_VUGGY_LIMESTONE: WRITE_F(plot, "(1P,1X,2(G15.8,2X))", y, p); break;
    default: WRITE_F(plot, "(1P,2(1X,G15.8))", y, p); break;
  }
}

}  // namespace kestra
