// The deflection at which a node's p-y curve is read: the pile's deflection
// relative to the soil's movement, with its sign (a vector in a two-plane
// solution), so that a deck and its mirror image read the same curves.
#pragma once

#include <cmath>

#include "base/kinematics.h"
#include "soil/pile_work.h"

namespace kestra {

struct RELATIVE_DEFLECTION {
  double y = 0.0;     // size of the pile's deflection relative to the soil
  double s = 0.0;     // size of the soil's movement at the node
  double sign = 1.0;  // sign of the soil reaction: -1 when the pile moves
                      // beyond the soil in the direction of its movement
};

// Node e (a NODE() index) of w. Without soil movement: y = |DEFL|, the
// reaction negative for a positive deflection. With it, in one plane:
// y = |DEFL - SOIL_MOVE_Y|, the reaction negative when DEFL > SOIL_MOVE_Y;
// in two planes (w.TWO_PLANES): the length of (DEFL_Y - S_y, DEFL_Z - S_z),
// the reaction negative when that vector has a positive component along the
// soil's movement (or, where the soil stands still, whenever the pile moves).
[[gnu::always_inline]] inline RELATIVE_DEFLECTION RELATIVE_TO_SOIL(const PILE_WORK& w, int e, bool moving) {
  RELATIVE_DEFLECTION r;
  if (!moving) {
    const double y = w.DEFL[e];
    r.y = std::fabs(y);
    r.sign = y > 0.0 ? -1.0 : 1.0;
    return r;
  }
  if (!w.TWO_PLANES) {
    const double d = w.DEFL[e] - w.SOIL_MOVE_Y[e];
    r.y = std::fabs(d);
    r.s = std::fabs(w.SOIL_MOVE_Y[e]);
    r.sign = d > 0.0 ? -1.0 : 1.0;
    return r;
  }
  const double sy = w.SOIL_MOVE_Y[e], sz = w.SOIL_MOVE_Z[e];
  const double dy = w.DEFL_Y[e] - sy, dz = w.DEFL_Z[e] - sz;
  r.y = VECTOR_LENGTH(dy, dz);
  r.s = VECTOR_LENGTH(sy, sz);
  const bool beyond = r.s > 0.0 ? dy * sy + dz * sz > 0.0 : r.y > 0.0;
  r.sign = beyond ? -1.0 : 1.0;
  return r;
}

}  // namespace kestra
