// Compiled by the layering tests against two layers' include folders: it
// must build against the soil layer and above and must fail against input,
// which may not see a soil header.
#include "input/soil_data.h"
#include "soil/tz_curves.h"

int kestra_soil_probe() { return kestra::TZ_POINTS + static_cast<int>(sizeof(kestra::SOIL_DATA) > 0); }
