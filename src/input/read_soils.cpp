// Soil input: the readers of the soil layers, the p-y curves to print, the
// user p-y, load-settlement and torque-rotation curves, the reduction
// factors along depth and the soil movement points, and their echo (Tables
// F to J2 and K). The soil profile is derived when the layers are echoed.
#include <cstdio>
#include <string>
#include <string_view>

#include "base/format.h"
#include "base/report.h"
#include "base/writers.h"
#include "input/sections.h"
#include "input/soils.h"
#include "input/echo_derivations.h"
#include "input/input_model.h"

namespace kestra {

namespace {

// --- Pile arrangement as the soil sections see it (input/pile_data.h).

int group_count(const INPUT_MODEL& s) { return s.piles.NPILES; }
// Each accessor returns the set number the arrangement stored for group g, numbered 1 to NPILES.
// The reference checks below test only numbers of 1 or more, so a set number of 0 selects no set
// and is never checked.
int group_py_set(const INPUT_MODEL& s, int g) { return s.piles.PY_SET[g]; }
int group_ls_set(const INPUT_MODEL& s, int g) { return s.piles.LS_SET[g]; }
int group_tr_set(const INPUT_MODEL& s, int g) { return s.piles.TR_SET[g]; }
int group_rfl_set(const INPUT_MODEL& s, int g) { return s.piles.RFL_SET[g]; }

// --- Deck helpers.

int fail(RUN_INPUT& run, DECK& deck, int st) { return st == ST_OK ? ST_OK : DECK_FAIL(run, deck, st); }

// Builds the place of the current record: the file label, the line number and, if known, the
// section name. There is no trailing colon, because every caller appends ": " itself before its
// message.
std::string where(const DECK& deck) {
  std::string w = deck.file_label + ", line " + std::to_string(deck.line_no);
  if (!deck.section.empty()) w += ", section \"" + deck.section + "\"";
  return w;
}

// Reads one count record and checks it against its limit; a negative count
// is refused as well (every count here sizes a list).
int read_count(RUN_INPUT& run, DECK& deck, const char* name, int limit, int& n) {
  // The count reaches n only after it has been read and has passed CHECK_COUNT against limit. A
  // failing record therefore leaves the caller's n as it was.
  int v = 0;
  if (const int st = READ_RECORD(deck, {ITEM(v, name)})) return fail(run, deck, st);
  if (const int st = CHECK_COUNT(run, deck, name, v, limit, false)) return st;
  n = v;
  return ST_OK;
}

// A group's reference to a set of a section that holds 'count' sets.
int check_set_reference(RUN_INPUT& run, DECK& deck, int group, const char* item, int set, int count,
                        const char* what) {
  // A set number is valid from 1 to count, so with count 0 every number fails. For example, set 4
  // with count 3 gives "pile group g refers to p-y curve set 4, but 3 sets are given".
  if (set >= 1 && set <= count) return ST_OK;
  return DECK_FAIL(run, deck, ST_DECK_REFERENCE,
                   where(deck) + ": pile group " + std::to_string(group) + " refers to " + item + " " +
                       std::to_string(set) + ", but " + std::to_string(count) + " " + what + " are given");
}

// The properties of a layer row: none is negative, the friction angle is
// below 90 degrees and the RQD a percentage.
int check_layer_row(RUN_INPUT& run, DECK& deck, const double* v, int n, const char* row, const std::string& layer) {
  // The names follow the positions of a property row, so NAME[k] labels value k + 1 of
  // TOP_PROPERTIES or BOTTOM_PROPERTIES.
  static constexpr const char* NAME[SOIL_PROPERTIES] = {
      "effective unit weight", "undrained cohesion", "friction angle",   "p-y subgrade modulus",
      "Young's modulus of rock", "E50",              "RQD",              "ultimate unit side friction",
      "ultimate unit tip resistance"};
  // Both bounds keep k inside NAME even if n were larger than SOIL_PROPERTIES. The first value
  // that fails ends the check.
  for (int k = 0; k < n && k < SOIL_PROPERTIES; ++k) {
    bool ok = v[k] >= 0.0;
    const char* allowed = "0 or more";
    // Position 3, the friction angle, must also stay below 90, and position 7, the RQD, must be
    // 100 or less. An angle of exactly 90 is refused, while an RQD of exactly 100 is accepted.
    if (k == 2) {
      ok = ok && v[k] < 90.0;
      allowed = "0 or more and below 90 (degrees)";
    } else if (k == 6) {
      ok = ok && v[k] <= 100.0;
      allowed = "0 to 100 (percent)";
    }
    // For the friction angle in the top row of layer 2 this gives "TOP_PROPERTIES(3) (friction
    // angle) of layer 2", because layer already begins with a space.
    const std::string item = std::string(row) + "(" + std::to_string(k + 1) + ") (" + NAME[k] + ")" + layer;
    if (const int st = CHECK_VALUE(run, deck, item, v[k], ok, allowed)) return st;
  }
  return ST_OK;
}

}  // namespace

// Only the count is cleared; the depth and movement arrays keep their values.
void SOIL_MOVEMENT_RESET(RUN_INPUT& run) { run.store.soil.NSMPTS = 0; }

// --- Section 10: soil layers.
int READ_SOIL_LAYERS(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "SOIL LAYERS");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NLAYERS", MAX_LAYERS, n))) return st;
  s.NLAYERS = n;
  for (int i = 1; i <= n; ++i) {
    SOIL_LAYER& L = s.LAYER[i];
    if ((st = READ_RECORD(deck, {ITEM(L.UNUSED, "layer value 1"), ITEM(L.SOIL_MODEL, "SOIL_MODEL")})))
      return fail(run, deck, st);
    const std::string layer = " of layer " + std::to_string(i);
    // SOIL_MODEL is checked before the depth and property records are read, so a wrong code stops
    // the section at its own record.
    if ((st = CHECK_VALUE(run, deck, "SOIL_MODEL" + layer, L.SOIL_MODEL, L.SOIL_MODEL >= 1 && L.SOIL_MODEL <= 11,
                          "1 to 11")))
      return st;
    if ((st = READ_RECORD(deck, {ITEM(L.LAYER_TOP, "LAYER_TOP"), ITEM(L.LAYER_BOTTOM, "LAYER_BOTTOM")})))
      return fail(run, deck, st);
    int rows = 0, props = 0;
    if ((st = READ_RECORD(deck, {ITEM(rows, "number of property rows"), ITEM(props, "properties per row")})))
      return fail(run, deck, st);
    // At most two property rows exist, the top and bottom rows of the layer, and they are stored
    // in PROPS[0] and PROPS[1]. A negative count is refused, so rows is 0, 1 or 2.
    if ((st = CHECK_COUNT(run, deck, "number of property rows", rows, 2, false))) return st;
    if ((st = CHECK_COUNT(run, deck, "properties per row", props, SOIL_PROPERTIES, false))) return st;
    L.NROWS = rows;
    L.NPROPS = props;
    // With props equal to 0 no row is read, even when rows is 1 or 2. With rows equal to 1, only
    // TOP_PROPERTIES is read and checked.
    for (int r = 0; r < rows && props > 0; ++r) {
      const char* row = r == 0 ? "TOP_PROPERTIES" : "BOTTOM_PROPERTIES";
      if ((st = READ_REALS(deck, L.PROPS[r], props, row))) return fail(run, deck, st);
      if ((st = check_layer_row(run, deck, L.PROPS[r], props, row, layer))) return st;
    }
  }
  return ST_OK;
}

// --- Section 11: p-y curves to print.
int READ_PY_REQUESTS(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "P-Y CURVES TO PRINT");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NPYPRINT", MAX_PY_PRINT, n))) return st;
  s.NPYPRINT = n;
  // The group references are checked against NPILES as it stands when this section is read. The
  // check therefore relies on the arrangement of section 7 having been read first.
  const int ngroups = group_count(run.store);
  for (int i = 1; i <= n; ++i) {
    PY_REQUEST& r = s.PY_PRINT[i];
    int group = 0;
    double depth = 0.0;
    if ((st = READ_RECORD(deck, {ITEM(group, "pile group of the curve"), ITEM(depth, "depth of the curve")})))
      return fail(run, deck, st);
    // A group of 0, or one above NPILES, is refused. With NPILES = 4, group 5 gives "refers to
    // pile group 5, but 4 groups are given".
    if (group < 1 || group > ngroups)
      return DECK_FAIL(run, deck, ST_DECK_REFERENCE,
                       where(deck) + ": p-y curve " + std::to_string(i) + " refers to pile group " +
                           std::to_string(group) + ", but " + std::to_string(ngroups) + " groups are given");
    r.GROUP = group;
    r.DEPTH = depth;
    int nyu = 0;
    if ((st = read_count(run, deck, "NYU", MAX_PY_DEFLECTIONS, nyu))) return st;
    r.NYU = nyu;
    // Deflections fill DEFL from index 1. NYU = 0 reads no record for this curve.
    if (nyu > 0 && (st = READ_REALS(deck, &r.DEFL[1], nyu, "DEFLECTION"))) return fail(run, deck, st);
  }
  return ST_OK;
}

// --- Section 12: user p-y curve sets.
int READ_USER_PY(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "USER P-Y CURVES");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NPYSETS", MAX_PY_SETS, n))) return st;
  s.NPYSETS = n;
  for (int k = 1; k <= n; ++k) {
    USER_PY_SET& set = s.PY_SETS[k];
    int value = 0, ncurves = 0;
    // The first value of the counts record is kept as SET_VALUE without any check; only NPYCURVES
    // is bounded.
    if ((st = READ_RECORD(deck, {ITEM(value, "set value"), ITEM(ncurves, "NPYCURVES")}))) return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, "NPYCURVES", ncurves, MAX_PY_CURVES, false))) return st;
    set.SET_VALUE = value;
    set.NPYCURVES = ncurves;
    for (int c = 1; c <= ncurves; ++c) {
      USER_PY_CURVE& cv = set.CURVE[c];
      if ((st = READ_RECORD(deck, {ITEM(cv.DEPTH, "X coordinate of the curve")}))) return fail(run, deck, st);
      int np = 0;
      // The point count is its own record, read after the curve's X coordinate. Each (P, Y) pair
      // then follows as one record, stored from index 1.
      if ((st = read_count(run, deck, "number of points", MAX_PY_POINTS, np))) return st;
      cv.NPOINTS = np;
      for (int j = 1; j <= np; ++j)
        if ((st = READ_RECORD(deck, {ITEM(cv.P[j], "P"), ITEM(cv.Y[j], "Y")}))) return fail(run, deck, st);
    }
  }
  // A group naming a set uses it as its input curves; a negative number
  // still selects the set for the layers of user curves.
  bool user_layers = false;
  // Any layer with SOIL_MODEL 5 makes the groups' negative set numbers subject to the check as
  // well.
  for (int i = 1; i <= s.NLAYERS; ++i) user_layers = user_layers || s.LAYER[i].SOIL_MODEL == 5;
  for (int g = 1; g <= group_count(run.store); ++g) {
    const int set = group_py_set(run.store, g);
    // Take 3 sets as an example. Set 2 passes. Set -4 is checked as 4 and fails only if a model-5
    // layer exists. Set 0 is never checked, and neither is a negative set when no such layer
    // exists.
    if (set >= 1 || (set <= -1 && user_layers))
      if ((st = check_set_reference(run, deck, g, "p-y curve set", set < 0 ? -set : set, n, "sets")))
        return st;
  }
  return ST_OK;
}

// --- Section 13: user axial load-displacement curves.
int READ_USER_LS(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "USER LOAD-DISPLACEMENT CURVES");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NLSCURVES", MAX_LS_CURVES, n))) return st;
  s.NLSCURVES = n;
  for (int c = 1; c <= n; ++c) {
    USER_LS_CURVE& cv = s.LS_CURVES[c];
    int unused = 0, np = 0;
    if ((st = READ_RECORD(deck, {ITEM(unused, "curve value 1"), ITEM(np, "number of points")})))
      return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, "number of points", np, MAX_LS_POINTS, false))) return st;
    cv.UNUSED = unused;
    cv.NPOINTS = np;
    for (int j = 1; j <= np; ++j)
      if ((st = READ_RECORD(deck, {ITEM(cv.LOAD[j], "AXIAL_LOAD"), ITEM(cv.DISP[j], "DISPLACEMENT")})))
        return fail(run, deck, st);
  }
  // The group references are checked only after all curves are read, because the count n is known
  // only then. A group's LS_SET of 0 or less is not checked.
  for (int g = 1; g <= group_count(run.store); ++g) {
    const int set = group_ls_set(run.store, g);
    if (set >= 1 && (st = check_set_reference(run, deck, g, "load-settlement curve", set, n, "curves"))) return st;
  }
  return ST_OK;
}

// --- Section 14: user torque-rotation curves.
int READ_USER_TR(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "USER TORQUE-ROTATION CURVES");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "number of torque-rotation curves", MAX_TR_CURVES, n))) return st;
  s.NTRCURVES = n;
  for (int c = 1; c <= n; ++c) {
    USER_TR_CURVE& cv = s.TR_CURVES[c];
    int unused = 0, np = 0;
    if ((st = READ_RECORD(deck, {ITEM(unused, "curve value 1"), ITEM(np, "number of points")})))
      return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, "number of points", np, MAX_TR_POINTS, false))) return st;
    cv.UNUSED = unused;
    cv.NPOINTS = np;
    for (int j = 1; j <= np; ++j)
      if ((st = READ_RECORD(deck, {ITEM(cv.MOMENT[j], "TORSIONAL_MOMENT"), ITEM(cv.ROTATION[j], "ROTATION")})))
        return fail(run, deck, st);
  }
  // Torsion is analysed in 3D only; there the groups' curve numbers are in force.
  if (run.store.ctl.ANALYSIS_TYPE == 3)
    for (int g = 1; g <= group_count(run.store); ++g) {
      // In 2D runs TR_SET is skipped entirely, so no torque-rotation reference can fail there.
      const int set = group_tr_set(run.store, g);
      if (set >= 1 && (st = check_set_reference(run, deck, g, "torque-rotation curve", set, n, "curves")))
        return st;
    }
  return ST_OK;
}

// --- Section 16: reduction factors along depth.
int READ_DEPTH_FACTORS(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "REDUCTION FACTORS ALONG DEPTH");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NRFSETS", MAX_RF_SETS, n))) return st;
  s.NRFSETS = n;
  for (int k = 1; k <= n; ++k) {
    RF_SET& set = s.RF_SETS[k];
    int unused = 0, np = 0;
    if ((st = READ_RECORD(deck, {ITEM(unused, "set value 1"), ITEM(np, "number of points")})))
      return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, "number of points", np, MAX_RF_POINTS, false))) return st;
    set.UNUSED = unused;
    set.NPOINTS = np;
    for (int j = 1; j <= np; ++j)
      if ((st = READ_RECORD(deck, {ITEM(set.DEPTH[j], "DEPTH"), ITEM(set.P_FACTOR[j], "P_FACTOR"),
                                   ITEM(set.Y_FACTOR[j], "Y_FACTOR")})))
        return fail(run, deck, st);
  }
  // Each group with RFL_SET of 1 or more must name one of the n reduction-factor sets. The failure
  // message carries the place of the last record read.
  for (int g = 1; g <= group_count(run.store); ++g) {
    const int set = group_rfl_set(run.store, g);
    if (set >= 1 && (st = check_set_reference(run, deck, g, "reduction-factor set", set, n, "sets"))) return st;
  }
  return ST_OK;
}

// --- Section 17: soil movement.
int READ_SOIL_MOVEMENT(RUN_INPUT& run, DECK& deck) {
  SOIL_DATA& s = run.store.soil;
  int st = READ_HEADER(run, deck, "SOIL MOVEMENT DATA");
  if (st) return st;
  int n = 0;
  if ((st = read_count(run, deck, "NSMPTS", MAX_SM_POINTS, n))) return st;
  // Points fill SM_DEPTH, SM_MOVE_Y and SM_MOVE_Z from index 1, with one record of three values
  // per point.
  for (int j = 1; j <= n; ++j)
    if ((st = READ_RECORD(deck, {ITEM(s.SM_DEPTH[j], "DEPTH"), ITEM(s.SM_MOVE_Y[j], "MOVE_Y"),
                                 ITEM(s.SM_MOVE_Z[j], "MOVE_Z")})))
      return fail(run, deck, st);
  // The count is set last: a section that fails leaves no soil movement.
  s.NSMPTS = n;
  return ST_OK;
}

}  // namespace kestra
