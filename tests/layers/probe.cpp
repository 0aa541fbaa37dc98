// Compiled by the layering tests against two layers' include folders, with
// PROBE_HEADER naming a header of the higher layer: it must build against
// that layer and must fail against the layer below, which may not see it.
#include PROBE_HEADER

int kestra_layer_probe() { return 0; }
