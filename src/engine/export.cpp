// The exported entry point. It owns the only production run handle and lets
// no exception cross into the caller.
#include <cstddef>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "engine/ikestra.h"
#include "kestra.h"

namespace {

// The run handle is some 12 MB, every byte of it written as it is made.
// Taken in 4 KB pages that is some 3,000 page faults, a sizeable part of a
// short run; on Linux its storage is aligned to and asks for 2 MB pages
// (a hint: the kernel may give small pages, and nothing else changes).
constexpr std::size_t RUN_HANDLE_ALIGN = std::size_t{2} << 20;

struct RUN_HANDLE_DELETE {
  void operator()(kestra::RUN* run) const {
    run->~RUN();
    ::operator delete(static_cast<void*>(run), std::align_val_t{RUN_HANDLE_ALIGN});
  }
};

using RUN_HANDLE = std::unique_ptr<kestra::RUN, RUN_HANDLE_DELETE>;

RUN_HANDLE make_run_handle() {
  void* raw = ::operator new(sizeof(kestra::RUN), std::align_val_t{RUN_HANDLE_ALIGN});
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  ::madvise(raw, sizeof(kestra::RUN) / RUN_HANDLE_ALIGN * RUN_HANDLE_ALIGN, MADV_HUGEPAGE);
#endif
  try {
    return RUN_HANDLE(new (raw) kestra::RUN());
  } catch (...) {
    ::operator delete(raw, std::align_val_t{RUN_HANDLE_ALIGN});
    throw;
  }
}

}  // namespace

extern "C" KESTRA_EXPORT int32_t IKESTRA(int32_t ANALYSIS_OPTION) {
  if (ANALYSIS_OPTION != kestra::OPTION_ANALYSE && ANALYSIS_OPTION != kestra::OPTION_CHECK)
    return 1;  // nothing else happens
  RUN_HANDLE run;
  try {
    run = make_run_handle();
    return kestra::RUN_IKESTRA(*run, ANALYSIS_OPTION);
  } catch (...) {
    if (run) kestra::CLOSE_ALL(*run);
    return kestra::ST_INTERNAL;
  }
}
