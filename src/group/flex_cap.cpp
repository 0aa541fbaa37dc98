// The flexible cap of the 3D group. The piles under the plate: the plate's
// pile points talk to the pile-head response of the 3D group (forces on the
// cap and their tangent stiffness in global axes) and to the printing-pass
// flag of the pile solutions. The outcome of the plate analysis is reported
// like that of the rigid cap.
#include "group/flex_cap.h"

#include "base/format.h"
#include "base/report.h"
#include "base/status.h"
#include "group/outcome_line.h"
#include "group/pile_head.h"

namespace kestra {

namespace {

bool VALID_PILE(const RUN_GROUP& run, int pile) { return pile >= 1 && pile <= run.store.piles.NPILES; }

int LINK_STIFFNESS(void* ctx, int pile, const SLAB_VEC6& u, SLAB_MAT6& K) {
  RUN_GROUP& run = *static_cast<RUN_GROUP*>(ctx);
  K = {};
  // A pile point beyond the piles of the model has no pile to couple.
  if (!VALID_PILE(run, pile)) return ST_DECK_REFERENCE;
  VEC6 u1{};
  for (int k = 0; k < 6; ++k) u1[k + 1] = u[k];
  MAT6 K1{};
  const int st = PILE_HEAD_STIFFNESS(run, pile, u1, K1);
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) K[i][j] = K1[i + 1][j + 1];
  return st;
}

int LINK_RESPONSE(void* ctx, int pile, const SLAB_VEC6& u, SLAB_VEC6& F) {
  RUN_GROUP& run = *static_cast<RUN_GROUP*>(ctx);
  F = {};
  if (!VALID_PILE(run, pile)) return ST_DECK_REFERENCE;
  VEC6 u1{};
  for (int k = 0; k < 6; ++k) u1[k + 1] = u[k];
  VEC6 F1{};
  const int st = PILE_HEAD_RESPONSE(run, pile, u1, F1);
  for (int k = 0; k < 6; ++k) F[k] = F1[k + 1];
  return st;
}

void LINK_PRINT_PASS(void* ctx, int flag) { static_cast<RUN_GROUP*>(ctx)->store.an.PASS_FLAG = flag; }

}  // namespace

SLAB_PILE_LINK SLAB_PILES_OF(RUN_GROUP& run) {
  SLAB_PILE_LINK link;
  link.CTX = &run;
  link.STIFFNESS = LINK_STIFFNESS;
  link.RESPONSE = LINK_RESPONSE;
  link.SET_PRINT_PASS = LINK_PRINT_PASS;
  return link;
}

SLAB_STEPPING SLAB_STEPPING_OF(const RUN_GROUP& run) {
  const CURRENT_CONTROLS& cur = run.store.an.cur;
  SLAB_STEPPING k;
  k.LOAD_INCREMENT = cur.LOAD_INCREMENT;
  k.MIN_INCREMENT = cur.MIN_INCREMENT;
  k.MAXIT_CAP = cur.MAXIT_CAP;
  k.TOL_CAP = cur.TOL_CAP;
  return k;
}

int SLAB_GENERATE(RUN_GROUP& run) { return SLAB_GENERATE(run, SLAB_STEPPING_OF(run)); }

int FLEX_CAP_SOLVE(RUN_GROUP& run, SLAB_PILE_LINK& piles, int plot_stage, int plot_count) {
  PLATE_OUTCOME out;
  if (const int st = SLAB_FLEX_CAP(run, piles, plot_stage, plot_count, SLAB_STEPPING_OF(run), out)) return st;

  // The outcome, as for the rigid cap: a warning when the plate iteration
  // gave up, and the case results line of every analysed load.
  ANALYSIS& an = run.store.an;
  an.OUTCOME = 0;
  an.FRACTION = out.LOAD_FRACTION;
  const bool results_line = an.STIFF_PASS == 0 && an.STIFF_MODE == 0;
  FILE* cr = run.files[F_CASE_RESULTS];
  if (!out.REACHED_END) {
    for (int role : {F_REPORT, F_RUNTIME}) {
      FILE* fp = run.files[role];
      if (!fp) continue;
      WRITE_F(fp, "(/,/,5X,'** WARNING **  ','THE PLATE ITERATION OF THE FLEXIBLE CAP DOES NOT CONVERGE')");
      if (out.STEPS > 0)
        WRITE_F(fp, "(5X,15X,'RESULTS ARE FOR ',F8.2,'% OF THE TOTAL LOAD')", 100.0 * out.LOAD_FRACTION);
      else
        WRITE_F(fp, "(5X,15X,'NO LOAD INCREMENT CONVERGED: THERE ARE NO RESULTS')");
    }
    if (cr && results_line) {
      if (out.STEPS > 0)
        WRITE_F(cr, "('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')", 100.0 * out.LOAD_FRACTION);
      else
        WRITE_F(cr, "(A)", "    3 NO CONVERGENCE ON PILE CAP");
    }
  } else if (cr && results_line) {
    WRITE_F(cr, "('    1 ANALYSIS COMPLETED')");
  }
  if (results_line) {
    // The outcome line the command line reads back, as for the rigid cap.
    int iterations = 0;
    for (int n : out.ITERATIONS) iterations += n;
    const char* word = out.REACHED_END ? "COMPLETED" : out.STEPS > 0 ? "PARTIAL-NUMERICAL" : "NOT-SOLVED";
    WRITE_OUTCOME_LINE(run, an.IN_COMBINATIONS != 0, word, out.REACHED_END ? 100.0 : 100.0 * out.LOAD_FRACTION,
                       iterations);
  }
  if (run.files[F_RUNTIME]) COMMIT_RUNTIME(run);
  return 0;
}

}  // namespace kestra
