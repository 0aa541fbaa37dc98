// Small fixed vectors and matrices of the cap and pile-head kinematics,
// 1-based like the tables of the model (entry 0 unused): six cap slots are
// 1..3 displacement (force) X, Y, Z and 4..6 rotation (moment) about X, Y, Z;
// the three slots of a 2D cap are axial, lateral and rotation.
#pragma once

#include <array>

namespace kestra {

using VEC6 = std::array<double, 7>;                // 1-based slots 1..6
using MAT6 = std::array<std::array<double, 7>, 7>;  // 1-based [row][column]
using VEC3 = std::array<double, 4>;                 // 1-based slots 1..3
using MAT3 = std::array<std::array<double, 4>, 4>;  // 1-based [row][column]

// y = a*x for 6 x 6 a (1-based), and c = a*b.
void MAT6_MUL(const MAT6& a, const VEC6& x, VEC6& y);
void MAT6_MUL(const MAT6& a, const MAT6& b, MAT6& c);

}  // namespace kestra
