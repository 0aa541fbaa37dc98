// The model and the run as the pile layer sees them: the soil model with
// the generated pile-head curves of every pile property.
#pragma once

#include <array>

#include "base/limits.h"
#include "soil/run_soil.h"

namespace kestra {

// Generated pile-head curves of every pile property (1-based): the 19-point
// axial load-displacement curve (pull-out points 1..9, the origin at point
// 10, compression points 11..19) and, in 3D, the 19-point torque-rotation
// curve. Filled by the axial and torsional generation of the input echo;
// read by the pile-head response. A user curve (LS_SET / TR_SET >= 1) is
// taken from the soil data instead.
struct HEAD_CURVES {
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> LS_DISP{};
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> LS_LOAD{};
  // Tip movement and tip force of the same 19 points: the runtime axial
  // solution starts its iteration on the tip movement from them.
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> LS_TIP_DISP{};
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> LS_TIP_LOAD{};
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> TR_ROT{};
  std::array<std::array<double, HEAD_CURVE_POINTS + 1>, MAX_PROPERTIES + 1> TR_MOM{};
  std::array<int, MAX_PROPERTIES + 1> LS_DONE{};  // 1 once the property's curve is generated
  std::array<int, MAX_PROPERTIES + 1> TR_DONE{};
};

struct PILE_MODEL : SOIL_MODEL {
  HEAD_CURVES head;             // generated pile-head curves per property
};

// The run as the pile layer sees it (the run handles above derive from it).
struct RUN_PILE : RUN_SOIL {
  explicit RUN_PILE(PILE_MODEL& model) : RUN_SOIL(model), store(model) {}
  PILE_MODEL& store;
};

}  // namespace kestra
