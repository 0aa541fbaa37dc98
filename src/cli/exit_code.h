// The exit status of the command-line program for a run's status code.
// Shells give 126 and above their own meanings (cannot execute, not found,
// killed by a signal: 130 reads as Ctrl-C), so the engine's codes from 126 up
// leave the program as documented codes below 126. Every other code is its
// own exit status.
#pragma once

namespace kestra_cli {

inline constexpr int EXIT_SLAB_STOP = 122;  // status 130: the plate analysis of a flexible cap stopped
inline constexpr int EXIT_OTHER = 124;      // a status outside 0..125 without a code of its own
inline constexpr int EXIT_INTERNAL = 125;   // status 199: an unexpected failure inside the engine

inline int EXIT_CODE(int status) {
  if (status >= 0 && status < 126) return status;
  if (status == 130) return EXIT_SLAB_STOP;
  if (status == 199) return EXIT_INTERNAL;
  return EXIT_OTHER;
}

}  // namespace kestra_cli
