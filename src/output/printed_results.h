// What the output layer keeps of the printed results of a run (in
// RUN_OUTPUT::printed): the pile-results table and the head values of the
// last printing pass, the result column headings and the cap and head
// envelopes. Vectors of six cap slots are 1-based (entry 0 unused), as in
// group/analysis.h.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/kinematics.h"
#include "base/limits.h"
#include "soil/pile_work.h"

namespace kestra {

// Columns of the pile-results table.
inline constexpr int RESULT_COLUMNS = 25;
static_assert(RESULT_COLUMNS == OUTPUT_FLAGS, "one selection flag per results column");

// Column headings of the pile-results table (10 characters each,
// NUL-terminated) and the fields of the first column.
struct RESULT_HEADINGS {
  char LINE1[RESULT_COLUMNS + 1][11] = {};
  char LINE2[RESULT_COLUMNS + 1][11] = {};
  char UNITS[RESULT_COLUMNS + 1][11] = {};
  char FIRST_REPORT[4][11] = {};   // heading line 1, 2, units, asterisks
  char FIRST_SUMMARY[4][7] = {};
};

// Places of the pile-head values in the head envelopes: global
// displacements 1..6 and forces 7..12, the head stress 13, local
// displacements 14..19 and forces 20..25 (the six-slot order of the cap in
// each group of six; 2D uses slots 1, 2 and 6 of each).
inline constexpr int HEAD_ENV_GLOBAL_DISP = 0, HEAD_ENV_GLOBAL_FORCE = 6, HEAD_ENV_STRESS = 13,
                     HEAD_ENV_LOCAL_DISP = 13, HEAD_ENV_LOCAL_FORCE = 19, HEAD_ENV_VALUES = 25;

// Envelope of the table along one pile: the largest and smallest value of
// every column at nodes 0..N (entry m), with the node count and spacing of
// the pile when it entered.
struct PILE_TABLE_ENVELOPE {
  int SEEN = 0;
  int N = 0;
  double h = 0.0;
  std::array<std::array<double, MAX_NODES>, RESULT_COLUMNS + 1> MAX{}, MIN{};
};

// Running envelopes of the cap results and of the pile results over the
// printed analyses of one group (load cases, then combinations).
struct ENVELOPES {
  int COUNT = 0;                   // analyses entered since the last reset
  VEC6 LOAD_MAX{}, LOAD_MIN{};     // EQ_LOAD
  VEC6 DISP_MAX{}, DISP_MIN{};     // cap displacement U
  // Per pile, the head values at the places HEAD_ENV_* + slot.
  PILE_ARRAY<std::array<double, HEAD_ENV_VALUES + 1>> HEAD_MAX{};
  PILE_ARRAY<std::array<double, HEAD_ENV_VALUES + 1>> HEAD_MIN{};
  PILE_ARRAY<int> HEAD_SEEN{};     // 1 once the pile has entered the envelope
  // Per pile 1..NPILES, the tables along the piles. Sized when the first
  // pile enters: a fixed table for the pile limit would take some 80 MB.
  std::vector<PILE_TABLE_ENVELOPE> TABLE;
};

// The printed results of one pile: its table along the pile, column k
// (1..25) at entry NODE(m), and its head values.
struct PILE_PRINTED {
  std::array<NODE_VALUES, RESULT_COLUMNS + 1> RESULTS_TABLE{};
  VEC6 HEAD_LOCAL_DISP{}, HEAD_LOCAL_FORCE{}, HEAD_GLOBAL_DISP{}, HEAD_GLOBAL_FORCE{};
  double HEAD_STRESS = 0.0;
};

// The text one pile adds to the results files (output/json_results.h): its
// object in the JSON file, its row of the head table and its rows of the
// profile table, made apart from the files so that piles printed side by
// side are written in pile order. A non-finite value met while making it is
// noted here first.
// RESULTS_PILE_TEXT empties a record member by member (clear_text), keeping
// the strings' room: a new member is cleared there too.
struct PILE_RESULTS_TEXT {
  bool skip = true;          // the pile belongs to no open analysis of the file
  std::string json;          // the members of its object, without the braces' lead-in
  std::string csv_head;      // its row of the head table (empty: no table open)
  bool has_profile = false;  // the table along the pile is printed
  std::string csv_profile;   // its rows of the profile table
  bool nonfinite = false;
  std::string nonfinite_key;
};

// What a pile of a printing pass side by side leaves for its turn to be
// written: its printed results and its text, with its node count and
// increment.
struct PILE_PRINT_RECORD {
  PILE_PRINTED printed;
  PILE_RESULTS_TEXT text;
  int nodes = 0;
  double h = 0.0;
};

struct PRINTED_RESULTS : PILE_PRINTED {
  // The results of the pile printed last (PILE_PRINTED), the headings and
  // the envelopes.
  RESULT_HEADINGS headings;
  ENVELOPES env;
  // The records of a printing pass side by side, two blocks of them (one
  // block is written while the next is solved), up to some 3 MB: made by
  // the first such pass of the run and kept for the next, each record fully
  // written before it is read.
  std::vector<PILE_PRINT_RECORD> pass_records;
};

}  // namespace kestra
