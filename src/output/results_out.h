// State of the machine-readable results of one run: the JSON results file
// and the CSV tables written beside the report (output/json_results.cpp).
// Kept in the run (RUN_OUTPUT) so a run owns it and RUN_RESET clears it.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace kestra {

// One converged load step of a cap solution: the load fraction, the load and
// the cap displacement at the origin in the report's slot order (3D: six
// values, 2D: three).
struct CAP_STEP {
  double fraction = 0.0;
  int n = 0;
  std::array<double, 6> load{};
  std::array<double, 6> disp{};
};

struct RESULTS_OUT {
  bool enabled = false;          // the JSON file is being written (not in a check run)
  bool input_read = false;       // the deck was read completely: the piles can be listed
  FILE* json = nullptr;
  std::string json_name;         // <report without extension>.json
  std::string base;              // <report without extension>
  bool header_done = false;      // the header and the opening of "analyses" are written
  bool analysis_open = false;    // an analysis object with its "piles" array is open
  int analyses = 0;              // analysis objects written
  int piles = 0;                 // pile objects written in the open analysis
  int open_combination = 0;      // the open analysis: IN_COMBINATIONS and number
  int open_number = 0;
  bool failed = false;           // a write to the JSON or CSV files failed
  std::string failed_name;       // the file that failed first
  bool nonfinite = false;        // a non-finite value was met
  std::string nonfinite_key;
  // CSV tables of the open analysis.
  FILE* csv_heads = nullptr;
  FILE* csv_profiles = nullptr;
  std::string csv_prefix;        // <base>_case3 or <base>_comb1
  // Converged steps of the last cap solution.
  std::vector<CAP_STEP> steps;
  // Sections written after "analyses", gathered while the run goes.
  bool py_collect = false;       // the requested p-y curves are being printed
  int py_curve = 0;              // number and pile group of the request being printed
  int py_pile = 0;
  bool py_open = false;          // a p-y curve is being gathered
  std::string py_head;           // its opening members
  std::vector<double> py_y, py_p;  // its points
  std::string py;                // finished members of "py_curves"
  std::string envelopes;         // members of "envelopes"
  std::string stiffness;         // members of "stiffness"
};

}  // namespace kestra
