// The results files of whole runs: the JSON file beside the report and the
// CSV tables, a run whose results file cannot be created, the read-and-echo
// option, escaped texts, the converged steps, a failed analysis, the
// printed p-y curves, the envelopes and the cap stiffness matrices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/ikestra.h"
#include "engine/run.h"
#include "support/test_support.h"

using namespace kestra;
namespace fs = std::filesystem;
using json = nlohmann::json;
using kestra_test::read_file;
using kestra_test::write_file;
using kestra_test::write_names;

namespace {

int run_deck(const fs::path& dir, const std::string& deck, int option = OPTION_ANALYSE) {
  write_names(dir);
  write_file(dir / "deck.dat", deck);
  auto run = std::make_unique<RUN>();
  std::tm clock{};
  clock.tm_year = 120;
  clock.tm_mday = 1;
  return kestra_test::in_directory(dir, [&] { return RUN_IKESTRA(*run, option, &clock); });
}

std::string springs_deck() { return read_file(kestra_test::source_path("tests/group/data/springs3d.dat")); }

// Replaces the n-th (0-based) occurrence of 'what' in 'text'.
bool replace_nth(std::string& text, const std::string& what, const std::string& with, int n) {
  size_t at = text.find(what);
  for (int k = 0; k < n && at != std::string::npos; ++k) at = text.find(what, at + 1);
  if (at == std::string::npos) return false;
  text.replace(at, what.size(), with);
  return true;
}

}  // namespace

TEST(ResultsFile, ThatCannotBeCreatedStopsTheRunWithStatus103) {
  const fs::path dir = kestra_test::scratch_dir("results_blocked");
  fs::create_directories(dir / "r.json");  // a directory where the file belongs
  EXPECT_EQ(run_deck(dir, springs_deck()), ST_OUTPUT_FILE);
  EXPECT_NE(read_file(dir / "r.run").find("cannot create the results file \"r.json\""), std::string::npos);
  EXPECT_EQ(read_file(dir / "r.out").find("COMPUTATION RESULTS"), std::string::npos);
}

TEST(ResultsFile, CheckOptionEchoesTheDeckWithoutAnalysisOrResults) {
  const fs::path dir = kestra_test::scratch_dir("results_check_option");
  ASSERT_EQ(run_deck(dir, springs_deck(), OPTION_CHECK), 0);
  const std::string rep = read_file(dir / "r.out");
  EXPECT_NE(rep.find("INPUT INFORMATION"), std::string::npos);
  EXPECT_EQ(rep.find("COMPUTATION RESULTS"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "r.json"));
  EXPECT_EQ(read_file(dir / "r.cas"), "");
  EXPECT_NE(read_file(dir / "r.run").find("ANALYSIS COMPLETED"), std::string::npos);

  // A fault of the deck is the status of the check.
  std::string bad = springs_deck();
  ASSERT_TRUE(replace_nth(bad, "CONTROL PARAMETERS\n", "CONTROL PARAMETERS\nX ", 0));
  const fs::path dir2 = kestra_test::scratch_dir("results_check_option_bad");
  EXPECT_EQ(run_deck(dir2, bad, OPTION_CHECK), ST_DECK_KIND);
}

TEST(ResultsFile, TextsAreEscapedUtf8AndStepsEndAtTheResult) {
  const fs::path dir = kestra_test::scratch_dir("results_springs");
  std::string deck = springs_deck();
  // A title with a Latin-1 e-acute, a quote and a backslash.
  const size_t eol = deck.find('\n');
  deck.replace(0, eol, "PILES \xE9 \"Q\" A\\B");
  ASSERT_EQ(run_deck(dir, deck), 0) << read_file(dir / "r.run");
  const json j = json::parse(read_file(dir / "r.json"));  // throws on invalid UTF-8
  EXPECT_EQ(j["title"], "PILES \xC3\xA9 \"Q\" A\\B");
  EXPECT_EQ(j["status"], 0);
  EXPECT_EQ(j["analysis_type"], 3);
  EXPECT_EQ(j["units"]["system"], "consistent");  // units system 3
  EXPECT_EQ(j["units"]["length"], "L");
  ASSERT_EQ(j["piles"].size(), 4u);
  ASSERT_EQ(j["analyses"].size(), 3u);
  for (const json& a : j["analyses"]) {
    SCOPED_TRACE(a["kind"].get<std::string>() + " " + std::to_string(a["number"].get<int>()));
    EXPECT_EQ(a["outcome"]["code"], 1);
    EXPECT_EQ(a["piles"].size(), 4u);
    // The converged steps rise to the reported fraction, whose load and
    // displacement are the analysis's own.
    const json& steps = a["steps"];
    ASSERT_FALSE(steps.empty());
    double last = 0.0;
    for (const json& s : steps) {
      EXPECT_GT(s["fraction"].get<double>(), last);
      last = s["fraction"].get<double>();
    }
    EXPECT_EQ(last, a["fraction"].get<double>());
    for (int k = 0; k < 6; ++k) {
      EXPECT_NEAR(steps.back()["load"][k].get<double>(), a["load"][k].get<double>(),
                  1e-12 * (1.0 + std::fabs(a["load"][k].get<double>())));
      EXPECT_EQ(steps.back()["displacement"][k].get<double>(), a["displacement"][k].get<double>());
    }
  }
  // The heads table of the first case holds one row per pile.
  const std::string heads = read_file(dir / "r_case1_heads.csv");
  EXPECT_EQ(kestra_test::split_lines(heads).size(), 5u);
  EXPECT_EQ(heads.rfind("pile,global_disp_X (L),", 0), 0u);
}

TEST(ResultsFile, FailedAnalysisAndPrintedCurves) {
  // The pier deck with three requested p-y curves, and a second load case
  // that cannot converge above its minimum increment (one cap iteration
  // allowed).
  std::string deck = read_file(kestra_test::source_path("examples/pier3d.dat"));
  ASSERT_TRUE(replace_nth(deck, "2 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0", "2 3 0 0 0 0 0 0 0 0 1 0 0 0 0 0", 0));
  ASSERT_TRUE(replace_nth(deck, "1.0E-5 1.0E-5 0.25 0.01", "1.0E-5 1.0E-5 0.25 0.2 ", 1));
  ASSERT_TRUE(replace_nth(deck, "0 0 0 1 1 100 100", "0 0 0 1 1 1 100  ", 1));
  deck += "P-Y CURVES TO PRINT\n3\n1 3.0\n0\n1 5.0\n2\n0.005 0.02\n1 30.0\n0\n";
  const fs::path dir = kestra_test::scratch_dir("results_failed_and_curves");
  ASSERT_EQ(run_deck(dir, deck), 0) << read_file(dir / "r.run");
  const json j = json::parse(read_file(dir / "r.json"));
  ASSERT_EQ(j["analyses"].size(), 3u);
  const json& failed = j["analyses"][1];
  EXPECT_EQ(failed["kind"], "case");
  EXPECT_EQ(failed["number"], 2);
  // Whatever stopped it, the outcome is the one of the case results file.
  const int code = failed["outcome"]["code"].get<int>();
  EXPECT_TRUE(code == 3 || code == 6 || code == 7) << code;
  EXPECT_NE(read_file(dir / "r.cas").find(std::to_string(code) + " " + failed["outcome"]["text"].get<std::string>()),
            std::string::npos);
  EXPECT_EQ(failed["fraction"], 0.0);
  EXPECT_TRUE(failed["piles"].empty());
  EXPECT_TRUE(failed["steps"].empty());
  EXPECT_FALSE(fs::exists(dir / "r_case2_heads.csv"));
  EXPECT_EQ(j["analyses"][2]["kind"], "combination");
  EXPECT_EQ(j["analyses"][2]["outcome"]["code"], 1);

  // Two curves are generated (the third is below the tip); their points are
  // those of the plot file.
  const json& py = j["py_curves"];
  ASSERT_EQ(py.size(), 2u);
  EXPECT_EQ(py[0]["curve"], 1);
  EXPECT_EQ(py[0]["depth"], 3.0);
  EXPECT_EQ(py[1]["depth"], 5.0);
  EXPECT_EQ(py[0]["y"].size(), 17u);
  ASSERT_EQ(py[1]["y"].size(), 2u);
  EXPECT_EQ(py[0]["y"].size(), py[0]["p"].size());
  std::istringstream plot(read_file(dir / "r.plt"));
  std::string line;
  std::vector<std::pair<double, double>> points;
  while (std::getline(plot, line)) {
    std::istringstream v(line);
    double y, p;
    std::string rest;
    if (line.find('.') != std::string::npos && (v >> y >> p) && !(v >> rest)) points.emplace_back(y, p);
  }
  ASSERT_EQ(points.size(), 19u);
  for (size_t i = 0; i < 19; ++i) {
    const json& c = py[i < 17 ? 0 : 1];
    const size_t k = i < 17 ? i : i - 17;
    EXPECT_NEAR(c["y"][k].get<double>(), points[i].first, 1e-7 * std::fabs(points[i].first) + 1e-300);
    EXPECT_NEAR(c["p"][k].get<double>(), points[i].second, 1e-7 * std::fabs(points[i].second) + 1e-300);
  }
  // The generated load-settlement and torque curves of the one property.
  ASSERT_EQ(j["load_settlement"].size(), 1u);
  EXPECT_EQ(j["load_settlement"][0]["load"].size(), 19u);
  EXPECT_EQ(j["load_settlement"][0]["displacement"][9], 0.0);
}

TEST(ResultsFile, EnvelopesAndStiffnessMatrices) {
  // The user-curve deck with the envelopes of its cases and the cap
  // stiffness tables of its first case at the default levels.
  std::string deck = springs_deck();
  ASSERT_TRUE(replace_nth(deck, "LOAD CASES\n2 0 0 0 0\n",
                          "LOAD CASES\n2 1 1 5 0\n1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\n", 0));
  ASSERT_TRUE(replace_nth(deck, "VERTICAL AND LATERAL\n0 0 0 0 0 0 0", "VERTICAL AND LATERAL\n0 1 1 0 0 0 0", 0));
  const fs::path dir = kestra_test::scratch_dir("results_envelopes_stiffness");
  ASSERT_EQ(run_deck(dir, deck), 0) << read_file(dir / "r.run");
  const json j = json::parse(read_file(dir / "r.json"));

  // Minimum and maximum over the two cases, slot by slot.
  const json& env = j["envelopes"];
  ASSERT_EQ(env.size(), 2u);
  EXPECT_EQ(env[0]["set"], "cases");
  EXPECT_EQ(env[0]["kind"], "minimum");
  EXPECT_EQ(env[1]["kind"], "maximum");
  const json& c1 = j["analyses"][0];
  const json& c2 = j["analyses"][1];
  for (int k = 0; k < 6; ++k) {
    const double a = c1["load"][k], b = c2["load"][k];
    EXPECT_EQ(env[0]["load"][k].get<double>(), std::min(a, b)) << k;
    EXPECT_EQ(env[1]["load"][k].get<double>(), std::max(a, b)) << k;
  }
  ASSERT_EQ(env[1]["piles"].size(), 4u);
  for (int k = 0; k < 6; ++k) {
    const double a = c1["piles"][2]["head"]["local"]["force"][k], b = c2["piles"][2]["head"]["local"]["force"][k];
    EXPECT_EQ(env[1]["piles"][2]["head"]["local"]["force"][k].get<double>(), std::max(a, b)) << k;
  }

  // Ten default levels of case 1, each a 6x6 matrix; level 1 as printed.
  const json& st = j["stiffness"];
  ASSERT_EQ(st.size(), 10u);
  for (size_t i = 0; i < st.size(); ++i) {
    EXPECT_EQ(st[i]["case"], 1);
    EXPECT_EQ(st[i]["level"], static_cast<int>(i) + 1);
    EXPECT_FALSE(st[i]["singular"].get<bool>());
    ASSERT_EQ(st[i]["matrix"].size(), 6u);
    EXPECT_EQ(st[i]["matrix"][5].size(), 6u);
  }
  EXPECT_EQ(st[9]["factor"], 1.0);
  const std::string rep = read_file(dir / "r.out");
  const size_t at = rep.find("N:    1  FACTOR :");
  ASSERT_NE(at, std::string::npos);
  std::vector<std::string> lines = kestra_test::split_lines(rep.substr(at));
  ASSERT_GT(lines.size(), 9u);
  for (int r = 0; r < 6; ++r) {
    std::istringstream v(lines[3 + r]);
    int row;
    v >> row;
    EXPECT_EQ(row, r + 1);
    for (int c = 0; c < 6; ++c) {
      double printed;
      v >> printed;
      const double got = st[0]["matrix"][r][c];
      EXPECT_NEAR(got, printed, 1e-5 * std::fabs(printed) + 1e-300) << r << " " << c;
    }
  }
}
