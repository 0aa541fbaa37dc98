// The checked file layer of a run: opening, flushing and closing the files
// of the Names.dat records, keeping the first failure and reporting it.
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "base/format.h"
#include "base/report.h"
#include "base/run_files.h"

#if defined(__unix__) || defined(__APPLE__)
#include <sys/stat.h>
#include <unistd.h>
// Turns on the descriptor-level calls (fstat, dup, fsync, close) used by RUNTIME_SYNC; without it
// RUNTIME_SYNC::ask always returns false and no descriptor is touched.
#define KESTRA_POSIX_FILES 1
#endif
#if defined(__GLIBC__)
// Turns on fopencookie, so MESSAGE_SINK scratch streams can live in memory instead of temporary
// files.
#define KESTRA_COOKIE_STREAMS 1
#endif

namespace kestra {

namespace {

// Scratch files that the run reads back: an endless stream (a device, a
// pipe) would feed the reader without end, a sink would lose the data.
bool read_back(int role) {
  // Only these roles are checked by OPEN_RUN_FILE to be regular files; every other role may name a
  // device or a pipe.
  switch (role) {
    case F_FLEX_SCRATCH:
    case F_DISP_SCRATCH:
    case F_EXTREME_SCRATCH:
    case F_PILE_STIFFNESS:
    case F_FAIL_WARNINGS:
    case F_SUMMARY_SCRATCH:
      return true;
    default:
      return false;
  }
}

// Only the first failure of a run is kept: later calls leave role and reason unchanged, so the
// reported file is the one that failed first. An errno of 0 gives the reason "write error".
void keep_fault(FILES& files, int role, int err) {
  if (files.failed_role != 0) return;
  files.failed_role = role;
  files.failed_reason = err != 0 ? std::strerror(err) : "write error";
}

// A file that could not be opened: its message is written now; the run ends
// at its next check.
int open_fault(RUN_BASE& run, int role, int err, const std::string& text) {
  // failure_reported is set only when this is the first fault, so CHECK_RUN_FILES does not print
  // it a second time; the FATAL message below is written in every case.
  if (run.files.failed_role == 0) {
    keep_fault(run.files, role, err);
    run.files.failure_reported = true;
  }
  return FATAL(run, ST_OUTPUT_FILE, text);
}

// Gives text such as: report file "out.rep" (Names.dat record 2), built from the role's name, its
// file name and the record number.
std::string where(const FILES& files, int role) {
  return std::string(RUN_FILE_ROLE_NAME(role)) + " \"" + files.name[role] + "\" (Names.dat record " +
         std::to_string(role) + ")";
}

}  // namespace

namespace fs = std::filesystem;

// A status error counts as "does not exist". The resolved path is the weakly canonical absolute
// path, or the lexically normal absolute path if canonicalisation fails; it stays empty if even
// the absolute path cannot be formed.
FILE_ID IDENTIFY_FILE(const std::string& name) {
  FILE_ID id;
  std::error_code ec;
  const fs::file_status st = fs::status(name, ec);
  id.exists = !ec && fs::exists(st);
  id.regular = id.exists && fs::is_regular_file(st);
  const fs::path abs = fs::absolute(name, ec);
  if (!ec) id.resolved = fs::weakly_canonical(abs, ec);
  if (ec) id.resolved = abs.lexically_normal();
  return id;
}

// When both names exist, only two regular files can match, compared by fs::equivalent, so a device
// never counts as the same. One existing and one missing never match. Two missing names match only
// on equal, non-empty resolved paths.
bool SAME_FILE(const std::string& a, const FILE_ID& ia, const std::string& b, const FILE_ID& ib) {
  if (ia.exists && ib.exists) {
    if (!ia.regular || !ib.regular) return false;
    std::error_code ec;
    return fs::equivalent(a, b, ec) && !ec;
  }
  if (ia.exists != ib.exists) return false;
  return !ia.resolved.empty() && ia.resolved == ib.resolved;
}

// Compares the name with Names.dat and then with each non-blank record name from F_INPUT up to
// NAMES_RECORDS. The first clash stops the check with ST_NAMES_FILE; with no clash it returns
// ST_OK.
int CHECK_EXTRA_OUTPUT(RUN_BASE& run, const std::string& name, const char* what) {
  const FILE_ID id = IDENTIFY_FILE(name);
  auto refuse = [&](const std::string& other) {
    return FATAL(run, ST_NAMES_FILE,
                 std::string("the ") + what + " \"" + name + "\" would be " + other + ": rename the input data file");
  };
  if (SAME_FILE(name, id, "Names.dat", IDENTIFY_FILE("Names.dat"))) return refuse("Names.dat");
  for (int rec = F_INPUT; rec <= NAMES_RECORDS; ++rec) {
    const std::string& other = run.files.name[rec];
    if (other.empty() || !SAME_FILE(name, id, other, IDENTIFY_FILE(other))) continue;
    return refuse(std::string("the ") + RUN_FILE_ROLE_NAME(rec) + " \"" + other + "\" (Names.dat record " +
                  std::to_string(rec) + ")");
  }
  return ST_OK;
}

// Any role outside the listed ones is named just "file".
const char* RUN_FILE_ROLE_NAME(int role) {
  switch (role) {
    case F_INPUT: return "input data file";
    case F_REPORT: return "report file";
    case F_SUMMARY: return "summary file";
    case F_PLOT: return "plot file";
    case F_RUNTIME: return "runtime file";
    case F_CASE_RESULTS: return "case results file";
    case F_RESULTS_TABLE: return "results table file";
    case F_PROGRESS: return "progress file";
    case F_AXIAL_CURVES: return "axial-torsion curve file";
    case F_FLEX_SCRATCH: return "flexibility scratch file";
    case F_DISP_SCRATCH: return "displacement scratch file";
    case F_EXTREME_SCRATCH: return "extreme-values scratch file";
    case F_STOP_REQUEST: return "stop-request file";
    case F_PILE_STIFFNESS: return "pile stiffness file";
    case F_FOUND_STIFFNESS: return "foundation stiffness file";
    case F_FAIL_WARNINGS: return "failure-warnings scratch file";
    case F_CAP_TRACE: return "cap iteration trace file";
    case F_TZ_CURVES: return "t-z curve file";
    case F_CURVE_DATA: return "curve data file";
    case F_NODE_RESULTS: return "pile node results file";
    case F_SUMMARY_SCRATCH: return "summary scratch file";
    default: return "file";
  }
}

// Any stream already open for the role is closed first, keeping its flush or close failure. A
// blank name opens nothing unless temp_when_blank, which gives an unnamed tmpfile. errno is
// cleared before each call, so a call that fails without setting it adds no reason to the message.
int OPEN_RUN_FILE(RUN_BASE& run, int role, const char* mode, bool temp_when_blank) {
  CLOSE_RUN_FILE(run, role);
  const std::string& name = run.files.name[role];
  FILE* f = nullptr;
  if (name.empty()) {
    if (!temp_when_blank) return ST_OK;
    errno = 0;
    f = std::tmpfile();
    if (!f) {
      const int err = errno;
      return open_fault(run, role, err,
                        std::string("cannot create a temporary file for the ") + RUN_FILE_ROLE_NAME(role) +
                            " (Names.dat record " + std::to_string(role) + " is blank)" +
                            (err ? std::string(": ") + std::strerror(err) : std::string()));
    }
    run.files.fp[role] = f;
    return ST_OK;
  }
  errno = 0;
  f = std::fopen(name.c_str(), mode);
  if (!f) {
    const int err = errno;
    return open_fault(run, role, err,
                      "cannot create the " + where(run.files, role) + (err ? std::string(": ") + std::strerror(err) : ""));
  }
  // Checked after fopen, so a write mode may already have created the name. A non-regular file is
  // closed and refused with err 0, which keep_fault records as "write error".
  if (read_back(role)) {
    std::error_code ec;
    if (std::filesystem::status(name, ec).type() != std::filesystem::file_type::regular) {
      std::fclose(f);
      return open_fault(run, role, 0,
                        "the " + where(run.files, role) + " is read back by the run and must be a regular file");
    }
  }
  run.files.fp[role] = f;
  return ST_OK;
}

// --- The syncs of the runtime file.

struct RUNTIME_SYNC::STATE {
  std::mutex mutex;
  std::condition_variable wake, done_wake;
  std::thread thread;
  int fd = -1;          // the thread's own descriptor of the file
  dev_t device{};       // and the file's identity, so that a file
  ino_t inode{};        // opened in its place is told apart
  long asked = 0, done = 0;
  bool stop = false;

  // Requests are counted, not queued. One fsync covers every ask up to the count read before it,
  // so many asks made during a slow sync cost one more sync. fsync runs outside the lock so ask is
  // never held up by the disk. The loop returns only when stopped with nothing pending.
  void loop() {
    std::unique_lock<std::mutex> lock(mutex);
    for (;;) {
      wake.wait(lock, [&] { return stop || asked != done; });
      if (asked == done) return;  // stopped with nothing asked
      const long target = asked;
      const int d = fd;
      lock.unlock();
#if defined(KESTRA_POSIX_FILES)
      if (d >= 0) ::fsync(d);
#endif
      lock.lock();
      done = target;
      done_wake.notify_all();
    }
  }
};

RUNTIME_SYNC::RUNTIME_SYNC() = default;
// A copy starts with no state, so it never shares the original's thread or descriptor.
RUNTIME_SYNC::RUNTIME_SYNC(const RUNTIME_SYNC&) {}

// Returns true when the sync was handed to the thread, or when f is null. It returns false when
// fstat or dup fails, an exception is thrown, or the platform lacks these calls; COMMIT_RUNTIME
// then calls fsync itself.
bool RUNTIME_SYNC::ask(FILE* f) {
#if defined(KESTRA_POSIX_FILES)
  if (f == nullptr) return true;
  try {
    struct stat file{};
    if (::fstat(fileno(f), &file) != 0) return false;
    if (!state_) state_ = std::make_unique<STATE>();
    STATE& s = *state_;
    // A new descriptor is taken when there is none yet or the FILE now refers to another file.
    // end() first waits out pending syncs on the old one and closes it. The dup keeps the thread's
    // descriptor valid after the FILE is closed.
    if (s.fd < 0 || s.device != file.st_dev || s.inode != file.st_ino) {
      end();
      const int d = ::dup(fileno(f));
      if (d < 0) return false;
      const std::lock_guard<std::mutex> lock(s.mutex);
      s.fd = d;
      s.device = file.st_dev;
      s.inode = file.st_ino;
    }
    // The thread is started once, on the first ask, and captures the state by reference; the
    // destructor joins it before the state goes away.
    if (!s.thread.joinable()) s.thread = std::thread([&s] { s.loop(); });
    {
      const std::lock_guard<std::mutex> lock(s.mutex);
      ++s.asked;
    }
    s.wake.notify_one();
    return true;
  } catch (...) {
    return false;
  }
#else
  (void)f;
  return false;
#endif
}

// Waits until every asked sync is done (or no thread runs), then closes the duplicate descriptor
// under the lock. The thread keeps running and waits for the next ask.
void RUNTIME_SYNC::end() {
  if (!state_) return;
  STATE& s = *state_;
  std::unique_lock<std::mutex> lock(s.mutex);
  s.done_wake.wait(lock, [&] { return s.asked == s.done || !s.thread.joinable(); });
#if defined(KESTRA_POSIX_FILES)
  if (s.fd >= 0) ::close(s.fd);
#endif
  s.fd = -1;
}

// After end() nothing is pending, so setting stop makes loop return and join completes.
RUNTIME_SYNC::~RUNTIME_SYNC() {
  if (!state_) return;
  end();
  {
    const std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
  }
  state_->wake.notify_one();
  if (state_->thread.joinable()) state_->thread.join();
}

// For the runtime file, pending syncs are awaited and the duplicate closed before the stream is
// closed. A flush failure takes priority over a close failure for errno. The pointer is cleared
// even on failure, so closing twice does nothing.
void CLOSE_RUN_FILE(RUN_BASE& run, int role) {
  FILE*& f = run.files.fp[role];
  if (!f) return;
  if (role == F_RUNTIME) run.runtime_sync.end();
  errno = 0;
  bool ok = std::fflush(f) == 0 && !std::ferror(f);
  int err = errno;
  if (std::fclose(f) != 0 && ok) {
    ok = false;
    err = errno;
  }
  f = nullptr;
  if (!ok) keep_fault(run.files, role, err);
}

bool FLUSH_RUN_FILE(RUN_BASE& run, int role) {
  FILE* f = run.files.fp[role];
  if (!f) return true;
  errno = 0;
  if (std::fflush(f) == 0 && !std::ferror(f)) return true;
  keep_fault(run.files, role, errno);
  return false;
}

void NOTE_FILE_FAULT(RUN_BASE& run, int role, int err) { keep_fault(run.files, role, err); }

// Flushes every open file on each call, so buffered write errors show up here. A kept failure is
// reported once; later calls return ST_OUTPUT_FILE silently.
int CHECK_RUN_FILES(RUN_BASE& run) {
  for (int role = 1; role <= NAMES_RECORDS; ++role) FLUSH_RUN_FILE(run, role);
  const int role = run.files.failed_role;
  if (role == 0) return ST_OK;
  if (run.files.failure_reported) return ST_OUTPUT_FILE;
  run.files.failure_reported = true;
  std::string text = "cannot write the ";
  if (run.files.name[role].empty())
    text += std::string("temporary ") + RUN_FILE_ROLE_NAME(role) + " (Names.dat record " + std::to_string(role) +
            " is blank)";
  else
    text += where(run.files, role);
  text += ": " + run.files.failed_reason;
  return FATAL(run, ST_OUTPUT_FILE, text);
}

}  // namespace kestra

namespace kestra {

// --- Message sinks of the pile contexts.

MESSAGE_SINK::~MESSAGE_SINK() {
  for (FILE*& f : scratch)
    if (f != nullptr) {
      std::fclose(f);
      f = nullptr;
    }
}

#if defined(KESTRA_COOKIE_STREAMS)
namespace {

// The functions of a scratch stream into MESSAGE_SINK::MEMORY. The stream's
// own buffer takes the writes as a file's does; these see it flushed.
ssize_t memory_write(void* cookie, const char* data, std::size_t n) {
  // Writes at the current position: it appends at the end and overwrites inside the text. A
  // position past the end is first padded with zero bytes by resize. A failed allocation sets
  // ENOMEM and returns -1, which the stream takes as a write error.
  MESSAGE_SINK::MEMORY& m = *static_cast<MESSAGE_SINK::MEMORY*>(cookie);
  try {
    if (m.at == m.text.size())
      m.text.append(data, n);
    else {
      if (m.at + n > m.text.size()) m.text.resize(m.at + n);
      std::memcpy(m.text.data() + m.at, data, n);
    }
  } catch (...) {
    errno = ENOMEM;
    return -1;
  }
  m.at += n;
  return static_cast<ssize_t>(n);
}

// SEEK_END counts from the text's size. A negative target is refused with EINVAL; a target past
// the end is allowed, and memory_write pads it.
int memory_seek(void* cookie, off64_t* offset, int whence) {
  MESSAGE_SINK::MEMORY& m = *static_cast<MESSAGE_SINK::MEMORY*>(cookie);
  const off64_t from = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<off64_t>(m.at)
                                                                   : static_cast<off64_t>(m.text.size());
  const off64_t to = from + *offset;
  if (to < 0) {
    errno = EINVAL;
    return -1;
  }
  m.at = static_cast<std::size_t>(to);
  *offset = to;
  return 0;
}

}  // namespace
#endif

// Roles outside 1..NAMES_RECORDS give nullptr. A memory buffer is kept only when its cookie stream
// opened, so a non-null memory[role] always means an in-memory stream, which COPY_SINK_SEGMENT
// relies on. Falls back to tmpfile, and sets scratch_failed when both fail.
FILE* MESSAGE_SINK::scratch_of(int role) {
  if (role < 1 || role > NAMES_RECORDS) return nullptr;
  if (scratch[role] == nullptr) {
    // In memory: a temporary file took a system call for every few
    // kilobytes written, read back and skipped over, some of it between the
    // pile phases where no other thread has work.
#if defined(KESTRA_COOKIE_STREAMS)
    try {
      if (!memory[role]) memory[role] = std::make_unique<MEMORY>();
      cookie_io_functions_t io{};
      io.write = memory_write;
      io.seek = memory_seek;
      scratch[role] = fopencookie(memory[role].get(), "w+", io);
      if (scratch[role] == nullptr) memory[role].reset();
    } catch (...) {
      memory[role].reset();
    }
#endif
    if (scratch[role] == nullptr) scratch[role] = std::tmpfile();
    if (scratch[role] == nullptr) scratch_failed = true;
  }
  return scratch[role];
}

// Each segment starts at the streams' current offsets (0 for a stream not yet made), with the
// reported state of both sink and segment cleared.
void MESSAGE_SEGMENT_BEGIN(MESSAGE_SINK& sink, MESSAGE_SEGMENT& seg) {
  for (int role = 1; role <= NAMES_RECORDS; ++role) {
    FILE* f = sink.scratch[role];
    seg.begin[role] = seg.end[role] = f != nullptr ? std::ftell(f) : 0;
  }
  sink.has_reported = false;
  sink.reported = ST_OK;
  sink.error_text.clear();
  seg.has_reported = false;
  seg.reported = ST_OK;
  seg.error_text.clear();
  seg.non_finite = false;
  seg.non_finite_role = 0;
}

void MESSAGE_SEGMENT_END(MESSAGE_SINK& sink, MESSAGE_SEGMENT& seg) {
  for (int role = 1; role <= NAMES_RECORDS; ++role) {
    FILE* f = sink.scratch[role];
    seg.end[role] = f != nullptr ? std::ftell(f) : 0;
    if (seg.end[role] < seg.begin[role]) seg.begin[role] = 0;  // made during the segment
  }
  seg.has_reported = sink.has_reported;
  seg.reported = sink.reported;
  // Moves the pile's error text into the segment and leaves the sink with the segment's cleared
  // text.
  seg.error_text.swap(sink.error_text);
  NON_FINITE_WRITE note;
  // The note is taken and cleared here, so it belongs to this segment only. Its file is matched
  // against the sink's scratch streams to find the role.
  if (NON_FINITE_WRITTEN(&note)) {
    seg.non_finite = true;
    for (int role = 1; role <= NAMES_RECORDS; ++role)
      if (note.file != nullptr && sink.scratch[role] == note.file) seg.non_finite_role = role;
    seg.non_finite_line = note.line;
    seg.non_finite_format = note.format;
    NON_FINITE_CLEAR();
  }
}

// Copies bytes begin..end of each role's scratch stream into the run's open file, skipping a role
// when either stream is missing or the range is empty. Any flush, seek or short read marks the
// messages lost and ends in one FATAL.
int COPY_SINK_SEGMENT(RUN_BASE& run, MESSAGE_SINK& sink, const MESSAGE_SEGMENT& seg) {
  bool lost = sink.scratch_failed;
  for (int role = 1; role <= NAMES_RECORDS; ++role) {
    FILE* from = sink.scratch[role];
    FILE* to = run.files.fp[role];
    if (from == nullptr || to == nullptr || seg.end[role] <= seg.begin[role]) continue;
    if (std::fflush(from) != 0) {
      lost = true;
      continue;
    }
    if (sink.memory[role]) {
      // In memory: the flush wrote the segment into the text.
      const std::string& text = sink.memory[role]->text;
      const auto begin = static_cast<std::size_t>(seg.begin[role]), end = static_cast<std::size_t>(seg.end[role]);
      if (end > text.size())
        lost = true;
      else
        std::fwrite(text.data() + begin, 1, end - begin, to);
      continue;
    }
    // Reads in 4096-byte chunks and writes what was read even on a short read. Afterwards it seeks
    // back to the end so later pile writes append rather than overwrite.
    bool ok = std::fseek(from, seg.begin[role], SEEK_SET) == 0;
    long left = seg.end[role] - seg.begin[role];
    char buf[4096];
    while (ok && left > 0) {
      const size_t want = left < static_cast<long>(sizeof buf) ? static_cast<size_t>(left) : sizeof buf;
      const size_t got = std::fread(buf, 1, want, from);
      if (got != want) ok = false;
      std::fwrite(buf, 1, got, to);
      left -= static_cast<long>(got);
    }
    if (std::fseek(from, 0, SEEK_END) != 0) ok = false;
    if (!ok) lost = true;
  }
  if (!seg.error_text.empty()) {
    std::fputs(seg.error_text.c_str(), stderr);
    COMMIT_RUNTIME(run);
  }
  if (seg.has_reported) run.reported_status = seg.reported;
  if (seg.non_finite) {
    NON_FINITE_WRITE note;
    note.seen = true;
    // The note is kept again against the run's own file, so NON_FINITE_STOP can name that file.
    note.file = seg.non_finite_role > 0 ? run.files.fp[seg.non_finite_role] : nullptr;
    note.line = seg.non_finite_line;
    note.format = seg.non_finite_format;
    NON_FINITE_KEEP(note);
  }
  if (lost)
    return FATAL(run, ST_OUTPUT_FILE,
                 "A SCRATCH FILE OF THE PILE SOLUTIONS COULD NOT BE MADE OR READ BACK: MESSAGES OF THE PILES ARE LOST");
  return ST_OK;
}

// Later writes then overwrite from offset 0. The in-memory text is not shortened, but each new
// segment's offsets start from 0.
void REWIND_SINK(MESSAGE_SINK& sink) {
  for (FILE* f : sink.scratch)
    if (f != nullptr) std::fseek(f, 0, SEEK_SET);
}

}  // namespace kestra
