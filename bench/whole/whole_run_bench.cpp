// Whole-run benchmarks: generated decks analysed end to end through the
// engine (read, analyse, write every run file), as the command-line program
// runs them.
//
//   WholeRun3D/1, /64      3D groups of 1 and 64 vertical piles
//   WholeRun2D/1000        2D deck of 1,000 rows
//   WholeRun3D/2000        opt-in: only when --benchmark_filter names it
//
// Counters of a whole run (two load cases and one combination = 3 analyses):
//   s_per_pile_analysis      wall time / (piles x analyses)
//   cpu_s_per_pile_analysis  CPU time of the process / (piles x analyses)
//   node_evals_per_cpu_s     p-y node evaluations / CPU time
//   preparations             node curves prepared from the soil properties
//   floor_ratio              CPU time / floor time
// CPU time, because the wall time of a shared machine carries the load of
// the other processes (with several engine threads, compare wall times).
//
// The floor is the time the same algorithm would need if every node curve
// were prepared once and nothing were written:
//   floor = node evaluations x t_node + plane solves x t_plane
// where the counts are those of the run (the p-y work counters; a 3D pile
// iteration solves two planes, a 2D one plane) and, measured once here on
// pile 1 of the same deck (CPU time),
//   t_node   p(y) and the secant modulus of one prepared node curve
//            (deflections cycled through 1e-5 .. 1e-2 m),
//   t_plane  one elimination, back substitution and closure test of a
//            100-increment plane.
//
//   kestra_whole_bench --write-deck 3d|2d N FILE   writes a generated deck
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "decks.h"
#include "engine/ikestra.h"
#include "engine/run.h"
#include "pile/llp_core.h"
#include "soil/pile_work.h"
#include "soil/section_value.h"
#include "soil/py_models.h"

namespace fs = std::filesystem;
using namespace kestra;

namespace {

constexpr int ANALYSES = 3;  // two load cases and one combination

void write_text(const fs::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

// A scratch folder holding the deck and Names.dat of a run.
fs::path prepare_folder(const std::string& name, const std::string& deck) {
  const fs::path dir = fs::temp_directory_path() / ("kestra-whole-" + name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  write_text(dir / "deck.dat", deck);
  std::string names = "BENCH\nunused\nunused\n0\ndeck.dat\n";
  for (const char* n : {"r.out", "r.sum", "r.plt", "r.run", "r.cas", "r.tab", "r.prg", "r.atc", "r.fl1", "r.fl2",
                        "r.ext", "r.stp", "r.pst", "r.fst", "r.fwn", "r.itr", "r.tzc", "r.crv", "r.nod", "r.ssc"})
    names += std::string(n) + "\n";
  write_text(dir / "Names.dat", names);
  return dir;
}

// Runs the deck in dir on run; returns the engine's status.
int run_in(RUN& run, const fs::path& dir) {
  const fs::path old = fs::current_path();
  fs::current_path(dir);
  const int st = RUN_IKESTRA(run, OPTION_ANALYSE);
  fs::current_path(old);
  return st;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// CPU time of the process: on a shared machine the wall time of a run
// carries the other processes' load, its CPU time does not.
double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1.0e-9 * double(t.tv_nsec);
}

// The floor's unit times, measured on pile 1 of a run of the 1-pile deck.
struct FLOOR_TIMES {
  double t_node = 0.0, t_plane = 0.0;
};

FLOOR_TIMES measure_floor() {
  static FLOOR_TIMES cached;
  if (cached.t_node > 0.0) return cached;
  auto run = std::make_unique<RUN>();
  const fs::path dir = prepare_folder("floor", kestra_bench::group3d_deck(1));
  if (run_in(*run, dir) != ST_OK) return cached;
  STORE& s = run->store;
  auto w = std::make_unique<PILE_WORK>();
  llp::LAYOUT_NODES(*run, *w, 1);
  s.py.PY_PHASE = 0;
  s.py.PY_TABULATE = false;

  // Each node's curve prepared once, the layers walked from the head.
  std::vector<PY_CURVE> curves;
  for (int k = 1; k <= s.soil.NL; ++k) {
    const int model = PY_MODEL_OF(s.soil.SOIL_MODEL[k]);
    for (int j = w->NFIRST[k]; j >= 1 && j <= w->NLAST[k] && j <= w->N + 1; ++j) {
      PY_NODE n;
      n.k = k;
      n.j = j;
      n.first = j == w->NFIRST[k];
      n.last = j == w->NLAST[k];
      n.x = w->X[NODE(j - 1)];
      n.g = s.piles.GROUND[1];
      n.v = s.piles.PILE_X[1];
      n.zt = n.x - n.g - n.v;
      n.h = w->h;
      n.top = s.soil.LAYER_TOP[k];
      n.bottom = s.soil.LAYER_BOTTOM[k];
      n.b = SECTION_WIDTH(s, w->property, n.v, n.x);
      if (n.zt < 1.0e-6) continue;
      PY_CURVE c;
      c.model = model;
      c.b = n.b;
      c.zt = n.zt;
      int st = ST_OK;
      switch (model) {
        case PY_SOFT_CLAY: st = PREPARE_SOFT_CLAY(*run, *w, n, c); break;
        case PY_STIFF_CLAY_NO_WATER: st = PREPARE_STIFF_CLAY_NO_WATER(*run, *w, n, c); break;
        case PY_API_SAND: st = PREPARE_API_SAND(*run, *w, n, c); break;
        default: st = ST_INTERNAL;
      }
      if (st == ST_OK) curves.push_back(c);
    }
  }
  if (curves.empty()) return cached;
  double ys[16];
  for (int i = 0; i < 16; ++i) ys[i] = 1.0e-5 * std::pow(10.0, 3.0 * i / 15.0);
  double sink = 0.0;
  const int reps = 20000;
  double t0 = cpu_seconds();
  for (int r = 0; r < reps; ++r)
    for (std::size_t i = 0; i < curves.size(); ++i) {
      const double y = ys[(r + i) & 15];
      const double p = PY_CURVE_P(curves[i], y);
      sink += p / y;
    }
  benchmark::DoNotOptimize(sink);
  cached.t_node = (cpu_seconds() - t0) / (double(reps) * double(curves.size()));

  // One plane of the pile: rigidities, soil moduli of the curves, a fixed head.
  LLP_PLANE& p = w->PLANE_Y;
  llp::SECTION_RIGIDITIES(s, *w, p, 0);
  for (int m = 0; m <= w->N; ++m) w->ESOIL[NODE(m)] = 1.0e4 * (1.0 + m);
  const int solves = 20000;
  t0 = cpu_seconds();
  for (int r = 0; r < solves; ++r) {
    llp::HEAD_ROWS(p, llp::FIX, 0.01 * (1 + (r & 7)), 0.0, 0.0, w->h, -1.0);
    llp::ELIMINATE(p, w->ESOIL, w->N, w->h);
    llp::SOLVE_BACK(p, w->Y, w->N, w->h);
    benchmark::DoNotOptimize(llp::CLOSED(p, w->Y, w->N, 1.0e-5));
  }
  cached.t_plane = (cpu_seconds() - t0) / solves;
  return cached;
}

void whole_run(benchmark::State& state, bool three_d) {
  const int n = static_cast<int>(state.range(0));
  const std::string deck = three_d ? kestra_bench::group3d_deck(n) : kestra_bench::rows2d_deck(n);
  const fs::path dir = prepare_folder((three_d ? "3d-" : "2d-") + std::to_string(n), deck);
  const FLOOR_TIMES floor = measure_floor();
  auto run = std::make_unique<RUN>();
  double wall = 0.0, cpu = 0.0, floor_time = 0.0;
  long long nodes = 0, preparations = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = cpu_seconds();
    const int st = run_in(*run, dir);
    wall += seconds_since(t0);
    cpu += cpu_seconds() - c0;
    if (st != ST_OK) {
      state.SkipWithError(("the run ended with status " + std::to_string(st)).c_str());
      break;
    }
    const PY_WORK_COUNTS c = PY_COUNTS_TOTAL(run->py_curves);
    nodes += c.nodes;
    preparations += c.preparations;
    floor_time += double(c.nodes) * floor.t_node + double(c.calls) * (three_d ? 2 : 1) * floor.t_plane;
  }
  const double iters = double(state.iterations() > 0 ? state.iterations() : 1);
  state.counters["piles"] = n;
  state.counters["s_per_pile_analysis"] = wall / iters / (double(n) * ANALYSES);
  state.counters["cpu_s_per_pile_analysis"] = cpu / iters / (double(n) * ANALYSES);
  state.counters["node_evals_per_cpu_s"] = cpu > 0.0 ? double(nodes) / cpu : 0.0;
  state.counters["preparations"] = double(preparations) / iters;
  state.counters["floor_ratio"] = floor_time > 0.0 ? cpu / floor_time : 0.0;
  state.counters["t_node_ns"] = floor.t_node * 1e9;
  state.counters["t_plane_us"] = floor.t_plane * 1e6;
  std::error_code ec;
  fs::remove_all(dir, ec);
}

void BM_WholeRun3D(benchmark::State& state) { whole_run(state, true); }
void BM_WholeRun2D(benchmark::State& state) { whole_run(state, false); }

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--write-deck") == 0) {
    const int n = std::atoi(argv[3]);
    if (n < 1 || n > MAX_PILES) {
      std::fprintf(stderr, "kestra_whole_bench: N must be 1 to %d\n", MAX_PILES);
      return 2;
    }
    const bool three_d = std::strcmp(argv[2], "3d") == 0;
    if (!three_d && std::strcmp(argv[2], "2d") != 0) {
      std::fprintf(stderr, "kestra_whole_bench: the deck kind is 3d or 2d\n");
      return 2;
    }
    std::ofstream out(argv[4], std::ios::binary | std::ios::trunc);
    out << (three_d ? kestra_bench::group3d_deck(n) : kestra_bench::rows2d_deck(n));
    return out ? 0 : 1;
  }
  // The 2,000-pile run takes long: registered only when a filter names it.
  bool large = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_filter=", 19) == 0 && std::strstr(argv[i], "2000")) large = true;
  auto* b3 = benchmark::RegisterBenchmark("WholeRun3D", BM_WholeRun3D)->Arg(1)->Arg(64);
  if (large) b3->Arg(2000);
  b3->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("WholeRun2D", BM_WholeRun2D)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
