// Readers of the pile sections of the input data file: the pile cap
// (section 3), the arrangement of pile groups (7), the pile property sets
// (8), the cross sections (9) and the moment-curvature sets (15).
//
// Every count is checked against its table before anything is stored under
// it; a negative count is refused as well. References between the tables
// (groups to property sets and curve sets, pile sections to cross sections
// and moment-curvature sets) point forward in the file and are checked by the
// echo of the arrangement (input/piles_echo.cpp).
#include <algorithm>
#include <string>

#include "input/pile_data.h"
#include "input/sections.h"

namespace kestra {

void PILE_DATA_DEFAULTS(PILE_DATA& p) {
  p.P_FACTOR.fill(1.0);
  p.Y_FACTOR.fill(1.0);
  p.P_FACTOR_Y.fill(1.0);
  p.Y_FACTOR_Y.fill(1.0);
  p.P_FACTOR_Z.fill(1.0);
  p.Y_FACTOR_Z.fill(1.0);
}

namespace {

int fail(RUN_INPUT& run, DECK& deck, int st) { return st == ST_OK ? ST_OK : DECK_FAIL(run, deck, st); }

// "input file "x.dat", line 12, section "...": " for messages of this file.
std::string where(const DECK& deck) {
  std::string w = deck.file_label + ", line " + std::to_string(deck.line_no);
  if (!deck.section.empty()) w += ", section \"" + deck.section + "\"";
  return w + ": ";
}

// Item names that carry the number of the item they belong to, e.g.
// "PILE_PROP of group 3". The texts live as long as the object.
struct NAMES {
  std::string text[10];
  const char* operator()(int i, const char* item, const std::string& owner) {
    text[i] = std::string(item) + " of " + owner;
    return text[i].c_str();
  }
};

constexpr const char* CONNECT_CODES = "1 (pinned), 2 (fixed) or 3 (elastically restrained)";

bool connect_ok(int code) { return code >= 1 && code <= 3; }
bool not_negative(double v) { return v >= 0.0; }

// Every check of a list runs until the first failure.
struct CHECKS {
  RUN_INPUT& run;
  DECK& deck;
  int st = ST_OK;
  CHECKS& code(const std::string& item, int v, bool ok, const std::string& allowed) {
    if (st == ST_OK) st = CHECK_VALUE(run, deck, item, v, ok, allowed);
    return *this;
  }
  CHECKS& real(const std::string& item, double v, bool ok, const std::string& allowed) {
    if (st == ST_OK) st = CHECK_VALUE(run, deck, item, v, ok, allowed);
    return *this;
  }
  CHECKS& min0(const std::string& item, double v) { return real(item, v, not_negative(v), "0 or more"); }
};

// Clears the per-pile entries of group g (the multipliers keep their 1.0
// defaults unless the group's record gives them).
void clear_group(PILE_DATA& p, int g) {
  p.CONNECTY[g] = p.CONNECTZ[g] = p.NO_OF_PILE[g] = p.PILE_PROP[g] = 0;
  p.PY_SET[g] = p.LS_SET[g] = p.TR_SET[g] = p.RFL_SET[g] = 0;
  p.SPY[g] = p.SPZ[g] = p.ROW_SPACING[g] = p.AXIAL_FACTOR[g] = 0.0;
  p.PILE_X[g] = p.PILE_Y[g] = p.PILE_Z[g] = 0.0;
  p.ALPHA_DEG[g] = p.BETA_DEG[g] = p.GROUND[g] = 0.0;
  p.ALPHA[g] = p.BETA[g] = p.MULTIPLICITY[g] = 0.0;
}

int read_group_2d(RUN_INPUT& run, DECK& deck, PILE_DATA& p, int g) {
  const std::string owner = "group " + std::to_string(g);
  NAMES n;
  int st = READ_RECORD(deck, {ITEM(p.CONNECTY[g], n(0, "CONNECT", owner)), ITEM(p.NO_OF_PILE[g], n(1, "NO_OF_PILE", owner)),
                              ITEM(p.PILE_PROP[g], n(2, "PILE_PROP", owner)), ITEM(p.PY_SET[g], n(3, "PY_SET", owner)),
                              ITEM(p.LS_SET[g], n(4, "LS_SET", owner)), ITEM(p.RFL_SET[g], n(5, "RFL_SET", owner))});
  if (st) return fail(run, deck, st);
  run.places.group_line[g] = deck.line_no;
  run.places.group_section = deck.section;
  CHECKS chk{run, deck};
  chk.code("CONNECT of " + owner, p.CONNECTY[g], connect_ok(p.CONNECTY[g]), CONNECT_CODES)
      .code("NO_OF_PILE of " + owner, p.NO_OF_PILE[g], p.NO_OF_PILE[g] >= 1 && p.NO_OF_PILE[g] <= MAX_ROW_PILES,
            "1 to " + std::to_string(MAX_ROW_PILES));
  if (chk.st) return chk.st;
  st = READ_RECORD(deck, {ITEM(p.SPY[g], n(0, "SPRING", owner)), ITEM(p.ROW_SPACING[g], n(1, "ROW_SPACING", owner)),
                          ITEM(p.P_FACTOR[g], n(2, "P_FACTOR", owner)), ITEM(p.Y_FACTOR[g], n(3, "Y_FACTOR", owner)),
                          ITEM(p.AXIAL_FACTOR[g], n(4, "AXIAL_FACTOR", owner))});
  if (st) return fail(run, deck, st);
  chk.min0("SPRING of " + owner, p.SPY[g])
      .min0("ROW_SPACING of " + owner, p.ROW_SPACING[g])
      .min0("P_FACTOR of " + owner, p.P_FACTOR[g])
      .min0("Y_FACTOR of " + owner, p.Y_FACTOR[g]);
  if (chk.st) return chk.st;
  st = READ_RECORD(deck, {ITEM(p.PILE_X[g], n(0, "VERT", owner)), ITEM(p.PILE_Y[g], n(1, "HOR", owner)),
                          ITEM(p.ALPHA_DEG[g], n(2, "BATTER", owner)), ITEM(p.GROUND[g], n(3, "GROUND", owner))});
  if (st) return fail(run, deck, st);
  // A batter of 90 degrees or more lays the pile flat: the slope tan(batter)
  // of the row is infinite.
  return chk.real("BATTER of " + owner, p.ALPHA_DEG[g], p.ALPHA_DEG[g] > -90.0 && p.ALPHA_DEG[g] < 90.0,
                  "above -90 and below 90 (degrees)")
      .st;
}

int read_group_3d(RUN_INPUT& run, DECK& deck, PILE_DATA& p, int g) {
  const std::string owner = "pile " + std::to_string(g);
  NAMES n;
  int unused = 0;
  int st = READ_RECORD(deck, {ITEM(p.CONNECTY[g], n(0, "CONNECTY", owner)), ITEM(p.CONNECTZ[g], n(1, "CONNECTZ", owner)),
                              ITEM(p.PILE_PROP[g], n(2, "PILE_PROP", owner)), ITEM(p.PY_SET[g], n(3, "PY_SET", owner)),
                              ITEM(p.LS_SET[g], n(4, "LS_SET", owner)), ITEM(p.TR_SET[g], n(5, "TR_SET", owner)),
                              ITEM(p.RFL_SET[g], n(6, "RFL_SET", owner)), ITEM(unused, n(7, "the eighth value", owner))});
  if (st) return fail(run, deck, st);
  run.places.group_line[g] = deck.line_no;
  run.places.group_section = deck.section;
  CHECKS chk{run, deck};
  chk.code("CONNECTY of " + owner, p.CONNECTY[g], connect_ok(p.CONNECTY[g]), CONNECT_CODES)
      .code("CONNECTZ of " + owner, p.CONNECTZ[g], connect_ok(p.CONNECTZ[g]), CONNECT_CODES);
  if (chk.st) return chk.st;
  st = READ_RECORD(deck, {ITEM(p.SPY[g], n(0, "SPY", owner)), ITEM(p.SPZ[g], n(1, "SPZ", owner)),
                          ITEM(p.P_FACTOR_Y[g], n(2, "P_FACTOR_Y", owner)), ITEM(p.Y_FACTOR_Y[g], n(3, "Y_FACTOR_Y", owner)),
                          ITEM(p.P_FACTOR_Z[g], n(4, "P_FACTOR_Z", owner)), ITEM(p.Y_FACTOR_Z[g], n(5, "Y_FACTOR_Z", owner)),
                          ITEM(p.AXIAL_FACTOR[g], n(6, "AXIAL_FACTOR", owner))});
  if (st) return fail(run, deck, st);
  chk.min0("SPY of " + owner, p.SPY[g])
      .min0("SPZ of " + owner, p.SPZ[g])
      .min0("P_FACTOR_Y of " + owner, p.P_FACTOR_Y[g])
      .min0("Y_FACTOR_Y of " + owner, p.Y_FACTOR_Y[g])
      .min0("P_FACTOR_Z of " + owner, p.P_FACTOR_Z[g])
      .min0("Y_FACTOR_Z of " + owner, p.Y_FACTOR_Z[g]);
  if (chk.st) return chk.st;
  st = READ_RECORD(deck, {ITEM(p.PILE_X[g], n(0, "CORX", owner)), ITEM(p.PILE_Y[g], n(1, "CORY", owner)),
                          ITEM(p.PILE_Z[g], n(2, "CORZ", owner)), ITEM(p.ALPHA_DEG[g], n(3, "ALPHA", owner)),
                          ITEM(p.BETA_DEG[g], n(4, "BETA", owner)), ITEM(p.GROUND[g], n(5, "GROUND", owner))});
  if (st) return fail(run, deck, st);
  p.NO_OF_PILE[g] = 1;
  return ST_OK;
}

// The pile ranges of the distributed loads, read before the arrangement:
// INI_PILE and END_PILE (0: INI_PILE alone) must name piles that exist.
int check_dload_piles(RUN_INPUT& run, DECK& deck) {
  const LOAD_DATA& L = run.store.loads;
  const int npiles = run.store.piles.NPILES;
  for (int c = 1; c <= L.NLC; ++c)
    for (int k = 1; k <= L.CASE[c].NDIST; ++k) {
      const DIST_LOAD& d = L.CASE[c].DIST[k];
      const bool end_ok = d.END_PILE == 0 || (d.END_PILE >= 1 && d.END_PILE <= npiles);
      if (d.INI_PILE >= 1 && d.INI_PILE <= npiles && end_ok) continue;
      const bool ini_bad = !(d.INI_PILE >= 1 && d.INI_PILE <= npiles);
      return DECK_FAIL(run, deck, ST_DECK_REFERENCE,
                       deck.file_label + ", line " + std::to_string(d.LINE) + ", load case " + std::to_string(c) +
                           ", distributed load " + std::to_string(k) + ": " + (ini_bad ? "INI_PILE" : "END_PILE") +
                           " = " + std::to_string(ini_bad ? d.INI_PILE : d.END_PILE) +
                           " refers to a pile that does not exist: the arrangement has NPILES = " +
                           std::to_string(npiles) + " (allowed INI_PILE 1 to NPILES, END_PILE 0 or 1 to NPILES)");
    }
  return ST_OK;
}

}  // namespace

// Section 3: cap dimensions, then the embedded-cap model record
// (CAP_OPTION >= 2) and the flexible-cap record (FLEX_CAP > 0). A record
// that is absent leaves its values at 0.
int READ_PILE_CAP(RUN_INPUT& run, DECK& deck) {
  int st = READ_HEADER(run, deck, "PILE CAP");
  if (st) return st;
  PILE_DATA& p = run.store.piles;
  const CONTROL& c = run.store.ctl;
  p.CAP_LENGTH = p.CAP_WIDTH = p.CAP_THICKNESS = 0.0;
  st = READ_RECORD(deck, {ITEM(p.CAP_LENGTH, "CAP_LENGTH"), ITEM(p.CAP_WIDTH, "CAP_WIDTH"),
                          ITEM(p.CAP_THICKNESS, "CAP_THICKNESS")});
  if (st) return fail(run, deck, st);
  CHECKS chk{run, deck};
  if (chk.min0("CAP_LENGTH", p.CAP_LENGTH).min0("CAP_WIDTH", p.CAP_WIDTH).min0("CAP_THICKNESS", p.CAP_THICKNESS).st)
    return chk.st;
  p.CAP_WIDTH_GIVEN = p.CAP_WIDTH;

  p.CAP_SPRINGS = p.CAP_MODEL = p.CAP_INCREMENTS = 0;
  p.K50 = p.F_ULT = p.Y_MAX = 0.0;
  if (c.CAP_OPTION >= 2) {
    st = READ_RECORD(deck, {ITEM(p.CAP_SPRINGS, "CAP_SPRINGS"), ITEM(p.CAP_MODEL, "CAP_MODEL"),
                            ITEM(p.CAP_INCREMENTS, "CAP_INCREMENTS"), ITEM(p.K50, "K50"), ITEM(p.F_ULT, "F_ULT"),
                            ITEM(p.Y_MAX, "Y_MAX")});
    if (st) return fail(run, deck, st);
    if (chk.min0("K50", p.K50).min0("F_ULT", p.F_ULT).min0("Y_MAX", p.Y_MAX).st) return chk.st;
  }

  p.SLAB_YC = p.SLAB_ZREF = p.SLAB_E = p.SLAB_NU = 0.0;
  p.SLAB_NY = p.SLAB_NZ = 0;
  if (c.FLEX_CAP > 0) {
    st = READ_RECORD(deck, {ITEM(p.SLAB_YC, "SLAB_YC"), ITEM(p.SLAB_ZREF, "SLAB_ZREF"), ITEM(p.SLAB_NY, "SLAB_NY"),
                            ITEM(p.SLAB_NZ, "SLAB_NZ"), ITEM(p.SLAB_E, "SLAB_E"), ITEM(p.SLAB_NU, "SLAB_NU")});
    if (st) return fail(run, deck, st);
    // The plate mesh is bounded before anything is sized by it.
    if ((st = CHECK_COUNT(run, deck, "SLAB_NY", p.SLAB_NY, MAX_SLAB_DIVISIONS))) return st;
    if ((st = CHECK_COUNT(run, deck, "SLAB_NZ", p.SLAB_NZ, MAX_SLAB_DIVISIONS))) return st;
    const std::string one_up = "1 to " + std::to_string(MAX_SLAB_DIVISIONS);
    if (chk.code("SLAB_NY", p.SLAB_NY, p.SLAB_NY >= 1, one_up).code("SLAB_NZ", p.SLAB_NZ, p.SLAB_NZ >= 1, one_up).st)
      return chk.st;
  }
  return ST_OK;
}

// Section 7: NPILES, then three records per group in the form of the
// analysis type. AXIAL_FACTOR is always part of record 2.
int READ_ARRANGEMENT(RUN_INPUT& run, DECK& deck) {
  int st = READ_HEADER(run, deck, "ARRANGEMENT OF PILE GROUPS");
  if (st) return st;
  PILE_DATA& p = run.store.piles;
  int n = 0;
  if ((st = READ_RECORD(deck, {ITEM(n, "NPILES")}))) return fail(run, deck, st);
  if ((st = CHECK_COUNT(run, deck, "NPILES", n, MAX_PILES, false))) return st;
  // A foundation without piles has nothing to carry the cap: every analysis
  // would end on a singular stiffness matrix.
  if ((st = CHECK_VALUE(run, deck, "NPILES", n, n >= 1, "1 to " + std::to_string(MAX_PILES)))) return st;
  p.NPILES = n;
  const bool three_d = run.store.ctl.ANALYSIS_TYPE == 3;
  for (int g = 1; g <= n; ++g) {
    clear_group(p, g);
    st = three_d ? read_group_3d(run, deck, p, g) : read_group_2d(run, deck, p, g);
    if (st) return st;
  }
  return check_dload_piles(run, deck);
}

// Section 8: NPROP, then per property set the counts record, the pile record
// (INC, LENGTH, PILE_TYPE) and NSECT pile-section records.
int READ_PILE_PROPERTIES(RUN_INPUT& run, DECK& deck) {
  int st = READ_HEADER(run, deck, "PILE PROPERTIES");
  if (st) return st;
  PILE_DATA& p = run.store.piles;
  int n = 0;
  if ((st = READ_RECORD(deck, {ITEM(n, "NPROP")}))) return fail(run, deck, st);
  if ((st = CHECK_COUNT(run, deck, "NPROP", n, MAX_PROPERTIES, false))) return st;
  p.NPROP = n;
  NAMES nm;
  for (int i = 1; i <= n; ++i) {
    const std::string owner = "property set " + std::to_string(i);
    int unused = 0, nsect = 0;
    st = READ_RECORD(deck, {ITEM(unused, nm(0, "the first value", owner)), ITEM(nsect, nm(1, "NSECT", owner))});
    if (st) return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, nm(2, "NSECT", owner), nsect, MAX_SECTIONS, false))) return st;
    PILE_PROPERTY& pr = p.PROP[i];
    pr = PILE_PROPERTY{};
    pr.UNUSED = unused;
    pr.NSECT = nsect;
    int inc = 0;
    st = READ_RECORD(deck, {ITEM(inc, nm(0, "INC", owner)), ITEM(pr.LENGTH, nm(1, "LENGTH", owner)),
                            ITEM(pr.PILE_TYPE, nm(2, "PILE_TYPE", owner))});
    if (st) return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, nm(3, "INC", owner), inc, MAX_INCREMENTS, false))) return st;
    // The increment length LENGTH / INC divides the difference equations.
    if (inc < 1)
      return DECK_FAIL(run, deck, ST_BAD_PROPERTY,
                       where(deck) + "INC of " + owner + " is 0; a pile needs at least one increment");
    if (!(pr.LENGTH > 0.0))
      return DECK_FAIL(run, deck, ST_BAD_PROPERTY,
                       where(deck) + "LENGTH of " + owner + " is not positive; the pile has no length to divide");
    pr.INC = inc;
    CHECKS chk{run, deck};
    if (chk.code(std::string("PILE_TYPE of ") + owner, pr.PILE_TYPE, pr.PILE_TYPE == 1 || pr.PILE_TYPE == 2,
                 "1 (driven pile) or 2 (drilled shaft)")
            .st)
      return chk.st;
    for (int k = 1; k <= nsect; ++k) {
      PILE_SECTION& s = pr.SECT[k];
      const std::string sect = owner + ", pile section " + std::to_string(k);
      st = READ_RECORD(deck, {ITEM(s.SECT_FROM, nm(0, "SECT_FROM", sect)), ITEM(s.SECT_TO, nm(1, "SECT_TO", sect)),
                              ITEM(s.CROSS_SECT, nm(2, "CROSS_SECT", sect)), ITEM(s.E_MOD, nm(3, "E_MOD", sect)),
                              ITEM(s.SET_NLEI_Y, nm(4, "SET_NLEI_Y", sect)), ITEM(s.SET_NLEI_Z, nm(5, "SET_NLEI_Z", sect))});
      if (st) return fail(run, deck, st);
      run.places.section_line[i][k] = deck.line_no;
      run.places.property_section = deck.section;
      if (chk.min0("SECT_FROM of " + sect, s.SECT_FROM)
              .min0("SECT_TO of " + sect, s.SECT_TO)
              .real("E_MOD of " + sect, s.E_MOD, s.E_MOD > 0.0, "above 0")
              .st)
        return chk.st;
    }
  }
  return ST_OK;
}

// Section 9: NXSEC, then per cross section the identifier and type, the
// name, the top dimensions, the top properties with the tapered flag and,
// for a tapered section, the bottom dimensions and properties.
int READ_CROSS_SECTIONS(RUN_INPUT& run, DECK& deck) {
  int st = READ_HEADER(run, deck, "PILE CROSS SECTIONS");
  if (st) return st;
  PILE_DATA& p = run.store.piles;
  int n = 0;
  if ((st = READ_RECORD(deck, {ITEM(n, "NXSEC")}))) return fail(run, deck, st);
  if ((st = CHECK_COUNT(run, deck, "NXSEC", n, MAX_XSECTIONS, false))) return st;
  p.NXSEC = n;
  NAMES nm;
  for (int i = 1; i <= n; ++i) {
    const std::string owner = "cross section " + std::to_string(i);
    CROSS_SECTION& x = p.XSEC[i];
    x = CROSS_SECTION{};
    int first_id = 0;
    st = READ_RECORD(deck, {ITEM(first_id, nm(0, "the identifier", owner)), ITEM(x.XSEC_ID, nm(1, "the identifier", owner)),
                            ITEM(x.XSEC_TYPE, nm(2, "XSEC_TYPE", owner))});
    if (st) return fail(run, deck, st);
    std::fill(x.NAME, x.NAME + 80, ' ');
    if ((st = READ_RECORD(deck, {ITEM_TEXT(x.NAME, 80, nm(0, "the section name", owner))}))) return fail(run, deck, st);
    x.NAME[80] = '\0';
    if ((st = READ_REALS(deck, x.TOP.data(), 8, nm(0, "TOP_DIMENSIONS", owner)))) return fail(run, deck, st);
    CHECKS chk{run, deck};
    auto dimensions = [&](const double* v, const char* which) {
      for (int k = 0; k < 8; ++k) chk.min0(std::string(which) + "(" + std::to_string(k + 1) + ") of " + owner, v[k]);
      return chk.st;
    };
    if (dimensions(x.TOP.data(), "TOP_DIMENSIONS")) return chk.st;
    double* t = x.TOP.data();
    st = READ_RECORD(deck, {ITEM(t[8], nm(0, "SHEAR_MODULUS", owner)), ITEM(t[9], nm(1, "AREA", owner)),
                            ITEM(t[10], nm(2, "IZ", owner)), ITEM(t[11], nm(3, "IY", owner)),
                            ITEM(t[12], nm(4, "the fifth property", owner)), ITEM(t[13], nm(5, "GJ", owner)),
                            ITEM(t[14], nm(6, "MN", owner)), ITEM(t[15], nm(7, "VN", owner)),
                            ITEM(t[16], nm(8, "the ninth property", owner)), ITEM(x.TAPERED, nm(9, "TAPERED", owner))});
    if (st) return fail(run, deck, st);
    x.TOP[XS_EXTRA_18] = x.TAPERED;
    // The structural properties: shear modulus, area, the two inertias, GJ,
    // Mn and Vn (positions 1, 2, 3, 4, 6, 7 and 8 of the record).
    // Top values by the names of their record, bottom ones by position.
    static constexpr int USED[] = {1, 2, 3, 4, 6, 7, 8};
    static constexpr const char* NAME[] = {"", "SHEAR_MODULUS", "AREA", "IZ", "IY", "", "GJ", "MN", "VN"};
    auto properties = [&](const double* v, const char* which) {
      for (int k : USED) {
        const std::string item = which != nullptr ? std::string(which) + "(" + std::to_string(k) + ")" : NAME[k];
        chk.min0(item + " of " + owner, v[k - 1]);
      }
      return chk.st;
    };
    if (properties(t + 8, nullptr)) return chk.st;
    if (x.TAPERED >= 1) {
      if ((st = READ_REALS(deck, x.BOT.data(), 8, nm(0, "BOTTOM_DIMENSIONS", owner)))) return fail(run, deck, st);
      if (dimensions(x.BOT.data(), "BOTTOM_DIMENSIONS")) return chk.st;
      if ((st = READ_REALS(deck, x.BOT.data() + 8, 10, nm(0, "BOTTOM_PROPERTIES", owner)))) return fail(run, deck, st);
      if (properties(x.BOT.data() + 8, "BOTTOM_PROPERTIES")) return chk.st;
    } else {
      x.BOT = x.TOP;
    }
  }
  return ST_OK;
}

// Section 15: NMCSETS, then per set the counts record and per curve the
// axial load, the point counts and the (moment, curvature) points.
int READ_MC_SETS(RUN_INPUT& run, DECK& deck) {
  int st = READ_HEADER(run, deck, "MOMENT CURVATURE SETS");
  if (st) return st;
  PILE_DATA& p = run.store.piles;
  int n = 0;
  if ((st = READ_RECORD(deck, {ITEM(n, "NMCSETS")}))) return fail(run, deck, st);
  if ((st = CHECK_COUNT(run, deck, "NMCSETS", n, MAX_MC_SETS, false))) return st;
  p.NMCSETS = n;
  NAMES nm;
  for (int s = 1; s <= n; ++s) {
    const std::string owner = "moment-curvature set " + std::to_string(s);
    int unused = 0, ncurves = 0;
    st = READ_RECORD(deck, {ITEM(unused, nm(0, "the first value", owner)), ITEM(ncurves, nm(1, "NMCURVES", owner))});
    if (st) return fail(run, deck, st);
    if ((st = CHECK_COUNT(run, deck, nm(2, "NMCURVES", owner), ncurves, MAX_MC_CURVES, false))) return st;
    MC_SET& set = p.MC[s];
    set.UNUSED = unused;
    set.NMCURVES = ncurves;
    for (int j = 1; j <= ncurves; ++j) {
      const std::string curve = owner + ", curve " + std::to_string(j);
      MC_CURVE& cv = set.CURVE[j];
      cv.AXIAL_LOAD = 0.0;
      if ((st = READ_RECORD(deck, {ITEM(cv.AXIAL_LOAD, nm(0, "AXIAL_LOAD", curve))}))) return fail(run, deck, st);
      int first = 0, npts = 0;
      st = READ_RECORD(deck, {ITEM(first, nm(0, "the number of points", curve)), ITEM(npts, nm(1, "the number of points", curve))});
      if (st) return fail(run, deck, st);
      if ((st = CHECK_COUNT(run, deck, nm(2, "the number of points", curve), npts, MAX_MC_POINTS, false))) return st;
      cv.NPOINTS = npts;
      for (int i = 1; i <= npts; ++i) {
        cv.MOMENT[i] = cv.CURVATURE[i] = 0.0;
        const std::string pt = curve + ", point " + std::to_string(i);
        st = READ_RECORD(deck, {ITEM(cv.MOMENT[i], nm(0, "MOMENT", pt)), ITEM(cv.CURVATURE[i], nm(1, "CURVATURE", pt))});
        if (st) return fail(run, deck, st);
      }
    }
  }
  return ST_OK;
}

}  // namespace kestra
