// The state handle of one run: the model store, the open files and the
// status. IKESTRA owns the only production instance and passes it to every
// procedure; tests build their own (engine/run.cpp: RUN_RESET).
#pragma once

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "engine/limits.h"
#include "engine/results_out.h"
#include "engine/status.h"
#include "engine/store.h"

namespace kestra {

// Roles of the 25 records of Names.dat (1-based record numbers).
enum FILE_ROLE : int {
  NAMES_VERSION = 1,
  NAMES_UNUSED_2 = 2,
  NAMES_UNUSED_3 = 3,
  NAMES_UNUSED_4 = 4,
  F_INPUT = 5,
  F_REPORT = 6,
  F_SUMMARY = 7,
  F_PLOT = 8,
  F_RUNTIME = 9,
  F_CASE_RESULTS = 10,
  F_RESULTS_TABLE = 11,
  F_PROGRESS = 12,
  F_AXIAL_CURVES = 13,
  F_FLEX_SCRATCH = 14,
  F_DISP_SCRATCH = 15,
  F_EXTREME_SCRATCH = 16,
  F_STOP_REQUEST = 17,
  F_PILE_STIFFNESS = 18,
  F_FOUND_STIFFNESS = 19,
  F_FAIL_WARNINGS = 20,
  F_CAP_TRACE = 21,
  F_TZ_CURVES = 22,
  F_CURVE_DATA = 23,
  F_NODE_RESULTS = 24,
  F_SUMMARY_SCRATCH = 25,
};

struct FILES {
  std::string version;                        // record 1, 12 characters
  std::string name[NAMES_RECORDS + 1];        // records 2..25, trailing blanks removed
  FILE* fp[NAMES_RECORDS + 1] = {};           // open files by role (progress and stop: never kept open)
  bool curve_binary = false;                  // the curve data file is binary
  // The first file of the run whose write, flush or close failed (0: none),
  // and why. Kept until the run ends: CHECK_RUN_FILES reports it.
  int failed_role = 0;
  std::string failed_reason;
  bool failure_reported = false;              // its fatal message is written
  FILE* operator[](int role) const { return fp[role]; }
};

// Where the deck records holding references were read, for the messages of
// references found missing after the whole deck is read (line 0: unknown).
struct INPUT_PLACES {
  std::string file;                                         // e.g. input file "pier.dat"
  std::string group_section, property_section;              // the section names as read
  int group_line[MAX_PILE_ENTRIES + 1] = {};                // first record of a pile group
  int section_line[MAX_PROPERTIES + 1][MAX_SECTIONS + 1] = {};  // record of a pile section
  // 'input file "x", line N, section "S": ' or "" when the line is unknown.
  std::string AT(int line, const std::string& section) const {
    if (line <= 0 || file.empty()) return std::string();
    return file + ", line " + std::to_string(line) + (section.empty() ? "" : ", section \"" + section + "\"") + ": ";
  }
};

struct RUN {
  STORE store;
  FILES files;
  INPUT_PLACES places;
  int status = ST_OK;           // the status the run ended with, set by the entry point alone:
                                // every procedure returns its status and its caller looks at it
  int reported_status = ST_OK;  // the code of the last fatal message written (FATAL)
  std::tm clock{};          // the local date and time, taken once per run
  RESULTS_OUT results;      // the JSON results file and the CSV tables
};

// Clears a run: a fresh store (every table zero, every default in place),
// no files, status 0.
void RUN_RESET(RUN& run);

// The files of a run (engine/run_files.cpp). Every open, write, flush and
// close of an output or scratch file is checked; the first failure is kept
// in FILES::failed_role and ends the run with ST_OUTPUT_FILE and a message
// naming the file (CHECK_RUN_FILES, called at the milestones of the run).

// Two names that reach one file: the same device and inode when both
// exist, the same resolved path when neither does. Files that are not
// regular files (devices such as /dev/null) are never the same.
struct FILE_ID {
  bool exists = false, regular = false;
  std::filesystem::path resolved;
};
FILE_ID IDENTIFY_FILE(const std::string& name);
bool SAME_FILE(const std::string& a, const FILE_ID& ia, const std::string& b, const FILE_ID& ib);
// A file the run writes besides those of Names.dat (the flexible cap's):
// refused with ST_NAMES_FILE and a message when it is Names.dat or the file
// of a record. ST_OK otherwise.
int CHECK_EXTRA_OUTPUT(RUN& run, const std::string& name, const char* what);

// What the file of a Names.dat record is, for messages ("report file").
const char* RUN_FILE_ROLE_NAME(int role);
// Opens the file of a record (the one open before is closed first, checked).
// A blank name opens nothing, or an anonymous temporary file when
// 'temp_when_blank'. A scratch file that is read back must be a regular
// file. Returns ST_OK, or ST_OUTPUT_FILE after the fatal message.
int OPEN_RUN_FILE(RUN& run, int role, const char* mode, bool temp_when_blank = false);
// Flushes and closes the file of a record, if open; a failure is kept.
void CLOSE_RUN_FILE(RUN& run, int role);
// Flushes the file of a record (before it is read back); a failure is kept.
// False when the file has failed.
bool FLUSH_RUN_FILE(RUN& run, int role);
// Keeps a failure of a file the run opens for a moment only (progress file).
void NOTE_FILE_FAULT(RUN& run, int role, int err);
// Flushes every open file; the first failure (kept or new) is reported with
// a fatal message and ST_OUTPUT_FILE returned. ST_OK otherwise.
int CHECK_RUN_FILES(RUN& run);

}  // namespace kestra
