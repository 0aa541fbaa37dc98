// The pile subsystem's part of the input echo: the estimated unit capacities
// of Table F and the internally generated pile-head curves of Tables H and I.
// The entry point passes them to the echo (input/echo_derivations.h).
#pragma once

#include "pile/run_pile.h"
#include "input/echo_derivations.h"

namespace kestra {

// The estimated ultimate unit side friction and tip resistance at coordinate
// x of a layer of model soil_model, for a driven pile and a drilled shaft.
int ECHO_UNIT_RESISTANCE(RUN_PILE& run, int soil_model, double x, UNIT_RESISTANCE_ESTIMATE& est);

// The generated load-settlement curves of every pile property in use, their
// tables and their curve file copy. Returns the status.
int ECHO_GENERATED_LS_CURVES(RUN_PILE& run);

// The same for the torque-rotation curves of a 3D analysis.
int ECHO_GENERATED_TR_CURVES(RUN_PILE& run);

}  // namespace kestra
