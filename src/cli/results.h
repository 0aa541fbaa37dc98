// The results file of a run (<report name>.json) as the plotting and HTML
// code of the command-line program read it.
#ifndef KESTRA_CLI_RESULTS_H
#define KESTRA_CLI_RESULTS_H

#include <map>
#include <string>
#include <vector>

namespace kestra_cli {

struct UNITS {
  std::string system, length, force, moment, stress;
};

// One row of the arrangement table.
struct PILE_GROUP {
  int number = 0;
  std::vector<double> head;    // [x, y, z] (2D: [x, y]); x is vertical
  std::vector<double> batter;  // as in the report
  int connection = 0, multiplicity = 1, property = 0;
  double length = 0.0;
};

struct PILE_RESULT {
  int number = 0;
  std::vector<double> global_displacement, global_force;
  std::vector<double> local_displacement, local_force;  // local force slot 0: axial
  // Arrays along the pile by name ("depth", "deflection_y", ...); empty when
  // the table along the pile was not printed.
  std::map<std::string, std::vector<double>> profile;
};

struct STEP {
  double fraction = 0.0;
  std::vector<double> load, displacement;
};

struct ANALYSIS {
  std::string kind;  // "case" or "combination"
  int number = 0;
  std::string name;
  int outcome_code = 0;
  std::string outcome_text;
  double fraction = 1.0;
  int iterations = 0;
  std::vector<double> load, displacement;  // at the origin, slot order of the report
  std::vector<STEP> steps;
  std::vector<PILE_RESULT> piles;
};

struct PY_CURVE {
  double depth = 0.0;
  int soil_model = 0;
  std::vector<double> y, p;
};

struct LOAD_SETTLEMENT {
  int property = 0;
  std::vector<double> displacement, load;
};

struct RESULTS {
  std::string version, title;
  UNITS units;
  int analysis_type = 3;  // 2 or 3
  int status = 0;
  std::vector<PILE_GROUP> piles;
  std::vector<ANALYSIS> analyses;
  std::vector<PY_CURVE> py_curves;
  std::vector<LOAD_SETTLEMENT> load_settlement;
};

// Reads and checks a results file. On failure returns false and sets error to
// a message naming the file, the place in it and what was expected.
bool read_results(const std::string& path, RESULTS& out, std::string& error);
// The same from text already read; name is used in the messages.
bool parse_results(const std::string& text, const std::string& name, RESULTS& out, std::string& error);

// A profile array by name; a name ending in "_y" also matches the name
// without the plane suffix (2D files may leave it out). Null when absent.
const std::vector<double>* profile_array(const PILE_RESULT& pile, const std::string& name);

// "Case 1" or "Combination 2".
std::string analysis_label(const ANALYSIS& a);
// "case1" or "combination2": used in file names.
std::string analysis_slug(const ANALYSIS& a);

}  // namespace kestra_cli

#endif
