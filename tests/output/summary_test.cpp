// Per-pile summary tables of the summary file, read back from the
// extreme-values scratch file: the rows of every pile, the minimum and
// maximum over the piles with the first pile reaching each, the column
// selection of the tables along the piles, and the 2D layout.
#include "output/summary_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "base/format.h"
#include "group/group_fixture.h"
#include "output/headings.h"
#include "support/test_support.h"
#include "input/unit_labels.h"

using namespace kestra;
namespace fs = std::filesystem;

namespace {

// The eight records of one pile, written in the layouts of a printing pass;
// head values v0 + k (k the slot), column extremes from the column number.
void write_pile(FILE* f, int g, int n, double v0, double stress, double col0) {
  // Four result records per pile: even records carry only the head values (six in 3D, three
  // otherwise) and odd records add the stress; with v0 = 100 the records read 101..106, 111..116,
  // 121..126 and 131..136.
  for (int rec = 0; rec < 4; ++rec) {
    double v[7];
    // Slots start at 1 so v[k] lines up with the column numbers in the expected tables; v[0] is
    // never written.
    for (int k = 1; k <= 6; ++k) v[k] = v0 + 10.0 * rec + k;
    const bool forces = rec % 2 == 1;
    if (n == 6) {
      if (forces)
        WRITE_F(f, "(5X,I6,6X,1P,3(G12.5,2X),3(G12.5,2X),G12.5)", g, v[1], v[2], v[3], v[4], v[5], v[6], stress);
      else
        WRITE_F(f, "(5X,I6,6X,1P,6(G12.5,2X))", g, v[1], v[2], v[3], v[4], v[5], v[6]);
    } else {
      if (forces)
        WRITE_F(f, "(5X,I6,6X,1P,3(G12.5,2X),G12.5)", g, v[1], v[2], v[3], stress);
      else
        WRITE_F(f, "(5X,I6,6X,1P,3(G12.5,2X))", g, v[1], v[2], v[3]);
    }
  }
  // Then four lines across all RESULT_COLUMNS columns: minima, their locations, maxima, their
  // locations. With col0 = 50, column 2 gives minimum 48 at x = 2.0 and maximum 52 at x = 4.0.
  for (int line = 0; line < 4; ++line) {
    const bool coords = line % 2 == 1;
    if (coords)
      WRITE_F(f, "(1X,4X,'x(',A2,')',1X,$)", "FT");
    else
      WRITE_F(f, "(1X,I8,2X,$)", g);
    for (int k = 1; k <= RESULT_COLUMNS; ++k) {
      // Minima fall below col0 and maxima above it, so a pile with a smaller col0 holds both the
      // smaller minimum and the smaller maximum. Locations 0.5 k + 1 and 0.5 k + 3 are the same
      // for every pile.
      const double value = line == 0 ? col0 - k : line == 2 ? col0 + k : 0.5 * k + line;
      if (coords)
        WRITE_F(f, "(3X,F11.4,$)", value);
      else
        WRITE_F(f, "(2X,E12.5,$)", value);
    }
    // Closes the row whose pieces were written one after another above.
    std::fputc('\n', f);
  }
}

// Builds a group of npiles piles spaced 2.0 apart along y and sets the analysis type (3 gives six
// head values, any other three). It sets the units system whose labels show as M and KN in the
// expected headings, and points the scratch and summary names into a directory of the test's own.
struct SUMMARY_RUN {
  std::unique_ptr<RUN> run;
  fs::path dir;
  SUMMARY_RUN(const std::string& test, int analysis_type, int npiles) {
    std::vector<kestra_test::PILE_AT> at;
    for (int g = 0; g < npiles; ++g) at.push_back({0.0, 2.0 * g, 0.0});
    run = kestra_test::make_group(at);
    run->store.ctl.ANALYSIS_TYPE = analysis_type;
    run->store.ctl.UNITS_SYSTEM = 2;
    SET_UNIT_LABELS(run->store);
    SET_RESULT_HEADINGS(*run);
    dir = kestra_test::scratch_dir(test);
    run->files.name[F_EXTREME_SCRATCH] = (dir / "extremes.txt").string();
    run->files.name[F_SUMMARY] = (dir / "summary.txt").string();
  }
  // Writes the scratch file with the given piles (number, head base, stress,
  // column base), then the summary tables; returns the summary lines.
  std::vector<std::string> tables(const std::vector<std::array<double, 4>>& piles, const int* select) {
    // The record layout must follow the analysis type, so type 3 writes six values per record and
    // every other type three.
    const int n = run->store.ctl.ANALYSIS_TYPE == 3 ? 6 : 3;
    FILE* ext = std::fopen(run->files.name[F_EXTREME_SCRATCH].c_str(), "w");
    for (const auto& p : piles) write_pile(ext, static_cast<int>(p[0]), n, p[1], p[2], p[3]);
    std::fclose(ext);
    // The summary file is open only around the call and closed before reading, so all written
    // lines are flushed; the pointer is then reset to null.
    run->files.fp[F_SUMMARY] = std::fopen(run->files.name[F_SUMMARY].c_str(), "w");
    WRITE_SUMMARY_TABLES(*run, select);
    std::fclose(run->files.fp[F_SUMMARY]);
    run->files.fp[F_SUMMARY] = nullptr;
    return kestra_test::read_lines(run->files.name[F_SUMMARY]);
  }
};

// Returns up to count lines starting at the first line equal to first, shorter near the end of the
// file, and empty when no line matches. A missing or cut table therefore fails the comparison.
std::vector<std::string> from(const std::vector<std::string>& lines, const std::string& first, std::size_t count) {
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == first) return std::vector<std::string>(lines.begin() + i, lines.begin() + std::min(lines.size(), i + count));
  return {};
}

// Three 3D piles where piles 2 and 3 share all values, so both reach every maximum; the expected
// table names pile 2, the first.
TEST(SummaryTables, ThreeDimensionalHeadTableWithTheFirstPileOfATie) {
  SUMMARY_RUN r("summary_3d_head", 3, 3);
  // Index 0 is unused; all zeros selects no column for the tables along the piles.
  int sel[RESULT_COLUMNS + 1] = {};
  // Piles 2 and 3 share their values: the pile numbers name pile 2.
  const auto lines = r.tables({{{1, 100.0, 5.0, 50.0}}, {{2, 200.0, 7.0, 40.0}}, {{3, 200.0, 7.0, 40.0}}}, sel);
  ASSERT_GE(lines.size(), 3u);
  // The third line of the file names the global system that the head tables follow.
  EXPECT_EQ(lines[2], "       THE GLOBAL STRUCTURAL COORDINATE SYSTEM");
  const std::vector<std::string> expected = {
      "       * PILE TOP DISPLACEMENTS *",
      "",
      "      PILE GROUP   DISP. X, M   DISP. Y, M   DISP. Z, M   ROT. X,RAD   ROT. Y,RAD   ROT. Z,RAD  ",
      "      **********  ***********  ***********  ***********  ***********  ***********  ***********",
      "          1            101.00       102.00       103.00       104.00       105.00       106.00 ",
      "          2            201.00       202.00       203.00       204.00       205.00       206.00 ",
      "          3            201.00       202.00       203.00       204.00       205.00       206.00 ",
      " ",
      "       MINIMUM         101.00       102.00       103.00       104.00       105.00       106.00 ",
      "       Pile N.          1            1            1            1            1            1       ",
      "       MAXIMUM         201.00       202.00       203.00       204.00       205.00       206.00 ",
      "       Pile N.          2            2            2            2            2            2       ",
      "",
      "       * PILE TOP REACTIONS *",
      "",
      "      PILE GROUP   FOR. X, KN   FOR. Y, KN   FOR. Z, KN MOM X, KN- M MOM Y, KN- M MOM Z, KN- M",
      "      **********  ***********  ***********  ***********  ***********  ***********  ***********",
      "          1            111.00       112.00       113.00       114.00       115.00       116.00 ",
  };
  EXPECT_EQ(from(lines, "       * PILE TOP DISPLACEMENTS *", expected.size()), expected);
  // The local tables: reactions from the fourth record, the head stress.
  const auto local = from(lines, "       THE PILE COORDINATE SYSTEM (LOCAL AXES)", 40);
  const std::vector<std::string> stress = {
      "      PILE GROUP   STRESS, KN/ M**2",
      "      **********  ****************",
      "          1            5.0000 ",
      "          2            7.0000 ",
      "          3            7.0000 ",
      " ",
      "       MINIMUM         5.0000 ",
      "       Pile N.          1       ",
      "       MAXIMUM         7.0000 ",
      "       Pile N.          2       ",
  };
  // The stress comes from the odd records: 5 for pile 1 and 7 for piles 2 and 3, with pile 2 as
  // the first at the maximum.
  EXPECT_EQ(from(local, "      PILE GROUP   STRESS, KN/ M**2", stress.size()), stress);
  // The third line is pile 1's row (after header and stars): the local reactions are the fourth
  // record, 100 + 30 + k.
  EXPECT_EQ(from(local, "      PILE GROUP   AXIAL, KN    LAT. y, KN   LAT. z, KN MOM x, KN- M MOM y, KN- M MOM z, KN- M", 3)
                .back(),
            "          1            131.00       132.00       133.00       134.00       135.00       136.00 ");
  // No column selected: the tables along the piles show the coordinates only.
  const auto mins = from(lines, "       * MINIMUM VALUES AND LOCATIONS *", 8);
  // Six heading lines come first, then pile 1's row and its location row, each holding only the
  // pile number or the x label.
  ASSERT_EQ(mins.size(), 8u);
  EXPECT_EQ(mins[6], "        1  ");
  EXPECT_EQ(mins[7], "     x( M) ");
}

// In 2D the head tables show three columns, while the chosen columns 2, 9 and 19 appear in the
// tables along the piles.
TEST(SummaryTables, TwoDimensionalRowsAndTheSelectedColumnsOnly) {
  SUMMARY_RUN r("summary_2d", 2, 3);
  int sel[RESULT_COLUMNS + 1] = {};
  // Column 3 is a 3D column: selected, it still stays out in 2D.
  sel[2] = sel[3] = sel[9] = sel[19] = 1;
  const auto lines = r.tables({{{1, 100.0, 5.0, 50.0}}, {{2, 200.0, 7.0, 40.0}}, {{3, 200.0, 7.0, 40.0}}}, sel);
  const std::vector<std::string> head = {
      "      PILE GROUP   DISP. X, M   DISP. Y, M   ROT. Z,RAD  ",
      "      **********  ***********  ***********  ***********",
      "          1            101.00       102.00       103.00 ",
      "          2            201.00       202.00       203.00 ",
      "          3            201.00       202.00       203.00 ",
      " ",
      "       MINIMUM         101.00       102.00       103.00 ",
      "       Pile N.          1            1            1       ",
      "       MAXIMUM         201.00       202.00       203.00 ",
      "       Pile N.          2            2            2       ",
  };
  // 2D keeps DISP. X, DISP. Y and ROT. Z, filled from the three values 101, 102, 103 of the first
  // record.
  EXPECT_EQ(from(lines, head[0], head.size()), head);
  EXPECT_EQ(from(lines, "      PILE GROUP   FOR. X, KN   FOR. Y, KN MOM Z, KN- M", 3).back(),
            "          1            111.00       112.00       113.00 ");
  EXPECT_EQ(from(lines, "      PILE GROUP   AXIAL, KN    LAT. y, KN MOM z, KN- M", 3).back(),
            "          1            131.00       132.00       133.00 ");
  // Worked: pile 1 has col0 50, so columns 2, 9, 19 give 48, 41, 31 at x = 2.0, 5.5, 10.5. Piles 2
  // and 3 have col0 40 and give 38, 31, 21, so the Min. row names pile 2, the first of the tie.
  const std::vector<std::string> minima = {
      "       * MINIMUM VALUES AND LOCATIONS *",
      " ",
      "    PILE    DISPL.      BENDING      TOTAL    ",
      "             y-DIR      MOMENT      STRESS    ",
      "    x( M)      M         KN- M      KN/ M**2  ",
      "   ****** **********  **********  **********  ",
      "        1       48.000      41.000      31.000 ",
      "     x( M)      2.0000      5.5000      10.500 ",
      "        2       38.000      31.000      21.000 ",
      "     x( M)      2.0000      5.5000      10.500 ",
      "        3       38.000      31.000      21.000 ",
      "     x( M)      2.0000      5.5000      10.500 ",
      "      Min.      38.000      31.000      21.000 ",
      "   Pile N.       2           2           2       ",
  };
  EXPECT_EQ(from(lines, minima[0], minima.size()), minima);
  // Maxima are col0 + k at 0.5 k + 3: pile 1 reaches 52, 59, 69 at 4.0, 7.5, 12.5. These are above
  // the 42, 49, 59 of piles 2 and 3, so pile 1 is named.
  const auto maxima = from(lines, "       * MAXIMUM VALUES AND LOCATIONS *", 14);
  ASSERT_EQ(maxima.size(), 14u);
  EXPECT_EQ(maxima[6], "        1       52.000      59.000      69.000 ");
  EXPECT_EQ(maxima[7], "     x( M)      4.0000      7.5000      12.500 ");
  EXPECT_EQ(maxima[12], "      Max.      52.000      59.000      69.000 ");
  EXPECT_EQ(maxima[13], "   Pile N.       1           1           1       ");
}

// One full 3D pile is followed by a line too short to be a pile; the reader accepts the first and
// refuses the second.
TEST(SummaryTables, ShortScratchFileGivesTheHeadingsWithoutRows) {
  SUMMARY_RUN r("summary_short", 3, 1);
  FILE* ext = std::fopen(r.run->files.name[F_EXTREME_SCRATCH].c_str(), "w");
  write_pile(ext, 1, 6, 1.0, 2.0, 3.0);
  std::fputs("          2  0.1\n", ext);  // a pile cut short
  std::fclose(ext);
  ext = std::fopen(r.run->files.name[F_EXTREME_SCRATCH].c_str(), "r");
  PILE_EXTREMES p;
  // Worked from write_pile(…, 1.0, 2.0, 3.0): GLOBAL_FORCE[6] is record 1, slot 6, so 1 + 10 + 6 =
  // 17. MAX[25] is 3 + 25 = 28, and MIN_AT[4] is 0.5 * 4 + 1 = 3.
  EXPECT_TRUE(READ_PILE_EXTREMES(ext, 6, p));
  EXPECT_EQ(p.PILE, 1);
  EXPECT_EQ(p.GLOBAL_FORCE[6], 17.0);
  EXPECT_EQ(p.STRESS, 2.0);
  EXPECT_EQ(p.MAX[25], 28.0);
  EXPECT_EQ(p.MIN_AT[4], 3.0);
  EXPECT_FALSE(READ_PILE_EXTREMES(ext, 6, p));
  std::fclose(ext);
  // No scratch file at all: the tables keep their headings and no extremes.
  r.run->files.name[F_EXTREME_SCRATCH] = (r.dir / "absent" / "x.txt").string();
  r.run->files.fp[F_SUMMARY] = std::fopen(r.run->files.name[F_SUMMARY].c_str(), "w");
  int sel[RESULT_COLUMNS + 1] = {};
  WRITE_SUMMARY_TABLES(*r.run, sel);
  std::fclose(r.run->files.fp[F_SUMMARY]);
  r.run->files.fp[F_SUMMARY] = nullptr;
  const std::string t = kestra_test::read_file(r.run->files.name[F_SUMMARY]);
  EXPECT_NE(t.find("* PILE TOP DISPLACEMENTS *"), std::string::npos);
  EXPECT_NE(t.find("* MAXIMUM VALUES AND LOCATIONS *"), std::string::npos);
  // With no pile read there are no MINIMUM rows; the two trailing spaces keep the search from
  // matching the "MINIMUM VALUES" heading.
  EXPECT_EQ(t.find("MINIMUM  "), std::string::npos);
}

// Fields in E, fixed and letterless-exponent forms: "1.00000+100" carries its exponent sign
// without an E and still reads as 1E100. A field of asterisks or of blanks reads as zero.
TEST(SummaryTables, ScratchNumbers) {
  const struct {
    const char* field;
    double value;
  } cases[] = {
      {"  0.12345E+03", 123.45}, {" -1.2345E-02", -0.012345}, {"   12.500", 12.5}, {"  1.00000+100", 1.0E100},
      {" 0.50000-101", 0.5E-101}, {"************", 0.0},      {"        ", 0.0},   {"", 0.0},
      {"+2.5", 2.5},              {"0.125 ", 0.125},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(SCRATCH_NUMBER(c.field), c.value) << c.field;
  // Longer than any column of the file: still read whole.
  EXPECT_DOUBLE_EQ(SCRATCH_NUMBER(std::string(70, ' ') + "1.5E+01" + std::string(10, ' ')), 15.0);
  // 10 to the minus 81 scaled back by E+81 gives 1.0, so every digit of the long mantissa is
  // taken.
  EXPECT_DOUBLE_EQ(SCRATCH_NUMBER("0." + std::string(80, '0') + "1E+81"), 1.0);
}

// Every field reads to the bits strtod gives, in the forms the tables write
// and in forms they do not (hexadecimal, a sign in front, out of range).
TEST(SummaryTables, ScratchNumbersReadAsStrtodDoes) {
  // Reference reading: no digits parsed, an infinity or a NaN give 0.0, and anything else gives
  // the strtod value. So "-1e400" and "inf" expect 0.0, and "1.5E" expects 1.5.
  auto by_strtod = [](const std::string& text) {
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    return (end == text.c_str() || !std::isfinite(v)) ? 0.0 : v;
  };
  std::vector<std::string> fields = {"0x1p3", "+0.5E+01", ".5", "-.25", "1.5E", "1e-400", "-1e400", "inf", "-nan",
                                     "-0.00000E+00", "-", "."};
  // xorshift64 with shifts 13, 7 and 17 from a fixed seed, so the 4000 values repeat on every run.
  std::uint64_t x = 88172645463325252ull;  // xorshift: the same values every run
  for (int k = 0; k < 4000; ++k) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    // The top 53 bits scaled by 2^-53 give a fraction in [0, 1), multiplied by a power of ten from
    // 10^-20 to 10^19.
    const double mag = std::ldexp(static_cast<double>(x >> 11), -53) * std::pow(10.0, static_cast<int>(x % 40) - 20);
    const double v = (x & 1) ? -mag : mag;
    char buf[64];
    // Each value is written three ways: the E form of the tables; a fixed form where small values
    // become zeros, a negative one keeping its sign as "-0.0000"; and 17 significant digits.
    std::snprintf(buf, sizeof buf, "%12.5E", v);
    fields.push_back(buf);
    std::snprintf(buf, sizeof buf, "%11.4f", v);
    fields.push_back(buf);
    std::snprintf(buf, sizeof buf, "%.17g", v);
    fields.push_back(buf);
  }
  for (const std::string& f : fields) {
    const double got = SCRATCH_NUMBER(f), want = by_strtod(f);
    // Comparing bytes rather than values also tells -0.0 from 0.0, so the sign on a zero must
    // match strtod.
    EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "\"" << f << "\" read " << got << ", strtod " << want;
  }
}

}  // namespace
