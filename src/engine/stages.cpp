/*
 * Supplies the engine's three constant callback tables: derivations for the input stages, a p-y
 * curve recorder and group printers. Each entry is a captureless lambda that takes one layer's
 * base view of the run, recovers the whole RUN with whole, and forwards to an output or pile
 * routine. RUN's constructor stores the addresses of the recorder and printers tables, and the
 * stage wrappers at the end hand the derivations table to the input stages.
 */
#include "engine/stages.h"

#include "group/printers.h"
#include "group/reduction_factors.h"
#include "input/input.h"
#include "input/sections.h"
#include "output/curve_data_file.h"
#include "output/envelopes.h"
#include "output/headings.h"
#include "output/json_results.h"
#include "output/pile_results.h"
#include "output/results_report.h"
#include "output/row_results_2d.h"
#include "pile/axial_echo.h"

namespace kestra {

namespace {

// The layers below hand back the run they were given, which is always the
// whole run of the entry point or of a test (RUN is the only run handle
// made).
RUN& whole(RUN_INPUT& run) { return static_cast<RUN&>(run); }
// Each downcast is valid only because every RUN_INPUT, RUN_SOIL or RUN_GROUP handed in is a base
// of a RUN; a layer object made on its own would break this.
RUN& whole(RUN_SOIL& run) { return static_cast<RUN&>(run); }
RUN& whole(RUN_GROUP& run) { return static_cast<RUN&>(run); }

// Built once by an immediately invoked lambda, so the table is a constant that every run shares.
constexpr INPUT_DERIVATIONS derivations = [] {
  INPUT_DERIVATIONS d;
  d.result_headings = [](RUN_INPUT& run) { SET_RESULT_HEADINGS(whole(run)); };
  // The caller's estimate is filled through est, and the echo routine's return value is passed
  // back unchanged.
  d.unit_resistance = [](RUN_INPUT& run, int soil_model, double x, UNIT_RESISTANCE_ESTIMATE& est) {
    return ECHO_UNIT_RESISTANCE(whole(run), soil_model, x, est);
  };
  d.generated_ls_curves = [](RUN_INPUT& run) { return ECHO_GENERATED_LS_CURVES(whole(run)); };
  d.generated_tr_curves = [](RUN_INPUT& run) { return ECHO_GENERATED_TR_CURVES(whole(run)); };
  d.spacing_factors = [](RUN_INPUT& run, SPACING_ESTIMATE& est) { return ECHO_SPACING_FACTORS(whole(run), est); };
  return d;
}();

// The printed p-y curves of Table N go to the results file too.
constexpr PY_RECORDER py_recorder = [] {
  PY_RECORDER r;
  // Only sets the results file's py_collect flag; whether the points that follow are written is
  // decided by the output layer.
  r.collect = [](RUN_SOIL& run, bool on) { whole(run).results.py_collect = on; };
  // Stores the curve and pile numbers on the results output, so the curve and point calls that
  // follow are filed under them.
  r.request = [](RUN_SOIL& run, int curve, int pile) {
    RESULTS_OUT& out = whole(run).results;
    out.py_curve = curve;
    out.py_pile = pile;
  };
  r.curve = [](RUN_SOIL& run, double depth, double depth_below_ground, int soil_model, int layer) {
    RESULTS_PY_CURVE(whole(run), depth, depth_below_ground, soil_model, layer);
  };
  r.point = [](RUN_SOIL& run, double y, double p) { RESULTS_PY_POINT(whole(run), y, p); };
  return r;
}();

// What the group's solutions print, written by the output layer.
constexpr GROUP_PRINTERS printers = [] {
  GROUP_PRINTERS p;
  p.results_steps_clear = [](RUN_GROUP& run) { RESULTS_STEPS_CLEAR(whole(run)); };
  p.results_step = [](RUN_GROUP& run, double fraction, const double* load, const double* disp, int n) {
    RESULTS_STEP(whole(run), fraction, load, disp, n);
  };
  p.results_analysis = [](RUN_GROUP& run, int code, double fraction, const double* load, const double* disp, int n) {
    RESULTS_ANALYSIS(whole(run), code, fraction, load, disp, n);
  };
  p.results_stiffness = [](RUN_GROUP& run, int level, double factor, bool singular, const MAT6& K, int n) {
    RESULTS_STIFFNESS(whole(run), level, factor, singular, K, n);
  };
  // This entry and curve_data_file are the only printers that return a value; each passes back
  // what its output routine returns.
  p.results_report = [](RUN_GROUP& run) { return RESULTS_REPORT(whole(run)); };
  p.write_table_l = [](RUN_GROUP& run) { WRITE_TABLE_L(whole(run)); };
  p.summary_pile_tables = [](RUN_GROUP& run) { SUMMARY_PILE_TABLES(whole(run)); };
  p.record_pile_3d = [](RUN_GROUP& run, int g, const VEC6& w, const VEC6& head_force) {
    RECORD_PILE_3D(whole(run), g, w, head_force);
  };
  p.record_row_2d = [](RUN_GROUP& run, int g, const std::array<double, 4>& u, const std::array<double, 4>& f) {
    RECORD_ROW_2D(whole(run), g, u, f);
  };
  // The envelope entries only forward; resetting before updating is left to the group's call
  // order.
  p.envelope_reset = [](RUN_GROUP& run) { ENVELOPE_RESET(whole(run)); };
  p.envelope_cap_update = [](RUN_GROUP& run) { ENVELOPE_CAP_UPDATE(whole(run)); };
  p.print_envelopes = [](RUN_GROUP& run, int set) { PRINT_ENVELOPES(whole(run), set); };
  p.curve_data_file = [](RUN_GROUP& run) { return CURVE_DATA_FILE(whole(run)); };
  return p;
}();

}  // namespace

const INPUT_DERIVATIONS& ENGINE_DERIVATIONS() { return derivations; }
const PY_RECORDER& ENGINE_PY_RECORDER() { return py_recorder; }
const GROUP_PRINTERS& ENGINE_PRINTERS() { return printers; }

// Passing derivations as the second argument selects the two-argument input stage, so engine
// callers never supply the table themselves.
int READ_INPUT(RUN& run) { return READ_INPUT(run, derivations); }
int ECHO_TABLES(RUN& run) { return ECHO_TABLES(run, derivations); }
int ECHO_TABLE_F(RUN& run) { return ECHO_TABLE_F(run, derivations); }

}  // namespace kestra
