// The model and the run as the soil layer sees them: the input model with
// the run-wide p-y state, and the run with its prepared p-y curves and the
// recorder of the printed p-y curves.
#pragma once

#include "input/input_model.h"
#include "soil/py_curve_cache.h"
#include "soil/py_state.h"

namespace kestra {

// The input model and what the p-y evaluation keeps for the run.
struct SOIL_MODEL : INPUT_MODEL {
  PY_STATE py;                  // p-y evaluation flags, buffer, HEQ and run-wide values
};

struct RUN_SOIL;

// Where the requested p-y curves of Table N go besides the report and the
// plot file: the recorder the owner of the run gives (the results file sits
// above soil). Every function is called on the thread of the run, in the
// order the report is written; a null recorder records nothing.
struct PY_RECORDER {
  // The requests are being printed (on) or are done (off): only curves
  // printed in between are recorded.
  void (*collect)(RUN_SOIL& run, bool on) = nullptr;
  // Request 'curve' of pile group 'pile' is next.
  void (*request)(RUN_SOIL& run, int curve, int pile) = nullptr;
  // A curve at coordinate depth (depth_below_ground under the ground
  // surface) of soil model soil_model in layer 'layer' starts; its points
  // follow.
  void (*curve)(RUN_SOIL& run, double depth, double depth_below_ground, int soil_model, int layer) = nullptr;
  void (*point)(RUN_SOIL& run, double y, double p) = nullptr;
};

// The run as the soil layer sees it. The run handles of the layers above
// derive from it and bind 'store' to their own model, so a RUN& converts to
// RUN_SOIL&. Not copyable: the references would point into the other run.
struct RUN_SOIL : RUN_INPUT {
  explicit RUN_SOIL(SOIL_MODEL& model) : RUN_INPUT(model), store(model) {}
  SOIL_MODEL& store;
  // The prepared p-y curves of every pile group and the p-y work counters
  // (outside the store: a pile evaluation on a pile context writes none of
  // the store, only the slot of its own group here).
  PY_CURVE_CACHE py_curves;
  const PY_RECORDER* py_recorder = nullptr;
};

// The calls of the recorder, each a no-op without one.
inline void PY_RECORD_COLLECT(RUN_SOIL& run, bool on) {
  if (run.py_recorder && run.py_recorder->collect) run.py_recorder->collect(run, on);
}
inline void PY_RECORD_REQUEST(RUN_SOIL& run, int curve, int pile) {
  if (run.py_recorder && run.py_recorder->request) run.py_recorder->request(run, curve, pile);
}
inline void PY_RECORD_CURVE(RUN_SOIL& run, double depth, double depth_below_ground, int soil_model, int layer) {
  if (run.py_recorder && run.py_recorder->curve) run.py_recorder->curve(run, depth, depth_below_ground, soil_model, layer);
}
inline void PY_RECORD_POINT(RUN_SOIL& run, double y, double p) {
  if (run.py_recorder && run.py_recorder->point) run.py_recorder->point(run, y, p);
}

}  // namespace kestra
