/*
 * Writes one runtime-file line for the analysed load case or combination: its number, outcome
 * word, percentage, iteration count and name with trailing blanks trimmed.
 */
#include "group/outcome_line.h"

#include <string>

#include "base/format.h"
#include "base/report.h"
#include "group/run_group.h"

namespace kestra {

void WRITE_OUTCOME_LINE(RUN_GROUP& run, bool combination, std::string_view word, double percent, int iterations) {
  FILE* rt = run.files[F_RUNTIME];
  if (!rt) return;
  const STORE& s = run.store;
  const int c = s.an.CURRENT;
  std::string name;
  // When CURRENT is outside 1 to the table size, the name stays empty and the line ends blank.
  if (combination && c >= 1 && c <= MAX_LOAD_COMBS)
    name = s.loads.COMB[c].NAME;
  else if (!combination && c >= 1 && c <= MAX_LOAD_CASES)
    name = s.loads.CASE[c].NAME;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  WRITE_F(rt, "(5X,'OUTCOME ',A,I4,2X,A,F8.2,' %',I6,' ITERATIONS  ',A)", combination ? "LOAD COMB" : "LOAD CASE", c,
          std::string(word), percent, iterations, name);
  // Commits the runtime file after writing the line.
  COMMIT_RUNTIME(run);
}

}  // namespace kestra
