// The flexible pile cap: the face of the slab layer, what the 3D cap
// solution of the group layer (group/flex_cap.h) calls for a load case or
// combination when FLEX_CAP > 0. The slab layer sees the input model and the
// files of the run; the pile-head response reaches it as a SLAB_PILE_LINK
// and the load stepping of the analysis as a SLAB_STEPPING. The only header
// of the slab layer the layers above see.
//
//   FLEX_CAP = 2        SLAB_GENERATE: writes the run list, the slab deck and
//                       the keyword model file for the current load; the
//                       case ends there (no cap solution, no results).
//   FLEX_CAP = 3        FLEX_CAP_SOLVE on the slab deck as it stands (a deck
//                       written by FLEX_CAP = 2 and edited by the user).
//   FLEX_CAP = 1, other FLEX_CAP_SOLVE on the slab deck generated for the
//                       load of each analysis.
//   SLAB_FLEX_CAP writes the result headings and the run list and runs the
//   plate analysis coupled to the piles; the group layer reports its outcome.
//
// Files. The run list "gslab.dat" (working directory) names, on five lines
// of 75 characters: the runtime file, the slab deck, the report, the summary
// and the plot file. The slab deck is never the run's input data file: its
// name is the input data file's name with the extension replaced by ".slb"
// (SLAB_DECK_NAME); the keyword model file is the runtime file's name with
// the extension ".slk" (SLAB_KEYWORD_NAME). A FLEX_CAP = 2 run thus leaves
// the deck that a later plate analysis of the same input data file reads.
#pragma once

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "input/input_model.h"

namespace kestra {

using SLAB_VEC6 = std::array<double, 6>;
using SLAB_MAT6 = std::array<std::array<double, 6>, 6>;

// The piles under the plate, in global axes at the pile head: the pile's
// force on the cap and its tangent stiffness (the derivative of that force)
// at a head displacement. Pile numbers are those of the pile points
// (1 .. NCTSTI). The statuses are returned but the plate iteration does not
// stop on them. SET_PRINT_PASS switches the single-pile printing pass
// (1) on and off (0).
struct SLAB_PILE_LINK {
  void* CTX = nullptr;
  int (*STIFFNESS)(void* ctx, int pile, const SLAB_VEC6& u_global, SLAB_MAT6& K) = nullptr;
  int (*RESPONSE)(void* ctx, int pile, const SLAB_VEC6& u_global, SLAB_VEC6& F) = nullptr;
  void (*SET_PRINT_PASS)(void* ctx, int flag) = nullptr;
  // Failures reported by STIFFNESS or RESPONSE during the plate analysis:
  // their number and the first nonzero status.
  int FAILURES = 0;
  int FIRST_FAILURE = 0;
};

// A stop request of the caller, asked at every plate iteration and, in a
// long frontal solution, again after every WORK_PER_CHECK multiply-adds of
// the elimination. REQUESTED returns true when the analysis is to stop.
struct SLAB_STOP_CHECK {
  void* CTX = nullptr;
  bool (*REQUESTED)(void* ctx) = nullptr;
  double WORK_PER_CHECK = 5.0E7;
  bool asked() const { return REQUESTED && REQUESTED(CTX); }
};

// The files of the plate analysis (none owned; any may be null, then its
// output is skipped).
struct SLAB_FILES {
  FILE* LISTING = nullptr;             // echo, step results, stresses, fatal messages
  FILE* STEP_DATA = nullptr;           // step records
  FILE* HISTORY = nullptr;             // step and iteration lines, diagnoses
  FILE* TRACE = nullptr;               // iteration details and coupling trace
  FILE* CONSOLE = nullptr;             // short step lines and diagnoses
  FILE* ELEMENTS = nullptr;            // scratch: element records (binary)
  FILE* EQUATIONS = nullptr;           // scratch: eliminated equations (binary)
};

// Name of the slab deck that belongs to an input data file, and of the
// keyword model file that belongs to a runtime file.
std::string SLAB_DECK_NAME(const std::string& input_name);
std::string SLAB_KEYWORD_NAME(const std::string& runtime_name);

// Writes "gslab.dat" in the working directory from the run's file names.
// Returns 0, or ST_OUTPUT_FILE (with a fatal message) when it cannot be
// written.
int SLAB_RUN_LIST(RUN_INPUT& run);

// The load stepping of the load case or combination in progress, which the
// generated deck carries.
struct SLAB_STEPPING {
  double LOAD_INCREMENT = 0.0;
  double MIN_INCREMENT = 0.0;
  int MAXIT_CAP = 0;
  double TOL_CAP = 0.0;
};

// Writes the run list, then the slab deck and the keyword model file of the
// cap's plate for the applied load EQ_LOAD, with the load stepping k of
// the load case or combination in progress. Returns 0; ST_DECK_RANGE (fatal message) when the
// flexible-cap data cannot form a plate (no elements, a cap dimension or the
// modulus not positive, Poisson's ratio outside (-1, 1)); ST_OUTPUT_FILE when
// a file cannot be written.
int SLAB_GENERATE(RUN_INPUT& run, const SLAB_STEPPING& k);

// What one plate analysis leaves for its caller and its tests.
struct PLATE_OUTCOME {
  int STEPS = 0;                 // increments converged
  double LAST_TIME = 0.0;        // load factor of the last converged increment
  bool REACHED_END = false;      // the last converged increment ended at TEND
  std::vector<double> U_TOTAL;   // final plate displacement, six per node
  std::vector<int> ITERATIONS;   // iterations of every converged increment
  std::vector<double> STEP_TIMES;  // load factor of every converged increment
  std::vector<double> TRIED;     // load factor of every increment tried
  double LOAD_FRACTION = 0.0;    // deck-load factor of the last converged increment
  std::vector<int> OUTSIDE;      // pile points found in no element (not coupled)
};

// The plate analysis of one slab deck: reads it (with the echo and the
// checks), applies its loads in increments from TINI to TEND with a Newton
// iteration in each, the piles coupled at the pile points through piles
// (may be null: no coupling), halving an increment that does not converge
// down to DTMIN, and prints the results of every converged increment; after
// the last increment every located pile is evaluated once more in the
// printing pass. f names the listing, step-data, history, trace and console
// streams; the scratch files are created here when f has none. A coupled
// pile point or a concentrated load outside the plate is named with its
// coordinates in a warning to the listing and the console. stop (may be null) is asked at every
// iteration and during long frontal solutions.
// Returns 0 (also when the increments stopped above TEND: out.REACHED_END
// tells), ST_SLAB_STOP (deck diagnoses, zero area, zero pivot), a deck read
// status, ST_OUTPUT_FILE, or ST_STOPPED on a stop request.
int PLATE_ANALYSIS_DECK(FILE* deck, const char* deck_label, const SLAB_FILES& f, SLAB_PILE_LINK* piles,
                        PLATE_OUTCOME& out, const SLAB_STOP_CHECK* stop = nullptr);

// The plate analysis of the run: the deck named on line 2 of "gslab.dat",
// the plate listing appended to the report, the step records to the
// summary file, the history to the plot file, the trace to the cap trace
// file (when open) and the short console lines to the runtime file. The
// run's stop request is honoured at every iteration (status ST_STOPPED,
// no message). out (may be null) receives what the analysis left.
int PLATE_ANALYSIS(RUN_INPUT& run, SLAB_PILE_LINK* piles, PLATE_OUTCOME* out = nullptr);

// The flexible cap of FLEX_CAP = 1 or >= 3 for the current load case or
// combination: two plot-file records (plot_stage; then NPILES, plot_count + 1
// and the units code), the computation-results headings of the report and
// the summary file, the slab deck (FLEX_CAP = 3: the deck on disk as it
// stands, with the run list; any other value: SLAB_GENERATE writes the deck
// of the current load with the stepping k), a line naming the deck used to
// the report and the runtime file, then the plate analysis, whose outcome
// goes to out. The printing pass of the piles is switched off again before
// it returns. Returns 0 or the status of the deck writing or the plate
// analysis (ST_STOPPED on a stop request).
int SLAB_FLEX_CAP(RUN_INPUT& run, SLAB_PILE_LINK& piles, int plot_stage, int plot_count, const SLAB_STEPPING& k,
                  PLATE_OUTCOME& out);

// The width the plate spans along Z: the cap width as given in the
// input (CAP_WIDTH holds the plan diagonal during a 3D analysis).
double SLAB_WIDTH(const INPUT_MODEL& s);

}  // namespace kestra
