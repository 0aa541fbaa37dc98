// Report conventions: unit labels, banner, date-and-time block, headings,
// notes and warnings, and the runtime-file log.
#pragma once

#include <cstdio>
#include <string_view>

#include "base/run_files.h"

namespace kestra {

// Program title shown in the banners.
inline constexpr const char* PROGRAM_TITLE = "KESTRA - Analysis of Pile Groups";
inline constexpr const char* PROGRAM_SUBTITLE = "Pile-group foundation engine";

// Banner of the report and summary files (framed title with the version).
void WRITE_BANNER(FILE* f, std::string_view version);
// Banner of the runtime file (title line indented 10 columns).
void WRITE_RUNTIME_BANNER(FILE* f, std::string_view version);
// Date-and-time block from the clock taken once for the run.
void WRITE_DATE_BLOCK(FILE* f, const std::tm& clock);
// Full English month name (1..12), or nullptr.
const char* MONTH_NAME(int month);

// Main heading: 'empty' empty lines, 'indent' blanks, "*****", five blanks,
// the title, five blanks, "*****".
void MAIN_HEADING(FILE* f, int empty, int indent, std::string_view title);
// Table heading: three empty lines, then "     * TABLE " letter " *" title,
// e.g. TABLE_HEADING(f, "B", "  PILE CAP OPTIONS").
void TABLE_HEADING(FILE* f, std::string_view letter, std::string_view title);
// "     NOTE: " + text.
void NOTE_LINE(FILE* f, std::string_view text);
// "     ** WARNING **  " + text.
void WARNING_LINE(FILE* f, std::string_view text);
// The centred "**** WARNING ****" line (29 blanks before it).
void WARNING_CENTRED(FILE* f);

// Runtime file: one log line, and forcing what was written to disk.
void LOG_RUNTIME(RUN_BASE& run, std::string_view line);
void COMMIT_RUNTIME(RUN_BASE& run);
// A warning to both the report and the runtime file ("** WARNING **  " form).
void WARN_BOTH(RUN_BASE& run, std::string_view text);
// A fatal message to the report, the runtime file and standard error; stores
// the status and returns it.
int FATAL(RUN_BASE& run, int status, std::string_view text);

// The guard of the file writers (base/format.h): when a NaN or an
// infinity was written (as asterisks) since the last check, writes a fatal
// message naming the file, the line and the format, clears the note and
// returns ST_NON_FINITE; otherwise returns 0.
int NON_FINITE_STOP(RUN_BASE& run);

// Progress file: rewritten whole with one message (silently skipped when
// it cannot be opened; a failed write of an opened one is kept as a file
// failure of the run, see CHECK_RUN_FILES).
void PROGRESS(RUN_BASE& run, std::string_view message);
// Stop-request file: opened, one free-form integer read, closed. True when
// the integer is 1 (then status 4 is stored).
bool STOP_REQUESTED(RUN_BASE& run);

}  // namespace kestra
