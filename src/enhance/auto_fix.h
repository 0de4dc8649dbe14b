// The one-click corrections of the Auto Fix menu and the side bar, composed of the
// building blocks of auto_levels, gamma_search and balance. Each works on a 24-bit
// bitmap and the shared state; those that use DuplicateBitmap as working space give the
// user's duplicate back unchanged.
#pragma once

#include <cstdint>

#include "enhance/correction_state.h"

namespace kelvra {

// Channels normalised to the gray statistics, with a third of the picture as it was
// mixed back in.
void DoAutoReference(TBitmap& bitmap, TCorrectionState& state);
// Reference, then the white point's gains through BalanceFilter.
void DoAutoBalance(TBitmap& bitmap, TCorrectionState& state);
// The mid-tone gamma through BalanceGammaFilter; unless skipStretch, the contrast
// stretch of the result and the per-channel maximum of both. False, and the picture
// unchanged, when it has no mid-tones.
bool DoAutoGamma(TBitmap& bitmap, TCorrectionState& state, bool skipStretch);
// Variant 0 simulated flash, 1 optimised mid-tone level, 2 gamma and stretch through a
// mask; values above 2 give 1, below 0 give 0.
void DoAutoFlash(TBitmap& bitmap, TCorrectionState& state, int32_t variant);
// Reference, white-point brightening and the channel gammas, mixed into the starting
// picture through a luminance mask.
void DoAutoWhite(TBitmap& bitmap, TCorrectionState& state);
// The saturation stretch, then a saturation gamma of 116.
void BoostSaturation(TBitmap& bitmap, TCorrectionState& state);

}  // namespace kelvra
