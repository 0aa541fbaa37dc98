// The results the group layer prints: the tables, envelopes, results file
// records and curve data file of the output layer, which sits above group.
// The owner of the run gives them as a GROUP_PRINTERS table
// (RUN_GROUP::printers, set where the run is made); the functions below call
// through it under the names the output layer gives them, so a call here
// writes exactly what the output function writes, in the same order.
#pragma once

#include <array>

#include "base/kinematics.h"
#include "group/run_group.h"

namespace kestra {

// The sets of analyses an envelope runs over: load cases, load combinations.
inline constexpr int ENV_SET_CASES = 1, ENV_SET_COMBS = 2;

struct GROUP_PRINTERS {
  // The results file (JSON and CSV).
  void (*results_steps_clear)(RUN_GROUP& run) = nullptr;
  void (*results_step)(RUN_GROUP& run, double fraction, const double* load, const double* disp, int n) = nullptr;
  void (*results_analysis)(RUN_GROUP& run, int code, double fraction, const double* load, const double* disp,
                           int n) = nullptr;
  void (*results_stiffness)(RUN_GROUP& run, int level, double factor, bool singular, const MAT6& K, int n) = nullptr;
  // The report tables of an analysis.
  int (*results_report)(RUN_GROUP& run) = nullptr;
  void (*write_table_l)(RUN_GROUP& run) = nullptr;
  void (*summary_pile_tables)(RUN_GROUP& run) = nullptr;
  void (*record_pile_3d)(RUN_GROUP& run, int g, const VEC6& w, const VEC6& head_force) = nullptr;
  void (*record_row_2d)(RUN_GROUP& run, int g, const std::array<double, 4>& u,
                        const std::array<double, 4>& f) = nullptr;
  // The envelopes over the analyses of a group.
  void (*envelope_reset)(RUN_GROUP& run) = nullptr;
  void (*envelope_cap_update)(RUN_GROUP& run) = nullptr;
  void (*print_envelopes)(RUN_GROUP& run, int set) = nullptr;
  // The curve data file.
  int (*curve_data_file)(RUN_GROUP& run) = nullptr;
};

// A run handle made without printers prints nothing; its printing calls
// return ST_OK (every RUN is made with the entry point's printers).
inline void RESULTS_STEPS_CLEAR(RUN_GROUP& run) {
  if (run.printers) run.printers->results_steps_clear(run);
}
inline void RESULTS_STEP(RUN_GROUP& run, double fraction, const double* load, const double* disp, int n) {
  if (run.printers) run.printers->results_step(run, fraction, load, disp, n);
}
inline void RESULTS_ANALYSIS(RUN_GROUP& run, int code, double fraction, const double* load, const double* disp,
                             int n) {
  if (run.printers) run.printers->results_analysis(run, code, fraction, load, disp, n);
}
inline void RESULTS_STIFFNESS(RUN_GROUP& run, int level, double factor, bool singular, const MAT6& K, int n) {
  if (run.printers) run.printers->results_stiffness(run, level, factor, singular, K, n);
}
inline int RESULTS_REPORT(RUN_GROUP& run) { return run.printers ? run.printers->results_report(run) : 0; }
inline void WRITE_TABLE_L(RUN_GROUP& run) {
  if (run.printers) run.printers->write_table_l(run);
}
inline void SUMMARY_PILE_TABLES(RUN_GROUP& run) {
  if (run.printers) run.printers->summary_pile_tables(run);
}
inline void RECORD_PILE_3D(RUN_GROUP& run, int g, const VEC6& w, const VEC6& head_force) {
  if (run.printers) run.printers->record_pile_3d(run, g, w, head_force);
}
inline void RECORD_ROW_2D(RUN_GROUP& run, int g, const std::array<double, 4>& u, const std::array<double, 4>& f) {
  if (run.printers) run.printers->record_row_2d(run, g, u, f);
}
inline void ENVELOPE_RESET(RUN_GROUP& run) {
  if (run.printers) run.printers->envelope_reset(run);
}
inline void ENVELOPE_CAP_UPDATE(RUN_GROUP& run) {
  if (run.printers) run.printers->envelope_cap_update(run);
}
inline void PRINT_ENVELOPES(RUN_GROUP& run, int set) {
  if (run.printers) run.printers->print_envelopes(run, set);
}
inline int CURVE_DATA_FILE(RUN_GROUP& run) { return run.printers ? run.printers->curve_data_file(run) : 0; }

}  // namespace kestra
