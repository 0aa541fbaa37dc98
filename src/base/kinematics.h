// Small fixed vectors and matrices of the cap and pile-head kinematics,
// 1-based like the tables of the model (entry 0 unused): six cap slots are
// 1..3 displacement (force) X, Y, Z and 4..6 rotation (moment) about X, Y, Z;
// the three slots of a 2D cap are axial, lateral and rotation.
#pragma once

#include <array>
#include <cmath>

namespace kestra {

using VEC6 = std::array<double, 7>;                // 1-based slots 1..6
using MAT6 = std::array<std::array<double, 7>, 7>;  // 1-based [row][column]
using VEC3 = std::array<double, 4>;                 // 1-based slots 1..3
using MAT3 = std::array<std::array<double, 4>, 4>;  // 1-based [row][column]

// y = a*x for 6 x 6 a (1-based), and c = a*b.
void MAT6_MUL(const MAT6& a, const VEC6& x, VEC6& y);
void MAT6_MUL(const MAT6& a, const MAT6& b, MAT6& c);

// Length of the vector (a, b), bit for bit the C library's hypot, which a
// pile solution calls at every node of every iteration. In the range of
// lengths a pile meets (larger component within 2^-511 .. 2^511) it runs the
// same corrected square root inline: sqrt(a^2 + b^2) with one correction
// of its rounding error; a component that is zero gives the exact |a| or
// |b|, as hypot(x, +-0) = fabs(x) by definition. Anything else (infinities,
// NaN, extreme scales) goes to std::hypot. A test compares the two on a
// table of random pairs over the whole range.
//
// Two nonzero components of like size inside the range (the usual case)
// are told apart by three comparisons and go straight to the square root;
// every other pair takes the checks in turn.
namespace vector_length_detail {
inline double corrected_sqrt(double ax, double ay) {  // ax >= ay > 0, both finite
  double h = std::sqrt(ax * ax + ay * ay);
  double t1, t2;
  if (h <= 2.0 * ay) {
    const double delta = h - ay;
    t1 = ax * (2.0 * delta - ax);
    t2 = (delta - 2.0 * (ax - ay)) * delta;
  } else {
    const double delta = h - ax;
    t1 = 2.0 * delta * (ax - 2.0 * ay);
    t2 = (4.0 * delta - ay) * ay + delta * delta;
  }
  h -= (t1 + t2) / (2.0 * h);
  return h;
}
}  // namespace vector_length_detail

inline double VECTOR_LENGTH(double a, double b) {
  const double x = std::fabs(a), y = std::fabs(b);
  const double ax = x < y ? y : x;  // larger
  const double ay = x < y ? x : y;  // smaller
  // Neither is zero (ay >= 2^-511), no NaN or infinity, ay not negligible.
  if (ay >= 0x1p-511 && ax <= 0x1p+511 && ay > ax * 0x1p-54) return vector_length_detail::corrected_sqrt(ax, ay);
  if (b == 0.0) return std::fabs(a);
  if (a == 0.0) return std::fabs(b);
  if (!(ax <= 0x1p+511) || !(ay >= 0x1p-511)) return std::hypot(a, b);
  if (ay <= ax * 0x1p-54) return ax + ay;
  return vector_length_detail::corrected_sqrt(ax, ay);
}

}  // namespace kestra
