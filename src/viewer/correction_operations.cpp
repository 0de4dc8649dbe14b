/*
 * Adapts the operation table's automatic-correction rows to the enhance routines. Every row
 * reaches the document's correction state through CorrectionState, which throws when the
 * environment carries none. Some rows store A1..A3 in Param1..Param3 before the call, so the
 * routine reads its targets from the state and the state keeps them afterwards.
 */
#include "viewer/correction_operations.h"

#include <stdexcept>

#include "enhance/auto_fix.h"
#include "enhance/auto_levels.h"
#include "enhance/gamma_search.h"

namespace kelvra {

TCorrectionState& CorrectionState(const TOperationEnv& env) {
  // A missing state is turned into an exception here rather than a null dereference in the
  // routines.
  if (env.Corrections == nullptr) throw std::logic_error("No correction state");
  return *env.Corrections;
}

namespace {

TCorrectionState& State(const TOperationEnv& env) { return CorrectionState(env); }

}  // namespace

void RunAutoGamma(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // A1 is kept in Param2 and also passed as a flag, where any non-zero value counts as true.
  State(env).Param2 = a[0];
  DoAutoGamma(b, State(env), a[0] != 0);
}

void RunAutoFlash(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  State(env).Param2 = a[0];
  // As in RunAutoGamma, A1 is recorded in Param2 and also passed to the routine as the variant.
  DoAutoFlash(b, State(env), a[0]);
}

void RunAutoReference(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { DoAutoReference(b, State(env)); }
void RunAutoContrast(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) {
  DoEqualize(b, State(env), kEqualizeContrast);
}
void RunAutoLighting(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) {
  DoEqualize(b, State(env), kEqualizeLighting);
}
void RunAutoSaturate(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) {
  DoEqualize(b, State(env), kEqualizeSaturation);
}
void RunAutoBalance(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { DoAutoBalance(b, State(env)); }
void RunAutoWhite(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { DoAutoWhite(b, State(env)); }
void RunBoostSaturation(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { BoostSaturation(b, State(env)); }
void RunUseConformData(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { UseConformData(b, State(env)); }
void RunConformSaturation(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) {
  ConformSaturation(b, State(env));
}
void RunZeroMap(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { ZeroMap(b, State(env)); }
void RunCenter(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { CenterPeaks(b, State(env)); }
void RunNormalize(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { NormalizeToHighest(b, State(env)); }
// Only A1 exactly 1 selects the saturation statistics; 0, 2 or any other value takes the other
// path.
void RunReference(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) { DoReference(b, State(env), a[0] == 1); }
void RunConformGamma(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // DoConformGamma takes no target argument, so the target must be in Param1 before the call.
  State(env).Param1 = a[0];
  DoConformGamma(b, State(env));
}
void RunConformGammaRGB(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  TCorrectionState& s = State(env);
  s.Param1 = a[0];
  s.Param2 = a[1];
  s.Param3 = a[2];
  DoConformGammaRGB(b, s);
}

}  // namespace kelvra
