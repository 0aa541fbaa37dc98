#include "engine/run.h"

#include <new>

#include "engine/stages.h"

namespace kestra {

RUN::RUN() : RUN_STORE_OWNER(), RUN_OUTPUT(owned_store) {
  py_recorder = &ENGINE_PY_RECORDER();
  printers = &ENGINE_PRINTERS();
}

void RUN_RESET(RUN& run) {
  // Rebuild in place: the store is several megabytes and must not pass
  // through the stack.
  run.~RUN();
  new (&run) RUN();
}

}  // namespace kestra
