// The p-y layer walk: node-to-layer assignment, the dispatch to the soil
// models, the embedded-cap pass, the multipliers, the conversion of p to the
// secant modulus and the tabulation of whole curves.
#include "soil/generate_py.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "base/format.h"
#include "base/report.h"
#include "base/writers.h"
#include "soil/section_value.h"
#include "soil/py_models.h"
#include "soil/py_pile_curves.h"
#include "soil/relative_deflection.h"
#include "soil/run_soil.h"

namespace kestra {

// --- Node assignment.

void ASSIGN_LAYER_NODES(const RUN_SOIL& run, PILE_WORK& w) {
  const SOIL_DATA& s = run.store.soil;
  w.NFIRST.fill(0);
  w.NLAST.fill(0);
  const int nl = s.NL < LAYER_TABLE ? s.NL : LAYER_TABLE;
  if (nl <= 0) return;
  const int nn = w.N + 1;
  auto T = [&](int k) { return k <= nl ? s.LAYER_TOP[k] : s.LAYER_BOTTOM[nl]; };
  int k = 1;
  // A head at or below the top of a lower layer starts in that layer: the
  // layers above it hold no node (advancing once per node would hand the
  // head to a layer it is not in).
  // A node within rounding above a layer top counts as at that top.
  const double x_head = w.X[NODE(0)] + GROUND_LINE_TOLERANCE;
  while (k < nl && x_head > T(k + 1)) ++k;
  for (int m = 1; m <= nn; ++m) {
    const double x = w.X[NODE(m - 1)] + GROUND_LINE_TOLERANCE;
    w.NFIRST[k] = m;
    if (x > T(k) && k <= nl) {
      // The layer index advances at most once per node.
      ++k;
      w.NFIRST[k] = m;
    }
  }
  const double xn = w.X[NODE(nn - 1)];
  for (int kk = 1; kk <= nl; ++kk)
    w.NLAST[kk] = xn > s.LAYER_BOTTOM[kk] ? w.NFIRST[kk + 1] - 1 : nn;
  w.NLAST[nl] = nn;
}

void ASSIGN_REQUEST_NODES(const RUN_SOIL& run, PILE_WORK& w, double x) {
  const SOIL_DATA& s = run.store.soil;
  w.NFIRST.fill(0);
  w.NLAST.fill(0);
  const int nl = s.NL < LAYER_TABLE ? s.NL : LAYER_TABLE;
  if (nl <= 0) return;
  w.NLAST[nl] = 1;
  int k = 1;
  while (k <= nl && x >= s.LAYER_BOTTOM[k]) {
    w.NFIRST[k] = 0;
    ++k;
  }
  if (k <= nl) {
    w.NFIRST[k] = 1;
    for (int kk = k; kk <= nl - 1; ++kk) w.NLAST[kk] = 1;
    for (int kk = k + 1; kk <= nl; ++kk) w.NFIRST[kk] = 0;
  } else {
    w.NLAST[nl] = 0;
  }
}

void SET_ONE_NODE_PILE(const RUN_SOIL& run, PILE_WORK& w, int group, double x) {
  const SOIL_MODEL& s = run.store;
  w.group = group;
  w.property = s.piles.PILE_PROP[group];
  const PILE_PROPERTY* p =
      (w.property >= 1 && w.property <= MAX_PROPERTIES) ? &s.piles.PROP[w.property] : nullptr;
  w.h = (p && p->INC > 0) ? p->LENGTH / p->INC : 0.0;
  w.N = 0;
  w.ground = s.piles.GROUND[group];
  w.vert = s.piles.PILE_X[group];
  w.X[NODE(0)] = x;
  w.X[NODE(1)] = x + w.h;
  w.DEFL[NODE(0)] = 0.0;
  ASSIGN_REQUEST_NODES(run, w, x);
}

// --- Helpers of the models.

int BAD_PROPERTY(RUN_SOIL& run, int layer, const char* what) {
  std::string text = "SOIL LAYER " + std::to_string(layer) + ": " + what;
  return FATAL(run, ST_BAD_PROPERTY, text);
}

double EQUIVALENT_MODEL_DEPTH(RUN_SOIL& run, const PILE_WORK& w, const PY_NODE& n) {
  if (n.k < 2) return n.zt;
  const SOIL_MODEL& s = run.store;
  double z = (n.x - n.top) + PY_HEQ(run, w, n.k);
  if (s.soil.LAYER_BOTTOM[1] < 1.0e-10) z -= PY_CARRIED(run, w).GROUND_NOW;
  return z;
}

bool HEQ_NEEDED(const RUN_SOIL& run, const PILE_WORK& w, const PY_NODE& n, double& S) {
  const PY_STATE& py = run.store.py;
  if (n.k < 2 || py.PY_PHASE != 0 || !n.first || n.cap) return false;
  if (!(PY_HEQ(run, w, n.k) < 1.0e-6)) return false;
  S = 0.0;
  for (int k = 1; k < n.k; ++k) S += w.PUSUM[k];
  return true;
}

void HEQ_STORE(RUN_SOIL& run, const PILE_WORK& w, const PY_NODE& n, double h) {
  PY_HEQ(run, w, n.k) = std::isfinite(h) && h > 0.0 ? h : 0.0;
}

void PUSUM_STANDARD(const RUN_SOIL& run, PILE_WORK& w, const PY_NODE& n, double pu_n, double pu_init) {
  const double ground = PY_CARRIED(run, w).GROUND_NOW;
  if (n.k == 1 && ground <= 0.0 && w.PUSUM[1] <= 0.0) w.PUSUM[1] = -0.5 * pu_init * ground;
  if (!(n.k >= 2 && n.first)) w.PUSUM[n.k] += n.h * pu_n;
}

double LAYER_AVERAGE(RUN_SOIL& run, const PILE_WORK& w, const PY_NODE& n, double value) {
  PY_CARRY& py = PY_CARRIED(run, w);
  if (n.first || !py.AVG_STARTED) {
    py.AVG_STARTED = true;
    py.AVG_X_FIRST = py.AVG_X_PREV = n.x;
    py.AVG_V_PREV = value;
    py.AVG_INTEGRAL = 0.0;
    return value;
  }
  py.AVG_INTEGRAL += 0.5 * (value + py.AVG_V_PREV) * (n.x - py.AVG_X_PREV);
  py.AVG_X_PREV = n.x;
  py.AVG_V_PREV = value;
  const double span = n.x - py.AVG_X_FIRST;
  return span > 0.0 ? py.AVG_INTEGRAL / span : value;
}

double HEQ_CLOSED(double S, double zt, double I_zt, double pu_deep, double a, double B) {
  if (!(S > 0.0)) return 0.0;
  if (I_zt < S) return pu_deep > 0.0 ? (S - I_zt) / pu_deep + zt : zt;
  if (!(a > 0.0)) return B > 0.0 ? S / B : zt;
  return (-B + std::sqrt(B * B + 4.0 * a * S)) * 0.5 / a;
}

namespace {

// p and the secant modulus of a prepared curve at deflection y.
struct SPRING {
  double E = 0.0;
  double p = 0.0;
};

// The standard conversion (CONV_STANDARD) with p_of, the curve's model's p:
// below the threshold the initial modulus, above it the secant.
// The depth factors PD and YD are read once p is known.
[[gnu::always_inline]] inline SPRING standard_spring(const PY_CURVE& c, double y, double P, double Y, const double& PD,
                                                     const double& YD, double thr, PY_P_FUNCTION p_of) {
  SPRING r;
  if (y < thr || !(y > 0.0)) {
    const bool same_formula = c.model == PY_STIFF_CLAY_NO_WATER || c.model == PY_STIFF_CLAY_INITIAL_K;
    r.p = same_formula ? p_of(c, y) : c.E0 * y;
    r.E = c.E0;
  } else {
    r.p = p_of(c, y);
    r.E = r.p * P / y / Y * PD / YD;
  }
  return r;
}

[[gnu::always_inline]] inline SPRING convert(const PY_CURVE& c, double y, const PY_FACTORS& f, double thr) {
  SPRING r;
  auto secant = [&](double p) { return p * f.P / y / f.Y * f.PD / f.YD; };
  switch (c.conv) {
    case CONV_ROCK:
      r.p = PY_CURVE_P(c, y);
      r.E = (y < c.ya || !(y > 0.0)) ? c.kir : secant(r.p);
      break;
    case CONV_VUGGY:
      r.p = PY_CURVE_P(c, y);
      r.E = (y >= thr && y > 0.0) ? r.p / y / f.Y * f.PD / f.YD : c.esi / f.Y * f.PD / f.YD;
      break;
    case CONV_LIQUEFIED:
      r.p = PY_CURVE_P(c, y);
      r.E = y > 0.0 ? secant(r.p) : 0.0;
      break;
    default:
      r = standard_spring(c, y, f.P, f.Y, f.PD, f.YD, thr, PY_CURVE_P_OF(c.model));
      break;
  }
  return r;
}

int prepare(RUN_SOIL& run, PILE_WORK& w, int model, const PY_NODE& n, PY_CURVE& c, const PY_FACTORS& f) {
  ++run.py_curves.COUNTS[w.group].preparations;
  switch (model) {
    case PY_STIFF_CLAY_FREE_WATER: return PREPARE_STIFF_CLAY_FREE_WATER(run, w, n, c);
    case PY_STIFF_CLAY_NO_WATER:
    case PY_STIFF_CLAY_INITIAL_K:
      c.initial_k = model == PY_STIFF_CLAY_INITIAL_K;
      return PREPARE_STIFF_CLAY_NO_WATER(run, w, n, c);
    case PY_SAND: return PREPARE_SAND(run, w, n, c);
    case PY_VUGGY_LIMESTONE: return PREPARE_VUGGY_LIMESTONE(run, w, n, c, f);
    case PY_SILT: return PREPARE_SILT(run, w, n, c);
    case PY_API_SAND: return PREPARE_API_SAND(run, w, n, c);
    case PY_WEAK_ROCK: return PREPARE_WEAK_ROCK(run, w, n, c);
    case PY_LIQUEFIED_SAND: return PREPARE_LIQUEFIED_SAND(run, w, n, c, f);
    default: return PREPARE_SOFT_CLAY(run, w, n, c);
  }
}

void small_deflection_warning(RUN_SOIL& run, double e0) {
  FILE* f = run.files[F_REPORT];
  if (!f) return;
  WRITE_F(f, "(/,29X,'**** WARNING ****')");
  WRITE_F(f, "(5X,'DEFLECTION IS LESS THAN 1.0E-14.  THE PROGRAM')");
  WRITE_F(f, "(5X,'USED A SOIL MODULUS OF ',E12.4)", e0);
}

// What a model's preparation leaves for the nodes after it.
struct GROUND_NODE_STATE {
  double pusum = 0.0, heq = 0.0;
  double pc_prev = 0.0, pu_prev_silt = 0.0, pu_prev_liquefied = 0.0;
  double avg_integral = 0.0, avg_x_prev = 0.0, avg_v_prev = 0.0, avg_x_first = 0.0;
  bool avg_started = false;
};

GROUND_NODE_STATE keep_state(RUN_SOIL& run, const PILE_WORK& w, int k) {
  const PY_CARRY& py = PY_CARRIED(run, w);
  GROUND_NODE_STATE s;
  s.pusum = w.PUSUM[k];
  s.heq = PY_HEQ(run, w, k);
  s.pc_prev = py.PC_PREV_FREE_WATER;
  s.pu_prev_silt = py.PU_PREV_SILT;
  s.pu_prev_liquefied = py.PU_PREV_LIQUEFIED;
  s.avg_integral = py.AVG_INTEGRAL;
  s.avg_x_prev = py.AVG_X_PREV;
  s.avg_v_prev = py.AVG_V_PREV;
  s.avg_x_first = py.AVG_X_FIRST;
  s.avg_started = py.AVG_STARTED;
  return s;
}

void restore_state(RUN_SOIL& run, PILE_WORK& w, int k, const GROUND_NODE_STATE& s) {
  PY_CARRY& py = PY_CARRIED(run, w);
  w.PUSUM[k] = s.pusum;
  PY_HEQ(run, w, k) = s.heq;
  py.PC_PREV_FREE_WATER = s.pc_prev;
  py.PU_PREV_SILT = s.pu_prev_silt;
  py.PU_PREV_LIQUEFIED = s.pu_prev_liquefied;
  py.AVG_INTEGRAL = s.avg_integral;
  py.AVG_X_PREV = s.avg_x_prev;
  py.AVG_V_PREV = s.avg_v_prev;
  py.AVG_X_FIRST = s.avg_x_first;
  py.AVG_STARTED = s.avg_started;
}

// --- The kept node curves (soil/py_curve_cache.h).

// Every value of the run the preparations read beyond the node and the
// values passed down the walk: unit system, pile increment, layer table and
// soil profile, in a fixed order: fn(value) for one value, fn(first, n) for
// n values that lie side by side in memory.
template <class FN>
void PILE_FINGERPRINT(const SOIL_MODEL& s, const PILE_WORK& w, FN&& fn) {
  const SOIL_DATA& soil = s.soil;
  const int nl = soil.NL < LAYER_TABLE ? soil.NL : LAYER_TABLE;
  const int np = soil.NPROFILE < MAX_PROFILE_POINTS ? soil.NPROFILE : MAX_PROFILE_POINTS;
  fn(double(s.ctl.UNITS_SYSTEM));
  fn(double(w.property));
  if (w.property >= 1 && w.property <= MAX_PROPERTIES) {
    fn(double(s.piles.PROP[w.property].INC));
    fn(s.piles.PROP[w.property].LENGTH);
  }
  // The pile width along the pile (the sections of the property).
  if (w.property >= 1 && w.property <= MAX_PROPERTIES) {
    const PILE_PROPERTY& p = s.piles.PROP[w.property];
    const int ns = p.NSECT < MAX_SECTIONS ? p.NSECT : MAX_SECTIONS;
    fn(double(p.NSECT));
    for (int e = 1; e <= ns; ++e) {
      fn(p.SECT[e].SECT_FROM);
      fn(p.SECT[e].SECT_TO);
      fn(p.SECT[e].TOP[XS_DIAMETER]);
      fn(p.SECT[e].BOT[XS_DIAMETER]);
    }
  }
  // The depth factors of the group.
  fn(double(s.ctl.DEPTH_FACTORS));
  if (w.group >= 1 && w.group <= MAX_PILE_ENTRIES) {
    const int set = s.piles.RFL_SET[w.group];
    fn(double(set));
    fn(double(soil.NRFSETS));
    if (set >= 1 && set <= MAX_RF_SETS) {
      const RF_SET& r = soil.RF_SETS[set];
      const int n = r.NPOINTS < MAX_RF_POINTS ? r.NPOINTS : MAX_RF_POINTS;
      fn(double(r.NPOINTS));
      fn(&r.DEPTH[1], n);
      fn(&r.P_FACTOR[1], n);
      fn(&r.Y_FACTOR[1], n);
    }
  }
  fn(double(nl));
  fn(&soil.LAYER_TOP[1], nl);
  fn(&soil.LAYER_BOTTOM[1], nl);
  fn(double(soil.NPROFILE));
  fn(&soil.PROFILE_X[1], np);
  for (int p = 0; p < SOIL_PROPERTIES; ++p) fn(&soil.PROFILE[p][1], np);
}

// Compares the values of a fingerprint walk with those kept from an earlier
// one, bit for bit and in order.
struct SAME_VALUES {
  const double* at;   // the next kept value
  const double* end;  // past the last
  bool same = true;   // every value so far equal (at is then past them)
  explicit SAME_VALUES(const std::vector<double>& kept) : at(kept.data()), end(kept.data() + kept.size()) {}
  void operator()(double v) {
    if (!same) return;
    if (at == end || std::memcmp(&v, at, sizeof v) != 0)
      same = false;
    else
      ++at;
  }
  void operator()(const double* v, int n) {
    if (!same || n <= 0) return;
    if (end - at < n || std::memcmp(v, at, std::size_t(n) * sizeof *v) != 0)
      same = false;
    else
      at += n;
  }
  // Every value compared equal and none is left over.
  bool all() const { return same && at == end; }
};

// Keeps the values of a fingerprint walk.
struct KEEP_VALUES {
  std::vector<double>& kept;
  void operator()(double v) { kept.push_back(v); }
  void operator()(const double* v, int n) {
    if (n > 0) kept.insert(kept.end(), v, v + n);
  }
};

// The kept curves of the pile in w, made valid for the run's present soil
// (cleared when the soil profile, the layers, the units or the pile
// property changed since). The slot of a group is made on its first use,
// on the thread that evaluates the group: only the evaluations of that group
// touch it, one thread at a time.
PY_PILE_CURVES* pile_curves(RUN_SOIL& run, const PILE_WORK& w) {
  auto& slot = run.py_curves.PILES[w.group];
  if (!slot) slot.reset(new PY_PILE_CURVES());
  PY_PILE_CURVES& pc = *slot;
  if (pc.SOIL_HELD && pc.FINGERPRINT_HELD && pc.HELD_PROPERTY == w.property) return &pc;
  pc.FINGERPRINT_HELD = pc.SOIL_HELD;
  pc.HELD_PROPERTY = w.property;
  SAME_VALUES same(pc.fingerprint);
  PILE_FINGERPRINT(run.store, w, same);
  if (same.all()) return &pc;
  pc.fingerprint.clear();
  PILE_FINGERPRINT(run.store, w, KEEP_VALUES{pc.fingerprint});
  for (PY_NODE_CURVE& e : pc.NODES) {
    e.valid = false;
    e.walk = 0;
  }
  pc.CAP.valid = false;
  pc.CAP.walk = 0;
  return &pc;
}

// What a walk of the pile's layers starts from, beyond the fingerprint (fn
// as for PILE_FINGERPRINT).
template <class FN>
void WALK_START(const RUN_SOIL& run, const PILE_WORK& w, FN&& fn) {
  const SOIL_MODEL& s = run.store;
  const PY_STATE& py = s.py;
  const PY_CARRY& carried = PY_CARRIED(run, w);
  const int g = w.group;
  const int nl = s.soil.NL < LAYER_TABLE ? s.soil.NL : LAYER_TABLE;
  fn(double(w.N));
  fn(w.h);
  fn(&w.X[NODE(0)], w.N + 1);
  for (int k = 1; k <= nl; ++k) {
    fn(double(w.NFIRST[k]));
    fn(double(w.NLAST[k]));
    fn(double(s.soil.SOIL_MODEL[k]));
    fn(PY_HEQ(run, w, k));
    fn(double(carried.PD_WARNED[k]));
  }
  fn(s.piles.GROUND[g]);
  fn(s.piles.PILE_X[g]);
  fn(s.piles.P_FACTOR[g]);
  fn(s.piles.Y_FACTOR[g]);
  fn(double(s.ctl.CAP_OPTION));
  fn(s.piles.CAP_WIDTH);
  fn(s.piles.CAP_THICKNESS);
  fn(double(py.CAP_WIDTH_MODE));
  fn(double(py.PY_PHASE));
  fn(double(py.LOADING));
  fn(double(py.NCYCLES));
  fn(double(py.USE_FACTOR_PAIR));
  fn(py.P_FACTOR_PAIR);
  fn(py.Y_FACTOR_PAIR);
  fn(PY_PI(run, w));
  fn(carried.GROUND_NOW);
  fn(carried.SMALL_DEFLECTION);
  fn(carried.PC_PREV_FREE_WATER);
  fn(carried.PU_PREV_SILT);
  fn(carried.PU_PREV_LIQUEFIED);
  fn(carried.AVG_INTEGRAL);
  fn(carried.AVG_X_PREV);
  fn(carried.AVG_V_PREV);
  fn(carried.AVG_X_FIRST);
  fn(double(carried.AVG_STARTED));
}

// Starts evaluation WALK + 1 of the pile: REPLAY when it starts from what
// the evaluation before started from.
void begin_walk(const RUN_SOIL& run, const PILE_WORK& w, PY_PILE_CURVES& pc) {
  SAME_VALUES compare(pc.walk_start);
  WALK_START(run, w, compare);
  const bool same = compare.all();
  if (!same) {
    pc.walk_start.clear();
    WALK_START(run, w, KEEP_VALUES{pc.walk_start});
    pc.SHARES_KEPT = false;
  }
  pc.REPLAY = same && pc.WALK > 0;
  ++pc.WALK;
}

PY_PREP_KEY prep_key(const RUN_SOIL& run, const PILE_WORK& w, int model, const PY_NODE& n, const PY_CURVE& c,
                     const PY_FACTORS& f) {
  const PY_STATE& state = run.store.py;
  const PY_CARRY& py = PY_CARRIED(run, w);
  PY_PREP_KEY key;
  std::memset(&key, 0, sizeof key);
  key.k = n.k;
  key.j = n.j;
  key.first = n.first;
  key.last = n.last;
  key.cap = n.cap;
  key.model = model;
  key.cyclic = c.cyclic;
  key.property = w.property;
  key.x = n.x;
  key.zt = n.zt;
  key.b = n.b;
  key.h = n.h;
  key.g = n.g;
  key.v = n.v;
  key.top = n.top;
  key.bottom = n.bottom;
  key.fP = f.P;
  key.fY = f.Y;
  key.fPD = f.PD;
  key.fYD = f.YD;
  key.pi = PY_PI(run, w);
  key.ground_now = py.GROUND_NOW;
  key.ncycles = state.NCYCLES;
  key.heq = PY_HEQ(run, w, n.k);
  key.small_deflection = py.SMALL_DEFLECTION;
  key.pc_prev = py.PC_PREV_FREE_WATER;
  key.pu_prev_silt = py.PU_PREV_SILT;
  key.pu_prev_liquefied = py.PU_PREV_LIQUEFIED;
  key.avg_integral = py.AVG_INTEGRAL;
  key.avg_x_prev = py.AVG_X_PREV;
  key.avg_v_prev = py.AVG_V_PREV;
  key.avg_x_first = py.AVG_X_FIRST;
  key.avg_started = py.AVG_STARTED;
  key.pd_warned = py.PD_WARNED[n.k];
  key.pusum_1 = w.PUSUM[1];
  key.pusum_k = w.PUSUM[n.k];
  double above = 0.0;  // summed as the equivalent depth sums it
  for (int k = 1; k < n.k; ++k) above += w.PUSUM[k];
  key.pusum_above = above;
  return key;
}

PY_PREP_AFTER prep_after(const RUN_SOIL& run, const PILE_WORK& w, int k) {
  const PY_CARRY& py = PY_CARRIED(run, w);
  PY_PREP_AFTER a;
  std::memset(&a, 0, sizeof a);
  a.heq = PY_HEQ(run, w, k);
  a.small_deflection = py.SMALL_DEFLECTION;
  a.pc_prev = py.PC_PREV_FREE_WATER;
  a.pu_prev_silt = py.PU_PREV_SILT;
  a.pu_prev_liquefied = py.PU_PREV_LIQUEFIED;
  a.avg_integral = py.AVG_INTEGRAL;
  a.avg_x_prev = py.AVG_X_PREV;
  a.avg_v_prev = py.AVG_V_PREV;
  a.avg_x_first = py.AVG_X_FIRST;
  a.avg_started = py.AVG_STARTED;
  a.pd_warned = py.PD_WARNED[k];
  a.pusum_1 = w.PUSUM[1];
  a.pusum_k = w.PUSUM[k];
  return a;
}

void apply_after(RUN_SOIL& run, PILE_WORK& w, int k, const PY_PREP_AFTER& a) {
  PY_CARRY& py = PY_CARRIED(run, w);
  PY_HEQ(run, w, k) = a.heq;
  py.SMALL_DEFLECTION = a.small_deflection;
  py.PC_PREV_FREE_WATER = a.pc_prev;
  py.PU_PREV_SILT = a.pu_prev_silt;
  py.PU_PREV_LIQUEFIED = a.pu_prev_liquefied;
  py.AVG_INTEGRAL = a.avg_integral;
  py.AVG_X_PREV = a.avg_x_prev;
  py.AVG_V_PREV = a.avg_v_prev;
  py.AVG_X_FIRST = a.avg_x_first;
  py.AVG_STARTED = a.avg_started != 0.0;
  py.PD_WARNED[k] = a.pd_warned != 0.0;
  w.PUSUM[1] = a.pusum_1;  // layer 1 first: for k = 1 the two are one
  w.PUSUM[k] = a.pusum_k;
}

// Where the file of a role stands for the calling thread (-1 for a file
// without a position, which keeps nothing): the run's file, or the scratch
// file of the pile context's message sink while one is active, 0 while the
// sink has made none yet (a write makes it and moves the mark).
long file_mark(const RUN_SOIL& run, int role) {
  FILE* f = run.files.fp[role];
  if (f == nullptr) return 0L;
  if (const MESSAGE_SINK* sink = ACTIVE_MESSAGE_SINK) f = sink->scratch[role];
  return f ? std::ftell(f) : 0L;
}

// The kept curve of node n when the walk replays the one before and the
// node was kept by it: the node's width and depth factors (functions of the
// fingerprinted sections and factor sets) are those of its key, and the
// values it leaves are those it left then. Otherwise nullptr, and the walk
// no longer replays.
const PY_CURVE* replayed_curve(RUN_SOIL& run, PILE_WORK& w, PY_NODE& n, PY_FACTORS& f, PY_PILE_CURVES& pc) {
  if (!pc.REPLAY) return nullptr;
  PY_NODE_CURVE& e = n.cap ? pc.CAP : pc.NODES[n.j];
  if (!e.valid || e.walk != pc.WALK - 1) {
    pc.REPLAY = false;
    return nullptr;
  }
  e.walk = pc.WALK;
  n.b = e.key.b;
  f.PD = e.key.fPD;
  f.YD = e.key.fYD;
  apply_after(run, w, n.k, e.after);
  return &e.curve;
}

// The node's curve: the kept one when every input of the preparation is
// that of the last, else prepared (and kept when it succeeded without a
// message). *curve points at the curve to use.
int cached_prepare(RUN_SOIL& run, PILE_WORK& w, int model, const PY_NODE& n, PY_CURVE& c, const PY_FACTORS& f,
                   PY_PILE_CURVES* pc, const PY_CURVE*& curve) {
  curve = &c;
  if (!pc) return prepare(run, w, model, n, c, f);
  PY_NODE_CURVE& e = n.cap ? pc->CAP : pc->NODES[n.j];
  pc->REPLAY = false;
  const PY_PREP_KEY key = prep_key(run, w, model, n, c, f);
  if (e.valid && std::memcmp(&key, &e.key, sizeof key) == 0) {
    e.walk = pc->WALK;
    apply_after(run, w, n.k, e.after);
    curve = &e.curve;
    return ST_OK;
  }
  const long report = file_mark(run, F_REPORT), runtime = file_mark(run, F_RUNTIME);
  const int status = prepare(run, w, model, n, c, f);
  const long report_after = file_mark(run, F_REPORT), runtime_after = file_mark(run, F_RUNTIME);
  e.valid = status == ST_OK && report >= 0 && runtime >= 0 && report == report_after && runtime == runtime_after;
  if (!e.valid) {
    e.walk = 0;
  } else {
    e.walk = pc->WALK;
    e.key = key;
    e.after = prep_after(run, w, n.k);
    e.curve = c;
    e.p_of = PY_CURVE_P_OF(c.model);
  }
  return status;
}

// The tabulated curve of a node (the points to the report and plot file,
// or to the curve buffer). Kept out of the evaluation of the springs, which
// runs every iteration.
[[gnu::noinline]] int tabulate_node(RUN_SOIL& run, PILE_WORK& w, int model, int m, bool cap, const PY_NODE& n,
                                    const PY_CURVE& c, const PY_FACTORS& f, double thr) {
  PY_STATE& py = run.store.py;
  double ys[CURVE_BUFFER_POINTS + 1] = {};
  int npts = 0;
  if (py.NYPTS > 0) {
    npts = py.NYPTS < MAX_PY_DEFLECTIONS ? py.NYPTS : MAX_PY_DEFLECTIONS;
    for (int i = 1; i <= npts; ++i) ys[i] = py.YLIST[i];
  } else {
    npts = PY_DEFAULT_DEFLECTIONS(run, c, ys + 1);
  }
  py.STATION_BELOW = 1;
  if (!py.PY_BUFFER) PY_CURVE_HEADER(run, n, c, f);
  double e_last = 0.0;
  for (int i = 1; i <= npts; ++i) {
    const double y = ys[i];
    const SPRING r = convert(c, y, f, thr);
    e_last = r.E;
    if (cap) w.CAP_P = r.p;
    if (model == PY_SOFT_CLAY && i > 1 && y < 1.0e-14 && !py.PY_BUFFER) small_deflection_warning(run, c.E0);
    double ty = y * f.Y * f.YD, tp = r.p * f.P * f.PD;
    if (cap) {
      ty = y;
      tp = r.p;
    } else if (c.conv == CONV_VUGGY) {
      tp = r.p;
    }
    if (py.PY_BUFFER) {
      py.NCURVE = i;
      py.CURVE_Y[i] = ty;
      py.CURVE_P[i] = tp;
    } else {
      PY_CURVE_ROW(run, c, ty, tp);
    }
  }
  if (model == PY_LIQUEFIED_SAND && !py.PY_BUFFER && run.files[F_REPORT]) WRITE_F(run.files[F_REPORT], "()");
  w.ESOIL[NODE(m)] = e_last;
  return ST_OK;
}

// The node's spring at its deflection (or its tabulated curve) from its
// prepared curve c.
inline int node_curve_used(RUN_SOIL& run, PILE_WORK& w, int model, int m, bool cap, const PY_NODE& n,
                           const PY_CURVE& c, const PY_FACTORS& f) {
  const SOIL_MODEL& s = run.store;
  const PY_STATE& py = s.py;
  const double thr = PY_CARRIED(run, w).SMALL_DEFLECTION;
  if (py.PY_TABULATE) return tabulate_node(run, w, model, m, cap, n, c, f, thr);
  const double yj = w.DEFL[NODE(m)];
  const bool moving = py.PY_PHASE == 0 && s.soil.NSMPTS > 0;
  const RELATIVE_DEFLECTION rel = RELATIVE_TO_SOIL(w, NODE(m), moving);
  double y = rel.y;
  if (c.conv == CONV_LIQUEFIED) {
    if (!moving) y = std::fabs(yj) / f.Y;
    if (y == 0.0) y = c.yfirst;
  }
  const SPRING r = convert(c, y, f, thr);
  w.ESOIL[NODE(m)] = r.E;
  w.PSOIL[NODE(m)] = r.p * f.P * f.PD * rel.sign;
  w.PMOVE[NODE(m)] = moving ? rel.s * r.E : 0.0;
  if (cap) w.CAP_P = r.p;
  return ST_OK;
}

// A node whose curve is not replayed: prepared (or taken from its kept
// curve when every input matches), then used. Out of line, so that the
// curve under preparation costs nothing to a replayed node.
[[gnu::noinline]] int prepare_node(RUN_SOIL& run, PILE_WORK& w, int model, int m, bool cap, const PY_NODE& n,
                                   const PY_FACTORS& f, bool at_ground, const GROUND_NODE_STATE& kept,
                                   PY_PILE_CURVES* kept_curves) {
  PY_STATE& py = run.store.py;
  PY_CURVE prepared;
  prepared.model = model;
  prepared.b = n.b;
  prepared.zt = n.zt;
  prepared.cyclic = py.LOADING == 0;
  const PY_CURVE* curve = &prepared;
  const int status = cached_prepare(run, w, model, n, prepared, f, kept_curves, curve);
  if (at_ground) restore_state(run, w, n.k, kept);
  if (status != ST_OK) return status;
  return node_curve_used(run, w, model, m, cap, n, *curve, f);
}

// One node of a generated-model layer: properties, curve, and either the
// spring at the node's deflection or the tabulated curve.
int do_node(RUN_SOIL& run, PILE_WORK& w, int k, int model, int j, bool cap, const PY_FACTORS& gf, PY_PILE_CURVES* kept_curves) {
  SOIL_MODEL& s = run.store;
  PY_STATE& py = s.py;
  const int g = w.group;
  const int m = j - 1;
  PY_NODE n;
  n.k = k;
  n.j = j;
  n.first = j == w.NFIRST[k];
  n.last = j == w.NLAST[k];
  n.cap = cap;
  n.x = w.X[NODE(m)];
  n.g = s.piles.GROUND[g];
  n.v = s.piles.PILE_X[g];
  n.zt = n.x - n.g - n.v;
  n.h = w.h;
  n.top = s.soil.LAYER_TOP[k];
  n.bottom = s.soil.LAYER_BOTTOM[k];
  if (n.first) {
    w.PUSUM[k] = 0.0;
    PY_CARRIED(run, w).AVG_STARTED = false;
  }
  w.ESOIL[NODE(m)] = 0.0;
  if (py.PY_TABULATE) {
    py.NCURVE = 0;
    py.STATION_DEPTH = n.zt;
    py.STATION_MODEL = s.soil.SOIL_MODEL[k];
    py.STATION_BELOW = 0;
  }
  // A node at the ground line carries the curve of the ground surface (its
  // share of the soil below it is applied after the layer walk); the curves
  // printed or tabulated start below the ground, and so does the cap pass.
  const bool at_ground = !py.PY_TABULATE && !cap && std::fabs(n.zt) < GROUND_LINE_TOLERANCE;
  if (n.zt < 1.0e-6 && !at_ground) return ST_OK;  // above the ground
  if (at_ground) n.zt = 0.0;

  PY_FACTORS f = gf;
  // The ground-line node leaves the layer integral, the running values of
  // the models and the equivalent depths as they were, so that the curves of
  // the nodes below are those of a walk that starts under it.
  const GROUND_NODE_STATE kept = at_ground ? keep_state(run, w, k) : GROUND_NODE_STATE{};
  if (kept_curves) {
    if (const PY_CURVE* c = replayed_curve(run, w, n, f, *kept_curves)) {
      if (at_ground) restore_state(run, w, k, kept);
      return node_curve_used(run, w, model, m, cap, n, *c, f);
    }
  }
  n.b = (cap || py.CAP_WIDTH_MODE) ? s.piles.CAP_WIDTH : SECTION_WIDTH(s, w.property, n.v, n.x);
  if (!(n.b > 0.0)) return BAD_PROPERTY(run, k, cap ? "THE CAP WIDTH IS ZERO" : "THE PILE WIDTH IS ZERO");
  DEPTH_FACTORS_AT(s, g, n.x, f.PD, f.YD);
  if (!(f.YD > 0.0)) return BAD_PROPERTY(run, k, "THE Y-FACTOR ALONG DEPTH IS NOT POSITIVE");
  return prepare_node(run, w, model, m, cap, n, f, at_ground, kept, kept_curves);
}

// A pile node (not the cap pass) of a walk that replays the one before, in
// short: what do_node does for it, in the same order, with the curve, width
// and depth factors the node kept. Returns false, having changed nothing
// do_node would not set again, when the node was not kept by the walk
// before (the walk then no longer replays).
//
// The values a node leaves (PY_PREP_AFTER) are all of layer k, and every
// node of the layer overwrites all of them, so a run of replayed nodes
// leaves only the last one's: *pending holds it until a node needs the
// carried values as they stand (a node that is prepared, a node at the
// ground line) or the layer ends, where flush_pending applies it. The
// spring itself reads only the threshold, taken from the node's own values.
void flush_pending(RUN_SOIL& run, PILE_WORK& w, int k, const PY_PREP_AFTER*& pending) {
  if (!pending) return;
  apply_after(run, w, k, *pending);
  pending = nullptr;
}

// The spring of node entry e from its kept curve c at the node's deflection.
[[gnu::always_inline]] inline void kept_spring(PILE_WORK& w, int e, const PY_CURVE& c, const PY_FACTORS& f,
                                               double threshold, bool moving) {
  const RELATIVE_DEFLECTION rel = RELATIVE_TO_SOIL(w, e, moving);
  double y = rel.y;
  if (c.conv == CONV_LIQUEFIED) {
    if (!moving) y = std::fabs(w.DEFL[e]) / f.Y;
    if (y == 0.0) y = c.yfirst;
  }
  const SPRING r = convert(c, y, f, threshold);
  w.ESOIL[e] = r.E;
  w.PSOIL[e] = r.p * f.P * f.PD * rel.sign;
  w.PMOVE[e] = moving ? rel.s * r.E : 0.0;
}

bool replay_node(RUN_SOIL& run, PILE_WORK& w, int k, int j, const PY_FACTORS& gf, PY_PILE_CURVES& pc,
                 const PY_PREP_AFTER*& pending) {
  SOIL_MODEL& s = run.store;
  PY_STATE& py = s.py;
  const int g = w.group;
  const int m = j - 1;
  const double zt = w.X[NODE(m)] - s.piles.GROUND[g] - s.piles.PILE_X[g];
  if (j == w.NFIRST[k]) {
    w.PUSUM[k] = 0.0;
    PY_CARRIED(run, w).AVG_STARTED = false;
  }
  w.ESOIL[NODE(m)] = 0.0;
  const bool at_ground = std::fabs(zt) < GROUND_LINE_TOLERANCE;
  if (zt < 1.0e-6 && !at_ground) return true;  // above the ground
  PY_NODE_CURVE& e = pc.NODES[j];
  if (!e.valid || e.walk != pc.WALK - 1) {
    pc.REPLAY = false;
    return false;
  }
  e.walk = pc.WALK;
  PY_FACTORS f = gf;
  f.PD = e.key.fPD;
  f.YD = e.key.fYD;
  double threshold;
  if (at_ground) {
    flush_pending(run, w, k, pending);
    const GROUND_NODE_STATE kept = keep_state(run, w, k);
    apply_after(run, w, k, e.after);
    restore_state(run, w, k, kept);
    threshold = PY_CARRIED(run, w).SMALL_DEFLECTION;
  } else {
    pending = &e.after;
    threshold = e.after.small_deflection;
  }
  const bool moving = py.PY_PHASE == 0 && s.soil.NSMPTS > 0;
  kept_spring(w, NODE(m), e.curve, f, threshold, moving);
  return true;
}

// Nodes from .. jend of layer k of a walk that replays the one before, as
// replay_node takes them one by one (the first node of the layer has had
// its layer integral and running average reset): the nodes above the
// ground line and those whose kept curve is read at their deflection
// straight, a node at the ground line through replay_node. Returns the
// first node not replayed (the walk then no longer replays), jend + 1 when
// every node was.
// MOVING: the soil moves (analysis phase with soil movement).
template <bool MOVING>
int replay_layer(RUN_SOIL& run, PILE_WORK& w, int k, int from, int jend, const PY_FACTORS& gf, PY_PILE_CURVES& pc,
                 const PY_PREP_AFTER*& pending) {
  const SOIL_MODEL& s = run.store;
  const double ground = s.piles.GROUND[w.group], head = s.piles.PILE_X[w.group];
  const double fP = gf.P, fY = gf.Y;
  const long long before = pc.WALK - 1, now = pc.WALK;
  const PY_PREP_AFTER* last = pending;  // pending, kept here while the loop runs
  for (int j = from; j <= jend; ++j) {
    const int e = NODE(j - 1);
    const double zt = w.X[e] - ground - head;
    if (!(zt >= 1.0e-6)) {  // at or above the ground line (or no number)
      if (std::fabs(zt) < GROUND_LINE_TOLERANCE) {
        pending = last;
        const bool replayed = replay_node(run, w, k, j, gf, pc, pending);
        last = pending;
        if (!replayed) return j;
        continue;
      }
      if (zt < 1.0e-6) {  // above the ground
        w.ESOIL[e] = 0.0;
        continue;
      }
    }
    PY_NODE_CURVE& kept = pc.NODES[j];
    if (kept.walk != before) {  // (an entry not valid has walk 0, and before >= 1)
      pc.REPLAY = false;
      pending = last;
      return j;
    }
    kept.walk = now;
    last = &kept.after;
    const PY_CURVE& c = kept.curve;
    if (c.conv != CONV_STANDARD) {
      PY_FACTORS f;
      f.P = fP;
      f.Y = fY;
      f.PD = kept.key.fPD;
      f.YD = kept.key.fYD;
      kept_spring(w, e, c, f, kept.after.small_deflection, MOVING);
      continue;
    }
    // kept_spring of a standard conversion, with the model's p kept.
    const RELATIVE_DEFLECTION rel = RELATIVE_TO_SOIL(w, e, MOVING);
    const SPRING r = standard_spring(c, rel.y, fP, fY, kept.key.fPD, kept.key.fYD, kept.after.small_deflection, kept.p_of);
    w.ESOIL[e] = r.E;
    w.PSOIL[e] = r.p * fP * kept.key.fPD * rel.sign;
    w.PMOVE[e] = MOVING ? rel.s * r.E : 0.0;
  }
  pending = last;
  return jend + 1;
}

// The model of layer k for its nodes.
int do_layer(RUN_SOIL& run, PILE_WORK& w, int k, PY_PILE_CURVES* kept_curves) {
  SOIL_MODEL& s = run.store;
  PY_STATE& py = s.py;
  const int model = PY_MODEL_OF(s.soil.SOIL_MODEL[k]);
  // What a model sets on entry, for itself and the models after it.
  if (model == PY_API_SAND || model == PY_SILT) {
    PY_PI(run, w) = 4.0 * std::atan(1.0);
    PY_CARRIED(run, w).SMALL_DEFLECTION = 1.0e-14;
  } else if (model == PY_VUGGY_LIMESTONE) {
    PY_CARRIED(run, w).SMALL_DEFLECTION = double(1.0e-14f);
  }
  if (model == PY_USER_CURVES) return USER_CURVE_LAYER(run, w, k);

  const int g = w.group;
  PY_FACTORS f;
  f.P = py.USE_FACTOR_PAIR ? py.P_FACTOR_PAIR : s.piles.P_FACTOR[g];
  f.Y = py.USE_FACTOR_PAIR ? py.Y_FACTOR_PAIR : s.piles.Y_FACTOR[g];
  if (!(f.Y > 0.0)) return BAD_PROPERTY(run, k, "THE Y-FACTOR OF THE PILE GROUP IS NOT POSITIVE");

  const int nf = w.NFIRST[k], nl = w.NLAST[k];
  bool cap_tabulated = false;
  if (s.ctl.CAP_OPTION >= 1 && nf == 1) {
    const double x = w.X[NODE(0)];
    const double v = s.piles.PILE_X[g];
    const bool in_cap = x >= v - s.piles.CAP_THICKNESS && x <= v;
    if (!py.PY_TABULATE || in_cap) {
      const int st = do_node(run, w, k, model, 1, true, f, kept_curves);
      if (st != ST_OK) return st;
      cap_tabulated = py.PY_TABULATE;
    }
  }
  if (cap_tabulated) return ST_OK;
  const PY_PREP_AFTER* pending = nullptr;
  const int jend = nl < w.N + 1 ? nl : w.N + 1;
  int j = nf;
  if (kept_curves && kept_curves->REPLAY && !py.PY_TABULATE && j <= jend) {
    // What every node of the walk does first at the first node of a layer.
    w.PUSUM[k] = 0.0;
    PY_CARRIED(run, w).AVG_STARTED = false;
    j = py.PY_PHASE == 0 && s.soil.NSMPTS > 0 ? replay_layer<true>(run, w, k, j, jend, f, *kept_curves, pending)
                                              : replay_layer<false>(run, w, k, j, jend, f, *kept_curves, pending);
  }
  for (; j <= jend; ++j) {
    if (kept_curves && kept_curves->REPLAY && !py.PY_TABULATE && replay_node(run, w, k, j, f, *kept_curves, pending))
      continue;
    flush_pending(run, w, k, pending);
    const int st = do_node(run, w, k, model, j, false, f, kept_curves);
    if (st != ST_OK) return st;
  }
  flush_pending(run, w, k, pending);
  return ST_OK;
}

}  // namespace

void PY_PILE_CURVES_DELETE::operator()(PY_PILE_CURVES* p) const { delete p; }

PY_SOIL_HELD::PY_SOIL_HELD(RUN_SOIL& run, const PILE_WORK& w) : run_(run), group_(w.group) {
  if (group_ < 1 || group_ > MAX_PILE_ENTRIES) return;
  if (PY_PILE_CURVES* pc = run_.py_curves.PILES[group_].get()) {
    pc->SOIL_HELD = true;
    pc->FINGERPRINT_HELD = false;
  }
}

PY_SOIL_HELD::~PY_SOIL_HELD() {
  if (group_ < 1 || group_ > MAX_PILE_ENTRIES) return;
  if (PY_PILE_CURVES* pc = run_.py_curves.PILES[group_].get()) {
    pc->SOIL_HELD = false;
    pc->FINGERPRINT_HELD = false;
  }
}

int GENERATE_PY(RUN_SOIL& run, PILE_WORK& w) {
  SOIL_MODEL& s = run.store;
  PY_STATE& py = s.py;
  const int g = w.group;
  // Groups 1..NPILES, and the entry one above them that stands for an
  // embedded cap on equivalent lateral springs.
  const int last = s.ctl.CAP_OPTION >= 1 ? s.piles.NPILES + 1 : s.piles.NPILES;
  if (g < 1 || g > last || g > MAX_PILE_ENTRIES || w.N < 0 || w.N > MAX_INCREMENTS)
    return FATAL(run, ST_INTERNAL, "P-Y EVALUATION CALLED FOR A PILE GROUP OR NODE COUNT OUT OF RANGE");
  PY_CARRY& carried = PY_CARRIED(run, w);
  if (py.PY_PHASE == 0 || py.PY_PHASE == 1) carried.GROUND_NOW = s.piles.GROUND[g] + s.piles.PILE_X[g];
  const int nn = w.N + 1;
  // Curves are kept for the analysis phase only.
  PY_PILE_CURVES* kept_curves = nullptr;
  if (py.PY_PHASE == 0 && !py.PY_TABULATE) {
    PY_WORK_COUNTS& counts = run.py_curves.COUNTS[g];
    ++counts.calls;
    counts.nodes += nn;
    if (run.py_curves.ENABLED) kept_curves = pile_curves(run, w);
  }
  if (!py.PY_TABULATE) {  // nodes 0..N
    std::fill(&w.ESOIL[NODE(0)], &w.ESOIL[NODE(w.N)] + 1, 0.0);
    std::fill(&w.PMOVE[NODE(0)], &w.PMOVE[NODE(w.N)] + 1, 0.0);
  }
  w.CAP_P = 0.0;
  w.PUSUM.fill(0.0);  // rebuilt on every call, also for layers that hold no node
  if (kept_curves) begin_walk(run, w, *kept_curves);
  const int nl = s.soil.NL < LAYER_TABLE ? s.soil.NL : LAYER_TABLE;
  bool tip_held = false;  // a layer walked so far holds the tip
  for (int k = 1; k <= nl; ++k) {
    const int nf = w.NFIRST[k];
    if (nf <= 0) continue;
    // A layer that holds only the tip, which a layer above holds too (a tip
    // on the boundary), is skipped; a tip alone in its layer keeps its soil.
    if (py.PY_PHASE == 0 && nf == nn && w.NLAST[k] == nn && tip_held) continue;
    if (w.NLAST[k] == nn) tip_held = true;
    if (const int st = do_layer(run, w, k, kept_curves); st != ST_OK) return st;
  }
  if (py.PY_TABULATE) {
    for (int m = 0; m <= w.N; ++m)
      if (!(w.X[NODE(m)] > carried.GROUND_NOW)) w.ESOIL[NODE(m)] = 0.0;
    return ST_OK;
  }
  // Each node's share of the soil; a node above the ground keeps its
  // reaction of an earlier evaluation, as a node outside every layer does.
  const double ground = carried.GROUND_NOW;
  auto apply_share = [&](int m, double share) {
    const int e = NODE(m);
    w.ESOIL[e] *= share;
    w.PMOVE[e] *= share;
    if (share > 0.0) w.PSOIL[e] *= share;
  };
  if (kept_curves && kept_curves->SHARES_KEPT && std::memcmp(&kept_curves->SHARE_GROUND, &ground, sizeof ground) == 0) {
    for (int i = 0; i < kept_curves->NSHARES; ++i) apply_share(kept_curves->SHARE_NODE[i], kept_curves->SHARE[i]);
    return ST_OK;
  }
  // A node below the ground line under a node below it (the head: at or
  // below it) has all of its share: SOIL_SHARE is asked only for the others.
  int nshares = 0;
  bool above_in_soil = false;  // node m - 1 lies below the ground line
  for (int m = 0; m <= w.N; ++m) {
    const double z = w.X[NODE(m)] - ground;
    const bool in_soil = z > -GROUND_LINE_TOLERANCE;
    if (in_soil && (m == 0 || above_in_soil)) {
      above_in_soil = true;
      continue;
    }
    above_in_soil = in_soil;
    const double share = SOIL_SHARE(w, m, ground);
    if (share == 1.0) continue;
    apply_share(m, share);
    if (kept_curves) {
      kept_curves->SHARE_NODE[nshares] = m;
      kept_curves->SHARE[nshares] = share;
      ++nshares;
    }
  }
  if (kept_curves) {
    kept_curves->NSHARES = nshares;
    kept_curves->SHARE_GROUND = ground;
    kept_curves->SHARES_KEPT = true;
  }
  return ST_OK;
}

bool SAME_CARRY(const PY_CARRY& a, const PY_CARRY& b) {
  auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
  return same(a.SMALL_DEFLECTION, b.SMALL_DEFLECTION) && same(a.GROUND_NOW, b.GROUND_NOW) &&
         same(a.PC_PREV_FREE_WATER, b.PC_PREV_FREE_WATER) && same(a.PU_PREV_SILT, b.PU_PREV_SILT) &&
         same(a.PU_PREV_LIQUEFIED, b.PU_PREV_LIQUEFIED) && same(a.AVG_INTEGRAL, b.AVG_INTEGRAL) &&
         same(a.AVG_X_PREV, b.AVG_X_PREV) && same(a.AVG_V_PREV, b.AVG_V_PREV) &&
         same(a.AVG_X_FIRST, b.AVG_X_FIRST) && a.AVG_STARTED == b.AVG_STARTED && a.PD_WARNED == b.PD_WARNED;
}

double SOIL_SHARE(const PILE_WORK& w, int m, double ground) {
  const double z = w.X[NODE(m)] - ground;
  if (z <= -GROUND_LINE_TOLERANCE) return 0.0;
  if (m == 0 || !(w.h > 0.0)) return 1.0;
  if (w.X[NODE(m - 1)] - ground > -GROUND_LINE_TOLERANCE) return 1.0;
  const double depth = z < GROUND_LINE_TOLERANCE ? 0.0 : z;
  if (m == w.N) return depth / (0.5 * w.h);
  return (depth + 0.5 * w.h) / w.h;
}

}  // namespace kestra
