// The run functions of the operation table's rows for the neighbourhood filters: each
// hands the bitmap to enhance/ with the row's arguments, and long passes show the status
// window with the row percentage and its Cancel.
#pragma once

#include "viewer/operations.h"

namespace kelvra {

// Pictures from this many pixels up show the status window while a filter runs.
inline constexpr int64_t kFilterStatusPixels = 2'000'000;

void RunDescreenLight(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunDescreenMedium(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunDescreenStrong(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunDescreenHigh(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1 is the user's strength 1..255: the filters get 255 - A1.
void RunDefocus(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunGaussian(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunOutlier(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunSoften(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1: the median shape.
void RunDespeckle(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1: the 3x3 cross median's threshold (negative: dark specks).
void RunUnSpot(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunMeanRemoval(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunHighPassMedium(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunHighPassLight(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1 the "Filter" value (threshold 255 - A1), A2 the effect, A3 non-zero for fine edges (3x3).
void RunUnsharpMask(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1 the threshold, A2 the amount.
void RunClean(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1..A3 the packed hue, lightness and saturation bands; the correction state's Param1..
// Param3 keep their half-widths afterwards.
void RunAirbrush(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// A1 non-zero: the straight blend; 0: the diagonal one.
void RunDepixelate(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);

}  // namespace kelvra
