// Table N: the p-y curves requested by the input, each tabulated for a
// one-node pile at the requested coordinate of the requested pile group.
#include "soil/py_print.h"

#include <memory>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "soil/pile_work.h"
#include "soil/generate_py.h"
#include "soil/run_soil.h"

namespace kestra {

namespace {

// Fortran-style format fragments: each ends with the comma that separates it from the next
// fragment, and fmt adds the enclosing parentheses.
const char* const CURVE_LINE = "/,/,9X,'CURVE NUMBER              =',I5,";
const char* const GROUP_LINE = "/,/,9X,'PILE GROUP NUMBER         =',I5,";
const char* const NOT_GENERATED = "/,/,9X,'CURVE NOT GENERATED SINCE REQUIRED DEPTH,  ',F10.2,1X,A2,',',/,9X,";
const char* const NOT_GENERATED_WIDE = "/,/,9X,'CURVE NOT GENERATED SINCE REQUIRED DEPTH,     ',F10.2,1X,A2,',',/,9X,";

// Joins the fragments in the given order and wraps them in parentheses, so {"A,", "B"} gives
// "(A,B)". No separator is added, so every fragment except the last must end with its own comma.
std::string fmt(std::initializer_list<const char*> parts) {
  std::string s = "(";
  for (const char* p : parts) s += p;
  s += ")";
  return s;
}

// A group is usable only when its number lies within 1..NPILES and the array bound, and its pile
// property lies within 1..NPROP and its bound. Callers index PILE_X, GROUND and PROP only after
// this check passes.
bool group_ok(const SOIL_MODEL& s, int g) {
  if (g < 1 || g > s.piles.NPILES || g > MAX_PILES) return false;
  const int p = s.piles.PILE_PROP[g];
  return p >= 1 && p <= s.piles.NPROP && p <= MAX_PROPERTIES;
}

}  // namespace

void PY_REQUEST_STATUSES(const RUN_SOIL& run, int* status) {
  const SOIL_MODEL& s = run.store;
  // The request count is clamped to the table size, so the caller's status array of MAX_PY_PRINT +
  // 1 entries is never overrun.
  const int n = s.soil.NPYPRINT < MAX_PY_PRINT ? s.soil.NPYPRINT : MAX_PY_PRINT;
  const bool embedded = s.ctl.CAP_OPTION >= 1;
  const double T = s.piles.CAP_THICKNESS;
  // Each request starts as PYR_GENERATE, and each later test overwrites the earlier ones, so the
  // last condition that applies wins. For example, a depth above the head with no cap reports
  // PYR_ABOVE_HEAD even when it is also above the ground.
  for (int i = 1; i <= n; ++i) {
    const PY_REQUEST& r = s.soil.PY_PRINT[i];
    const int g = r.GROUP;
    status[i] = PYR_GENERATE;
    // With no valid group there is no pile data to read, so the request is reported as below the
    // tip.
    if (!group_ok(s, g)) {
      status[i] = PYR_BELOW_TIP;
      continue;
    }
    const double v = s.piles.PILE_X[g];
    const double g0 = s.piles.GROUND[g];
    const double L = s.piles.PROP[s.piles.PILE_PROP[g]].LENGTH;
    const double x = r.DEPTH;
    // The depth below the ground is x - g0 - v. With v = 0 and g0 = 2, x = 2 gives 0, which counts
    // as at the ground and is not generated.
    if (x - g0 - v <= 1.0e-6) status[i] = PYR_ABOVE_GROUND;
    if (x > v + L) status[i] = PYR_BELOW_TIP;
    if (!embedded && x <= v) status[i] = PYR_ABOVE_HEAD;
    if (embedded && x <= v - T) status[i] = PYR_ABOVE_CAP;
  }
  // This second pass runs only with an embedded cap. Among requests still marked to generate,
  // those between the cap top v - T and the head v are cap-level. Only the first in input order
  // gets the curve; later ones become PYR_CAP_AGAIN.
  if (!embedded) return;
  bool first = true;
  for (int i = 1; i <= n; ++i) {
    const PY_REQUEST& r = s.soil.PY_PRINT[i];
    if (status[i] != PYR_GENERATE) continue;
    const double v = s.piles.PILE_X[r.GROUP];
    if (r.DEPTH >= v - T && r.DEPTH <= v) {
      status[i] = first ? PYR_CAP_LEVEL : PYR_CAP_AGAIN;
      first = false;
    }
  }
}

int PRINT_PY_REQUESTS(RUN_SOIL& run) {
  SOIL_MODEL& s = run.store;
  PY_STATE& py = s.py;
  FILE* rep = run.files[F_REPORT];
  FILE* plot = run.files[F_PLOT];
  // Tabulation is switched on and the layer count is restored from the input before the statuses
  // are computed. The statuses are computed once for all requests.
  py.PY_TABULATE = true;
  s.soil.NL = s.soil.NLAYERS;
  const int n = s.soil.NPYPRINT < MAX_PY_PRINT ? s.soil.NPYPRINT : MAX_PY_PRINT;
  int status[MAX_PY_PRINT + 1] = {};
  PY_REQUEST_STATUSES(run, status);

  WRITE_F(rep, "(/,/,5X,'* GENERATED P-Y CURVES *',/,/,5X,'NUMBER OF CURVES  :',I5)", n);
  WRITE_F(plot, "(5X,'* GENERATED P-Y CURVES *',/,5X,I5)", n);

  const std::string_view L(s.labels.LENGTH_LABEL, 2);
  const int nl = s.soil.NL;
  // One PILE_WORK is allocated on the heap and reused for every curve. SET_ONE_NODE_PILE reloads
  // it for each request.
  auto w = std::make_unique<PILE_WORK>();
  for (int i = 1; i <= n; ++i) {
    const PY_REQUEST& r = s.soil.PY_PRINT[i];
    const int g = r.GROUP;
    const double x = r.DEPTH;
    // User deflections are clamped to 0..MAX_PY_DEFLECTIONS. With none given, the 17 default
    // deflections are tabulated.
    const int nyu = r.NYU < 0 ? 0 : (r.NYU > MAX_PY_DEFLECTIONS ? MAX_PY_DEFLECTIONS : r.NYU);
    py.NYPTS = nyu;
    for (int q = 1; q <= nyu; ++q) py.YLIST[q] = r.DEFL[q];
    const int npts = nyu > 0 ? nyu : 17;
    int layer = 0;
    // The layer is the first one whose top-to-bottom range holds x, so a boundary depth belongs to
    // the upper layer. It stays 0 when no layer holds x.
    for (int k = 1; k <= nl && layer == 0; ++k)
      if (s.soil.LAYER_TOP[k] <= x && x <= s.soil.LAYER_BOTTOM[k]) layer = k;
    const bool user_layer = layer > 0 && s.soil.SOIL_MODEL[layer] == 5;
    const bool ok = group_ok(s, g);
    const double v = ok ? s.piles.PILE_X[g] : 0.0;
    const double g0 = ok ? s.piles.GROUND[g] : 0.0;
    const double Lp = ok ? s.piles.PROP[s.piles.PILE_PROP[g]].LENGTH : 0.0;
    const double T = s.piles.CAP_THICKNESS;

    // A plot record with zero points keeps one plot-file record per request, even for a curve that
    // is not generated.
    auto not_generated = [&]() { WRITE_F(plot, "(I5,I5,I5)", i, g, 0); };
    switch (status[i]) {
      case PYR_CAP_AGAIN:
        WRITE_F(rep,
                fmt({CURVE_LINE, "/,/,9X,'AT PILE CAP LEVEL, DEPTH  =',F10.2,1X,A2,",
                     "/,/,9X,'CURVE NOT GENERATED SINCE ONLY ONE CURVE ',/,9X,'AT PILE CAP LEVEL CAN BE PRINTED '"}),
                i, x, L);
        not_generated();
        continue;
      case PYR_ABOVE_GROUND:
        WRITE_F(rep,
                fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED,
                     "'IS ABOVE OR EQUAL TO THE SOIL GROUND ','FOR REQUIRED PILE, ',F10.2,1X,A2"}),
                i, g, x, L, g0 + v, L);
        not_generated();
        continue;
      case PYR_BELOW_TIP:
        WRITE_F(rep, fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED, "'IS BELOW TIP OF REQUIRED PILE, ',F10.2,1X,A2"}),
                i, g, x, L, v + Lp, L);
        not_generated();
        continue;
      case PYR_ABOVE_CAP:
        WRITE_F(rep, fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED, "'IS ABOVE TOP OF PILE CAP, ',F10.2,1X,A2"}), i, g,
                x, L, v - T, L);
        not_generated();
        continue;
      case PYR_ABOVE_HEAD:
        WRITE_F(rep,
                fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED, "'IS ABOVE TOP OF REQUIRED PILE, ',F10.2,1X,A2"}), i,
                g, x, L, v, L);
        not_generated();
        continue;
      default: break;
    }
    // These checks run after the status switch and test the soil layer table rather than the pile.
    if (nl <= 0 || x <= s.soil.LAYER_TOP[1]) {
      WRITE_F(rep,
              fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED, "'IS ABOVE OR EQUAL TO THE DEFINED SOIL TOP, ',F10.2,1X,A2"}),
              i, g, x, L, nl > 0 ? s.soil.LAYER_TOP[1] : 0.0, L);
      not_generated();
      continue;
    }
    if (x >= s.soil.LAYER_BOTTOM[nl]) {
      WRITE_F(rep,
              fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED_WIDE,
                   "'IS BELOW OR EQUAL TO THE DEFINED SOIL BOTTOM, ',F10.2,1X,A2"}),
              i, g, x, L, s.soil.LAYER_BOTTOM[nl], L);
      not_generated();
      continue;
    }
    if (user_layer) {
      WRITE_F(rep,
              fmt({CURVE_LINE, GROUP_LINE, NOT_GENERATED_WIDE,
                   "'IS WITHIN LAYER ',I3,', WHICH IS SET AS USER DEFINED P-Y CURVES'"}),
              i, g, x, L, layer);
      not_generated();
      continue;
    }
    if (status[i] == PYR_CAP_LEVEL)
      WRITE_F(rep,
              fmt({CURVE_LINE, "/,/,9X,'AT PILE CAP LEVEL, DEPTH  =',F10.2,1X,A2,",
                   "/,/,9X,'NUMBER OF POINTS ON CURVE =',I5"}),
              i, x, L, npts);
    else
      WRITE_F(rep,
              fmt({CURVE_LINE, GROUP_LINE, "/,/,9X,'DEPTH                     =',F10.2,1X,A2,",
                   "/,/,9X,'NUMBER OF POINTS ON CURVE =',I5"}),
              i, g, x, L, npts);
    WRITE_F(plot, "(I5,I5,I5)", i, g, npts);
    PY_RECORD_REQUEST(run, i, g);
    SET_ONE_NODE_PILE(run, *w, g, x);
    const int st = GENERATE_PY(run, *w);
    // The first failing curve ends the table, and the remaining requests are skipped.
    if (st != ST_OK) return st;
  }
  return ST_OK;
}

int PY_REQUEST_OUTPUT(RUN_SOIL& run) {
  SOIL_MODEL& s = run.store;
  // PY_PHASE is set before the early return, so with KPYOP 0 the phase is left at 0.
  s.py.PY_PHASE = s.ctl.KPYOP;
  if (s.ctl.KPYOP == 0) return ST_OK;
  // The loading of the last case or combination analysed stays in effect.
  const LOAD_CONTROLS* last = nullptr;
  // The last combination takes precedence over the last load case. Its cycle count is raised to at
  // least 1.
  if (s.loads.NCOMB > 0 && s.loads.NCOMB <= MAX_LOAD_COMBS)
    last = &s.loads.COMB[s.loads.NCOMB];
  else if (s.loads.NLC > 0 && s.loads.NLC <= MAX_LOAD_CASES)
    last = &s.loads.CASE[s.loads.NLC];
  if (last) {
    s.py.LOADING = last->LOADING;
    s.py.NCYCLES = last->NCYCLES < 1 ? 1 : last->NCYCLES;
  }
  WRITE_F(run.files[F_REPORT], "(/,/,/,/,/,5X,'* TABLE N *   PRINTED P-Y CURVES')");
  s.py.PY_BUFFER = false;
  PY_RECORD_COLLECT(run, true);  // the curves of Table N go to the results file too
  const int st = PRINT_PY_REQUESTS(run);
  // Collection is switched off whatever status the table returned.
  PY_RECORD_COLLECT(run, false);
  return st;
}

}  // namespace kestra
