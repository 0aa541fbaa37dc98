// The stages of a run as the entry point runs them, with the derivations of
// the layers above input handed down to the input stages.
#pragma once

#include "engine/run.h"
#include "input/echo_derivations.h"

namespace kestra {

// The derivations of this engine: result headings (output), unit capacities
// and generated pile-head curves (pile), spacing factors (group).
const INPUT_DERIVATIONS& ENGINE_DERIVATIONS();

// The input stages with those derivations.
int READ_INPUT(RUN& run);
int ECHO_TABLES(RUN& run);
int ECHO_TABLE_F(RUN& run);

}  // namespace kestra
