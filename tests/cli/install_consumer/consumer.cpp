// Calls the entry point with an option it refuses: status 1, no file touched.
#include <cstdio>

#include "kestra.h"

int main() {
  const int32_t rc = IKESTRA(21);
  std::printf("IKESTRA(21) = %d\n", static_cast<int>(rc));
  return rc == 1 ? 0 : 1;
}
