// The unit labels of the report from the units system of the control record.
#pragma once

#include "input/input_model.h"

namespace kestra {

// Unit labels and the units-system name from UNITS_SYSTEM (1 English,
// 2 SI, other neutral).
void SET_UNIT_LABELS(INPUT_MODEL& s);

}  // namespace kestra
