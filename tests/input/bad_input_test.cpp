// Broken decks: every count above its table, a deck that ends inside a
// section, a value of the wrong kind, a negative count where a list follows
// and a reference to something that does not exist stop the run with a
// message naming the section, the item and the numbers, and with one of the
// engine's own status codes. Controls that would keep the analysis from
// ending are mended with a warning.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/stages.h"
#include "engine/ikestra.h"
#include "engine/run.h"
#include "input/input.h"
#include "support/test_support.h"

using namespace kestra;
using namespace kestra_test;

namespace {

// Returns n copies of s joined end to end, so repeat("1 ", 3) is "1 1 1 "; an n of 0 or less gives
// an empty string. The decks use it for their lines of 25 values.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A small sound 2D deck, section by section; a case replaces one section
// (or the control record) to break it.
struct DECK_PARTS {
  // Sixteen integer controls. The cases below read the first as UNITS_SYSTEM, the second as
  // ANALYSIS_TYPE (3 turns the deck to 3D), the eighth as SPACING_REDUCTION and the eleventh as
  // KPYOP. Setting the fourth, fifth, sixth, ninth, thirteenth or fifteenth calls for a plate cap,
  // user p-y curves, load-settlement curves, moment-curvature sets, depth factors or a curve file.
  std::string control = "1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  // Three reals. The cases read the third as CAP_THICKNESS, and a word in the second place is
  // reported as CAP_WIDTH.
  std::string cap = "PILE CAP\n0 0 0\n";
  // One load case. Its third record holds LOAD_INCREMENT and MIN_INCREMENT in the third and fourth
  // places, and the record after the title has SCALE_FACTOR third. Then come NCONC = 1 with one
  // load (FORCE_X first), NDIST = 0 and NLEVELS = 0. rfind("0\n0\n") always lands on those last
  // two lines, not on the zeros that end the load line.
  std::string cases =
      "LOAD CASES\n"
      "1 0 0 0 0\n"
      "0 0 0 1 1 100 100\n"
      "1.0E-5 1.0E-5 1.0 0.01\n"
      "LATERAL\n"
      "0 0 0 0 0 0 0\n"
      "0 1 1.0 0 0 0 0 0\n"
      "0\n" +
      repeat("1 ", 25) +
      "\n"
      "1\n"
      "100 10 0 0 0 0 0 0 0\n"
      "0\n"
      "0\n";
  // No combinations, so nothing follows the count record.
  std::string combs = "LOAD COMBINATIONS\n0 0 0 0 0\n";
  // No distributed-load sets; a distributed load naming any set is therefore a dangling reference.
  std::string dsets = "DISTRIBUTED LOAD SETS\n0\n";
  // One group. "2 2 1 0 0 0" holds CONNECT, NO_OF_PILE, the property set, then the p-y set, the
  // load-settlement curve and the reduction-factor set. "0 36 1 1 1" starts with SPRING and has
  // Y_FACTOR fourth, and "0 0 0 0" has BATTER third. The cases edit these by finding the exact
  // substrings.
  std::string arrangement =
      "ARRANGEMENT OF PILE GROUPS\n"
      "1\n"
      "2 2 1 0 0 0\n"
      "0 36 1 1 1\n"
      "0 0 0 0\n";
  // One property set. "1 1" is the set and NSECT, "10 360 1" is INC, LENGTH and PILE_TYPE, and the
  // section line refers to cross section 1 third, with E_MOD fourth and the moment-curvature set
  // fifth.
  std::string properties = "PILE PROPERTIES\n1\n1 1\n10 360 1\n0 360 1 2.9E7 0 0\n";
  // One 'PIPE' cross section; AREA is the second value of its last record.
  std::string sections =
      "PILE CROSS SECTIONS\n1\n1 1 0\n'PIPE'\n12 0 0 0 0 0 0 0\n1.1E7 10 100 100 0 1E7 1E6 1E5 0 0\n";
  // One layer with SOIL_MODEL second on "0 4". It has top and bottom property lines whose first
  // three values are unit weight, cohesion and friction angle.
  std::string layers =
      "SOIL LAYERS\n1\n0 4\n0 600\n2 9\n0.04 0 35 90 0 0 0 0 0\n0.04 0 35 90 0 0 0 0 0\n";
  // Empty in the sound deck, so any optional section the controls call for must be supplied here
  // by the case.
  std::string tail;  // optional sections

  std::string text() const {
    return "TITLE\nVERSION\nCONTROL PARAMETERS\n" + control + cap + cases + combs + dsets + arrangement + properties +
           sections + layers + tail;
  }
};

// A run over an in-memory deck, with the report and runtime files kept as
// temporary files.
struct DECK_RUN {
  // Held by pointer so the tests can still inspect run->store and reported_status after the
  // constructor has closed every file.
  std::unique_ptr<RUN> run = std::make_unique<RUN>();
  // The status of the last stage run: the read, or the echo when the read succeeded and echo was
  // asked for.
  int status = 0;
  std::string report, runtime;

  // Does the whole read in the constructor. Pass echo = false to stop after READ_INPUT when only
  // the stored values matter.
  explicit DECK_RUN(const std::string& text, bool echo = true) {
    RUN_RESET(*run);
    // The deck goes through a real FILE so the reader sees it exactly as from disk. The rewind is
    // needed because the write leaves the position at the end, where the read would meet end of
    // file at once.
    FILE* in = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), in);
    std::rewind(in);
    run->files.fp[F_INPUT] = in;
    // This name is what messages quote as the input file, e.g. input file "t.dat".
    run->files.name[F_INPUT] = "t.dat";
    run->files.fp[F_REPORT] = std::tmpfile();
    run->files.fp[F_RUNTIME] = std::tmpfile();
    run->files.fp[F_PLOT] = std::tmpfile();
    run->files.fp[F_AXIAL_CURVES] = std::tmpfile();
    // Entry values are set after the reset and before the read, which then overwrites what the
    // deck supplies.
    SET_ENTRY_VALUES(*run);
    status = READ_INPUT(*run);
    // The echo runs only on a clean read, so a refused deck's status comes from READ_INPUT alone.
    if (status == ST_OK && echo) status = ECHO_INPUT(*run);
    // The texts are taken while the files are still open, since closing a tmpfile deletes it.
    report = file_text(run->files.fp[F_REPORT]);
    runtime = file_text(run->files.fp[F_RUNTIME]);
    // Closes every role that was opened and nulls it through the reference, so no FILE is left
    // dangling in the run the tests go on reading.
    for (FILE*& f : run->files.fp)
      if (f) {
        std::fclose(f);
        f = nullptr;
      }
  }
};

// One refused deck: the case name for the trace, an edit applied to a sound deck, the status
// expected, and the message fragments expected.
struct BAD_CASE {
  const char* id;
  void (*breaks)(DECK_PARTS&);
  // Must equal both the returned status and the run's reported_status.
  int status;
  std::vector<std::string> message_parts;  // every one must be in the runtime file and the report
};

// Builds a fresh sound deck, applies the case's edit and reads and echoes it. It checks the status
// in both places and each message fragment in both the runtime file and the report.
void expect_refused(const BAD_CASE& c) {
  // Tags every failure below with the case id, since many cases share one test.
  SCOPED_TRACE(c.id);
  DECK_PARTS parts;
  c.breaks(parts);
  DECK_RUN r(parts.text());
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.run->reported_status, c.status);
  for (const std::string& part : c.message_parts) {
    // The full runtime text is printed on a miss so the actual message can be compared with the
    // fragment.
    EXPECT_NE(r.runtime.find(part), std::string::npos) << "runtime file lacks \"" << part << "\":\n" << r.runtime;
    EXPECT_NE(r.report.find(part), std::string::npos) << "report lacks \"" << part << "\"";
  }
}

}  // namespace

// Guards the base deck: if it stopped reading cleanly, every refusal below could pass for the
// wrong reason.
TEST(BadInput, TheSoundBaseDeckReadsAndEchoes) {
  DECK_PARTS parts;
  DECK_RUN r(parts.text());
  EXPECT_EQ(r.status, ST_OK) << r.runtime;
  // A table header in the report shows that the echo ran, not only the read.
  EXPECT_NE(r.report.find("* TABLE D *"), std::string::npos);
}

// Every table limit is refused before anything is stored beyond it.
TEST(BadInput, CountsAboveTheirLimits) {
  // Each count is its limit plus one, e.g. 2001 groups against 2000, so an off-by-one in any bound
  // fails here.
  const BAD_CASE cases[] = {
      {"2001 groups", [](DECK_PARTS& p) { p.arrangement = "ARRANGEMENT OF PILE GROUPS\n2001\n"; }, ST_DECK_LIMIT,
       {"section \"ARRANGEMENT OF PILE GROUPS\"", "NPILES = 2001 exceeds the limit of 2000"}},
      {"21 layers", [](DECK_PARTS& p) { p.layers = "SOIL LAYERS\n21\n"; }, ST_DECK_LIMIT,
       {"section \"SOIL LAYERS\"", "NLAYERS = 21 exceeds the limit of 20"}},
      {"101 load cases", [](DECK_PARTS& p) { p.cases = "LOAD CASES\n101 0 0 0 0\n"; }, ST_DECK_LIMIT,
       {"section \"LOAD CASES\"", "NLC = 101 exceeds the limit of 100"}},
      {"101 concentrated loads",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.find("\n1\n100 10"), 3, "\n101\n"); }, ST_DECK_LIMIT,
       {"NCONC of load case 1 = 101 exceeds the limit of 100"}},
      {"26 stiffness levels",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "0\n26\n"); }, ST_DECK_LIMIT,
       {"NLEVELS of load case 1 = 26 exceeds the limit of 25"}},
      {"101 distributed loads",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "101\n"); }, ST_DECK_LIMIT,
       {"NDIST of load case 1 = 101 exceeds the limit of 100"}},
      {"101 combinations", [](DECK_PARTS& p) { p.combs = "LOAD COMBINATIONS\n101 0 0 0 0\n"; }, ST_DECK_LIMIT,
       {"section \"LOAD COMBINATIONS\"", "NCOMB = 101 exceeds the limit of 100"}},
      {"101 cases in a combination",
       [](DECK_PARTS& p) {
         // Builds a full combination header, title and 25-value line so that reading reaches the
         // case count, 101, which must be refused.
         p.combs = "LOAD COMBINATIONS\n1 0 0 0 0\n0 0 0 1 1 100 100\n1E-5 1E-5 1 0.01\nCOMB\n1 1 1\n0 1 0 0 0 0 0\n0\n" +
                   repeat("1 ", 25) + "\n101\n";
       },
       ST_DECK_LIMIT, {"NCOMB_CASES of load combination 1 = 101 exceeds the limit of 100"}},
      {"2001 distributed-load sets", [](DECK_PARTS& p) { p.dsets = "DISTRIBUTED LOAD SETS\n2001\n"; }, ST_DECK_LIMIT,
       {"NDSETS = 2001 exceeds the limit of 2000"}},
      {"102 points of a distributed-load set", [](DECK_PARTS& p) { p.dsets = "DISTRIBUTED LOAD SETS\n1\n102\n"; },
       ST_DECK_LIMIT, {"distributed-load set 1 = 102 exceeds the limit of 101"}},
      {"101 increments", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n101 360 1\n"; },
       ST_DECK_LIMIT, {"section \"PILE PROPERTIES\"", "INC of property set 1 = 101 exceeds the limit of 100"}},
      {"51 property sets", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n51\n"; }, ST_DECK_LIMIT,
       {"NPROP = 51 exceeds the limit of 50"}},
      {"21 pile sections", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 21\n"; }, ST_DECK_LIMIT,
       {"NSECT of property set 1 = 21 exceeds the limit of 20"}},
      {"101 cross sections", [](DECK_PARTS& p) { p.sections = "PILE CROSS SECTIONS\n101\n"; }, ST_DECK_LIMIT,
       {"NXSEC = 101 exceeds the limit of 100"}},
      {"151 points of a moment-curvature curve",
       [](DECK_PARTS& p) {
         // The ninth control calls for the MOMENT CURVATURE tail; without it the section would not
         // be read.
         p.control = "1 2 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
         p.tail = "MOMENT CURVATURE\n1\n1 1\n0.0\n151 151\n";
       },
       ST_DECK_LIMIT,
       {"section \"MOMENT CURVATURE\"",
        "the number of points of moment-curvature set 1, curve 1 = 151 exceeds the limit of 150"}},
      {"51 moment-curvature sets",
       [](DECK_PARTS& p) {
         p.control = "1 2 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
         p.tail = "MOMENT CURVATURE\n51\n";
       },
       ST_DECK_LIMIT, {"NMCSETS = 51 exceeds the limit of 50"}},
      {"26 curve-file deflections",
       [](DECK_PARTS& p) {
         // The fifteenth control calls for the CURVE FILE section.
         p.control = "1 2 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n";
         p.tail = "CURVE FILE\n1 1 0\n26\n";
       },
       ST_DECK_LIMIT, {"NYPTS = 26 exceeds the limit of 25"}},
  };
  // Every case runs even after an earlier one fails, each under its own trace.
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// Truncated decks must stop with ST_DECK_END and name the field that was awaited.
TEST(BadInput, DeckEndsInsideASection) {
  const BAD_CASE cases[] = {
      {"no control record", [](DECK_PARTS& p) { p = DECK_PARTS{}; p.control = ""; p.cap = ""; p.cases = "";
         // With every section emptied, the deck is only its three header lines, so reading ends at
         // the first control, UNITS_SYSTEM.
         p.combs = p.dsets = p.arrangement = p.properties = p.sections = p.layers = ""; },
       ST_DECK_END, {"UNITS_SYSTEM"}},
      {"inside a load case", [](DECK_PARTS& p) {
         // The increment record stops after two of its four values, so the third field,
         // LOAD_INCREMENT, is the one awaited. Every later section is emptied so nothing else can
         // be read in its place.
         p.cases = "LOAD CASES\n1 0 0 0 0\n0 0 0 1 1 100 100\n1.0E-5 1.0E-5\n";
         p.combs = p.dsets = p.arrangement = p.properties = p.sections = p.layers = ""; },
       ST_DECK_END, {"section \"LOAD CASES\"", "LOAD_INCREMENT"}},
      {"a group record cut short", [](DECK_PARTS& p) {
         // The spring record ends after three values, so the fourth, Y_FACTOR, is the one awaited.
         p.arrangement = "ARRANGEMENT OF PILE GROUPS\n1\n2 2 1 0 0 0\n0 36 1\n";
         p.properties = p.sections = p.layers = ""; },
       ST_DECK_END, {"section \"ARRANGEMENT OF PILE GROUPS\"", "Y_FACTOR of group 1"}},
      {"a tapered section without its bottom properties", [](DECK_PARTS& p) {
         // A 'TAPER' cross section takes a further record, and the deck ends before it.
         p.sections = "PILE CROSS SECTIONS\n1\n1 1 0\n'TAPER'\n12 0 0 0 0 0 0 0\n1 10 100 100 0 1 1 1 0 1\n"
                      "10 0 0 0 0 0 0 0\n";
         p.layers = ""; },
       ST_DECK_END, {"section \"PILE CROSS SECTIONS\"", "BOTTOM_PROPERTIES"}},
      {"an optional section called for but absent", [](DECK_PARTS& p) {
         // The thirteenth control calls for an optional section while the tail stays empty, so the
         // reader meets end of file where a section header belongs.
         p.control = "1 2 0 0 0 0 0 0 0 0 0 0 1 0 0 0\n"; },
       ST_DECK_END, {"section header"}},
  };
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// A wrong kind of value gives ST_DECK_KIND. A negative count ahead of a list is ST_DECK_LIMIT, and
// zero increments is ST_BAD_PROPERTY.
TEST(BadInput, WrongKindsAndNegativeCounts) {
  const BAD_CASE cases[] = {
      {"a real for an integer count", [](DECK_PARTS& p) { p.arrangement = "ARRANGEMENT OF PILE GROUPS\n1.5\n"; },
       ST_DECK_KIND, {"NPILES", "1.5"}},
      {"text for a real", [](DECK_PARTS& p) { p.cap = "PILE CAP\n0 zero 0\n"; }, ST_DECK_KIND,
       {"section \"PILE CAP\"", "CAP_WIDTH"}},
      {"negative group count", [](DECK_PARTS& p) { p.arrangement = "ARRANGEMENT OF PILE GROUPS\n-2\n"; },
       ST_DECK_LIMIT, {"NPILES = -2 is negative where a list must follow"}},
      {"negative section count", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 -1\n"; },
       ST_DECK_LIMIT, {"NSECT of property set 1 = -1 is negative"}},
      {"analysis type 4", [](DECK_PARTS& p) { p.control = "1 4 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }, ST_DECK_RANGE,
       {"ANALYSIS_TYPE = 4"}},
      {"no increments", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n0 360 1\n"; },
       ST_BAD_PROPERTY, {"INC of property set 1 is 0"}},
  };
  // Same driver as the other tables of cases.
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// Codes outside their tables and physically meaningless values are refused
// while reading, before any analysis, naming the field, the item, the value
// and the allowed range.
TEST(BadInput, ValuesOutsideTheirRanges) {
  // Each message gives the field, the item, the value and the allowed set. Values just below and
  // above a range, like units 0 and 4, are both tried.
  const BAD_CASE cases[] = {
      {"units 0", [](DECK_PARTS& p) { p.control = "0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }, ST_DECK_RANGE,
       {"section \"CONTROL PARAMETERS\"", "UNITS_SYSTEM = 0 is out of range: allowed 1 (English), 2 (SI) or 3"}},
      {"units 4", [](DECK_PARTS& p) { p.control = "4 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }, ST_DECK_RANGE,
       {"UNITS_SYSTEM = 4 is out of range"}},
      {"units -1", [](DECK_PARTS& p) { p.control = "-1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"; }, ST_DECK_RANGE,
       {"UNITS_SYSTEM = -1 is out of range"}},
      {"spacing reduction 4", [](DECK_PARTS& p) { p.control = "1 2 0 0 0 0 0 4 0 0 0 0 0 0 0 0\n"; },
       ST_DECK_RANGE, {"SPACING_REDUCTION = 4 is out of range: allowed 0 to 3"}},
      {"p-y print code 2", [](DECK_PARTS& p) { p.control = "1 2 0 0 0 0 0 0 0 0 2 0 0 0 0 0\n"; }, ST_DECK_RANGE,
       {"KPYOP = 2 is out of range: allowed -1, 0 or 1"}},
      {"negative cap thickness", [](DECK_PARTS& p) { p.cap = "PILE CAP\n10 10 -1\n"; }, ST_DECK_RANGE,
       {"section \"PILE CAP\"", "CAP_THICKNESS = -1 is out of range: allowed 0 or more"}},
      {"connection 0", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("2 2 1"), 5, "0 2 1"); },
       ST_DECK_RANGE,
       {"section \"ARRANGEMENT OF PILE GROUPS\"",
        "CONNECT of group 1 = 0 is out of range: allowed 1 (pinned), 2 (fixed) or 3 (elastically restrained)"}},
      {"connection 4", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("2 2 1"), 5, "4 2 1"); },
       ST_DECK_RANGE, {"CONNECT of group 1 = 4 is out of range"}},
      {"connection -1", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("2 2 1"), 5, "-1 2 1"); },
       ST_DECK_RANGE, {"CONNECT of group 1 = -1 is out of range"}},
      {"no piles", [](DECK_PARTS& p) { p.arrangement = "ARRANGEMENT OF PILE GROUPS\n0\n"; }, ST_DECK_RANGE,
       {"section \"ARRANGEMENT OF PILE GROUPS\"", "NPILES = 0 is out of range: allowed 1 to 2000"}},
      {"-3 piles in a row", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("2 2 1"), 5, "2 -3 1"); },
       ST_DECK_RANGE, {"NO_OF_PILE of group 1 = -3 is out of range: allowed 1 to 100000"}},
      {"negative rotational spring",
       [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("0 36 1 1 1"), 10, "-5 36 1 1 1"); },
       ST_DECK_RANGE, {"SPRING of group 1 = -5 is out of range: allowed 0 or more"}},
      {"flat pile", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.rfind("0 0 0 0"), 7, "0 0 90 0"); },
       ST_DECK_RANGE, {"BATTER of group 1 = 90 is out of range"}},
      {"3D connection about z 0",
       [](DECK_PARTS& p) {
         // Analysis type 3 makes the deck 3D. The group record then takes eight values and
         // messages name piles (CONNECTZ of pile 1) rather than groups.
         p.control = "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
         p.arrangement = "ARRANGEMENT OF PILE GROUPS\n1\n2 0 1 0 0 0 0 0\n";
       },
       ST_DECK_RANGE, {"CONNECTZ of pile 1 = 0 is out of range"}},
      {"3D negative spring",
       [](DECK_PARTS& p) {
         p.control = "1 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
         // In 3D the spring record has seven values, and the second, SPZ, is set negative here.
         p.arrangement = "ARRANGEMENT OF PILE GROUPS\n1\n2 2 1 0 0 0 0 0\n0 -1 1 1 1 1 1\n";
       },
       ST_DECK_RANGE, {"SPZ of pile 1 = -1 is out of range: allowed 0 or more"}},
      {"pile type 3", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n10 360 3\n"; }, ST_DECK_RANGE,
       {"PILE_TYPE of property set 1 = 3 is out of range: allowed 1 (driven pile) or 2 (drilled shaft)"}},
      {"zero modulus",
       [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n10 360 1\n0 360 1 0 0 0\n"; },
       ST_DECK_RANGE, {"E_MOD of property set 1, pile section 1 = 0 is out of range: allowed above 0"}},
      {"negative area",
       [](DECK_PARTS& p) {
         p.sections =
             "PILE CROSS SECTIONS\n1\n1 1 0\n'PIPE'\n12 0 0 0 0 0 0 0\n1.1E7 -10 100 100 0 1E7 1E6 1E5 0 0\n";
       },
       ST_DECK_RANGE, {"AREA of cross section 1 = -10 is out of range: allowed 0 or more"}},
      {"soil model 12",
       [](DECK_PARTS& p) { p.layers.replace(p.layers.find("0 4\n"), 4, "0 12\n"); }, ST_DECK_RANGE,
       {"section \"SOIL LAYERS\"", "SOIL_MODEL of layer 1 = 12 is out of range: allowed 1 to 11"}},
      {"negative unit weight",
       [](DECK_PARTS& p) { p.layers.replace(p.layers.find("0.04 0 35"), 9, "-0.04 0 35"); }, ST_DECK_RANGE,
       {"TOP_PROPERTIES(1) (effective unit weight) of layer 1 = -0.04 is out of range: allowed 0 or more"}},
      {"friction angle 90",
       [](DECK_PARTS& p) { p.layers.replace(p.layers.rfind("0.04 0 35"), 9, "0.04 0 90"); }, ST_DECK_RANGE,
       {"BOTTOM_PROPERTIES(3) (friction angle) of layer 1 = 90 is out of range"}},
      {"negative pile step of a distributed load",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "1\n0 1 1 1 -1 0 1.0 0 0\n0\n"); },
       ST_DECK_RANGE, {"INC_PILE of distributed load 1 of load case 1 = -1 is out of range: allowed 0 or more"}},
      {"curve file mode 0",
       [](DECK_PARTS& p) {
         // The fifteenth control calls for the CURVE FILE section, whose first value is
         // CURVE_FILE_MODE.
         p.control = "1 2 0 0 0 0 0 0 0 0 0 0 0 0 1 0\n";
         p.tail = "CURVE FILE\n0 0 0\n";
       },
       ST_DECK_RANGE, {"CURVE_FILE_MODE = 0 is out of range: allowed 1 to 1000"}},
      {"plate elements 0",
       [](DECK_PARTS& p) {
         // A fourth control of 1 adds the plate record after the cap record, with SLAB_NY third;
         // here SLAB_NY is 0.
         p.control = "1 2 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
         p.cap = "PILE CAP\n10 10 1\n0 0 0 10 3E6 0.2\n";
       },
       ST_DECK_RANGE, {"SLAB_NY = 0 is out of range: allowed 1 to 250"}},
  };
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// A deleted section header: the message names the header that was expected
// and the data line found in its place, not the data line as a section.
TEST(BadInput, DeletedSectionHeaderNamesTheExpectedHeader) {
  const BAD_CASE cases[] = {
      {"pile cap", [](DECK_PARTS& p) { p.cap = "0 0 0\n"; }, ST_DECK_KIND,
       {"line 5: expected the header line of section \"PILE CAP\", found the data line \"0 0 0\"",
        "is the header line missing?"}},
      {"pile properties", [](DECK_PARTS& p) { p.properties = "1\n1 1\n10 360 1\n0 360 1 2.9E7 0 0\n"; },
       ST_DECK_KIND, {"expected the header line of section \"PILE PROPERTIES\", found the data line \"1\""}},
      {"soil layers, D exponent", [](DECK_PARTS& p) { p.layers = "1.0D0\n0 4\n"; }, ST_DECK_KIND,
       {"expected the header line of section \"SOIL LAYERS\", found the data line \"1.0D0\""}},
  };
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// Reals beyond what the analysis can carry without overflow are refused
// where they are read: the cohesion of 1E308, an area of 1E300, a
// load and a scale factor of 1E300, a length so small it divides to
// infinity.
TEST(BadInput, RealsBeyondTheInputRange) {
  // Each refusal below must quote this range, so the message shows the allowed magnitudes and not
  // just the bad text.
  const char* range = "(a real of this file is 0 or of magnitude 1E-20 to 1E+20)";
  const BAD_CASE cases[] = {
      {"cohesion 1E308",
       [](DECK_PARTS& p) { p.layers.replace(p.layers.find("0.04 0 35"), 9, "0.04 1E308 35"); }, ST_DECK_RANGE,
       {"expected a real number for TOP_PROPERTIES(2), found \"1E308\"", range}},
      {"area 1E300",
       [](DECK_PARTS& p) {
         p.sections =
             "PILE CROSS SECTIONS\n1\n1 1 0\n'PIPE'\n12 0 0 0 0 0 0 0\n1.1E7 1E300 100 100 0 1E7 1E6 1E5 0 0\n";
       },
       ST_DECK_RANGE, {"AREA of cross section 1, found \"1E300\"", range}},
      {"load 1E300", [](DECK_PARTS& p) { p.cases.replace(p.cases.find("100 10 0"), 8, "1E300 10 0"); },
       ST_DECK_RANGE, {"FORCE_X, found \"1E300\"", range}},
      {"scale factor -1E300", [](DECK_PARTS& p) { p.cases.replace(p.cases.find("0 1 1.0 0"), 9, "0 1 -1E300 0"); },
       ST_DECK_RANGE, {"SCALE_FACTOR, found \"-1E300\"", range}},
      {"length 1E-300", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n10 1E-300 1\n"; },
       ST_DECK_RANGE, {"LENGTH of property set 1, found \"1E-300\"", range}},
  };
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// The faults of the arrangement and of the pile properties: a
// distributed load on piles that do not exist, a plate mesh beyond its
// bound, and a pile of length 0.
TEST(BadInput, RangesOfPilesThatDoNotExistAndBoundedMeshes) {
  const BAD_CASE cases[] = {
      {"distributed load from pile 2 of 1",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "1\n0 1 2 2 0 0 1.0 0 0\n0\n"); },
       ST_DECK_REFERENCE,
       {"line 19, load case 1, distributed load 1: INI_PILE = 2 refers to a pile that does not exist: the "
        "arrangement has NPILES = 1"}},
      {"distributed load up to pile 5 of 1",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "1\n0 1 1 5 1 0 1.0 0 0\n0\n"); },
       ST_DECK_REFERENCE, {"END_PILE = 5 refers to a pile that does not exist"}},
      {"distributed load from pile 0",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "1\n0 1 0 1 1 0 1.0 0 0\n0\n"); },
       ST_DECK_REFERENCE, {"INI_PILE = 0 refers to a pile that does not exist"}},
      {"plate mesh 50000 x 50000",
       [](DECK_PARTS& p) {
         // The fourth control brings in the plate record; its third and fourth values are SLAB_NY
         // and SLAB_NZ.
         p.control = "1 2 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
         p.cap = "PILE CAP\n10 10 1\n0 0 50000 50000 3E6 0.2\n";
       },
       ST_DECK_LIMIT, {"section \"PILE CAP\"", "SLAB_NY = 50000 exceeds the limit of 250"}},
      {"plate mesh 251 along Z",
       [](DECK_PARTS& p) {
         p.control = "1 2 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
         // 250 along Y is at the bound, so only the 251 along Z is refused.
         p.cap = "PILE CAP\n10 10 1\n0 0 250 251 3E6 0.2\n";
       },
       ST_DECK_LIMIT, {"SLAB_NZ = 251 exceeds the limit of 250"}},
      {"pile of length 0", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n10 0 1\n"; },
       ST_BAD_PROPERTY, {"LENGTH of property set 1 is not positive"}},
  };
  // Same driver as the other tables of cases.
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// A distributed load over the piles that exist, ending at 0 (the first pile
// alone), and the largest plate mesh are accepted.
TEST(BadInput, RangesAtTheirBoundsAreAccepted) {
  // Both distributed loads use pile 1 of the single group. The second ends at 0, and the mesh is
  // 250 by 250, the largest accepted.
  DECK_PARTS parts;
  parts.cases.replace(parts.cases.rfind("0\n0\n"), 4, "2\n0 1 1 1 0 0 1.0 0 0\n0 1 1 0 0 0 1.0 0 0\n0\n");
  parts.control = "1 2 0 2 0 0 0 0 0 0 0 0 0 0 0 0\n";
  parts.cap = "PILE CAP\n10 10 1\n0 0 250 250 3E6 0.2\n";
  // Read only, with no echo, since only the stored values are checked.
  DECK_RUN r(parts.text(), false);
  EXPECT_EQ(r.status, ST_OK) << r.runtime;
  // Shows that the bound itself is stored as read and not clamped.
  EXPECT_EQ(r.run->store.piles.SLAB_NY, 250);
}

// A load increment that would take more than 1 / MIN_LOAD_INCREMENT steps is
// raised to it with a warning.
TEST(BadInput, TinyLoadIncrementsAreRaised) {
  DECK_PARTS parts;
  // Replaces all 22 characters of the increment record. The third value, 1.0E-9, is LOAD_INCREMENT
  // and the fourth, 1.0E-12, is MIN_INCREMENT.
  parts.cases.replace(parts.cases.find("1.0E-5 1.0E-5 1.0 0.01"), 22, "1.0E-5 1.0E-5 1.0E-9 1.0E-12");
  DECK_RUN r(parts.text(), false);
  ASSERT_EQ(r.status, ST_OK) << r.runtime;
  // Load cases are indexed from 1 here. The warning below shows MIN_LOAD_INCREMENT as 0.001, so at
  // most 1 / 0.001 = 1000 steps.
  EXPECT_EQ(r.run->store.loads.CASE[1].LOAD_INCREMENT, MIN_LOAD_INCREMENT);
  // The same warning must appear in both the report and the runtime file.
  const char* w = "** WARNING **  LOAD CASE 1: LOAD_INCREMENT 1E-09 IS BELOW 0.001, 0.001 IS USED";
  EXPECT_NE(r.report.find(w), std::string::npos);
  EXPECT_NE(r.runtime.find(w), std::string::npos);
}

// A count of zero or less where the list may be empty keeps its meaning:
// nothing follows.
TEST(BadInput, NegativeLoadCountsMeanNoList) {
  // Each count is negative, yet the read succeeds and stores 0: unlike a group or section count,
  // these lists may be empty.
  DECK_PARTS parts;
  parts.cases = "LOAD CASES\n-1 0 0 0 0\n";
  parts.combs = "LOAD COMBINATIONS\n-3 0 0 0 0\n";
  parts.dsets = "DISTRIBUTED LOAD SETS\n-1\n";
  DECK_RUN r(parts.text());
  EXPECT_EQ(r.status, ST_OK) << r.runtime;
  EXPECT_EQ(r.run->store.loads.NLC, 0);
  EXPECT_EQ(r.run->store.loads.NCOMB, 0);
  EXPECT_EQ(r.run->store.loads.NDSETS, 0);
}

// Each reference points past what the deck defines, and the message names the line, the section
// and how many items exist.
TEST(BadInput, ReferencesToThingsThatDoNotExist) {
  const BAD_CASE cases[] = {
      {"property set", [](DECK_PARTS& p) { p.arrangement.replace(p.arrangement.find("2 2 1"), 5, "2 2 3"); },
       ST_DECK_REFERENCE,
       {"input file \"t.dat\", line 26, section \"ARRANGEMENT OF PILE GROUPS\": group 1 refers to pile property set 3",
        "1 property set given"}},
      {"cross section", [](DECK_PARTS& p) { p.properties = "PILE PROPERTIES\n1\n1 1\n10 360 1\n0 360 2 2.9E7 0 0\n"; },
       ST_DECK_REFERENCE,
       {"input file \"t.dat\", line 33, section \"PILE PROPERTIES\": property set 1, pile section 1 refers to cross section 2"}},
      {"load case of a combination",
       [](DECK_PARTS& p) {
         p.combs = "LOAD COMBINATIONS\n1 0 0 0 0\n0 0 0 1 1 100 100\n1E-5 1E-5 1 0.01\nCOMB\n1 1 1\n0 1 0 0 0 0 0\n0\n" +
                   repeat("1 ", 25) + "\n2\n1 1.0\n4 1.0\n";
       },
       ST_DECK_REFERENCE, {"load combination 1, entry 2 refers to load case 4", "there are 1 load cases"}},
      {"distributed-load set",
       [](DECK_PARTS& p) { p.cases.replace(p.cases.rfind("0\n0\n"), 4, "1\n0 1 1 0 0 3 1.0 0 0\n0\n"); },
       ST_DECK_REFERENCE, {"distributed load 1 of load case 1 refers to distributed-load set 3"}},
      {"depth-factor set",
       [](DECK_PARTS& p) {
         // The thirteenth control calls for DEPTH FACTORS, which defines one set while the group
         // asks for set 2.
         p.control = "1 2 0 0 0 0 0 0 0 0 0 0 1 0 0 0\n";
         p.arrangement.replace(p.arrangement.find("2 2 1 0 0 0"), 11, "2 2 1 0 0 2");
         p.tail = "DEPTH FACTORS\n1\n0 2\n0 1 1\n100 1 1\n";
       },
       ST_DECK_REFERENCE, {"pile group 1 refers to reduction-factor set 2"}},
      {"moment-curvature set",
       [](DECK_PARTS& p) {
         // The ninth control calls for MOMENT CURVATURE with one set, while the pile section's
         // fifth value asks for set 2.
         p.control = "1 2 0 0 0 0 0 0 1 0 0 0 0 0 0 0\n";
         p.properties = "PILE PROPERTIES\n1\n1 1\n10 360 1\n0 360 1 2.9E7 2 0\n";
         p.tail = "MOMENT CURVATURE\n1\n1 1\n0.0\n2 2\n0 0\n1E6 1E-4\n";
       },
       ST_DECK_REFERENCE, {"refers to moment-curvature set 2 (SET_NLEI_Y)"}},
      {"user p-y curve set",
       [](DECK_PARTS& p) {
         // The fifth control calls for USER P-Y CURVES with one set, while the group's fourth
         // value asks for set 2.
         p.control = "1 2 0 0 1 0 0 0 0 0 0 0 0 0 0 0\n";
         p.arrangement.replace(p.arrangement.find("2 2 1 0 0 0"), 11, "2 2 1 2 0 0");
         p.tail = "USER P-Y CURVES\n1\n0 1\n10.0\n2\n0 0\n100 1\n";
       },
       ST_DECK_REFERENCE, {"pile group 1 refers to p-y curve set 2"}},
      {"user load-settlement curve",
       [](DECK_PARTS& p) {
         // The sixth control calls for USER LOAD-SETTLEMENT CURVES with one curve, while the
         // group's fifth value asks for curve 3.
         p.control = "1 2 0 0 0 1 0 0 0 0 0 0 0 0 0 0\n";
         p.arrangement.replace(p.arrangement.find("2 2 1 0 0 0"), 11, "2 2 1 0 3 0");
         p.tail = "USER LOAD-SETTLEMENT CURVES\n1\n0 2\n0 0\n100 1\n";
       },
       ST_DECK_REFERENCE, {"pile group 1 refers to load-settlement curve 3"}},
      {"pile group of a p-y curve to print",
       [](DECK_PARTS& p) {
         // The eleventh control calls for P-Y CURVES TO PRINT, whose entry names group 4 of a deck
         // with one group.
         p.control = "1 2 0 0 0 0 0 0 0 0 1 0 0 0 0 0\n";
         p.tail = "P-Y CURVES TO PRINT\n1\n4 10.0\n0\n";
       },
       ST_DECK_REFERENCE, {"p-y curve 1 refers to pile group 4"}},
  };
  for (const BAD_CASE& c : cases) expect_refused(c);
}

// Controls that would loop for ever are mended, each with a warning in the
// report and the runtime file.
TEST(BadInput, ControlsThatWouldNeverEndAreMended) {
  DECK_PARTS parts;
  // Unlike the base deck, the header "1 1 2 0 0" is followed by a line of 25 values before the
  // case's own records. That line is where CASE_ENV_EVERY, mended below, is checked.
  parts.cases =
      "LOAD CASES\n"
      "1 1 2 0 0\n" +
      repeat("1 ", 25) +
      "\n"
      "0 0 0 0 0 100 100\n"     // cyclic, 0 cycles
      "1.0E-5 1.0E-5 1.5 0.0\n"  // increment above 1, no minimum
      "MENDED\n"
      "0 0 0 0 0 0 0\n"
      "2 0 1.0 0 0 0 0 0\n"  // along the piles every 0 nodes
      "0\n" +
      repeat("1 ", 25) + "\n0\n0\n0\n";
  // The deck must still read and echo cleanly: every control here is mended rather than refused.
  DECK_RUN r(parts.text());
  ASSERT_EQ(r.status, ST_OK) << r.runtime;
  const LOAD_CASE& lc = r.run->store.loads.CASE[1];
  EXPECT_EQ(lc.PRINT_EVERY, 1);
  EXPECT_EQ(lc.NCYCLES, 1);
  // 1.5 lies outside (0,1], so it is replaced by 1.0.
  EXPECT_EQ(lc.LOAD_INCREMENT, 1.0);
  // A minimum of 0 is replaced by 1.0E-4.
  EXPECT_EQ(lc.MIN_INCREMENT, 1.0E-4);
  EXPECT_EQ(r.run->store.loads.CASE_ENV_EVERY, 1);
  // Each mended value has its own warning, found in both the report and the runtime file.
  for (const char* w : {"** WARNING **  LOAD CASE 1: PRINT_EVERY 0 IS BELOW 1, 1 IS USED",
                        "** WARNING **  LOAD CASE 1: NCYCLES 0 IS BELOW 1, 1 IS USED",
                        "** WARNING **  LOAD CASE 1: LOAD_INCREMENT 1.5 IS NOT IN (0,1], 1.0 IS USED",
                        "** WARNING **  LOAD CASE 1: MIN_INCREMENT 0 IS NOT ABOVE 0, 0.0001 IS USED",
                        "** WARNING **  LOAD CASES ENVELOPES: CASE_ENV_EVERY 0 IS BELOW 1, 1 IS USED"}) {
    EXPECT_NE(r.report.find(w), std::string::npos) << w;
    EXPECT_NE(r.runtime.find(w), std::string::npos) << w;
  }
}

// The whole run: the message and the engine's own status reach the closing
// lines of the runtime file, and the run still ends with every file closed
// and the summary completed.
TEST(BadInput, IkestraStopsWithTheStatusAndClosesTheRun) {
  // A whole run driven through the names file in its own scratch directory.
  const auto dir = scratch_dir("BadInputIkestra");
  std::string names = "TESTVER\nunused\nunused\n0\ndeck.dat\n";
  // Records from 6 up name the files f6.txt and so on. The test finds each role's file as
  // f<role>.txt, so it relies on each role's value being its record number.
  for (int rec = 6; rec <= NAMES_RECORDS; ++rec) names.append("f").append(std::to_string(rec)).append(".txt\n");
  write_file(dir / "Names.dat", names);
  DECK_PARTS parts;
  // Too many layers, so the run stops while reading with ST_DECK_LIMIT.
  parts.layers = "SOIL LAYERS\n21\n";
  write_file(dir / "deck.dat", parts.text());
  auto run = std::make_unique<RUN>();
  // The run is made inside dir, so the relative names in Names.dat resolve there.
  const int st = in_directory(dir, [&] { return RUN_IKESTRA(*run, 20); });
  EXPECT_EQ(st, ST_DECK_LIMIT);
  auto file = [&](int role) { return dir / ("f" + std::to_string(role) + ".txt"); };
  const std::vector<std::string> rt = read_lines(file(F_RUNTIME));
  ASSERT_GE(rt.size(), 2u);
  // The closing runtime line names the stop in words, proving the status reached the end of the
  // runtime file.
  EXPECT_EQ(rt.back(), "     INPUT DATA COUNT ABOVE ITS LIMIT");
  const std::string report = read_file(file(F_REPORT));
  EXPECT_NE(report.find("NLAYERS = 21 exceeds the limit of 20"), std::string::npos);
  const std::string summary = read_file(file(F_SUMMARY));
  // The summary file is still completed after the refusal.
  EXPECT_NE(summary.find("SUMMARY FOR LOAD CASES AND COMBINATIONS"), std::string::npos);
  // Closed files can be removed and recreated at once.
  std::filesystem::remove_all(dir);
  EXPECT_FALSE(std::filesystem::exists(dir));
}
