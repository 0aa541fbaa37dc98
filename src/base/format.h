// The field-notation formatter. Every fixed-column line of the engine is
// written through it, so that a format in the code reads like the format of
// the table it writes:
//
//   WRITE_F(f, "(5X,I5,2X,1P,6(G12.5,2X))", node, a, b, c, d, e, g);
//
// Edit descriptors: Iw, Iw.m, Fw.d, Ew.d, Gw.d, kP (1P), Aw, A, nX, /, k(...)
// group repeats, a repeat count before a descriptor (6G12.5), 'text' and
// "text" literals, and a final $ that leaves the line open. A number too wide
// for its field prints as w asterisks. A zero (also a negated zero) prints
// without a minus sign; a fixed field with no room for the leading zero drops
// it (F3.2 of 0.46 prints ".46").
//
// One WRITE_F is one formatted write: it starts where the previous write left
// off (a new line unless the previous one ended with $) and ends the line at
// the end of the format unless the format ends with $. When the values run out
// the write stops at the next data descriptor; when values remain at the end
// of the format, the line is ended and the format is used again from its last
// top-level group (or from the start when it has none).
//
// List-directed ("free-format") lines: WRITE_LIST writes its values on one
// line, each integer as I12 and each real as 1PE16.7 (blank-separated), each
// text as itself after one blank. The plot-file depth record, the trace lines
// and the count lines of the curve files all use this one layout.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

namespace kestra {

// One value handed to a format.
struct FARG {
  enum KIND : unsigned char { INT, REAL, TEXT } kind;
  long long i = 0;
  double r = 0.0;
  std::string_view s;
  FARG(int v) : kind(INT), i(v) {}
  FARG(long v) : kind(INT), i(v) {}
  FARG(long long v) : kind(INT), i(v) {}
  FARG(double v) : kind(REAL), r(v) {}
  FARG(const char* v) : kind(TEXT), s(v) {}
  FARG(std::string_view v) : kind(TEXT), s(v) {}
  FARG(const std::string& v) : kind(TEXT), s(v) {}
};

// Formats the values by the format text and appends the output to out
// (newlines included). Returns true when the write ended with $ (the line is
// left open). A malformed format text is a programming fault: the output then
// holds "<bad format: ...>" so that a test catches it at once.
bool FORMAT(std::string& out, std::string_view fmt, std::span<const FARG> args);

// Convenience for tests and one-off texts.
std::string FORMAT(std::string_view fmt, std::initializer_list<FARG> args);

// One field without a format text, for writers that choose the descriptor
// per value: appends exactly what Iw (FORMAT_INT; w = 0 is I0), or Fw.d,
// Ew.d, Gw.d (descriptor 'F', 'E', 'G') under scale factor kP prints in a
// format. w is taken into 1..255 (0..255 for I), d below 0 as 0.
void FORMAT_INT(std::string& out, int w, long long value);
void FORMAT_REAL(std::string& out, char descriptor, int w, int d, int scale, double x);

// The widest numeric field.
constexpr int FIELD_WIDTH_MAX = 255;

// Fw.d or 1PEw.d (the two fields the line writers choose between) of a
// finite x, written into buf: returns its text, exactly the w characters
// FORMAT_REAL would append, inside buf (a non-finite x gives asterisks). w
// and d must be in range already (1 <= w <= FIELD_WIDTH_MAX, d >= 0): no
// checks on the way. For the writers that hand a field to a file without a
// string in between.
constexpr int FIELD_BUFFER = FIELD_WIDTH_MAX + 16;
std::string_view FORMAT_F_OR_1PE_FIELD(char (&buf)[FIELD_BUFFER], bool exponent_form, int w, int d, double x);

// 10^n as the product of n tens, each step rounded (exact up to n = 22),
// for 0 <= n <= FIELD_WIDTH_MAX: the value of the loop
// 'p = 1; repeat n times p *= 10', taken from a table.
double POW10_PRODUCT(int n);

// The powers of ten 1e-24 .. 1e24 as the nearest doubles, 10^n at
// POW10_NEAREST[n + 24]: the decade of a value by comparison.
inline constexpr double POW10_NEAREST[49] = {
    1e-24, 1e-23, 1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12,
    1e-11, 1e-10, 1e-9,  1e-8,  1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,
    1e2,   1e3,   1e4,   1e5,   1e6,   1e7,   1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,
    1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21,  1e22,  1e23,  1e24};

// Writes one formatted write to a file; nothing when f is null.
void WRITE_FV(FILE* f, std::string_view fmt, std::span<const FARG> args);

template <class... A>
inline void WRITE_F(FILE* f, std::string_view fmt, const A&... a) {
  const FARG list[] = {FARG(a)..., FARG(0)};  // trailing sentinel keeps the array non-empty
  WRITE_FV(f, fmt, std::span<const FARG>(list, sizeof...(A)));
}

// Guard of the file writers: no NaN or infinity is printed as a value. A
// non-finite real handed to WRITE_F, WRITE_LIST or the line writers of
// base/writers.h is written as asterisks, and the first one is noted with
// the file, the text of its line before it and the format. The run checks
// the note (NON_FINITE_STOP, base/report.h) and stops with its own status.
// FORMAT into a string is not guarded: it prints NaN and Infinity.
struct NON_FINITE_WRITE {
  bool seen = false;
  FILE* file = nullptr;
  std::string line;    // the line's text before the value
  std::string format;  // the format of the write
};
// True when a non-finite value was written since the last clear; *first
// (when given) receives the note of the first one.
bool NON_FINITE_WRITTEN(NON_FINITE_WRITE* first = nullptr);
void NON_FINITE_CLEAR();
// Keeps a note taken on another thread as the calling thread's, unless it
// has one of its own already.
void NON_FINITE_KEEP(const NON_FINITE_WRITE& note);
// FORMAT_REAL appended to 'out' under the guard of file f, for writers that
// put the text into the file themselves.
void FORMAT_REAL_GUARDED(FILE* f, std::string& out, char descriptor, int w, int d, int scale, double x);

// One list-directed line (see above), ended by a newline.
void WRITE_LISTV(FILE* f, std::span<const FARG> args);
std::string LIST_LINE(std::span<const FARG> args);

template <class... A>
inline void WRITE_LIST(FILE* f, const A&... a) {
  const FARG list[] = {FARG(a)..., FARG(0)};
  WRITE_LISTV(f, std::span<const FARG>(list, sizeof...(A)));
}

}  // namespace kestra
