// The input data file in file order: title, version, control record, the
// group-reduction movements, then every section the control options call
// for, and the curve data file options. Nothing after the last section that
// the options call for is read.
#include <cstdio>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "input/input.h"
#include "input/sections.h"
#include "input/input_model.h"
#include "input/unit_labels.h"

namespace kestra {

// Leaves the run in a known state before any input is read: the non-finite flag is cleared, PI is
// set and the pile data receive their defaults.
void SET_ENTRY_VALUES(RUN_INPUT& run) {
  // A non-finite value written before this run is no fault of it.
  NON_FINITE_CLEAR();
  RUNWIDE& rw = run.store.rw;
  rw.PI = static_cast<double>(3.14159f);
  PILE_DATA_DEFAULTS(run.store.piles);
}

namespace {

// A line of numbers only (free-form separators, D exponents, r*c repeats):
// a data record where a section header belongs.
bool looks_like_data(std::string_view line) {
  // A token is counted only when it closes. A line counts as data only if it holds at least one
  // complete numeric token, so an empty or all-blank line returns false.
  int tokens = 0;
  bool in = false, digit = false;
  // The loop runs one step past the end and reads a space there, so a token that ends the line is
  // closed and counted like any other.
  for (std::size_t i = 0; i <= line.size(); ++i) {
    const char c = i < line.size() ? line[i] : ' ';
    if (c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\r') {
      if (in) {
        // A token made only of signs, dots, exponent letters or stars, such as "-" or "E", has no
        // digit and marks the whole line as text.
        if (!digit) return false;
        ++tokens;
      }
      in = digit = false;
      continue;
    }
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c == '\0' || !std::strchr("+-.EeDd*", c))
      return false;
    in = true;
  }
  return tokens > 0;
}

}  // namespace

// Reads one header line and rejects it when it parses as data, so a missing header is reported
// where it belongs. On success, deck.section holds the header text as written, and later messages
// from CHECK_COUNT and the value checks quote it.
int READ_HEADER(RUN_INPUT& run, DECK& deck, const char* section_name) {
  char header[81];
  // Set before the read so that a failure on the header line itself names the section that was
  // expected.
  deck.section = section_name;
  const int st = READ_TEXT(deck, header, 80, "the section header line");
  if (st != ST_OK) return DECK_FAIL(run, deck, st);
  // A deleted header would make the section's first record its name.
  if (looks_like_data(deck.line)) {
    // The offending line is cut to 60 characters. Control characters such as a trailing carriage
    // return become blanks, so the message stays on one line.
    std::string found = deck.line.substr(0, 60);
    for (char& c : found)
      if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    return DECK_FAIL(run, deck, ST_DECK_KIND,
                     deck.file_label + ", line " + std::to_string(deck.line_no) + ": expected the header line of section \"" +
                         section_name + "\", found the data line \"" + found + "\" (is the header line missing?)");
  }
  WRITE_F(run.files[F_RUNTIME], "(5X,'READING ',A80)", std::string_view(header, 80));
  // Messages name the section by its header when it has one.
  std::string h(header, 80);
  while (!h.empty() && h.back() == ' ') h.pop_back();
  std::size_t lead = h.find_first_not_of(' ');
  // A header of blanks only keeps the built-in name. Otherwise leading and trailing blanks are
  // dropped, so "   LOAD CASES   " becomes "LOAD CASES".
  deck.section = lead == std::string::npos ? std::string(section_name) : h.substr(lead);
  return ST_OK;
}

// Reports with the message the deck already holds, for callers that have only a status.
int DECK_FAIL(RUN_INPUT& run, DECK& deck, int status) { return DECK_FAIL(run, deck, status, deck.message); }

int DECK_FAIL(RUN_INPUT& run, DECK& deck, int status, const std::string& message) {
  // The message stays in deck.message after the failure, so a later call of the one-status
  // overload repeats it.
  deck.message = message;
  return FATAL(run, status, "INPUT DATA ERROR: " + message);
}

int CHECK_COUNT(RUN_INPUT& run, DECK& deck, const char* item, int count, int limit, bool negative_ok) {
  if (count > limit || (!negative_ok && count < 0)) {
    std::string where = deck.file_label + ", line " + std::to_string(deck.line_no);
    if (!deck.section.empty()) where += ", section \"" + deck.section + "\"";
    std::string msg = where + ": " + item + " = " + std::to_string(count);
    msg += count < 0 ? " is negative where a list must follow" : " exceeds the limit of " + std::to_string(limit);
    return DECK_FAIL(run, deck, ST_DECK_LIMIT, msg);
  }
  return ST_OK;
}

namespace {

// Builds the same location prefix as CHECK_COUNT and reports ST_DECK_RANGE. The caller passes the
// value already formatted as text.
int value_fail(RUN_INPUT& run, DECK& deck, const std::string& item, const std::string& value, const std::string& allowed) {
  std::string where = deck.file_label + ", line " + std::to_string(deck.line_no);
  if (!deck.section.empty()) where += ", section \"" + deck.section + "\"";
  return DECK_FAIL(run, deck, ST_DECK_RANGE,
                   where + ": " + item + " = " + value + " is out of range: allowed " + allowed);
}

}  // namespace

int CHECK_VALUE(RUN_INPUT& run, DECK& deck, const std::string& item, int value, bool ok, const std::string& allowed) {
  return ok ? ST_OK : value_fail(run, deck, item, std::to_string(value), allowed);
}

int CHECK_VALUE(RUN_INPUT& run, DECK& deck, const std::string& item, double value, bool ok, const std::string& allowed) {
  if (ok) return ST_OK;
  char buf[32];
  // %.6G keeps six significant digits and switches to exponent form for very small or large
  // values: 0.0000123456789 prints as 1.23457E-05.
  std::snprintf(buf, sizeof buf, "%.6G", value);
  return value_fail(run, deck, item, buf, allowed);
}

namespace {

// Passes ST_OK through and turns any other reader status into a fatal input error that carries the
// deck's current message.
int fail(RUN_INPUT& run, DECK& deck, int st) { return st == ST_OK ? ST_OK : DECK_FAIL(run, deck, st); }

// Section 18: curve data file options.
int read_curve_options(RUN_INPUT& run, DECK& deck) {
  CONTROL& c = run.store.ctl;
  int st = READ_HEADER(run, deck, "CURVE DATA FILE OPTIONS");
  if (st) return st;
  // One record holds the mode and two switches. Each switch equal to 1 adds a count record
  // followed by that many one-value records: first the deflection list, then the second list.
  st = READ_RECORD(deck, {ITEM(c.CURVE_FILE_MODE, "CURVE_FILE_MODE"), ITEM(c.CURVE_DEFL_OPTION, "CURVE_DEFL_OPTION"),
                          ITEM(c.CURVE_LIST2_OPTION, "CURVE_LIST2_OPTION")});
  if (st) return fail(run, deck, st);
  // The mode is the number of segments along each pile at which curves are
  // written: at least one.
  if ((st = CHECK_VALUE(run, deck, "CURVE_FILE_MODE", c.CURVE_FILE_MODE,
                        c.CURVE_FILE_MODE >= 1 && c.CURVE_FILE_MODE <= MAX_CURVE_SEGMENTS,
                        "1 to " + std::to_string(MAX_CURVE_SEGMENTS))))
    return st;
  if (c.CURVE_DEFL_OPTION == 1) {
    int n = 0;
    if ((st = READ_RECORD(deck, {ITEM(n, "NYPTS")}))) return fail(run, deck, st);
    // The count is bounded before any value is stored, so CURVE_DEFL[1..n] stays within
    // MAX_CURVE_DEFL. A count of zero or less reads no values.
    if ((st = CHECK_COUNT(run, deck, "NYPTS", n, MAX_CURVE_DEFL))) return st;
    c.NYPTS = n;
    for (int i = 1; i <= n; ++i)
      if ((st = READ_RECORD(deck, {ITEM(c.CURVE_DEFL[i], "CURVE_DEFLECTION")}))) return fail(run, deck, st);
  }
  if (c.CURVE_LIST2_OPTION == 1) {
    int n = 0;
    if ((st = READ_RECORD(deck, {ITEM(n, "second deflection count")}))) return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, "second deflection count", n, MAX_CURVE_DEFL))) return st;
    c.NLIST2 = n;
    for (int i = 1; i <= n; ++i)
      if ((st = READ_RECORD(deck, {ITEM(c.CURVE_LIST2[i], "second-list deflection")}))) return fail(run, deck, st);
  }
  return ST_OK;
}

// Records the binary flag from the control record whether or not a file is named. The file is
// created ("wb" or "w") only when a name exists, and fopen in these modes truncates an existing
// file of that name.
int open_curve_file(RUN_INPUT& run) {
  const std::string& name = run.files.name[F_CURVE_DATA];
  run.files.curve_binary = run.store.ctl.CURVE_FILE_BINARY != 0;
  if (name.empty()) return ST_OK;  // no curve data file named: nothing to open
  FILE* f = std::fopen(name.c_str(), run.files.curve_binary ? "wb" : "w");
  if (!f)
    return FATAL(run, ST_OUTPUT_FILE,
                 "cannot create the curve data file \"" + name + "\" (Names.dat record 23)");
  run.files.fp[F_CURVE_DATA] = f;
  return ST_OK;
}

}  // namespace

// Reads strictly in file order. Each step returns its status at the first failure, which leaves
// the store partly filled.
int READ_INPUT(RUN_INPUT& run, const INPUT_DERIVATIONS& derive) {
  INPUT_MODEL& s = run.store;
  CONTROL& c = s.ctl;
  DECK deck;
  // The label names the input file in every deck message, and run.places.file copies it for
  // messages raised outside the deck.
  DECK_OPEN(deck, run.files[F_INPUT], "input file \"" + run.files.name[F_INPUT] + "\"");
  run.places.file = deck.file_label;
  deck.real_limit = MAX_INPUT_REAL;
  deck.real_floor = MIN_INPUT_REAL;

  // Title and version.
  deck.section = "TITLE";
  int st = READ_TEXT(deck, s.TITLE, 80, "the title line");
  if (st) return fail(run, deck, st);
  char version[81];
  if ((st = READ_TEXT(deck, version, 80, "the version line"))) return fail(run, deck, st);
  FILE* rt = run.files[F_RUNTIME];
  WRITE_F(rt, "()");
  WRITE_F(rt, "(12X,A80)", std::string_view(s.TITLE, 80));
  WRITE_F(rt, "(/)");
  WRITE_F(rt, "(5X,A)", "READING * TITLE AND VERSION");

  // Control record and the group-reduction movements.
  if ((st = READ_HEADER(run, deck, "CONTROL PARAMETERS"))) return st;
  st = READ_RECORD(deck, {ITEM(c.UNITS_SYSTEM, "UNITS_SYSTEM"), ITEM(c.ANALYSIS_TYPE, "ANALYSIS_TYPE"),
                          ITEM(c.CAP_OPTION, "CAP_OPTION"), ITEM(c.FLEX_CAP, "FLEX_CAP"), ITEM(c.USER_PY, "USER_PY"),
                          ITEM(c.USER_LS, "USER_LS"), ITEM(c.USER_TR, "USER_TR"),
                          ITEM(c.SPACING_REDUCTION, "SPACING_REDUCTION"), ITEM(c.NLEI_OPTION, "NLEI_OPTION"),
                          ITEM(c.AXIAL_FACTOR_COLUMN, "AXIAL_FACTOR_COLUMN"), ITEM(c.KPYOP, "KPYOP"),
                          ITEM(c.UNUSED_12, "control value 12"), ITEM(c.DEPTH_FACTORS, "DEPTH_FACTORS"),
                          ITEM(c.SOIL_MOVEMENT, "SOIL_MOVEMENT"), ITEM(c.CURVE_FILE, "CURVE_FILE"),
                          ITEM(c.CURVE_FILE_BINARY, "CURVE_FILE_BINARY")});
  if (st) return fail(run, deck, st);
  // ANALYSIS_TYPE is checked first, with a message of its own that spells out both allowed values;
  // the later checks use CHECK_VALUE's common form.
  if (c.ANALYSIS_TYPE != 2 && c.ANALYSIS_TYPE != 3)
    return DECK_FAIL(run, deck, ST_DECK_RANGE,
                     deck.file_label + ", line " + std::to_string(deck.line_no) +
                         ", section \"" + deck.section + "\": ANALYSIS_TYPE = " + std::to_string(c.ANALYSIS_TYPE) +
                         ", expected 2 (two-dimensional) or 3 (three-dimensional)");
  if ((st = CHECK_VALUE(run, deck, "UNITS_SYSTEM", c.UNITS_SYSTEM, c.UNITS_SYSTEM >= 1 && c.UNITS_SYSTEM <= 3,
                        "1 (English), 2 (SI) or 3 (any consistent units)")))
    return st;
  if ((st = CHECK_VALUE(run, deck, "SPACING_REDUCTION", c.SPACING_REDUCTION,
                        c.SPACING_REDUCTION >= 0 && c.SPACING_REDUCTION <= 3, "0 to 3")))
    return st;
  if ((st = CHECK_VALUE(run, deck, "KPYOP", c.KPYOP, c.KPYOP >= -1 && c.KPYOP <= 1, "-1, 0 or 1"))) return st;
  // USER_LS counts as present only at exactly 1, and USER_PY at any value of 1 or more. The
  // USER_PY section below is still read only at 1.
  c.USER_LS_PRESENT = c.USER_LS == 1;
  c.USER_PY_PRESENT = c.USER_PY >= 1;
  // Unit labels and result column headings belong between the control
  // record and the pile cap.
  SET_UNIT_LABELS(s);
  derive.result_headings(run);
  // The curve file is created before the remaining sections are read, so a file that cannot be
  // created ends the run early.
  if ((st = open_curve_file(run))) return st;
  // The movement record has no header of its own. It comes straight after the control record, and
  // only when SPACING_REDUCTION is 3.
  if (c.SPACING_REDUCTION == 3) {
    st = READ_RECORD(deck, {ITEM(c.GROUP_MOVE_Y, "GROUP_MOVE_Y"), ITEM(c.GROUP_MOVE_Z, "GROUP_MOVE_Z")});
    if (st) return fail(run, deck, st);
  }

  // The sections that are always present.
  if ((st = READ_PILE_CAP(run, deck))) return st;
  if ((st = READ_LOAD_CASES(run, deck))) return st;
  if ((st = READ_LOAD_COMBS(run, deck))) return st;
  if ((st = READ_DLOAD_SETS(run, deck))) return st;
  if ((st = READ_ARRANGEMENT(run, deck))) return st;
  if ((st = READ_PILE_PROPERTIES(run, deck))) return st;
  if ((st = READ_CROSS_SECTIONS(run, deck))) return st;
  if ((st = READ_SOIL_LAYERS(run, deck))) return st;
  // The optional sections.
  if (c.KPYOP == 1 && (st = READ_PY_REQUESTS(run, deck))) return st;
  if (c.USER_PY == 1 && (st = READ_USER_PY(run, deck))) return st;
  if (c.USER_LS == 1 && (st = READ_USER_LS(run, deck))) return st;
  if (c.USER_TR == 1 && (st = READ_USER_TR(run, deck))) return st;
  if (c.NLEI_OPTION == 1 && (st = READ_MC_SETS(run, deck))) return st;
  if (c.DEPTH_FACTORS == 1 && (st = READ_DEPTH_FACTORS(run, deck))) return st;
  // The soil-movement data are reset whether or not the section follows, so a run without that
  // section starts from the reset state.
  SOIL_MOVEMENT_RESET(run);
  if (c.SOIL_MOVEMENT == 1 && (st = READ_SOIL_MOVEMENT(run, deck))) return st;
  if (c.CURVE_FILE == 1 && (st = read_curve_options(run, deck))) return st;
  return ST_OK;
}

}  // namespace kestra
