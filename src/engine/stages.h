// The stages of a run as the entry point runs them, with the derivations of
// the layers above input handed down to the input stages, and the functions
// the layers below call upward (the recorder of the printed p-y curves, the
// printers of the group's results), which every RUN is made with.
#pragma once

#include "engine/run.h"
#include "group/printers.h"
#include "input/echo_derivations.h"

namespace kestra {

// The derivations of this engine: result headings (output), unit capacities
// and generated pile-head curves (pile), spacing factors (group).
const INPUT_DERIVATIONS& ENGINE_DERIVATIONS();
// The printed p-y curves to the results file (output).
const PY_RECORDER& ENGINE_PY_RECORDER();
// The tables, envelopes, results file records and curve data file the
// group's solutions print (output).
const GROUP_PRINTERS& ENGINE_PRINTERS();

// The input stages with those derivations.
int READ_INPUT(RUN& run);
int ECHO_TABLES(RUN& run);
int ECHO_TABLE_F(RUN& run);

}  // namespace kestra
