// Generated decks of the whole-run benchmarks: a 3D group of N vertical
// drilled shafts on a rigid cap, and a 2D deck of N rows of one vertical
// pile each. Both stand in soft clay over stiff clay over sand by the API
// criteria, have 100 increments per pile and carry two load cases and one
// combination, with the loads scaled to the number of piles so that every
// pile works as hard whatever N.
#pragma once

#include <cmath>
#include <sstream>
#include <string>

namespace kestra_bench {

// Three layers (SI: kN, m, kPa): soft clay 0-5 m, stiff clay without free
// water 5-12 m, sand by the API criteria 12-40 m.
inline void soil_layers(std::ostringstream& d) {
  d << "SOIL LAYERS\n3\n"
       "1 1\n0.0 5.0\n2 9\n"
       "6.0 18.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n"
       "6.0 25.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n"
       "2 3\n5.0 12.0\n2 9\n"
       "9.0 80.0 0.0 0.0 0.0 0.007 0.0 0.0 0.0\n"
       "9.0 110.0 0.0 0.0 0.0 0.005 0.0 0.0 0.0\n"
       "3 8\n12.0 40.0\n2 9\n"
       "10.0 0.0 36.0 30000.0 0.0 0.0 0.0 0.0 0.0\n"
       "10.5 0.0 38.0 35000.0 0.0 0.0 0.0 0.0 0.0\n";
}

// One 1.2 m drilled shaft, 24 m in 100 increments.
inline void shaft_property(std::ostringstream& d) {
  d << "PILE PROPERTIES\n1\n1 1\n100 24.0 2\n0.0 24.0 1 2.8E7 0 0\n"
       "PILE CROSS SECTIONS\n1\n1 1 0\n'DRILLED SHAFT D = 1.2 M'\n"
       "1.2 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
       "1.17E7 1.131 0.1018 0.1018 0.0 2.38E6 5200.0 3100.0 0.0 0\n";
}

inline const char* const ALL_ONES = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";

// A 3D group of n vertical piles at 3 m centres in a near-square pattern
// about the cap origin, fixed to the cap.
inline std::string group3d_deck(int n) {
  const int cols = static_cast<int>(std::ceil(std::sqrt(double(n))));
  const int rows = (n + cols - 1) / cols;
  const double s = 3.0;
  std::ostringstream d;
  d.precision(10);
  d << "BENCHMARK GROUP OF " << n << " VERTICAL DRILLED SHAFTS\nGENERATED DECK (SI UNITS: KN, M)\n"
    << "CONTROL PARAMETERS\n2 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    << "PILE CAP\n" << cols * s + 1.5 << " " << rows * s + 1.5 << " 1.8\n"
    << "LOAD CASES\n2 0 0 0 0\n"
    << "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nSERVICE\n0 0 0 0 0 0 0\n2 10 1.0 0 0.0 0.0 0 0\n0\n"
    << ALL_ONES << "1\n"
    << 1500.0 * n << " " << 75.0 * n << " 0.0 " << 25.0 * n << " 0.0 0.0 0.0 0.0 0.0\n0\n0\n"
    << "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nIMPACT\n3 0 0 0 0 0 0\n1 1 1.0 0 0.0 0.0 0 0\n0\n"
    << ALL_ONES << "2\n"
    << 1200.0 * n << " 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
    << "0.0 0.0 0.0 " << 150.0 * n << " 0.0 0.0 -3.0 0.0 0.0\n0\n0\n"
    << "LOAD COMBINATIONS\n1 0 0 0 0\n0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nSTRENGTH\n"
    << "0.9 0.9 2\n2 10 0 0.0 0.0 0 0\n0\n" << ALL_ONES << "1\n1 1.4\n"
    << "DISTRIBUTED LOAD SETS\n0\n"
    << "ARRANGEMENT OF PILE GROUPS\n" << n << "\n";
  for (int i = 0; i < n; ++i) {
    const double y = (i % cols - 0.5 * (cols - 1)) * s, z = (i / cols - 0.5 * (rows - 1)) * s;
    d << "2 2 1 0 0 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 " << y << " " << z << " 0.0 90.0 0.0\n";
  }
  shaft_property(d);
  soil_layers(d);
  return d.str();
}

// A 2D deck of n rows of one vertical pile each, 3 m apart.
inline std::string rows2d_deck(int n) {
  const double s = 3.0;
  std::ostringstream d;
  d.precision(10);
  d << "BENCHMARK " << n << " ROWS OF ONE VERTICAL DRILLED SHAFT\nGENERATED DECK (SI UNITS: KN, M)\n"
    << "CONTROL PARAMETERS\n2 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    << "PILE CAP\n" << n * s + 1.5 << " 0.0 1.8\n"
    << "LOAD CASES\n2 0 0 0 0\n"
    << "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nSERVICE\n0 0 0 0 0 0 0\n2 10 1.0 0 0.0 0.0 0 0\n0\n"
    << ALL_ONES << "1\n" << 1500.0 * n << " " << 75.0 * n << " 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n"
    << "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nIMPACT\n3 0 0 0 0 0 0\n1 1 1.0 0 0.0 0.0 0 0\n0\n"
    << ALL_ONES << "1\n" << 1200.0 * n << " " << 150.0 * n << " " << -450.0 * n
    << " 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n"
    << "LOAD COMBINATIONS\n1 0 0 0 0\n0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nSTRENGTH\n"
    << "0.9 0.9 2\n2 10 0 0.0 0.0 0 0\n0\n" << ALL_ONES << "1\n1 1.4\n"
    << "DISTRIBUTED LOAD SETS\n0\n"
    << "ARRANGEMENT OF PILE GROUPS\n" << n << "\n";
  for (int i = 0; i < n; ++i)
    d << "2 1 1 0 0 0\n0.0 " << s << " 1.0 1.0 1.0\n0.0 " << (i - 0.5 * (n - 1)) * s << " 0.0 0.0\n";
  shaft_property(d);
  soil_layers(d);
  return d.str();
}

}  // namespace kestra_bench
