// The input echo: Tables B to K from the store and the derived model arrays.
#include <string_view>

#include "base/format.h"
#include "base/report.h"
#include "input/input.h"
#include "input/sections.h"
#include "input/input_model.h"

namespace kestra {

// Writes the heading block (title, analysis type, units name), then the tables in order, stopping
// at the first table writer with a nonzero status and returning that status.
int ECHO_TABLES(RUN_INPUT& run, const INPUT_DERIVATIONS& derive) {
  INPUT_MODEL& s = run.store;
  FILE* rep = run.files[F_REPORT];
  WRITE_F(rep, "(/)");
  MAIN_HEADING(rep, 0, 16, "INPUT INFORMATION");
  WRITE_F(rep, "(/)");
  // TITLE holds 80 blank-padded characters plus its terminator, so exactly 80 are printed.
  WRITE_F(rep, "(5X,A80)", std::string_view(s.TITLE, 80));
  WRITE_F(rep, "()");
  WRITE_F(rep, "(5X,'ANALYSIS TYPE = ',I1,'D ANALYSIS')", s.ctl.ANALYSIS_TYPE);
  WRITE_F(rep, "()");
  WRITE_F(rep, "(5X,'UNITS SYSTEM  = ',A4)", std::string_view(s.labels.UNITS_NAME, 4));

  int st;
  if ((st = ECHO_TABLE_B(run))) return st;
  if ((st = ECHO_TABLE_C(run))) return st;
  if ((st = ECHO_TABLE_D(run))) return st;
  if ((st = ECHO_TABLE_E(run))) return st;
  // The derivations go only to the stages that print estimated or generated values (Tables F, G to
  // I, J1 to K).
  if ((st = ECHO_TABLE_F(run, derive))) return st;
  if ((st = ECHO_PY_REQUESTS(run))) return st;
  if ((st = ECHO_TABLES_GHI(run, derive))) return st;
  if ((st = ECHO_TABLE_J(run))) return st;
  if ((st = ECHO_TABLES_J1_J2_K(run, derive))) return st;
  return ST_OK;
}

}  // namespace kestra
