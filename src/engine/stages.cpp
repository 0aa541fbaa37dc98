#include "engine/stages.h"

#include "group/reduction_factors.h"
#include "input/input.h"
#include "input/sections.h"
#include "output/headings.h"
#include "pile/axial_echo.h"

namespace kestra {

namespace {

// The input layer hands back the run it was given, which is always the
// whole run of the entry point or of a test.
RUN& whole(RUN_INPUT& run) { return static_cast<RUN&>(run); }

constexpr INPUT_DERIVATIONS derivations = [] {
  INPUT_DERIVATIONS d;
  d.result_headings = [](RUN_INPUT& run) { SET_RESULT_HEADINGS(whole(run)); };
  d.unit_resistance = [](RUN_INPUT& run, int soil_model, double x, UNIT_RESISTANCE_ESTIMATE& est) {
    return ECHO_HOOK_UNIT_RESISTANCE(whole(run), soil_model, x, est);
  };
  d.generated_ls_curves = [](RUN_INPUT& run) { return ECHO_HOOK_GENERATED_LS_CURVES(whole(run)); };
  d.generated_tr_curves = [](RUN_INPUT& run) { return ECHO_HOOK_GENERATED_TR_CURVES(whole(run)); };
  d.spacing_factors = [](RUN_INPUT& run, SPACING_ESTIMATE& est) { return ECHO_HOOK_SPACING_FACTORS(whole(run), est); };
  return d;
}();

}  // namespace

const INPUT_DERIVATIONS& ENGINE_DERIVATIONS() { return derivations; }

int READ_INPUT(RUN& run) { return READ_INPUT(run, derivations); }
int ECHO_TABLES(RUN& run) { return ECHO_TABLES(run, derivations); }
int ECHO_TABLE_F(RUN& run) { return ECHO_TABLE_F(run, derivations); }

}  // namespace kestra
