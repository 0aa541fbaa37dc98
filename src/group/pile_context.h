// Per-pile evaluation state of the group analysis (a pile in 3D, a row in
// 2D). A PILE_CONTEXT holds everything one pile evaluation writes: the
// working arrays of the pile, its transformations, its head displacement,
// the p-y values carried from model to model with pi and the pile's own
// equivalent depths (PY_RUNNING), its failure counters and the messages and
// statuses it raised (a message sink). An evaluation on a context reads the
// model in the run and writes only the context; its caller seeds the
// context from the store before and applies what it left to the store and
// the files after, in pile order.
//
// PILE_POOL keeps one context per thread of the run (made once) and runs
// the pile solutions of a cap iteration on them; the results are combined
// in pile order, so every number and every output byte is the same for any
// number of threads.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "group/run_group.h"
#include "group/analysis.h"

namespace kestra {

// Rigid-body and axis transformations of one pile (see PILE_TRANSFORM).
struct PILE_TRANSFORMS {
  MAT6 B{}, A{}, D{}, C{};
  double COS_A = 0.0, SIN_A = 0.0, COS_B = 0.0, SIN_B = 0.0;
};

// The transformations of pile i (1 .. NPILES + 1) from the pile data alone.
void PILE_KINEMATICS(const PILE_DATA& p, int i, PILE_TRANSFORMS& t);

// Scratch of the linearised pile solution (pile/llp_tangent.h).
struct LLP_TANGENT_WORK;
struct LLP_TANGENT_WORK_DELETE {
  void operator()(LLP_TANGENT_WORK* p) const;
};

// The lateral state a pile's solution converged to, kept for its next
// solution to start from (consistent tangent only): the secant moduli of
// its nodes and its increments.
struct PILE_LATERAL_STATE {
  int N = 0;
  NODE_VALUES ESOIL{};
  // Its deflections, the head variables they were solved for (deflection
  // and rotation of plane y, of plane z) and, when its tangent was formed,
  // the deflections of its four unit head cases (pile/llp_tangent.h): the
  // next solution starts from the deflections these predict for its head.
  NODE_VALUES Y{}, Z{};
  double head[4] = {0.0, 0.0, 0.0, 0.0};
  bool has_unit = false;
  NODE_VALUES UNIT_Y[2][2]{}, UNIT_Z[2][2]{};
};

struct PILE_CONTEXT {
  // A context with working arrays of its own, or on the working arrays
  // given (the run's main context works on STORE::an.work, which the output
  // and the embedded cap read after the pile solutions).
  PILE_CONTEXT() : work(own_work) {}
  explicit PILE_CONTEXT(PILE_WORK& borrowed) : work(borrowed) {}
  PILE_CONTEXT(const PILE_CONTEXT&) = delete;
  PILE_CONTEXT& operator=(const PILE_CONTEXT&) = delete;

 private:
  PILE_WORK own_work;

 public:
  PILE_WORK& work;           // working arrays of the pile being evaluated
  PILE_TRANSFORMS t;         // of the pile being evaluated
  VEC6 U{};                  // its head displacement (global axes)
  PY_RUNNING running;        // p-y values carried from model to model, pi, its equivalent depths
  // What it wrote and the statuses it raised: sinks[0], or sinks[1] for the
  // piles of every second block of a printing pass (one block is written to
  // the run files while the threads solve the next).
  MESSAGE_SINK sinks[2];
  int sink_in_use = 0;
  MESSAGE_SINK& sink() { return sinks[sink_in_use]; }
  // Failure records since the context was seeded (counted only while the
  // analysis records warnings, ANALYSIS::WARN_RECORDING).
  int N_FAIL_BEARING = 0, N_FAIL_PULLOUT = 0, N_FAIL_TORSION = 0;
  int NO_CLOSURE_SEEN = 0;   // first nonzero no-closure flag of its lateral solutions
  // Results of the last evaluation: head displacement and head forces in
  // the pile's axes (axial, lateral y, lateral z, torque, moments).
  VEC6 LOCAL_DISP{}, HEAD_FORCE{};
  int last_pile = 0;         // the pile of the last evaluation
  // The state the lateral solutions of PILE_EVALUATE start from (null: the
  // subgrade modulus), and whether the last evaluation converged (its
  // lateral solution closed without failure), leaving its state in work.
  const PILE_LATERAL_STATE* start = nullptr;
  bool converged = false;
  bool tangent_formed = false;  // PILE_TANGENT_AT_STATE formed the tangent of the last evaluation
  NODE_VALUES START_Y{}, START_Z{};  // the deflections predicted from start
  // Scratch of the consistent tangent, made on its first use.
  std::unique_ptr<LLP_TANGENT_WORK, LLP_TANGENT_WORK_DELETE> tangent;
};

// Seeds a context for an evaluation of pile i: the carried p-y values and
// pi given, the pile's equivalent depths from the store, no failure records.
void PILE_CONTEXT_SEED(const RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const PY_CARRY& carry, double pi);

// Evaluates pile i at the head displacement u (global axes) on ctx: the
// force F the pile exerts on the cap in global axes at the head (zero on a
// failure). Writes only ctx; messages go to ctx's sink. Returns the status.
int PILE_EVALUATE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u, VEC6& F);

// Central-difference tangent of PILE_EVALUATE at u on ctx (see
// PILE_HEAD_STIFFNESS). Returns the first failure of its twelve
// evaluations; the matrix is built from all of them whatever their status.
int PILE_EVALUATE_STIFFNESS(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u, MAT6& K);

// The head stiffness of pile i at u from its linearised solution: the pile
// is solved once at u on ctx, and the stiffness taken from that state (the
// lateral part from its factored beam-column systems, pile/llp_tangent.h;
// the axial and torsional parts from the slopes of its head curves). False
// when the tangent cannot be formed that way (a failed solution, a pivot
// that is not positive, a value that is not finite, or difference steps
// that the cap iteration widened): the caller then takes differences.
// status receives the status of the solution.
bool PILE_CONSISTENT_STIFFNESS(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, const VEC6& u, MAT6& K, int& status);
// The same stiffness from the state the last evaluation on ctx left (pile
// i, solved without failure), without solving the pile again.
bool PILE_TANGENT_AT_STATE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, MAT6& K);

// Axial head force and torque of pile i on a context (see AXIAL_HEAD_FORCE
// and TORSION_HEAD_MOMENT of group/pile_head.h).
double AXIAL_HEAD_FORCE(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, double a, int& status);
double TORSION_HEAD_MOMENT(RUN_GROUP& run, PILE_CONTEXT& ctx, int i, double t);

// Threads of the pile solutions: KESTRA_THREADS when set (a whole number
// from 1 to MAX_PILE_THREADS), else the processor count of the machine.
inline constexpr int MAX_PILE_THREADS = 256;
// Parses a KESTRA_THREADS value (null or empty: the default). Returns false
// with the reason when it is not a whole number from 1 to MAX_PILE_THREADS.
bool PARSE_PILE_THREADS(const char* text, int& threads, std::string& why);
// The thread count of a run from the environment, kept in the run; a bad
// KESTRA_THREADS ends the run with a message and ST_BAD_OPTION.
int SET_PILE_THREADS(RUN_GROUP& run);

// How the pile head stiffness of the cap tangent is taken: KESTRA_TANGENT
// "consistent" (the default: each pile's linearised system at its solved
// state) or "differences" (central differences of the pile solutions).
enum PILE_TANGENT_KIND : int { TANGENT_DIFFERENCES = 0, TANGENT_CONSISTENT = 1 };
// Parses a KESTRA_TANGENT value (null or empty: the default). Returns false
// with the reason for any other word.
bool PARSE_PILE_TANGENT(const char* text, int& kind, std::string& why);
// The tangent of a run from the environment, kept in the run; a bad
// KESTRA_TANGENT ends the run with a message and ST_BAD_OPTION.
int SET_PILE_TANGENT(RUN_GROUP& run);

// The contexts and threads of a run, made on first use (one thread: no
// thread is started).
PILE_POOL& PILE_POOL_OF(RUN_GROUP& run);
// The context the sequential callers use.
PILE_CONTEXT& MAIN_PILE_CONTEXT(RUN_GROUP& run);

// How the pool of a run has worked so far: its threads, the phases it ran
// side by side, and the piles it ran again because the pile before them
// left other carried values than their seed.
struct PILE_POOL_COUNTS {
  int threads = 0;
  long side_by_side = 0;
  long reruns = 0;
};
PILE_POOL_COUNTS PILE_POOL_COUNTS_OF(const RUN_GROUP& run);

// The pile solutions of one cap iteration at the cap displacement U: the
// pile reactions summed at the origin (R = sum A_i F_i, stopping at the
// first pile that fails, as the sequential order would) or their tangent
// (K = sum A_i K_i B_i over every pile). Both run on the pool, copy the
// piles' messages to the files and apply the carried values, equivalent
// depths and failure records in pile order, and leave the working arrays
// and transformations of the last pile evaluated in STORE::an.
int PILES_RESISTANCE(RUN_GROUP& run, const VEC6& U, VEC6& R);
int PILES_STIFFNESS(RUN_GROUP& run, const VEC6& U, MAT6& K);

// The rows of a 2D cap iteration at the cap displacement U (X, Y, the
// rotation; group/cap_solve_2d.h) on the pool: the rows' reactions summed
// at the origin in row order, stopping at the first row that fails; a row
// that does not close sets STORE::an.OUTCOME to 1. The rows' messages,
// carried values, equivalent depths and failure records are applied in row
// order, and the working arrays of the last row evaluated are left in
// STORE::an.work.
int ROWS_RESISTANCE_2D(RUN_GROUP& run, const VEC3& U, VEC3& R);

// The printing pass of a 3D cap at U on the pool (PASS_FLAG 1): every pile
// solved once more, from the state PILE_KEPT_STATE gives, and recorded on the
// thread that solved it by rec.record (with its context's message sink
// active, so that what it writes to the files of the run waits in the sink),
// in blocks of at most rec.block piles; then, on the calling thread and in
// pile order, each pile's messages and writes are copied to the files and
// rec.apply takes the rest of its record, while the other threads solve the
// next block. Blocks alternate between the two halves of the records: the
// recorder holds 2 * PRINT_PASS_BLOCK_OF(NPILES, rec.block) slots, slot k
// of a half holding pile k of its block. The carried values, equivalent depths, failure records and transformations
// are applied as the piles one after the other would leave them; a pile
// whose seed was not what the pile before it left is solved and recorded
// again. Stops at the first pile that fails (its messages copied, its
// record not applied) and returns its status. The working arrays of the
// last pile are left in STORE::an.work.
struct PILE_PRINT_RECORDER {
  int block = 1;
  std::function<void(int slot, int i, PILE_WORK& w, const PILE_TRANSFORMS& t, const VEC6& local, const VEC6& force)>
      record;
  std::function<void(int slot, int i)> apply;
};
int PRINT_PASS_PILES(RUN_GROUP& run, const VEC6& U, const PILE_PRINT_RECORDER& rec);
// The piles of a block of a printing pass of n piles with blocks of at most
// most piles: at least four blocks when the piles allow, so that writing
// one block overlaps solving the next.
int PRINT_PASS_BLOCK_OF(int n, int most);

// With the consistent tangent, each pile's solutions on the pool start from
// the lateral state its own last converged solution on the pool left (kept
// per pile and applied in pile order with its phase, so it depends only on
// that pile's history, not on the threads). PILES_FORGET_STATES drops every
// kept state: the next solutions start from the subgrade modulus. Every
// analysis (a load case, a combination, a stiffness pass) calls it first.
void PILES_FORGET_STATES(RUN_GROUP& run);
// The state pile i's next solution on the pool would start from, or null
// (another tangent, no state kept for it).
const PILE_LATERAL_STATE* PILE_KEPT_STATE(const RUN_GROUP& run, int i);

}  // namespace kestra
