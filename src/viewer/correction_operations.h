// The run functions of the operation table's rows for the automatic corrections and the
// map commands: each hands the bitmap and the document's correction state to enhance/.
#pragma once

#include "viewer/operations.h"

namespace kelvra {

// The document's correction state that rows share; std::logic_error when the caller gave none.
TCorrectionState& CorrectionState(const TOperationEnv& env);

// A1 of "AUTO_GAMMA": non-zero skips the contrast stretch and maximum.
void RunAutoGamma(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1 of "AUTO_FLASH": the variant.
void RunAutoFlash(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoReference(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoContrast(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoLighting(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoSaturate(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoBalance(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunAutoWhite(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunBoostSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunUseConformData(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunConformSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunZeroMap(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunCenter(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// The script-only rows: "NORMALIZE", "REFERENCE" (A1 = 1: the saturation statistics),
// "CONFORM_GAMMA" (the target A1) and "CONFORM_GAMMA_RGB" (targets A1, A2, A3).
void RunNormalize(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunReference(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunConformGamma(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunConformGammaRGB(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);

}  // namespace kelvra
