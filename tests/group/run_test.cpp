// A whole 3D run through the entry point: a deck of four piles on user
// curves, its reading and echo, the driver and the results in every file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "group/equilibrium_check.h"
#include "group/pile_head.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

void write_names(const fs::path& dir) {
  std::string t = "TESTVER\nunused\nunused\n0\ndeck.dat\n";
  const char* rest[] = {"r.out", "r.sum", "r.plt", "r.run", "r.cas", "r.tab", "r.prg", "r.atc", "r.fl1", "r.fl2",
                        "r.ext", "r.stp", "r.pst", "r.fst", "r.fwn", "r.itr", "r.tzc", "r.crv", "r.nod", "r.ssc"};
  for (const char* n : rest) t += std::string(n) + "\n";
  kestra_test::write_file(dir / "Names.dat", t);
}


TEST(Run3D, DeckOnUserCurvesRunsToTheLastCombination) {
  const fs::path dir = kestra_test::scratch_dir("run3d_springs");
  write_names(dir);
  fs::copy_file(kestra_test::source_path("tests/group/data/springs3d.dat"), dir / "deck.dat");
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  const int st = kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); });
  ASSERT_EQ(st, 0) << kestra_test::read_file(dir / "r.run");
  EXPECT_EQ(kestra_test::read_file(dir / "r.cas"),
            "COMPUTATION RESULTS\n"
            "FOUR VERTICAL PILES ON USER CURVES UNDER A COMBINED LOAD                        \n"
            "LOAD CASES RESULTS \n"
            "LOAD CASE :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"
            "LOAD CASE :     2\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"
            "LOAD COMBINATIONS RESULTS \n"
            "LOAD COMB. :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n");
  const std::string rep = kestra_test::read_file(dir / "r.out");
  EXPECT_NE(rep.find("COMPUTATION RESULTS"), std::string::npos);
  EXPECT_NE(rep.find("* TABLE M *"), std::string::npos);
  const std::string rt = kestra_test::read_file(dir / "r.run");
  EXPECT_NE(rt.find("     STEP     2, TCUR     1.0000, DTCUR     0.5000"), std::string::npos);
  EXPECT_NE(rt.find("\n     \n     ANALYSIS COMPLETED"), std::string::npos);

  // Equilibrium of every printed analysis.
  const int analyses = kestra_test::check_equilibrium(*run, kestra_test::read_file(dir / "r.tab"), 1e-6);
  EXPECT_EQ(analyses, 3);
}

// The bundled 3D examples: every analysis that converged (fully or for a part
// of its load) balances. Embedded caps carry a passive force the results
// table does not give with its sign; their decks are not checked here.
TEST(Run3D, ConvergedAnalysesOfTheExamplesBalance) {
  for (const auto& entry : fs::directory_iterator(kestra_test::source_path("examples"))) {
    if (entry.path().extension() != ".dat") continue;
    SCOPED_TRACE(entry.path().filename().string());
    const fs::path dir = kestra_test::scratch_dir("run3d_example_" + entry.path().stem().string());
    write_names(dir);
    fs::copy_file(entry.path(), dir / "deck.dat");
    auto run = std::make_unique<RUN>();
    std::tm clock{};
    clock.tm_year = 2020 - 1900;
    clock.tm_mday = 1;
    const int st = kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); });
    EXPECT_EQ(st, 0);
    if (run->store.ctl.ANALYSIS_TYPE != 3 || run->store.ctl.CAP_OPTION >= 1) continue;
    kestra_test::check_equilibrium(*run, kestra_test::read_file(dir / "r.tab"), 1e-3);
  }
}

}  // namespace

namespace {

// A whole 3D run of a deck in the scratch directory dir; returns its status.
int run_deck(const fs::path& dir, const std::string& deck) {
  write_names(dir);
  fs::copy_file(kestra_test::source_path(deck), dir / "deck.dat");
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 2020 - 1900;
  clock.tm_mday = 1;
  return kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); });
}

}  // namespace

// A cap embedded in soft clay on equivalent lateral springs: the cap's own
// entry goes through the p-y evaluation at every cap iteration and the run
// completes; the springs resist, so the cap moves less along Y than the
// same deck with the cap not embedded.
TEST(Run3D, EmbeddedCapOnEquivalentSpringsRunsToTheEnd) {
  const fs::path dir = kestra_test::scratch_dir("run3d_cap_springs");
  ASSERT_EQ(run_deck(dir, "tests/group/data/capsprings3d.dat"), 0) << kestra_test::read_file(dir / "r.run");
  EXPECT_NE(kestra_test::read_file(dir / "r.cas").find("LOAD CASE :     1\n      ANALYSIS DUE TO TOTAL LOAD\n    1 ANALYSIS COMPLETED\n"),
            std::string::npos);
  const std::string rep = kestra_test::read_file(dir / "r.out");
  EXPECT_NE(rep.find("REACTIONS CAP"), std::string::npos);
  EXPECT_EQ(rep.find("PASIVE RESISTANCE"), std::string::npos);  // no passive table with springs
  auto cap_y = [](const std::string& table) {
    const std::size_t at = table.find("* DISPLACEMENT OF PILE CAP AT ORIGIN *\n");
    std::istringstream in(table.substr(at + 39));
    double u[2];
    in >> u[0] >> u[1];
    return u[1];
  };
  const double embedded = cap_y(kestra_test::read_file(dir / "r.tab"));
  // The same deck with the cap not embedded.
  std::string deck = kestra_test::read_file(kestra_test::source_path("tests/group/data/capsprings3d.dat"));
  deck.replace(deck.find("2 3 2 0"), 7, "2 3 0 0");
  deck.erase(deck.find("1 0 4 0.0 0.0 0.0\n"), 18);
  const fs::path free_dir = kestra_test::scratch_dir("run3d_cap_free");
  write_names(free_dir);
  kestra_test::write_file(free_dir / "deck.dat", deck);
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  ASSERT_EQ(kestra_test::in_directory(free_dir, [&] { return RUN_IKESTRA(*run, 20, &clock); }), 0);
  const double free = cap_y(kestra_test::read_file(free_dir / "r.tab"));
  EXPECT_GT(embedded, 0.0);
  EXPECT_LT(embedded, 0.95 * free);
}

namespace {

// The values of the line after the first line equal to head, from the
// position from on.
std::vector<double> values_after(const std::string& text, const std::string& head, std::size_t from = 0) {
  const std::size_t at = text.find(head + "\n", from);
  if (at == std::string::npos) return {};
  std::istringstream in(text.substr(at + head.size() + 1, text.find('\n', at + head.size() + 1) - at - head.size() - 1));
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

}  // namespace

// Two rows of free-headed piles, symmetric about the origin, in soft clay
// moving along +Y near the ground, and the mirror-image deck with the soil
// moving along -Y: the cap and the pile heads of the mirror deck move as
// the mirror image of the first (row 1 of one as row 2 of the other).
TEST(Run2D, SoilMovingAlongMinusYGivesTheMirrorImage) {
  const std::string deck = kestra_test::read_file(kestra_test::source_path("tests/group/data/soilmove2d.dat"));
  std::string mirror = deck;
  mirror.replace(mirror.find("0.0 0.05 0.0\n"), 12, "0.0 -0.05 0.0");
  std::string table[2];
  for (int k = 0; k < 2; ++k) {
    const fs::path dir = kestra_test::scratch_dir(k == 0 ? "run2d_soil_plus" : "run2d_soil_minus");
    write_names(dir);
    kestra_test::write_file(dir / "deck.dat", k == 0 ? deck : mirror);
    auto run = std::make_unique<RUN>();
    std::tm clock{};
    ASSERT_EQ(kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, 20, &clock); }), 0);
    ASSERT_NE(kestra_test::read_file(dir / "r.cas").find("    1 ANALYSIS COMPLETED"), std::string::npos);
    table[k] = kestra_test::read_file(dir / "r.tab");
  }
  const auto cap_plus = values_after(table[0], "* DISPLACEMENT OF PILE CAP AT ORIGIN *");
  const auto cap_minus = values_after(table[1], "* DISPLACEMENT OF PILE CAP AT ORIGIN *");
  ASSERT_EQ(cap_plus.size(), 3u);
  ASSERT_EQ(cap_minus.size(), 3u);
  ASSERT_GT(cap_plus[1], 0.01);  // the soil carries the cap along
  const double mirror_sign[3] = {1, -1, -1};
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(cap_minus[k], mirror_sign[k] * cap_plus[k], 1e-6 * cap_plus[1]) << k;
  // Pile heads in pile axes: u, y, slope, P, V, M, stress.
  const double head_sign[7] = {1, -1, -1, 1, -1, -1, 1};
  for (int g = 1; g <= 2; ++g) {
    SCOPED_TRACE(g);
    auto head = [&](int k, int group) {
      const std::size_t at = table[k].find("* PILE GROUP *     " + std::to_string(group));
      return values_after(table[k], "* PILE TOP DISP. AND REACT. LOCAL", at);
    };
    const auto a = head(0, g), b = head(1, 3 - g);
    ASSERT_EQ(a.size(), 7u);
    ASSERT_EQ(b.size(), 7u);
    for (int k = 0; k < 7; ++k)
      EXPECT_NEAR(b[k], head_sign[k] * a[k], 1e-6 * (std::fabs(a[k]) + std::fabs(a[1]))) << k;
  }
}
