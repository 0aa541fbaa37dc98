// Compiled against two layers' include folders by the layering tests: it
// must build against the subsystems and must fail against base, which may
// not see a subsystem header.
#include "base/limits.h"
#include "input/soil_data.h"

int kestra_include_probe() { return kestra::MAX_PROPERTIES + static_cast<int>(sizeof(kestra::SOIL_DATA) > 0); }
