// Per-pixel colour operations that are not plain tone tables: HLS tuning, the film-noir
// blend, defog, uncook, zero shift, negative, red-eye, random noise and the hard-limit
// remap. Each works in place on a 24-bit bitmap (std::invalid_argument otherwise).
#pragma once

#include <cstdint>
#include <random>

#include "enhance/correction_state.h"
#include "imaging/bitmap.h"

namespace kelvra {

// Shifts hue (wrapping once around 0..3600), lightness and saturation (limited to
// 0..3600) of every pixel.
void ColorTuneHLS(TBitmap& bitmap, int32_t dHue, int32_t dLightness, int32_t dSaturation);
// The Lab's saturation scale: 999 is a full-scale shift.
constexpr int32_t LabSaturationShift(int32_t v) { return v * 3600 / 999; }

// Blends every pixel towards a gray level chosen between two measures of it: filter
// (0..255) picks the level between the pixel's low and high measure, effect (0..255)
// how far the pixel moves (0 leaves it). ccd: the measures are the two gray rules,
// otherwise the smallest and the largest component.
void DoFilmNoir(TBitmap& bitmap, int32_t filter, int32_t effect, bool ccd);

// Raises the saturation of dark, dull pixels by effect and lowers all three channels by
// a common amount scaled by filter.
void DoDefog(TBitmap& bitmap, int32_t filter, int32_t effect);

// Darkens the lightness in proportion to the darkest component and averages with the
// pixel as it was.
void DoUnCook(TBitmap& bitmap);

// Uncook through the luminance mask, inverted, so the darkening lands in the shadows:
// the uncooked picture is blended into the picture as it was with the mask gamma.
// DuplicateBitmap is working space; the user's duplicate comes back.
void DoUnCookMasked(TBitmap& bitmap, TCorrectionState& state, int32_t gamma);

// Per channel (red, green, blue), minus the lowest level whose count exceeds 48, or 0.
struct TZeroShifts {
  int32_t Red = 0, Green = 0, Blue = 0;
};
TZeroShifts ZeroShifts(const THistograms& hist);
// Moves each channel down by its zero shift (fills the state's histograms and maps).
void DoZeroShift(TBitmap& bitmap, TCorrectionState& state);

// Every channel c becomes 255 - c.
void Negative(TBitmap& bitmap);

// Red-eye inside the rectangle (picture coordinates, top-down rows, right and bottom
// exclusive, clipped to the picture): a pixel whose red exceeds both green and blue by
// more than 8 takes the larger of them as red; then every red above 0 loses one level.
void RemoveRedEye(TBitmap& bitmap, int32_t left, int32_t top, int32_t right, int32_t bottom);

// A uniform number in [0, 1) from 24 bits of the generator, the same on every system.
inline double NoiseRandom(std::mt19937& rng) { return static_cast<double>(rng() >> 8) / 16777216.0; }
// Replaces pixels by dark random colours: a pixel is hit with probability
// max(amplitudes) / 255, and each channel becomes Trunc(Random * its amplitude).
void RandomNoise(TBitmap& bitmap, int32_t redAmplitude, int32_t greenAmplitude, int32_t blueAmplitude,
                 std::mt19937& rng);

// The hard-limit remap of Posterize: method 401 red, 402 green, 403 blue, anything else
// all three. Levels below low go to 0 and low..middle spread over 0..middle when
// middle - low > 3; levels above high go to 255 and middle..high spread over
// middle..255 when high - middle > 3. The second pass runs on the first one's maps, so
// the shadows go through their remap twice.
void DoHardLimit(TBitmap& bitmap, TToneMaps& maps, int32_t method, int32_t low, int32_t middle, int32_t high);

// The colour temperature passes, red, green and blue each with its own value: 100 gamma,
// 102 gamma on the negative (suppression), 104 gamma fill, 110 brightness, 113 shift,
// 120 contrast (tone tables built fresh), 170 HLS tuning (hue, lightness, saturation on the
// Lab's scale). False, and nothing changes, for any other method.
bool TintColours(TBitmap& bitmap, TToneMaps& maps, int32_t method, int32_t red, int32_t green, int32_t blue);

// The colour saturation passes: 135 the saturation stretched between v1 and v2, then its
// gamma v3 when not 100; 241 defog (v1, v2); 242 and 243 the film-noir blend (v1, v2) on
// the RGB or CCD measures; 244 true gray; 246 the RGB blend (v1, 255); 414 the saturation
// normalised to mean v1 and deviation v2. False, and nothing changes, for any other method.
bool AdjustSaturation(TBitmap& bitmap, TCorrectionState& state, int32_t method, int32_t v1, int32_t v2, int32_t v3);

// The colour balance passes: 160 each channel's mean moved by its value (spread kept);
// 429 red, green and blue to the means v1, v2, v3 (spread kept), leaving in Param1..Param3
// each target minus the channel's mean before; any other method all channels to mean v1
// and deviation v2, with v3 percent of the picture as it was mixed back in when v3 is
// not 0 (DuplicateBitmap is the working space then).
void BalanceColours(TBitmap& bitmap, TCorrectionState& state, int32_t method, int32_t v1, int32_t v2, int32_t v3);

}  // namespace kelvra
