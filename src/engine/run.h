// The state handle of one run: the model store, the open files and the
// status. IKESTRA owns the only production instance and passes it to every
// procedure; tests build their own (engine/run.cpp: RUN_RESET). Each layer
// sees the run through its own base of RUN (RUN_INPUT, RUN_SOIL, RUN_PILE,
// RUN_GROUP, RUN_OUTPUT), so a RUN& is passed down unchanged.
#pragma once

#include "group/store.h"
#include "output/run_output.h"

namespace kestra {

// Owns the store of a run. A base of RUN listed before the layer run types,
// so the store exists before they bind their references to it.
struct RUN_STORE_OWNER {
  STORE owned_store;
};

// Made with the functions the layers below call upward: the recorder of the
// printed p-y curves (soil) and the printers of the group's results
// (output), both writing through the output layer.
struct RUN : private RUN_STORE_OWNER, RUN_OUTPUT {
  RUN();
  // Whether an analysis or check has run on this handle since it was made
  // or cleared: the entry point clears a used handle before it runs again
  // (the store is some 12 MB; clearing a fresh one would zero it twice).
  bool used = false;
};

// Clears a run: a fresh store (every table zero, every default in place),
// no files, status 0.
void RUN_RESET(RUN& run);

}  // namespace kestra
