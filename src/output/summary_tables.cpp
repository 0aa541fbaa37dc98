// Per-pile summary tables of the summary file.
#include "output/summary_tables.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/format.h"
#include "base/writers.h"
#include "output/headings.h"
#include "output/pile_results.h"

namespace kestra {

// Trims the field, copies it into a terminated buffer, parses the number and then applies an
// exponent written without its letter; e.g. "  0.12345+100 " trims to "0.12345+100", the parser
// stops at '+', and strtol on "+100" scales the value to 0.12345e100.
double SCRATCH_NUMBER(std::string_view field) {
  std::size_t a = 0, b = field.size();
  while (a < b && std::isspace(static_cast<unsigned char>(field[a]))) ++a;
  while (b > a && std::isspace(static_cast<unsigned char>(field[b - 1]))) --b;
  // find returns npos when there is no asterisk, and npos is never below b, so only an asterisk
  // inside the trimmed span zeroes the field.
  if (a == b || field.find('*', a) < b) return 0.0;
  // strtod reads a terminated text: a field of a fixed-layout column fits
  // the buffer on the stack (the tables read back several thousand).
  char small[64];
  std::string large;
  const char* t = small;
  const std::size_t n = b - a;
  // 63 characters plus the terminator fit the stack buffer; a longer field is copied into the
  // string, whose c_str stays valid until the function returns.
  if (n < sizeof small) {
    std::memcpy(small, field.data() + a, n);
    small[n] = '\0';
  } else {
    large.assign(field.substr(a, n));
    t = large.c_str();
  }
  double v = 0.0;
  const char* end = nullptr;
  // The decimal forms the writers make are read by from_chars, several
  // times faster and rounded the same; a sign in front, a hexadecimal form
  // or anything it does not take whole goes to strtod, as every field did.
  const bool plain = t[0] != '+' && std::memchr(t, 'x', n) == nullptr && std::memchr(t, 'X', n) == nullptr;
  // Starting from an error code sends a field that is not plain straight to strtod, because
  // from_chars is then never called.
  std::from_chars_result quick{t, std::errc::invalid_argument};
  if (plain) quick = std::from_chars(t, t + n, v);
  if (quick.ec == std::errc()) {
    end = quick.ptr;
  } else {
    char* e = nullptr;
    v = std::strtod(t, &e);
    end = e;
  }
  // A field with no digits consumed, or a value that overflowed to infinity or was read as inf or
  // nan, reads as 0 like a blank field.
  if (end == t || !std::isfinite(v)) return 0.0;
  // 0.12345+100: the exponent of three digits without its letter.
  if ((*end == '+' || *end == '-') && std::isdigit(static_cast<unsigned char>(end[1]))) {
    const long e = std::strtol(end, nullptr, 10);
    v *= std::pow(10.0, static_cast<double>(e));
    // The scaled value can still overflow, e.g. 0.5 with "+400", and then it reads as 0 too.
    if (!std::isfinite(v)) return 0.0;
  }
  return v;
}

namespace {

// Field of a fixed-layout line; blanks past its end.
std::string_view field_at(const char* line, std::size_t len, std::size_t pos, std::size_t w) {
  // A field starting past the end of a short line is empty and reads as 0; a field running over
  // the end is cut, e.g. len 20, pos 17, w 12 gives three characters.
  if (pos >= len) return std::string_view();
  return std::string_view(line + pos, std::min(w, len - pos));
}

// Reads one record into buf with its line end and any carriage return stripped; false at end of
// file, on a read error, or when an overlong line's remainder exceeds 65536 characters.
bool read_line(FILE* f, char (&buf)[512], std::size_t& len) {
  if (!std::fgets(buf, sizeof buf, f)) return false;
  len = std::strlen(buf);
  if (len > 0 && buf[len - 1] != '\n' && !std::feof(f)) {
    // Longer than any record: drop the rest (of a bounded length: a stream
    // without line ends fails the read).
    int c;
    std::size_t dropped = 0;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
      if (++dropped > 65536) return false;
  }
  while (len > 0 && (buf[len - 1] == '\n' || buf[len - 1] == '\r')) --len;
  return true;
}

// Head record: 5X,I6,6X then values of 12 columns every 14.
bool head_record(FILE* f, int n, double* v, double* extra, int& pile) {
  char buf[512];
  std::size_t len = 0;
  // Fewer than 11 characters cannot hold the pile number field, so the read ends as a short
  // record.
  if (!read_line(f, buf, len) || len < 11) return false;
  // The pile number sits at offset 5 with width 6 and is truncated to int.
  pile = static_cast<int>(SCRATCH_NUMBER(field_at(buf, len, 5, 6)));
  // The 5X,I6,6X prefix is 17 columns wide, so value k starts at offset 17 + 14(k - 1), giving 17,
  // 31, 45 and so on, each 12 wide.
  for (int k = 1; k <= n; ++k) v[k] = SCRATCH_NUMBER(field_at(buf, len, 17 + 14 * (k - 1), 12));
  // The value after the n head values starts at offset 59 for n = 3 or 101 for n = 6.
  if (extra) *extra = SCRATCH_NUMBER(field_at(buf, len, 17 + 14 * n, 12));
  return true;
}

// Column-extreme records: 1X,I8,2X then 2X,E12.5 per column, or the
// coordinate label in 11 columns then 3X,F11.4 per column.
bool column_record(FILE* f, bool coords, double* v) {
  char buf[512];
  std::size_t len = 0;
  if (!read_line(f, buf, len) || len < 11) return false;
  // The label and 1X,I8,2X both take 11 columns; each column then spans 14, with its value 2
  // blanks in (offsets 13, 27, ...) and its coordinate 3 blanks in (offsets 14, 28, ...).
  for (int k = 1; k <= RESULT_COLUMNS; ++k)
    v[k] = coords ? SCRATCH_NUMBER(field_at(buf, len, 11 + 14 * (k - 1) + 3, 11))
                  : SCRATCH_NUMBER(field_at(buf, len, 11 + 14 * (k - 1) + 2, 12));
  return true;
}

// Running extremes over the piles: the first pile sets both, a later one
// replaces them only when strictly beyond.
struct RUNNING {
  // The number of 1-based slots compared; slot 0 of each array is unused.
  int n = 0;
  bool seen = false;
  double mn[RESULT_COLUMNS + 1] = {}, mx[RESULT_COLUMNS + 1] = {};
  int pmn[RESULT_COLUMNS + 1] = {}, pmx[RESULT_COLUMNS + 1] = {};
  // Without v_max the same values feed both extremes; ties keep the pile seen first because both
  // comparisons are strict.
  void add(int pile, const double* v, const double* v_max = nullptr) {
    if (!v_max) v_max = v;
    for (int k = 1; k <= n; ++k) {
      if (!seen || v[k] < mn[k]) {
        mn[k] = v[k];
        pmn[k] = pile;
      }
      if (!seen || v_max[k] > mx[k]) {
        mx[k] = v_max[k];
        pmx[k] = pile;
      }
    }
    // Set after the loop so that every column of the first pile is taken unconditionally.
    seen = true;
  }
};

void values_13(FILE* f, const double* v, int n) {
  for (int k = 1; k <= n; ++k) WRITE_REAL(f, 13, 4, v[k]);
  END_LINE(f);
}

// Each pile number takes I6 plus 7 blanks, the 13 columns of one value from values_13, so it
// stands under the value it belongs to.
void pile_numbers_13(FILE* f, const int* p, int n) {
  WRITE_F(f, "(5X,'  Pile N. ',4X,$)");
  for (int k = 1; k <= n; ++k) {
    WRITE_INT(f, 6, p[k]);
    WRITE_BLANKS(f, 7);
  }
  std::fputc('\n', f);
}

enum HEAD_TABLE { GLOBAL_DISP, GLOBAL_FORCE, LOCAL_DISP, LOCAL_FORCE, LOCAL_STRESS };

// Lower-case axis letters head the pile-axis tables and upper-case letters the global ones; 3D has
// six columns and 2D three, and the star rule under each heading has one segment per column. The
// std::string constructors take exactly two characters of the length label and three of the force
// label.
void head_heading(const RUN_OUTPUT& run, FILE* f, HEAD_TABLE t, bool three_d) {
  const LABELS& l = run.store.labels;
  const std::string L2(l.LENGTH_LABEL, 2), F3(l.FORCE_LABEL, 3);
  const char* stars6 = "(6X,'**********',2X,'***********',2X,'***********',2X,'***********',2X,'***********',2X,"
                       "'***********',2X,'***********')";
  const char* stars3 = "(6X,'**********',2X,'***********',2X,'***********',2X,'***********')";
  switch (t) {
    case GLOBAL_DISP:
    case LOCAL_DISP: {
      const bool lc = t == LOCAL_DISP;
      if (three_d)
        WRITE_F(f,
                lc ? "(/,5X,' PILE GROUP  ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'DISP. z,',A2,3X,'ROT. x,',A3,3X,"
                     "'ROT. y,',A3,3X,'ROT. z,',A3,2X)"
                   : "(/,5X,' PILE GROUP  ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'DISP. Z,',A2,3X,'ROT. X,',A3,3X,"
                     "'ROT. Y,',A3,3X,'ROT. Z,',A3,2X)",
                L2, L2, L2, "RAD", "RAD", "RAD");
      else
        WRITE_F(f,
                lc ? "(/,5X,' PILE GROUP  ',' DISP. x,',A2,3X,'DISP. y,',A2,3X,'ROT. z,',A3,2X)"
                   : "(/,5X,' PILE GROUP  ',' DISP. X,',A2,3X,'DISP. Y,',A2,3X,'ROT. Z,',A3,2X)",
                L2, L2, "RAD");
      WRITE_F(f, three_d ? stars6 : stars3);
      break;
    }
    case GLOBAL_FORCE:
      if (three_d)
        WRITE_F(f,
                "(/,5X,' PILE GROUP  ',' FOR. X,',A3,3X,'FOR. Y,',A3,3X,'FOR. Z,',A3,1X,'MOM X,',A3,A1,A2,1X,"
                "'MOM Y,',A3,A1,A2,1X,'MOM Z,',A3,A1,A2)",
                F3, F3, F3, F3, "-", L2, F3, "-", L2, F3, "-", L2);
      else
        WRITE_F(f, "(/,5X,' PILE GROUP  ',' FOR. X,',A3,3X,'FOR. Y,',A3,1X,'MOM Z,',A3,A1,A2)", F3, F3, F3, "-", L2);
      WRITE_F(f, three_d ? stars6 : stars3);
      break;
    case LOCAL_FORCE:
      if (three_d)
        WRITE_F(f,
                "(/,5X,' PILE GROUP ','  AXIAL,',A3,4X,'LAT. y,',A3,3X,'LAT. z,',A3,1X,'MOM x,',A3,A1,A2,1X,"
                "'MOM y,',A3,A1,A2,1X,'MOM z,',A3,A1,A2)",
                F3, F3, F3, F3, "-", L2, F3, "-", L2, F3, "-", L2);
      else
        WRITE_F(f, "(/,5X,' PILE GROUP ','  AXIAL,',A3,4X,'LAT. y,',A3,1X,'MOM z,',A3,A1,A2)", F3, F3, F3, "-", L2);
      WRITE_F(f, three_d ? stars6 : stars3);
      break;
    case LOCAL_STRESS:
      // The stress unit is force over length squared, built from the same labels.
      WRITE_F(f, "(/,5X,' PILE GROUP ',2X,'STRESS,',A3,A1,A2,A2,A1,/,6X,'**********',2X,'****************')", F3, "/",
              L2, "**", "2");
      break;
  }
}

// Writes one row per pile in the order the piles were read, then the minimum and the maximum of
// each column over the piles, each with the pile where it occurs.
void head_table(const RUN_OUTPUT& run, FILE* f, const std::vector<PILE_EXTREMES>& piles, HEAD_TABLE t, int n) {
  const bool three_d = n == 6;
  if (t == GLOBAL_DISP || t == LOCAL_DISP) WRITE_F(f, "(7X,'* PILE TOP DISPLACEMENTS *')");
  if (t == GLOBAL_FORCE || t == LOCAL_FORCE) WRITE_F(f, "(/,7X,'* PILE TOP REACTIONS *')");
  head_heading(run, f, t, three_d);
  RUNNING r;
  // The stress table has one column whatever n is.
  r.n = t == LOCAL_STRESS ? 1 : n;
  for (const PILE_EXTREMES& p : piles) {
    // Slot 1 holds the stress so that the one-column table indexes it like the 1-based head
    // arrays.
    double one[2] = {0.0, p.STRESS};
    const double* v = t == GLOBAL_DISP    ? p.GLOBAL_DISP
                      : t == GLOBAL_FORCE ? p.GLOBAL_FORCE
                      : t == LOCAL_DISP   ? p.LOCAL_DISP
                      : t == LOCAL_FORCE  ? p.LOCAL_FORCE
                                          : one;
    // 5 blanks, I6 and 5 blanks put the first value after 16 columns.
    WRITE_BLANKS(f, 5);
    WRITE_INT(f, 6, p.PILE);
    WRITE_BLANKS(f, 5);
    values_13(f, v, r.n);
    r.add(p.PILE, v);
  }
  // With no piles read, the table ends after its heading and writes no minimum or maximum lines.
  if (!r.seen) return;
  END_LINE(f);
  WRITE_F(f, "(5X,'  MINIMUM  ',$)");
  values_13(f, r.mn, r.n);
  pile_numbers_13(f, r.pmn, r.n);
  WRITE_F(f, "(5X,'  MAXIMUM  ',$)");
  values_13(f, r.mx, r.n);
  pile_numbers_13(f, r.pmx, r.n);
}

// Each pile prints two lines over the selected columns: its extreme values and, under them, the
// coordinates where they occur; the closing lines give each column's extreme over all piles and
// the pile it came from, not its coordinate.
void extremes_table(RUN_OUTPUT& run, FILE* f, const std::vector<PILE_EXTREMES>& piles, bool maximum,
                    const int (&cols)[RESULT_COLUMNS + 1]) {
  WRITE_F(f, maximum ? "(/,7X,'* MAXIMUM VALUES AND LOCATIONS *')" : "(/,7X,'* MINIMUM VALUES AND LOCATIONS *')");
  WRITE_HEADING_BLOCK(run, f, true, cols);
  const std::string label = "x(" + std::string(run.store.labels.LENGTH_LABEL, 2) + ")";
  // Extremes are tracked over all columns, while only the columns with cols[k] > 0 are printed.
  RUNNING r;
  r.n = RESULT_COLUMNS;
  for (const PILE_EXTREMES& p : piles) {
    const double* v = maximum ? p.MAX : p.MIN;
    const double* at = maximum ? p.MAX_AT : p.MIN_AT;
    WRITE_BLANKS(f, 1);
    WRITE_INT(f, 8, p.PILE);
    WRITE_BLANKS(f, 1);
    for (int k = 1; k <= RESULT_COLUMNS; ++k)
      if (cols[k] > 0) WRITE_REAL(f, 12, 4, v[k]);
    END_LINE(f);
    WRITE_F(f, "(5X,A5,$)", label);
    for (int k = 1; k <= RESULT_COLUMNS; ++k)
      if (cols[k] > 0) WRITE_REAL(f, 12, 4, at[k]);
    END_LINE(f);
    // Only the printed kind of value is used: maxima of MAX in the maximum table and minima of MIN
    // in the minimum table.
    r.add(p.PILE, v);
  }
  if (!r.seen) return;
  WRITE_F(f, maximum ? "(6X,'Max.',$)" : "(6X,'Min.',$)");
  for (int k = 1; k <= RESULT_COLUMNS; ++k)
    if (cols[k] > 0) WRITE_REAL(f, 12, 4, maximum ? r.mx[k] : r.mn[k]);
  END_LINE(f);
  WRITE_F(f, "(3X,'Pile N.  ',$)");
  for (int k = 1; k <= RESULT_COLUMNS; ++k) {
    if (cols[k] <= 0) continue;
    WRITE_INT(f, 6, maximum ? r.pmx[k] : r.pmn[k]);
    // I6 plus 6 blanks match the 12-column values above.
    WRITE_BLANKS(f, 6);
  }
  END_LINE(f);
}

}  // namespace

// Resetting out first means no values of the previous pile remain in it when a record is short.
bool READ_PILE_EXTREMES(FILE* f, int n, PILE_EXTREMES& out) {
  out = PILE_EXTREMES{};
  // The pile numbers of the later head records are read into other and discarded; the first
  // record's number identifies the pile.
  int pile = 0, other = 0;
  double stress_global = 0.0;
  if (!head_record(f, n, out.GLOBAL_DISP, nullptr, pile)) return false;
  // The value after the global forces is read and not kept; the stress shown is the one after the
  // local forces.
  if (!head_record(f, n, out.GLOBAL_FORCE, &stress_global, other)) return false;
  if (!head_record(f, n, out.LOCAL_DISP, nullptr, other)) return false;
  if (!head_record(f, n, out.LOCAL_FORCE, &out.STRESS, other)) return false;
  // Four column records follow: the minima, their coordinates, the maxima and their coordinates.
  if (!column_record(f, false, out.MIN) || !column_record(f, true, out.MIN_AT)) return false;
  if (!column_record(f, false, out.MAX) || !column_record(f, true, out.MAX_AT)) return false;
  // The pile number is set only after all eight records have been read.
  out.PILE = pile;
  return true;
}

void SUMMARY_COLUMNS(const RUN_OUTPUT& run, const int* select, int (&columns)[RESULT_COLUMNS + 1]) {
  // Slot 0 is cleared too, so every entry of the array is defined.
  for (int k = 0; k <= RESULT_COLUMNS; ++k) columns[k] = 0;
  // Group 1 is checked even when NPILES is 0; groups past MAX_PILES are not checked.
  const int npiles = std::max(run.store.piles.NPILES, 1);
  for (int g = 1; g <= npiles && g <= MAX_PILES; ++g) {
    int all[RESULT_COLUMNS + 1];
    RESULT_COLUMN_FLAGS(run, g, false, all);
    for (int k = 1; k <= RESULT_COLUMNS; ++k)
      if (all[k] && select[k] > 0) columns[k] = 1;
  }
}

void WRITE_SUMMARY_TABLES(RUN_OUTPUT& run, const int* select) {
  // With no summary file open, nothing is written and the scratch file is not read.
  FILE* sum = run.files[F_SUMMARY];
  if (!sum) return;
  // Analysis type 3 has six head values per record; any other type has three.
  const int n = run.store.ctl.ANALYSIS_TYPE == 3 ? 6 : 3;
  int cols[RESULT_COLUMNS + 1];
  SUMMARY_COLUMNS(run, select, cols);

  // The extreme-values scratch file, read back pile by pile.
  std::vector<PILE_EXTREMES> piles;
  const std::string& name = run.files.name[F_EXTREME_SCRATCH];
  // With no scratch file name, the tables are written with their headings and no rows.
  if (!name.empty()) {
    // Cleared so that the code passed on is the one this fopen leaves.
    errno = 0;
    if (FILE* ext = std::fopen(name.c_str(), "r")) {
      // One record per pile: no more are read, whatever the file holds.
      const std::size_t most = static_cast<std::size_t>(std::clamp(run.store.piles.NPILES, 1, MAX_PILES));
      PILE_EXTREMES p;
      while (piles.size() < most && READ_PILE_EXTREMES(ext, n, p)) piles.push_back(p);
      std::fclose(ext);
    } else {
      // Tables without rows would pass for results: the run fails.
      NOTE_FILE_FAULT(run, F_EXTREME_SCRATCH, errno);
    }
  }

  // The tables come in a fixed order: global displacements and forces, then pile-axis
  // displacements, forces and stress, then the minima and the maxima along the piles.
  WRITE_F(sum, "(/,/,7X,'THE GLOBAL STRUCTURAL COORDINATE SYSTEM',/,7X,'---------------------------------------',/)");
  head_table(run, sum, piles, GLOBAL_DISP, n);
  head_table(run, sum, piles, GLOBAL_FORCE, n);
  WRITE_F(sum, "(/,/,7X,'THE PILE COORDINATE SYSTEM (LOCAL AXES)',/,7X,'---------------------------------------',/)");
  head_table(run, sum, piles, LOCAL_DISP, n);
  head_table(run, sum, piles, LOCAL_FORCE, n);
  head_table(run, sum, piles, LOCAL_STRESS, n);
  WRITE_F(sum, "(/,7X,'* EFFECTS FOR LATERALLY LOADED PILE *   ')");
  extremes_table(run, sum, piles, false, cols);
  extremes_table(run, sum, piles, true, cols);
}

// Uses the selection flags of the current analysis.
void SUMMARY_PILE_TABLES(RUN_OUTPUT& run) { WRITE_SUMMARY_TABLES(run, run.store.an.cur.OUTPUT_SELECT.data()); }

}  // namespace kestra
