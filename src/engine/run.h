// The state handle of one run: the model store, the open files and the
// status. IKESTRA owns the only production instance and passes it to every
// procedure; tests build their own (engine/run.cpp: RUN_RESET).
#pragma once

#include "base/run_files.h"
#include "engine/store.h"

namespace kestra {

struct RUN : RUN_BASE {
  STORE store;
};

// Clears a run: a fresh store (every table zero, every default in place),
// no files, status 0.
void RUN_RESET(RUN& run);

}  // namespace kestra
