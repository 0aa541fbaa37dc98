// p-y curves of the sands: sand (wedge and flow resistance with the A and B
// tables), sand by API criteria (hyperbolic tangent) and liquefied sand.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "soil/py_models.h"
#include "soil/run_soil.h"

namespace kestra {

namespace {

// Breakpoints x/b and the coefficients of the sand tables.
constexpr float ZB[10] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f};
// Each table gives the coefficient at the matching ZB breakpoint. The last entries are equal, so
// the value is flat from x/b = 5 on (B_CYCLIC already from x/b = 4).
constexpr float A_STATIC[10] = {2.83f, 2.48f, 2.11f, 1.76f, 1.48f, 1.23f, 1.06f, 0.90f, 0.88f, 0.88f};
constexpr float B_STATIC[10] = {2.14f, 1.83f, 1.54f, 1.27f, 1.05f, 0.86f, 0.71f, 0.53f, 0.50f, 0.50f};
constexpr float A_CYCLIC[10] = {0.75f, 0.93f, 1.07f, 1.11f, 1.03f, 0.98f, 0.94f, 0.90f, 0.88f, 0.88f};
constexpr float B_CYCLIC[10] = {0.53f, 0.72f, 0.83f, 0.86f, 0.82f, 0.77f, 0.70f, 0.55f, 0.55f, 0.55f};

// The segment ending at the first breakpoint above x/b (the last segment
// from x/b = 6 on, where both ends are equal).
double sand_table(const float (&t)[10], double zb) {
  // The search stops at the first breakpoint above zb, at most at index 9. For zb = 1.2 it stops
  // at i = 3 (1.5), and A_STATIC gives 2.11 + (1.76 - 2.11) * 0.2 / 0.5 = 1.97.
  int i = 1;
  while (i < 9 && !(double(ZB[i]) > zb)) ++i;
  // A negative zb already stops the search at i = 1. Clamping it returns the first entry instead
  // of extrapolating.
  if (zb < 0.0) zb = 0.0;
  const double x0 = ZB[i - 1], x1 = ZB[i];
  // Past x/b = 6 this extrapolates along the last segment, whose equal ends keep the value
  // constant.
  return double(t[i - 1]) + (double(t[i]) - double(t[i - 1])) * (zb - x0) / (x1 - x0);
}

const double K0 = F32(0.4f);
// The A factor of the deep limit passed to HEQ_STEPPED; it equals the deep end of both A tables.
const double A_DEEP = F32(0.88f);

// The framed warning of a zero friction angle.
void zero_phi_warning(RUN_SOIL& run, const char* soil) {
  const std::string line = std::string("THE FRICTION ANGLE IS 0 FOR ") + soil + " ACCORING TO THE INPUT";
  // The same framed text goes to the runtime and report files, and a file that is not open is
  // skipped.
  for (FILE* f : {run.files[F_RUNTIME], run.files[F_REPORT]}) {
    if (!f) continue;
    WRITE_F(f, "()");
    WRITE_F(f, "(7X,A)", "--------------------WARNING----------------------");
    WRITE_F(f, "(7X,A)", line);
    WRITE_F(f, "(7X,A)", "DATA. PLEASE ENTER THE CORRECT VALUE AND RUN IT AGAIN.");
  }
}

// Depth of the API sand and the silt: the equivalent depth below layer 1,
// measured from the ground surface when the upper layers lie above the
// coordinate origin.
double api_depth(RUN_SOIL& run, const PILE_WORK& w, const PY_NODE& n) {
  // Layer 1 needs no equivalent depth, so the node's zt is used as it is.
  if (n.k == 1) return n.zt;
  const SOIL_DATA& s = run.store.soil;
  // A negative bottom for layer 1 or layer 2 switches the depth to one measured below n.g + n.v.
  if (s.LAYER_BOTTOM[1] < -1.0e-8 || (s.NL >= 2 && s.LAYER_BOTTOM[2] < -1.0e-8)) return n.x - (n.g + n.v);
  return EQUIVALENT_MODEL_DEPTH(run, w, n);
}

// Static A falls linearly with z/b and is floored at 0.9. For example, z/b = 1 gives 2.2, and from
// z/b = 2.625 on the value is 0.9.
double api_A(bool cyclic, double z, double b) {
  if (cyclic) return F32(0.9f);
  return std::max(3.0 - F32(0.8f) * z / b, double(F32(0.9f)));
}

}  // namespace

double SAND_TABLE_A(bool cyclic, double zb) { return sand_table(cyclic ? A_CYCLIC : A_STATIC, zb); }
double SAND_TABLE_B(bool cyclic, double zb) { return sand_table(cyclic ? B_CYCLIC : B_STATIC, zb); }

// Precomputes the wedge angles (alpha = phi/2, beta = pi/4 + phi/2, with phi in radians), Ka, Kp
// and C1..C3. With these, the shallow resistance is (C1 z + C2 b) gamma z and the deep one is C3 b
// gamma z, and the two meet at z = b (C3 - C2) / C1.
PY_WEDGE WEDGE_OF(double phi, double pi) {
  PY_WEDGE q;
  q.phi = phi;
  q.tanphi = std::tan(phi);
  q.alpha = phi / 2.0;
  q.beta = pi / 4.0 + phi / 2.0;
  q.tana = std::tan(q.alpha);
  q.tanb = std::tan(q.beta);
  q.sinb = std::sin(q.beta);
  q.cosa = std::cos(q.alpha);
  q.K0 = K0;
  const double t = std::tan(pi / 4.0 - phi / 2.0);
  q.Ka = t * t;
  q.Kp = q.tanb * q.tanb;
  q.C1 = q.tanb * (q.K0 * ((1.0 / q.cosa + 1.0) * q.tanphi * q.sinb - q.tana) + q.Kp * q.tana);
  q.C2 = q.Kp - q.Ka;
  q.C3 = (q.K0 * q.tanphi + q.Kp) * q.Kp * q.Kp - q.Ka;
  return q;
}

// Wedge resistance: gamma z times terms linear in z, so it grows quadratically with depth.
double SAND_PST(const PY_WEDGE& q, double gamma, double b, double z) {
  const double tbf = std::tan(q.beta - q.phi);
  return gamma * z *
         (q.K0 * z * q.tanphi * q.sinb / (tbf * q.cosa) + q.tanb / tbf * (b + z * q.tanb * q.tana) +
          q.K0 * z * q.tanb * (q.tanphi * q.sinb - q.tana) - q.Ka * b);
}

double SAND_PSD(const PY_WEDGE& q, double gamma, double b, double zf) {
  // Squaring tan(beta)^4 gives the eighth power of the flow term; the result is linear in zf.
  const double t4 = std::pow(q.tanb, 4.0);
  return q.Ka * b * gamma * zf * (t4 * t4 - 1.0) + q.K0 * b * gamma * zf * q.tanphi * t4;
}

// Builds the piecewise curve read by P_SAND_SHAPE: the line esi y up to yk, the parabola cpar
// y^(1/n) up to ym, a straight line from (ym, pm) to (yu, pu), then pu. c.b must already be set; b
// = 60 gives ym = 1 and yu = 2.25.
void SAND_SHAPE(PY_CURVE& c, double pu, double pm, double esi, double z) {
  c.pu = pu;
  c.pm = pm;
  c.esi = esi;
  c.E0 = esi;
  c.ym = c.b / 60.0;
  c.yu = 3.0 * c.b / 80.0;
  c.slope = (pu - pm) / (c.yu - c.ym);
  c.inv_n = 1.0;
  c.cpar = 0.0;
  if (z > 0.0) {
    // n makes the parabola's slope at ym, pm / (n ym), equal to the straight segment's slope, and
    // C puts the parabola through (ym, pm).
    const double n = pm / (c.slope * c.ym);
    const double C = pm / std::pow(c.ym, 1.0 / n);
    // yk is where esi y = C y^(1/n), solved from y^(1 - 1/n) = C / esi.
    const double yk = std::pow(C / esi, n / (n - 1.0));
    if (std::isfinite(n) && std::isfinite(C) && std::isfinite(yk) && n != 0.0) {
      c.inv_n = 1.0 / n;
      c.cpar = C;
      c.yk = yk;
    } else {
      // No parabola (pm = 0, pm = pu or no initial modulus): the initial
      // line runs to ym and the straight segment follows.
      c.yk = c.ym;
    }
  } else {
    // At or above the surface, yk lies past ym, so the initial line covers everything below ym and
    // cpar stays 0.
    c.yk = 2.0 * c.b;
  }
}

double P_SAND_SHAPE(const PY_CURVE& c, double y) {
  double p;
  // The branches are taken in order: initial line, parabola, straight segment, plateau.
  if (y <= c.yk && y < c.ym)
    p = c.esi * y;
  else if (y < c.ym)
    p = c.cpar * std::pow(y, c.inv_n);
  else if (y < c.yu)
    p = c.pm + c.slope * (y - c.ym);
  else
    p = c.pu;
  // Capping by esi y keeps every branch at or below the initial line.
  return std::min(p, c.esi * y);
}

// --- Sand.

int PREPARE_SAND(RUN_SOIL& run, PILE_WORK& w, const PY_NODE& n, PY_CURVE& c) {
  int st = ST_OK;
  c.gamma = AVG_UNIT_WEIGHT(run, n.x, st);
  if (st != ST_OK) return st;
  c.phi = PHI_LOOKUP(run, n.x, st);
  if (st != ST_OK) return st;
  // The negated test also rejects a NaN angle.
  if (!(c.phi >= 1.0e-10)) return BAD_PROPERTY(run, n.k, "FRICTION ANGLE OF THE SAND IS ZERO");
  const double k = SUBGRADE_MODULUS(run.store, n.x);
  const double b = n.b, g = c.gamma;
  const PY_WEDGE q = WEDGE_OF(c.phi, PY_PI(run, w));
  const bool cyc = c.cyclic;

  double S = 0.0;
  // h stays 0 unless both S and C1 are positive, and it is stored either way. The deep limit
  // A_DEEP gamma b C3 zt caps the stepped resistance.
  if (HEQ_NEEDED(run, w, n, S)) {
    double h = 0.0;
    const double D = q.C3;
    if (S > 0.0 && q.C1 > 0.0) {
      // This is the depth at which (C1 z + C2 b) gamma z equals C3 b gamma z.
      const double zt = (D - q.C2) * b / q.C1;
      auto pu = [&](double z) {
        return SAND_TABLE_A(cyc, z / b) * g * b * b * (q.C1 * (z / b) * (z / b) + q.C2 * z / b);
      };
      h = HEQ_STEPPED(S, zt, 50, pu, A_DEEP * g * b * D * n.zt);
    }
    HEQ_STORE(run, w, n, h);
  }
  c.z = EQUIVALENT_MODEL_DEPTH(run, w, n);
  c.pst = SAND_PST(q, g, b, c.z);
  c.psd = SAND_PSD(q, g, b, n.zt);
  // The smaller of the wedge and flow resistances governs; A and B at z/b scale it into pu and pm.
  const double ps = std::min(c.pst, c.psd);
  c.A = SAND_TABLE_A(cyc, c.z / b);
  c.B = SAND_TABLE_B(cyc, c.z / b);
  // The initial modulus is k times the equivalent depth.
  SAND_SHAPE(c, c.A * ps, c.B * ps, k * c.z, c.z);
  PUSUM_STANDARD(run, w, n, c.pu, c.pu);
  // The last node of a layer adds the stretch down to the layer bottom at its own pu.
  if (n.last) w.PUSUM[n.k] += (n.bottom - n.x) * c.pu;
  return ST_OK;
}

// --- Sand by API criteria.

int PREPARE_API_SAND(RUN_SOIL& run, PILE_WORK& w, const PY_NODE& n, PY_CURVE& c) {
  int st = ST_OK;
  c.gamma = AVG_UNIT_WEIGHT(run, n.x, st);
  if (st != ST_OK) return st;
  int phi_status = ST_OK;  // beyond the profile: phi 0, caught below
  c.phi = PHI_LOOKUP(run, n.x, phi_status);
  (void)COHESION_LOOKUP(run, n.x, st);
  if (st != ST_OK) return st;
  (void)PROFILE_VALUE(run.store, SP_E50, n.x);
  // A zero angle is tolerated only at the first node. Elsewhere the warning is written and
  // ST_SAND_ZERO_PHI is returned.
  if (c.phi < 1.0e-10 && !n.first) {
    zero_phi_warning(run, "SAND");
    return ST_SAND_ZERO_PHI;
  }
  const double b = n.b, g = c.gamma;
  const PY_WEDGE q = WEDGE_OF(c.phi, PY_PI(run, w));
  const bool cyc = c.cyclic;

  double S = 0.0;
  if (HEQ_NEEDED(run, w, n, S)) {
    double h = 0.0;
    double z1 = n.zt;
    // When zt is about zero, the deep limit falls back to the depth below n.g + n.v.
    if (z1 < 1.0e-7) z1 = n.x - (n.g + n.v);
    if (S > 0.0 && q.C1 > 0.0) {
      const double zt = (q.C3 - q.C2) * b / q.C1;
      auto pu = [&](double z) {
        return api_A(cyc, z, b) * g * b * b * (q.C1 * (z / b) * (z / b) + q.C2 * z / b);
      };
      h = HEQ_STEPPED(S, zt, 50, pu, A_DEEP * g * b * q.C3 * z1);
    }
    HEQ_STORE(run, w, n, h);
  }
  const double z = api_depth(run, w, n);
  c.z = z;
  c.pst = (q.C1 * z + q.C2 * b) * g * z;
  c.psd = q.C3 * b * g * z;
  // The deep form applies below the crossover depth; when C1 is not positive, the shallow form is
  // kept at every depth.
  const bool deep = q.C1 > 0.0 && z > b * (q.C3 - q.C2) / q.C1;
  c.pu = deep ? c.psd : c.pst;
  c.A = api_A(cyc, z, b);
  // kz is both the initial slope of the tanh curve and E0.
  c.kz = SUBGRADE_MODULUS(run.store, n.x) * z;
  c.E0 = c.kz;
  // P_API_SAND does not read ym and yu; they place the default tabulation deflections.
  c.ym = b / 60.0;
  c.yu = 3.0 * b / 80.0;
  const double apu = c.A * c.pu;
  PUSUM_STANDARD(run, w, n, apu, apu);
  if (n.last) w.PUSUM[n.k] += (n.bottom - n.x) * apu;
  const double surface = n.g + n.v;
  // For layer 1 with the ground below the origin, PUSUM[1] becomes a triangle: half the layer-1
  // depth below the surface times A pu.
  if (n.k == 1 && PY_CARRIED(run, w).GROUND_NOW < -1.0e-5)
    w.PUSUM[1] = 0.5 * (run.store.soil.LAYER_BOTTOM[1] - surface) * apu;
  return ST_OK;
}

double P_API_SAND(const PY_CURVE& c, double y) {
  // There is no resistance at or above the surface, or when A pu is zero, negative or NaN.
  if (c.z < 1.0e-10) return 0.0;
  const double apu = c.A * c.pu;
  if (!(apu > 0.0)) return 0.0;
  // The curve starts with slope kz and approaches apu; at y = apu / kz it reaches tanh(1), about
  // 0.76, of apu.
  return apu * std::tanh(c.kz * y / apu);
}

// --- Liquefied sand.

int PREPARE_LIQUEFIED_SAND(RUN_SOIL& run, PILE_WORK& w, const PY_NODE& n, PY_CURVE& c, const PY_FACTORS&) {
  SOIL_MODEL& s = run.store;
  int st = ST_OK;
  c.gamma = AVG_UNIT_WEIGHT(run, n.x, st);
  if (st != ST_OK) return st;
  (void)COHESION_LOOKUP(run, n.x, st);
  if (st != ST_OK) return st;
  const double b = n.b;
  double zl = n.x - n.top;
  PY_CARRY& carried = PY_CARRIED(run, w);
  if (s.soil.LAYER_BOTTOM[1] < -1.0e-10) zl = n.x - carried.GROUND_NOW;
  // Raising a nonpositive depth to 1e-4 keeps the depth and the vertical stress positive.
  if (zl <= 1.0e-7) zl = 1.0e-4;
  c.z = zl;
  // Sets the shared small-deflection threshold from this node's width, for the models read after
  // it.
  carried.SMALL_DEFLECTION = F32(2.0e-5f) * b;
  const bool english = s.ctl.UNITS_SYSTEM == 1;
  const double sigma = c.gamma * zl;
  double sv, bm;
  if (english) {
    // sv is 1 at zero stress and grows with sigma, so the powers below stay finite.
    sv = sigma / F32(0.036f) * F32(0.0254f) + 1.0;
    bm = b * F32(0.0254f);
  } else {
    sv = sigma / 10.0 + 1.0;
    bm = b;
  }
  c.conv = CONV_LIQUEFIED;
  c.la = F32(3.0e-7f) * std::pow(sv, F32(6.05f));
  c.lb = F32(2.80f) * std::pow(sv, F32(0.11f));
  c.lc = F32(2.85f) * std::pow(sv, -F32(0.41f));
  // In English units the width is first converted from inches to metres.
  c.pd = F32(3.81f) * std::log(bm) + F32(5.6f);
  if (c.pd < 0.0) {
    // Below about 0.23 m the width term turns negative, which would make
    // the soil pull the pile: no resistance, and a warning for the layer.
    c.pd = 0.0;
    if (n.k >= 1 && n.k <= LAYER_TABLE + 1 && !carried.PD_WARNED[n.k]) {
      carried.PD_WARNED[n.k] = true;
      WARN_BOTH(run, "LIQUEFIED SAND LAYER " + std::to_string(n.k) +
                         ": THE PILE WIDTH IS BELOW THE RANGE OF THE MODEL, NO RESISTANCE IS USED");
    }
  }
  // yscale turns deflections into millimetres, the unit of the default liquefied-sand deflections.
  c.yscale = english ? 25.4 : 1000.0;
  c.mult = english ? F32(5.7143f) : 1.0;
  c.pcap = english ? 85.0 : 15.0;
  c.units1 = english ? 1.0 : 0.0;
  // pu is the curve's own value at y = b/2. Since lc > 0, the curve rises to pu at half the width
  // and stays flat beyond it.
  c.pu = c.la * std::pow(c.lb * 0.5 * b * c.yscale, c.lc) * c.pd * c.mult;
  // The first of the default deflections (1.34 mm), used for y = 0.
  const double first_mm = std::pow(10.0, double(F32(0.12800537f)));
  // This equals the first deflection that PY_DEFAULT_DEFLECTIONS lists for this model.
  c.yfirst = english ? first_mm / 25.4 : first_mm / 1000.0;
  // A trapezoid of this node's and the previous node's pu over the spacing n.h; the first node
  // only seeds PU_PREV_LIQUEFIED.
  if (!n.first) w.PUSUM[n.k] += (c.pu + carried.PU_PREV_LIQUEFIED) * 0.5 * n.h;
  if (n.last) w.PUSUM[n.k] += (n.bottom - n.x) * c.pu;
  carried.PU_PREV_LIQUEFIED = c.pu;
  return ST_OK;
}

double P_LIQUEFIED_SAND(const PY_CURVE& c, double y) {
  // Because lc > 0, y = 0 gives 0, and p grows until pcap or pu caps it.
  double p = c.la * std::pow(c.lb * y * c.yscale, c.lc) * c.pd * c.mult;
  p = std::min(p, c.pcap);
  return std::min(p, c.pu);
}

}  // namespace kestra
