// The files of a run and the part of the run handle every layer shares:
// the open files, where the deck records were read, the status and the
// clock. The model store is added above it by the layers (RUN_INPUT,
// RUN_SOIL, ... up to RUN of engine/run.h).
#pragma once

#include <array>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "base/limits.h"
#include "base/status.h"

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

// Where a pile evaluation on a pile context writes: while a sink is active
// on a thread (PILE_SINK_SCOPE), every write of that thread to a file of the
// run goes to a scratch file of the sink instead, and the fatal messages and
// statuses raised are kept in it. The caller copies what each pile wrote
// into the files of the run in pile order (COPY_SINK_SEGMENT), so that the
// files read the same whichever thread evaluated which pile.
struct MESSAGE_SINK {
  MESSAGE_SINK() = default;
  MESSAGE_SINK(const MESSAGE_SINK&) = delete;
  MESSAGE_SINK& operator=(const MESSAGE_SINK&) = delete;
  ~MESSAGE_SINK();
  // The scratch file standing for the file of a role; made on first use.
  // Null when it cannot be made (scratch_failed is then set). Where the C
  // library can make a stream of functions of the program's own (GNU
  // fopencookie) it is a stream into memory[role]: what has been written up
  // to its last flush; else a temporary file.
  FILE* scratch_of(int role);
  struct MEMORY {
    std::string text;
    std::size_t at = 0;  // where the next write goes
  };
  std::array<FILE*, NAMES_RECORDS + 1> scratch{};
  std::array<std::unique_ptr<MEMORY>, NAMES_RECORDS + 1> memory{};
  bool scratch_failed = false;
  // The code of the fatal message written while the sink was active (since
  // MESSAGE_SEGMENT_BEGIN).
  bool has_reported = false;
  int reported = ST_OK;
  std::string error_text;  // the lines FATAL writes to standard error
};

// The sink of the calling thread, or null.
inline thread_local MESSAGE_SINK* ACTIVE_MESSAGE_SINK = nullptr;

// Makes a sink the active one of the calling thread for a scope.
struct PILE_SINK_SCOPE {
  explicit PILE_SINK_SCOPE(MESSAGE_SINK& sink) : previous_(ACTIVE_MESSAGE_SINK) { ACTIVE_MESSAGE_SINK = &sink; }
  ~PILE_SINK_SCOPE() { ACTIVE_MESSAGE_SINK = previous_; }
  PILE_SINK_SCOPE(const PILE_SINK_SCOPE&) = delete;
  PILE_SINK_SCOPE& operator=(const PILE_SINK_SCOPE&) = delete;

 private:
  MESSAGE_SINK* previous_;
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
  // The file of a role; while a message sink is active on the calling
  // thread, its scratch file for the role (null stays null: a file that is
  // not open receives nothing).
  FILE* operator[](int role) const {
    FILE* f = fp[role];
    if (f != nullptr && ACTIVE_MESSAGE_SINK != nullptr) return ACTIVE_MESSAGE_SINK->scratch_of(role);
    return f;
  }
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

// Forces the runtime file to disk off the thread of the run. COMMIT_RUNTIME
// flushes the file, so that a reader sees its lines at once, and asks for a
// sync; one thread of its own runs the syncs asked for, on a descriptor of
// its own for the file, one at a time (a sync covers every line written
// before it starts). A sync on the run's thread took about 0.2 ms, some 40
// times a run, while no pile was being solved. end() waits until every sync
// asked for is done and lets the descriptor go: before the runtime file is
// closed, and when the run ends. A copy of a run starts with none.
struct RUNTIME_SYNC {
  RUNTIME_SYNC();
  RUNTIME_SYNC(const RUNTIME_SYNC&);
  RUNTIME_SYNC& operator=(const RUNTIME_SYNC& other) {
    if (this != &other) end();
    return *this;
  }
  ~RUNTIME_SYNC();
  // Asks for a sync of f (flushed). False when it cannot be handed over (no
  // descriptor or thread could be had): the caller syncs it itself.
  bool ask(FILE* f);
  void end();
  struct STATE;

 private:
  std::unique_ptr<STATE> state_;
};

// What every layer's run handle holds besides the model store.
struct RUN_BASE {
  FILES files;
  RUNTIME_SYNC runtime_sync;  // of files.fp[F_RUNTIME]
  INPUT_PLACES places;
  int status = ST_OK;           // the status the run ended with, set by the entry point alone:
                                // every procedure returns its status and its caller looks at it
  int reported_status = ST_OK;  // the code of the last fatal message written (FATAL)
  std::tm clock{};          // the local date and time, taken once per run
};

// What one pile evaluation wrote through a sink: for every role the range
// of the sink's scratch file, the statuses raised, the standard-error text
// and the first non-finite value written.
struct MESSAGE_SEGMENT {
  std::array<long, NAMES_RECORDS + 1> begin{}, end{};
  bool has_reported = false;
  int reported = ST_OK;
  std::string error_text;
  bool non_finite = false;
  int non_finite_role = 0;
  std::string non_finite_line, non_finite_format;
};
// Starts a segment of a sink: notes where each scratch file ends and clears
// the statuses kept.
void MESSAGE_SEGMENT_BEGIN(MESSAGE_SINK& sink, MESSAGE_SEGMENT& seg);
// Ends it on the thread that wrote it: notes the ends, takes the statuses
// and the non-finite note of the thread.
void MESSAGE_SEGMENT_END(MESSAGE_SINK& sink, MESSAGE_SEGMENT& seg);
// Writes a segment to the files of the run (their own, whatever sink is
// active), prints its standard-error text and notes the code of its fatal
// message.
// Returns ST_OK, or ST_OUTPUT_FILE when a scratch file could not be made
// or read back (after the fatal message).
int COPY_SINK_SEGMENT(RUN_BASE& run, MESSAGE_SINK& sink, const MESSAGE_SEGMENT& seg);
// Sets the next writes of every scratch file of the sink back to its start.
void REWIND_SINK(MESSAGE_SINK& sink);

// The files of a run (base/run_files.cpp). Every open, write, flush and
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
int CHECK_EXTRA_OUTPUT(RUN_BASE& run, const std::string& name, const char* what);

// What the file of a Names.dat record is, for messages ("report file").
const char* RUN_FILE_ROLE_NAME(int role);
// Opens the file of a record (the one open before is closed first, checked).
// A blank name opens nothing, or an anonymous temporary file when
// 'temp_when_blank'. A scratch file that is read back must be a regular
// file. Returns ST_OK, or ST_OUTPUT_FILE after the fatal message.
int OPEN_RUN_FILE(RUN_BASE& run, int role, const char* mode, bool temp_when_blank = false);
// Flushes and closes the file of a record, if open; a failure is kept.
void CLOSE_RUN_FILE(RUN_BASE& run, int role);
// Flushes the file of a record (before it is read back); a failure is kept.
// False when the file has failed.
bool FLUSH_RUN_FILE(RUN_BASE& run, int role);
// Keeps a failure of a file the run opens for a moment only (progress file).
void NOTE_FILE_FAULT(RUN_BASE& run, int role, int err);
// Flushes every open file; the first failure (kept or new) is reported with
// a fatal message and ST_OUTPUT_FILE returned. ST_OK otherwise.
int CHECK_RUN_FILES(RUN_BASE& run);

}  // namespace kestra
