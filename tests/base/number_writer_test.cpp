// The direct number writers against the interpreter and against the field
// conversion they replaced: byte-identical output over a large table of
// random values and descriptors, exact strings at the edges (rounding
// carries, exponent rollover, the fixed/exponent switch of G, scale factors,
// negative zero, overflow), and the cache of parsed formats.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/writers.h"

namespace {

using kestra::FARG;
using kestra::FORMAT;

// ---------------------------------------------------------------------------
// The field conversion as it was before the direct writer: snprintf of
// "%.*f" and "%.*e". Kept here only as the reference the new path must match
// byte for byte.
namespace ref {

constexpr int MAX_WIDTH = 255;
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void stars(std::string& out, int w) { out.append(static_cast<size_t>(w > 0 ? w : 1), '*'); }

void pad(std::string& out, int n) {
  if (n > 0) out.append(static_cast<size_t>(n), ' ');
}

// NaN and infinities: the word right-justified, or asterisks when too wide.
void non_finite(std::string& out, int w, double x) {
  std::string_view t;
  if (std::isnan(x)) {
    t = "NaN";
  } else {
    t = std::signbit(x) ? "-Infinity" : "Infinity";
    if (static_cast<int>(t.size()) > w) t = std::signbit(x) ? "-Inf" : "Inf";
  }
  if (static_cast<int>(t.size()) > w) return stars(out, w);
  pad(out, w - static_cast<int>(t.size()));
  out.append(t);
}
double pow10_int(int n) {
  double p = 1.0;
  for (int i = 0; i < n; ++i) p *= 10.0;
  return p;
}

// Fw.d.
void fixed_field(std::string& out, int w, int d, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  const double ax = std::fabs(x);
  // d decimals and the point need d + 1 columns; an integer part of w + 1
  // digits can never fit. Both checks keep the buffer bounded.
  if (d + 1 > w || (w <= 300 && ax >= pow10_int(w))) return stars(out, w);
  char buf[MAX_WIDTH * 2 + 16];
  int n = std::snprintf(buf, sizeof buf, "%.*f", d, ax);
  if (n < 0 || n >= static_cast<int>(sizeof buf) - 1) return stars(out, w);
  if (d == 0) buf[n++] = '.';
  bool zero = true;
  for (int i = 0; i < n; ++i) {
    if (buf[i] >= '1' && buf[i] <= '9') {
      zero = false;
      break;
    }
  }
  const bool negative = std::signbit(x) && !zero;
  const char* s = buf;
  int len = n + (negative ? 1 : 0);
  if (len > w && buf[0] == '0' && buf[1] == '.') {  // the leading zero is optional
    ++s;
    --len;
  }
  if (len > w) return stars(out, w);
  pad(out, w - len);
  if (negative) out.push_back('-');
  out.append(s, static_cast<size_t>(buf + n - s));
}

// Ew.d with scale factor k.
void exp_field(std::string& out, int w, int d, int k, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  // The scale factor must leave at least one significant digit; d digits
  // and the exponent can never fit in d columns (this also bounds buffers).
  if (k <= 0 ? (k <= -d) : (k >= d + 2)) return stars(out, w);
  if (d >= w) return stars(out, w);
  const int sig = k > 0 ? d + 1 : d + k;
  char digits[MAX_WIDTH + 8];
  int exponent = 0;
  if (x == 0.0) {
    std::memset(digits, '0', static_cast<size_t>(sig));
  } else {
    char buf[MAX_WIDTH + 32];
    const int n = std::snprintf(buf, sizeof buf, "%.*e", sig - 1, std::fabs(x));
    if (n < 0 || n >= static_cast<int>(sizeof buf)) return stars(out, w);
    // buf is "D.DDDDe+XX" (no point when sig is 1).
    int nd = 0;
    int i = 0;
    for (; i < n && buf[i] != 'e'; ++i) {
      if (is_digit(buf[i])) digits[nd++] = buf[i];
    }
    int e10 = 0;
    std::from_chars(buf + i + (buf[i + 1] == '+' ? 2 : 1), buf + n, e10);
    exponent = e10 + 1 - k;
  }
  const bool negative = std::signbit(x) && x != 0.0;
  const int ae = exponent < 0 ? -exponent : exponent;
  if (ae > 999) return stars(out, w);
  const int exp_len = 4;  // E+dd or +ddd
  // Mantissa length: k > 0 gives k digits, the point and d-k+1 digits;
  // otherwise an optional "0", the point, -k zeros and the digits.
  bool lead_zero = k <= 0;
  int len = (negative ? 1 : 0) + exp_len + (k > 0 ? sig + 1 : 1 + (-k) + sig + 1);
  if (len > w && lead_zero) {
    lead_zero = false;
    --len;
  }
  if (len > w) return stars(out, w);
  pad(out, w - len);
  if (negative) out.push_back('-');
  if (k > 0) {
    out.append(digits, static_cast<size_t>(k));
    out.push_back('.');
    out.append(digits + k, static_cast<size_t>(sig - k));
  } else {
    if (lead_zero) out.push_back('0');
    out.push_back('.');
    out.append(static_cast<size_t>(-k), '0');
    out.append(digits, static_cast<size_t>(sig));
  }
  char e[5];
  if (ae <= 99) {
    e[0] = 'E';
    e[1] = exponent < 0 ? '-' : '+';
    e[2] = static_cast<char>('0' + ae / 10);
    e[3] = static_cast<char>('0' + ae % 10);
  } else {
    e[0] = exponent < 0 ? '-' : '+';
    e[1] = static_cast<char>('0' + ae / 100);
    e[2] = static_cast<char>('0' + ae / 10 % 10);
    e[3] = static_cast<char>('0' + ae % 10);
  }
  out.append(e, 4);
}

// Gw.d: fixed form with d significant digits in w-4 columns and 4 blanks when
// the value rounded to d significant digits lies in [0.1, 10^d); exponent form
// (with the scale factor) otherwise.
void general_field(std::string& out, int w, int d, int k, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  if (d == 0 || d >= w) return exp_field(out, w, d, k, x);
  int decimals;
  if (x == 0.0) {
    decimals = d - 1;
  } else {
    char buf[MAX_WIDTH + 32];
    const int n = std::snprintf(buf, sizeof buf, "%.*e", d - 1, std::fabs(x));
    const char* e = static_cast<const char*>(std::memchr(buf, 'e', static_cast<size_t>(n)));
    int e10 = 0;
    if (e) std::from_chars(e + (e[1] == '+' ? 2 : 1), buf + n, e10);
    if (e10 < -1 || e10 > d - 1) return exp_field(out, w, d, k, x);
    decimals = d - (e10 + 1);
  }
  if (w - 4 < 1) return stars(out, w);
  const size_t before = out.size();
  fixed_field(out, w - 4, decimals, x);
  if (out[before] == '*') {
    out.resize(before);
    return stars(out, w);
  }
  pad(out, 4);
}

// The old WRITE_REAL: the choice as a format text, then that field.
std::string write_real(int w, int d, double x) {
  char buf[24];
  const std::string_view f = kestra::WRITE_REAL_FORMAT(w, d, x, buf);
  const bool sci = f[0] == '1';
  const std::string_view wd = f.substr(sci ? 3 : 1);
  const int fw = std::atoi(std::string(wd).c_str());
  const int fd = std::atoi(std::string(wd.substr(wd.find('.') + 1)).c_str());
  // The old path printed a zero for the values below 1.0E-50.
  const double v = (x == 0.0 || std::fabs(x) < 1.0e-50) ? 0.0 : x;
  std::string out;
  if (sci) {
    exp_field(out, fw, fd, 1, v);
  } else {
    fixed_field(out, fw, fd, v);
  }
  return out;
}

}  // namespace ref

// A FILE* that collects what is written to it.
class CAPTURE {
 public:
  CAPTURE() : f_(open_memstream(&buf_, &len_)) {}
  ~CAPTURE() {
    std::fclose(f_);
    std::free(buf_);
  }
  FILE* file() { return f_; }
  std::string text() {
    std::fflush(f_);
    return std::string(buf_, len_);
  }

 private:
  char* buf_ = nullptr;
  size_t len_ = 0;
  FILE* f_;
};

std::string direct(char kind, int w, int d, int k, double x) {
  std::string out;
  kestra::FORMAT_REAL(out, kind, w, d, k, x);
  return out;
}

std::string reference(char kind, int w, int d, int k, double x) {
  std::string out;
  switch (kind) {
    case 'F': ref::fixed_field(out, w, d, x); break;
    case 'E': ref::exp_field(out, w, d, k, x); break;
    default: ref::general_field(out, w, d, k, x); break;
  }
  return out;
}

// The same field through a format text and the interpreter.
std::string interpreted(char kind, int w, int d, int k, double x) {
  char fmt[64];
  std::snprintf(fmt, sizeof fmt, "(%dP,%c%d.%d,$)", k, kind, w, d);
  return FORMAT(fmt, {x});
}

std::string written(int w, int d, double x) {
  CAPTURE cap;
  kestra::WRITE_REAL(cap.file(), w, d, x);
  return cap.text();
}

// The k doubles either side of x (toward infinity and toward zero), one ulp
// apart, appended to v.
void add_neighbours(std::vector<double>& v, double x, int k) {
  double up = x, down = x;
  for (int i = 0; i < k; ++i) {
    up = std::nextafter(up, std::numeric_limits<double>::infinity());
    down = std::nextafter(down, 0.0);
    v.push_back(up);
    v.push_back(down);
  }
}

// Values that reach every branch of the conversion: all magnitudes, decimal
// ties and near-ties, neighbours of powers of ten and of rounding carries
// (9.9995, 99.995, ...), integers, subnormals, the extremes and the
// non-finite values.
double random_value(std::mt19937_64& g) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  std::uniform_int_distribution<int> exp10(-60, 60);
  std::uniform_int_distribution<int> small(-4, 4);
  const double sign = g() % 2 ? -1.0 : 1.0;
  switch (g() % 10) {
    case 0: return sign * (1.0 + 9.0 * unit(g)) * std::pow(10.0, exp10(g));
    case 1: {  // a decimal tie n.5 at some position
      const double n = static_cast<double>(g() % 1000000);
      return sign * (n + 0.5) / std::pow(10.0, static_cast<int>(g() % 7));
    }
    case 2: {  // a few ulps around a power of ten
      double x = std::pow(10.0, exp10(g));
      for (int i = small(g); i != 0; i += i < 0 ? 1 : -1)
        x = std::nextafter(x, i < 0 ? 0.0 : std::numeric_limits<double>::infinity());
      return sign * x;
    }
    case 3: {  // a few ulps around 10^e - 5*10^(e-p-1), where rounding to p digits carries
      const int e = static_cast<int>(g() % 13) - 6;
      const int p = 1 + static_cast<int>(g() % 9);
      double x = std::pow(10.0, e) - 5.0 * std::pow(10.0, e - p - 1);
      for (int i = small(g); i != 0; i += i < 0 ? 1 : -1)
        x = std::nextafter(x, i < 0 ? 0.0 : std::numeric_limits<double>::infinity());
      return sign * x;
    }
    case 4: return sign * static_cast<double>(g() % 2000000000);
    case 5: {
      static const double special[] = {0.0,
                                       -0.0,
                                       1.0e-50,
                                       0.99e-50,
                                       1.0e-300,
                                       5.0e-324,
                                       std::numeric_limits<double>::min(),
                                       std::numeric_limits<double>::max(),
                                       1.0e300,
                                       0.5,
                                       1.0,
                                       std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity()};
      return sign * special[g() % (sizeof special / sizeof special[0])];
    }
    case 6: {  // any bit pattern
      const std::uint64_t bits = g();
      double x;
      std::memcpy(&x, &bits, sizeof x);
      return x;
    }
    case 7: return sign * 1000.0 * unit(g);
    case 8: {  // full mantissas near powers of two, where exact scaling needs the most bits
      const int e = static_cast<int>(g() % 240) - 150;
      double x = std::ldexp(g() % 2 ? 1.0 : 2.0, e);
      for (int i = small(g); i != 0; i += i < 0 ? 1 : -1)
        x = std::nextafter(x, i < 0 ? 0.0 : std::numeric_limits<double>::infinity());
      return sign * x;
    }
    default: return sign * unit(g) * std::pow(10.0, static_cast<int>(g() % 12) - 6);
  }
}

TEST(NumberWriter, SameFieldsAsThePrintfConversionOverRandomValuesAndDescriptors) {
  std::mt19937_64 g(20261213);
  int mismatches = 0;
  constexpr int N = 150000;
  for (int i = 0; i < N; ++i) {
    const double x = random_value(g);
    const char kind = "FEG"[g() % 3];
    const int w = g() % 50 == 0 ? 1 + static_cast<int>(g() % 255) : 1 + static_cast<int>(g() % 30);
    const int d = static_cast<int>(g() % static_cast<std::uint64_t>(w + 3));
    const int k = kind == 'F' ? 0 : static_cast<int>(g() % static_cast<std::uint64_t>(d + 6)) - 3;
    const std::string want = reference(kind, w, d, k, x);
    const std::string got = direct(kind, w, d, k, x);
    const std::string via_format = interpreted(kind, w, d, k, x);
    if (got != want || via_format != want) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << kind << w << "." << d << " scale " << k << " of " << std::hexfloat << x
                      << ": want [" << want << "] direct [" << got << "] format [" << via_format << "]";
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "of " << N;
}

TEST(NumberWriter, WriteRealMatchesTheFormatTextPathOverRandomValues) {
  std::mt19937_64 g(4051);
  int mismatches = 0;
  constexpr int N = 100000;
  CAPTURE cap;
  std::string all_want;
  for (int i = 0; i < N; ++i) {
    const double x = random_value(g);
    const int w = 1 + static_cast<int>(g() % 25);
    const int d = static_cast<int>(g() % 14);
    const std::string want = ref::write_real(w, d, x);
    // The format text the writer used to build and interpret, as text.
    char buf[24];
    const std::string_view choice = kestra::WRITE_REAL_FORMAT(w, d, x, buf);
    const double v = (x == 0.0 || std::fabs(x) < 1.0e-50) ? 0.0 : x;
    std::string fmt = "(";
    fmt.append(choice);
    fmt.append(",$)");
    const std::string via_format = FORMAT(fmt, {v});
    const std::string got = written(w, d, x);
    kestra::WRITE_REAL(cap.file(), w, d, x);
    // A non-finite value reaches a file as asterisks (the run then stops on
    // it); formatted into text it keeps its word.
    const std::string want_file = std::isfinite(x) ? want : std::string(want.size(), '*');
    all_want += want_file;
    if (got != want_file || via_format != want) {
      if (++mismatches <= 10) {
        ADD_FAILURE() << "WRITE_REAL(" << w << ", " << d << ", " << std::hexfloat << x << "): want [" << want
                      << "] direct [" << got << "] format [" << via_format << "]";
      }
    }
  }
  kestra::NON_FINITE_CLEAR();
  EXPECT_EQ(mismatches, 0) << "of " << N;
  EXPECT_EQ(cap.text(), all_want);  // one file, fields back to back
}

// Every decimal count up to past the exact-arithmetic limits, for values
// near powers of two (the largest mantissa against the largest power of ten).
TEST(NumberWriter, SameFieldsNearTheLimitsOfExactScaling) {
  int mismatches = 0;
  for (int e = -160; e <= 90; ++e) {
    for (const double base : {std::ldexp(1.0, e), std::ldexp(1.5, e), std::nextafter(std::ldexp(1.0, e), 0.0)}) {
      for (int d = 0; d <= 26; ++d) {
        for (const char kind : {'F', 'E', 'G'}) {
          const int k = kind == 'F' ? 0 : 1;
          const std::string want = reference(kind, 60, d, k, base);
          if (direct(kind, 60, d, k, base) != want && ++mismatches <= 10)
            ADD_FAILURE() << kind << "60." << d << " of " << std::hexfloat << base << " want " << want;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

struct EDGE {
  const char* id;
  char kind;
  int w, d, k;
  double x;
  const char* text;
};

TEST(NumberWriter, EdgeFields) {
  const std::vector<EDGE> cases = {
      // 9.9995 is stored just below the tie, 9.99951 above it.
      {"F8.3 9.9995 stays", 'F', 8, 3, 0, 9.9995, "   9.999"},
      {"F8.3 9.99951 carries", 'F', 8, 3, 0, 9.99951, "  10.000"},
      {"F8.3 -9.99951 carries", 'F', 8, 3, 0, -9.99951, " -10.000"},
      {"F5.3 carry overflows", 'F', 5, 3, 0, 9.99951, "*****"},
      {"F6.3 carry fills the field", 'F', 6, 3, 0, 9.99951, "10.000"},
      {"F4.3 without the carry drops the zero", 'F', 4, 3, 0, 0.99949, ".999"},
      {"F4.3 carry leaves no zero to drop", 'F', 4, 3, 0, 0.99951, "****"},
      {"F5.3 carry into the units", 'F', 5, 3, 0, 0.99951, "1.000"},
      {"F4.0 half to even", 'F', 4, 0, 0, 2.5, "  2."},
      {"F4.0 odd half up", 'F', 4, 0, 0, 3.5, "  4."},
      {"F8.3 negative zero", 'F', 8, 3, 0, -0.0, "   0.000"},
      {"F8.3 overflow", 'F', 8, 3, 0, 123456.0, "********"},
      {"E10.3 rollover", 'E', 10, 3, 0, 9.9996, " 0.100E+02"},
      {"1PE10.3 rollover", 'E', 10, 3, 1, 9.9996, " 1.000E+01"},
      {"1PE10.3 rollover to 100", 'E', 10, 3, 1, 9.9996e99, " 1.000+100"},
      {"1PE10.3 rollover to -99", 'E', 10, 3, 1, 9.9996e-100, " 1.000E-99"},
      {"1PE10.3 rollover to 308", 'E', 10, 3, 1, 9.9996e307, " 1.000+308"},
      {"E10.3 negative zero", 'E', 10, 3, 0, -0.0, " 0.000E+00"},
      {"1PE9.3 negative overflow", 'E', 9, 3, 1, -1.5, "*********"},
      {"2PE11.3", 'E', 11, 3, 2, 0.0123456, "  12.35E-03"},
      {"-2PE11.3", 'E', 11, 3, -2, 0.0123456, "  0.001E+01"},
      {"G11.4 last fixed", 'G', 11, 4, 0, 9999.4, "  9999.    "},
      {"G11.4 carry to exponent", 'G', 11, 4, 0, 9999.5, " 0.1000E+05"},
      {"G11.4 0.1 minus", 'G', 11, 4, 0, 0.09999, " 0.9999E-01"},
      {"G11.4 rounds up to 0.1", 'G', 11, 4, 0, 0.099996, " 0.1000    "},
      {"1PG11.4 exponent form prints d+1 digits", 'G', 11, 4, 1, 9999.5, " 9.9995E+03"},
      {"1PG11.4 below 0.1", 'G', 11, 4, 1, 0.09999, " 9.9990E-02"},
      {"G11.4 negative zero", 'G', 11, 4, 0, -0.0, "  0.000    "},
      {"G7.4 fixed part overflows", 'G', 7, 4, 0, -9999.0, "*******"},
  };
  for (const EDGE& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(direct(c.kind, c.w, c.d, c.k, c.x), c.text);
    EXPECT_EQ(interpreted(c.kind, c.w, c.d, c.k, c.x), c.text);
    EXPECT_EQ(reference(c.kind, c.w, c.d, c.k, c.x), c.text);
  }
}

// Deterministic values where an exact fast path can go wrong: powers of ten
// and their neighbours (the decimal exponent guess, the carry into one more
// digit), decimal ties, values far below 1 (scaled by large powers of ten),
// the largest exactly scaled integers, subnormals and the extremes; each
// through F, E (several scale factors) and G at widths that just fit and
// just overflow, against the printf conversion.
TEST(NumberWriter, BoundaryValuesMatchThePrintfConversion) {
  std::vector<double> values = {0.125,   0.375,   2.5,     3.5,      9.9995,    9.99951, 99.995,
                                0.99995, 0.05,    0.15,    1.0e22,   1.0e23,    9.0e15,  9007199254740993.0,
                                1.0e-6,  1.0e-12, 1.0e-20, 1.0e-34,  1.0e-50,   5.0e-324, 2.2250738585072014e-308,
                                1.7976931348623157e308, 123456789.0, 0.1, 0.2, 0.3};
  for (int e = -60; e <= 30; ++e) {
    double x = std::pow(10.0, e);
    values.push_back(x);
    add_neighbours(values, x, 3);
    values.push_back(9.5 * x);
    values.push_back(9.9999999 * x);
  }
  const int decimals[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 12, 15, 16, 17, 20, 25};
  int mismatches = 0;
  for (const double v : values) {
    for (const double x : {v, -v}) {
      for (const int d : decimals) {
        for (const char kind : {'F', 'E', 'G'}) {
          for (const int k : kind == 'F' ? std::vector<int>{0} : std::vector<int>{-1, 0, 1, 2}) {
            // The natural width, and one and two columns less.
            const int natural = static_cast<int>(reference(kind, 120, d, k, x).find_first_not_of(' '));
            for (const int w : {120 - natural, 119 - natural, 118 - natural}) {
              if (w < 1) continue;
              const std::string want = reference(kind, w, d, k, x);
              if (direct(kind, w, d, k, x) != want && ++mismatches <= 10)
                ADD_FAILURE() << kind << w << "." << d << " scale " << k << " of " << std::hexfloat << x
                              << ": want [" << want << "] got [" << direct(kind, w, d, k, x) << "]";
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Every digit position of the integers up to 10^9 and of the fractions
// with up to 9 decimals: integers spread over the range (every length, the
// runs of 9s and 0s that carry or pad) against printf, in fixed and
// exponent fields.
TEST(NumberWriter, DigitsOfIntegersAndFractions) {
  std::vector<std::uint32_t> numbers;
  for (std::uint32_t n = 0; n < 1000000000u; n += 9973u) numbers.push_back(n);
  for (std::uint32_t p = 1; p <= 100000000u; p *= 10) {
    for (const std::uint32_t n : {p - 1, p, p + 1, 9 * p, 10 * p - 1, 5 * p, 99999999u % (10 * p)}) numbers.push_back(n);
  }
  int mismatches = 0;
  for (const std::uint32_t n : numbers) {
    const double x = static_cast<double>(n);
    char want[64];
    std::snprintf(want, sizeof want, "%12u.", n);
    const std::string integer = direct('F', 13, 0, 0, x);
    std::snprintf(want + 32, 32, "%.9f", x / 1.0e9);
    const std::string fraction = direct('F', 11, 9, 0, x / 1.0e9);
    if ((integer != want || fraction != want + 32) && ++mismatches <= 10)
      ADD_FAILURE() << n << ": [" << integer << "] [" << fraction << "] want [" << want << "] [" << want + 32 << "]";
    const std::string e = direct('E', 20, 9, 1, x);
    if (e != reference('E', 20, 9, 1, x) && ++mismatches <= 10) ADD_FAILURE() << n << ": [" << e << "]";
  }
  EXPECT_EQ(mismatches, 0);
}

// 1e-6 is stored just below 10^-6, so its 17 significant digits begin with
// 9 and the exponent is -7; a guessed exponent of -6 rounds it to exactly
// 1.0000000000000000 and must not be taken.
TEST(NumberWriter, PowerOfTenStoredBelowItselfKeepsItsExponent) {
  EXPECT_EQ(direct('E', 24, 16, 1, 1.0e-6), "  9.9999999999999995E-07");
  EXPECT_EQ(direct('E', 24, 16, 1, -1.0e-6), " -9.9999999999999995E-07");
  EXPECT_EQ(direct('E', 24, 17, 0, 1.0e-6), " 0.99999999999999995E-06");
  EXPECT_EQ(direct('E', 24, 16, 1, 1.0e-12), "  9.9999999999999998E-13");
  EXPECT_EQ(direct('E', 24, 15, 1, 1.0e-6), "   1.000000000000000E-06");  // 16 digits do carry
}

// The fixed/exponent choice of WRITE_REAL as writers.h states it, with the
// logarithm: k = trunc(log10|x|), one less when negative. Written out here
// with log10 and the repeated products, to hold the writer's table-based
// decision to it next to powers of ten, where the rounded logarithm may
// land on the integer from either side.
std::string choice_by_log10(int w, int d, double x) {
  const auto p10 = [](int n) {
    double p = 1.0;
    for (int i = 0; i < n; ++i) p *= 10.0;
    return p;
  };
  const double ax = std::fabs(x);
  char buf[32];
  if (x == 0.0 || ax < 1.0e-50) {
    std::snprintf(buf, sizeof buf, "F%d.%d", w, d);
    return buf;
  }
  const double lo = 3 - d >= 0 ? p10(3 - d) : 1.0 / p10(d - 3);
  const double hi = p10(d);
  bool sci = ax <= lo || ax >= hi;
  int m = d;
  if (!sci) {
    int k = static_cast<int>(std::trunc(std::log10(ax)));
    if (k < 0) k -= 1;
    m = d - k;
    sci = m > d + 2 || m < 0;
  }
  if (sci) {
    std::snprintf(buf, sizeof buf, "1PE%d.%d", w, d);
  } else {
    std::snprintf(buf, sizeof buf, "F%d.%d", w, m);
  }
  return buf;
}

TEST(WriteRealChoice, SameAsTheLogarithmNearEveryPowerOfTen) {
  int mismatches = 0;
  for (int e = -30; e <= 30; ++e) {
    const double p = std::pow(10.0, e);
    std::vector<double> near = {p, p * (1.0 + 1.0e-9), p * (1.0 - 1.0e-9), p * (1.0 + 2.0e-9), p * (1.0 - 2.0e-9),
                                p * 1.5, p * 0.5};
    add_neighbours(near, p, 8);
    for (const double v : near) {
      for (const double x : {v, -v}) {
        for (int d = 0; d <= 30; ++d) {
          char buf[24];
          const std::string got(kestra::WRITE_REAL_FORMAT(17, d, x, buf));
          const std::string want = choice_by_log10(17, d, x);
          if (got != want && ++mismatches <= 10)
            ADD_FAILURE() << "d = " << d << " x = " << std::hexfloat << x << ": want " << want << " got " << got;
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// The powers of ten the writers take from a table are the repeated
// products, rounded at every step as at run time (past 10^22 they need not
// be the correctly rounded literals).
TEST(WriteRealChoice, PowerTableIsTheRepeatedProduct) {
  volatile double ten = 10.0;
  double p = 1.0;
  for (int n = 0; n <= kestra::FIELD_WIDTH_MAX; ++n) {
    ASSERT_EQ(kestra::POW10_PRODUCT(n), p) << n;
    p *= ten;
  }
}

// A non-finite value handed to WRITE_REAL alone: asterisks in the file and
// the note of the writer's own format, with no line text before it.
TEST(NumberWriter, NonFiniteThroughWriteRealIsNoted) {
  kestra::NON_FINITE_CLEAR();
  CAPTURE cap;
  kestra::WRITE_REAL(cap.file(), 12, 4, 1.5);
  kestra::WRITE_REAL(cap.file(), 12, 4, std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(cap.text(), "      1.5000************");
  kestra::NON_FINITE_WRITE note;
  ASSERT_TRUE(kestra::NON_FINITE_WRITTEN(&note));
  EXPECT_EQ(note.file, cap.file());
  EXPECT_EQ(note.line, "");
  EXPECT_EQ(note.format, "(1P,E)");
  kestra::NON_FINITE_CLEAR();
}

// The parsed formats are kept per call site (the address of the text): a
// buffer that holds another text at the next call must not get the old parse.
TEST(FormatCache, ReusedBufferIsParsedAgain) {
  char fmt[32];
  std::strcpy(fmt, "(I3,'|')");
  EXPECT_EQ(FORMAT(fmt, {7}), "  7|\n");
  std::strcpy(fmt, "(I5,'|')");  // same length, same address
  EXPECT_EQ(FORMAT(fmt, {7}), "    7|\n");
  std::strcpy(fmt, "(I5,'|',F6.2)");  // longer
  EXPECT_EQ(FORMAT(fmt, {7, 1.5}), "    7|  1.50\n");
  std::strcpy(fmt, "(I5,'|'");  // malformed where a good one was
  EXPECT_EQ(FORMAT(fmt, {7}).rfind("<bad format: ", 0), 0u);
  std::strcpy(fmt, "(I5,'|')");
  EXPECT_EQ(FORMAT(fmt, {7}), "    7|\n");
  const std::string_view head(fmt, 4);  // a prefix of the text at the same address
  EXPECT_EQ(FORMAT(head, {7}).rfind("<bad format: ", 0), 0u);
}

TEST(FormatCache, MoreFormatsThanSlotsStayCorrect) {
  std::vector<std::string> formats;
  for (int i = 1; i <= 600; ++i) formats.push_back("(I" + std::to_string(1 + i % 9) + ",'#" + std::to_string(i) + "')");
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= 600; ++i) {
      const std::string& f = formats[static_cast<size_t>(i - 1)];
      const int w = 1 + i % 9;
      std::string want(static_cast<size_t>(w - 1), ' ');
      want += "3#" + std::to_string(i) + "\n";
      ASSERT_EQ(FORMAT(f, {3}), want) << f << " round " << round;
    }
  }
}

TEST(NumberWriter, NothingIsWrittenWithoutAFile) {
  kestra::WRITE_REAL(nullptr, 12, 4, 1.5);
  kestra::WRITE_INT(nullptr, 5, 3);
  kestra::WRITE_F(nullptr, "(I5,F10.2)", 1, 2.0);
  kestra::WRITE_LIST(nullptr, 1, 2.0, "x");
  // The formatter still works afterwards for a file.
  CAPTURE cap;
  kestra::WRITE_F(cap.file(), "(I5,F10.2)", 1, 2.0);
  kestra::WRITE_INT(cap.file(), 3, -4);
  kestra::WRITE_REAL(cap.file(), 10, 2, 50.0);
  kestra::WRITE_LIST(cap.file(), 9);
  EXPECT_EQ(cap.text(), "    1      2.00\n -4      50.0           9\n");
}

}  // namespace
