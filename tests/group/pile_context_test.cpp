// Pile evaluations on their own contexts, and the pile solutions of a cap
// iteration on a pool of threads: a context's evaluation writes nothing of
// the run, two contexts do not disturb each other, and whole runs give the
// same files for any number of threads.
#include "group/pile_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "group/cap_solve_2d.h"
#include "group/pile_head.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

using kestra_test::ENV_SCOPE;

// A deck of many piles on generated curves, from the bundled pier: piles on
// a grid, their heads at three heights above the ground, every fifth one
// battered; shafts of two widths reaching a weak rock under soft clay, and
// short ones in the clay alone. The rock leaves a small-deflection
// threshold of its pile's width that the short piles after it take over, so
// that what a pile gives depends on what the pile before it left.
std::string many_pile_deck(int rows, int cols) {
  const std::string pier = kestra_test::read_file(kestra_test::source_path("examples/pier3d.dat"));
  const std::size_t a = pier.find("ARRANGEMENT OF PILE GROUPS");
  std::string deck = pier.substr(0, a) + "ARRANGEMENT OF PILE GROUPS\n" + std::to_string(rows * cols) + "\n";
  int n = 0;
  for (int r = 0; r < rows; ++r)
    for (int k = 0; k < cols; ++k, ++n) {
      const int property = n % 3 + 1;
      const double ground = 0.5 * (n % 4 == 1 ? 2 : n % 2);
      const double beta = n % 5 == 0 ? 80.0 : 90.0;
      char line[160];
      std::snprintf(line, sizeof line, "2 2 %d 0 0 0 0 0\n0.0 0.0 1.0 1.0 1.0 1.0 1.0\n0.0 %.2f %.2f 0.0 %.1f %.2f\n",
                    property, -1.5 * (cols - 1) + 3.0 * k, -1.5 * (rows - 1) + 3.0 * r, beta, ground);
      deck += line;
    }
  deck +=
      "PILE PROPERTIES\n3\n"
      "1 1\n24 24.0 2\n0.0 24.0 1 2.8E7 0 0\n"
      "2 1\n20 20.0 2\n0.0 20.0 2 2.8E7 0 0\n"
      "3 1\n6 3.0 2\n0.0 3.0 1 2.8E7 0 0\n"
      "PILE CROSS SECTIONS\n2\n"
      "1 1 0\n'DRILLED SHAFT D = 1.2 M'\n1.2 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "1.17E7 1.131 0.1018 0.1018 0.0 2.38E6 5200.0 3100.0 0.0 0\n"
      "2 1 0\n'DRILLED SHAFT D = 0.8 M'\n0.8 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n"
      "1.17E7 0.503 0.0201 0.0201 0.0 1.06E6 1540.0 1380.0 0.0 0\n"
      "SOIL LAYERS\n2\n"
      "1 1\n0.0 5.0\n2 9\n6.0 18.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n6.0 25.0 0.0 0.0 0.0 0.02 0.0 0.0 0.0\n"
      "2 9\n5.0 40.0\n2 9\n12.0 5000.0 0.0 0.0 1.0E6 0.0005 50.0 0.0 0.0\n"
      "12.0 6000.0 0.0 0.0 1.2E6 0.0005 60.0 0.0 0.0\n";
  return deck;
}

// A 2D deck of rows on generated curves in the soil of the deck above: rows
// of one or two piles of the same three properties, every fifth battered
// one way and every seventh the other, their heads at three heights above
// the ground, the last row's head below it under an embedded cap (whose
// passive force reads the working arrays of the last row); two load cases
// and a combination.
std::string many_row_deck(int n) {
  std::string deck =
      "MANY ROWS ON GENERATED CURVES\nTEST DECK (SI UNITS: KN, M)\nCONTROL PARAMETERS\n"
      "2 2 1 0 0 0 0 0 0 0 0 0 0 0 0 0\nPILE CAP\n" +
      std::to_string(3 * n + 2) + ".0 3.0 1.5\nLOAD CASES\n2 0 0 0 0\n";
  const std::string ones = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n";
  char line[200];
  std::snprintf(line, sizeof line, "%.1f %.1f %.1f 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n", 900.0 * n, 60.0 * n,
                -150.0 * n);
  deck += "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 0.5 0.01\nSERVICE\n0 0 0 0 0 0 0\n2 10 1.0 0 0.0 0.0 0 0\n0\n" +
          ones + "1\n" + line;
  std::snprintf(line, sizeof line, "%.1f %.1f %.1f 0.0 0.0 0.0 0.0 0.0 0.0\n0\n0\n", 700.0 * n, 110.0 * n,
                -300.0 * n);
  deck += "0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nIMPACT\n3 0 0 0 0 0 0\n1 1 1.0 0 0.0 0.0 0 0\n0\n" + ones +
          "1\n" + line;
  deck += "LOAD COMBINATIONS\n1 0 0 0 0\n0 0 0 1 1 100 100\n1.0E-5 1.0E-5 1.0 0.01\nSTRENGTH\n0.9 0.9 2\n"
          "2 10 0 0.0 0.0 0 0\n0\n" +
          ones + "1\n1 1.4\nDISTRIBUTED LOAD SETS\n0\nARRANGEMENT OF PILE GROUPS\n" + std::to_string(n) + "\n";
  for (int i = 0; i < n; ++i) {
    const double ground = i == n - 1 ? -1.0 : 0.5 * (i % 4 == 1 ? 2 : i % 2);
    const double batter = i % 5 == 0 ? -10.0 : i % 7 == 0 ? 10.0 : 0.0;
    std::snprintf(line, sizeof line, "2 %d %d 0 0 0\n0.0 3.0 1.0 1.0 1.0\n0.0 %.2f %.1f %.2f\n", 1 + i % 2,
                  i % 3 + 1, 3.0 * i - 1.5 * (n - 1), batter, ground);
    deck += line;
  }
  const std::string piles = many_pile_deck(1, 1);
  std::string tail = piles.substr(piles.find("PILE PROPERTIES"));
  // The soil from 2 m above the ground line, so that the cap is embedded.
  tail.replace(tail.find("1 1\n0.0 5.0"), 11, "1 1\n-2.0 5.0");
  return deck + tail;
}

std::tm fixed_clock() {
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  return clock;
}

// Runs a deck in a fresh directory with KESTRA_THREADS set to threads.
struct DECK_RUN {
  std::unique_ptr<RUN> run = std::make_unique<RUN>();
  fs::path dir;
  int status = -1;
};
DECK_RUN run_deck(const std::string& name, const std::string& deck, const char* threads) {
  DECK_RUN r;
  r.dir = kestra_test::scratch_dir(name);
  kestra_test::write_names(r.dir);
  kestra_test::write_file(r.dir / "deck.dat", deck);
  const ENV_SCOPE env("KESTRA_THREADS", threads);
  const std::tm clock = fixed_clock();
  r.status = kestra_test::in_directory(r.dir, [&] { return RUN_IKESTRA(*r.run, OPTION_ANALYSE, &clock); });
  return r;
}

// Every file of a run directory by name, its run folder replaced.
std::map<std::string, std::string> files_of(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string text = kestra_test::read_file(e.path());
    for (std::size_t at; (at = text.find(dir.string())) != std::string::npos;)
      text.replace(at, dir.string().size(), "<DIR>");
    out[e.path().filename().string()] = text;
  }
  return out;
}

void expect_same_files(const fs::path& a, const fs::path& b) {
  const auto fa = files_of(a), fb = files_of(b);
  ASSERT_EQ(fa.size(), fb.size());
  for (const auto& [name, text] : fa) {
    const auto it = fb.find(name);
    ASSERT_NE(it, fb.end()) << name;
    if (text == it->second) continue;
    std::size_t at = 0;
    while (at < text.size() && at < it->second.size() && text[at] == it->second[at]) ++at;
    ADD_FAILURE() << name << " differs at byte " << at << ": \"" << text.substr(at > 80 ? at - 80 : 0, 160)
                  << "\" against \"" << it->second.substr(at > 80 ? at - 80 : 0, 160) << "\"";
  }
}

bool same_bits(const VEC6& a, const VEC6& b) { return std::memcmp(a.data(), b.data(), sizeof a) == 0; }

// The run of the many-pile deck on one thread, its store kept for the
// evaluations below (files closed: messages of an evaluation go to no file).
struct LOADED {
  DECK_RUN r;
  // A directory of its own: tests run in parallel processes, and one test
  // may hold two models.
  explicit LOADED(const std::string& deck = many_pile_deck(3, 4)) : r(run_deck(own_dir_name(), deck, "1")) {}
  static std::string own_dir_name() {
    static int count = 0;
    return std::string("pile_context_model_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
           "_" + std::to_string(++count);
  }
  RUN& run() { return *r.run; }
};

// One evaluation of pile i at u on a context seeded from the store.
struct EVALUATION {
  int status = -1;
  VEC6 F{};
  PILE_WORK work;
  PY_CARRY carry;
  std::array<double, LAYER_TABLE + 2> heq{};
};
EVALUATION fresh(RUN& run, int i, const VEC6& u) {
  auto ctx = std::make_unique<PILE_CONTEXT>();
  PILE_CONTEXT_SEED(run, *ctx, i, run.store.py, run.store.rw.PI);
  EVALUATION e;
  e.status = PILE_EVALUATE(run, *ctx, i, u, e.F);
  e.work = ctx->work;
  e.carry = ctx->running.carry;
  e.heq = ctx->running.HEQ;
  return e;
}

}  // namespace

TEST(PileThreads, ThreadCountsAreWholeNumbersInRange) {
  struct CASE {
    const char* text;
    bool ok;
    int threads;  // 0: the machine's count
  };
  const CASE cases[] = {{"1", true, 1},        {"2", true, 2},      {"256", true, 256}, {"0016", true, 16},
                        {nullptr, true, 0},    {"", true, 0},       {"0", false, 0},    {"257", false, 0},
                        {"-1", false, 0},      {"+2", false, 0},    {"1.5", false, 0},  {" 2", false, 0},
                        {"2 ", false, 0},      {"abc", false, 0},   {"4x", false, 0},   {"99999999999999999999", false, 0}};
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(unset)");
    int threads = -1;
    std::string why;
    ASSERT_EQ(PARSE_PILE_THREADS(c.text, threads, why), c.ok);
    if (!c.ok) {
      EXPECT_NE(why.find("whole number from 1 to 256"), std::string::npos) << why;
      EXPECT_NE(why.find(std::string("\"") + c.text + "\""), std::string::npos) << why;
      continue;
    }
    EXPECT_TRUE(why.empty());
    if (c.threads > 0)
      EXPECT_EQ(threads, c.threads);
    else
      EXPECT_GE(threads, 1);
  }
}

TEST(PileThreads, BadEnvironmentValueEndsTheRunWithItsMessage) {
  const DECK_RUN r = run_deck("pile_threads_bad_env",
                              kestra_test::read_file(kestra_test::source_path("tests/group/data/springs3d.dat")), "two");
  EXPECT_EQ(r.status, ST_BAD_OPTION);
  for (const char* file : {"r.out", "r.run"}) {
    const std::string text = kestra_test::read_file(r.dir / file);
    EXPECT_NE(text.find("KESTRA_THREADS: the number of threads must be a whole number from 1 to 256, not \"two\""),
              std::string::npos)
        << file;
    EXPECT_EQ(text.find("COMPUTATION RESULTS"), std::string::npos) << file;
  }
}

// With the difference tangent, the bundled examples (two threads: the
// command-line test), a deck of 40 piles and a 2D deck of 40 rows give the
// same bytes in every file on one, two and three threads; the many-pile and
// many-row decks did run side by side.
TEST(PileThreads, SameFilesForOneTwoAndThreeThreads) {
  const ENV_SCOPE tangent("KESTRA_TANGENT", "differences");
  struct DECK {
    std::string name, text;
  };
  std::vector<DECK> decks;
  for (const auto& e : fs::directory_iterator(kestra_test::source_path("examples")))
    if (e.path().extension() == ".dat")
      decks.push_back({e.path().stem().string(), kestra_test::read_file(e.path())});
  decks.push_back({"many_piles", many_pile_deck(5, 8)});
  decks.push_back({"many_rows", many_row_deck(40)});
  for (const DECK& d : decks) {
    SCOPED_TRACE(d.name);
    const DECK_RUN one = run_deck("pile_threads_" + d.name + "_1", d.text, "1");
    ASSERT_EQ(one.status, 0) << kestra_test::read_file(one.dir / "r.run");
    for (const char* threads : {"2", "3"}) {
      SCOPED_TRACE(threads);
      const bool big = d.name == "many_piles" || d.name == "many_rows";
      if (!big && std::string(threads) == "2") continue;
      const DECK_RUN many = run_deck("pile_threads_" + d.name + "_" + threads, d.text, threads);
      EXPECT_EQ(many.status, 0);
      expect_same_files(one.dir, many.dir);
      const PILE_POOL_COUNTS counts = PILE_POOL_COUNTS_OF(*many.run);
      EXPECT_EQ(counts.threads, std::atoi(threads));
      if (big) {
        EXPECT_GT(counts.side_by_side, 0);
      }
    }
  }
}

// With the consistent tangent (whose stiffness phase takes the tangents the
// resistance phase left), the pier, the deck of 40 piles and one of 72 give
// the same bytes in every file on one, two and three threads. The printing
// passes of both many-pile decks run in several blocks, each written while
// the threads solve the next, and the last one's blocks are full ones.
TEST(PileThreads, ConsistentTangentSameFilesForOneTwoAndThreeThreads) {
  const ENV_SCOPE tangent("KESTRA_TANGENT", "consistent");
  struct DECK {
    std::string name, text;
  };
  const DECK decks[] = {{"pier3d", kestra_test::read_file(kestra_test::source_path("examples/pier3d.dat"))},
                        {"many_piles", many_pile_deck(5, 8)},
                        {"more_piles_than_a_block", many_pile_deck(9, 8)}};
  static_assert(5 * 8 > 2 * PRINT_PASS_MIN_BLOCK && 9 * 8 > PRINT_PASS_BLOCK,
                "the printing passes of the many-pile decks span several blocks");
  for (const DECK& d : decks) {
    SCOPED_TRACE(d.name);
    const DECK_RUN one = run_deck("pile_threads_consistent_" + d.name + "_1", d.text, "1");
    ASSERT_EQ(one.status, 0) << kestra_test::read_file(one.dir / "r.run");
    EXPECT_EQ(one.run->pile_tangent, TANGENT_CONSISTENT);
    for (const char* threads : {"2", "3"}) {
      SCOPED_TRACE(threads);
      const DECK_RUN many = run_deck("pile_threads_consistent_" + d.name + "_" + threads, d.text, threads);
      EXPECT_EQ(many.status, 0);
      expect_same_files(one.dir, many.dir);
      if (d.name != "pier3d") {
        EXPECT_GT(PILE_POOL_COUNTS_OF(*many.run).side_by_side, 0);
      }
    }
  }
}

// Two piles' evaluations interleaved on two contexts give what each gives on
// a fresh context of its own, to the bit.
TEST(PileContext, InterleavedEvaluationsOnTwoContextsMatchFreshOnes) {
  LOADED m;
  ASSERT_EQ(m.r.status, 0);
  RUN& run = m.run();
  ASSERT_GE(run.store.piles.NPILES, 4);
  // Piles that differ: another height above the ground, another length.
  const int A = 1, B = 5;
  const VEC6 uA{0.0, 0.004, 0.01, -0.006, 1e-4, -2e-4, 3e-4};
  const VEC6 uA2{0.0, -0.002, 0.02, 0.003, 0.0, 5e-4, -1e-4};
  const VEC6 uB{0.0, 0.003, -0.015, 0.008, -2e-4, 1e-4, 2e-4};
  const EVALUATION a = fresh(run, A, uA), a2 = fresh(run, A, uA2), b = fresh(run, B, uB);
  ASSERT_EQ(a.status, 0);
  ASSERT_EQ(b.status, 0);
  EXPECT_FALSE(same_bits(a.F, b.F));

  auto c1 = std::make_unique<PILE_CONTEXT>(), c2 = std::make_unique<PILE_CONTEXT>();
  PILE_CONTEXT_SEED(run, *c1, A, run.store.py, run.store.rw.PI);
  PILE_CONTEXT_SEED(run, *c2, B, run.store.py, run.store.rw.PI);
  VEC6 F1, F2, F3;
  ASSERT_EQ(PILE_EVALUATE(run, *c1, A, uA, F1), 0);
  ASSERT_EQ(PILE_EVALUATE(run, *c2, B, uB, F2), 0);
  EXPECT_TRUE(same_bits(F1, a.F));
  EXPECT_TRUE(same_bits(F2, b.F));
  EXPECT_TRUE(SAME_CARRY(c2->running.carry, b.carry));
  EXPECT_EQ(c2->work.Y, b.work.Y);
  EXPECT_EQ(c2->work.ESOIL, b.work.ESOIL);
  // Pile A again on its context, at another displacement, after B ran on
  // the other one.
  PILE_CONTEXT_SEED(run, *c1, A, run.store.py, run.store.rw.PI);
  ASSERT_EQ(PILE_EVALUATE(run, *c1, A, uA2, F3), 0);
  EXPECT_TRUE(same_bits(F3, a2.F));
  EXPECT_EQ(c1->work.Y, a2.work.Y);
  EXPECT_EQ(c1->work.Z, a2.work.Z);
  EXPECT_EQ(c1->work.ESOIL, a2.work.ESOIL);
  EXPECT_EQ(c1->work.PLANE_Y.BMOM, a2.work.PLANE_Y.BMOM);
  EXPECT_TRUE(SAME_CARRY(c1->running.carry, a2.carry));
  EXPECT_EQ(c1->running.HEQ, a2.heq);
}

// An evaluation on a context leaves the store, the run's status and its
// files as they were, also when it records failure warnings and raises a
// fatal error: its messages, counts and status are in the context until
// its caller copies them.
TEST(PileContext, EvaluationWritesNothingOfTheRun) {
  LOADED m;
  ASSERT_EQ(m.r.status, 0);
  RUN& run = m.run();
  const STORE& s = run.store;
  auto bytes = [](const auto& v) {
    std::string b(sizeof v, '\0');
    std::memcpy(b.data(), &v, sizeof v);
    return b;
  };
  std::FILE* warnings = std::tmpfile();
  std::FILE* report = std::tmpfile();
  ASSERT_TRUE(warnings && report);
  run.files.fp[F_FAIL_WARNINGS] = warnings;
  run.files.fp[F_REPORT] = report;
  run.store.an.WARN_RECORDING = 1;

  const std::string py = bytes(s.py), rw = bytes(s.rw), an = bytes(s.an), piles = bytes(s.piles),
                    soil = bytes(s.soil), head = bytes(s.head);
  const int status = run.status, reported = run.reported_status;

  auto ctx = std::make_unique<PILE_CONTEXT>();
  MESSAGE_SEGMENT seg;
  VEC6 F;
  // Far beyond the load-settlement curve: a bearing failure warning.
  PILE_CONTEXT_SEED(run, *ctx, 2, s.py, s.rw.PI);
  MESSAGE_SEGMENT_BEGIN(ctx->sink(), seg);
  ASSERT_EQ(PILE_EVALUATE(run, *ctx, 2, VEC6{0.0, 50.0, 0.01, 0.0, 0.0, 0.0, 0.0}, F), 0);
  MESSAGE_SEGMENT_END(ctx->sink(), seg);
  EXPECT_EQ(ctx->N_FAIL_BEARING, 1);
  // A pile whose property has no increments: a fatal error of the layout.
  const int prop = run.store.piles.PILE_PROP[3];
  const int inc = run.store.piles.PROP[prop].INC;
  run.store.piles.PROP[prop].INC = 0;
  const std::string piles_broken = bytes(s.piles);
  MESSAGE_SEGMENT fatal_seg;
  PILE_CONTEXT_SEED(run, *ctx, 3, s.py, s.rw.PI);
  MESSAGE_SEGMENT_BEGIN(ctx->sink(), fatal_seg);
  EXPECT_EQ(PILE_EVALUATE(run, *ctx, 3, VEC6{0.0, 0.001, 0.0, 0.0, 0.0, 0.0, 0.0}, F), ST_BAD_PROPERTY);
  MESSAGE_SEGMENT_END(ctx->sink(), fatal_seg);

  EXPECT_EQ(bytes(s.py), py);
  EXPECT_EQ(bytes(s.rw), rw);
  EXPECT_EQ(bytes(s.an), an);
  EXPECT_EQ(bytes(s.piles), piles_broken);
  EXPECT_EQ(bytes(s.soil), soil);
  EXPECT_EQ(bytes(s.head), head);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.reported_status, reported);
  EXPECT_EQ(kestra_test::file_text(warnings), "");
  EXPECT_EQ(kestra_test::file_text(report), "");
  run.store.piles.PROP[prop].INC = inc;
  EXPECT_EQ(bytes(s.piles), piles);

  // The caller copies the messages in order and notes the code of the
  // fatal message.
  ASSERT_EQ(COPY_SINK_SEGMENT(run, ctx->sink(), seg), 0);
  ASSERT_EQ(COPY_SINK_SEGMENT(run, ctx->sink(), fatal_seg), 0);
  EXPECT_NE(kestra_test::file_text(warnings).find("APPARENT FAILURE IN BEARING"), std::string::npos);
  const std::string rep = kestra_test::file_text(report);
  EXPECT_NE(rep.find("*** ERROR: PILE GROUP 3 HAS NO PILE PROPERTY"), std::string::npos) << rep;
  EXPECT_EQ(run.status, status);  // the returned status is the channel; the entry point stores it
  EXPECT_EQ(run.reported_status, ST_BAD_PROPERTY);
  run.files.fp[F_FAIL_WARNINGS] = nullptr;
  run.files.fp[F_REPORT] = nullptr;
  std::fclose(warnings);
  std::fclose(report);
}

// The pile reactions and tangent of the cap on two threads equal those on
// one to the bit, and so do the carried values, equivalent depths and
// failure counts left in the store; a pile whose seed was not what the pile
// before it left is solved again.
TEST(PileThreads, CapResistanceAndStiffnessOnTwoThreadsMatchOneThread) {
  LOADED m1, m2;
  ASSERT_EQ(m1.r.status, 0);
  ASSERT_EQ(m2.r.status, 0);
  RUN& one = m1.run();
  RUN& two = m2.run();
  one.pile_threads = 1;
  two.pile_threads = 2;
  for (RUN* r : {&one, &two}) {
    r->store.an.PASS_FLAG = 0;
    r->store.an.WARN_RECORDING = 1;
    r->store.an.N_FAIL_BEARING = 0;
    // As an analysis starts: with the consistent tangent no pile keeps the
    // state the loading run left (the one-thread pool is a new one).
    PILES_FORGET_STATES(*r);
  }
  const VEC6 U{0.0, 0.002, 0.01, 0.004, 1e-4, -3e-4, 2e-4};
  for (int pass = 0; pass < 3; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 2) {
      // What the piles leave is not what the pool saw before: the seeds of
      // the piles side by side are stale and must be found out.
      for (RUN* r : {&one, &two}) r->store.piles.PILE_X[5] += 0.25;
    }
    VEC6 R1, R2;
    MAT6 K1, K2;
    ASSERT_EQ(CAP_RESISTANCE(one, U, R1), 0);
    ASSERT_EQ(CAP_RESISTANCE(two, U, R2), 0);
    EXPECT_TRUE(same_bits(R1, R2));
    ASSERT_EQ(CAP_STIFFNESS(one, U, K1), 0);
    ASSERT_EQ(CAP_STIFFNESS(two, U, K2), 0);
    EXPECT_EQ(std::memcmp(&K1, &K2, sizeof K1), 0);
    EXPECT_TRUE(SAME_CARRY(one.store.py, two.store.py));
    EXPECT_EQ(one.store.py.HEQ, two.store.py.HEQ);
    EXPECT_EQ(one.store.an.work.Y, two.store.an.work.Y);
    EXPECT_EQ(one.store.an.N_FAIL_BEARING, two.store.an.N_FAIL_BEARING);
    if (pass == 0) {
      // The first phase, before any pile has left anything, runs side by
      // side too: every pile is seeded with what pile 1 left. The piles of
      // this fixture do not all leave the same values, so some seeds were
      // wrong, found out and solved again.
      const PILE_POOL_COUNTS first = PILE_POOL_COUNTS_OF(two);
      EXPECT_GE(first.side_by_side, 1);
      EXPECT_GT(first.reruns, 0);
    }
  }
  const PILE_POOL_COUNTS c = PILE_POOL_COUNTS_OF(two);
  EXPECT_EQ(c.threads, 2);
  // Every phase runs side by side; with the consistent tangent
  // (KESTRA_TANGENT) a stiffness phase at the displacement of the resistance
  // phase before it takes that phase's tangents and runs no pile.
  EXPECT_GE(c.side_by_side, two.pile_tangent == TANGENT_CONSISTENT ? 4 : 6);
  EXPECT_GT(c.reruns, 0);
}

// The rows of a 2D cap on two threads give the reaction of one thread to
// the bit, and leave the same carried values, equivalent depths, working
// arrays, failure counts, outcome and failure warnings (in row order): at a
// displacement within the axial curves, at one beyond them (every row
// warns), with rows that do not close, and with a row that fails, where
// the reaction holds the rows before it and its message is written once
// (the working arrays are then those of the failed row's layout over
// whatever its context held before, and are not compared).
TEST(PileThreads, RowsOfA2DCapOnTwoThreadsMatchOneThread) {
  const std::string deck = many_row_deck(12);
  LOADED m1(deck), m2(deck);
  ASSERT_EQ(m1.r.status, 0);
  ASSERT_EQ(m2.r.status, 0);
  RUN& one = m1.run();
  RUN& two = m2.run();
  ASSERT_EQ(one.store.ctl.ANALYSIS_TYPE, 2);
  one.pile_threads = 1;
  two.pile_threads = 2;
  std::FILE* files[2][2] = {};
  RUN* runs[2] = {&one, &two};
  for (int k = 0; k < 2; ++k) {
    for (int j = 0; j < 2; ++j) {
      files[k][j] = std::tmpfile();
      ASSERT_NE(files[k][j], nullptr);
    }
    runs[k]->files.fp[F_FAIL_WARNINGS] = files[k][0];
    runs[k]->files.fp[F_REPORT] = files[k][1];
    runs[k]->store.an.PASS_FLAG = 0;
    runs[k]->store.an.WARN_RECORDING = 1;
  }
  struct CASE {
    const char* what;
    VEC3 U;
    int maxit;         // 0: the deck's
    int broken_row;    // a row whose y-multiplier is zero (0: none)
    int status;
    bool no_closure;
  };
  const CASE cases[] = {
      {"within the curves", {0.0, 0.002, 0.01, 1e-4}, 0, 0, ST_OK, false},
      {"beyond the curves", {0.0, 5.0, 0.01, 0.0}, 0, 0, ST_OK, false},
      {"again within", {0.0, -0.001, 0.015, -2e-4}, 0, 0, ST_OK, false},
      {"no closure", {0.0, 0.002, 0.05, 1e-4}, 1, 0, ST_OK, true},
      {"a failing row", {0.0, 0.002, 0.01, 1e-4}, 0, 8, ST_BAD_PROPERTY, false},
  };
  int warned = 0;
  for (const CASE& c : cases) {
    SCOPED_TRACE(c.what);
    VEC3 before{};
    if (c.broken_row > 0) {
      // The reaction of the rows before the failing one, from the state the
      // failing evaluation starts from.
      STORE& s = one.store;
      const PY_CARRY carry = s.py;
      const double pi = s.rw.PI;
      const auto heq = s.py.HEQ;
      const int n = s.piles.NPILES;
      s.piles.NPILES = c.broken_row - 1;
      ASSERT_EQ(CAP_RESISTANCE_2D(one, c.U, before), ST_OK);
      s.piles.NPILES = n;
      static_cast<PY_CARRY&>(s.py) = carry;
      s.rw.PI = pi;
      s.py.HEQ = heq;
    }
    VEC3 R[2];
    for (int k = 0; k < 2; ++k) {
      RUN& r = *runs[k];
      r.store.an.N_FAIL_BEARING = r.store.an.N_FAIL_PULLOUT = 0;
      r.store.an.OUTCOME = 0;
      const int maxit = r.store.an.cur.MAXIT_PILE;
      if (c.maxit > 0) r.store.an.cur.MAXIT_PILE = c.maxit;
      const double y_factor = r.store.piles.Y_FACTOR[c.broken_row];
      if (c.broken_row > 0) r.store.piles.Y_FACTOR[c.broken_row] = 0.0;
      std::rewind(files[k][0]);  // the warnings of this evaluation alone
      ASSERT_EQ(ftruncate(fileno(files[k][0]), 0), 0);
      EXPECT_EQ(CAP_RESISTANCE_2D(r, c.U, R[k]), c.status);
      r.store.piles.Y_FACTOR[c.broken_row] = y_factor;
      r.store.an.cur.MAXIT_PILE = maxit;
    }
    EXPECT_EQ(std::memcmp(&R[0], &R[1], sizeof R[0]), 0);
    EXPECT_NE(R[0][2], 0.0);
    EXPECT_TRUE(SAME_CARRY(one.store.py, two.store.py));
    EXPECT_EQ(one.store.py.HEQ, two.store.py.HEQ);
    EXPECT_EQ(one.store.an.N_FAIL_BEARING, two.store.an.N_FAIL_BEARING);
    EXPECT_EQ(one.store.an.N_FAIL_PULLOUT, two.store.an.N_FAIL_PULLOUT);
    EXPECT_EQ(one.store.an.OUTCOME, two.store.an.OUTCOME);
    EXPECT_EQ(one.store.an.OUTCOME == 1, c.no_closure);
    const std::string warnings = kestra_test::file_text(files[0][0]);
    EXPECT_EQ(warnings, kestra_test::file_text(files[1][0]));
    const int n = one.store.an.N_FAIL_BEARING + one.store.an.N_FAIL_PULLOUT;
    warned += n;
    // Every warning in the file, the rows in order.
    std::size_t at = 0;
    for (int i = 1; i <= n; ++i) {
      char tag[32];
      std::snprintf(tag, sizeof tag, "PILE GROUP%5d", i);
      at = warnings.find(tag, at);
      ASSERT_NE(at, std::string::npos) << tag << "\n" << warnings;
    }
    if (c.broken_row == 0) {
      // The working arrays of the last row, which the embedded cap reads.
      EXPECT_EQ(one.store.an.work.Y, two.store.an.work.Y);
      EXPECT_EQ(one.store.an.work.ground, two.store.an.work.ground);
      EXPECT_EQ(one.store.an.work.CAP_P, two.store.an.work.CAP_P);
    } else {
      EXPECT_EQ(std::memcmp(&before, &R[0], sizeof before), 0);
      const std::string report = kestra_test::file_text(files[0][1]);
      EXPECT_EQ(report, kestra_test::file_text(files[1][1]));
      const std::string message = "THE Y-FACTOR OF THE PILE GROUP IS NOT POSITIVE";
      const std::size_t first = report.find(message);
      ASSERT_NE(first, std::string::npos) << report;
      EXPECT_EQ(report.find(message, first + 1), std::string::npos) << report;
    }
  }
  EXPECT_EQ(warned, 12);  // the displacement beyond the curves: every row
  const PILE_POOL_COUNTS c = PILE_POOL_COUNTS_OF(two);
  EXPECT_EQ(c.threads, 2);
  EXPECT_GE(c.side_by_side, 4);
  for (int k = 0; k < 2; ++k) {
    runs[k]->files.fp[F_FAIL_WARNINGS] = nullptr;
    runs[k]->files.fp[F_REPORT] = nullptr;
    std::fclose(files[k][0]);
    std::fclose(files[k][1]);
  }
}

// A pile that fails leaves the cap displacement of the analysis as it was
// (the head displacement of the failing pile once stayed in its place), and
// its status reaches the caller also through the central-difference tangent.
TEST(PileContext, FailingPileLeavesTheCapDisplacementAndReturnsItsStatus) {
  LOADED m;
  ASSERT_EQ(m.r.status, 0);
  RUN& run = m.run();
  run.store.an.PASS_FLAG = 0;
  const VEC6 cap{0.0, 0.5, 0.25, -0.125, 0.0, 0.0, 0.0};
  run.store.an.U = cap;
  const int prop = run.store.piles.PILE_PROP[3];
  run.store.piles.PROP[prop].INC = 0;
  VEC6 F;
  MAT6 K;
  EXPECT_EQ(PILE_HEAD_RESPONSE(run, 3, VEC6{0.0, 0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, F), ST_BAD_PROPERTY);
  EXPECT_EQ(run.store.an.U, cap);
  EXPECT_EQ(PILE_HEAD_STIFFNESS(run, 3, VEC6{0.0, 0.01, 0.0, 0.0, 0.0, 0.0, 0.0}, K), ST_BAD_PROPERTY);
  EXPECT_EQ(CAP_STIFFNESS(run, cap, K), ST_BAD_PROPERTY);
  EXPECT_EQ(run.store.an.U, cap);
  EXPECT_EQ(run.reported_status, ST_BAD_PROPERTY);
}

// With warm starts each pile's solutions of the consistent tangent start
// from its own last converged state. The cap reaction after a first
// iteration elsewhere stays within the pile tolerance of that of piles
// solved from the subgrade modulus, with fewer walks down the curves, and
// the same to the bit on one and two threads; forgetting the kept states (as
// every analysis does first) gives the cold reaction to the bit again.
// Without warm starts (the default) the reaction at a displacement is the
// cold one to the bit whatever was solved before.
TEST(PileWarmStart, KeptStatesFollowEachPileAndAreForgotten) {
  LOADED m1, m2;
  ASSERT_EQ(m1.r.status, 0);
  ASSERT_EQ(m2.r.status, 0);
  RUN& one = m1.run();
  RUN& two = m2.run();
  one.pile_threads = 1;
  two.pile_threads = 2;
  const PY_STATE py0 = one.store.py;
  const double pi0 = one.store.rw.PI;
  for (RUN* r : {&one, &two}) {
    r->pile_tangent = TANGENT_CONSISTENT;
    r->pile_warm_start = true;
    r->store.an.PASS_FLAG = 0;
    r->store.an.WARN_RECORDING = 0;
  }
  // Every solution begins from the same carried p-y values, so that only
  // the kept states tell the runs apart.
  auto reset = [&](RUN& r) {
    r.store.py = py0;
    r.store.rw.PI = pi0;
  };
  auto walks = [](const RUN& r) { return PY_COUNTS_TOTAL(r.py_curves).calls; };
  const VEC6 Ua{0.0, 0.001, 0.006, 0.003, 1e-4, -2e-4, 1e-4};
  const VEC6 Ub{0.0, 0.0012, 0.0065, 0.0032, 1.1e-4, -2.2e-4, 1.2e-4};

  VEC6 cold, warm1, warm2, again, R;
  reset(one);
  PILES_FORGET_STATES(one);
  long long before = walks(one);
  ASSERT_EQ(PILES_RESISTANCE(one, Ub, cold), 0);
  const long long cold_walks = walks(one) - before;

  for (RUN* r : {&one, &two}) {
    reset(*r);
    PILES_FORGET_STATES(*r);
    ASSERT_EQ(PILES_RESISTANCE(*r, Ua, R), 0);
    reset(*r);
  }
  before = walks(one);
  ASSERT_EQ(PILES_RESISTANCE(one, Ub, warm1), 0);
  const long long warm_walks = walks(one) - before;
  ASSERT_EQ(PILES_RESISTANCE(two, Ub, warm2), 0);
  EXPECT_TRUE(same_bits(warm1, warm2));
  EXPECT_GT(PILE_POOL_COUNTS_OF(two).side_by_side, 0);
  EXPECT_FALSE(same_bits(warm1, cold));  // a start of its own
  EXPECT_LT(warm_walks, cold_walks);
  // Both solutions stop where their iterates close within the pile
  // tolerance (1e-5 m), on heads some 1e6 kN/m stiff: their reactions
  // differ by a few such forces per pile.
  double scale = 0.0;
  for (int k = 1; k <= 6; ++k) scale = std::fmax(scale, std::fabs(cold[k]));
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(warm1[k], cold[k], 1e-3 * scale) << k;

  reset(one);
  PILES_FORGET_STATES(one);
  ASSERT_EQ(PILES_RESISTANCE(one, Ub, again), 0);
  EXPECT_TRUE(same_bits(again, cold));

  for (RUN* r : {&one, &two}) {
    r->pile_warm_start = false;
    reset(*r);
    ASSERT_EQ(PILES_RESISTANCE(*r, Ua, R), 0);
    reset(*r);
    ASSERT_EQ(PILES_RESISTANCE(*r, Ub, again), 0);
    EXPECT_TRUE(same_bits(again, cold)) << r->pile_threads;
  }
}
