// The run functions of the operation table's rows for the colour adjustments: each hands
// the bitmap (and, where it needs them, the correction state's maps and registers) to
// enhance/colour_adjust.h.
#pragma once

#include "enhance/auto_levels.h"
#include "imaging/bitmap.h"
#include "viewer/operations.h"

namespace kelvra {

void RunNegative(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "HLS": hue + A1, lightness + A2, saturation + A3 * 3600 div 999.
void RunTuneHLS(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "NATURALIZE_RGB", "NATURALIZE_CCD": filter A1, effect A2.
void RunNaturalizeRGB(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunNaturalizeCCD(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// The "Make digital camera pictures more natural" button: the CCD blend with filter 128
// and effect 52.
void RunNaturalizeCamera(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "RGBMAX", "RGBMIN": gray from the largest or smallest component.
void RunRGBMax(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunRGBMin(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "DEFOG": filter A1, effect A2.
void RunDefog(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunUnCook(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "UNCOOK_EX": uncook through the inverted luminance mask with gamma A1.
void RunUnCookMasked(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// Random noise with the amplitudes A1..A3 (red, green, blue), which go to Param1..Param3.
void RunRandomNoise(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// The red-eye rule inside A1 left, A2 top, A3 right, A4 bottom (exclusive).
void RunRedEye(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunZeroShift(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "LIMIT_RED" .. "LIMIT_ALL": the limits go through Param1..Param3 (low, middle, high).
template <int32_t Method>
void RunHardLimit(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// The map commands: "WHITEBALANCE" (shifts A1..A3), "MAP_RED" .. "MAP_BLU" and "MAP_SAT"
// (mean + A1, deviation + A2), "MAP_EQ" and "MAP_EQ_EX" (mean A1, deviation A2, A3
// percent of the picture as it was mixed back in).
void RunWhiteBalance(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
template <int32_t Mode>
void RunMapChannel(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunMapEqual(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "SATURATION": the saturation stretched from A1..A2; "GAMMA_SATURATION": its gamma A1.
void RunSaturationStretch(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunGammaSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "GAMMA", "GAMMA_SUPPRESS", "GAMMA_FILL", "BRIGHTNESS", "SHIFT", "CONTRAST": the tone
// table of the method (TintColours) with A1 red, A2 green, A3 blue.
template <int32_t Method>
void RunTint(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// The three dialog commands' rows, which no script names: A1 the dialog's method, A2..A4
// its three values.
void RunColourTemperature(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunColourSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void RunColourBalance(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
// "ARTIFACT": a JPEG round trip in memory at strength A1 (limited to 1..255). A failed
// encode or decode throws and leaves the bitmap as it was.
void RunArtifact(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env);
void AddArtifact(TBitmap& bitmap, int32_t strength);

}  // namespace kelvra
