// The input model: the tables read from the input data file (title,
// control record, unit labels, the run-wide values, piles, soils and loads),
// and the run as the input layer sees it.
#pragma once

#include <array>

#include "base/limits.h"
#include "base/run_files.h"
#include "input/load_data.h"
#include "input/pile_data.h"
#include "input/soil_data.h"

namespace kestra {

// The 16 values of the control record, and what the reader derives from it.
struct CONTROL {
  int UNITS_SYSTEM = 0;         // 1 English, 2 SI, 3 any consistent units
  int ANALYSIS_TYPE = 0;        // 2 or 3
  int CAP_OPTION = 0;           // >= 1 embedded cap, >= 2 with the model record
  int FLEX_CAP = 0;             // > 0 flexible (plate) cap
  int USER_PY = 0;
  int USER_LS = 0;
  int USER_TR = 0;
  int SPACING_REDUCTION = 0;    // 0 none, 1 estimated, 2 user, 3 estimated for given movements
  int NLEI_OPTION = 0;
  int AXIAL_FACTOR_COLUMN = 0;
  int KPYOP = 0;                // 1 p-y yes, 0 no, -1 p-y only
  int UNUSED_12 = 0;            // read and not used
  int DEPTH_FACTORS = 0;
  int SOIL_MOVEMENT = 0;
  int CURVE_FILE = 0;
  int CURVE_FILE_BINARY = 0;
  // Group-reduction movements (SPACING_REDUCTION 3).
  double GROUP_MOVE_Y = 0.0;
  double GROUP_MOVE_Z = 0.0;
  // Derived right after the control record.
  bool USER_LS_PRESENT = false;  // USER_LS == 1
  bool USER_PY_PRESENT = false;  // USER_PY >= 1
  // Curve data file options (section 18).
  int CURVE_FILE_MODE = 0;
  int CURVE_DEFL_OPTION = 0;
  int CURVE_LIST2_OPTION = 0;
  int NYPTS = 0;
  std::array<double, MAX_CURVE_DEFL + 1> CURVE_DEFL{};   // 1-based
  int NLIST2 = 0;
  std::array<double, MAX_CURVE_DEFL + 1> CURVE_LIST2{};  // 1-based, stored only
};

// Unit labels of the units system (blank-padded, NUL-terminated).
struct LABELS {
  char LENGTH_LABEL[3] = "  ";
  char FORCE_LABEL[4] = "   ";
  char LENGTH_LABEL3[4] = "   ";
  char FORCE_LABEL4[5] = "    ";
  char UNITS_NAME[5] = "    ";  // "ENGL", "METR", "OPEN"
};

// Run-wide values set on entry and changed by the procedures that own them.
struct RUNWIDE {
  double PI = 0.0;              // 3.14159 as single precision on entry
};

// The tables of the input data file. The models of the layers above derive
// from it (soil/run_soil.h, ... group/store.h), so every layer above sees
// these under the same names.
struct INPUT_MODEL {
  char TITLE[81] = {};          // 80 characters, blank-padded
  CONTROL ctl;
  LABELS labels;
  RUNWIDE rw;
  PILE_DATA piles;              // cross sections, properties, arrangement, cap
  SOIL_DATA soil;               // layers, profile, user curves, factor sets
  LOAD_DATA loads;              // load cases, combinations, distributed loads
};

// The run as the input layer sees it: the files and status of the run and
// the input part of its store. The run handles of the layers above derive
// from it and bind 'store' to their own model, so a RUN& converts to
// RUN_INPUT&.
// Not copyable: the reference would point into the other run.
struct RUN_INPUT : RUN_BASE {
  explicit RUN_INPUT(INPUT_MODEL& model) : RUN_BASE(), store(model) {}
  RUN_INPUT(const RUN_INPUT&) = delete;
  RUN_INPUT& operator=(const RUN_INPUT&) = delete;
  INPUT_MODEL& store;
};

}  // namespace kestra
