// The figures and the browser report made from results files: the SVGs are
// well-formed XML whose plotted points map back to the numbers of the file,
// the HTML is self-contained, and a real browser runs its script without an
// error and shows every series.
#include <gtest/gtest.h>

#include <expat.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "cli/html_report.h"
#include "cli/plot.h"
#include "cli/results.h"
#include "cli/svg.h"

using namespace kestra_cli;
namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// Reads in binary mode so the bytes come back unchanged, which the exact comparisons of figures
// and HTML against disk depend on; a file that cannot be opened gives an empty string rather than
// an error.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// KESTRA_SOURCE_DIR and KESTRA_BINARY_DIR are compile-time macros; the JSON fixtures live in the
// source tree and everything written goes under the build tree.
fs::path fixture(const char* name) { return fs::path(KESTRA_SOURCE_DIR) / "tests/plot/data" / name; }

// Each call wipes and recreates the directory, so every test starts from an empty folder and
// leftovers from an earlier run (a profile, a log, a screenshot) cannot leak into the checks.
fs::path scratch(const std::string& name) {
  const fs::path d = fs::path(KESTRA_BINARY_DIR) / "test_plot_scratch" / name;
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void; on failure the test is marked failed and whatever read_results left in r is returned.
RESULTS load(const char* name) {
  RESULTS r;
  std::string error;
  EXPECT_TRUE(read_results(fixture(name).string(), r, error)) << error;
  return r;
}

// A parsed XML element (expat), enough to walk a figure.
struct NODE {
  // Element name as expat reported it, without namespace processing.
  std::string name;
  std::map<std::string, std::string> attr;
  // Children in document order; find_all relies on this order, and the tests match the n-th pile
  // or panel to the n-th JSON entry.
  std::vector<NODE> kids;
  // Character data directly inside this element, concatenated from every chunk expat delivered.
  std::string text;
};

struct PARSE {
  NODE root;
  // Path from the root to the element currently open; back() is the parent of the next start tag.
  std::vector<NODE*> stack;
};

void XMLCALL on_start(void* data, const XML_Char* name, const XML_Char** atts) {
  PARSE& p = *static_cast<PARSE*>(data);
  NODE n;
  n.name = name;
  // expat passes attributes as a null-terminated array of alternating names and values, hence the
  // step of two.
  for (int i = 0; atts[i]; i += 2) n.attr[atts[i]] = atts[i + 1];
  // An empty stack means this is the document element; it is copied into root and the stack then
  // points at that copy.
  if (p.stack.empty()) {
    p.root = n;
    p.stack.push_back(&p.root);
  } else {
    p.stack.back()->kids.push_back(n);
    // The pointer into kids stays valid: a parent's vector only grows when a later sibling starts,
    // and by then this child has ended and been popped.
    p.stack.push_back(&p.stack.back()->kids.back());
  }
}
// Every end tag pops exactly what its start tag pushed, so after a well-formed parse the stack is
// empty again.
void XMLCALL on_end(void* data, const XML_Char*) { static_cast<PARSE*>(data)->stack.pop_back(); }
void XMLCALL on_text(void* data, const XML_Char* s, int len) {
  PARSE& p = *static_cast<PARSE*>(data);
  // expat may split text into several calls, so it is appended; text outside the root has no open
  // element and is dropped.
  if (!p.stack.empty()) p.stack.back()->text.append(s, static_cast<std::size_t>(len));
}

// Parses the whole text as XML; false with the expat message when it is not
// well-formed.
bool parse_xml(const std::string& text, NODE& root, std::string& error) {
  PARSE p;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &p);
  XML_SetElementHandler(parser, on_start, on_end);
  XML_SetCharacterDataHandler(parser, on_text);
  // The whole text goes in one call with isFinal set, so an unclosed element at the end is
  // reported as an error instead of waiting for more input.
  const bool ok = XML_Parse(parser, text.data(), static_cast<int>(text.size()), 1) == XML_STATUS_OK;
  if (!ok)
    error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
            std::to_string(XML_GetCurrentLineNumber(parser));
  XML_ParserFree(parser);
  // Copies the tree out before p is destroyed; on a failed parse root holds whatever was built up
  // to the error.
  root = p.root;
  return ok;
}

// Pre-order depth-first walk, so matches come out in document order and a node is listed before
// its descendants.
void collect(const NODE& n, const std::string& name, const std::string& cls, std::vector<const NODE*>& out) {
  auto c = n.attr.find("class");
  // Padding both sides with spaces matches whole class tokens only: class "series hidden" matches
  // "series", but "series-label" does not. An empty cls accepts every element, including ones
  // without a class.
  const bool cls_ok = cls.empty() || (c != n.attr.end() && (" " + c->second + " ").find(" " + cls + " ") != std::string::npos);
  if (n.name == name && cls_ok) out.push_back(&n);
  for (const NODE& k : n.kids) collect(k, name, cls, out);
}

std::vector<const NODE*> find_all(const NODE& root, const std::string& name, const std::string& cls = "") {
  std::vector<const NODE*> out;
  collect(root, name, cls, out);
  return out;
}

// Linear map from data to pixels per axis, pixel = data * s + o; the tests invert it as (pixel -
// o) / s.
struct MAP {
  double sx, ox, sy, oy;
};

// data-map must hold four whitespace-separated numbers in the order sx ox sy oy; at() throws if
// the attribute is absent, and numbers that are missing stay zero because m is value-initialised.
MAP panel_map(const NODE& panel) {
  std::istringstream in(panel.attr.at("data-map"));
  MAP m{};
  in >> m.sx >> m.ox >> m.sy >> m.oy;
  return m;
}

// Reads the SVG points attribute as space-separated "x,y" pairs, in drawing order.
std::vector<std::pair<double, double>> points(const NODE& polyline) {
  std::vector<std::pair<double, double>> out;
  std::istringstream in(polyline.attr.at("points"));
  std::string tok;
  while (in >> tok) {
    const std::size_t comma = tok.find(',');
    out.push_back({std::stod(tok.substr(0, comma)), std::stod(tok.substr(comma + 1))});
  }
  return out;
}

// Every polyline of the panel, read back through the panel's map, against
// the expected x and y arrays of its series.
void expect_series_map_back(const NODE& panel, const std::map<int, std::pair<std::vector<double>, std::vector<double>>>& want,
                            const std::string& what) {
  // A zero scale would make the inversion below divide by zero, so it is rejected before any point
  // is read.
  const MAP m = panel_map(panel);
  ASSERT_NE(m.sx, 0.0) << what;
  ASSERT_NE(m.sy, 0.0) << what;
  // Only polylines carrying the series class count; grid or axis lines drawn as polylines without
  // it are ignored.
  const std::vector<const NODE*> lines = find_all(panel, "polyline", "series");
  ASSERT_EQ(lines.size(), want.size()) << what;
  for (const NODE* l : lines) {
    // data-series is the key into want, so each line is compared against the arrays chosen for
    // that series index rather than by its position in the panel.
    const int k = std::stoi(l->attr.at("data-series"));
    ASSERT_TRUE(want.count(k)) << what << " series " << k;
    const auto& [xs, ys] = want.at(k);
    const auto pts = points(*l);
    ASSERT_EQ(pts.size(), xs.size()) << what << " series " << k;
    for (std::size_t i = 0; i < pts.size(); ++i) {
      // Points are written to 0.01 px.
      EXPECT_NEAR((pts[i].first - m.ox) / m.sx, xs[i], 0.0051 / std::fabs(m.sx)) << what << " series " << k << " point " << i;
      // Rounding to 0.01 px errs by at most 0.005 px; dividing by the scale converts that to data
      // units. With sy = 40 px per unit the tolerance is 0.0051 / 40 ≈ 1.3e-4.
      EXPECT_NEAR((pts[i].second - m.oy) / m.sy, ys[i], 0.0051 / std::fabs(m.sy)) << what << " series " << k << " point " << i;
    }
  }
}

// Returns the first figure with that file name, or nullptr; several callers below dereference the
// result without a check.
const FIGURE* figure_named(const std::vector<FIGURE>& figs, const std::string& file) {
  for (const FIGURE& f : figs)
    if (f.file == file) return &f;
  return nullptr;
}

}  // namespace

// Both fixtures: every figure is well-formed XML with an svg root, carries no
// non-finite number, and the same results give the same bytes.
TEST(Figures, WellFormedDeterministicSvg) {
  for (const char* name : {"pier3d.json", "abutment2d.json"}) {
    const RESULTS r = load(name);
    // The second argument is the file-name prefix: with "x" the names come out as
    // "x-profiles-case1.svg" and so on.
    const std::vector<FIGURE> figs = make_figures(r, "x");
    ASSERT_FALSE(figs.empty()) << name;
    // A second run on the same RESULTS must give identical bytes, so figure text may not depend on
    // anything but the results.
    const std::vector<FIGURE> again = make_figures(r, "x");
    ASSERT_EQ(figs.size(), again.size());
    for (std::size_t i = 0; i < figs.size(); ++i) {
      SCOPED_TRACE(std::string(name) + " " + figs[i].file);
      EXPECT_EQ(figs[i].svg, again[i].svg);
      NODE root;
      std::string error;
      EXPECT_TRUE(parse_xml(figs[i].svg, root, error)) << error;
      EXPECT_EQ(root.name, "svg");
      EXPECT_EQ(root.attr["xmlns"], "http://www.w3.org/2000/svg");
      // Plain case-sensitive substring searches, hence both spellings of nan; any occurrence of
      // these letters anywhere in the figure text, labels included, fails the test.
      for (const char* bad : {"nan", "NaN", "inf", "\"?\""}) EXPECT_EQ(figs[i].svg.find(bad), std::string::npos) << bad;
    }
  }
}

// The figure set of the 3D fixture: profiles only where the table along the
// piles was printed (case 2 was not), a plan per analysis, the curve figures
// and the cap path; the 2D fixture has no p-y curves and one profile row.
TEST(Figures, FileSetPerResults) {
  const RESULTS r3 = load("pier3d.json");
  std::vector<std::string> files;
  for (const FIGURE& f : make_figures(r3, "pier3d")) files.push_back(f.file);
  // Order is part of the check: each analysis contributes its profiles (when present) and its
  // plan, then the figures shared by the whole file follow.
  EXPECT_EQ(files, (std::vector<std::string>{"pier3d-profiles-case1.svg", "pier3d-plan-case1.svg", "pier3d-plan-case2.svg",
                                             "pier3d-profiles-combination1.svg", "pier3d-plan-combination1.svg",
                                             "pier3d-py-curves.svg", "pier3d-load-settlement.svg", "pier3d-cap-path.svg"}));
  const RESULTS r2 = load("abutment2d.json");
  const std::vector<FIGURE> f2 = make_figures(r2, "a");
  files.clear();
  for (const FIGURE& f : f2) files.push_back(f.file);
  EXPECT_EQ(files, (std::vector<std::string>{"a-profiles-case1.svg", "a-plan-case1.svg", "a-load-settlement.svg",
                                             "a-cap-path.svg"}));
  // 2D profiles: five quantities in one row, every row of piles in each.
  NODE root;
  std::string error;
  ASSERT_TRUE(parse_xml(f2[0].svg, root, error)) << error;
  std::vector<std::string> keys;
  for (const NODE* p : find_all(root, "g", "panel")) keys.push_back(p->attr.at("data-key"));
  EXPECT_EQ(keys, (std::vector<std::string>{"deflection_y", "rotation_y", "moment_y", "shear_y", "soil_reaction_y"}));
  // f2[0] is the case-1 profile figure, by the order checked just above; its legend has three
  // series.
  EXPECT_EQ(f2[0].series, 3);
}

// Every polyline of every profile panel maps back to the JSON arrays of its
// pile (read here straight from the file), depth downward from the top, and
// all depth panels of a figure share one depth scale.
TEST(Figures, ProfilePolylinesMapBackToJson) {
  for (const char* name : {"pier3d.json", "abutment2d.json"}) {
    SCOPED_TRACE(name);
    const json doc = json::parse(read_file(fixture(name)));
    const RESULTS r = load(name);
    const std::vector<FIGURE> figs = make_figures(r, "x");
    int checked_panels = 0;
    for (const json& a : doc["analyses"]) {
      // Builds the slug from kind and number, e.g. "case" and 1 give "case1", matching the names
      // expected in FileSetPerResults.
      const std::string slug = a["kind"].get<std::string>() + std::to_string(a["number"].get<int>());
      const FIGURE* f = figure_named(figs, "x-profiles-" + slug + ".svg");
      std::vector<const json*> with_profile;
      for (const json& p : a["piles"])
        if (p.contains("profile")) with_profile.push_back(&p);
      // An analysis with no pile profile must produce no profile figure at all, not an empty one.
      if (with_profile.empty()) {
        EXPECT_EQ(f, nullptr) << slug;
        continue;
      }
      ASSERT_NE(f, nullptr) << slug;
      NODE root;
      std::string error;
      ASSERT_TRUE(parse_xml(f->svg, root, error)) << error;
      EXPECT_EQ(find_all(root, "g", "legend-item").size(), with_profile.size());
      double shared_sy = 0.0;
      for (const NODE* panel : find_all(root, "g", "panel")) {
        std::string key = panel->attr.at("data-key");
        const MAP m = panel_map(*panel);
        EXPECT_GT(m.sy, 0.0) << "depth grows downward in " << key;
        // Zero marks "not yet set": the first panel fixes the depth scale and every later panel
        // must equal it exactly.
        if (shared_sy == 0.0) shared_sy = m.sy;
        EXPECT_DOUBLE_EQ(m.sy, shared_sy) << key;
        std::map<int, std::pair<std::vector<double>, std::vector<double>>> want;
        for (std::size_t i = 0; i < with_profile.size(); ++i) {
          const json& prof = (*with_profile[i])["profile"];
          std::string k = key;
          // A 2D profile stores "moment" where the panel key is "moment_y", so the "_y" suffix is
          // stripped as a fallback when the full key is absent.
          if (!prof.contains(k) && k.size() > 2 && k.substr(k.size() - 2) == "_y") k = k.substr(0, k.size() - 2);
          if (!prof.contains(k)) continue;
          // The series index is the pile's position among the piles that have a profile, not its
          // index in the analysis; x is the quantity and y is depth.
          want[static_cast<int>(i)] = {prof[k].get<std::vector<double>>(), prof["depth"].get<std::vector<double>>()};
        }
        expect_series_map_back(*panel, want, slug + " " + key);
        ++checked_panels;
      }
    }
    // Counted over all analyses of the fixture; the 2D fixture alone supplies exactly five panels
    // in its one profile row.
    EXPECT_GE(checked_panels, 5);
  }
}

// The curve figures and the cap path map back to their arrays too; the cap
// path starts at the unloaded cap and follows the converged steps.
TEST(Figures, CurvesAndCapPathMapBackToJson) {
  const json doc = json::parse(read_file(fixture("pier3d.json")));
  const std::vector<FIGURE> figs = make_figures(load("pier3d.json"), "x");
  NODE root;
  std::string error;

  // In the p-y panel each series plots deflection y along x and soil reaction p along y, one
  // series per curve of the file.
  ASSERT_TRUE(parse_xml(figure_named(figs, "x-py-curves.svg")->svg, root, error)) << error;
  std::map<int, std::pair<std::vector<double>, std::vector<double>>> want;
  for (std::size_t i = 0; i < doc["py_curves"].size(); ++i)
    want[static_cast<int>(i)] = {doc["py_curves"][i]["y"].get<std::vector<double>>(),
                                 doc["py_curves"][i]["p"].get<std::vector<double>>()};
  // All p-y curves share a single panel.
  ASSERT_EQ(find_all(root, "g", "panel").size(), 1u);
  expect_series_map_back(*find_all(root, "g", "panel")[0], want, "p-y");

  ASSERT_TRUE(parse_xml(figure_named(figs, "x-load-settlement.svg")->svg, root, error)) << error;
  want.clear();
  want[0] = {doc["load_settlement"][0]["displacement"].get<std::vector<double>>(),
             doc["load_settlement"][0]["load"].get<std::vector<double>>()};
  expect_series_map_back(*find_all(root, "g", "panel")[0], want, "load-settlement");

  ASSERT_TRUE(parse_xml(figure_named(figs, "x-cap-path.svg")->svg, root, error)) << error;
  const auto panels = find_all(root, "g", "panel");
  // One panel per cap displacement slot; the 3D fixture has six, while 2D files have three (see
  // the "four cap slots in 2D" case).
  ASSERT_EQ(panels.size(), 6u);
  for (std::size_t k = 0; k < panels.size(); ++k) {
    want.clear();
    for (std::size_t i = 0; i < doc["analyses"].size(); ++i) {
      // Every analysis is a series starting at (0, 0), the unloaded cap; each converged step then
      // adds (displacement[k], load fraction).
      std::vector<double> x{0.0}, y{0.0};
      for (const json& s : doc["analyses"][i]["steps"]) {
        x.push_back(s["displacement"][k].get<double>());
        y.push_back(s["fraction"].get<double>());
      }
      want[static_cast<int>(i)] = {x, y};
    }
    expect_series_map_back(*panels[k], want, "cap slot " + std::to_string(k));
  }
}

// The plan: a marker per pile group labelled with its axial force, an arrow
// along its lateral head force (Z upward in the drawing).
TEST(Figures, PlanMarkersAndForceArrows) {
  const json doc = json::parse(read_file(fixture("pier3d.json")));
  const std::vector<FIGURE> figs = make_figures(load("pier3d.json"), "x");
  NODE root;
  std::string error;
  ASSERT_TRUE(parse_xml(figure_named(figs, "x-plan-case1.svg")->svg, root, error)) << error;
  const auto piles = find_all(root, "g", "pile");
  ASSERT_EQ(piles.size(), doc["piles"].size());
  // The plan is drawn in one panel; pile groups appear in the same order as the file's piles
  // array, which is how index i pairs them.
  const MAP m = panel_map(*find_all(root, "g", "panel")[0]);
  for (std::size_t i = 0; i < piles.size(); ++i) {
    const json& res = doc["analyses"][0]["piles"][i];
    const json& head = doc["piles"][i]["head"];
    EXPECT_EQ(piles[i]->attr.at("data-axial"), fmt_value(res["head"]["local"]["force"][0].get<double>()));
    const auto circles = find_all(*piles[i], "circle");
    ASSERT_EQ(circles.size(), 1u);
    // head[1] and head[2] are the plan coordinates of the pile head: the second along x and the
    // third along y of the drawing.
    EXPECT_NEAR((std::stod(circles[0]->attr.at("cx")) - m.ox) / m.sx, head[1].get<double>(), 0.01 / m.sx);
    EXPECT_NEAR((std::stod(circles[0]->attr.at("cy")) - m.oy) / m.sy, head[2].get<double>(), 0.01 / std::fabs(m.sy));
    const auto arrows = find_all(*piles[i], "line", "force");
    ASSERT_EQ(arrows.size(), 1u);
    const double dx = std::stod(arrows[0]->attr.at("x2")) - std::stod(arrows[0]->attr.at("x1"));
    const double dy = std::stod(arrows[0]->attr.at("y2")) - std::stod(arrows[0]->attr.at("y1"));
    const double fy = res["head"]["global"]["force"][1].get<double>(), fz = res["head"]["global"]["force"][2].get<double>();
    // SVG y grows downward, so -dy turns the arrow back to Z upward before taking its angle; only
    // the direction is checked, to 0.02 rad, not the length.
    EXPECT_NEAR(std::atan2(-dy, dx), std::atan2(fz, fy), 0.02) << "pile " << i + 1;
  }
}

// Results files of the wrong shape: a message naming the place, no figure.
TEST(Results, BadFilesAreReportedWithThePlace) {
  const std::string good = read_file(fixture("abutment2d.json"));
  json base = json::parse(good);
  // what names the case in failure output, text is fed to parse_results, and expect is a fragment
  // the message must contain.
  struct CASE {
    const char* what;
    std::string text;
    const char* expect;
  };
  std::vector<CASE> cases;
  cases.push_back({"not JSON", "{\"analyses\": [", "not a valid JSON file"});
  cases.push_back({"top is an array", "[1, 2]", "(top): expected an object"});
  json j = base;
  j.erase("analysis_type");
  cases.push_back({"no analysis type", j.dump(), "missing key \"analysis_type\""});
  j = base;
  j["analysis_type"] = 4;
  cases.push_back({"analysis type 4", j.dump(), "analysis_type: expected 2 or 3"});
  j = base;
  j["analyses"][0]["load"][1] = "big";
  cases.push_back({"text for a number", j.dump(), "analyses[0].load[1]: expected a number"});
  j = base;
  j["analyses"][0]["displacement"].push_back(0.0);
  cases.push_back({"four cap slots in 2D", j.dump(), "analyses[0].displacement: expected 3 values"});
  j = base;
  // Removing the first moment_y entry of pile 2 leaves it one shorter than the 17 depths of that
  // profile.
  j["analyses"][0]["piles"][2]["profile"]["moment_y"].erase(0);
  cases.push_back({"short profile array", j.dump(), "analyses[0].piles[2].profile.moment_y: expected 17 values"});
  j = base;
  j["analyses"][0]["piles"][0]["profile"].erase("depth");
  cases.push_back({"profile without depth", j.dump(), "analyses[0].piles[0].profile: missing key \"depth\""});
  j = base;
  j["analyses"][0]["kind"] = "cases";
  cases.push_back({"unknown kind", j.dump(), "analyses[0].kind: expected \"case\" or \"combination\""});
  j = base;
  j["load_settlement"][0]["load"].erase(0);
  cases.push_back({"curve arrays of two lengths", j.dump(), "load_settlement[0].load: expected as many values"});
  for (const CASE& c : cases) {
    RESULTS r;
    std::string error;
    EXPECT_FALSE(parse_results(c.text, "r.json", r, error)) << c.what;
    EXPECT_NE(error.find(c.expect), std::string::npos) << c.what << ": " << error;
    // rfind with position 0 is a starts-with test: every message must begin with the file name
    // passed to parse_results.
    EXPECT_EQ(error.rfind("r.json: ", 0), 0u) << c.what << ": " << error;
  }
  RESULTS r;
  std::string error;
  // A fresh empty scratch directory guarantees the file does not exist.
  EXPECT_FALSE(read_results((scratch("missing") / "none.json").string(), r, error));
  EXPECT_NE(error.find("cannot open the results file"), std::string::npos) << error;
  std::vector<std::string> written;
  // A missing input makes write_plots fail before writing anything, so the written list stays
  // empty.
  EXPECT_FALSE(write_plots((scratch("missing2") / "none.json").string(), "", written, error));
  EXPECT_TRUE(written.empty());
}

// write_plots: every figure and the HTML on disk, the HTML carrying every
// figure inline and nothing that would be fetched.
TEST(Html, WrittenFilesAreSelfContained) {
  const fs::path dir = scratch("html");
  // The input is copied so that nothing is ever written next to the fixture in the source tree.
  fs::copy_file(fixture("pier3d.json"), dir / "pier3d.json");
  std::vector<std::string> written;
  std::string error;
  ASSERT_TRUE(write_plots((dir / "pier3d.json").string(), (dir / "out").string(), written, error)) << error;
  // Eight figures of the 3D fixture plus the HTML page.
  ASSERT_EQ(written.size(), 9u);
  for (const std::string& w : written) EXPECT_TRUE(fs::is_regular_file(w)) << w;
  const std::string html = read_file(dir / "out/pier3d.html");
  const RESULTS r = load("pier3d.json");
  for (const FIGURE& f : make_figures(r, "pier3d")) {
    EXPECT_NE(html.find(f.svg), std::string::npos) << f.file;
    EXPECT_EQ(read_file(dir / "out" / f.file), f.svg) << f.file;
  }
  // None of these may appear anywhere in the page, so the SVGs must be embedded verbatim and the
  // page must not reference any external resource.
  for (const char* bad : {"src=", "href=", "<link", "@import", "url(", "https:"}) EXPECT_EQ(html.find(bad), std::string::npos) << bad;
  // Outcome table and pile-head tables.
  EXPECT_NE(html.find("SOLUTION AT    23.44 % OF THE TOTAL LOAD"), std::string::npos);
  EXPECT_NE(html.find("<td>1375</td>"), std::string::npos);  // axial force at the head of pile 1, case 1
  EXPECT_NE(html.find("id=\"combination1\""), std::string::npos);
}

// The HTML in headless Chromium: the script runs without an error, every
// chart shows its series, toggling and hovering work, a screenshot is taken.
TEST(Browser, ReportRunsInHeadlessChromium) {
  std::string browser;
  for (const char* name : {"chromium", "chromium-browser"}) {
    // command -v runs in the shell started by std::system and exits 0 only when the name resolves
    // to a program.
    const std::string probe = std::string("command -v ") + name + " >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) {
      browser = name;
      break;
    }
  }
  // A browser that never returns must not hold the suite: bounded by timeout(1).
  if (!browser.empty() && std::system("command -v timeout >/dev/null 2>&1") == 0) browser = "timeout 300 " + browser;
  // With no browser the test is skipped rather than failed, so the rest of the suite still runs on
  // machines without Chromium.
  if (browser.empty()) GTEST_SKIP() << "chromium not found: the browser test of the HTML report is skipped "
                                       "(scripts/setup.sh installs it)";
  for (const char* name : {"pier3d", "abutment2d"}) {
    SCOPED_TRACE(name);
    const fs::path dir = scratch(std::string("browser_") + name);
    fs::copy_file(fixture((std::string(name) + ".json").c_str()), dir / (std::string(name) + ".json"));
    std::vector<std::string> written;
    std::string error;
    ASSERT_TRUE(write_plots((dir / (std::string(name) + ".json")).string(), "", written, error)) << error;
    const fs::path html = dir / (std::string(name) + ".html");
    // The profile directory in the scratch folder keeps every run separate from any user profile;
    // the virtual time budget lets the page's script run for 5000 ms of virtual time before the
    // DOM is dumped or the screenshot taken.
    const std::string flags = " --headless --no-sandbox --disable-gpu --disable-quic --no-first-run"
                              " --disable-background-networking --disable-component-update --disable-sync"
                              " --disable-dev-shm-usage --user-data-dir=" + (dir / "profile").string() +
                              " --virtual-time-budget=5000 --window-size=1400,3000";
    // The page is opened with the #selftest fragment; the status element read below must then
    // report the self test as passed.
    const std::string url = "file://" + html.string() + "#selftest";
    const std::string dump = browser + flags + " --dump-dom '" + url + "' > '" + (dir / "dom.html").string() + "' 2> '" +
                             (dir / "chromium.log").string() + "'";
    // A non-zero exit, including timeout ending the browser, fails here with Chromium's stderr as
    // the message.
    ASSERT_EQ(std::system(dump.c_str()), 0) << read_file(dir / "chromium.log");
    const std::string dom = read_file(dir / "dom.html");
    // The error hook writes <div ... data-kestra-error="1">message</div>.
    const std::size_t err = dom.find("data-kestra-error=\"1\"");
    EXPECT_EQ(err, std::string::npos) << dom.substr(err == std::string::npos ? 0 : err, 300);
    const std::size_t st = dom.find("id=\"kestra-status\"");
    ASSERT_NE(st, std::string::npos);
    // Keeps the status element's opening tag, from its id up to the next '>', so its attributes
    // can be checked in any order.
    const std::string status = dom.substr(st, dom.find('>', st) - st);
    EXPECT_NE(status.find("data-state=\"ready\""), std::string::npos) << status;
    EXPECT_NE(status.find("data-selftest=\"pass\""), std::string::npos) << status;
    // Expected: the legend size of every line chart, in page order.
    const RESULTS r = load((std::string(name) + ".json").c_str());
    const std::vector<FIGURE> figs = make_figures(r, name);
    std::vector<const FIGURE*> charts;
    // Expected page order: the cap figure first, then each analysis's figures that have a legend,
    // in analysis order, then the curve figures.
    for (const FIGURE& f : figs)
      if (f.section == "cap") charts.push_back(&f);
    for (std::size_t a = 0; a < r.analyses.size(); ++a)
      for (const FIGURE& f : figs)
        if (f.section == "analysis" && f.analysis == static_cast<int>(a) && f.series > 0) charts.push_back(&f);
    for (const FIGURE& f : figs)
      if (f.section == "curves") charts.push_back(&f);
    std::string series;
    // Joins the legend sizes with commas, e.g. charts with 1, 3 and 3 series give "1,3,3".
    for (const FIGURE* f : charts) series += (series.empty() ? "" : ",") + std::to_string(f->series);
    EXPECT_NE(status.find("data-charts=\"" + std::to_string(charts.size()) + "\""), std::string::npos) << status;
    EXPECT_NE(status.find("data-series=\"" + series + "\""), std::string::npos) << status << " expected " << series;

    // The error hook is live: a page whose script fails shows the marker.
    std::string broken = read_file(html);
    // The call throws at run time because the function is undefined; it goes before the last
    // closing body tag so it runs after the page's own scripts.
    broken.insert(broken.rfind("</body>"), "<script>no_such_function();</script>\n");
    {
      // The stream is a temporary inside its own block, so the file is flushed and closed before
      // the browser reads it.
      std::ofstream(dir / "broken.html", std::ios::binary) << broken;
    }
    const std::string dump_broken = browser + flags + " --dump-dom 'file://" + (dir / "broken.html").string() + "' > '" +
                                    (dir / "broken_dom.html").string() + "' 2>> '" + (dir / "chromium.log").string() + "'";
    ASSERT_EQ(std::system(dump_broken.c_str()), 0) << read_file(dir / "chromium.log");
    // The broken page is loaded without #selftest, since only the error marker matters here;
    // stderr is appended to the same log as the first run.
    EXPECT_NE(read_file(dir / "broken_dom.html").find("data-kestra-error=\"1\""), std::string::npos);

    const fs::path shot = dir / "report.png";
    const std::string cmd = browser + flags + " --screenshot='" + shot.string() + "' '" + url + "' > /dev/null 2>> '" +
                            (dir / "chromium.log").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << read_file(dir / "chromium.log");
    const std::string png = read_file(shot);
    ASSERT_GT(png.size(), 1000u);
    // A PNG file starts with byte 0x89 followed by the letters PNG, so bytes 1 to 3 identify the
    // format, and the size check rejects an empty or truncated image.
    EXPECT_EQ(png.substr(1, 3), "PNG");
  }
}
