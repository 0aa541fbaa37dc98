// The consistent head stiffness of a pile in the 3D cap iteration, and the
// run option that chooses it.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/report.h"
#include "group/pile_context.h"
#include "group/pile_head.h"
#include "pile/llp_tangent.h"

namespace kestra {

void LLP_TANGENT_WORK_DELETE::operator()(LLP_TANGENT_WORK* p) const { delete p; }

bool PARSE_PILE_TANGENT(const char* text, int& kind, std::string& why) {
  kind = TANGENT_CONSISTENT;
  if (text == nullptr || *text == '\0' || std::strcmp(text, "consistent") == 0) return true;
  if (std::strcmp(text, "differences") == 0) {
    kind = TANGENT_DIFFERENCES;
    return true;
  }
  why = "the tangent must be \"differences\" or \"consistent\", not \"" + std::string(text) + "\"";
  return false;
}

int SET_PILE_TANGENT(RUN_GROUP& run) {
  std::string why;
  int kind = TANGENT_CONSISTENT;
  if (!PARSE_PILE_TANGENT(std::getenv("KESTRA_TANGENT"), kind, why))
    return FATAL(run, ST_BAD_OPTION, "KESTRA_TANGENT: " + why);
  run.pile_tangent = kind;
  return ST_OK;
}

bool PILE_CONSISTENT_STIFFNESS(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u_in, MAT6& K, int& status) {
  const VEC6 u = u_in;
  K = MAT6{};
  status = ST_OK;
  const STORE& s = run.store;
  // Difference steps widened by the cap iteration (an overshoot across a
  // curve infinitely steep at its origin) ask for a tangent that spans its
  // corrections: that is the difference tangent's to give.
  for (int k = 1; k <= 6; ++k)
    if (s.an.TANGENT_STEP[k] > 0.0) return false;

  // The pile solved at u; its state is the one linearised.
  VEC6 F;
  status = PILE_EVALUATE(run, ctx, i, u, F);
  // A failed solution has no state to linearise: the differences run it
  // again and report as they always do.
  if (status != ST_OK) return false;
  return PILE_TANGENT_AT_STATE(run, ctx, i, K);
}

bool PILE_TANGENT_AT_STATE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, MAT6& K) {
  K = MAT6{};
  const STORE& s = run.store;
  for (int k = 1; k <= 6; ++k)
    if (s.an.TANGENT_STEP[k] > 0.0) return false;
  if (ctx.last_pile != i) return false;
  if (!ctx.tangent) ctx.tangent.reset(new LLP_TANGENT_WORK());
  VEC6 step;
  STIFFNESS_STEPS(run, step);
  PILE_WORK& w = ctx.work;
  LLP_HEAD_TANGENT lat;
  w.RUNNING = &ctx.running;
  const bool lateral = LLP_BIAXIAL_TANGENT(run, w, *ctx.tangent, i, step[1], lat);
  w.RUNNING = nullptr;
  // A pivot that is not positive, planes that do not settle or a value that
  // is not finite (a soil past its peak, a section without stiffness): this
  // pile takes the difference stiffness instead, whose solutions leave the
  // context as they always do.
  if (!lateral) return false;
  ctx.tangent_formed = true;

  // Axial and torsional stiffness: the slopes of the head curves the
  // solution reads, over the steps of the differences.
  const VEC6& local = ctx.LOCAL_DISP;
  double ka = 0.0, kt = 0.0;
  HEAD_CURVE_SLOPES(s, i, local[1], step[1], local[4], step[4], ka, kt);
  ka *= s.piles.AXIAL_FACTOR[i];
  if (s.piles.CONNECTY[i] == 1 || s.piles.CONNECTZ[i] == 1) kt = 0.0;  // a pinned head transmits no torque

  // df/dw in the pile's axes, f the forces PILE_EVALUATE hands the cap
  // (-N, -Vy, -Vz, -T, Mz0, -My0) times the multiplicity, w the local head
  // displacement; plane y is solved for (w2, -w6), plane z for (w3, w5).
  const double m = s.piles.MULTIPLICITY[i];
  MAT6 L{};
  L[1][1] = -m * ka;
  L[4][4] = -m * kt;
  // The lateral block: the columns of the head variables of the planes
  // (w2 deflection of plane y, w6 minus its rotation, w3 deflection of
  // plane z, w5 its rotation), the rows of the forces of the planes.
  struct COLUMN {
    int slot, plane, rotation;
    double sign;
  };
  static constexpr COLUMN columns[4] = {{2, 0, 0, 1.0}, {6, 0, 1, -1.0}, {3, 1, 0, 1.0}, {5, 1, 1, 1.0}};
  for (const COLUMN& c : columns) {
    const auto& V = c.rotation ? lat.V_t : lat.V_y;
    const auto& M = c.rotation ? lat.M_t : lat.M_y;
    L[2][c.slot] = -m * c.sign * V[0][c.plane];
    L[3][c.slot] = -m * c.sign * V[1][c.plane];
    L[6][c.slot] = -m * c.sign * M[0][c.plane];
    L[5][c.slot] = m * c.sign * M[1][c.plane];
  }

  // To the global axes as the forces and displacements are turned: K = C L D.
  MAT6 LD;
  MAT6_MUL(L, ctx.t.D, LD);
  MAT6_MUL(ctx.t.C, LD, K);
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c)
      if (!std::isfinite(K[r][c])) {
        K = MAT6{};
        return false;
      }
  return true;
}

}  // namespace kestra
