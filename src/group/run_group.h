// The run as the group layer sees it: the whole model store, the pile
// contexts and threads of the pile solutions, and the printers of the
// results (group/printers.h).
#pragma once

#include <memory>

#include "group/store.h"

namespace kestra {

struct PILE_POOL;       // group/pile_context.h
struct GROUP_PRINTERS;  // group/printers.h

// The run handles above (output, the entry point) derive from it, so a RUN&
// converts to RUN_GROUP&.
struct RUN_GROUP : RUN_PILE {
  explicit RUN_GROUP(STORE& model) : RUN_PILE(model), store(model) {}
  STORE& store;
  // The pile contexts and threads of the pile solutions, made on first use
  // and kept for the run, and their thread count (the entry point sets it
  // from KESTRA_THREADS or the processor count; 0 or 1: no thread).
  std::shared_ptr<PILE_POOL> pile_pool;
  int pile_threads = 0;
  // How the cap tangent takes each pile's head stiffness: 0 central
  // differences of the pile solutions, 1 the pile's linearised system
  // (group/pile_context.h). The entry point sets it from KESTRA_TANGENT,
  // whose default is 1; a run made without the entry point keeps 0.
  int pile_tangent = 0;
  // With the consistent tangent, whether a pile's solutions on the pool
  // start from its own last converged state (group/pile_context.h). Off by
  // default: every solution starts from the subgrade modulus, so a pile's
  // forces are a function of its head displacement alone, as with the
  // differences. A warm-started solution closes within the pile tolerance
  // at a point that depends on where it started; with small load steps the
  // cap iteration sees that as noise (a deck of 1,000 steps took twice the
  // cap iterations). Tests switch it on to check the warm starts.
  bool pile_warm_start = false;
  // The results the cap solutions, the stiffness passes and the load driver
  // print, given by the owner of the run (the printers sit above group).
  const GROUP_PRINTERS* printers = nullptr;
};

}  // namespace kestra
