#include "base/report.h"

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/format.h"
#include "base/reader.h"

#if defined(__unix__) || defined(__APPLE__)
#include <unistd.h>
#endif

namespace kestra {

void WRITE_BANNER(FILE* f, std::string_view version) {
  if (!f) return;
  const std::string rule(73, '=');
  WRITE_F(f, "(5X,A)", rule);
  WRITE_F(f, "()");
  WRITE_F(f, "(20X,A,A12)", std::string(PROGRAM_TITLE) + ", Version ", version);
  WRITE_F(f, "(20X,A)", PROGRAM_SUBTITLE);
  WRITE_F(f, "()");
  WRITE_F(f, "(5X,A)", rule);
  WRITE_F(f, "(/)");
}

void WRITE_RUNTIME_BANNER(FILE* f, std::string_view version) {
  if (!f) return;
  WRITE_F(f, "()");
  WRITE_F(f, "(10X,A,A12)", std::string(PROGRAM_TITLE) + ", Version ", version);
  WRITE_F(f, "()");
}

const char* MONTH_NAME(int month) {
  static const char* const names[12] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
  return month >= 1 && month <= 12 ? names[month - 1] : nullptr;
}

void WRITE_DATE_BLOCK(FILE* f, const std::tm& clock) {
  if (!f) return;
  const std::string rule(73, '-');
  WRITE_F(f, "(5X,A)", rule);
  WRITE_F(f, "(26X,A)", "Time and Date of Analysis");
  WRITE_F(f, "(5X,A)", rule);
  WRITE_F(f, "()");
  const char* month = MONTH_NAME(clock.tm_mon + 1);
  if (!month) return;
  WRITE_F(f, "(15X,'Date:  ',A,1X,I2.2,', ',I4,5X,'Time:  ',I2.2,':',I2.2,':',I2.2)", month, clock.tm_mday,
          clock.tm_year + 1900, clock.tm_hour, clock.tm_min, clock.tm_sec);
}

void MAIN_HEADING(FILE* f, int empty, int indent, std::string_view title) {
  if (!f) return;
  for (int i = 0; i < empty; ++i) std::fputc('\n', f);
  WRITE_F(f, "(A,'*****',5X,A,5X,'*****')", std::string(indent > 0 ? indent : 0, ' '), title);
}

void TABLE_HEADING(FILE* f, std::string_view letter, std::string_view title) {
  if (!f) return;
  WRITE_F(f, "(//)");
  WRITE_F(f, "(5X,'* TABLE ',A,' *',A)", letter, title);
}

void NOTE_LINE(FILE* f, std::string_view text) {
  if (f) WRITE_F(f, "(5X,'NOTE: ',A)", text);
}

void WARNING_LINE(FILE* f, std::string_view text) {
  if (f) WRITE_F(f, "(5X,'** WARNING **  ',A)", text);
}

void WARNING_CENTRED(FILE* f) {
  if (f) WRITE_F(f, "(29X,'**** WARNING ****')");
}

void LOG_RUNTIME(RUN_BASE& run, std::string_view line) {
  FILE* f = run.files[F_RUNTIME];
  if (!f) return;
  std::fwrite(line.data(), 1, line.size(), f);
  std::fputc('\n', f);
}

void COMMIT_RUNTIME(RUN_BASE& run) {
  if (ACTIVE_MESSAGE_SINK != nullptr) return;  // the copy into the run's file commits it
  FILE* f = run.files[F_RUNTIME];
  if (!f) return;
  std::fflush(f);
#if defined(__unix__) || defined(__APPLE__)
  if (!run.runtime_sync.ask(f)) ::fsync(fileno(f));
#endif
}

void WARN_BOTH(RUN_BASE& run, std::string_view text) {
  WARNING_LINE(run.files[F_REPORT], text);
  WARNING_LINE(run.files[F_RUNTIME], text);
}

int FATAL(RUN_BASE& run, int status, std::string_view text) {
  FILE* rep = run.files[F_REPORT];
  if (rep) WRITE_F(rep, "(/,5X,'*** ERROR: ',A)", text);
  MESSAGE_SINK* sink = ACTIVE_MESSAGE_SINK;
  if (run.files[F_RUNTIME]) {
    WRITE_F(run.files[F_RUNTIME], "(5X,'*** ERROR: ',A)", text);
    COMMIT_RUNTIME(run);
  }
  if (sink != nullptr) {
    // A pile evaluation on a pile context: its caller prints and notes the
    // message in pile order.
    sink->error_text.append("kestra: ").append(text).append("\n");
    sink->has_reported = true;
    sink->reported = status;
    return status;
  }
  std::fprintf(stderr, "kestra: %.*s\n", static_cast<int>(text.size()), text.data());
  run.reported_status = status;
  return status;
}

// The progress file holds the last message alone. It is written over from
// its start and then cut to the message's length rather than emptied first:
// a file emptied and written again has its blocks committed by the file
// system when it is closed (to keep the new text across a crash), which
// made the progress messages of a run a noticeable part of its time. A
// reader finds the new message at the start of the file at once; until the
// cut, the end of a longer message before it may follow.
void PROGRESS(RUN_BASE& run, std::string_view message) {
  const std::string& name = run.files.name[F_PROGRESS];
  if (name.empty()) return;
  FILE* f = std::fopen(name.c_str(), "r+");
  if (!f) f = std::fopen(name.c_str(), "w");
  if (!f) return;
  std::fwrite(message.data(), 1, message.size(), f);
  std::fputc('\n', f);
  errno = 0;
  const bool ok = std::fflush(f) == 0 && !std::ferror(f);
  const int err = errno;
  const long length = ok ? std::ftell(f) : -1;
  const int tell_err = errno;
  if (std::fclose(f) != 0 || !ok) {
    NOTE_FILE_FAULT(run, F_PROGRESS, ok ? errno : err);
    return;
  }
  std::error_code cut;
  if (length < 0)
    cut = std::error_code(tell_err, std::generic_category());
  else
    std::filesystem::resize_file(name, static_cast<std::uintmax_t>(length), cut);
  if (cut) NOTE_FILE_FAULT(run, F_PROGRESS, cut.value());
}

bool STOP_REQUESTED(RUN_BASE& run) {
  const std::string& name = run.files.name[F_STOP_REQUEST];
  if (name.empty()) return false;
  FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return false;
  int value = 0;
  const bool ok = READ_FIRST_INT(f, value);
  std::fclose(f);
  return ok && value == 1;
}

int NON_FINITE_STOP(RUN_BASE& run) {
  NON_FINITE_WRITE note;
  if (!NON_FINITE_WRITTEN(&note)) return ST_OK;
  NON_FINITE_CLEAR();
  std::string file = "an output file";
  for (int role = 1; role <= NAMES_RECORDS; ++role)
    if (note.file != nullptr && run.files.fp[role] == note.file) {
      file = "\"" + run.files.name[role] + "\" (Names.dat record " + std::to_string(role) + ")";
      break;
    }
  auto trimmed = [](std::string t) {
    const size_t b = t.find_first_not_of(' ');
    if (b == std::string::npos) return std::string();
    const size_t e = t.find_last_not_of(' ');
    return t.substr(b, e - b + 1);
  };
  std::string where = trimmed(note.line);
  where = where.empty() ? "at the start of a line" : "after \"" + where + "\"";
  return FATAL(run, ST_NON_FINITE,
               "A COMPUTED VALUE IS NOT A FINITE NUMBER (NAN OR INFINITY): WRITTEN AS ASTERISKS TO " + file + " " +
                   where + " (FORMAT " + trimmed(note.format) + "); THE RUN STOPS");
}

}  // namespace kestra
