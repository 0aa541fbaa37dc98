// The field-notation formatter: a small interpreter of format texts.
//
// A call parses the format text into a flat array of nodes (kept per call
// site, see cache_slot), then walks it with the values, appending the fields
// to the output string. Numbers are converted by std::to_chars, which prints
// exactly what printf prints in the "C" locale (correctly rounded, ties to
// even) without a format string to interpret.
#include "base/format.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kestra {
namespace {

enum OP : unsigned char {
  OP_I,       // Iw, Iw.m
  OP_F,       // Fw.d
  OP_E,       // Ew.d
  OP_G,       // Gw.d
  OP_A,       // Aw, A
  OP_X,       // nX
  OP_SLASH,   // /
  OP_DOLLAR,  // $ or backslash
  OP_COLON,   // :  (stop here when no values are left)
  OP_LIT,     // 'text' or "text"
  OP_SCALE,   // kP
  OP_OPEN,    // k(
  OP_CLOSE,   // )
};

struct NODE {
  OP op;
  char quote;  // OP_LIT: the quote character
  int rep;     // repeat count (data descriptors, '/', groups)
  int w;       // width; X: blank count; A: -1 for A without width; P: k
  int d;       // decimals or minimum digits; -1 when absent
  int link;    // OP_OPEN: index of its OP_CLOSE; OP_CLOSE: index of its OP_OPEN;
               // OP_LIT: offset of the text in the format
  int len;     // OP_LIT: length of the raw text between the quotes
};

constexpr int MAX_NODES = 512;
constexpr int MAX_DEPTH = 32;
constexpr int MAX_COUNT = 32767;  // repeat counts, X counts, A widths
constexpr int MAX_WIDTH = FIELD_WIDTH_MAX;  // numeric field widths

struct PROGRAM {
  NODE nodes[MAX_NODES];
  int count = 0;
  int revert = 0;  // node where the format is used again when values remain
};

struct PARSE_ERROR {
  const char* what = nullptr;
  size_t column = 0;
};

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

class PARSER {
 public:
  PARSER(std::string_view fmt, PROGRAM& prog) : fmt_(fmt), prog_(prog) {}

  bool run(PARSE_ERROR& err) {
    skip_blanks();
    if (peek() != '(') return fail(err, "format must start with '('");
    int top_open = 0;
    if (!add(err, NODE{OP_OPEN, 0, 1, 0, -1, -1, 0})) return false;
    ++pos_;
    int stack[MAX_DEPTH];
    int depth = 0;
    stack[depth++] = top_open;
    bool need_item = false;  // just after a ',' (an item must follow)
    bool had_item = false;   // an item since the last '(' or ','
    while (true) {
      skip_blanks();
      if (pos_ >= fmt_.size()) return fail(err, "missing ')'");
      const char c = fmt_[pos_];
      if (c == ',') {
        if (!had_item) return fail(err, "empty item");
        ++pos_;
        need_item = true;
        had_item = false;
        continue;
      }
      if (c == ')') {
        if (need_item) return fail(err, "empty item");
        const int open = stack[--depth];
        const int close = prog_.count;
        if (!add(err, NODE{OP_CLOSE, 0, 1, 0, -1, open, 0})) return false;
        prog_.nodes[open].link = close;
        ++pos_;
        if (depth == 0) break;
        need_item = false;
        had_item = true;
        continue;
      }
      // An item.
      if (c == '\'' || c == '"') {
        if (!literal(err)) return false;
      } else if (c == '/' || c == ':' || c == '$' || c == '\\') {
        const OP op = c == '/' ? OP_SLASH : c == ':' ? OP_COLON : OP_DOLLAR;
        if (!add(err, NODE{op, 0, 1, 0, -1, -1, 0})) return false;
        ++pos_;
      } else if (c == '(') {
        if (!open_group(err, 1, stack, depth)) return false;
        need_item = false;
        had_item = false;
        continue;
      } else if (is_digit(c) || c == '-' || c == '+') {
        const size_t start = pos_;
        bool negative = false;
        bool signed_number = false;
        if (c == '-' || c == '+') {
          negative = c == '-';
          signed_number = true;
          ++pos_;
          skip_blanks();
        }
        int n = 0;
        if (!number(err, n)) return false;
        skip_blanks();
        const char next = upper(peek());
        if (next == 'P') {
          ++pos_;
          if (!add(err, NODE{OP_SCALE, 0, 1, negative ? -n : n, -1, -1, 0})) return false;
        } else if (signed_number) {
          pos_ = start;
          return fail(err, "a signed number must be followed by P");
        } else if (n == 0) {
          pos_ = start;
          return fail(err, "zero repeat count");
        } else if (next == 'X') {
          ++pos_;
          if (!add(err, NODE{OP_X, 0, 1, n, -1, -1, 0})) return false;
        } else if (next == '/') {
          ++pos_;
          if (!add(err, NODE{OP_SLASH, 0, n, 0, -1, -1, 0})) return false;
        } else if (next == '(') {
          if (!open_group(err, n, stack, depth)) return false;
          need_item = false;
          had_item = false;
          continue;
        } else if (next == '\'' || next == '"') {
          return fail(err, "repeat count before a literal");
        } else {
          if (!descriptor(err, n)) return false;
        }
      } else if (upper(c) == 'X') {
        ++pos_;
        if (!add(err, NODE{OP_X, 0, 1, 1, -1, -1, 0})) return false;
      } else {
        if (!descriptor(err, 1)) return false;
      }
      need_item = false;
      had_item = true;
    }
    skip_blanks();
    if (pos_ < fmt_.size()) return fail(err, "text after the closing ')'");
    return true;
  }

 private:
  char peek() const { return pos_ < fmt_.size() ? fmt_[pos_] : '\0'; }
  void skip_blanks() {
    while (pos_ < fmt_.size() && is_blank(fmt_[pos_])) ++pos_;
  }

  bool fail(PARSE_ERROR& err, const char* what) {
    err.what = what;
    err.column = pos_ + 1;
    return false;
  }

  bool add(PARSE_ERROR& err, const NODE& n) {
    if (prog_.count >= MAX_NODES) return fail(err, "format too long");
    prog_.nodes[prog_.count++] = n;
    return true;
  }

  // An unsigned number. Blanks end it: "I5 2X" is I5 followed by 2X.
  bool number(PARSE_ERROR& err, int& n) {
    if (!is_digit(peek())) return fail(err, "number expected");
    long v = 0;
    while (pos_ < fmt_.size() && is_digit(fmt_[pos_])) {
      v = v * 10 + (fmt_[pos_] - '0');
      if (v > MAX_COUNT) return fail(err, "number too large");
      ++pos_;
    }
    n = static_cast<int>(v);
    return true;
  }

  bool open_group(PARSE_ERROR& err, int rep, int* stack, int& depth) {
    if (depth >= MAX_DEPTH) return fail(err, "groups nested too deep");
    const int open = prog_.count;
    if (!add(err, NODE{OP_OPEN, 0, rep, 0, -1, -1, 0})) return false;
    if (depth == 1) prog_.revert = open;  // the last top-level group
    stack[depth++] = open;
    ++pos_;
    return true;
  }

  bool literal(PARSE_ERROR& err) {
    const char q = fmt_[pos_];
    const size_t start = ++pos_;
    while (true) {
      if (pos_ >= fmt_.size()) {
        pos_ = start - 1;
        return fail(err, "unterminated literal");
      }
      if (fmt_[pos_] == q) {
        if (pos_ + 1 < fmt_.size() && fmt_[pos_ + 1] == q) {
          pos_ += 2;  // a doubled quote stands for one quote
          continue;
        }
        break;
      }
      ++pos_;
    }
    const size_t len = pos_ - start;
    ++pos_;
    return add(err, NODE{OP_LIT, q, 1, 0, -1, static_cast<int>(start), static_cast<int>(len)});
  }

  // A data descriptor I, F, E, G or A with its width and digits.
  bool descriptor(PARSE_ERROR& err, int rep) {
    const char c = upper(peek());
    OP op;
    switch (c) {
      case 'I': op = OP_I; break;
      case 'F': op = OP_F; break;
      case 'E': op = OP_E; break;
      case 'G': op = OP_G; break;
      case 'A': op = OP_A; break;
      default: return fail(err, "unknown edit descriptor");
    }
    ++pos_;
    skip_blanks();
    if (op == OP_A) {
      int w = -1;
      if (is_digit(peek())) {
        if (!number(err, w)) return false;
        if (w == 0) return fail(err, "zero width");
      }
      return add(err, NODE{OP_A, 0, rep, w, -1, -1, 0});
    }
    int w = 0;
    if (!number(err, w)) return false;
    if (w > MAX_WIDTH) return fail(err, "field too wide");
    if (w == 0 && op != OP_I) return fail(err, "zero width");
    int d = -1;
    skip_blanks();
    if (peek() == '.') {
      ++pos_;
      skip_blanks();
      if (!number(err, d)) return false;
      // Iw.m needs m <= w; Fw.d with d >= w is legal and prints asterisks.
      if (op == OP_I && w > 0 && d > w) return fail(err, "more digits than the field width");
    } else if (op != OP_I) {
      return fail(err, "'.d' expected");
    }
    return add(err, NODE{op, 0, rep, w, d, -1, 0});
  }

  std::string_view fmt_;
  PROGRAM& prog_;
  size_t pos_ = 0;
};

// ---------------------------------------------------------------------------
// Guard of the file writers.

struct FILE_GUARD {
  bool active = false;
  FILE* file = nullptr;
  std::string_view format;
};
thread_local FILE_GUARD g_guard;
thread_local NON_FINITE_WRITE g_note;

// Active for the duration of one write to a file (a write to no file
// prints nothing and is not noted).
struct GUARDED {
  GUARDED(FILE* f, std::string_view fmt) { g_guard = FILE_GUARD{f != nullptr, f, fmt}; }
  ~GUARDED() { g_guard = FILE_GUARD{}; }
  GUARDED(const GUARDED&) = delete;
  GUARDED& operator=(const GUARDED&) = delete;
};

// ---------------------------------------------------------------------------
// Field conversion.

void stars(std::string& out, int w) { out.append(static_cast<size_t>(w > 0 ? w : 1), '*'); }

void pad(std::string& out, int n) {
  if (n > 0) out.append(static_cast<size_t>(n), ' ');
}

// NaN and infinities: the word right-justified, or asterisks when too wide.
// Written to a file (FILE_GUARD active), they are asterisks and noted.
void non_finite(std::string& out, int w, double x) {
  if (g_guard.active) {
    if (!g_note.seen) {
      g_note.seen = true;
      g_note.file = g_guard.file;
      const size_t nl = out.rfind('\n');
      g_note.line.assign(nl == std::string::npos ? out : out.substr(nl + 1));
      g_note.format.assign(g_guard.format);
    }
    return stars(out, w);
  }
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

// Iw.m from a sign and a digit string (magnitude, no leading zeros).
void int_field(std::string& out, int w, int m, bool negative, std::string_view digits) {
  if (digits == "0") {
    negative = false;
    if (m == 0) digits = {};  // Iw.0 of zero prints blanks only
  }
  const int nd = static_cast<int>(digits.size());
  const int zeros = m > nd ? m - nd : 0;
  const int len = (negative ? 1 : 0) + zeros + nd;
  if (w == 0) w = len;  // I0: as wide as needed
  if (len > w) return stars(out, w);
  pad(out, w - len);
  if (negative) out.push_back('-');
  out.append(static_cast<size_t>(zeros), '0');
  out.append(digits);
}

void int_value(std::string& out, int w, int m, long long v) {
  char buf[24];
  const unsigned long long mag =
      v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  const auto r = std::to_chars(buf, buf + sizeof buf, mag);
  int_field(out, w, m, v < 0, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// I editing of a real: its value truncated toward zero.
void int_of_real(std::string& out, int w, int m, double x) {
  if (!std::isfinite(x)) return non_finite(out, w == 0 ? 3 : w, x);
  const double t = std::trunc(x);
  if (std::fabs(t) < 9.0e18) return int_value(out, w, m, static_cast<long long>(t));
  char buf[320];
  const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(t), std::chars_format::fixed, 0);
  int_field(out, w, m, t < 0, std::string_view(buf, static_cast<size_t>(r.ptr - buf)));
}

// ---------------------------------------------------------------------------
// Decimal conversion. The helpers give exactly the characters of printf's
// "%.*f" and "%.*e" in the "C" locale: the binary value rounded once, ties to
// even. The common case (a scaled value below 2^64) is done in exact integer
// arithmetic on the binary mantissa; the rest goes through std::to_chars,
// which is exact too but much slower.

constexpr std::array<double, FIELD_WIDTH_MAX + 1> P10_PRODUCT = [] {
  std::array<double, FIELD_WIDTH_MAX + 1> t{};
  double p = 1.0;
  for (double& v : t) {
    v = p;
    p *= 10.0;
  }
  return t;
}();

constexpr std::uint64_t P10[20] = {1ULL,
                                   10ULL,
                                   100ULL,
                                   1000ULL,
                                   10000ULL,
                                   100000ULL,
                                   1000000ULL,
                                   10000000ULL,
                                   100000000ULL,
                                   1000000000ULL,
                                   10000000000ULL,
                                   100000000000ULL,
                                   1000000000000ULL,
                                   10000000000000ULL,
                                   100000000000000ULL,
                                   1000000000000000ULL,
                                   10000000000000000ULL,
                                   100000000000000000ULL,
                                   1000000000000000000ULL,
                                   10000000000000000000ULL};

// "00" "01" ... "99": two digits per step.
constexpr std::array<char, 200> DIGIT_PAIRS = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// The 8 decimal digits of n < 10^8 (leading zeros included) at out, two at
// a time from a binary fraction: t holds n / 10^6 with 32 fraction bits,
// each step takes the integer part and multiplies the fraction by 100. The
// constants are exact for every n below 10^8.
[[gnu::always_inline]] inline void eight_digits(char* out, std::uint32_t n) {
  std::uint64_t t = ((static_cast<std::uint64_t>(n) * 2251799815ULL) >> 19) + 4;
  std::memcpy(out, &DIGIT_PAIRS[static_cast<size_t>(2 * (t >> 32))], 2);
  t = static_cast<std::uint64_t>(static_cast<std::uint32_t>(t)) * 100;
  std::memcpy(out + 2, &DIGIT_PAIRS[static_cast<size_t>(2 * (t >> 32))], 2);
  t = static_cast<std::uint64_t>(static_cast<std::uint32_t>(t)) * 100;
  std::memcpy(out + 4, &DIGIT_PAIRS[static_cast<size_t>(2 * (t >> 32))], 2);
  t = static_cast<std::uint64_t>(static_cast<std::uint32_t>(t)) * 100;
  std::memcpy(out + 6, &DIGIT_PAIRS[static_cast<size_t>(2 * (t >> 32))], 2);
}

// Room the field writers keep before a field: the digit writer below stores
// eight digits at a time and may write up to 7 bytes before the first digit
// it leaves (they are overwritten by what precedes the digits).
constexpr int FIELD_SLACK = 8;

// The n lowest decimal digits of v, written backwards ending at end (leading
// zeros when v has fewer); FIELD_SLACK writable bytes must precede end - n.
// Returns end - n; v keeps the digits above.
[[gnu::always_inline]] inline char* digits_backward(char* end, std::uint64_t& v, int n) {
  while (n > 8) {
    eight_digits(end - 8, static_cast<std::uint32_t>(v % 100000000));
    v /= 100000000;
    end -= 8;
    n -= 8;
  }
  std::uint32_t low = 0;
  switch (n) {  // constant divisors: no division instruction
    case 0: return end;
    case 1:
      *--end = static_cast<char>('0' + v % 10);
      v /= 10;
      return end;
    case 2:
      std::memcpy(end - 2, &DIGIT_PAIRS[static_cast<size_t>(2 * (v % 100))], 2);
      v /= 100;
      return end - 2;
    case 3: low = static_cast<std::uint32_t>(v % 1000); v /= 1000; break;
    case 4: low = static_cast<std::uint32_t>(v % 10000); v /= 10000; break;
    case 5: low = static_cast<std::uint32_t>(v % 100000); v /= 100000; break;
    case 6: low = static_cast<std::uint32_t>(v % 1000000); v /= 1000000; break;
    case 7: low = static_cast<std::uint32_t>(v % 10000000); v /= 10000000; break;
    default: low = static_cast<std::uint32_t>(v % 100000000); v /= 100000000; break;
  }
  eight_digits(end - 8, low);
  return end - n;
}

// n blanks at o.
[[gnu::always_inline]] inline void blanks_at(char* o, std::ptrdiff_t n) {
  static constexpr char B[8] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (n >= 8 && n <= 16) {  // two overlapping stores
    std::memcpy(o, B, 8);
    std::memcpy(o + n - 8, B, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(o, B, 4);
    std::memcpy(o + n - 4, B, 4);
  } else if (n > 16) {
    std::memset(o, ' ', static_cast<size_t>(n));
  } else if (n > 0) {  // 1 to 3
    o[0] = ' ';
    o[n / 2] = ' ';
    o[n - 1] = ' ';
  }
}

// The number of decimal digits of v, known to have at least 'least'
// (1 <= least <= 20).
int digit_count(std::uint64_t v, int least) {
  int n = least;
  while (n < 20 && v >= P10[n]) ++n;
  return n;
}

#if defined(__SIZEOF_INT128__)
#define KESTRA_EXACT_FAST 1
using U128 = unsigned __int128;

constexpr std::array<U128, 23> P10_128 = [] {
  std::array<U128, 23> t{};
  U128 p = 1;
  for (U128& v : t) {
    v = p;
    p *= 10;
  }
  return t;
}();

// 5^p for 0 <= p <= P5_MAX in three 64-bit limbs, lowest first (5^80 < 2^186).
constexpr int P5_MAX = 80;
struct LIMBS3 {
  std::uint64_t w[3];
};
constexpr std::array<LIMBS3, P5_MAX + 1> P5 = [] {
  std::array<LIMBS3, P5_MAX + 1> t{};
  LIMBS3 p{{1, 0, 0}};
  for (LIMBS3& v : t) {
    v = p;
    U128 carry = 0;
    for (std::uint64_t& limb : p.w) {
      const U128 x = static_cast<U128>(limb) * 5 + carry;
      limb = static_cast<std::uint64_t>(x);
      carry = x >> 64;
    }
  }
  return t;
}();


// q = m * 5^p * 2^-s rounded to an integer, ties to even, for
// 23 <= p <= P5_MAX and s > 0: the small values scaled by a large power of
// ten. The product has at most 53 + 186 bits, held in four limbs.
bool scaled_round_wide(std::uint64_t m, int p, int s, std::uint64_t& q) {
  std::uint64_t x[4];
  U128 carry = 0;
  for (int i = 0; i < 3; ++i) {
    const U128 t = static_cast<U128>(m) * P5[static_cast<size_t>(p)].w[i] + carry;
    x[i] = static_cast<std::uint64_t>(t);
    carry = t >> 64;
  }
  x[3] = static_cast<std::uint64_t>(carry);
  if (s >= 240) {  // the product is below 2^239, so below one half of 2^s
    q = 0;
    return true;
  }
  // Bits s .. s+63 are the quotient, bit s-1 the half, the bits below it
  // the rest; nothing may stand at or above bit s+64.
  const int limb = s >> 6;
  const int bit = s & 63;
  for (int i = limb + 2; i < 4; ++i) {
    if (x[i] != 0) return false;
  }
  const std::uint64_t next = limb + 1 < 4 ? x[limb + 1] : 0;
  if (bit != 0 && (next >> bit) != 0) return false;
  if (bit == 0 && limb + 1 < 4 && next != 0) return false;
  std::uint64_t quot = bit == 0 ? x[limb] : (x[limb] >> bit) | (next << (64 - bit));
  const int h = s - 1;
  const int hl = h >> 6;
  const int hb = h & 63;
  const bool half = ((x[hl] >> hb) & 1) != 0;
  bool rest = (x[hl] & ((1ULL << hb) - 1)) != 0;
  for (int i = 0; i < hl && !rest; ++i) rest = x[i] != 0;
  if (half && (rest || (quot & 1) != 0)) {
    if (++quot == 0) return false;  // carried past 2^64
  }
  q = quot;
  return true;
}

// q = ax * 10^p rounded to an integer, ties to even, for a finite ax >= 0.
// False when the exact computation does not fit (then nothing is claimed).
bool scaled_round(double ax, int p, std::uint64_t& q) {
  if (p > P5_MAX || p < -19) return false;
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int biased = static_cast<int>(bits >> 52);
  const std::uint64_t frac = bits & ((1ULL << 52) - 1);
  const std::uint64_t m = biased == 0 ? frac : frac | (1ULL << 52);  // ax = m * 2^e
  const int e = (biased == 0 ? 1 : biased) - 1075;
  if (p > 22) {
    if (e + p >= 0) return false;
    return scaled_round_wide(m, p, -(e + p), q);
  }
  U128 quot;
  U128 rem;
  U128 den;  // rem / den is the fraction dropped; den == 0 means none
  if (p >= 0) {
    const U128 num = static_cast<U128>(m) * P10_128[static_cast<size_t>(p)];  // < 2^53 * 10^22 < 2^127
    if (e >= 0) {
      if (e > 63 || (num >> (64 - e)) != 0) return false;
      q = static_cast<std::uint64_t>(num << e);
      return true;
    }
    const int sh = -e;
    if (sh >= 128) {  // below one half: num < 2^127 <= 2^(sh-1)
      q = 0;
      return true;
    }
    // num / 2^sh in the two 64-bit halves of num: the quotient, the half
    // (bit sh-1) and whether any bit below the half is set.
    const auto hi = static_cast<std::uint64_t>(num >> 64);
    const auto lo = static_cast<std::uint64_t>(num);
    std::uint64_t qq;
    bool half;
    bool rest;
    if (sh >= 64) {
      const int s2 = sh - 64;
      qq = hi >> s2;
      if (s2 == 0) {
        half = (lo >> 63) != 0;
        rest = (lo << 1) != 0;
      } else {
        half = ((hi >> (s2 - 1)) & 1) != 0;
        rest = lo != 0 || (hi & ((1ULL << (s2 - 1)) - 1)) != 0;
      }
    } else {
      if ((hi >> sh) != 0) return false;  // the quotient needs more than 64 bits
      qq = (hi << (64 - sh)) | (lo >> sh);
      half = ((lo >> (sh - 1)) & 1) != 0;
      rest = (lo & ((1ULL << (sh - 1)) - 1)) != 0;
    }
    if (half && (rest || (qq & 1) != 0)) {
      if (++qq == 0) return false;  // carried past 2^64
    }
    q = qq;
    return true;
  } else {
    const U128 d10 = P10[-p];
    if (e >= 0) {
      if (e > 74) return false;
      const U128 num = static_cast<U128>(m) << e;
      quot = num / d10;
      rem = num % d10;
      den = d10;
    } else {
      if (-e > 63) return false;
      den = d10 << (-e);
      quot = m / den;
      rem = m % den;
    }
  }
  const U128 twice = rem << 1;  // rem < den < 2^127
  if (twice > den || (twice == den && (quot & 1) != 0)) ++quot;
  if ((quot >> 64) != 0) return false;
  q = static_cast<std::uint64_t>(quot);
  return true;
}
#endif

// Characters of a field, written into a buffer: each writer below fills
// exactly w columns at o (1 <= w <= FIELD_WIDTH_MAX) for a finite value, and
// may scribble on the FIELD_SLACK bytes before o.

void stars_at(char* o, int w) { std::memset(o, '*', static_cast<size_t>(w)); }

// Fw.d of a finite value given as q = |x| * 10^d (rounded) and its sign.
[[gnu::always_inline]] inline void fixed_from_scaled(char* o, int w, int d, bool sign, std::uint64_t q) {
  const bool zero_int = d >= 20 || q < P10[d];  // the integer part is 0
  const bool negative = sign && q != 0;
  const int int_digits = zero_int ? 1 : digit_count(q, d + 1) - d;
  int len = (negative ? 1 : 0) + int_digits + 1 + d;
  bool lead_zero = zero_int;
  if (len > w && lead_zero) {  // the leading zero is optional
    lead_zero = false;
    --len;
  }
  if (len > w) return stars_at(o, w);
  char* p = digits_backward(o + w, q, d);
  *--p = '.';
  if (!zero_int) {
    p = digits_backward(p, q, int_digits);
  } else if (lead_zero) {
    *--p = '0';
  }
  if (negative) *--p = '-';
  blanks_at(o, p - o);
}

// Fw.d by std::to_chars, for what the exact integer path cannot hold.
void fixed_slow(char* o, int w, int d, double x) {
  const double ax = std::fabs(x);
  char buf[FIELD_WIDTH_MAX * 2 + 16];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::fixed, d);
  if (r.ec != std::errc()) return stars_at(o, w);
  int n = static_cast<int>(r.ptr - buf);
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
  if (len > w) return stars_at(o, w);
  std::memset(o, ' ', static_cast<size_t>(w - len));
  char* p = o + (w - len);
  if (negative) *p++ = '-';
  std::memcpy(p, s, static_cast<size_t>(buf + n - s));
}

// Fw.d.
void fixed_at(char* o, int w, int d, double x) {
  const double ax = std::fabs(x);
  // d decimals and the point need d + 1 columns; an integer part of w + 1
  // digits can never fit. Both checks keep the buffers bounded.
  if (d + 1 > w || ax >= P10_PRODUCT[static_cast<size_t>(w)]) return stars_at(o, w);
#if KESTRA_EXACT_FAST
  std::uint64_t q;
  if (scaled_round(ax, d, q)) return fixed_from_scaled(o, w, d, std::signbit(x), q);
#endif
  fixed_slow(o, w, d, x);
}

// The sig significant digits of "%.*e" (sig - 1 decimals) of ax > 0 as the
// integer q (10^(sig-1) <= q < 10^sig) and the decimal exponent, by exact
// integer arithmetic; false when that cannot hold them (sig > 17, a
// subnormal, a scale out of reach).
bool sci_scaled(double ax, int sig, std::uint64_t& q, int& e10) {
#if KESTRA_EXACT_FAST
  const int biased = static_cast<int>(std::bit_cast<std::uint64_t>(ax) >> 52);
  if (sig <= 17 && biased > 0) {
    // floor(log10(ax)) as a first guess; corrected below when it is off.
    int est = ((biased - 1023) * 78913) >> 18;
    if (est >= -25 && est <= 23 && ax >= POW10_NEAREST[est + 25]) ++est;
    for (int tries = 0; tries < 3; ++tries) {
      if (!scaled_round(ax, sig - 1 - est, q)) return false;
      if (q >= P10[sig]) {
        ++est;  // a larger exponent, or the rounding carried into one
      } else if (q < P10[sig - 1]) {
        --est;
      } else {
        if (q == P10[sig - 1]) {
          // The guess may be one too high when ax is a power of ten stored
          // just below itself (1e-6): its 17 digits then round up to exactly
          // 10^16. The exponent below decides: it holds the value when its
          // digits do not carry.
          std::uint64_t below;
          if (!scaled_round(ax, sig - est, below)) return false;
          if (below < P10[sig]) {
            q = below;
            --est;
          }
        }
        e10 = est;
        return true;
      }
    }
  }
#else
  (void)ax, (void)sig, (void)q, (void)e10;
#endif
  return false;
}

// The same digits as characters (sig of them, 1 <= sig <= FIELD_WIDTH_MAX).
bool sci_digits(double ax, int sig, char* digits, int& e10) {
  std::uint64_t q;
  if (sci_scaled(ax, sig, q, e10)) {
    char tmp[FIELD_SLACK + 20];
    digits_backward(tmp + FIELD_SLACK + sig, q, sig);
    std::memcpy(digits, tmp + FIELD_SLACK, static_cast<size_t>(sig));
    return true;
  }
  char buf[FIELD_WIDTH_MAX + 32];
  const auto r = std::to_chars(buf, buf + sizeof buf, ax, std::chars_format::scientific, sig - 1);
  if (r.ec != std::errc()) return false;
  const int n = static_cast<int>(r.ptr - buf);
  // buf is "D.DDDDe+XX" (no point when sig is 1).
  int nd = 0;
  int i = 0;
  for (; i < n && buf[i] != 'e'; ++i) {
    if (is_digit(buf[i])) digits[nd++] = buf[i];
  }
  e10 = 0;
  std::from_chars(buf + i + (buf[i + 1] == '+' ? 2 : 1), buf + n, e10);
  return true;
}

// Ew.d with scale factor k.
void exp_at(char* o, int w, int d, int k, double x) {
  // The scale factor must leave at least one significant digit; d digits
  // and the exponent can never fit in d columns (this also bounds buffers).
  if (k <= 0 ? (k <= -d) : (k >= d + 2)) return stars_at(o, w);
  if (d >= w) return stars_at(o, w);
  const int sig = k > 0 ? d + 1 : d + k;
  // The digits: as the integer q when they fit one, else as characters.
  std::uint64_t q = 0;
  bool as_integer = true;
  char digits[FIELD_WIDTH_MAX + 8];
  int exponent = 0;
  if (x != 0.0) {
    int e10 = 0;
    if (!sci_scaled(std::fabs(x), sig, q, e10)) {
      as_integer = false;
      if (!sci_digits(std::fabs(x), sig, digits, e10)) return stars_at(o, w);
    }
    exponent = e10 + 1 - k;
  }
  const bool negative = std::signbit(x) && x != 0.0;
  const int ae = exponent < 0 ? -exponent : exponent;
  if (ae > 999) return stars_at(o, w);
  const int exp_len = 4;  // E+dd or +ddd
  // Mantissa length: k > 0 gives k digits, the point and d-k+1 digits;
  // otherwise an optional "0", the point, -k zeros and the digits.
  bool lead_zero = k <= 0;
  int len = (negative ? 1 : 0) + exp_len + (k > 0 ? sig + 1 : 1 + (-k) + sig + 1);
  if (len > w && lead_zero) {
    lead_zero = false;
    --len;
  }
  if (len > w) return stars_at(o, w);
  char* const e = o + w - exp_len;
  if (ae <= 99) {
    e[0] = 'E';
    e[1] = exponent < 0 ? '-' : '+';
    std::memcpy(e + 2, &DIGIT_PAIRS[static_cast<size_t>(2 * ae)], 2);
  } else {
    e[0] = exponent < 0 ? '-' : '+';
    e[1] = static_cast<char>('0' + ae / 100);
    std::memcpy(e + 2, &DIGIT_PAIRS[static_cast<size_t>(2 * (ae % 100))], 2);
  }
  if (as_integer) {  // from the right: digits, point, digits
    char* p = e;
    if (k > 0) {
      p = digits_backward(p, q, sig - k);
      *--p = '.';
      p = digits_backward(p, q, k);
    } else {
      p = digits_backward(p, q, sig);
      p -= -k;
      std::memset(p, '0', static_cast<size_t>(-k));
      *--p = '.';
      if (lead_zero) *--p = '0';
    }
    if (negative) *--p = '-';
    blanks_at(o, p - o);
    return;
  }
  char* p = o;
  blanks_at(p, w - len);
  p += w - len;
  if (negative) *p++ = '-';
  if (k > 0) {
    std::memcpy(p, digits, static_cast<size_t>(k));
    p += k;
    *p++ = '.';
    std::memcpy(p, digits + k, static_cast<size_t>(sig - k));
  } else {
    if (lead_zero) *p++ = '0';
    *p++ = '.';
    std::memset(p, '0', static_cast<size_t>(-k));
    p += -k;
    std::memcpy(p, digits, static_cast<size_t>(sig));
  }
}

// Gw.d: fixed form with d significant digits in w-4 columns and 4 blanks when
// the value rounded to d significant digits lies in [0.1, 10^d); exponent form
// (with the scale factor) otherwise.
void general_at(char* o, int w, int d, int k, double x) {
  if (d == 0 || d >= w) return exp_at(o, w, d, k, x);
  int decimals;
  if (x == 0.0) {
    decimals = d - 1;
  } else {
    int e10 = 0;
    std::uint64_t q;
    char digits[FIELD_WIDTH_MAX + 8];
    if (!sci_scaled(std::fabs(x), d, q, e10) && !sci_digits(std::fabs(x), d, digits, e10)) return stars_at(o, w);
    if (e10 < -1 || e10 > d - 1) return exp_at(o, w, d, k, x);
    decimals = d - (e10 + 1);
  }
  if (w - 4 < 1) return stars_at(o, w);
  fixed_at(o, w - 4, decimals, x);
  if (o[0] == '*') return stars_at(o, w);
  blanks_at(o + w - 4, 4);
}

// The fields appended to a string; a non-finite value through the guard.

void fixed_field(std::string& out, int w, int d, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  char buf[FIELD_SLACK + FIELD_WIDTH_MAX];
  fixed_at(buf + FIELD_SLACK, w, d, x);
  out.append(buf + FIELD_SLACK, static_cast<size_t>(w));
}

void exp_field(std::string& out, int w, int d, int k, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  char buf[FIELD_SLACK + FIELD_WIDTH_MAX];
  exp_at(buf + FIELD_SLACK, w, d, k, x);
  out.append(buf + FIELD_SLACK, static_cast<size_t>(w));
}

void general_field(std::string& out, int w, int d, int k, double x) {
  if (!std::isfinite(x)) return non_finite(out, w, x);
  char buf[FIELD_SLACK + FIELD_WIDTH_MAX];
  general_at(buf + FIELD_SLACK, w, d, k, x);
  out.append(buf + FIELD_SLACK, static_cast<size_t>(w));
}

// A number handed to an A descriptor: its shortest text.
std::string_view number_text(const FARG& a, char (&buf)[32]) {
  std::to_chars_result r;
  if (a.kind == FARG::INT) {
    r = std::to_chars(buf, buf + sizeof buf, a.i);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, a.r);
  }
  return std::string_view(buf, r.ec == std::errc() ? static_cast<size_t>(r.ptr - buf) : 0);
}

void text_field(std::string& out, int w, std::string_view t) {
  if (w < 0) {
    out.append(t);
  } else if (static_cast<int>(t.size()) >= w) {
    out.append(t.substr(0, static_cast<size_t>(w)));
  } else {
    pad(out, w - static_cast<int>(t.size()));
    out.append(t);
  }
}

void data_field(std::string& out, const NODE& n, int scale, const FARG& a) {
  if (n.op == OP_A) {
    if (a.kind == FARG::TEXT) return text_field(out, n.w, a.s);
    char buf[32];
    return text_field(out, n.w, number_text(a, buf));
  }
  if (a.kind == FARG::TEXT) return stars(out, n.w);
  if (n.op == OP_I) {
    if (a.kind == FARG::INT) return int_value(out, n.w, n.d, a.i);
    return int_of_real(out, n.w, n.d, a.r);
  }
  const double x = a.kind == FARG::INT ? static_cast<double>(a.i) : a.r;
  switch (n.op) {
    case OP_F: return fixed_field(out, n.w, n.d, x);
    case OP_E: return exp_field(out, n.w, n.d, scale, x);
    default: return general_field(out, n.w, n.d, scale, x);
  }
}

void literal_text(std::string& out, std::string_view fmt, const NODE& n) {
  const std::string_view t = fmt.substr(static_cast<size_t>(n.link), static_cast<size_t>(n.len));
  for (size_t i = 0; i < t.size(); ++i) {
    out.push_back(t[i]);
    if (t[i] == n.quote) ++i;  // the second of a doubled quote
  }
}

void bad_format(std::string& out, std::string_view fmt, const char* what, size_t column) {
  out.append("<bad format: ");
  out.append(what);
  if (column > 0) {
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, column);
    out.append(" at column ");
    out.append(buf, static_cast<size_t>(r.ptr - buf));
  }
  out.append(" in ");
  out.append(fmt);
  out.append(">\n");
}

// ---------------------------------------------------------------------------
// The parsed formats of the recent calls. A call site passes the same text at
// the same address every time, so the parse is looked up by the address and
// length of the text and used when the stored copy of the text still matches
// (a text built in a buffer that is later reused for another text is parsed
// again). Per thread, so that threads writing at once share nothing.

struct CACHED_PROGRAM {
  const char* key = nullptr;
  std::string text;
  std::vector<NODE> nodes;
  int revert = 0;
};

constexpr unsigned CACHE_BITS = 8;  // 256 call sites

CACHED_PROGRAM& cache_slot(std::string_view fmt) {
  thread_local std::array<CACHED_PROGRAM, 1u << CACHE_BITS> cache;
  std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(fmt.data()));
  h = (h ^ (h >> 29) ^ fmt.size()) * 0x9E3779B97F4A7C15ULL;
  return cache[static_cast<size_t>(h >> (64 - CACHE_BITS))];
}

bool matches(const CACHED_PROGRAM& c, std::string_view fmt) {
  return c.key == fmt.data() && c.text.size() == fmt.size() &&
         std::memcmp(c.text.data(), fmt.data(), fmt.size()) == 0;
}

bool execute(std::string& out, std::string_view fmt, const NODE* nodes, int count, int revert,
             std::span<const FARG> args);

}  // namespace

bool FORMAT(std::string& out, std::string_view fmt, std::span<const FARG> args) {
  CACHED_PROGRAM& slot = cache_slot(fmt);
  if (!matches(slot, fmt)) {
    PROGRAM prog;
    PARSE_ERROR err;
    if (!PARSER(fmt, prog).run(err)) {
      bad_format(out, fmt, err.what, err.column);
      return false;
    }
    slot.key = fmt.data();
    slot.text.assign(fmt);
    slot.nodes.assign(prog.nodes, prog.nodes + prog.count);
    slot.revert = prog.revert;
  }
  return execute(out, fmt, slot.nodes.data(), static_cast<int>(slot.nodes.size()), slot.revert, args);
}

namespace {

// Walks a parsed format with the values.
bool execute(std::string& out, std::string_view fmt, const NODE* nodes, int count, int revert,
             std::span<const FARG> args) {
  const int last = count - 1;  // the closing ')' of the format
  struct FRAME {
    int open;
    int left;
  };
  FRAME stack[MAX_DEPTH + 1];
  int depth = 0;
  size_t next = 0;  // next value
  int scale = 0;
  bool open_line = false;
  int consumed = 0;  // values used since the start or the last reversion
  int pc = 1;
  while (true) {
    const NODE& n = nodes[pc];
    switch (n.op) {
      case OP_I:
      case OP_F:
      case OP_E:
      case OP_G:
      case OP_A:
        for (int r = 0; r < n.rep; ++r) {
          if (next >= args.size()) goto done;
          data_field(out, n, scale, args[next++]);
          ++consumed;
        }
        ++pc;
        break;
      case OP_X:
        pad(out, n.w);
        ++pc;
        break;
      case OP_SLASH:
        out.append(static_cast<size_t>(n.rep), '\n');
        open_line = false;
        ++pc;
        break;
      case OP_DOLLAR:
        open_line = true;
        ++pc;
        break;
      case OP_COLON:
        if (next >= args.size()) goto done;
        ++pc;
        break;
      case OP_LIT:
        literal_text(out, fmt, n);
        ++pc;
        break;
      case OP_SCALE:
        scale = n.w;
        ++pc;
        break;
      case OP_OPEN:
        stack[depth++] = FRAME{pc, n.rep};
        ++pc;
        break;
      case OP_CLOSE:
        if (pc != last) {
          FRAME& f = stack[depth - 1];
          if (--f.left > 0) {
            pc = f.open + 1;
          } else {
            --depth;
            ++pc;
          }
          break;
        }
        // End of the format.
        if (next >= args.size()) goto done;
        if (consumed == 0) {
          bad_format(out, fmt, "no data descriptor for the remaining values", 0);
          return false;
        }
        out.push_back('\n');
        open_line = false;
        consumed = 0;
        depth = 0;
        pc = revert;
        if (pc == 0) {
          pc = 1;
        } else {
          stack[depth++] = FRAME{pc, nodes[pc].rep};
          ++pc;
        }
        break;
    }
  }
done:
  if (!open_line) out.push_back('\n');
  return open_line;
}

}  // namespace

std::string FORMAT(std::string_view fmt, std::initializer_list<FARG> args) {
  std::string out;
  FORMAT(out, fmt, std::span<const FARG>(args.begin(), args.size()));
  return out;
}

void WRITE_FV(FILE* f, std::string_view fmt, std::span<const FARG> args) {
  if (!f) return;  // a file that is not open: nothing to format
  thread_local std::string buf;
  buf.clear();
  const GUARDED guard(f, fmt);
  FORMAT(buf, fmt, args);
  if (!buf.empty()) std::fwrite(buf.data(), 1, buf.size(), f);
}

void FORMAT_INT(std::string& out, int w, long long value) {
  int_value(out, w < 0 ? 0 : w > MAX_WIDTH ? MAX_WIDTH : w, -1, value);
}

void FORMAT_REAL(std::string& out, char descriptor, int w, int d, int scale, double x) {
  w = w < 1 ? 1 : w > MAX_WIDTH ? MAX_WIDTH : w;
  if (d < 0) d = 0;
  switch (descriptor) {
    case 'F': return fixed_field(out, w, d, x);
    case 'E': return exp_field(out, w, d, scale, x);
    default: return general_field(out, w, d, scale, x);
  }
}

std::string_view FORMAT_F_OR_1PE_FIELD(char (&buf)[FIELD_BUFFER], bool exponent_form, int w, int d, double x) {
  static_assert(FIELD_BUFFER >= FIELD_SLACK + FIELD_WIDTH_MAX);
  char* const o = buf + FIELD_SLACK;
  if (!std::isfinite(x)) {  // not for this entry; asterisks rather than a guess
    stars_at(o, w);
  } else if (exponent_form) {
    exp_at(o, w, d, 1, x);
  } else {
    fixed_at(o, w, d, x);
  }
  return std::string_view(o, static_cast<size_t>(w));
}

double POW10_PRODUCT(int n) { return P10_PRODUCT[static_cast<size_t>(n < 0 ? 0 : n > MAX_WIDTH ? MAX_WIDTH : n)]; }

namespace {

void list_line(std::string& out, std::span<const FARG> args) {
  for (const FARG& a : args) {
    switch (a.kind) {
      case FARG::INT: int_value(out, 12, -1, a.i); break;
      case FARG::REAL: exp_field(out, 16, 7, 1, a.r); break;
      case FARG::TEXT:
        out.push_back(' ');
        out.append(a.s);
        break;
    }
  }
  out.push_back('\n');
}

}  // namespace

std::string LIST_LINE(std::span<const FARG> args) {
  std::string out;
  list_line(out, args);
  return out;
}

void WRITE_LISTV(FILE* f, std::span<const FARG> args) {
  if (!f) return;
  const GUARDED guard(f, "list-directed");
  thread_local std::string buf;
  buf.clear();
  list_line(buf, args);
  std::fwrite(buf.data(), 1, buf.size(), f);
}

bool NON_FINITE_WRITTEN(NON_FINITE_WRITE* first) {
  if (first != nullptr && g_note.seen) *first = g_note;
  return g_note.seen;
}

void NON_FINITE_CLEAR() { g_note = NON_FINITE_WRITE{}; }

void NON_FINITE_KEEP(const NON_FINITE_WRITE& note) {
  if (!g_note.seen && note.seen) g_note = note;
}

void FORMAT_REAL_GUARDED(FILE* f, std::string& out, char descriptor, int w, int d, int scale, double x) {
  const GUARDED guard(f, descriptor == 'E' ? std::string_view("(1P,E)") : std::string_view("(F)"));
  FORMAT_REAL(out, descriptor, w, d, scale, x);
}

}  // namespace kestra
