// The JSON results file and the CSV tables of a run (see json_results.h).
#include "output/json_results.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <string>
#include <string_view>

#include "base/report.h"
#include "output/pile_results.h"
#include "output/run_output.h"

#ifndef KESTRA_VERSION
// This text is written as the "kestra" member at the top of the results file when the build
// defines no version.
#define KESTRA_VERSION "0.1.0"
#endif

namespace kestra {

namespace {

// ---- Text of JSON values -------------------------------------------------

// r: the results file, or the text of one pile (PILE_RESULTS_TEXT).
template <class NOTE>
void note_nonfinite(NOTE& r, std::string_view key) {
  // Only the first non-finite value is remembered, and RESULTS_FINISH names its key in the fatal
  // message.
  if (!r.nonfinite) {
    r.nonfinite = true;
    r.nonfinite_key = std::string(key);
  }
}

// The text of a finite v into [first, last): plain decimals for the usual
// magnitudes, an exponent for the others; either way the shortest digits
// that read back to v. Returns the end, or null when it does not fit.
char* shortest(char* first, char* last, double v) {
  // Zero and magnitudes from 1e-4 up to below 1e15 are written as plain decimals, and others with
  // an exponent: 123.5 stays "123.5", while 5e-05 would need extra zeros in fixed form. to_chars
  // without a precision gives the shortest digits that read back to the same value.
  const double a = std::fabs(v);
  const auto fmt = a == 0.0 || (a >= 1.0E-4 && a < 1.0E15) ? std::chars_format::fixed : std::chars_format::scientific;
  const auto res = std::to_chars(first, last, v, fmt);
  return res.ec == std::errc{} ? res.ptr : nullptr;
}

// The JSON text of v into [first, last) (room for "null" at least): the
// shortest text that reads back to the same double; 'null' (and a noted
// error) for a non-finite value. Returns its length.
template <class NOTE>
std::size_t number_text(char* first, char* last, NOTE& r, std::string_view key, double v) {
  // JSON has no NaN or infinity, so such a value becomes the literal null and its key is noted.
  // The buffer must hold at least these 4 bytes.
  if (!std::isfinite(v)) {
    note_nonfinite(r, key);
    std::memcpy(first, "null", 4);
    return 4;
  }
  const char* end = shortest(first, last, v);
  return static_cast<std::size_t>((end ? end : first) - first);
}

template <class NOTE>
void number(std::string& o, NOTE& r, std::string_view key, double v) {
  // The buffer is far larger than the longest shortest text of a double.
  char buf[400];
  o.append(buf, number_text(buf, buf + sizeof buf, r, key, v));
}

// Checks only the byte structure: each lead byte announces 0 to 3 continuation bytes of the form
// 10xxxxxx, and a sequence cut off by the end of the string fails.
bool valid_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const int more = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    if (more < 0) return false;
    for (int k = 1; k <= more; ++k)
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += static_cast<std::size_t>(more) + 1;
  }
  return true;
}

// A JSON string. Text that is not UTF-8 is taken as Latin-1.
void text(std::string& o, std::string_view s) {
  // The UTF-8 test is made once for the whole string. If any byte breaks it, every byte from 0x80
  // up is re-encoded as the two-byte UTF-8 form of that Latin-1 code, so 0xE9 becomes 0xC3 0xA9.
  const bool utf8 = valid_utf8(s);
  o += '"';
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      o += '\\';
      o += ch;
    } else if (c < 0x20) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      o += b;
    } else if (c >= 0x80 && !utf8) {
      o += static_cast<char>(0xC0 | (c >> 6));
      o += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      o += ch;
    }
  }
  o += '"';
}

// Fixed-size character fields are padded with blanks or NULs, so both are dropped at the end,
// while only blanks are dropped at the start.
std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// The key is written without escaping, so it must be a plain literal.
void key(std::string& o, const char* k) {
  o += '"';
  o += k;
  o += "\":";
}

// The array's key also serves as the name reported for a non-finite element.
template <class NOTE>
void array(std::string& o, NOTE& r, const char* k, const double* v, int n) {
  key(o, k);
  o += '[';
  for (int i = 0; i < n; ++i) {
    if (i) o += ',';
    number(o, r, k, v[i]);
  }
  o += ']';
}

// ---- Files ---------------------------------------------------------------

// The members "number" and "head" (global and local displacements and forces
// of n slots, the head stress) of a pile object; the caller closes it.
template <class NOTE>
void pile_head_members(std::string& o, NOTE& r, int g, const double* gd, const double* gf, const double* ld,
                       const double* lf, int n, double stress) {
  // Both the global and the local objects carry n displacement and n force values. The pile object
  // itself stays open, so callers can add a profile before closing it.
  key(o, "number");
  o += std::to_string(g);
  o += ',';
  key(o, "head");
  o += '{';
  for (const char* axes : {"global", "local"}) {
    const bool global = axes[0] == 'g';
    key(o, axes);
    o += '{';
    array(o, r, "displacement", global ? gd : ld, n);
    o += ',';
    array(o, r, "force", global ? gf : lf, n);
    o += "},";
  }
  key(o, "stress");
  number(o, r, "stress", stress);
  o += '}';
}

// Only the first failing file name is kept for the final message.
void note_failure(RESULTS_OUT& r, const std::string& name) {
  if (!r.failed) {
    r.failed = true;
    r.failed_name = name;
  }
}

// A null stream, such as a CSV file that failed to open, is skipped silently, while a short write
// marks the file as failed.
void emit(RESULTS_OUT& r, FILE* f, const std::string& name, std::string_view s) {
  if (!f) return;
  if (std::fwrite(s.data(), 1, s.size(), f) != s.size()) note_failure(r, name);
}

// The error flag is read before fclose because the stream is gone afterwards. check is false when
// called from RESULTS_CLOSE, and the pointer is nulled so a second close does nothing.
void close_file(RESULTS_OUT& r, FILE*& f, const std::string& name, bool check) {
  if (!f) return;
  const bool bad = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || bad) {
    if (check) note_failure(r, name);
  }
  f = nullptr;
}

// Both names derive from csv_prefix, which RESULTS_ANALYSIS sets for each analysis.
std::string heads_name(const RESULTS_OUT& r) { return r.csv_prefix + "_heads.csv"; }
std::string profiles_name(const RESULTS_OUT& r) { return r.csv_prefix + "_profiles.csv"; }

// ---- Units ---------------------------------------------------------------

struct UNIT_NAMES {
  const char *system, *length, *force, *moment, *stress, *per_length;
};

// UNITS_SYSTEM 1 and 2 name their units, and any other value gets symbolic names.
UNIT_NAMES units_of(const STORE& s) {
  switch (s.ctl.UNITS_SYSTEM) {
    case 1: return {"English", "in", "lbs", "lbs-in", "psi", "lbs/in"};
    case 2: return {"SI", "m", "kN", "kN-m", "kPa", "kN/m"};
    default: return {"consistent", "L", "F", "F-L", "F/L^2", "F/L"};
  }
}

// ---- Header --------------------------------------------------------------

void write_header(RUN_OUTPUT& run) {
  // Builds the header up to the opening bracket of "analyses" and leaves that array open. Analyses
  // are appended after it, and RESULTS_FINISH closes it.
  RESULTS_OUT& r = run.results;
  const STORE& s = run.store;
  const PILE_DATA& p = s.piles;
  const bool three_d = s.ctl.ANALYSIS_TYPE == 3;
  const UNIT_NAMES u = units_of(s);
  std::string o = "{\n";
  key(o, "kestra");
  text(o, KESTRA_VERSION);
  o += ",\n";
  key(o, "title");
  text(o, trimmed(std::string_view(s.TITLE, 80)));
  o += ",\n";
  key(o, "units");
  o += '{';
  key(o, "system");
  text(o, u.system);
  o += ',';
  key(o, "length");
  text(o, u.length);
  o += ',';
  key(o, "force");
  text(o, u.force);
  o += ',';
  key(o, "moment");
  text(o, u.moment);
  o += ',';
  key(o, "stress");
  text(o, u.stress);
  o += ',';
  key(o, "rotation");
  text(o, "rad");
  o += "},\n";
  key(o, "analysis_type");
  o += std::to_string(s.ctl.ANALYSIS_TYPE);
  o += ",\n";
  key(o, "piles");
  o += '[';
  // No pile is listed before the input has been read, and never more than MAX_PILES.
  const int np = r.input_read ? std::min(p.NPILES, MAX_PILES) : 0;
  for (int g = 1; g <= np; ++g) {
    o += g == 1 ? "\n{" : ",\n{";
    key(o, "number");
    o += std::to_string(g);
    o += ',';
    const double head[3] = {p.PILE_X[g], p.PILE_Y[g], p.PILE_Z[g]};
    // A 2D pile gives X and Y of the head and one batter angle, and 3D adds Z and the second
    // angle.
    array(o, r, "head", head, three_d ? 3 : 2);
    o += ',';
    const double batter[2] = {p.ALPHA_DEG[g], p.BETA_DEG[g]};
    array(o, r, "batter", batter, three_d ? 2 : 1);
    o += ',';
    key(o, "connection");
    o += std::to_string(p.CONNECTY[g]);
    if (three_d) {
      o += ',';
      key(o, "connection_z");
      o += std::to_string(p.CONNECTZ[g]);
    }
    o += ',';
    key(o, "multiplicity");
    o += std::to_string(p.NO_OF_PILE[g]);
    o += ',';
    key(o, "property");
    const int prop = p.PILE_PROP[g];
    o += std::to_string(prop);
    o += ',';
    key(o, "length");
    // A property number outside 1..MAX_PROPERTIES gives length 0 instead of indexing PROP.
    number(o, r, "length", prop >= 1 && prop <= MAX_PROPERTIES ? p.PROP[prop].LENGTH : 0.0);
    o += ',';
    key(o, "ground");
    number(o, r, "ground", p.GROUND[g]);
    o += '}';
  }
  o += "],\n";
  key(o, "analyses");
  o += "[";
  emit(r, r.json, r.json_name, o);
  r.header_done = true;
}

void ensure_header(RUN_OUTPUT& run) {
  if (!run.results.header_done) write_header(run);
}

// Closes the pile array and the analysis object, then both CSV files of that analysis. It does
// nothing when no analysis is open, so it can run before each new analysis and at the finish.
void close_analysis(RUN_OUTPUT& run) {
  RESULTS_OUT& r = run.results;
  if (!r.analysis_open) return;
  emit(r, r.json, r.json_name, "]}");
  r.analysis_open = false;
  close_file(r, r.csv_heads, heads_name(r), true);
  close_file(r, r.csv_profiles, profiles_name(r), true);
}

// Code 2, the partial solution, is formatted by RESULTS_ANALYSIS with its fraction, and any other
// unlisted code gets empty text.
const char* outcome_text(int code) {
  switch (code) {
    case 1: return "ANALYSIS COMPLETED";
    case 3: return "NO CONVERGENCE ON PILE CAP";
    case 6: return "NO CONVERGENCE ON PILES";
    case 7: return "SINGULAR STIFFNESS MATRIX";
    default: return "";
  }
}

// ---- CSV -----------------------------------------------------------------

template <class NOTE>
void csv_number(std::string& o, NOTE& r, double v) {
  // Each number is preceded by its comma, so a row begins with the pile number. A non-finite value
  // prints as null and is noted under the key "csv".
  o += ',';
  number(o, r, "csv", v);
}

// When the file cannot be opened, the failure is noted and csv_heads stays null, so emit later
// skips every head row.
void open_heads_csv(RUN_OUTPUT& run) {
  RESULTS_OUT& r = run.results;
  const std::string name = heads_name(r);
  r.csv_heads = std::fopen(name.c_str(), "w");
  if (!r.csv_heads) {
    note_failure(r, name);
    return;
  }
  const UNIT_NAMES u = units_of(run.store);
  const std::string L = std::string(" (") + u.length + ")", F = std::string(" (") + u.force + ")",
                    M = std::string(" (") + u.moment + ")", R = " (rad)", S = std::string(" (") + u.stress + ")";
  std::string h = "pile";
  // The columns follow the order in which RESULTS_PILE_TEXT writes a row: global displacements,
  // global forces, local displacements and local forces, each 6 values in 3D or 3 in 2D, then the
  // head stress. That makes 25 or 13 columns after the pile number.
  if (run.store.ctl.ANALYSIS_TYPE == 3) {
    for (const char* a : {"X", "Y", "Z"}) h += std::string(",global_disp_") + a + L;
    for (const char* a : {"X", "Y", "Z"}) h += std::string(",global_rot_") + a + R;
    for (const char* a : {"X", "Y", "Z"}) h += std::string(",global_force_") + a + F;
    for (const char* a : {"X", "Y", "Z"}) h += std::string(",global_moment_") + a + M;
    for (const char* a : {"x", "y", "z"}) h += std::string(",local_disp_") + a + L;
    for (const char* a : {"x", "y", "z"}) h += std::string(",local_rot_") + a + R;
    h += ",local_axial" + F + ",local_shear_y" + F + ",local_shear_z" + F;
    h += ",local_torque" + M + ",local_moment_y" + M + ",local_moment_z" + M;
  } else {
    h += ",global_disp_X" + L + ",global_disp_Y" + L + ",global_slope" + R;
    h += ",global_force_X" + F + ",global_force_Y" + F + ",global_moment" + M;
    h += ",local_disp_x" + L + ",local_disp_y" + L + ",local_slope" + R;
    h += ",local_axial" + F + ",local_shear" + F + ",local_moment" + M;
  }
  h += ",head_stress" + S + "\n";
  emit(r, r.csv_heads, name, h);
}

struct PROFILE_COLUMN {
  const char* name;
  int unit;  // 0 length, 1 rad, 2 moment, 3 force, 4 force per length, 5 stress, 6 none
};

// The profile arrays: name, unit, and the value at node m (entry e).
double profile_value(const PILE_PRINTED& pp, const PILE_WORK& pw, int which, int e) {
  // which is an index into PROFILE and must follow its order, and e is the table entry of a node,
  // already mapped by NODE. Rotations come from the slopes of the work arrays, and the others from
  // columns of the printed results table.
  const auto& T = pp.RESULTS_TABLE;
  switch (which) {
    case 0: return T[2][e];                    // deflection_y
    case 1: return T[3][e];                    // deflection_z
    case 2: return pw.PLANE_Y.SLOPE[e];        // rotation
    case 3: return pw.PLANE_Z.SLOPE[e];        // rotation_z
    case 4: return T[9][e];                    // moment_y
    case 5: return T[10][e];                   // moment_z
    case 6: return T[12][e];                   // shear_y
    case 7: return T[13][e];                   // shear_z
    case 8: return T[15][e];                   // soil_reaction_y
    case 9: return T[16][e];                   // soil_reaction_z
    case 10: return T[18][e];                  // axial_force
    case 11: return T[1][e];                   // axial_displacement
    case 12: return T[19][e];                  // stress
    case 13: return T[24][e];                  // demand_capacity_moment
    case 14: return T[25][e];                  // demand_capacity_shear
    default: return 0.0;
  }
}

// Adding a column needs an entry here and a case in profile_value at the same index.
constexpr PROFILE_COLUMN PROFILE[] = {
    {"deflection_y", 0}, {"deflection_z", 0},   {"rotation", 1},        {"rotation_z", 1},
    {"moment_y", 2},     {"moment_z", 2},       {"shear_y", 3},         {"shear_z", 3},
    {"soil_reaction_y", 4}, {"soil_reaction_z", 4}, {"axial_force", 3}, {"axial_displacement", 0},
    {"stress", 5},       {"demand_capacity_moment", 6}, {"demand_capacity_shear", 6},
};
constexpr int PROFILE_COUNT = static_cast<int>(sizeof PROFILE / sizeof PROFILE[0]);

// The profile arrays of the analysis: the second plane only in 3D, the
// demand-to-capacity ratios only in combinations.
bool profile_shown(const RUN_OUTPUT& run, int which) {
  // In 2D every name ending in "_z" is dropped, and the two demand_capacity columns appear only in
  // combinations. A 2D load case therefore shows 8 of the 15 columns, and a 3D combination shows
  // all 15.
  const bool three_d = run.store.ctl.ANALYSIS_TYPE == 3;
  const std::string_view n = PROFILE[which].name;
  if (!three_d && n.size() >= 2 && n.substr(n.size() - 2) == "_z") return false;
  // substr clamps its count, so shorter names simply compare unequal.
  if (run.store.an.IN_COMBINATIONS == 0 && n.substr(0, 15) == "demand_capacity") return false;
  return true;
}

// RESULTS_PILE_EMIT opens this file on demand for the first pile that carries a profile, so an
// analysis printed without profiles creates no profiles file.
void open_profiles_csv(RUN_OUTPUT& run) {
  RESULTS_OUT& r = run.results;
  const std::string name = profiles_name(r);
  r.csv_profiles = std::fopen(name.c_str(), "w");
  if (!r.csv_profiles) {
    note_failure(r, name);
    return;
  }
  const UNIT_NAMES u = units_of(run.store);
  // Indexed by the unit code of PROFILE_COLUMN; code 6 marks the dimensionless ratios.
  const char* unit[7] = {u.length, "rad", u.moment, u.force, u.per_length, u.stress, "-"};
  std::string h = std::string("pile,depth (") + u.length + ")";
  for (int k = 0; k < PROFILE_COUNT; ++k)
    if (profile_shown(run, k)) h += std::string(",") + PROFILE[k].name + " (" + unit[PROFILE[k].unit] + ")";
  h += "\n";
  emit(r, r.csv_profiles, name, h);
}

}  // namespace

// ---- Entry points --------------------------------------------------------

int RESULTS_OPEN(RUN_OUTPUT& run) {
  RESULTS_OUT& r = run.results;
  const std::string& report = run.files.name[F_REPORT];
  // The base name drops the report's extension only when the last dot follows the last separator:
  // "out/run.txt" gives "out/run", while "data.d/run" is kept whole.
  const std::size_t slash = report.find_last_of("/\\");
  const std::size_t dot = report.find_last_of('.');
  r.base = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? report.substr(0, dot) : report;
  r.json_name = r.base + ".json";
  r.json = std::fopen(r.json_name.c_str(), "w");
  // On failure enabled stays false, so every other entry point returns at once.
  if (!r.json) return ST_OUTPUT_FILE;
  r.enabled = true;
  return ST_OK;
}

void RESULTS_STEPS_CLEAR(RUN_OUTPUT& run) { run.results.steps.clear(); }

void RESULTS_STEP(RUN_OUTPUT& run, double fraction, const double* load, const double* disp, int n) {
  CAP_STEP st;
  st.fraction = fraction;
  // At most 6 components per step are stored, and extra ones are dropped.
  st.n = n < 6 ? n : 6;
  for (int k = 0; k < st.n; ++k) {
    st.load[static_cast<std::size_t>(k)] = load[k];
    st.disp[static_cast<std::size_t>(k)] = disp[k];
  }
  run.results.steps.push_back(st);
}

// Writes the header on first use and closes the previous analysis before opening this one. The
// object is left open inside its "piles" array for RESULTS_PILE_EMIT, and the next analysis or
// RESULTS_FINISH closes it.
void RESULTS_ANALYSIS(RUN_OUTPUT& run, int code, double fraction, const double* load, const double* disp, int n) {
  RESULTS_OUT& r = run.results;
  if (!r.enabled) return;
  ensure_header(run);
  // This must precede the change of csv_prefix below, so that a failure to close is reported under
  // the previous analysis's file names.
  close_analysis(run);
  const STORE& s = run.store;
  const ANALYSIS& an = s.an;
  const bool comb = an.IN_COMBINATIONS != 0;
  const int m = an.CURRENT;
  // A comma precedes every analysis after the first.
  std::string o = r.analyses > 0 ? ",\n{" : "\n{";
  key(o, "kind");
  text(o, comb ? "combination" : "case");
  o += ',';
  key(o, "number");
  o += std::to_string(m);
  o += ',';
  key(o, "name");
  // A number outside the case or combination range gives an empty name instead of indexing the
  // name arrays.
  const bool in_range = m >= 1 && (comb ? m <= MAX_LOAD_COMBS : m <= MAX_LOAD_CASES);
  text(o, in_range ? trimmed(comb ? std::string_view(s.loads.COMB[m].NAME) : std::string_view(s.loads.CASE[m].NAME))
                   : std::string());
  o += ',';
  key(o, "outcome");
  o += '{';
  key(o, "code");
  o += std::to_string(code);
  o += ',';
  key(o, "text");
  if (code == 2) {
    char b[64];
    // A fraction of 0.755, for example, gives "SOLUTION AT 75.50 % OF THE TOTAL LOAD".
    std::snprintf(b, sizeof b, "SOLUTION AT %.2f %% OF THE TOTAL LOAD", 100.0 * fraction);
    text(o, b);
  } else {
    text(o, outcome_text(code));
  }
  o += "},";
  key(o, "fraction");
  number(o, r, "fraction", fraction);
  o += ',';
  key(o, "iterations");
  o += std::to_string(an.CAP_ITERATIONS);
  o += ',';
  key(o, "iterations_total");
  o += std::to_string(an.CAP_ITERATIONS_TOTAL);
  o += ",\n";
  array(o, r, "load", load, n);
  o += ',';
  array(o, r, "displacement", disp, n);
  o += ",\n";
  key(o, "steps");
  o += '[';
  for (std::size_t i = 0; i < r.steps.size(); ++i) {
    const CAP_STEP& st = r.steps[i];
    o += i ? ",\n{" : "\n{";
    key(o, "fraction");
    number(o, r, "steps.fraction", st.fraction);
    o += ',';
    array(o, r, "load", st.load.data(), st.n);
    o += ',';
    array(o, r, "displacement", st.disp.data(), st.n);
    o += '}';
  }
  o += "],\n";
  key(o, "piles");
  o += '[';
  emit(r, r.json, r.json_name, o);
  r.analysis_open = true;
  // Records which analysis is open, so RESULTS_PILE_TEXT can ignore piles printed by another pass.
  r.open_combination = an.IN_COMBINATIONS;
  r.open_number = m;
  r.piles = 0;
  ++r.analyses;
  // The CSV tables of the analysis (its printing pass follows).
  r.csv_prefix = r.base + (comb ? "_comb" : "_case") + std::to_string(m);
  if (code == 1 || code == 2) open_heads_csv(run);
}

namespace {

// out made empty as a fresh PILE_RESULTS_TEXT, its strings keeping their
// room: the records of a printing pass are reused pile after pile, and
// regrowing the texts of every pile copied them over and over.
void clear_text(PILE_RESULTS_TEXT& out) {
  // skip starts true, so every early return in RESULTS_PILE_TEXT leaves a text that
  // RESULTS_PILE_EMIT ignores.
  out.skip = true;
  out.json.clear();
  out.csv_head.clear();
  out.has_profile = false;
  out.csv_profile.clear();
  out.nonfinite = false;
  out.nonfinite_key.clear();
}

}  // namespace

// Reads run only and writes only into out, so the texts of a pile can be built apart from the
// results state and written later, in pile order, by RESULTS_PILE_EMIT.
void RESULTS_PILE_TEXT(const RUN_OUTPUT& run, int g, bool three_d, const PILE_PRINTED& pp, const PILE_WORK& pw,
                       PILE_RESULTS_TEXT& out) {
  clear_text(out);
  const RESULTS_OUT& r = run.results;
  if (!r.enabled || !r.analysis_open) return;
  const ANALYSIS& an = run.store.an;
  // Only the piles of the open analysis (a flexible cap's plate analysis
  // records its piles without an analysis in this file).
  if (an.IN_COMBINATIONS != r.open_combination || an.CURRENT != r.open_number) return;
  out.skip = false;
  const int n = three_d ? 6 : 3;
  // The report's values of the head: 3D all six slots, 2D slots 1, 2, 6.
  auto pick = [&](const VEC6& v, double (&to)[6]) {
    if (three_d) {
      for (int k = 0; k < 6; ++k) to[k] = v[static_cast<std::size_t>(k + 1)];
    } else {
      to[0] = v[1];
      to[1] = v[2];
      to[2] = v[6];
    }
  };
  double gd[6], gf[6], ld[6], lf[6];
  pick(pp.HEAD_GLOBAL_DISP, gd);
  pick(pp.HEAD_GLOBAL_FORCE, gf);
  pick(pp.HEAD_LOCAL_DISP, ld);
  pick(pp.HEAD_LOCAL_FORCE, lf);
  std::string& o = out.json;
  pile_head_members(o, out, g, gd, gf, ld, lf, n, pp.HEAD_STRESS);
  // CSV head row.
  if (r.csv_heads) {
    std::string& c = out.csv_head;
    c = std::to_string(g);
    for (const double* v : {gd, gf, ld, lf})
      for (int k = 0; k < n; ++k) csv_number(c, out, v[k]);
    csv_number(c, out, pp.HEAD_STRESS);
    c += '\n';
  }
  // The profile, when the table along the pile is printed. Each value is
  // written once, for its JSON array and for its CSV row (column 0 the
  // depth).
  if (an.cur.PRINT_OPTION >= 2) {
    out.has_profile = true;
    // Nodes run from 0 to N, so each column has N + 1 values, with N clamped to 0..MAX_INCREMENTS.
    const int N = std::clamp(pw.N, 0, MAX_INCREMENTS);
    // Room for the texts at once (a cell is at most 24 characters and its
    // comma), rather than growing them step by step.
    const std::size_t cells_of_pile = static_cast<std::size_t>(N + 1) * (PROFILE_COUNT + 1);
    o.reserve(o.size() + cells_of_pile * 25 + 1024);
    out.csv_profile.reserve(cells_of_pile * 25 + static_cast<std::size_t>(N + 1) * 12);
    struct CELL {
      char text[40];  // the longest shortest text of a double has 24 characters
      unsigned char size;
    };
    // The text of a cell to a string: the whole cell is copied, a fixed size
    // made of a few vector moves, and the string cut back to the text. A
    // copy of the text's own length became a string instruction whose
    // start-up outweighs these short texts (4 % of a 2,000-pile run).
    auto append_cell = [](std::string& to, const CELL& x) {
      // Grows the string by the whole 40-byte cell and then cuts it back to the text's size, so
      // the extra bytes never remain.
      const std::size_t at = to.size();
      to.resize(at + sizeof x.text);
      std::memcpy(to.data() + at, x.text, sizeof x.text);
      to.resize(at + x.size);
    };
    std::array<std::array<CELL, MAX_NODES>, PROFILE_COUNT + 1> cells;
    // Column 0 is the depth, always shown, and column k + 1 holds PROFILE entry k, so cells and
    // shown share the same offset.
    bool shown[PROFILE_COUNT + 1] = {true};
    for (int k = 0; k < PROFILE_COUNT; ++k) shown[k + 1] = profile_shown(run, k);
    auto cell = [&](CELL& c, std::string_view name, double v) {
      c.size = static_cast<unsigned char>(number_text(c.text, c.text + sizeof c.text, out, name, v));
    };
    o += ",\n";
    key(o, "profile");
    o += '{';
    key(o, "depth");
    o += '[';
    for (int m = 0; m <= N; ++m) {
      if (m) o += ',';
      CELL& c = cells[0][static_cast<std::size_t>(m)];
      // Depth is the node index times the increment length h: with h = 0.5, node 4 is at depth 2.
      cell(c, "depth", m * pw.h);
      append_cell(o, c);
    }
    o += ']';
    for (int k = 0; k < PROFILE_COUNT; ++k) {
      if (!shown[k + 1]) continue;
      o += ",\n";
      key(o, PROFILE[k].name);
      o += '[';
      for (int m = 0; m <= N; ++m) {
        if (m) o += ',';
        CELL& c = cells[static_cast<std::size_t>(k) + 1][static_cast<std::size_t>(m)];
        cell(c, PROFILE[k].name, profile_value(pp, pw, k, NODE(m)));
        append_cell(o, c);
      }
      o += ']';
    }
    o += '}';
    // CSV profile rows, from the same texts.
    std::string& c = out.csv_profile;
    // One CSV row is written per node, pile number first, reusing the JSON texts so that both
    // files carry the same digits. A non-finite value therefore shows as null in the CSV too.
    for (int m = 0; m <= N; ++m) {
      c += std::to_string(g);
      for (int k = 0; k <= PROFILE_COUNT; ++k) {
        if (!shown[k]) continue;
        const CELL& x = cells[static_cast<std::size_t>(k)][static_cast<std::size_t>(m)];
        c += ',';
        append_cell(c, x);
      }
      c += '\n';
    }
  }
}

void RESULTS_PILE_EMIT(RUN_OUTPUT& run, const PILE_RESULTS_TEXT& text) {
  // The text of a skipped pile changes nothing, not even the pile count.
  if (text.skip) return;
  RESULTS_OUT& r = run.results;
  // The pile's non-finite note is carried into the results state, which keeps the first one seen.
  if (text.nonfinite) note_nonfinite(r, text.nonfinite_key);
  if (!text.csv_head.empty()) emit(r, r.csv_heads, heads_name(r), text.csv_head);
  if (text.has_profile) {
    if (!r.csv_profiles) open_profiles_csv(run);
    if (r.csv_profiles) emit(r, r.csv_profiles, profiles_name(r), text.csv_profile);
  }
  // The object in three writes, not copied into one string first.
  emit(r, r.json, r.json_name, r.piles > 0 ? ",\n{" : "\n{");
  emit(r, r.json, r.json_name, text.json);
  emit(r, r.json, r.json_name, "}");
  ++r.piles;
}

void RESULTS_PILE(RUN_OUTPUT& run, int g, bool three_d) {
  // Builds and writes one pile at once from the current printed results and work arrays.
  PILE_RESULTS_TEXT text;
  RESULTS_PILE_TEXT(run, g, three_d, run.printed, run.store.an.work, text);
  RESULTS_PILE_EMIT(run, text);
}

namespace {

// py_head holds the curve's opening members until the curve ends, so the points can be gathered
// first and written as two arrays. It does nothing when no curve is open.
void finish_py_curve(RESULTS_OUT& r) {
  if (!r.py_open) return;
  std::string& o = r.py;
  o += r.py_head;
  array(o, r, "y", r.py_y.data(), static_cast<int>(r.py_y.size()));
  o += ',';
  array(o, r, "p", r.py_p.data(), static_cast<int>(r.py_p.size()));
  o += '}';
  r.py_open = false;
}

}  // namespace

void RESULTS_PY_CURVE(RUN_OUTPUT& run, double depth, double depth_below_ground, int soil_model, int layer) {
  RESULTS_OUT& r = run.results;
  // Nothing is recorded unless collection is on. The curve and pile numbers come from py_curve and
  // py_pile, which this function does not set.
  if (!r.enabled || !r.py_collect) return;
  // The previous curve is completed before this one starts, so only the last curve remains open,
  // and RESULTS_FINISH closes it.
  finish_py_curve(r);
  std::string o = r.py.empty() ? "\n{" : ",\n{";
  key(o, "curve");
  o += std::to_string(r.py_curve);
  o += ',';
  key(o, "pile");
  o += std::to_string(r.py_pile);
  o += ',';
  key(o, "depth");
  number(o, r, "depth", depth);
  o += ',';
  key(o, "depth_below_ground");
  number(o, r, "depth_below_ground", depth_below_ground);
  o += ',';
  key(o, "soil_model");
  o += std::to_string(soil_model);
  o += ',';
  key(o, "layer");
  o += std::to_string(layer);
  o += ',';
  r.py_head = o;
  r.py_y.clear();
  r.py_p.clear();
  r.py_open = true;
}

void RESULTS_PY_POINT(RUN_OUTPUT& run, double y, double p) {
  RESULTS_OUT& r = run.results;
  // Points arriving while no curve is open are dropped.
  if (!r.enabled || !r.py_open) return;
  r.py_y.push_back(y);
  r.py_p.push_back(p);
}

void RESULTS_ENVELOPE(RUN_OUTPUT& run, bool combinations, bool maximum) {
  RESULTS_OUT& r = run.results;
  if (!r.enabled) return;
  const STORE& s = run.store;
  const ENVELOPES& e = run.printed.env;
  const bool three_d = s.ctl.ANALYSIS_TYPE == 3;
  const int n = three_d ? 6 : 3;
  const int slot3[3] = {1, 2, 6};
  // v is a flat array read from base + 1: six consecutive slots in 3D, and in 2D slots 1, 2 and 6
  // past base, as in the pile texts.
  auto slots = [&](const double* v, int base, double (&out)[6]) {
    for (int k = 0; k < n; ++k) out[k] = v[base + (three_d ? k + 1 : slot3[k])];
  };
  // Envelope objects are gathered in a string and written only by RESULTS_FINISH.
  std::string o = r.envelopes.empty() ? "\n{" : ",\n{";
  key(o, "set");
  text(o, combinations ? "combinations" : "cases");
  o += ',';
  key(o, "kind");
  text(o, maximum ? "maximum" : "minimum");
  o += ',';
  double q[6], u[6];
  slots((maximum ? e.LOAD_MAX : e.LOAD_MIN).data(), 0, q);
  slots((maximum ? e.DISP_MAX : e.DISP_MIN).data(), 0, u);
  array(o, r, "load", q, n);
  o += ',';
  array(o, r, "displacement", u, n);
  o += ',';
  key(o, "piles");
  o += '[';
  // Piles are numbered from 1, with at most MAX_PILES of them.
  for (int g = 1; g <= s.piles.NPILES && g <= MAX_PILES; ++g) {
    const double* v = (maximum ? e.HEAD_MAX[g] : e.HEAD_MIN[g]).data();
    double gd[6], gf[6], ld[6], lf[6];
    slots(v, HEAD_ENV_GLOBAL_DISP, gd);
    slots(v, HEAD_ENV_GLOBAL_FORCE, gf);
    slots(v, HEAD_ENV_LOCAL_DISP, ld);
    slots(v, HEAD_ENV_LOCAL_FORCE, lf);
    o += g == 1 ? "\n{" : ",\n{";
    pile_head_members(o, r, g, gd, gf, ld, lf, n, v[HEAD_ENV_STRESS]);
    o += '}';
  }
  o += "]}";
  r.envelopes += o;
}

void RESULTS_STIFFNESS(RUN_OUTPUT& run, int level, double factor, bool singular, const MAT6& K, int n) {
  RESULTS_OUT& r = run.results;
  if (!r.enabled) return;
  // Collected like the envelopes and written by RESULTS_FINISH.
  std::string o = r.stiffness.empty() ? "\n{" : ",\n{";
  key(o, "case");
  o += std::to_string(run.store.an.CURRENT);
  o += ',';
  key(o, "level");
  o += std::to_string(level);
  o += ',';
  key(o, "factor");
  number(o, r, "factor", factor);
  o += ',';
  key(o, "singular");
  o += singular ? "true" : "false";
  // A singular matrix is reported with its flag only. Otherwise K is written as n rows of n
  // values, read from index 1.
  if (!singular) {
    o += ',';
    key(o, "matrix");
    o += '[';
    for (int i = 1; i <= n; ++i) {
      if (i > 1) o += ',';
      o += '[';
      for (int j = 1; j <= n; ++j) {
        if (j > 1) o += ',';
        number(o, r, "matrix", K[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
      }
      o += ']';
    }
    o += ']';
  }
  o += '}';
  r.stiffness += o;
}

// Runs the closing steps in order: the header if no analysis wrote it, then the open analysis,
// then the pending p-y curve. It then closes the analyses array and writes the collected arrays
// and the status.
int RESULTS_FINISH(RUN_OUTPUT& run, int status) {
  RESULTS_OUT& r = run.results;
  if (!r.enabled) return status;
  ensure_header(run);
  close_analysis(run);
  finish_py_curve(r);
  const STORE& s = run.store;
  std::string o = "],\n";
  key(o, "py_curves");
  o += '[' + r.py + "],\n";
  // The generated pile-head curves of every property.
  const bool three_d = s.ctl.ANALYSIS_TYPE == 3;
  std::string ls, tr;
  // Curves are listed only after the input has been read, and only for properties whose curve was
  // generated; torque-rotation curves exist only in 3D. Each curve has HEAD_CURVE_POINTS values,
  // read from index 1.
  if (r.input_read) {
    for (int p = 1; p <= s.piles.NPROP && p <= MAX_PROPERTIES; ++p) {
      if (s.head.LS_DONE[p] == 1) {
        ls += ls.empty() ? "\n{" : ",\n{";
        key(ls, "property");
        ls += std::to_string(p);
        ls += ',';
        array(ls, r, "displacement", &s.head.LS_DISP[p][1], HEAD_CURVE_POINTS);
        ls += ',';
        array(ls, r, "load", &s.head.LS_LOAD[p][1], HEAD_CURVE_POINTS);
        ls += '}';
      }
      if (three_d && s.head.TR_DONE[p] == 1) {
        tr += tr.empty() ? "\n{" : ",\n{";
        key(tr, "property");
        tr += std::to_string(p);
        tr += ',';
        array(tr, r, "rotation", &s.head.TR_ROT[p][1], HEAD_CURVE_POINTS);
        tr += ',';
        array(tr, r, "torque", &s.head.TR_MOM[p][1], HEAD_CURVE_POINTS);
        tr += '}';
      }
    }
  }
  key(o, "load_settlement");
  o += '[' + ls + "],\n";
  key(o, "torque_rotation");
  o += '[' + tr + "],\n";
  key(o, "envelopes");
  o += '[' + r.envelopes + "],\n";
  key(o, "stiffness");
  o += '[' + r.stiffness + "],\n";
  int st = status;
  // A non-finite value turns an otherwise good run into an internal error. It is checked before
  // the status is written, so the file records it.
  if (r.nonfinite && st == ST_OK) {
    st = ST_INTERNAL;
    FATAL(run, st, "a non-finite value of \"" + r.nonfinite_key + "\" in the results file \"" + r.json_name + "\"");
  }
  key(o, "status");
  o += std::to_string(st);
  o += "\n}\n";
  emit(r, r.json, r.json_name, o);
  close_file(r, r.json, r.json_name, true);
  r.enabled = false;
  // A write failure replaces only an OK status, so a non-finite error found above keeps
  // precedence. This status cannot reach the file, which is already closed.
  if (r.failed && st == ST_OK) {
    st = ST_OUTPUT_FILE;
    FATAL(run, st, "cannot write the results file \"" + r.failed_name + "\"");
  }
  return st;
}

// Closes every stream without reporting errors and disables output. If RESULTS_FINISH has not run,
// the JSON file ends where writing stopped.
void RESULTS_CLOSE(RUN_OUTPUT& run) {
  RESULTS_OUT& r = run.results;
  close_file(r, r.csv_heads, heads_name(r), false);
  close_file(r, r.csv_profiles, profiles_name(r), false);
  close_file(r, r.json, r.json_name, false);
  r.enabled = false;
}

}  // namespace kestra
