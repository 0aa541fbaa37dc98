// The piecewise line writers. Numeric fields go through the formatter's field
// conversion with the descriptor chosen for the value, so that they print
// exactly like the same field in a whole-line format.
#include "base/writers.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/format.h"

namespace kestra {
namespace {

constexpr int MAX_FIELD = 255;  // widest numeric field of the formatter

// 10^n for a signed n, the way an integer power of a real is evaluated:
// the product of n tens, and for a negative power the reciprocal of it.
// Up to 10^22 the product is exact, the same as the literal.
constexpr double EXACT_P10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                  1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr double pow10_product(int n) { return n <= 22 ? EXACT_P10[n] : POW10_PRODUCT(n); }
constexpr double pow10_signed(int n) { return n >= 0 ? pow10_product(n) : 1.0 / pow10_product(-n); }

// The bounds of the fixed form, lo = 10^(3-d) and hi = 10^d, for d <= 22
// (where both come from the exact powers).
constexpr int BOUNDS_D = 23;
struct BOUNDS {
  double lo[BOUNDS_D];
  double hi[BOUNDS_D];
};
constexpr BOUNDS FIXED_BOUNDS = [] {
  BOUNDS t{};
  for (int d = 0; d < BOUNDS_D; ++d) {
    t.lo[d] = pow10_signed(3 - d);
    t.hi[d] = pow10_signed(d);
  }
  return t;
}();


// trunc(log10(ax)) for a finite ax > 0. Away from the powers of ten it is
// the decade j with 10^j <= ax < 10^(j+1), moved one toward zero below 1
// (trunc rounds toward zero), which the table gives without the logarithm.
// Within a relative 1e-9 of a power of ten, where the rounded logarithm may
// land on the integer from either side, log10 itself decides, so that the
// result is the same for every double.
int trunc_log10(double ax) {
  const int biased = static_cast<int>(std::bit_cast<std::uint64_t>(ax) >> 52);
  int j = ((biased - 1023) * 78913) >> 18;  // floor(log10(2^(biased-1023))): the decade or one below
  if (biased > 0 && j >= -24 && j <= 23) {
    if (ax >= POW10_NEAREST[j + 25]) ++j;
    if (j >= -24 && j <= 23) {
      constexpr double margin = 1.0e-9;
      if (ax > POW10_NEAREST[j + 24] * (1.0 + margin) && ax < POW10_NEAREST[j + 25] * (1.0 - margin)) return j >= 0 ? j : j + 1;
    }
  }
  return static_cast<int>(std::trunc(std::log10(ax)));
}

struct REAL_CHOICE {
  bool scientific;  // 1PEw.d
  int w;
  int decimals;     // d for the exponent form, m (or d) for the fixed form
  double value;     // the value to print (zero for the tiny ones)
};

REAL_CHOICE choose(int w, int d, double x) {
  if (w < 1) w = 1;
  if (w > MAX_FIELD) w = MAX_FIELD;
  if (d < 0) d = 0;
  if (d > 99) d = 99;
  const double ax = std::fabs(x);
  if (!std::isfinite(x)) return {true, w, d, x};  // prints NaN / Infinity
  if (x == 0.0 || ax < 1.0e-50) return {false, w, d, 0.0};
  const bool usual = d < BOUNDS_D;
  const double lo = usual ? FIXED_BOUNDS.lo[d] : pow10_signed(3 - d);
  const double hi = usual ? FIXED_BOUNDS.hi[d] : pow10_signed(d);
  if (ax <= lo || ax >= hi) return {true, w, d, x};
  int k = trunc_log10(ax);
  if (k < 0) k -= 1;
  const int m = d - k;
  if (m > d + 2 || m < 0) return {true, w, d, x};
  return {false, w, m, x};
}

std::string& scratch() {
  thread_local std::string buf;
  buf.clear();
  return buf;
}

void put(FILE* f, const std::string& s) {
  if (f && !s.empty()) std::fwrite(s.data(), 1, s.size(), f);
}

// A field to its file. No file is written by two threads at once (each
// thread of a run writes to files of its own), so on glibc the write skips
// the stream's lock; the stream's error state is kept all the same.
void put_field(FILE* f, const char* text, size_t n) {
#if defined(__GLIBC__)
  fwrite_unlocked(text, 1, n, f);
#else
  std::fwrite(text, 1, n, f);
#endif
}

// Exactly n characters: the text cut, or padded with blanks on the right
// like a fixed-length text.
void write_fixed_text(FILE* f, std::string_view t, size_t n) {
  char buf[16];
  std::memset(buf, ' ', n);
  std::memcpy(buf, t.data(), t.size() < n ? t.size() : n);
  if (f) std::fwrite(buf, 1, n, f);
}

}  // namespace

std::string_view WRITE_REAL_FORMAT(int w, int d, double x, char (&buf)[24]) {
  const REAL_CHOICE c = choose(w, d, x);
  const int n = std::snprintf(buf, sizeof buf, c.scientific ? "1PE%d.%d" : "F%d.%d", c.w, c.decimals);
  return std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

void WRITE_BLANKS(FILE* f, int n) {
  static const char blanks[] = "                                ";
  constexpr int chunk = sizeof blanks - 1;
  while (f && n > 0) {
    const int k = n < chunk ? n : chunk;
    std::fwrite(blanks, 1, static_cast<size_t>(k), f);
    n -= k;
  }
}

void WRITE_INT(FILE* f, int w, long long value) {
  if (!f) return;
  std::string& out = scratch();
  FORMAT_INT(out, w, value);
  put(f, out);
}

// The chosen descriptor goes straight to the field conversion: the same
// characters as the format "(1P,Ew.d,\\)" or "(Fw.m,\\)" of the choice. A
// finite value is formatted on the stack and handed to the file at once; a
// non-finite one goes through the guard of the file writers.
void WRITE_REAL(FILE* f, int w, int d, double x) {
  if (!f) return;
  const REAL_CHOICE c = choose(w, d, x);
  if (!std::isfinite(c.value)) {
    std::string& out = scratch();
    FORMAT_REAL_GUARDED(f, out, c.scientific ? 'E' : 'F', c.w, c.decimals, c.scientific ? 1 : 0, c.value);
    put(f, out);
    return;
  }
  char buf[FIELD_BUFFER];
  const std::string_view t = FORMAT_F_OR_1PE_FIELD(buf, c.scientific, c.w, c.decimals, c.value);
  put_field(f, t.data(), t.size());
}

void WRITE_TEXT1(FILE* f, std::string_view t) { write_fixed_text(f, t, 1); }
void WRITE_TEXT2(FILE* f, std::string_view t) { write_fixed_text(f, t, 2); }
void WRITE_TEXT3(FILE* f, std::string_view t) { write_fixed_text(f, t, 3); }

void WRITE_TEXT6(FILE* f, std::string_view t) {
  WRITE_BLANKS(f, 1);
  write_fixed_text(f, t, 6);
  WRITE_BLANKS(f, 1);
}

void WRITE_TEXT10(FILE* f, std::string_view t) {
  WRITE_BLANKS(f, 1);
  write_fixed_text(f, t, 10);
  WRITE_BLANKS(f, 1);
}

void END_LINE(FILE* f) {
  if (f) std::fputs(" \n", f);
}

}  // namespace kestra
