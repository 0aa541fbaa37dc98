// Equilibrium of a whole run, read back from its results table file.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/run.h"
#include "group/pile_head.h"

namespace kestra_test {

// Every analysis printed in a results table file: the printed pile-head
// forces in global axes, carried to the origin and summed with the
// multiplicities, balance the printed equivalent load to within rel times
// its largest component. Returns the number of analyses checked.
inline int check_equilibrium(kestra::RUN& run, const std::string& table, double rel) {
  const kestra::PILE_DATA& p = run.store.piles;
  std::istringstream in(table);
  std::string line;
  int analyses = 0;
  kestra::VEC6 load{}, sum{};
  bool open = false;
  auto check = [&] {
    if (!open) return;
    ++analyses;
    double scale = 1.0;
    for (int k = 1; k <= 6; ++k) scale = std::max(scale, std::fabs(load[k]));
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(sum[k], load[k], rel * scale) << "analysis " << analyses << ", slot " << k;
  };
  while (std::getline(in, line)) {
    if (line == "* EQUIVALENT CONC. LOAD AT ORIGIN *") {
      check();
      std::getline(in, line);
      std::istringstream v(line);
      for (int k = 1; k <= 6; ++k) v >> load[k];
      sum = kestra::VEC6{};
      open = true;
    } else if (line.rfind("* PILE GROUP *", 0) == 0) {
      const int g = std::stoi(line.substr(14));
      std::getline(in, line);
      std::getline(in, line);
      std::istringstream v(line);
      kestra::VEC6 disp, force, moved;
      for (int k = 1; k <= 6; ++k) v >> disp[k];
      for (int k = 1; k <= 6; ++k) v >> force[k];
      kestra::PILE_TRANSFORM(run, g);
      kestra::MAT6_MUL(run.store.an.A, force, moved);
      for (int k = 1; k <= 6; ++k) sum[k] += p.MULTIPLICITY[g] * moved[k];
    }
  }
  check();
  return analyses;
}

}  // namespace kestra_test
