// Cost of the number writers: a piecewise real field (WRITE_REAL) directly
// and through a format text built for the value (the way it was written
// before the direct path), and a whole table row through WRITE_F, to an open
// file and to none.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/writers.h"

using namespace kestra;

namespace {

// Values of the magnitudes a report holds: deflections, forces, moments.
std::vector<double> sample_values() {
  std::vector<double> v;
  double x = 1.234567e-6;
  for (int i = 0; i < 256; ++i) {
    v.push_back(i % 3 == 0 ? -x : x);
    x *= 1.37;
    if (x > 1.0e8) x = 3.21e-7;
  }
  return v;
}

struct NULL_FILE {
  FILE* f = std::fopen("/dev/null", "w");
  ~NULL_FILE() {
    if (f) std::fclose(f);
  }
};

// WRITE_REAL of the values in turn with width w and d digits.
void write_reals(benchmark::State& state, const std::vector<double>& v, int w, int d) {
  NULL_FILE out;
  size_t i = 0;
  for (auto _ : state) {
    WRITE_REAL(out.f, w, d, v[i++ & 255]);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_WriteReal(benchmark::State& state) { write_reals(state, sample_values(), 12, 4); }
BENCHMARK(BM_WriteReal);

// The columns of a pile results table: (17, 8) fields of values from zero
// and tiny residues to large forces, fixed and exponent forms mixed.
void BM_WriteRealTableColumn(benchmark::State& state) {
  std::vector<double> v = sample_values();
  for (size_t k = 0; k < v.size(); k += 7) v[k] = 0.0;
  for (size_t k = 3; k < v.size(); k += 11) v[k] *= 1.0e-20;
  write_reals(state, v, 17, 8);
}
BENCHMARK(BM_WriteRealTableColumn);

// The same field through a format text made for the value and interpreted.
void BM_WriteRealViaFormatText(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  NULL_FILE out;
  size_t i = 0;
  for (auto _ : state) {
    const double x = v[i++ & 255];
    char choice[24];
    const std::string_view c = WRITE_REAL_FORMAT(12, 4, x, choice);
    char fmt[48];
    const int n = std::snprintf(fmt, sizeof fmt, c[0] == '1' ? "(1P,1%.*s,\\)" : "(1%.*s,\\)",
                                static_cast<int>(c.size() - (c[0] == '1' ? 2 : 0)), c.data() + (c[0] == '1' ? 2 : 0));
    const FARG arg(x);
    WRITE_FV(out.f, std::string_view(fmt, static_cast<size_t>(n)), std::span<const FARG>(&arg, 1));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteRealViaFormatText);

// A table row of a node and six reals; items are numbers.
void BM_WriteFRow(benchmark::State& state) {
  const std::vector<double> v = sample_values();
  NULL_FILE out;
  FILE* f = state.range(0) ? out.f : nullptr;
  size_t i = 0;
  for (auto _ : state) {
    const size_t k = i++ & 127;
    WRITE_F(f, "(5X,I5,2X,1P,6(G12.5,2X))", static_cast<int>(k), v[k], v[k + 1], v[k + 2], v[k + 3], v[k + 4],
            v[k + 5]);
  }
  state.SetItemsProcessed(state.iterations() * 7);
}
BENCHMARK(BM_WriteFRow)->Arg(1)->Arg(0)->ArgName("open");

}  // namespace
