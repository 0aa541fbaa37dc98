// Pile evaluations on explicit contexts, and the pool of threads that runs
// the pile solutions of one cap iteration.
#include "group/pile_context.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>

#include "base/format.h"
#include "base/report.h"
#include "group/cap_solve_2d.h"
#include "group/pile_head.h"
#include "pile/llp_tangent.h"
#include "pile/pile_solvers.h"
#include "soil/py_curve_cache.h"

namespace kestra {

void PILE_KINEMATICS(const PILE_DATA& p, int i, PILE_TRANSFORMS& t) {
  const double x = p.PILE_X[i], y = p.PILE_Y[i], z = p.PILE_Z[i];
  const double ca = std::cos(p.ALPHA[i]), sa = std::sin(p.ALPHA[i]);
  const double cb = std::cos(p.BETA[i]), sb = std::sin(p.BETA[i]);
  t.COS_A = ca;
  t.SIN_A = sa;
  t.COS_B = cb;
  t.SIN_B = sb;

  MAT6& B = t.B;
  B = MAT6{};
  for (int k = 1; k <= 6; ++k) B[k][k] = 1.0;
  // Head translation = cap translation + theta x r.
  B[1][5] = z;
  B[1][6] = -y;
  B[2][4] = -z;
  B[2][6] = x;
  B[3][4] = y;
  B[3][5] = -x;
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) t.A[r][c] = B[c][r];

  // Rows of R: the local axes x, y, z in global components.
  const double R[3][3] = {{sb, ca * cb, sa * cb}, {-cb, ca * sb, sa * sb}, {0.0, -sa, ca}};
  t.D = MAT6{};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      t.D[r + 1][c + 1] = R[r][c];
      t.D[r + 4][c + 4] = R[r][c];
    }
  for (int r = 1; r <= 6; ++r)
    for (int c = 1; c <= 6; ++c) t.C[r][c] = t.D[c][r];
}

void PILE_CONTEXT_SEED(const RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const PY_CARRY& carry, double pi) {
  ctx.running.carry = carry;
  ctx.running.PI = pi;
  ctx.running.HEQ = run.store.py.HEQ[i];
  ctx.N_FAIL_BEARING = ctx.N_FAIL_PULLOUT = ctx.N_FAIL_TORSION = 0;
  ctx.NO_CLOSURE_SEEN = 0;
}

double AXIAL_HEAD_FORCE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, double a, int& status) {
  return AXIAL_HEAD_FORCE_ON(run, ctx.work, ctx.N_FAIL_BEARING, ctx.N_FAIL_PULLOUT, i, a, status);
}

double TORSION_HEAD_MOMENT(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, double t) {
  return TORSION_HEAD_MOMENT_ON(run, ctx.N_FAIL_TORSION, i, t);
}

namespace {

// The p-y evaluation of the working arrays reads and writes the context's
// carried values for the scope of one pile evaluation.
struct RUNNING_SCOPE {
  explicit RUNNING_SCOPE(PILE_CONTEXT& ctx) : work_(ctx.work) { work_.RUNNING = &ctx.running; }
  ~RUNNING_SCOPE() { work_.RUNNING = nullptr; }
  RUNNING_SCOPE(const RUNNING_SCOPE&) = delete;
  RUNNING_SCOPE& operator=(const RUNNING_SCOPE&) = delete;

 private:
  PILE_WORK& work_;
};

// The lateral solution at head variables head (deflection and rotation of
// plane y, of plane z) starts from the context's kept state for the scope
// of one pile evaluation: from the deflections its unit head cases predict
// for the change of the head, else from its secant moduli.
struct START_SCOPE {
  START_SCOPE(PILE_CONTEXT& ctx, const double head[4]) : work_(ctx.work) {
    const PILE_LATERAL_STATE* k = ctx.start;
    if (!k) return;
    work_.START_N = k->N;
    work_.START_ESOIL = &k->ESOIL;
    if (!k->has_unit) return;
    double d[4];
    for (int c = 0; c < 4; ++c) d[c] = head[c] - k->head[c];
    ctx.START_Y = k->Y;
    ctx.START_Z = k->Z;
    for (int b = 0; b < 2; ++b)
      for (int dof = 0; dof < 2; ++dof) {
        const double step = d[2 * b + dof];
        if (step == 0.0) continue;
        const NODE_VALUES &uy = k->UNIT_Y[b][dof], &uz = k->UNIT_Z[b][dof];
        for (std::size_t e = 0; e < uy.size(); ++e) {
          ctx.START_Y[e] += uy[e] * step;
          ctx.START_Z[e] += uz[e] * step;
        }
      }
    work_.START_Y = &ctx.START_Y;
    work_.START_Z = &ctx.START_Z;
  }
  ~START_SCOPE() {
    work_.START_ESOIL = nullptr;
    work_.START_Y = work_.START_Z = nullptr;
    work_.START_N = 0;
  }
  START_SCOPE(const START_SCOPE&) = delete;
  START_SCOPE& operator=(const START_SCOPE&) = delete;

 private:
  PILE_WORK& work_;
};

}  // namespace

int PILE_EVALUATE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u_in, VEC6& F) {
  const PILE_SINK_SCOPE scope(ctx.sink());
  const RUNNING_SCOPE running(ctx);
  ctx.converged = false;
  ctx.tangent_formed = false;
  const STORE& s = run.store;
  PILE_WORK& work = ctx.work;
  const VEC6 u = u_in;  // u_in may be the context's own vector
  F = VEC6{};
  ctx.U = u;
  ctx.last_pile = i;
  ctx.LOCAL_DISP = VEC6{};
  ctx.HEAD_FORCE = VEC6{};

  PILE_KINEMATICS(s.piles, i, ctx.t);
  VEC6 w;
  MAT6_MUL(ctx.t.D, u, w);
  PILE_SOLUTION_CONTROLS(run, work);

  int axial_status = ST_OK;
  const double N = AXIAL_HEAD_FORCE(run, ctx, i, w[1], axial_status) * s.piles.AXIAL_FACTOR[i];
  double T = TORSION_HEAD_MOMENT(run, ctx, i, w[4]);
  if (s.piles.CONNECTY[i] == 1 || s.piles.CONNECTZ[i] == 1) T = 0.0;  // a pinned head transmits no torque

  // The lateral solution starts from a clean status; a failure of the axial
  // solution is not fatal here (the head force of its last iterate is used)
  // but it is logged so that it is not lost silently.
  if (axial_status != ST_OK) {
    char line[96];
    std::snprintf(line, sizeof line, "     NOTE: AXIAL SOLUTION OF PILE GROUP %5d ENDED WITH STATUS %4d", i,
                  axial_status);
    LOG_RUNTIME(run, line);
  }
  int st = GENERATE_NODES_3D(run, work, i);
  if (st != ST_OK) return st;

  double Vy = 0.0, Vz = 0.0, My0 = 0.0, Mz0 = 0.0;
  const double head[4] = {w[2], -w[6], w[3], w[5]};
  {
    const START_SCOPE start(ctx, head);
    st = LLP_BIAXIAL(run, work, i, head[0], head[1], head[2], head[3], N, T, Vy, Vz, My0, Mz0);
  }
  if (work.NO_CLOSURE != 0 && ctx.NO_CLOSURE_SEEN == 0) ctx.NO_CLOSURE_SEEN = work.NO_CLOSURE;
  if (st != ST_OK) return st;

  const double m = s.piles.MULTIPLICITY[i];
  VEC6 f{};
  f[1] = -N * m;
  f[2] = -Vy * m;
  f[3] = -Vz * m;
  f[4] = -T * m;
  f[5] = Mz0 * m;
  f[6] = -My0 * m;
  MAT6_MUL(ctx.t.C, f, F);

  ctx.LOCAL_DISP = w;
  ctx.HEAD_FORCE = VEC6{0.0, N, Vy, Vz, T, -Mz0, My0};
  ctx.converged = work.NO_CLOSURE == 0;
  return ST_OK;
}

int PILE_EVALUATE_STIFFNESS(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u_in, MAT6& K) {
  const VEC6 u = u_in;
  if (run.pile_tangent == TANGENT_CONSISTENT) {
    int status = ST_OK;
    if (PILE_CONSISTENT_STIFFNESS(run, ctx, i, u, K, status)) return status;
  }
  VEC6 step;
  STIFFNESS_STEPS(run, step);
  K = MAT6{};
  int first = ST_OK;
  for (int j = 1; j <= 6; ++j) {
    VEC6 up = u, dn = u, Fp, Fm;
    up[j] += step[j];
    dn[j] -= step[j];
    const int sp = PILE_EVALUATE(run, ctx, i, up, Fp);
    const int sm = PILE_EVALUATE(run, ctx, i, dn, Fm);
    if (first == ST_OK) first = sp != ST_OK ? sp : sm;
    for (int r = 1; r <= 6; ++r) K[r][j] = (Fp[r] - Fm[r]) * 0.5 / step[j];
  }
  return first;
}

namespace {

// Row i of a 2D cap iteration at the cap displacement U on ctx: its
// reaction at the origin in R (zero on a failure). Writes only ctx.
int ROW_EVALUATE_2D(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC3& U, VEC3& R) {
  const PILE_SINK_SCOPE scope(ctx.sink());
  const RUNNING_SCOPE running(ctx);
  R = VEC3{};
  ctx.last_pile = i;
  ROW_RESPONSE_2D row;
  const int st = ROW_REACTION_2D(run, ctx.work, ctx.N_FAIL_BEARING, ctx.N_FAIL_PULLOUT, i, U, row);
  if (st != ST_OK) return st;
  if (row.no_closure && ctx.NO_CLOSURE_SEEN == 0) ctx.NO_CLOSURE_SEEN = 1;
  R = row.R;
  return ST_OK;
}

}  // namespace

// --- Thread count.

bool PARSE_PILE_THREADS(const char* text, int& threads, std::string& why) {
  threads = 0;
  if (text == nullptr || *text == '\0') {
    const unsigned cores = std::thread::hardware_concurrency();
    threads = cores == 0 ? 1 : cores > unsigned(MAX_PILE_THREADS) ? MAX_PILE_THREADS : static_cast<int>(cores);
    return true;
  }
  // Digits only: no sign, blank or fraction; at most four of them before
  // the range check, so that nothing overflows.
  const std::size_t len = std::strlen(text);
  bool ok = len <= 4;
  long value = 0;
  for (std::size_t c = 0; ok && c < len; ++c) {
    ok = text[c] >= '0' && text[c] <= '9';
    value = value * 10 + (text[c] - '0');
  }
  if (!ok || value < 1 || value > MAX_PILE_THREADS) {
    why = "the number of threads must be a whole number from 1 to " + std::to_string(MAX_PILE_THREADS) +
          ", not \"" + std::string(text) + "\"";
    return false;
  }
  threads = static_cast<int>(value);
  return true;
}

int SET_PILE_THREADS(RUN_GROUP& run) {
  std::string why;
  int threads = 1;
  if (!PARSE_PILE_THREADS(std::getenv("KESTRA_THREADS"), threads, why))
    return FATAL(run, ST_BAD_OPTION, "KESTRA_THREADS: " + why);
  run.pile_threads = threads;
  return ST_OK;
}

// --- The pool.

namespace {

// The rows of a 2D cap (PHASE_ROWS_2D) take the cap displacement in
// PILE_POOL::U[1..3] and leave their reaction in PILE_SLOT::F[1..3].
// The piles of a printing pass (PHASE_PRINT) are recorded by
// PILE_POOL::recorder into slot i - PILE_POOL::block_first.
enum PHASE_KIND { PHASE_RESISTANCE, PHASE_STIFFNESS, PHASE_ROWS_2D, PHASE_PRINT };

// What one pile's solutions of a phase left.
struct PILE_SLOT {
  VEC6 F{};                  // A_i F_i (resistance)
  MAT6 K{};                  // A_i K_i B_i (stiffness; with the consistent tangent, also of a resistance phase)
  bool has_K = false;        // a resistance phase left the pile's consistent tangent in K
  int status = ST_OK;
  int ctx = 0;               // the context that ran it
  int sink = 0;              // the sink of that context its segment is in
  MESSAGE_SEGMENT seg;
  PY_CARRY seed, exit;
  double seed_pi = 0.0, exit_pi = 0.0;
  std::array<double, LAYER_TABLE + 2> heq{};
  int n_bearing = 0, n_pullout = 0, n_torsion = 0, no_closure = 0;
  // Its solutions left a lateral state (consistent tangent) in
  // PILE_POOL::left, to be kept when the phase is applied.
  bool has_state = false;
};

}  // namespace

struct PILE_POOL {
  PILE_POOL(int nthreads, PILE_WORK& main_work) : threads(nthreads < 1 ? 1 : nthreads) {
    ctx.push_back(std::make_unique<PILE_CONTEXT>(main_work));
    for (int k = 1; k < threads; ++k) ctx.push_back(std::make_unique<PILE_CONTEXT>());
    if (threads > 1) ctx.push_back(std::make_unique<PILE_CONTEXT>());
  }
  ~PILE_POOL() {
    {
      const std::lock_guard<std::mutex> lock(mutex);
      stop = true;
    }
    wake.notify_all();
    for (std::thread& t : workers) t.join();
  }
  PILE_POOL(const PILE_POOL&) = delete;
  PILE_POOL& operator=(const PILE_POOL&) = delete;

  int threads = 1;
  long side_by_side = 0, reruns = 0;
  // With the consistent tangent: the last resistance phase left every
  // pile's tangent at tangent_U, for a stiffness phase at the same
  // displacement and the same seed to take.
  bool tangent_ready = false;
  VEC6 tangent_U{};
  // One per thread: ctx[0] is the calling thread's (on STORE::an.work), and
  // with other threads ctx[threads] is its second, for the piles it takes
  // along with them.
  std::vector<std::unique_ptr<PILE_CONTEXT>> ctx;
  std::vector<PILE_SLOT> slot;                     // 1..NPILES
  std::vector<PILE_SLOT> print_slot;               // 1..NPILES, of a printing pass
  // The carried values each pile left the last time its solutions ran: the
  // seed of the next pile when the piles run side by side.
  std::vector<PY_CARRY> known_exit;
  std::vector<double> known_exit_pi;
  std::vector<char> has_exit;
  // The lateral state each pile's solutions start from with the consistent
  // tangent (1..NPILES; kept), written only when a phase is applied, so that
  // every solution of a pile in a phase starts from the same state; the
  // state the phase in progress left (left). Both are made only for the
  // consistent tangent.
  std::vector<PILE_LATERAL_STATE> kept, left;
  std::vector<char> has_kept;

  // The phase in progress.
  RUN_GROUP* run = nullptr;
  PHASE_KIND kind = PHASE_RESISTANCE;
  VEC6 U{};
  int shared_last = 0;       // piles up to shared_last are taken by whichever thread is free
  const PILE_PRINT_RECORDER* recorder = nullptr;  // a printing pass
  int print_block = 1;       // its piles per block
  std::atomic<int> next{1};

  // Workers.
  std::vector<std::thread> workers;
  std::mutex mutex;
  std::condition_variable wake, done;
  long generation = 0;
  int busy = 0;
  bool stop = false;

  void size_for(int n) {
    if (static_cast<int>(slot.size()) < n + 1) {
      slot.resize(static_cast<std::size_t>(n) + 1);
      known_exit.resize(static_cast<std::size_t>(n) + 1);
      known_exit_pi.resize(static_cast<std::size_t>(n) + 1, 0.0);
      has_exit.resize(static_cast<std::size_t>(n) + 1, 0);
    }
  }
  void size_states_for(int n) {
    if (static_cast<int>(kept.size()) < n + 1) {
      kept.resize(static_cast<std::size_t>(n) + 1);
      left.resize(static_cast<std::size_t>(n) + 1);
      has_kept.resize(static_cast<std::size_t>(n) + 1, 0);
    }
  }
};

PILE_POOL& PILE_POOL_OF(RUN_GROUP& run) {
  const int threads = run.pile_threads < 1 ? 1 : run.pile_threads;
  // Made again for another thread count, or for a copy of the run (whose
  // main context must work on its own STORE::an.work).
  if (!run.pile_pool || run.pile_pool->threads != threads || &run.pile_pool->ctx[0]->work != &run.store.an.work) {
    run.pile_pool.reset();
    run.pile_pool = std::make_shared<PILE_POOL>(threads, run.store.an.work);
  }
  return *run.pile_pool;
}

PILE_CONTEXT& MAIN_PILE_CONTEXT(RUN_GROUP& run) { return *PILE_POOL_OF(run).ctx[0]; }

PILE_POOL_COUNTS PILE_POOL_COUNTS_OF(const RUN_GROUP& run) {
  PILE_POOL_COUNTS c;
  if (run.pile_pool) {
    c.threads = run.pile_pool->threads;
    c.side_by_side = run.pile_pool->side_by_side;
    c.reruns = run.pile_pool->reruns;
  }
  return c;
}

namespace {

// The half of pile i of a printing pass (0 or 1): blocks alternate between
// the two sinks of each context and the two halves of the records.
int print_half(const PILE_POOL& pool, int i) { return ((i - 1) / pool.print_block) % 2; }

// The record of pile i of a printing pass.
int print_record(const PILE_POOL& pool, int i) {
  return print_half(pool, i) * pool.print_block + (i - 1) % pool.print_block;
}

// The solutions of pile i of the phase on context k, seeded with the
// carried values in the slot.
void run_pile(PILE_POOL& pool, int k, int i) {
  RUN_GROUP& run = *pool.run;
  PILE_CONTEXT& ctx = *pool.ctx[static_cast<std::size_t>(k)];
  PILE_SLOT& sl = (pool.kind == PHASE_PRINT ? pool.print_slot : pool.slot)[static_cast<std::size_t>(i)];
  sl.ctx = k;
  ctx.sink_in_use = pool.kind == PHASE_PRINT ? print_half(pool, i) : 0;
  sl.sink = ctx.sink_in_use;
  PILE_CONTEXT_SEED(run, ctx, i, sl.seed, sl.seed_pi);
  const bool warm = run.pile_tangent == TANGENT_CONSISTENT && run.pile_warm_start &&
                    static_cast<int>(pool.kept.size()) > i;
  ctx.start = warm && pool.has_kept[static_cast<std::size_t>(i)] ? &pool.kept[static_cast<std::size_t>(i)] : nullptr;
  if (pool.kind == PHASE_PRINT) ctx.start = PILE_KEPT_STATE(run, i);
  ctx.converged = false;
  sl.has_state = false;
  MESSAGE_SEGMENT_BEGIN(ctx.sink(), sl.seg);
  try {
    PILE_TRANSFORMS t;
    PILE_KINEMATICS(run.store.piles, i, t);
    VEC6 u;
    MAT6_MUL(t.B, pool.U, u);
    if (pool.kind == PHASE_PRINT) {
      VEC6 F;
      sl.status = PILE_EVALUATE(run, ctx, i, u, F);
      sl.has_K = false;
      if (sl.status == ST_OK) {
        const PILE_SINK_SCOPE scope(ctx.sink());
        pool.recorder->record(print_record(pool, i), i, ctx.work, ctx.t, ctx.LOCAL_DISP, ctx.HEAD_FORCE);
      }
    } else if (pool.kind == PHASE_ROWS_2D) {
      VEC3 R;
      sl.status = ROW_EVALUATE_2D(run, ctx, i, VEC3{0.0, pool.U[1], pool.U[2], pool.U[3]}, R);
      sl.F = VEC6{0.0, R[1], R[2], R[3], 0.0, 0.0, 0.0};
      sl.has_K = false;
    } else if (pool.kind == PHASE_RESISTANCE) {
      VEC6 F;
      sl.status = PILE_EVALUATE(run, ctx, i, u, F);
      MAT6_MUL(t.A, F, sl.F);
      // The consistent tangent of the state just solved, for the stiffness
      // phase that follows at the same displacement.
      sl.has_K = false;
      MAT6 Ki, KB;
      if (sl.status == ST_OK && run.pile_tangent == TANGENT_CONSISTENT && PILE_TANGENT_AT_STATE(run, ctx, i, Ki)) {
        MAT6_MUL(Ki, t.B, KB);
        MAT6_MUL(t.A, KB, sl.K);
        sl.has_K = true;
      }
    } else {
      MAT6 Ki, KB;
      sl.status = PILE_EVALUATE_STIFFNESS(run, ctx, i, u, Ki);
      MAT6_MUL(Ki, t.B, KB);
      MAT6_MUL(t.A, KB, sl.K);
    }
  } catch (...) {
    // Nothing thrown leaves a worker: the pile fails with its message.
    const PILE_SINK_SCOPE scope(ctx.sink());
    sl.status = FATAL(run, ST_INTERNAL, "unexpected failure inside the engine during the solution of pile " +
                                            std::to_string(i));
  }
  ctx.start = nullptr;
  // The state of the pile's last solution (that of the tangent's solution,
  // or the last of its differences), when it converged.
  if (warm && pool.kind != PHASE_PRINT && sl.status == ST_OK && ctx.converged && ctx.last_pile == i) {
    const PILE_WORK& w = ctx.work;
    PILE_LATERAL_STATE& k = pool.left[static_cast<std::size_t>(i)];
    k.N = w.N;
    k.ESOIL = w.ESOIL;
    k.Y = w.Y;
    k.Z = w.Z;
    const VEC6& d = ctx.LOCAL_DISP;
    k.head[0] = d[2];
    k.head[1] = -d[6];
    k.head[2] = d[3];
    k.head[3] = d[5];
    k.has_unit = ctx.tangent_formed && ctx.tangent;
    if (k.has_unit)
      for (int b = 0; b < 2; ++b)
        for (int dof = 0; dof < 2; ++dof) {
          k.UNIT_Y[b][dof] = ctx.tangent->UNIT_Y[b][dof];
          k.UNIT_Z[b][dof] = ctx.tangent->UNIT_Z[b][dof];
        }
    sl.has_state = true;
  }
  MESSAGE_SEGMENT_END(ctx.sink(), sl.seg);
  ctx.sink_in_use = 0;
  sl.exit = ctx.running.carry;
  sl.exit_pi = ctx.running.PI;
  sl.heq = ctx.running.HEQ;
  sl.n_bearing = ctx.N_FAIL_BEARING;
  sl.n_pullout = ctx.N_FAIL_PULLOUT;
  sl.n_torsion = ctx.N_FAIL_TORSION;
  sl.no_closure = ctx.NO_CLOSURE_SEEN;
}

// Takes piles in order until none is left (context k).
void take_piles(PILE_POOL& pool, int k) {
  for (;;) {
    const int i = pool.next.fetch_add(1);
    if (i > pool.shared_last) return;
    run_pile(pool, k, i);
  }
}

void worker(PILE_POOL* pool, int k) {
  long seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(pool->mutex);
      pool->wake.wait(lock, [&] { return pool->stop || pool->generation != seen; });
      if (pool->stop) return;
      seen = pool->generation;
    }
    take_piles(*pool, k);
    {
      const std::lock_guard<std::mutex> lock(pool->mutex);
      --pool->busy;
    }
    pool->done.notify_one();
  }
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Runs the phase: the piles side by side when the pool has threads, else
// one after the other. Side by side, each pile is seeded with what the pile
// before it left in the last phase; in the first phase, when no pile has
// left anything yet, pile 1 runs alone and what it leaves seeds every other
// pile (piles alike leave alike values). Either way a wrong seed costs a
// second solution, never a different result. Returns the last pile whose
// results count (the first that failed in a resistance phase, else the
// last pile).
int run_phase(RUN_GROUP& run, PILE_POOL& pool, PHASE_KIND kind, const VEC6& U) {
  const int n = run.store.piles.NPILES;
  pool.size_for(n);
  if (run.pile_tangent == TANGENT_CONSISTENT && run.pile_warm_start) pool.size_states_for(n);
  pool.run = &run;
  pool.kind = kind;
  pool.U = U;

  const PY_CARRY start = run.store.py;
  const double start_pi = run.store.rw.PI;

  bool known = true;
  for (int i = 1; known && i < n; ++i)
    if (!pool.has_exit[static_cast<std::size_t>(i)]) known = false;

  auto seed_from = [&](int i, const PY_CARRY& carry, double pi) {
    PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    sl.seed = carry;
    sl.seed_pi = pi;
  };
  auto failed = [&](int i) { return kind != PHASE_STIFFNESS && pool.slot[static_cast<std::size_t>(i)].status != ST_OK; };

  if (pool.threads < 2 || n < 2) {
    for (int i = 1; i <= n; ++i) {
      if (i == 1)
        seed_from(1, start, start_pi);
      else
        seed_from(i, pool.slot[static_cast<std::size_t>(i) - 1].exit, pool.slot[static_cast<std::size_t>(i) - 1].exit_pi);
      run_pile(pool, 0, i);
      if (failed(i)) return i;
    }
    return n;
  }

  ++pool.side_by_side;
  seed_from(1, start, start_pi);
  int first_shared = 1;
  if (known) {
    for (int i = 2; i <= n; ++i)
      seed_from(i, pool.known_exit[static_cast<std::size_t>(i) - 1], pool.known_exit_pi[static_cast<std::size_t>(i) - 1]);
  } else {
    run_pile(pool, 0, 1);
    if (failed(1)) return 1;
    const PILE_SLOT& one = pool.slot[1];
    for (int i = 2; i <= n; ++i) seed_from(i, one.exit, one.exit_pi);
    first_shared = 2;
  }
  if (pool.workers.empty())
    for (int k = 1; k < pool.threads; ++k) pool.workers.emplace_back(worker, &pool, k);
  // The last pile is the calling thread's, on its main context, first: its
  // working arrays are left in STORE::an.work. The calling thread then takes
  // piles with the others on its second context, so that the threads run
  // out of piles together.
  pool.shared_last = n - 1;
  pool.next.store(first_shared);
  {
    const std::lock_guard<std::mutex> lock(pool.mutex);
    pool.busy = pool.threads - 1;
    ++pool.generation;
  }
  pool.wake.notify_all();
  run_pile(pool, 0, n);
  take_piles(pool, pool.threads);
  {
    std::unique_lock<std::mutex> lock(pool.mutex);
    pool.done.wait(lock, [&] { return pool.busy == 0; });
  }

  // A pile whose seed was not what the pile before it left runs again, in
  // order, from what it left: the results are those of the piles one after
  // the other.
  int last = n;
  for (int i = 1; i <= n; ++i) {
    PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    if (i > 1) {
      const PILE_SLOT& before = pool.slot[static_cast<std::size_t>(i) - 1];
      if (!SAME_CARRY(sl.seed, before.exit) || !same_bits(sl.seed_pi, before.exit_pi)) {
        seed_from(i, before.exit, before.exit_pi);
        run_pile(pool, 0, i);
        ++pool.reruns;
      }
    }
    if (failed(i)) {
      last = i;
      break;
    }
  }
  // The working arrays of the last pile are left in STORE::an.work for the
  // output and the embedded cap: run it again on the main context when
  // another context ran it, or the main context went on to another pile.
  const PILE_SLOT& tail = pool.slot[static_cast<std::size_t>(last)];
  if (tail.ctx != 0 || pool.ctx[0]->last_pile != last) {
    const PY_CARRY seed = tail.seed;
    const double seed_pi = tail.seed_pi;
    seed_from(last, seed, seed_pi);
    run_pile(pool, 0, last);
  }
  return last;
}

// What pile i's solutions left besides its messages, applied to the store:
// its equivalent depths and failure records, and its no-closure flag when
// it counts (not for the rows of a 2D cap).
void apply_records(STORE& s, const PILE_SLOT& sl, int i, bool no_closure_counts) {
  ANALYSIS& an = s.an;
  s.py.HEQ[i] = sl.heq;
  an.N_FAIL_BEARING += sl.n_bearing;
  an.N_FAIL_PULLOUT += sl.n_pullout;
  an.N_FAIL_TORSION += sl.n_torsion;
  if (no_closure_counts && sl.no_closure != 0 && an.NO_CLOSURE_SEEN == 0) an.NO_CLOSURE_SEEN = sl.no_closure;
}

// Applies the phase's piles 1..last in order: messages and statuses to the
// run, equivalent depths, failure records and the carried values to the
// store; the last pile's working arrays and transformations to STORE::an.
int apply_phase(RUN_GROUP& run, PILE_POOL& pool, int last) {
  STORE& s = run.store;
  int copied = ST_OK;
  for (int i = 1; i <= last; ++i) {
    PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    const int st = COPY_SINK_SEGMENT(run, pool.ctx[static_cast<std::size_t>(sl.ctx)]->sinks[sl.sink], sl.seg);
    if (copied == ST_OK) copied = st;
    apply_records(s, sl, i, pool.kind != PHASE_ROWS_2D);
    pool.known_exit[static_cast<std::size_t>(i)] = sl.exit;
    pool.known_exit_pi[static_cast<std::size_t>(i)] = sl.exit_pi;
    pool.has_exit[static_cast<std::size_t>(i)] = 1;
    if (sl.has_state) {
      pool.kept[static_cast<std::size_t>(i)] = pool.left[static_cast<std::size_t>(i)];
      pool.has_kept[static_cast<std::size_t>(i)] = 1;
    }
  }
  for (auto& c : pool.ctx) REWIND_SINK(c->sinks[0]);
  if (last >= 1) {
    const PILE_SLOT& tail = pool.slot[static_cast<std::size_t>(last)];
    static_cast<PY_CARRY&>(s.py) = tail.exit;
    s.rw.PI = tail.exit_pi;
    if (pool.kind != PHASE_ROWS_2D) PILE_TRANSFORM(run, last);
  }
  return copied;
}

}  // namespace

int PILES_RESISTANCE(RUN_GROUP& run, const VEC6& U_in, VEC6& R) {
  const VEC6 U = U_in;
  PILE_POOL& pool = PILE_POOL_OF(run);
  const int last = run_phase(run, pool, PHASE_RESISTANCE, U);
  const int copied = apply_phase(run, pool, last);
  VEC6 sum{};
  int st = ST_OK;
  for (int i = 1; i <= last; ++i) {
    const PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    if (sl.status != ST_OK) {
      st = sl.status;
      break;
    }
    for (int k = 1; k <= 6; ++k) sum[k] += sl.F[k];
  }
  R = sum;
  pool.tangent_ready = run.pile_tangent == TANGENT_CONSISTENT && st == ST_OK && copied == ST_OK &&
                       last == run.store.piles.NPILES;
  for (int i = 1; pool.tangent_ready && i <= last; ++i)
    if (!pool.slot[static_cast<std::size_t>(i)].has_K) pool.tangent_ready = false;
  pool.tangent_U = U;
  return st != ST_OK ? st : copied;
}

namespace {

// Whether a pile of a printing pass, solved from the seed of its slot, gave
// what it gives from the carried values and pi given. A printing-pass
// solution sets the small-deflection threshold afresh before its lateral
// solution reads it (llp::BEGIN_SOLUTION), so a seed that differs only
// there gave the same solution and left the same values, once its lateral
// solution ran (the pile did not fail).
bool same_print_seed(const PILE_SLOT& sl, const PY_CARRY& carry, double pi) {
  if (!same_bits(sl.seed_pi, pi)) return false;
  if (SAME_CARRY(sl.seed, carry)) return true;
  if (sl.status != ST_OK) return false;
  PY_CARRY other = carry;
  other.SMALL_DEFLECTION = sl.seed.SMALL_DEFLECTION;
  return SAME_CARRY(sl.seed, other);
}

}  // namespace

int PRINT_PASS_BLOCK_OF(int n, int most) {
  return std::clamp((n + 3) / 4, std::min(PRINT_PASS_MIN_BLOCK, most), std::max(most, 1));
}

int PRINT_PASS_PILES(RUN_GROUP& run, const VEC6& U_in, const PILE_PRINT_RECORDER& rec) {
  const VEC6 U = U_in;
  STORE& s = run.store;
  const int n = s.piles.NPILES;
  if (n < 1) return ST_OK;
  PILE_POOL& pool = PILE_POOL_OF(run);
  pool.size_for(n);
  if (static_cast<int>(pool.print_slot.size()) < n + 1) pool.print_slot.resize(static_cast<std::size_t>(n) + 1);
  pool.run = &run;
  pool.kind = PHASE_PRINT;
  pool.U = U;
  pool.recorder = &rec;
  pool.print_block = PRINT_PASS_BLOCK_OF(n, rec.block);
  const int block = pool.print_block;
  if (pool.threads > 1 && pool.workers.empty())
    for (int k = 1; k < pool.threads; ++k) pool.workers.emplace_back(worker, &pool, k);
  auto slot = [&](int i) -> PILE_SLOT& { return pool.print_slot[static_cast<std::size_t>(i)]; };

  // The carried values the pile applied last left (the seed of the next).
  PY_CARRY carry = s.py;
  double pi = s.rw.PI;

  // Starts the piles first..end on the other threads: each is seeded with
  // what the pile before it left in the last phase when known, else (and
  // the first of the block always) with the values given.
  auto start_block = [&](int first, int end, const PY_CARRY& before, double before_pi) {
    for (int i = first; i <= end; ++i) {
      const bool known = i > first && pool.has_exit[static_cast<std::size_t>(i) - 1];
      slot(i).seed = known ? pool.known_exit[static_cast<std::size_t>(i) - 1] : before;
      slot(i).seed_pi = known ? pool.known_exit_pi[static_cast<std::size_t>(i) - 1] : before_pi;
    }
    // The last pile of the pass is the calling thread's, on its main
    // context: its working arrays are left in STORE::an.work.
    pool.shared_last = end == n ? n - 1 : end;
    pool.next.store(first);
    if (pool.threads > 1) {
      {
        const std::lock_guard<std::mutex> lock(pool.mutex);
        pool.busy = pool.threads - 1;
        ++pool.generation;
      }
      pool.wake.notify_all();
    }
  };
  // The calling thread's share of the block started, then the wait for the
  // other threads.
  auto finish_block = [&](int end) {
    if (end == n && pool.threads > 1) {
      // The last pile first, on the main context, then the others' share
      // on the second (as in run_phase).
      run_pile(pool, 0, n);
      take_piles(pool, pool.threads);
    } else {
      take_piles(pool, 0);
      if (end == n) run_pile(pool, 0, n);
    }
    if (pool.threads > 1) {
      std::unique_lock<std::mutex> lock(pool.mutex);
      pool.done.wait(lock, [&] { return pool.busy == 0; });
    }
  };

  int last = n, status = ST_OK;
  start_block(1, std::min(n, block), carry, pi);
  finish_block(std::min(n, block));
  for (int first = 1; first <= n; first += block) {
    const int end = std::min(n, first + block - 1);
    // The next block is solved while this one is written: its first pile is
    // seeded with what the last pile of this one left when it was solved
    // (checked below when it is written, as every seed is).
    const bool more = end < n;
    if (more) start_block(end + 1, std::min(n, end + block), slot(end).exit, slot(end).exit_pi);
    // In pile order: a pile seeded otherwise than the pile before it left
    // runs again on this thread; its messages and writes go to the files.
    if (status == ST_OK) {
      for (int i = first; i <= end; ++i) {
        PILE_SLOT& sl = slot(i);
        if (!same_print_seed(sl, carry, pi)) {
          sl.seed = carry;
          sl.seed_pi = pi;
          run_pile(pool, 0, i);
          ++pool.reruns;
        }
        const int copied = COPY_SINK_SEGMENT(run, pool.ctx[static_cast<std::size_t>(sl.ctx)]->sinks[sl.sink], sl.seg);
        apply_records(s, sl, i, true);
        carry = sl.exit;
        pi = sl.exit_pi;
        PILE_TRANSFORM(run, i);
        status = sl.status != ST_OK ? sl.status : copied;
        if (status != ST_OK) {
          last = i;
          break;
        }
        rec.apply(print_record(pool, i), i);
      }
    }
    for (auto& c : pool.ctx) REWIND_SINK(c->sinks[print_half(pool, first)]);
    // The next block, solved whether or not this one failed: no thread is
    // left working when the pass returns.
    if (more) finish_block(std::min(n, end + block));
    if (status != ST_OK) break;
  }
  static_cast<PY_CARRY&>(s.py) = carry;
  s.rw.PI = pi;
  // The working arrays of the last pile solved are left in STORE::an.work:
  // solved again on the main context when another context solved it or the
  // main context went on to another pile (what it writes is dropped).
  const PILE_SLOT& tail = slot(last);
  if (tail.ctx != 0 || pool.ctx[0]->last_pile != last) run_pile(pool, 0, last);
  // Every segment that counts is in the files (after a failure, the block
  // solved meanwhile is dropped).
  for (auto& c : pool.ctx)
    for (MESSAGE_SINK& sink : c->sinks) REWIND_SINK(sink);
  PILE_TRANSFORM(run, last);
  pool.recorder = nullptr;
  return status;
}

const PILE_LATERAL_STATE* PILE_KEPT_STATE(const RUN_GROUP& run, int i) {
  if (run.pile_tangent != TANGENT_CONSISTENT || !run.pile_warm_start || !run.pile_pool) return nullptr;
  const PILE_POOL& pool = *run.pile_pool;
  if (i < 1 || i >= static_cast<int>(pool.has_kept.size()) || !pool.has_kept[static_cast<std::size_t>(i)])
    return nullptr;
  return &pool.kept[static_cast<std::size_t>(i)];
}

void PILES_FORGET_STATES(RUN_GROUP& run) {
  if (!run.pile_pool) return;
  std::fill(run.pile_pool->has_kept.begin(), run.pile_pool->has_kept.end(), 0);
}

int PILES_STIFFNESS(RUN_GROUP& run, const VEC6& U_in, MAT6& Kcap) {
  const VEC6 U = U_in;
  PILE_POOL& pool = PILE_POOL_OF(run);
  // The consistent tangents the resistance phase just took at U: the piles
  // would be solved again from the same seeds to the same states (the
  // carried values the store holds now are those the first pile was seeded
  // with), so their tangents, carried values and files stand as they are.
  const int n = run.store.piles.NPILES;
  bool widened = false;
  for (int k = 1; k <= 6; ++k) widened = widened || run.store.an.TANGENT_STEP[k] > 0.0;
  const bool ready = pool.tangent_ready && !widened && n >= 1 && static_cast<int>(pool.slot.size()) > n &&
                     std::memcmp(&pool.tangent_U, &U, sizeof U) == 0 &&
                     SAME_CARRY(run.store.py, pool.slot[1].seed) && same_bits(run.store.rw.PI, pool.slot[1].seed_pi);
  pool.tangent_ready = false;
  if (ready) {
    MAT6 sum{};
    for (int i = 1; i <= n; ++i)
      for (int r = 1; r <= 6; ++r)
        for (int c = 1; c <= 6; ++c) sum[r][c] += pool.slot[static_cast<std::size_t>(i)].K[r][c];
    Kcap = sum;
    return ST_OK;
  }
  const int last = run_phase(run, pool, PHASE_STIFFNESS, U);
  const int copied = apply_phase(run, pool, last);
  MAT6 sum{};
  int st = ST_OK;
  for (int i = 1; i <= last; ++i) {
    const PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    if (st == ST_OK) st = sl.status;
    for (int r = 1; r <= 6; ++r)
      for (int c = 1; c <= 6; ++c) sum[r][c] += sl.K[r][c];
  }
  Kcap = sum;
  return st != ST_OK ? st : copied;
}

int ROWS_RESISTANCE_2D(RUN_GROUP& run, const VEC3& U_in, VEC3& R) {
  const VEC6 U{0.0, U_in[1], U_in[2], U_in[3], 0.0, 0.0, 0.0};
  PILE_POOL& pool = PILE_POOL_OF(run);
  pool.tangent_ready = false;
  const int last = run_phase(run, pool, PHASE_ROWS_2D, U);
  const int copied = apply_phase(run, pool, last);
  VEC3 sum{};
  int st = ST_OK;
  for (int i = 1; i <= last; ++i) {
    const PILE_SLOT& sl = pool.slot[static_cast<std::size_t>(i)];
    if (sl.status != ST_OK) {
      st = sl.status;
      break;
    }
    if (sl.no_closure != 0) run.store.an.OUTCOME = 1;
    for (int k = 1; k <= 3; ++k) sum[k] += sl.F[k];
  }
  R = sum;
  return st != ST_OK ? st : copied;
}

}  // namespace kestra
