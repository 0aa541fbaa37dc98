/*
 * Products of a 1-based 6 x 6 matrix with a vector or a matrix; slot 0 is never read and stays
 * zero in the result.
 */
#include "base/kinematics.h"

namespace kestra {

void MAT6_MUL(const MAT6& a, const VEC6& x, VEC6& y) {
  VEC6 r{};
  for (int i = 1; i <= 6; ++i) {
    double s = 0.0;
    for (int k = 1; k <= 6; ++k) s += a[i][k] * x[k];
    r[i] = s;
  }
  // Assigned only after the loop, so y may be the same array as x.
  y = r;
}

void MAT6_MUL(const MAT6& a, const MAT6& b, MAT6& c) {
  MAT6 r{};
  for (int i = 1; i <= 6; ++i)
    for (int j = 1; j <= 6; ++j) {
      double s = 0.0;
      for (int k = 1; k <= 6; ++k) s += a[i][k] * b[k][j];
      r[i][j] = s;
    }
  // Likewise c may be a or b.
  c = r;
}

}  // namespace kestra
