// Reading the results file with nlohmann::json, every value checked: a file
// of the wrong shape gives a message naming the key path and what was
// expected, never a crash or a silently wrong figure.
#include "cli/results.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace kestra_cli {

namespace {

using json = nlohmann::json;

// Exception carrying the key path and what was expected. fail throws it, and parse_results turns
// it into the error text, so it does not leave this file.
struct BAD_RESULTS {
  std::string where, what;
};

[[noreturn]] void fail(const std::string& where, const std::string& what) { throw BAD_RESULTS{where, what}; }

// Returns nullptr for a non-object or a missing key, so an optional key can be tested with a plain
// if.
const json* member(const json& obj, const char* key) {
  if (!obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

// A required key: a missing key throws with the path of the enclosing object.
const json& need(const json& obj, const std::string& where, const char* key) {
  const json* v = member(obj, key);
  if (!v) fail(where, std::string("missing key \"") + key + "\"");
  return *v;
}

// Rejects non-numbers and also any value that is not finite, so no infinity or NaN reaches the
// figures.
double number(const json& v, const std::string& where) {
  if (!v.is_number()) fail(where, "expected a number");
  const double d = v.get<double>();
  if (!std::isfinite(d)) fail(where, "expected a finite number");
  return d;
}

// Only JSON values stored as integers pass, so 2.0 is rejected.
int integer(const json& v, const std::string& where) {
  if (!v.is_number_integer()) fail(where, "expected an integer");
  return v.get<int>();
}

std::string text(const json& v, const std::string& where) {
  if (!v.is_string()) fail(where, "expected a text");
  return v.get<std::string>();
}

// Each element is checked with its own path, e.g. "analyses[0].load[2]".
std::vector<double> numbers(const json& v, const std::string& where) {
  if (!v.is_array()) fail(where, "expected an array of numbers");
  std::vector<double> out;
  out.reserve(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out.push_back(number(v[i], where + "[" + std::to_string(i) + "]"));
  return out;
}

const json& array(const json& v, const std::string& where) {
  if (!v.is_array()) fail(where, "expected an array");
  return v;
}

// Path builders: at("analyses[1]", "piles") gives "analyses[1].piles", and at(that, 3) appends
// "[3]".
std::string at(const std::string& where, const char* key) { return where + "." + key; }
std::string at(const std::string& where, std::size_t i) { return where + "[" + std::to_string(i) + "]"; }

// head.global and head.local each need displacement and force arrays. Their lengths are not
// checked here, so users test sizes; plan_figure reads global forces only when there are at least
// three.
void read_pile_result(const json& j, const std::string& w, PILE_RESULT& p) {
  p.number = integer(need(j, w, "number"), at(w, "number"));
  const json& head = need(j, w, "head");
  const std::string wh = at(w, "head");
  const json& g = need(head, wh, "global");
  const json& l = need(head, wh, "local");
  p.global_displacement = numbers(need(g, at(wh, "global"), "displacement"), wh + ".global.displacement");
  p.global_force = numbers(need(g, at(wh, "global"), "force"), wh + ".global.force");
  p.local_displacement = numbers(need(l, at(wh, "local"), "displacement"), wh + ".local.displacement");
  p.local_force = numbers(need(l, at(wh, "local"), "force"), wh + ".local.force");
  // profile is optional, and null counts as absent.
  if (const json* prof = member(j, "profile"); prof && !prof->is_null()) {
    const std::string wp = at(w, "profile");
    if (!prof->is_object()) fail(wp, "expected an object of arrays");
    for (auto it = prof->begin(); it != prof->end(); ++it) {
      if (!it.value().is_array()) continue;  // room for later non-array keys
      p.profile[it.key()] = numbers(it.value(), wp + "." + it.key());
    }
    // Once a profile is given, depth is required, and every array, depth included, must have as
    // many values as depth, so each value pairs with a depth.
    auto depth = p.profile.find("depth");
    if (depth == p.profile.end()) fail(wp, "missing key \"depth\"");
    for (const auto& [name, values] : p.profile)
      if (values.size() != depth->second.size())
        fail(wp + "." + name, "expected " + std::to_string(depth->second.size()) + " values (as many as \"depth\"), found " +
                                  std::to_string(values.size()));
  }
}

// slots is 6 for 3D and 3 for 2D, the number of load and displacement components.
void read_analysis(const json& j, const std::string& w, std::size_t slots, ANALYSIS& a) {
  a.kind = text(need(j, w, "kind"), at(w, "kind"));
  // Any other kind is rejected, so analysis_label and analysis_slug only ever see these two.
  if (a.kind != "case" && a.kind != "combination") fail(at(w, "kind"), "expected \"case\" or \"combination\"");
  a.number = integer(need(j, w, "number"), at(w, "number"));
  // Optional keys left out keep the ANALYSIS defaults.
  if (const json* n = member(j, "name")) a.name = text(*n, at(w, "name"));
  if (const json* o = member(j, "outcome")) {
    a.outcome_code = integer(need(*o, at(w, "outcome"), "code"), at(w, "outcome") + ".code");
    a.outcome_text = text(need(*o, at(w, "outcome"), "text"), at(w, "outcome") + ".text");
  }
  if (const json* f = member(j, "fraction")) a.fraction = number(*f, at(w, "fraction"));
  if (const json* it = member(j, "iterations")) a.iterations = integer(*it, at(w, "iterations"));
  a.load = numbers(need(j, w, "load"), at(w, "load"));
  a.displacement = numbers(need(j, w, "displacement"), at(w, "displacement"));
  // load and displacement must hold exactly slots values; cap_path_figure reads its panels from
  // displacement.
  if (a.load.size() != slots) fail(at(w, "load"), "expected " + std::to_string(slots) + " values");
  if (a.displacement.size() != slots) fail(at(w, "displacement"), "expected " + std::to_string(slots) + " values");
  if (const json* s = member(j, "steps")) {
    const std::string ws = at(w, "steps");
    // On the first pass, array() throws if steps is not an array.
    for (std::size_t i = 0; i < array(*s, ws).size(); ++i) {
      const json& sj = (*s)[i];
      const std::string wi = at(ws, i);
      STEP st;
      st.fraction = number(need(sj, wi, "fraction"), at(wi, "fraction"));
      st.load = numbers(need(sj, wi, "load"), at(wi, "load"));
      st.displacement = numbers(need(sj, wi, "displacement"), at(wi, "displacement"));
      // Each step's displacement must also have slots values, matching the cap-path panels.
      if (st.displacement.size() != slots) fail(at(wi, "displacement"), "expected " + std::to_string(slots) + " values");
      a.steps.push_back(std::move(st));
    }
  }
  // piles is required but may be an empty array.
  const json& piles = array(need(j, w, "piles"), at(w, "piles"));
  for (std::size_t i = 0; i < piles.size(); ++i) {
    PILE_RESULT p;
    read_pile_result(piles[i], at(at(w, "piles"), i), p);
    a.piles.push_back(std::move(p));
  }
}

void read_all(const json& j, RESULTS& r) {
  const std::string w = "";
  // "(top)" is the path reported for errors in the top-level object.
  if (!j.is_object()) fail("(top)", "expected an object");
  if (const json* v = member(j, "kestra")) r.version = text(*v, "kestra");
  if (const json* v = member(j, "title")) r.title = text(*v, "title");
  if (const json* u = member(j, "units")) {
    if (!u->is_object()) fail("units", "expected an object");
    // Each unit is optional; a missing one leaves that field as it was after the reset in
    // parse_results.
    auto field = [&](const char* key, std::string& out) {
      if (const json* v = member(*u, key)) out = text(*v, std::string("units.") + key);
    };
    field("system", r.units.system);
    field("length", r.units.length);
    field("force", r.units.force);
    field("moment", r.units.moment);
    field("stress", r.units.stress);
  }
  // analysis_type is required and must be 2 or 3; it decides slots here and the rows and panels in
  // the figures.
  r.analysis_type = integer(need(j, "(top)", "analysis_type"), "analysis_type");
  if (r.analysis_type != 2 && r.analysis_type != 3) fail("analysis_type", "expected 2 or 3");
  if (const json* v = member(j, "status")) r.status = integer(*v, "status");
  // The group's piles are optional; without them plan_figure has no points.
  if (const json* piles = member(j, "piles")) {
    for (std::size_t i = 0; i < array(*piles, "piles").size(); ++i) {
      const json& pj = (*piles)[i];
      const std::string wi = at(std::string("piles"), i);
      PILE_GROUP g;
      g.number = integer(need(pj, wi, "number"), at(wi, "number"));
      g.head = numbers(need(pj, wi, "head"), at(wi, "head"));
      // A head needs at least analysis_type coordinates, so plan_figure can read index 1, and
      // index 2 in 3D.
      if (g.head.size() < static_cast<std::size_t>(r.analysis_type))
        fail(at(wi, "head"), "expected " + std::to_string(r.analysis_type) + " coordinates");
      if (const json* v = member(pj, "batter")) {
        // A 2D file may give its one batter value as a bare number.
        g.batter = v->is_number() ? std::vector<double>{number(*v, at(wi, "batter"))} : numbers(*v, at(wi, "batter"));
      }
      if (const json* v = member(pj, "connection")) g.connection = integer(*v, at(wi, "connection"));
      if (const json* v = member(pj, "multiplicity")) g.multiplicity = integer(*v, at(wi, "multiplicity"));
      if (const json* v = member(pj, "property")) g.property = integer(*v, at(wi, "property"));
      if (const json* v = member(pj, "length")) g.length = number(*v, at(wi, "length"));
      r.piles.push_back(std::move(g));
    }
  }
  // e.g. a 3D file has 6 components: three displacements and three rotations.
  const std::size_t slots = r.analysis_type == 3 ? 6 : 3;
  const json& analyses = array(need(j, "(top)", "analyses"), "analyses");
  for (std::size_t i = 0; i < analyses.size(); ++i) {
    ANALYSIS a;
    read_analysis(analyses[i], at(std::string("analyses"), i), slots, a);
    r.analyses.push_back(std::move(a));
  }
  // Optional, and null counts as absent.
  if (const json* py = member(j, "py_curves"); py && !py->is_null()) {
    for (std::size_t i = 0; i < array(*py, "py_curves").size(); ++i) {
      const std::string wi = at(std::string("py_curves"), i);
      PY_CURVE c;
      c.depth = number(need((*py)[i], wi, "depth"), at(wi, "depth"));
      if (const json* v = member((*py)[i], "soil_model")) c.soil_model = integer(*v, at(wi, "soil_model"));
      c.y = numbers(need((*py)[i], wi, "y"), at(wi, "y"));
      c.p = numbers(need((*py)[i], wi, "p"), at(wi, "p"));
      // y and p must pair up value for value.
      if (c.y.size() != c.p.size()) fail(at(wi, "p"), "expected as many values as \"y\"");
      r.py_curves.push_back(std::move(c));
    }
  }
  // Optional, and null counts as absent; each curve's displacement and load must have equal
  // lengths.
  if (const json* ls = member(j, "load_settlement"); ls && !ls->is_null()) {
    for (std::size_t i = 0; i < array(*ls, "load_settlement").size(); ++i) {
      const std::string wi = at(std::string("load_settlement"), i);
      LOAD_SETTLEMENT c;
      if (const json* v = member((*ls)[i], "property")) c.property = integer(*v, at(wi, "property"));
      c.displacement = numbers(need((*ls)[i], wi, "displacement"), at(wi, "displacement"));
      c.load = numbers(need((*ls)[i], wi, "load"), at(wi, "load"));
      if (c.displacement.size() != c.load.size()) fail(at(wi, "load"), "expected as many values as \"displacement\"");
      r.load_settlement.push_back(std::move(c));
    }
  }
}

}  // namespace

// out is reset first, so a failed read leaves only what was filled before the error. JSON syntax
// errors and shape errors both become a single message prefixed with name.
bool parse_results(const std::string& body, const std::string& name, RESULTS& out, std::string& error) {
  out = RESULTS{};
  json j;
  try {
    j = json::parse(body);
  } catch (const json::exception& e) {
    error = name + ": not a valid JSON file: " + e.what();
    return false;
  }
  try {
    read_all(j, out);
  } catch (const BAD_RESULTS& b) {
    error = name + ": " + b.where + ": " + b.what;
    return false;
  } catch (const json::exception& e) {  // e.g. an integer out of range
    error = name + ": " + e.what();
    return false;
  }
  return true;
}

// The whole file is read into memory before parsing, and the path is used as the name in messages.
bool read_results(const std::string& path, RESULTS& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot open the results file";
    return false;
  }
  std::ostringstream s;
  s << in.rdbuf();
  // Only bad() is tested here; a read error is reported before any parsing is attempted.
  if (in.bad()) {
    error = path + ": cannot read the results file";
    return false;
  }
  return parse_results(s.str(), path, out, error);
}

// Tries the exact name first. A name ending in "_y" then falls back to the name without the
// suffix, e.g. "moment_y" finds "moment"; no other suffix gets a fallback. nullptr means absent.
const std::vector<double>* profile_array(const PILE_RESULT& pile, const std::string& name) {
  auto it = pile.profile.find(name);
  if (it != pile.profile.end()) return &it->second;
  if (name.size() > 2 && name.compare(name.size() - 2, 2, "_y") == 0) {
    it = pile.profile.find(name.substr(0, name.size() - 2));
    if (it != pile.profile.end()) return &it->second;
  }
  return nullptr;
}

// e.g. "Case 4" or "Combination 2"; any kind other than "combination" is labelled as a case.
std::string analysis_label(const ANALYSIS& a) {
  return (a.kind == "combination" ? "Combination " : "Case ") + std::to_string(a.number);
}

// Lower-case and without a space, e.g. "case4", for use in figure file names.
std::string analysis_slug(const ANALYSIS& a) {
  return (a.kind == "combination" ? "combination" : "case") + std::to_string(a.number);
}

}  // namespace kestra_cli
