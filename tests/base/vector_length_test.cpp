// VECTOR_LENGTH must give std::hypot's result bit for bit: pile solutions
// call it at every node and every run file is compared byte for byte with
// runs made through std::hypot.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <utility>

#include "base/kinematics.h"

namespace kestra {
namespace {

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(VectorLength, SameBitsAsHypotOverRandomPairsOfEveryScale) {
  std::mt19937_64 gen(20261213);
  std::uniform_int_distribution<int> exponent(-1070, 1023), near(-60, 0);
  std::uniform_int_distribution<std::uint64_t> mantissa(0, (std::uint64_t{1} << 52) - 1);
  auto value = [&](int e) {
    const double m = 1.0 + double(mantissa(gen)) * 0x1p-52;
    const double v = std::ldexp(m, e);
    return (gen() & 1) ? -v : v;
  };
  long mismatches = 0;
  for (int i = 0; i < 2'000'000; ++i) {
    const double a = value(exponent(gen));
    // Pairs of like size (where the correction matters) and of any size.
    const double b = (i % 2 == 0) ? value(std::ilogb(a) + near(gen)) : value(exponent(gen));
    if (!same_bits(VECTOR_LENGTH(a, b), std::hypot(a, b))) {
      if (++mismatches <= 5) ADD_FAILURE() << std::hexfloat << a << ", " << b;
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(VectorLength, ZerosInfinitiesAndNaN) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double denorm = std::numeric_limits<double>::denorm_min();
  const double big = std::numeric_limits<double>::max();
  const struct {
    double a, b;
  } cases[] = {{0.0, 0.0},  {-0.0, 0.0},   {3.0, 0.0},   {0.0, -4.0},  {-0.0, 2.5},  {3.0, 4.0},
               {inf, nan},  {nan, -inf},   {nan, 1.0},   {1.0, nan},   {inf, 1.0},   {denorm, denorm},
               {big, big},  {big, 1.0},    {1e-300, 1e-300}, {1e300, 1e-300}, {1.0, 1e-17}};
  for (const auto& c : cases) {
    const double got = VECTOR_LENGTH(c.a, c.b), want = std::hypot(c.a, c.b);
    if (std::isnan(want))
      EXPECT_TRUE(std::isnan(got)) << c.a << ", " << c.b;
    else
      EXPECT_TRUE(same_bits(got, want)) << std::hexfloat << c.a << ", " << c.b << ": " << got << " vs " << want;
  }
}

// The edges of the inline path: components at and either side of 2^-511
// and 2^511, and ratios at and either side of 2^-54, where a pair moves
// between the square root, the sum and the library call.
TEST(VectorLength, EdgesOfTheInlinePath) {
  const double lo = 0x1p-511, hi = 0x1p+511, r = 0x1p-54;
  const double below = 1.0 - 0x1p-53, above = 1.0 + 0x1p-52;
  const struct {
    double a, b;
  } cases[] = {{lo, lo},          {lo * below, lo},   {lo * above, 1.0},  {hi, hi},
               {hi * above, 1.0}, {hi, hi * below},   {-hi, lo},          {1.0, r},
               {1.0, r * below},  {1.0, r * above},   {-r * above, 3.0},  {0x1p+400, 0x1p+346},
               {0x1p+400, 0x1p+347}, {3.0, -4.0},     {-1.5, -1.5},       {lo, hi}};
  for (const auto& c : cases)
    for (const auto& [a, b] : {std::pair{c.a, c.b}, std::pair{c.b, c.a}}) {
      const double got = VECTOR_LENGTH(a, b), want = std::hypot(a, b);
      EXPECT_TRUE(same_bits(got, want)) << std::hexfloat << a << ", " << b << ": " << got << " vs " << want;
    }
}

}  // namespace
}  // namespace kestra
