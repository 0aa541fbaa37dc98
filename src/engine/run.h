// The state handle of one run: the model store, the open files and the
// status. IKESTRA owns the only production instance and passes it to every
// procedure; tests build their own (engine/run.cpp: RUN_RESET).
#pragma once

#include <memory>

#include "base/run_files.h"
#include "engine/store.h"
#include "input/input_model.h"
#include "soil/py_curve_cache.h"

namespace kestra {

struct PILE_POOL;  // group/pile_context.h

// Owns the store of a run. A base of RUN listed before the layer run types,
// so the store exists before they bind their references to it.
struct RUN_STORE_OWNER {
  STORE owned_store;
};

struct RUN : private RUN_STORE_OWNER, RUN_INPUT {
  RUN() : RUN_STORE_OWNER(), RUN_INPUT(owned_store), store(owned_store) {}
  STORE& store;
  // The pile contexts and threads of the pile solutions, made on first use
  // and kept for the run, and their thread count (the entry point sets it
  // from KESTRA_THREADS or the processor count; 0 or 1: no thread).
  std::shared_ptr<PILE_POOL> pile_pool;
  int pile_threads = 0;
  // How the cap tangent takes each pile's head stiffness (the entry point
  // sets it from KESTRA_TANGENT): 0 central differences of the pile
  // solutions, 1 the pile's linearised system (group/pile_context.h).
  int pile_tangent = 0;
  // The prepared p-y curves of every pile group and the p-y work counters
  // (outside the store: a pile evaluation on a pile context writes none of
  // the store, only the slot of its own group here).
  PY_CURVE_CACHE py_curves;
};

// Clears a run: a fresh store (every table zero, every default in place),
// no files, status 0.
void RUN_RESET(RUN& run);

}  // namespace kestra
