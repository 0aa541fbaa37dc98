/*
 * Fills the report's unit labels in the input model from UNITS_SYSTEM of the control record:
 * fixed-width length and force labels of two, three and four characters and a four-character
 * system name, each written by copy_label with a terminating zero.
 */
#include "input/unit_labels.h"

#include <cstring>

namespace kestra {

namespace {
// Copies exactly n characters and then a zero at dst[n], so dst needs room for n + 1; each literal
// passed here has exactly n characters.
void copy_label(char* dst, const char* src, std::size_t n) {
  std::memcpy(dst, src, n);
  dst[n] = 0;
}
}  // namespace

void SET_UNIT_LABELS(INPUT_MODEL& s) {
  LABELS& l = s.labels;
  switch (s.ctl.UNITS_SYSTEM) {
    case 1:
      copy_label(l.LENGTH_LABEL, "IN", 2);
      copy_label(l.FORCE_LABEL, "LBS", 3);
      copy_label(l.LENGTH_LABEL3, " IN", 3);
      copy_label(l.FORCE_LABEL4, " LBS", 4);
      break;
    case 2:
      copy_label(l.LENGTH_LABEL, " M", 2);
      copy_label(l.FORCE_LABEL, " KN", 3);
      copy_label(l.LENGTH_LABEL3, "  M", 3);
      copy_label(l.FORCE_LABEL4, "  KN", 4);
      break;
    default:
      copy_label(l.LENGTH_LABEL, " L", 2);
      copy_label(l.FORCE_LABEL, "  F", 3);
      copy_label(l.LENGTH_LABEL3, "  L", 3);
      copy_label(l.FORCE_LABEL4, "   F", 4);
      break;
  }
  // Only 1, 2 and 3 get a name; 3 is named "OPEN" but takes the neutral labels of the default
  // case, and any other value gets four blanks.
  const char* name = s.ctl.UNITS_SYSTEM == 1 ? "ENGL" : s.ctl.UNITS_SYSTEM == 2 ? "METR"
                     : s.ctl.UNITS_SYSTEM == 3 ? "OPEN" : "    ";
  copy_label(l.UNITS_NAME, name, 4);
}

}  // namespace kestra
