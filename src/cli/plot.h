// The figures of a run (SVG) and the browser report, made from the results
// file: `kestra plot RESULTS.json [--out DIR]` and the end of `kestra run`.
#ifndef KESTRA_CLI_PLOT_H
#define KESTRA_CLI_PLOT_H

#include <filesystem>
#include <string>
#include <vector>

#include "cli/results.h"

namespace kestra_cli {

struct FIGURE {
  std::string file;     // file name, e.g. "pier3d-profiles-case1.svg"
  std::string title;
  std::string section;  // "analysis" (then analysis is its index), "curves" or "cap"
  int analysis = -1;
  int series = 0;       // legend entries (line charts); 0 for the plan
  std::string svg;
};

// Every figure of the results, in a fixed order: per analysis its profiles
// (when printed along the piles) and its plan; the p-y curves; the
// load-settlement curves; the cap load-displacement path.
std::vector<FIGURE> make_figures(const RESULTS& r, const std::string& stem);

// Reads json_path, writes the figures and <stem>.html into out_dir (default:
// the directory of the results file). Returns false with a message on any
// failure; written lists the files made.
bool write_plots(const std::string& json_path, const std::string& out_dir, std::vector<std::string>& written,
                 std::string& error);

// `kestra plot RESULTS.json [--out DIR]` (args without the command word):
// 0 when every file was written, 1 when the results cannot be read or a file
// cannot be written (message on standard error), 2 for a usage error.
int plot_command(const std::vector<std::string>& args);

// After `kestra run`: when the results file exists and was written by this
// run (not before run_started: a file left by an earlier run is not shown as
// this run's results), writes the figures and the browser report beside it
// and prints their paths; a failure is reported on standard error and does
// not change the run's status.
void plots_after_run(const std::string& json_path, std::filesystem::file_time_type run_started);

}  // namespace kestra_cli

#endif
