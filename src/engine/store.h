// The model store: every table of the model, the generated curves, the run
// options and the run-wide values, in one plain struct. The entry point owns
// the only production instance (inside RUN) and hands it explicitly to every
// procedure; tests build their own. Tables are sized by base/limits.h and
// items are numbered from 1 in input order (entry 0 of a 1-based table is
// unused unless a comment says otherwise).
#pragma once

#include <array>

#include "base/limits.h"
#include "group/analysis.h"
#include "input/input_model.h"
#include "soil/py_state.h"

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

// The whole store: the input model (input/input_model.h) and what the
// subsystems derive and work on.
struct STORE : INPUT_MODEL {
  HEAD_CURVES head;             // generated pile-head curves per property
  PY_STATE py;                  // p-y evaluation flags, buffer, HEQ and run-wide values
  ANALYSIS an;                  // the analysis in progress (group/analysis.h)
};

}  // namespace kestra
