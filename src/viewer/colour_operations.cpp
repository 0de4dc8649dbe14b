/*
 * Adapts the operation table's colour rows to the enhance routines: each run function picks its
 * arguments out of A1..A4 and calls one routine on the bitmap. Rows that need the document's
 * correction state reach it through State, which throws when the environment carries none. Some
 * rows copy their arguments into the state's Param1..Param3 registers before the call, so the
 * state keeps the last values used. Template rows fix a method or mode number at compile time, and
 * the explicit instantiations make those variants linkable from other files. AddArtifact degrades
 * a picture by a JPEG encode and decode in memory.
 */
#include "viewer/colour_operations.h"

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include "enhance/auto_levels.h"
#include "enhance/colour_adjust.h"
#include "enhance/tone_tables.h"
#include "imaging/jpeg/jpeg_image.h"
#include "viewer/correction_operations.h"

namespace kelvra {

namespace {

// Forwards to CorrectionState, so every row that calls this throws std::logic_error when the
// environment has no correction state.
TCorrectionState& State(const TOperationEnv& env) { return CorrectionState(env); }

}  // namespace

void RunNegative(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { Negative(b); }
void RunTuneHLS(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  ColorTuneHLS(b, a[0], a[1], LabSaturationShift(a[2]));
}
void RunNaturalizeRGB(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { DoFilmNoir(b, a[0], a[1], false); }
void RunNaturalizeCCD(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { DoFilmNoir(b, a[0], a[1], true); }
void RunNaturalizeCamera(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { DoFilmNoir(b, 128, 52, true); }
// Both rows reuse the RGB blend of DoFilmNoir with fixed values: the effect is 255 in each, and
// only the filter differs (255 here, 0 in RunRGBMin).
void RunRGBMax(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { DoFilmNoir(b, 255, 255, false); }
void RunRGBMin(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { DoFilmNoir(b, 0, 255, false); }
void RunDefog(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { DoDefog(b, a[0], a[1]); }
void RunUnCook(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { DoUnCook(b); }
void RunUnCookMasked(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  DoUnCookMasked(b, State(env), a[0]);
}
void RunRandomNoise(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  TCorrectionState& s = State(env);
  // The amplitudes are stored in the shared registers first, and RandomNoise is then given the
  // registers rather than the raw arguments, so the state keeps the last amplitudes after the
  // call.
  s.Param1 = a[0];
  s.Param2 = a[1];
  s.Param3 = a[2];
  RandomNoise(b, s.Param1, s.Param2, s.Param3, s.Noise);
}
void RunRedEye(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { RemoveRedEye(b, a[0], a[1], a[2], a[3]); }
void RunZeroShift(TBitmap& b, const TOperationArgs&, const TOperationEnv& env) { DoZeroShift(b, State(env)); }

// The method number is a template argument, so the variants differ only in the constant passed to
// DoHardLimit; the limits go through Param1..Param3 as in RunRandomNoise.
template <int32_t Method>
void RunHardLimit(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  TCorrectionState& s = State(env);
  s.Param1 = a[0];
  s.Param2 = a[1];
  s.Param3 = a[2];
  DoHardLimit(b, s.Maps, Method, s.Param1, s.Param2, s.Param3);
}
// The template is defined only in this file, so these explicit instantiations are the only
// variants other files can link against; a new method number needs a line here.
template void RunHardLimit<400>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunHardLimit<401>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunHardLimit<402>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunHardLimit<403>(TBitmap&, const TOperationArgs&, const TOperationEnv&);

void RunWhiteBalance(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  DoWhiteBalanceShift(b, State(env), a[0], a[1], a[2]);
}
template <int32_t Mode>
void RunMapChannel(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  DoMapChannel(b, State(env), Mode, a[0], a[1]);
}
template void RunMapChannel<nmRed>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunMapChannel<nmGreen>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunMapChannel<nmBlue>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunMapChannel<nmSat>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
void RunMapEqual(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  DoMapEqual(b, State(env), a[0], a[1], a[2]);
}
void RunSaturationStretch(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // The shared tone maps are rebuilt on each call, with the stretch first and then the gamma,
  // before the filter reads them; whatever an earlier operation left in them is overwritten.
  TToneMaps& maps = State(env).Maps;
  SetStretchLUT(maps, a[0], a[1], 1);
  SetGammaLUT(maps, 100, 2, false);
  SaturationFilterBitmap(b, maps);
}
void RunGammaSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  TToneMaps& maps = State(env).Maps;
  // A stretch over the full 0..255 range, so only the gamma A1 shapes the saturation.
  SetStretchLUT(maps, 0, 255, 1);
  SetGammaLUT(maps, a[0], 2, false);
  SaturationFilterBitmap(b, maps);
}

template <int32_t Method>
void RunTint(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  TintColours(b, State(env).Maps, Method, a[0], a[1], a[2]);
}
// As with RunHardLimit, only these method numbers can be linked from other files.
template void RunTint<100>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunTint<102>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunTint<104>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunTint<110>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunTint<113>(TBitmap&, const TOperationArgs&, const TOperationEnv&);
template void RunTint<120>(TBitmap&, const TOperationArgs&, const TOperationEnv&);

void RunColourTemperature(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // Unlike RunTint, the method comes from A1 at run time and the three values from A2..A4.
  TintColours(b, State(env).Maps, a[0], a[1], a[2], a[3]);
}
void RunColourSaturation(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  AdjustSaturation(b, State(env), a[0], a[1], a[2], a[3]);
}
void RunColourBalance(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  BalanceColours(b, State(env), a[0], a[1], a[2], a[3]);
}

void AddArtifact(TBitmap& bitmap, int32_t strength) {
  // Keeps the strength in 1..255: for example 0 becomes 1 and 300 becomes 255.
  strength = std::clamp(strength, 1, 255);
  TJPEGImage jpeg;
  jpeg.Grayscale = false;
  jpeg.PixelFormat8 = false;
  // The encoder reads the picture where it lies; it comes back untouched on failure.
  std::swap(jpeg.SourceBitmap(), bitmap);
  TBitmap decoded;
  try {
    // Running the check inside the try means an empty result or a failed decode takes the same
    // restoring path as an exception thrown by the encoder.
    jpeg.EncodeBitmap(false, true, 0, strength, true);
    if (jpeg.Data().empty() || !jpeg.DecodeToBitmap(decoded)) throw std::runtime_error("no picture came back");
  } catch (const std::exception& e) {
    // Swapping back returns the caller's picture before the error goes on, so the bitmap is as it
    // was.
    std::swap(jpeg.SourceBitmap(), bitmap);
    throw std::runtime_error(std::string("Could not add artifacts: ") + e.what());
  }
  // The bitmap is replaced only after both the encode and the decode have succeeded.
  bitmap = std::move(decoded);
}

void RunArtifact(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { AddArtifact(b, a[0]); }

}  // namespace kelvra
