/*
 * Reads a slab deck into a SLAB_MODEL and echoes it to the listing. READ_SLAB_FILE reads the
 * title, the sixteen control counts and the time-stepping record, runs CHECK1 silently, and sizes
 * the arrays only if those checks pass. READ_SLAB_DECK then repeats CHECK1 with the real files. It
 * reads elements, nodes, restraints, materials, the node and element value lists, the concentrated
 * point lists, the edge lists and the pile points, locating each point list in the mesh as soon as
 * it is read. It ends with CHECK2. A failed check echoes the rest of the deck as post-disaster
 * cards and returns ST_SLAB_STOP; a reader failure prints the reader's message and returns its
 * status unchanged.
 */
#include "slab/slab_deck.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/status.h"
#include "slab/plate_shape.h"

namespace kestra {

namespace {

// One formatted write to every non-null file of the list.
template <class... A>
void WRITE_ALL(std::initializer_list<FILE*> files, std::string_view fmt, const A&... a) {
  // Null files are skipped, so a caller can list every file and only the open ones are written.
  for (FILE* f : files)
    if (f) WRITE_F(f, fmt, a...);
}

// A read failure: the reader's message goes to the listing.
int READ_FAILED(const DECK& d, const SLAB_FILES& f, int status) {
  // The message was set by the reader, or by RANGE_FAILED, before this call; the status passes
  // through unchanged so the caller can stop on it.
  if (f.LISTING) std::fprintf(f.LISTING, " *** SLAB DECK ERROR: %s\n", d.message.c_str());
  if (f.CONSOLE) std::fprintf(f.CONSOLE, " *** SLAB DECK ERROR: %s\n", d.message.c_str());
  return status;
}

// A reference or count out of range that the checks do not cover.
int RANGE_FAILED(DECK& d, const SLAB_FILES& f, const std::string& what) {
  // The message is built in the reader's own style, with the deck label, line number and current
  // section, so range errors read like parse errors.
  d.message = d.file_label + ", line " + std::to_string(d.line_no) + ", section \"" + d.section + "\": " + what;
  return READ_FAILED(d, f, ST_DECK_RANGE);
}

// The id goes first, then n doubles, so one format line prints a row whose length varies with n.
void WRITE_VALUES_LINE(FILE* fp, std::string_view fmt, int id, const double* v, int n) {
  if (!fp) return;
  std::vector<FARG> args;
  args.emplace_back(id);
  for (int k = 0; k < n; ++k) args.emplace_back(v[k]);
  WRITE_FV(fp, fmt, args);
}

// Reads one list of node or element values (columns: the format of the column line).
int READ_ITEM_LIST(DECK& d, const SLAB_FILES& f, std::vector<SLAB_ITEM_VALUES>& list, int count, int limit,
                   const char* section, const char* heading, const char* columns, const char* id_kind) {
  d.section = section;
  // Headings are printed only when the list has records, so an empty list leaves no trace in the
  // listing.
  if (count > 0 && f.LISTING) {
    WRITE_F(f.LISTING, "(/,/,1X,A)", heading);
    WRITE_F(f.LISTING, columns);
  }
  for (int i = 0; i < count; ++i) {
    double buf[7] = {};
    int st = READ_REALS(d, buf, 7, section);
    if (st) return READ_FAILED(d, f, st);
    const double id = buf[0];
    // The id is read as a real, so it must be a whole number inside 1 to limit before the cast.
    // For example, 3.5 fails the floor test, and 11 fails when limit is 10. A NaN fails the first
    // test because every comparison with it is false.
    if (!(id >= 1.0 && id <= limit) || id != std::floor(id))
      return RANGE_FAILED(d, f, std::string(id_kind) + " number out of range 1 to " + std::to_string(limit));
    auto& item = list[i];
    item.ID = static_cast<int>(id);
    for (int k = 0; k < 6; ++k) item.V[k] = buf[k + 1];
    WRITE_VALUES_LINE(f.LISTING, "(1X,I7,2X,6E13.5)", item.ID, item.V.data(), 6);
  }
  return 0;
}

// Reads one list of point data (two plane coordinates and nv values).
int READ_POINT_LIST(DECK& d, const SLAB_FILES& f, std::vector<SLAB_POINT>& list, int count, int nv,
                    const char* section, const char* heading, const char* columns) {
  d.section = section;
  if (count > 0 && f.LISTING) {
    WRITE_F(f.LISTING, "(/,/,1X,A)", heading);
    WRITE_F(f.LISTING, columns);
  }
  for (int i = 0; i < count; ++i) {
    // Eight slots hold the two plane coordinates plus up to six values; pile points pass nv = 0
    // and read only coordinates.
    double buf[8] = {};
    int st = READ_REALS(d, buf, 2 + nv, section);
    if (st) return READ_FAILED(d, f, st);
    // ELEM, XI and ETA are not set here; LOCATE_POINTS fills them afterwards for points whose ELEM
    // is 0.
    auto& p = list[i];
    p.X = buf[0];
    p.Y = buf[1];
    for (int k = 0; k < nv; ++k) p.V[k] = buf[k + 2];
    if (f.LISTING) {
      std::vector<FARG> args{FARG(p.X), FARG(p.Y)};
      for (int k = 0; k < nv; ++k) args.emplace_back(p.V[k]);
      WRITE_FV(f.LISTING, "(1X,2F10.4,2X,6E13.5)", args);
    }
  }
  return 0;
}

// Each edge record names an element, one of its four sides, one of six degrees of freedom and
// three values. The element range uses NELEM from the control record.
int READ_EDGE_LIST(DECK& d, const SLAB_FILES& f, const SLAB_MODEL& m, std::vector<SLAB_EDGE>& list, int count,
                   const char* section, const char* heading) {
  d.section = section;
  if (count > 0 && f.LISTING) {
    WRITE_F(f.LISTING, "(/,/,1X,A)", heading);
    WRITE_F(f.LISTING, "('   ELEM    SIDE    DOF  ',6X,'     VALUES')");
  }
  for (int i = 0; i < count; ++i) {
    auto& e = list[i];
    int st = READ_RECORD(d, {ITEM(e.ELEM, "ELEMENT"), ITEM(e.SIDE, "SIDE"), ITEM(e.DOF, "DOF"), ITEM(e.V[0], "VALUE(1)"),
                             ITEM(e.V[1], "VALUE(2)"), ITEM(e.V[2], "VALUE(3)")});
    if (st) return READ_FAILED(d, f, st);
    if (e.ELEM < 1 || e.ELEM > m.NELEM)
      return RANGE_FAILED(d, f, "element number out of range 1 to " + std::to_string(m.NELEM));
    if (e.SIDE < 1 || e.SIDE > 4) return RANGE_FAILED(d, f, "side number out of range 1 to 4");
    if (e.DOF < 1 || e.DOF > 6) return RANGE_FAILED(d, f, "degree of freedom out of range 1 to 6");
    if (f.LISTING) WRITE_F(f.LISTING, "(3I8,2X,6E13.5)", e.ELEM, e.SIDE, e.DOF, e.V[0], e.V[1], e.V[2]);
  }
  return 0;
}

}  // namespace

// Reads the deck head in a fixed order: a 72-character title, then sixteen integers mapped one by
// one onto the control counts, then DT, TINI, TEND, DTMIN, MAXITER and TOLER. The remaining model
// sizes are then set to constants. NEVAB is six per element node, so an 8-node element gives 48.
// FRONT_SIZE starts at 60 and CHECK2 may raise it.
int READ_SLAB_HEAD(DECK& d, SLAB_MODEL& m, const SLAB_FILES& f) {
  d.section = "SLAB DECK TITLE";
  int st = READ_TEXT(d, m.TITLE, 72, "TITLE");
  if (st) return READ_FAILED(d, f, st);
  // All 72 characters are printed as read, trailing padding included.
  if (f.LISTING) WRITE_F(f.LISTING, "(A)", std::string_view(m.TITLE, 72));  // the 72 characters as read
  d.section = "SLAB DECK CONTROL";
  int v[16] = {};
  st = READ_INTS(d, v, 16, "CONTROL");
  if (st) return READ_FAILED(d, f, st);
  m.NPOIN = v[0];
  m.NELEM = v[1];
  m.NMATS = v[2];
  m.NNODE = v[3];
  m.NGAUS = v[4];
  m.NVFIX = v[5];
  m.NNLOD = v[6];
  m.NNSTI = v[7];
  m.NDLOD = v[8];
  m.NDSTI = v[9];
  m.NCLOD = v[10];
  m.NCSTI = v[11];
  m.NELOD = v[12];
  m.NESTI = v[13];
  m.NCTSTI = v[14];
  m.KPILE = v[15];
  d.section = "SLAB DECK TIME STEPPING";
  st = READ_RECORD(d, {ITEM(m.DT, "DT"), ITEM(m.TINI, "TINI"), ITEM(m.TEND, "TEND"), ITEM(m.DTMIN, "DTMIN"),
                       ITEM(m.MAXITER, "MAXITER"), ITEM(m.TOLER, "TOLER")});
  if (st) return READ_FAILED(d, f, st);
  m.NDOFN = 6;
  m.NDIME = 2;
  m.NPROP = 3;
  m.NSTRE = 8;
  m.NTYPE = 0;
  m.NCASE = 1;
  m.NEVAB = 6 * m.NNODE;
  m.FRONT_SIZE = 60;
  return 0;
}

// Sizes every model array from the control counts. It refuses before allocating anything if a list
// count exceeds SLAB_MAX_LIST or NPOIN exceeds SLAB_MAX_NODES.
int SLAB_ALLOCATE(SLAB_MODEL& m, const SLAB_FILES& f) {
  // Bounds before any allocation: a count the arrays cannot hold is refused
  // (a negative list count reads no records).
  const int counts[] = {m.NPOIN, m.NELEM, m.NMATS, m.NVFIX, m.NNLOD, m.NNSTI, m.NDLOD,
                        m.NDSTI, m.NCLOD, m.NCSTI, m.NELOD, m.NESTI, m.NCTSTI};
  for (int c : counts)
    if (c > SLAB_MAX_LIST || m.NPOIN > SLAB_MAX_NODES) {
      if (f.LISTING) WRITE_F(f.LISTING, "(/,' *** SLAB DECK ERROR: A COUNT OF THE CONTROL RECORD EXCEEDS',I8)", SLAB_MAX_LIST);
      return ST_DECK_LIMIT;
    }
  // Negative counts become zero, so their arrays are empty and their lists read no records. NNODE
  // is clamped to 0 to PLATE_MAX_NODES for the connectivity array.
  auto n = [](int c) { return static_cast<size_t>(std::max(c, 0)); };
  const size_t nnode = n(std::min(std::max(m.NNODE, 0), PLATE_MAX_NODES));
  // Arrays indexed by node, element or material number have an unused slot 0, so numbers 1 to N
  // index directly. Lists read in sequence, such as FIX and the loads, are sized exactly.
  m.COORD.assign(n(m.NPOIN) + 1, {0.0, 0.0});
  m.NODE_LABEL.assign(n(m.NPOIN) + 1, 0);
  m.LNODS.assign(n(m.NELEM) * nnode, 0);
  m.ELEM_LABEL.assign(n(m.NELEM) + 1, 0);
  m.MATNO.assign(n(m.NELEM) + 1, 0);
  m.FIX.assign(n(m.NVFIX), SLAB_FIX{});
  m.PROPS.assign(n(m.NMATS) + 1, {0.0, 0.0, 0.0});
  m.NODAL_LOAD.assign(n(m.NNLOD), {});
  m.NODAL_STIFF.assign(n(m.NNSTI), {});
  m.DIST_LOAD.assign(n(m.NDLOD), {});
  m.DIST_STIFF.assign(n(m.NDSTI), {});
  m.CONC_LOAD.assign(n(m.NCLOD), {});
  m.CONC_STIFF.assign(n(m.NCSTI), {});
  m.EDGE_LOAD.assign(n(m.NELOD), {});
  m.EDGE_STIFF.assign(n(m.NESTI), {});
  m.PILE_POINT.assign(n(m.NCTSTI), {});
  m.NODE_FIRST.assign(n(m.NPOIN) + 1, 0);
  m.NODE_LAST.assign(n(m.NPOIN) + 1, 0);
  return 0;
}

// Tests the control values and sets flags 1 to 12. It prints one diagnosis line per set flag and
// returns true if any is set.
bool CHECK1(const SLAB_MODEL& m, const SLAB_FILES& f) {
  bool err[13] = {};
  err[1] = m.NPOIN < 1;
  // The product is taken in long long so that large counts cannot overflow. For example, two
  // 4-node elements reach at most 8 nodes, so NPOIN = 9 is refused.
  err[2] = static_cast<long long>(m.NNODE) * m.NELEM < m.NPOIN;
  err[3] = m.NVFIX < 0 || m.NVFIX > m.NPOIN;
  err[4] = m.NCASE < 1;
  err[5] = m.NTYPE < 0 || m.NTYPE > 2;
  // Only the 4-, 8- and 9-node quadrilaterals have shape functions.
  err[6] = m.NNODE < 3 || m.NNODE > 9 || (m.NNODE != 4 && m.NNODE != 8 && m.NNODE != 9);
  err[7] = m.NDOFN < 2 || m.NDOFN > 6;
  err[8] = m.NMATS < 1 || m.NMATS > m.NELEM;
  err[9] = m.NPROP < 3 || m.NPROP > 5;
  err[10] = m.NGAUS < 1 || m.NGAUS > 3;
  err[11] = m.NDIME < 1 || m.NDIME > 3;
  err[12] = m.NSTRE < 2 || m.NSTRE > 8;
  bool any = false;
  for (int k = 1; k <= 12; ++k) {
    if (!err[k]) continue;
    any = true;
    WRITE_ALL({f.HISTORY, f.LISTING, f.CONSOLE}, "(/,/,' *** DIAGNOSIS BY CHECK1, ERROR',I3)", k);
  }
  return any;
}

// Simulates frontal assembly in element order. A node's six equations enter at its first element
// and leave after its last, and the widest front is sampled after each element's entries and
// before its removals. For example, two 4-node elements sharing two nodes give 24, then 12 after
// element 1, then 24 again, so the result is 24. NODE_FIRST and NODE_LAST must already be filled
// by CHECK2.
int FRONT_WIDTH(const SLAB_MODEL& m) {
  int width = 0, widest = 0;
  for (int e = 1; e <= m.NELEM; ++e) {
    for (int a = 1; a <= m.NNODE; ++a) {
      const int n = m.node(e, a);
      if (n < 1 || n > m.NPOIN) continue;
      bool seen = false;  // a node repeated in the element enters once
      for (int b = 1; b < a; ++b) seen = seen || m.node(e, b) == n;
      if (!seen && m.NODE_FIRST[n] == e) width += 6;
    }
    widest = std::max(widest, width);
    for (int a = 1; a <= m.NNODE; ++a) {
      const int n = m.node(e, a);
      if (n < 1 || n > m.NPOIN) continue;
      bool seen = false;
      for (int b = 1; b < a; ++b) seen = seen || m.node(e, b) == n;
      if (!seen && m.NODE_LAST[n] == e) width -= 6;
    }
  }
  return widest;
}

// Counts mesh errors 13 to 24 and prints each nonzero count. As side effects it fills NODE_FIRST
// and NODE_LAST, which FRONT_WIDTH and the solver use, and it may raise FRONT_SIZE.
bool CHECK2(SLAB_MODEL& m, const SLAB_FILES& f) {
  long long count[25] = {};
  // 13: pairs of nodes with identical coordinates.
  {
    // The copy starts at index 1, which skips the unused slot 0.
    std::vector<std::array<double, 2>> c(m.COORD.begin() + 1, m.COORD.end());
    // Sorting brings equal coordinate pairs together. A run of k equal nodes adds k(k-1)/2 pairs,
    // so three coincident nodes count 3.
    std::sort(c.begin(), c.end());
    for (size_t i = 0; i < c.size();) {
      size_t j = i + 1;
      while (j < c.size() && c[j] == c[i]) ++j;
      const long long k = static_cast<long long>(j - i);
      count[13] += k * (k - 1) / 2;
      i = j;
    }
  }
  // Both arrays are rebuilt from the connectivity on every call, so stale values from a previous
  // check cannot remain.
  std::fill(m.NODE_FIRST.begin(), m.NODE_FIRST.end(), 0);
  std::fill(m.NODE_LAST.begin(), m.NODE_LAST.end(), 0);
  for (int e = 1; e <= m.NELEM; ++e) {
    // Error 14 counts a bad material number, 15 a zero node, 16 a node outside 1 to NPOIN, and 17
    // a node repeated within one element.
    if (m.MATNO[e] < 1 || m.MATNO[e] > m.NMATS) ++count[14];
    for (int a = 1; a <= m.NNODE; ++a) {
      const int n = m.node(e, a);
      if (n == 0) {
        ++count[15];
        continue;
      }
      if (n < 0 || n > m.NPOIN) {
        ++count[16];
        continue;
      }
      for (int b = 1; b < a; ++b)
        if (m.node(e, b) == n) {
          ++count[17];
          break;
        }
      // Elements are scanned in ascending order, so the first entry written is the lowest element
      // using the node and the last is the highest.
      if (m.NODE_FIRST[n] == 0) m.NODE_FIRST[n] = e;
      m.NODE_LAST[n] = e;
    }
  }
  // Error 18 counts a node no element uses. Error 19 counts such a node that also has nonzero
  // coordinates, and error 20 one that is also restrained.
  for (int n = 1; n <= m.NPOIN; ++n) {
    if (m.NODE_FIRST[n] != 0) continue;
    ++count[18];
    WRITE_ALL({f.LISTING, f.HISTORY, f.CONSOLE}, "(/,' CHECK WHY NODE',I4,' NEVER APPEARS')", n);
    if (std::fabs(m.COORD[n][0]) + std::fabs(m.COORD[n][1]) > 1.0E-30) ++count[19];
    for (const auto& fx : m.FIX)
      if (fx.NODE == n) {
        ++count[20];
        break;
      }
  }
  const int width = FRONT_WIDTH(m);
  if (f.LISTING) WRITE_F(f.LISTING, "(/,/,' MAXIMUM FRONTWIDTH ENCOUNTERED =',I5)", width);
  // The front is enlarged to width + 1 only below SLAB_MAX_FRONT. For example, width 72 with
  // FRONT_SIZE 60 gives 73; otherwise FRONT_SIZE stays and error 21 is counted.
  if (width > m.FRONT_SIZE && width < SLAB_MAX_FRONT) m.FRONT_SIZE = width + 1;
  if (width > m.FRONT_SIZE) ++count[21];
  // Error 22 counts a restraint node out of range, 23 a restraint with no code of 1 or more, and
  // 24 a node already restrained by an earlier record.
  for (size_t i = 0; i < m.FIX.size(); ++i) {
    const auto& fx = m.FIX[i];
    if (fx.NODE < 1 || fx.NODE > m.NPOIN) ++count[22];
    bool any_code = false;
    for (int c : fx.CODE) any_code = any_code || c >= 1;
    if (!any_code) ++count[23];
    for (size_t j = 0; j < i; ++j)
      if (m.FIX[j].NODE == fx.NODE) {
        ++count[24];
        break;
      }
  }
  bool any = false;
  for (int k = 13; k <= 24; ++k) {
    if (count[k] == 0) continue;
    any = true;
    WRITE_ALL({f.HISTORY, f.LISTING, f.CONSOLE}, "(/,/,' *** DIAGNOSIS BY CHECK2, ERROR',I3,6X,' ASSOCIATED NUMBER',I5)", k,
              count[k]);
  }
  return any;
}

// After a failed check, echoes the remaining deck lines, up to 80 characters each, until a read
// fails.
void POST_DISASTER_LISTING(DECK& d, const SLAB_FILES& f) {
  if (f.LISTING) WRITE_F(f.LISTING, "(/,/,' NOW FOLLOWING A LISTING OF POST-DISASTER DATA CARDS',/)");
  char buf[81];
  while (READ_TEXT(d, buf, 80, "POST-DISASTER CARD") == 0)
    if (f.LISTING) WRITE_F(f.LISTING, "(5X,A)", std::string_view(buf, 80));
}

// Inverts the element's isoparametric map by Newton iteration, starting from the centre (0, 0) for
// at most 50 steps. It converges when both relative changes fall below 1e-10, from the second step
// on. The point is accepted only inside the reference square, with a small margin, and is then
// clamped to it.
bool LOCATE_IN_ELEMENT(const SLAB_MODEL& m, int e, double X, double Y, double& xi_out, double& eta_out) {
  double xi = 0.0, eta = 0.0;
  SHAPE s;
  for (int iter = 1; iter <= 50; ++iter) {
    SHAPE_FUNCTIONS(m.NNODE, xi, eta, s);
    double x = 0.0, y = 0.0, j11 = 0.0, j12 = 0.0, j21 = 0.0, j22 = 0.0;
    for (int a = 1; a <= m.NNODE; ++a) {
      const auto& c = m.COORD[m.node(e, a)];
      const int k = a - 1;
      x += s.N[k] * c[0];
      y += s.N[k] * c[1];
      j11 += s.DXI[k] * c[0];
      j12 += s.DETA[k] * c[0];
      j21 += s.DXI[k] * c[1];
      j22 += s.DETA[k] * c[1];
    }
    // The full 2 x 2 solve: an element whose natural axes are turned a
    // quarter turn from the plane axes (dx/dxi = 0) is still searched.
    const double det = j22 * j11 - j21 * j12;
    if (det == 0.0) return false;
    // Cramer's rule on the Jacobian system for the natural-coordinate correction.
    const double deta = ((Y - y) * j11 - j21 * (X - x)) / det;
    const double dxi = ((X - x) * j22 - j12 * (Y - y)) / det;
    const double xi_old = xi, eta_old = eta;
    xi += dxi;
    eta += deta;
    if (!std::isfinite(xi) || !std::isfinite(eta)) return false;
    if (iter >= 2) {
      // The change is measured relative to the previous value, or absolutely when that value is
      // zero.
      const double cx = xi_old != 0.0 ? std::fabs(dxi / xi_old) : std::fabs(dxi);
      const double ce = eta_old != 0.0 ? std::fabs(deta / eta_old) : std::fabs(deta);
      if (cx < 1.0E-10 && ce < 1.0E-10) {
        // Bounds included, with a margin for the rounding of a point that
        // lies on an edge.
        constexpr double B = 1.0 + 1.0E-10;
        if (xi >= -B && xi <= B && eta >= -B && eta <= B) {
          xi_out = std::clamp(xi, -1.0, 1.0);
          eta_out = std::clamp(eta, -1.0, 1.0);
          return true;
        }
        return false;
      }
    }
  }
  return false;
}

// Gives each unlocated point the first element, in ascending order, that contains it, so a point
// on a shared edge goes to the lower-numbered element. The scan stops once all points are located.
// Points still at ELEM 0 lie in no valid element.
void LOCATE_POINTS(const SLAB_MODEL& m, std::vector<SLAB_POINT>& points) {
  size_t left = 0;
  for (auto& p : points)
    if (p.ELEM == 0) ++left;
  for (int e = 1; e <= m.NELEM && left > 0; ++e) {
    // An element with a node number outside the mesh cannot be mapped.
    bool valid = true;
    for (int a = 1; a <= m.NNODE; ++a) valid = valid && m.node(e, a) >= 1 && m.node(e, a) <= m.NPOIN;
    if (!valid) continue;
    for (auto& p : points) {
      if (p.ELEM != 0) continue;
      double xi = 0.0, eta = 0.0;
      if (LOCATE_IN_ELEMENT(m, e, p.X, p.Y, xi, eta)) {
        p.ELEM = e;
        p.XI = xi;
        p.ETA = eta;
        --left;
      }
    }
  }
}

// Reads the deck sections in a fixed order after the head. The point lists need elements and nodes
// already read, and CHECK2 needs everything read.
int READ_SLAB_DECK(DECK& d, SLAB_MODEL& m, const SLAB_FILES& f) {
  FILE* L = f.LISTING;
  if (L) {
    WRITE_F(L,
            "(/,/,' NPOIN =',I4,4X,' NELEM =',I4,4X,' NVFIX =',I4,4X,' NCASE =',I4,4X,' NTYPE =',I4,4X,' NNODE =',I4,4X,"
            "' NDOFN =',I4,/,/,' NMATS =',I4,4X,' NPROP =',I4,4X,' NGAUS =',I4,4X,' NDIME =',I4,4X,' NSTRE =',I4,4X,"
            "' NEVAB =',I4)",
            m.NPOIN, m.NELEM, m.NVFIX, m.NCASE, m.NTYPE, m.NNODE, m.NDOFN, m.NMATS, m.NPROP, m.NGAUS, m.NDIME, m.NSTRE,
            m.NEVAB);
    WRITE_F(L,
            "(/,' NNLOD =',I4,4X,' NNSTI =',I4,4X,' NDLOD =',I4,4X,' NDSTI =',I4,4X,' NCLOD =',I4,4X,' NCSTI =',I4,"
            "' NCTSTI =',I4)",
            m.NNLOD, m.NNSTI, m.NDLOD, m.NDSTI, m.NCLOD, m.NCSTI, m.NCTSTI);
    WRITE_F(L, "(/,'    DT =',F10.4,4X,'  TINI =',F10.4,4X,' TEND  =',F10.4,4X,' DTMIN =',F10.4,4X,' MAXITER =',I5)", m.DT,
            m.TINI, m.TEND, m.DTMIN, m.MAXITER);
  }
  // CHECK1 runs again here with the real files, so its diagnoses reach the listing.
  if (CHECK1(m, f)) {
    POST_DISASTER_LISTING(d, f);
    return ST_SLAB_STOP;
  }
  // Allocation happens only if the arrays are not yet sized for this NPOIN, so this routine also
  // works when READ_SLAB_FILE has already sized them.
  if (m.COORD.size() != static_cast<size_t>(m.NPOIN) + 1) {
    int st = SLAB_ALLOCATE(m, f);
    if (st) return st;
  }

  // Elements.
  d.section = "SLAB DECK ELEMENTS";
  if (L) WRITE_F(L, "(/,/,' ELEMENT',3X,'PROPERTY',6X,'NODE NUMBERS')");
  for (int i = 0; i < m.NELEM; ++i) {
    int v[3 + PLATE_MAX_NODES] = {};
    // Each record holds the element index, label, material and NNODE node numbers; CHECK1 has
    // limited NNODE to 4, 8 or 9.
    int st = READ_INTS(d, v, 3 + m.NNODE, "ELEMENT");
    if (st) return READ_FAILED(d, f, st);
    const int e = v[0];
    // The index chooses the slot, so records may come in any order and a duplicate overwrites the
    // earlier one. A slot never given keeps zero nodes and material, which CHECK2 reports as
    // errors 14 and 15.
    if (e < 1 || e > m.NELEM) return RANGE_FAILED(d, f, "element index out of range 1 to " + std::to_string(m.NELEM));
    m.ELEM_LABEL[e] = v[1];
    m.MATNO[e] = v[2];
    for (int a = 1; a <= m.NNODE; ++a) m.LNODS[static_cast<size_t>(e - 1) * m.NNODE + a - 1] = v[2 + a];
    if (L) {
      std::vector<FARG> args{FARG(v[1]), FARG(v[2])};
      for (int a = 1; a <= m.NNODE; ++a) args.emplace_back(v[2 + a]);
      WRITE_FV(L, "(12I8)", args);
    }
  }

  // Nodes, until the record whose index is NPOIN.
  d.section = "SLAB DECK NODES";
  if (L) {
    WRITE_F(L, "(/,/,'   NODAL POINT COORDINATES')");
    WRITE_F(L, "('     NODE',10X,'X',12X,'Y')");
  }
  // Any record with index NPOIN ends the section, so nodes listed after it are not read. A node
  // never given keeps coordinates (0, 0).
  for (;;) {
    int idx = 0, label = 0;
    double x = 0.0, y = 0.0;
    int st = READ_RECORD(d, {ITEM(idx, "NODE"), ITEM(label, "NODE LABEL"), ITEM(x, "X"), ITEM(y, "Y")});
    if (st) return READ_FAILED(d, f, st);
    if (idx < 1 || idx > m.NPOIN) return RANGE_FAILED(d, f, "node index out of range 1 to " + std::to_string(m.NPOIN));
    m.NODE_LABEL[idx] = label;
    m.COORD[idx] = {x, y};
    if (L) WRITE_F(L, "(1X,I8,3F13.4)", label, x, y);
    if (idx == m.NPOIN) break;
  }

  // Restrained nodes.
  d.section = "SLAB DECK RESTRAINED NODES";
  if (L) {
    WRITE_F(L, "(/,/,' RESTRAINED NODES')");
    WRITE_F(L, "('    NODF',1X,' CODF ',6X,'FIXED VALUES')");
  }
  for (int i = 0; i < m.NVFIX; ++i) {
    double buf[13] = {};
    int st = READ_REALS(d, buf, 13, "RESTRAINT");
    if (st) return READ_FAILED(d, f, st);
    auto& fx = m.FIX[i];
    // The node number and six codes must be whole numbers within 1e9, so the int casts below are
    // defined.
    for (int k = 0; k < 7; ++k)
      if (buf[k] != std::floor(buf[k]) || std::fabs(buf[k]) > 1.0E9)
        return RANGE_FAILED(d, f, "node number and fixity codes must be integers");
    fx.NODE = static_cast<int>(buf[0]);
    for (int k = 0; k < 6; ++k) {
      // The analysis imposes VALUE only where the code is 1.
      fx.CODE[k] = static_cast<int>(buf[1 + k]);
      fx.VALUE[k] = buf[7 + k];
    }
    if (L) {
      std::vector<FARG> args{FARG(fx.NODE)};
      for (int k = 0; k < 6; ++k) args.emplace_back(fx.CODE[k]);
      for (int k = 0; k < 6; ++k) args.emplace_back(fx.VALUE[k]);
      WRITE_FV(L, "(1X,I7,2X,6I1,6E13.5)", args);
    }
  }

  // Materials.
  d.section = "SLAB DECK MATERIALS";
  if (L) {
    WRITE_F(L, "(/,/,'  MATERIAL PROPERTIES')");
    WRITE_F(L, "('  NUMBER',7X,'YOUNG MODULUS POISSON RATIO','   THICKNESS   ')");
  }
  for (int i = 0; i < m.NMATS; ++i) {
    int num = 0;
    double e = 0.0, nu = 0.0, t = 0.0;
    int st = READ_RECORD(d, {ITEM(num, "MATERIAL"), ITEM(e, "E"), ITEM(nu, "NU"), ITEM(t, "THICKNESS")});
    if (st) return READ_FAILED(d, f, st);
    if (num < 1 || num > m.NMATS)
      return RANGE_FAILED(d, f, "material number out of range 1 to " + std::to_string(m.NMATS));
    // nu = -1 divides the shear and drilling rigidities, nu = 1 the others.
    if (nu <= -1.0 || nu >= 1.0) return RANGE_FAILED(d, f, "Poisson's ratio must lie between -1 and 1");
    // Properties are indexed by material number and stored as E, nu and thickness.
    m.PROPS[num] = {e, nu, t};
    if (L) WRITE_F(L, "(1X,I5,7X,5E14.6)", num, e, nu, t);
  }

  // The four value lists are read in turn, and the first failure skips the rest.
  int st = READ_ITEM_LIST(d, f, m.NODAL_LOAD, m.NNLOD, m.NPOIN, "SLAB DECK NODAL LOADS", "NODAL LOADS",
                          "('    NODE,',6X,'     VALUES')", "node");
  if (!st)
    st = READ_ITEM_LIST(d, f, m.NODAL_STIFF, m.NNSTI, m.NPOIN, "SLAB DECK NODAL STIFFNESSES", "NODAL STIFFNESSES",
                        "('    NODE,',6X,'     VALUES')", "node");
  if (!st)
    st = READ_ITEM_LIST(d, f, m.DIST_LOAD, m.NDLOD, m.NELEM, "SLAB DECK DISTRIBUTED LOADS", "DISTRIBUTED LOADS",
                        "('  ELEMENT',6X,'     VALUES')", "element");
  if (!st)
    st = READ_ITEM_LIST(d, f, m.DIST_STIFF, m.NDSTI, m.NELEM, "SLAB DECK DISTRIBUTED STIFFNESSES",
                        "DISTRIBUTED STIFFNESSES", "('  ELEMENT',6X,'     VALUES')", "element");
  if (st) return st;
  st = READ_POINT_LIST(d, f, m.CONC_LOAD, m.NCLOD, 6, "SLAB DECK CONCENTRATED LOADS", "CONCENTRATED LOADS",
                       "('     X        Y ',6X,'     VALUES')");
  if (st) return st;
  // Each point list is located right after it is read, against the elements and nodes already
  // read.
  LOCATE_POINTS(m, m.CONC_LOAD);
  st = READ_POINT_LIST(d, f, m.CONC_STIFF, m.NCSTI, 6, "SLAB DECK CONCENTRATED STIFFNESSES", "CONCENTRATED STIFFNESSES",
                       "('     X        Y ',6X,'     VALUES')");
  if (st) return st;
  LOCATE_POINTS(m, m.CONC_STIFF);
  st = READ_EDGE_LIST(d, f, m, m.EDGE_LOAD, m.NELOD, "SLAB DECK EDGE LOADS", "EDGE LOADS");
  if (!st) st = READ_EDGE_LIST(d, f, m, m.EDGE_STIFF, m.NESTI, "SLAB DECK EDGE STIFFNESSES", "EDGE STIFFNESS");
  if (st) return st;
  st = READ_POINT_LIST(d, f, m.PILE_POINT, m.NCTSTI, 0, "SLAB DECK PILE POINTS", "CONCENTRATED TOTAL STIFFNESSES",
                       "('       X          Y ')");
  if (st) return st;
  LOCATE_POINTS(m, m.PILE_POINT);

  // NGAUS is within 1 to 3 here because CHECK1 has passed.
  GAUSS_RULE(m.NGAUS, m.POSGP, m.WEIGP);
  if (CHECK2(m, f)) {
    POST_DISASTER_LISTING(d, f);
    return ST_SLAB_STOP;
  }
  return 0;
}

int READ_SLAB_FILE(FILE* fp, const char* label, SLAB_MODEL& m, const SLAB_FILES& f) {
  DECK d;
  DECK_OPEN(d, fp, std::string("slab deck \"") + label + "\"");
  int st = READ_SLAB_HEAD(d, m, f);
  if (st) return st;
  // The arrays are sized only when the control data pass their checks.
  if (!CHECK1(m, SLAB_FILES{})) {
    st = SLAB_ALLOCATE(m, f);
    if (st) return st;
  }
  return READ_SLAB_DECK(d, m, f);
}

}  // namespace kestra
