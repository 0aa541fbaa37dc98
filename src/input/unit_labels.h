// The unit labels of the report from the units system of the control record.
#pragma once

#include "engine/store.h"

namespace kestra {

// Unit labels and the units-system name from UNITS_SYSTEM (1 English,
// 2 SI, other neutral).
void SET_UNIT_LABELS(STORE& s);

}  // namespace kestra
