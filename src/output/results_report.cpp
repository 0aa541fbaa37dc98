// Computation results of one analysed load, and the envelopes they feed.
#include "output/results_report.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/format.h"
#include "base/report.h"
#include "base/writers.h"
#include "group/pile_context.h"
#include "group/pile_head.h"
#include "output/json_results.h"
#include "output/pile_results.h"
#include "output/run_output.h"

namespace kestra {

namespace {

// The printing pass of a 3D cap at U with the piles solved and printed side
// by side on the threads of the run, written in pile order: the same files
// as the piles one after the other.
int printing_pass_side_by_side(RUN_OUTPUT& run, const VEC6& U) {
  // Two blocks' records: one block is applied while the next is recorded.
  std::vector<PILE_PRINT_RECORD>& records = run.printed.pass_records;
  // Room for two blocks of records, each PRINT_PASS_BLOCK_OF(NPILES, PRINT_PASS_BLOCK) slots long.
  // The vector in run.printed.pass_records only ever grows, so a later pass of the run reuses the
  // records of an earlier one.
  const auto slots = 2 * static_cast<std::size_t>(PRINT_PASS_BLOCK_OF(run.store.piles.NPILES, PRINT_PASS_BLOCK));
  if (records.size() < slots) records.resize(slots);
  PILE_PRINT_RECORDER rec;
  rec.block = PRINT_PASS_BLOCK;
  // Records pile i into its slot rather than into run.printed. The PILE_PRINT points its printed
  // results and its deferred text at the slot, so RECORD_PILE_3D_APART leaves the shared printed
  // results alone. The node count and spacing are kept because APPLY_PILE_3D needs them later for
  // the table envelope.
  rec.record = [&](int slot, int i, PILE_WORK& w, const PILE_TRANSFORMS& t, const VEC6& local, const VEC6& force) {
    PILE_PRINT_RECORD& r = records[static_cast<std::size_t>(slot)];
    PILE_PRINT p{w, t.C, r.printed, &r.text};
    RECORD_PILE_3D_APART(run, p, i, local, force);
    r.nodes = w.N;
    r.h = w.h;
  };
  // Reads back the slot that record filled and hands its results, text, node count and spacing to
  // APPLY_PILE_3D. The pile order of the files and envelopes comes from these calls.
  rec.apply = [&](int slot, int i) {
    const PILE_PRINT_RECORD& r = records[static_cast<std::size_t>(slot)];
    APPLY_PILE_3D(run, i, r.printed, r.text, r.nodes, r.h);
  };
  // The status of PRINT_PASS_PILES becomes the status of the printing pass that RESULTS_REPORT
  // returns.
  return PRINT_PASS_PILES(run, U, rec);
}

// Writes lead blanks, then n reals in fields of width w with d decimals, then ends the line.
// Callers pass &Q[1] because the six-slot vectors are 1-based.
void values(FILE* f, int lead, int w, int d, const double* v, int n) {
  WRITE_BLANKS(f, lead);
  for (int k = 0; k < n; ++k) WRITE_REAL(f, w, d, v[k]);
  END_LINE(f);
}

// The 3D Table L prints three values per line: loads in slots 1..3, then moments in 4..6, then
// displacements, then rotations. The iteration count is printed only when iterations is true.
void table_l_3d_report(RUN_OUTPUT& run, FILE* f, const VEC6& Q, const VEC6& U, int lead, int w, int d, bool iterations) {
  const STORE& s = run.store;
  const LABELS& l = s.labels;
  // The labels are fixed-width character fields: 4 characters for F4, 2 for L2 and 3 for F3. The
  // moment unit reuses the three force characters, split 2+1, followed by "-" and the length
  // label.
  const std::string F4(l.FORCE_LABEL4, 4), L2(l.LENGTH_LABEL, 2), F3(l.FORCE_LABEL, 3);
  // The moment unit FORCE-LENGTH in the fields A2, A1, A3 ("LB", "S", "-IN").
  const std::string M2 = F3.substr(0, 2), M1 = F3.substr(2, 1), M3 = "-" + L2;
  WRITE_F(f, "(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  WRITE_F(f, "(/,/,5X,'* EQUIVALENT CONC. LOAD AT ORIGIN *')");
  WRITE_F(f, "(/,/,11X,'VERT. LOAD,',A4,4X,'HOR. LOAD Y,',A4,3X,'HOR. LOAD Z,',A4)", F4, F4, F4);
  values(f, lead, w, d, &Q[1], 3);
  WRITE_F(f, "(/,10X,'MOMENT X ,',A2,A1,A3,4X,'MOMENT Y,',A2,A1,A3,4X,'MOMENT Z,',A2,A1,A3)", M2, M1, M3, M2, M1, M3, M2, M1, M3);
  values(f, lead, w, d, &Q[4], 3);
  WRITE_F(f, "(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  WRITE_F(f, "(/,/,10X,'  VERTICAL ,',A2,6X,'HORIZONTAL Y,',A2,5X,'HORIZONTAL Z,',A2)", L2, L2, L2);
  values(f, lead, w, d, &U[1], 3);
  WRITE_F(f, "(/,10X,'ANGLE ROT. X,',A3,4X,'ANGLE ROT. Y,',A3,4X,'ANGLE ROT. Z,',A3)", "RAD", "RAD", "RAD");
  values(f, lead, w, d, &U[4], 3);
  if (iterations) WRITE_F(f, "(/,/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4)", s.an.CAP_ITERATIONS);
}

void table_l_2d_report(RUN_OUTPUT& run, FILE* f, const VEC6& Q, const VEC6& U, int lead, int w, int d, bool iterations) {
  const STORE& s = run.store;
  const LABELS& l = s.labels;
  const std::string F4(l.FORCE_LABEL4, 4), L2(l.LENGTH_LABEL, 2), F3(l.FORCE_LABEL, 3);
  // The moment unit FORCE-LENGTH in the fields A2, A1, A3 ("LB", "S", "-IN").
  const std::string M2 = F3.substr(0, 2), M1 = F3.substr(2, 1), M3 = "-" + L2;
  // In 2D only slots 1, 2 and 6 are printed (vertical, horizontal, and moment or rotation), so
  // each block is a single line of three values.
  const double q[3] = {Q[1], Q[2], Q[6]}, u[3] = {U[1], U[2], U[6]};
  WRITE_F(f, "(/,/,/,5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
  WRITE_F(f, "(/,/,5X,'* EQUIVALENT CONC. LOAD AT ORIGIN *')");
  WRITE_F(f, "(/,13X,'VERT. LOAD,',A4,4X,'HORI. LOAD,',A4,4X,'MOMENT,',A2,A1,A3)", F4, F4, M2, M1, M3);
  values(f, lead, w, d, q, 3);
  WRITE_F(f, "(/,/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
  WRITE_F(f, "(/,16X,'VERTICAL,',A2,6X,'HORIZONTAL,',A2,5X,'ROTATION,',A3)", L2, L2, "RAD");
  values(f, lead, w, d, u, 3);
  if (iterations) WRITE_F(f, "(/,/,10X,'NUMBER OF ITERATIONS = ',I3)", s.an.CAP_ITERATIONS);
}

}  // namespace

// Writes Table L to every file that is open: the report with the iteration line, the runtime file
// with only the iteration count, the summary scratch file with all components on one line, the
// summary without the iteration line, and last the results table file.
void WRITE_TABLE_L(RUN_OUTPUT& run) {
  STORE& s = run.store;
  const bool three_d = s.ctl.ANALYSIS_TYPE == 3;
  const LABELS& l = s.labels;
  const std::string L2(l.LENGTH_LABEL, 2), F3(l.FORCE_LABEL, 3);
  const std::string M2 = F3.substr(0, 2), M1 = F3.substr(2, 1), M3 = "-" + L2;
  const VEC6& Q = s.loads.EQ_LOAD;
  const VEC6& U = s.an.U;
  FILE* rep = run.files[F_REPORT];
  if (rep) {
    if (three_d)
      table_l_3d_report(run, rep, Q, U, 5, 19, 5, true);
    else
      table_l_2d_report(run, rep, Q, U, 10, 18, 5, true);
  }
  if (FILE* rt = run.files[F_RUNTIME]) {
    WRITE_F(rt, "(/,10X,'NUMBER OF GLOBAL ITERATIONS = ',I4,/)", s.an.CAP_ITERATIONS);
    COMMIT_RUNTIME(run);
  }
  // In the summary scratch layout, the loads and the displacements each get one heading line and
  // one value line: six values in 3D, three in 2D, in fields 15 wide after 7 blanks.
  if (FILE* ss = run.files[F_SUMMARY_SCRATCH]) {
    WRITE_F(ss, "(/,5X,'* EQUIVALENT CONCENTRATED LOAD AT ORIGIN *')");
    if (three_d) {
      WRITE_F(ss,
              "(8X,3X,'LOAD X,',A3,2X,3X,'LOAD Y,',A3,2X,3X,'LOAD Z,',A3,2X,1X,' MOM X,',A2,A1,A3,1X,1X,"
              "' MOM Y,',A2,A1,A3,1X,1X,' MOM Z,',A2,A1,A3)",
              F3, F3, F3, M2, M1, M3, M2, M1, M3, M2, M1, M3);
      values(ss, 7, 15, 5, &Q[1], 6);
    } else {
      const double q[3] = {Q[1], Q[2], Q[6]};
      WRITE_F(ss, "(8X,3X,'LOAD X,',A3,2X,3X,'LOAD Y,',A3,2X,1X,' MOM Z,',A2,A1,A3)", F3, F3, M2, M1, M3);
      values(ss, 7, 15, 5, q, 3);
    }
    WRITE_F(ss, "(/,5X,'* DISPLACEMENT OF GROUPED PILE ','FOUNDATION AT ORIGIN *')");
    if (three_d) {
      WRITE_F(ss,
              "(8X,4X,'DISP X,',A2,2X,4X,'DISP Y,',A2,2X,4X,'DISP Z,',A2,2X,3X,' ROT X,',A3,2X,3X,' ROT Y,',A3,2X,"
              "3X,' ROT Z,',A3)",
              L2, L2, L2, "RAD", "RAD", "RAD");
      values(ss, 7, 15, 5, &U[1], 6);
    } else {
      const double u[3] = {U[1], U[2], U[6]};
      WRITE_F(ss, "(8X,4X,'DISP X,',A2,2X,4X,'DISP Y,',A2,2X,3X,' ROT Z,',A3)", L2, L2, "RAD");
      values(ss, 7, 15, 5, u, 3);
    }
  }
  if (FILE* sum = run.files[F_SUMMARY]) {
    if (three_d)
      table_l_3d_report(run, sum, Q, U, 5, 19, 5, false);
    else
      table_l_2d_report(run, sum, Q, U, 10, 18, 5, false);
  }
  WRITE_TABLE_L_RESULTS_FILE(run, Q, U);
}

// Returns at once on a null file. Unlike WRITE_TABLE_L it never prints the iteration line, and the
// caller chooses the field layout.
void WRITE_TABLE_L_LINES(RUN_OUTPUT& run, FILE* f, const VEC6& Q, const VEC6& U, int lead, int w, int d) {
  if (!f) return;
  if (run.store.ctl.ANALYSIS_TYPE == 3)
    table_l_3d_report(run, f, Q, U, lead, w, d, false);
  else
    table_l_2d_report(run, f, Q, U, lead, w, d, false);
}

// Each value is written 18 wide with 8 decimals and followed by 5 blanks, one line for the loads
// and one for the displacements. In 2D slots 1, 2 and 6 are copied into q2 and u2.
void WRITE_TABLE_L_RESULTS_FILE(RUN_OUTPUT& run, const VEC6& Q, const VEC6& U) {
  const bool three_d = run.store.ctl.ANALYSIS_TYPE == 3;
  if (FILE* t = run.files[F_RESULTS_TABLE]) {
    const int n = three_d ? 6 : 3;
    const double q2[3] = {Q[1], Q[2], Q[6]}, u2[3] = {U[1], U[2], U[6]};
    const double* q = three_d ? &Q[1] : q2;
    const double* u = three_d ? &U[1] : u2;
    WRITE_F(t, "(5X,'* TABLE L *   COMPUTATION ON PILE CAP')");
    WRITE_F(t, "('* EQUIVALENT CONC. LOAD AT ORIGIN *')");
    for (int k = 0; k < n; ++k) {
      WRITE_REAL(t, 18, 8, q[k]);
      WRITE_BLANKS(t, 5);
    }
    END_LINE(t);
    WRITE_F(t, "('* DISPLACEMENT OF PILE CAP AT ORIGIN *')");
    for (int k = 0; k < n; ++k) {
      WRITE_REAL(t, 18, 8, u[k]);
      WRITE_BLANKS(t, 5);
    }
    END_LINE(t);
  }
}

// The order is Table L, the cap envelope, the partial-load warning and case-results line, the JSON
// analysis, the passive resistance and Table M heading, the printing pass, the summary tables, and
// finally one more printed analysis. The JSON analysis has to be open before the printing pass
// adds its piles to it.
int RESULTS_REPORT(RUN_OUTPUT& run) {
  STORE& s = run.store;
  ANALYSIS& an = s.an;
  const bool three_d = s.ctl.ANALYSIS_TYPE == 3;
  FILE* rep = run.files[F_REPORT];
  FILE* sum = run.files[F_SUMMARY];

  WRITE_TABLE_L(run);
  // The cap envelope; the first printed analysis of a group starts it.
  if (an.PRINTED == 1) ENVELOPE_RESET(run);
  // The reset has to come before the update. an.PRINTED is 1 during the first printed analysis of
  // a group and is incremented only at the end.
  ENVELOPE_CAP_UPDATE(run);

  // Partial load and the completion line.
  const double f = an.FRACTION;
  // A fraction below 1 means only part of the load was solved. For example, f = 0.85 prints 85.00%
  // and writes status 2 to the case results file, where a complete analysis writes 1.
  if (f < 1.0) {
    for (FILE* out : {rep, sum})
      if (out)
        WRITE_F(out,
                "(/,5X,'** WARNING **  ','  KESTRA COULD NOT GET SOLUTION FOR 100% OF THE LOAD',/,5X,"
                "'               ','  RESULTS ARE FOR ',F8.2,'% OF THE TOTAL LOAD',/)",
                100.0 * f);
    if (FILE* cr = run.files[F_CASE_RESULTS]) WRITE_F(cr, "('    2 SOLUTION AT ',F8.2,' % OF THE TOTAL LOAD')", 100.0 * f);
  } else if (FILE* cr = run.files[F_CASE_RESULTS]) {
    WRITE_F(cr, "('    1 ANALYSIS COMPLETED')");
  }

  // The analysis in the results file; the printing pass adds its piles.
  if (three_d) {
    // The status code passed here matches the one on the case-results line. 3D passes six values
    // from slot 1, and 2D passes slots 1, 2 and 6 as three.
    RESULTS_ANALYSIS(run, f < 1.0 ? 2 : 1, f, &s.loads.EQ_LOAD[1], &an.U[1], 6);
  } else {
    const double q[3] = {s.loads.EQ_LOAD[1], s.loads.EQ_LOAD[2], s.loads.EQ_LOAD[6]};
    const double u[3] = {an.U[1], an.U[2], an.U[6]};
    RESULTS_ANALYSIS(run, f < 1.0 ? 2 : 1, f, q, u, 3);
  }

  // Passive resistance and the Table M heading.
  const LABELS& l = s.labels;
  const std::string F3(l.FORCE_LABEL, 3), L3(l.LENGTH_LABEL3, 3);
  // The passive block and the Table M heading go to the report and summary only when PRINT_OPTION
  // > 0. The results table file gets the Table M heading whatever the option.
  if (an.cur.PRINT_OPTION > 0) {
    // A 3D cap gets the passive block for any CAP_OPTION of 1 or more when there are no cap
    // springs. A 2D cap gets it only for CAP_OPTION exactly 1.
    const bool passive = three_d ? (s.ctl.CAP_OPTION >= 1 && s.piles.CAP_SPRINGS == 0) : s.ctl.CAP_OPTION == 1;
    for (FILE* out : {rep, sum}) {
      if (!out) continue;
      if (passive) {
        WRITE_F(out, "(/,/,5X,'* PASIVE RESISTANCE IN PILE CAP *')");
        if (three_d) {
          WRITE_F(out, "(/,5X,8X,'HOR. LOAD Y,',A3,4X,'HOR. LOAD Z,',A3,6X,'POSITION,',A3)", F3, F3, L3);
          const double v[3] = {an.PASSIVE_Y, an.PASSIVE_Z, an.PASSIVE_POS};
          values(out, 5, 19, 5, v, 3);
        } else {
          WRITE_F(out, "(/,5X,9X,'HORI. LOAD,',A3,6X,'POSITION,',A3)", F3, L3);
          const double v[2] = {an.PASSIVE_Y, an.PASSIVE_POS};
          values(out, 10, 18, 5, v, 2);
        }
      }
      WRITE_F(out, "(/,/,/,5X,'* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");
    }
  }
  if (FILE* t = run.files[F_RESULTS_TABLE]) WRITE_F(t, "('* TABLE M *   COMPUTATION ON INDIVIDUAL PILE')");

  // The printing pass, with the extreme-values scratch file emptied.
  OPEN_RUN_FILE(run, F_EXTREME_SCRATCH, "w+");
  // PASS_FLAG 1 sends the pile and row recordings to their printing branch, as RECORD_ROW_2D
  // shows. It goes back to 0 once the pass is over.
  an.PASS_FLAG = 1;
  int st = ST_OK;
  if (three_d) {
    // The pass works on a copy of the solved U, and an.U is set back from that copy afterwards.
    // The stored cap displacement therefore stays the solved one whatever the pass leaves in it.
    const VEC6 U = an.U;
    if (run.pile_threads > 1) {
      st = printing_pass_side_by_side(run, U);
    } else {
      VEC6 R;
      // The resistance R is discarded; this call is made only for the pile recordings it triggers
      // with PASS_FLAG 1.
      st = CAP_RESISTANCE(run, U, R);
    }
    an.U = U;
  }
  // >>> 2D: the 2D cap solution runs its row loop (CAP_RESISTANCE_2D) at U
  //     here; each row records itself through RECORD_PILE_2D. <<<
  an.PASS_FLAG = 0;
  // The extreme-values scratch file, emptied by its "w+" opening before the pass, is closed once
  // every pile has added its records.
  CLOSE_RUN_FILE(run, F_EXTREME_SCRATCH);
  // The column selection and the per-pile summary tables.
  SUMMARY_PILE_TABLES(run);
  // One more printed analysis in this group.
  ++an.PRINTED;
  // In 2D nothing here changes st, so the result is ST_OK.
  return st;
}

}  // namespace kestra
