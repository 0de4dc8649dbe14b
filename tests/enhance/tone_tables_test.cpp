/*
 * Checks three groups of code. First, the tone-map builders, which fill 256-entry red, green and
 * blue maps, or the gain maps, from a parameter and a channel number. Second, the passes that run
 * a 24-bit bitmap through those maps: directly, on its negative, or on its HLS lightness or
 * saturation. Third, the HLS conversions and DoGamma, which turns palette pictures into 24-bit
 * ones and applies a blended gamma. Most tests start from identity or inverted maps, so an entry a
 * call rewrote is easy to tell from one it left alone. Channel 0 selects red, 1 selects green and
 * any other value selects blue. Several builders also set entry 0 of every map to 0.
 */
#include "enhance/tone_tables.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "enhance/hls.h"
#include "tone_test_support.h"

namespace kelvra {
namespace {

using TBuilder = std::function<void(TToneMaps&)>;

// The two maps that were not selected must stay at the identity. This shows that 7 and -1 both
// fall through to the blue map.
TEST(ToneMaps, ChannelNumberSelectsTheMap) {
  struct Case {
    int32_t ch;
    // The map member that the shift is expected to write for this channel.
    TToneMap TToneMaps::*filled;
  };
  for (const Case& c : std::vector<Case>{{0, &TToneMaps::RedMap},
                                         {1, &TToneMaps::GreenMap},
                                         {2, &TToneMaps::BlueMap},
                                         {7, &TToneMaps::BlueMap},
                                         {-1, &TToneMaps::BlueMap}}) {
    TToneMaps maps = IdentityMaps();
    SetShiftLUT(maps, 10, c.ch);
    for (TToneMap TToneMaps::*m : {&TToneMaps::RedMap, &TToneMaps::GreenMap, &TToneMaps::BlueMap})
      EXPECT_EQ((maps.*m)[100], m == c.filled ? 110 : 100) << "channel " << c.ch;
  }
}

// Builders that leave every entry but 0 as it is, from maps that are not the identity:
// entry 0 of all three maps becomes 0, the rest of the other maps is left alone.
TEST(ToneMaps, IdentityBuildersZeroEntryZeroOfEveryMap) {
  // Each builder gets the parameter that makes it the identity, and it targets green.
  const std::vector<std::pair<std::string, TBuilder>> cases = {
      {"gamma 100", [](TToneMaps& m) { SetGammaLUT(m, 100, 1, false); }},
      {"gamma 100 blended", [](TToneMaps& m) { SetGammaLUT(m, 100, 1, true); }},
      {"brightness 0", [](TToneMaps& m) { SetBrightLUT(m, 0, 1); }},
      {"shift 0", [](TToneMaps& m) { SetShiftLUT(m, 0, 1); }},
      {"contrast 0", [](TToneMaps& m) { SetContrastLUT(m, 0, 1); }},
      {"gamma contrast 256", [](TToneMaps& m) { SetGammaContrastLUT(m, 256, 1); }},
  };
  for (const auto& [name, build] : cases) {
    TToneMaps maps = InvertedMaps();
    build(maps);
    // Every green entry must be back to i, including all the entries the inverted maps held at 255
    // - i.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(maps.GreenMap[i], i) << name << " entry " << i;
    EXPECT_EQ(maps.RedMap[0], 0) << name;
    EXPECT_EQ(maps.BlueMap[0], 0) << name;
    EXPECT_EQ(maps.RedMap[1], 254) << name;
    EXPECT_EQ(maps.BlueMap[255], 0) << name;
  }
}

// Entries of the blue map after one builder on identity maps, worked out by hand from the
// formulas (Round halves to even, div truncates towards zero).
TEST(ToneMaps, BuilderEntries) {
  struct Case {
    std::string name;
    TBuilder build;
    std::vector<std::pair<int, int>> entries;  // index, value
  };
  // Worked examples. Gamma 200 plain matches 255 * sqrt(64 / 255) = 127.7, so 128. Suppress
  // 50..200 gives 50 + 51 * 150 / 255 = 80 for entry 51. Stretch 50..100 gives (75 - 50) * 255 /
  // 50 = 127.5, rounded to even 128. Low remap 3..5 gives (4 - 3) * 5 / 2 = 2.5, rounded to even
  // 2.
  const std::vector<Case> cases = {
      // Gamma 0 works as 0.01 and always blends: close to i² / 255.
      {"gamma 0", [](TToneMaps& m) { SetGammaLUT(m, 0, 2, false); },
       {{0, 0}, {1, 1}, {64, 17}, {128, 65}, {255, 255}}},
      {"gamma 200 plain", [](TToneMaps& m) { SetGammaLUT(m, 200, 2, false); }, {{64, 128}, {255, 255}}},
      {"gamma 200 blended", [](TToneMaps& m) { SetGammaLUT(m, 200, 2, true); },
       {{50, 100}, {64, 111}, {100, 136}, {200, 205}}},
      {"gamma 50 blends without the flag", [](TToneMaps& m) { SetGammaLUT(m, 50, 2, false); }, {{64, 29}}},
      {"brightness 255 doubles", [](TToneMaps& m) { SetBrightLUT(m, 255, 2); },
       {{100, 200}, {127, 254}, {128, 255}, {255, 255}}},
      {"brightness -255 is black", [](TToneMaps& m) { SetBrightLUT(m, -255, 2); }, {{1, 0}, {200, 0}, {255, 0}}},
      {"brightness -128", [](TToneMaps& m) { SetBrightLUT(m, -128, 2); }, {{1, 0}, {2, 1}, {255, 127}}},
      {"shift -10", [](TToneMaps& m) { SetShiftLUT(m, -10, 2); }, {{5, 0}, {100, 90}, {255, 245}}},
      {"shift 10", [](TToneMaps& m) { SetShiftLUT(m, 10, 2); }, {{0, 0}, {1, 11}, {250, 255}}},
      {"shift by the largest offset", [](TToneMaps& m) { SetShiftLUT(m, INT32_MAX, 2); }, {{0, 0}, {1, 255}}},
      {"contrast -254 (k 126)", [](TToneMaps& m) { SetContrastLUT(m, -254, 2); },
       {{0, 0}, {1, 126}, {127, 127}, {128, 128}, {255, 129}}},
      {"contrast -128 (k 63)", [](TToneMaps& m) { SetContrastLUT(m, -128, 2); },
       {{1, 64}, {200, 164}, {255, 192}}},
      {"contrast -600 meets in the middle", [](TToneMaps& m) { SetContrastLUT(m, -600, 2); },
       {{1, 128}, {126, 128}, {127, 127}, {255, 128}}},
      {"contrast 127", [](TToneMaps& m) { SetContrastLUT(m, 127, 2); },
       {{63, 0}, {64, 1}, {100, 73}, {127, 127}, {128, 128}, {191, 254}, {192, 255}}},
      {"gamma contrast 512", [](TToneMaps& m) { SetGammaContrastLUT(m, 512, 2); },
       {{0, 0}, {64, 17}, {127, 113}, {128, 142}, {191, 238}, {255, 255}}},
      // The last step of the S-curve writes entry 0 of the selected map.
      {"gamma contrast 0", [](TToneMaps& m) { SetGammaContrastLUT(m, 0, 2); }, {{0, 63}, {255, 192}}},
      {"supress 50..200", [](TToneMaps& m) { SetSupressLUT(m, 50, 200, 2); },
       {{0, 50}, {1, 51}, {17, 60}, {51, 80}, {255, 200}}},
      {"supress 255..0 inverts", [](TToneMaps& m) { SetSupressLUT(m, 255, 0, 2); }, {{0, 255}, {100, 155}, {255, 0}}},
      {"supress beyond the byte range", [](TToneMaps& m) { SetSupressLUT(m, -10, 300, 2); },
       {{0, 0}, {128, 146}, {255, 255}}},
      {"stretch 50..100", [](TToneMaps& m) { SetStretchLUT(m, 50, 100, 2); },
       {{0, 0}, {50, 0}, {51, 5}, {75, 128}, {99, 250}, {100, 255}, {255, 255}}},
      {"stretch 50..50 is a threshold", [](TToneMaps& m) { SetStretchLUT(m, 50, 50, 2); },
       {{0, 0}, {49, 0}, {50, 255}, {255, 255}}},
      {"stretch with high below low", [](TToneMaps& m) { SetStretchLUT(m, 100, 50, 2); },
       {{49, 0}, {50, 255}, {100, 255}}},
      {"stretch -10..300 skips the outside", [](TToneMaps& m) { SetStretchLUT(m, -10, 300, 2); },
       {{0, 8}, {255, 218}}},
      {"low remap 50..100", [](TToneMaps& m) { SetLoRemap(m, 50, 100, 2); },
       {{0, 0}, {50, 0}, {75, 50}, {99, 98}, {100, 100}, {200, 200}}},
      {"low remap 3..5 rounds halves to even", [](TToneMaps& m) { SetLoRemap(m, 3, 5, 2); },
       {{3, 0}, {4, 2}, {5, 5}}},
      {"high remap 200, 50", [](TToneMaps& m) { SetHiRemap(m, 200, 50, 2); },
       {{49, 49}, {50, 50}, {51, 51}, {125, 152}, {199, 254}, {200, 255}}},
      {"high remap with the bounds swapped", [](TToneMaps& m) { SetHiRemap(m, 50, 200, 2); },
       {{49, 49}, {50, 255}, {125, 255}, {255, 255}}},
      {"equaliser up", [](TToneMaps& m) { SetEqLUT(m, 128, 64, 40, 2); },
       {{0, 0}, {64, 64}, {96, 116}, {128, 170}, {192, 192}, {200, 200}}},
      {"equaliser down", [](TToneMaps& m) { SetEqLUT(m, 128, 64, -40, 2); }, {{96, 76}, {128, 86}}},
      {"equaliser reaching below 0", [](TToneMaps& m) { SetEqLUT(m, 10, 30, 200, 2); },
       {{0, 155}, {10, 217}, {40, 40}}},
      {"equaliser of zero width", [](TToneMaps& m) { SetEqLUT(m, 128, 0, 40, 2); }, {{127, 127}, {128, 128}}},
  };
  for (const Case& c : cases) {
    // Each case starts from fresh identity maps, so every expected value depends on its own
    // builder alone. High remap 200, 50 sends 125 to 50 + 75 * 205 / 150 = 152.5, rounded to even
    // 152. Stretch -10..300 sends 0 to 10 * 255 / 310 = 8.2, so 8.
    TToneMaps maps = IdentityMaps();
    c.build(maps);
    for (const auto& [index, value] : c.entries)
      EXPECT_EQ(maps.BlueMap[index], value) << c.name << " entry " << index;
  }
}

// The identity builders above zero entry 0 of every map. A full contrast reduction instead leaves
// entry 0 of the other maps at its inverted 255.
TEST(ToneMaps, FullContrastReductionFillsTheWholeMap) {
  TToneMaps maps = InvertedMaps();
  SetContrastLUT(maps, -255, 0);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(maps.RedMap[i], 127) << i;
  EXPECT_EQ(maps.GreenMap[0], 255) << "ends before touching entry 0 of the other maps";
  EXPECT_EQ(maps.BlueMap[0], 255);
}

TEST(ToneMaps, GammaContrastIsSymmetricAboutTheMiddle) {
  for (int32_t a : {0, 128, 300, 512, 1024}) {
    TToneMaps maps = IdentityMaps();
    SetGammaContrastLUT(maps, a, 1);
    // Checks map[128 - i] = 255 - map[127 + i]. For a = 512, entry 128 is 142 and entry 127 is 255
    // - 142 = 113.
    for (int i = 1; i <= 128; ++i)
      ASSERT_EQ(maps.GreenMap[128 - i], 255 - maps.GreenMap[i + 127]) << "a " << a << " i " << i;
  }
}

TEST(ToneMaps, NegativeGammasEndAtWhite) {
  // A negative gamma sends the curves towards infinity; the entries end at 255.
  for (int32_t a : {-1, -100}) {
    TToneMaps maps = IdentityMaps();
    // Each builder writes a different map: gamma writes red, mid tone writes green and gamma
    // contrast writes blue. The three calls therefore cannot overwrite one another's results.
    SetGammaLUT(maps, a, 0, false);
    SetMidToneLUT(maps, a);
    SetGammaContrastLUT(maps, a, 2);
    EXPECT_EQ(maps.RedMap[1], 255) << a;
    EXPECT_EQ(maps.RedMap[128], 255) << a;
    EXPECT_EQ(maps.GreenMap[1], 255) << a;
    EXPECT_EQ(maps.BlueMap[128], 255) << a;
    // The negative S-curve puts entry 127 at 0 and entry 128 at 255, so it splits the range at the
    // middle.
    EXPECT_EQ(maps.BlueMap[127], 0) << a;
  }
}

// Strength 0 resets all three maps to the identity, even though channel 1 selects only green.
TEST(ToneMaps, EqualiserOfStrengthZeroResetsAllThreeMaps) {
  TToneMaps maps = InvertedMaps();
  SetEqLUT(maps, 128, 64, 0, 1);
  for (int i = 0; i < 256; ++i) {
    ASSERT_EQ(maps.RedMap[i], i);
    ASSERT_EQ(maps.GreenMap[i], i);
    ASSERT_EQ(maps.BlueMap[i], i);
  }
}

TEST(ToneMaps, EqualiserTouchesOnlyTheSelectedMap) {
  TToneMaps maps = InvertedMaps();
  SetEqLUT(maps, 128, 64, 40, 0);
  EXPECT_EQ(maps.RedMap[128], 170);
  EXPECT_EQ(maps.RedMap[10], 10) << "cleared first, so outside the bump it is the identity";
  // The maps that were not selected keep every inverted value, entry 0 included.
  EXPECT_EQ(maps.GreenMap[0], 255);
  EXPECT_EQ(maps.BlueMap[128], 127);
}

// Mid tone takes no channel number. The expectations show it rewrites only green entries 0..127.
TEST(ToneMaps, MidToneFillsTheLowerHalfOfGreenOnly) {
  TToneMaps maps = InvertedMaps();
  SetMidToneLUT(maps, 200);
  EXPECT_EQ(maps.GreenMap[0], 0);
  EXPECT_EQ(maps.GreenMap[1], 11);
  EXPECT_EQ(maps.GreenMap[64], 90);
  EXPECT_EQ(maps.GreenMap[127], 127);
  EXPECT_EQ(maps.GreenMap[128], 127) << "upper half untouched";
  EXPECT_EQ(maps.RedMap[0], 255);
  EXPECT_EQ(maps.BlueMap[0], 255);
}

// The gain maps are seeded with 7 so that entries a builder leaves alone stand out.
TEST(ToneMaps, BrightnessGainFillsOnlyTheGainMaps) {
  TToneMaps maps = InvertedMaps();
  maps.RedGainMap.fill(7);
  maps.BlueGainMap.fill(7);
  SetBrightLUTex(maps, -63, 1);  // k = 50: half the value, halves to even
  // With k = 50 each entry is i * 50 / 100 rounded half to even. So 3 gives 1.5, then 2; 5 gives
  // 2.5, then 2; and 7 gives 3.5, then 4.
  EXPECT_EQ(maps.GreenGainMap[3], 2);
  EXPECT_EQ(maps.GreenGainMap[5], 2);
  EXPECT_EQ(maps.GreenGainMap[7], 4);
  EXPECT_EQ(maps.GreenGainMap[255], 128);
  // Only entry 0 of the gain maps that were not selected is set to 0. Their other entries stay at
  // 7.
  EXPECT_EQ(maps.RedGainMap[0], 0);
  EXPECT_EQ(maps.BlueGainMap[0], 0);
  EXPECT_EQ(maps.RedGainMap[1], 7);
  EXPECT_EQ(maps.GreenMap[0], 255) << "channel maps untouched";

  // Brightness 127 doubles each entry, so 100 becomes 200 and 200 is limited to 255.
  SetBrightLUTex(maps, 127, 0);
  EXPECT_EQ(maps.RedGainMap[100], 200);
  EXPECT_EQ(maps.RedGainMap[200], 255);
  SetBrightLUTex(maps, 5000, 0);
  EXPECT_EQ(maps.RedGainMap[6], 242);  // k = 4037
  EXPECT_EQ(maps.RedGainMap[7], 255) << "gain entries never exceed 255";
  SetBrightLUTex(maps, -5000, 0);
  EXPECT_EQ(maps.RedGainMap[255], 0);
}

// Passes.

// Maps with simple rules per channel, to check every pixel went through its own map.
TToneMaps DistinctMaps() {
  TToneMaps maps;
  for (int i = 0; i < 256; ++i) {
    maps.RedMap[i] = static_cast<uint8_t>(std::min(255, i + 10));
    maps.GreenMap[i] = static_cast<uint8_t>(255 - i);
    maps.BlueMap[i] = static_cast<uint8_t>(i / 2);
  }
  return maps;
}

// Each row's bytes from 3w up to the stride are set to 0xAB. They must come back unchanged, which
// shows the pass stops at each row's last pixel.
TEST(TonePasses, ColorFilterMapsEveryPixelAndLeavesThePadding) {
  const TToneMaps maps = DistinctMaps();
  for (auto [w, h] : std::vector<std::pair<int32_t, int32_t>>{{1, 3}, {3, 2}, {5, 1}, {2, 2}}) {
    TBitmap b;
    b.SetSize(w, h);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) PutPixel(b, x, y, {40 * x + y, 200 - 10 * y, 250 - x});
    const size_t padding = b.Store().Stride - 3 * static_cast<size_t>(w);
    for (int32_t y = 0; y < h; ++y)
      for (size_t k = 0; k < padding; ++k) b.ScanLine(y)[3 * w + k] = 0xAB;
    ColorFilterBitmap(b, maps);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        // Red gets 10 added up to 255, green becomes 255 - g, and blue is halved with integer
        // division.
        const TRgb want{std::min(255, 40 * x + y + 10), 255 - (200 - 10 * y), (250 - x) / 2};
        EXPECT_EQ(GetPixel(b, x, y), want) << w << "x" << h << " pixel " << x << "," << y;
      }
      for (size_t k = 0; k < padding; ++k) EXPECT_EQ(b.ScanLine(y)[3 * w + k], 0xAB);
    }
  }
}

TEST(TonePasses, NegColorFilterRunsTheMapsOnTheNegative) {
  TToneMaps maps = IdentityMaps();
  SetShiftLUT(maps, -20, 0);  // darkens red, so on the negative it lightens
  TBitmap b;
  MakeRow(b, {{0, 0, 0}, {100, 100, 100}, {250, 250, 250}, {255, 1, 254}});
  NegColorFilterBitmap(b, maps);
  // The pass inverts, maps and inverts back. Red 0 becomes 255, the shift gives 235, and inverting
  // again yields 20.
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{20, 0, 0}));
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{120, 100, 100}));
  EXPECT_EQ(GetPixel(b, 2, 0), (TRgb{255, 250, 250}));
  // Entry 0 of every map is 0 after the shift, so a channel at 255 stays 255.
  EXPECT_EQ(GetPixel(b, 3, 0), (TRgb{255, 1, 254}));
}

TEST(TonePasses, LuminanceFilterCurvesTheLightness) {
  TBitmap b;
  MakeRow(b, {{200, 100, 50}, {128, 128, 128}});
  TToneMaps maps = IdentityMaps();
  LuminanceFilterBitmap(b, maps);
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{200, 100, 50})) << "identity survives the integer scale";
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{126, 126, 126})) << "gray loses in both truncations";

  MakeRow(b, {{200, 100, 50}});
  maps.GreenMap[125] = 63;  // lightness 1765 -> index 125 -> 889
  // Red and blue maps are zeroed, yet the pixel does not come out black, so only the green map
  // shapes the lightness here.
  maps.RedMap.fill(0);
  maps.BlueMap.fill(0);
  LuminanceFilterBitmap(b, maps);
  // The new lightness of 889 is about half of 1765, and each channel comes out about half as well:
  // 200 becomes 101, 100 becomes 50 and 50 becomes 25.
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{101, 50, 25}));
}

TEST(TonePasses, SaturationFilterUsesGreenThenBlue) {
  TBitmap b;
  MakeRow(b, {{200, 100, 50}, {90, 90, 90}});
  TToneMaps maps = IdentityMaps();
  maps.GreenMap[153] = 10;  // saturation 2160 -> index 153
  maps.BlueMap[10] = 0;
  SaturationFilterBitmap(b, maps);
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{125, 125, 125})) << "saturation 0 keeps the lightness";
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{90, 90, 90}));
}

TEST(TonePasses, RefuseBitmapsThatAreNotTwentyFourBits) {
  TBitmap b;
  b.SetPixelFormat(pf8bit);
  b.SetSize(2, 2);
  const TToneMaps maps = IdentityMaps();
  EXPECT_THROW(ColorFilterBitmap(b, maps), std::invalid_argument);
  EXPECT_THROW(LuminanceFilterBitmap(b, maps), std::invalid_argument);
  TBitmap empty;
  empty.SetPixelFormat(pf8bit);
  EXPECT_NO_THROW(ColorFilterBitmap(empty, maps)) << "no pixels, nothing to refuse";
}

// HLS conversions, worked by hand.
TEST(Hls, ConversionsOfKnownColours) {
  struct Case {
    TRgb rgb;
    int32_t h, l, s;
    TRgb back;
  };
  // Lightness and saturation reach 3600 at full value, and a grey with saturation 0 gets hue 2400.
  // Mid grey 128 has lightness 128 * 3600 / 255 = 1807. It returns as 127, because 1807 * 255 /
  // 3600 = 127.99 is truncated.
  const std::vector<Case> cases = {
      {{0, 0, 0}, 2400, 0, 0, {0, 0, 0}},
      {{255, 255, 255}, 2400, 3600, 0, {255, 255, 255}},
      {{128, 128, 128}, 2400, 1807, 0, {127, 127, 127}},
      {{255, 0, 0}, 0, 1800, 3600, {255, 0, 0}},
      {{0, 255, 0}, 1200, 1800, 3600, {0, 255, 0}},
      {{0, 0, 255}, 2400, 1800, 3600, {0, 0, 255}},
      {{255, 255, 0}, 600, 1800, 3600, {255, 255, 0}},
      {{200, 100, 50}, 200, 1765, 2160, {200, 100, 50}},
      {{255, 200, 200}, 0, 3212, 3600, {255, 200, 200}},  // lightness above the middle
      {{255, 0, 128}, 3299, 1800, 3600, {255, 0, 128}},   // negative hue wraps
  };
  for (const Case& c : cases) {
    // The outputs start at -1, so a value the conversion never writes is caught.
    int32_t h = -1, l = -1, s = -1;
    RGBToHLS(c.rgb.R, c.rgb.G, c.rgb.B, h, l, s);
    EXPECT_EQ(h, c.h) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
    EXPECT_EQ(l, c.l) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
    EXPECT_EQ(s, c.s) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
    TRgb back;
    HLSToRGB(h, l, s, back.R, back.G, back.B);
    EXPECT_EQ(back, c.back) << c.rgb.R << "," << c.rgb.G << "," << c.rgb.B;
  }
}

TEST(Hls, LightnessAloneAndGrayLevel) {
  int32_t h = -1, l = -1, s = -1;
  // Only lightness is computed, giving the same 1765 as the full conversion. Hue and saturation
  // are set to 0.
  RGBToLightness(200, 100, 50, h, l, s);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(l, 1765);
  EXPECT_EQ(s, 0);
  // Gray level is 30 R + 60 G + 10 B div 100. Pure red gives 7650 div 100 = 76, and white gives
  // exactly 255.
  EXPECT_EQ(GrayLevel(200, 100, 50), 125);
  EXPECT_EQ(GrayLevel(255, 0, 0), 76);
  EXPECT_EQ(GrayLevel(255, 255, 255), 255);
}

// View gamma.
TEST(ViewGamma, OnlyOneBitPicturesAreLeftAlone) {
  struct Case {
    TPixelFormat format;
    bool applied;
  };
  // Only 1-bit pictures are refused. The 4-bit and 8-bit palette pictures are expected back as
  // 24-bit ones.
  for (const Case& c : std::vector<Case>{{pf1bit, false}, {pf4bit, true}, {pf8bit, true}, {pf24bit, true}}) {
    TBitmap b;
    b.SetPixelFormat(c.format);
    b.SetSize(2, 1);
    if (c.format == pf24bit) {
      PutPixel(b, 0, 0, {200, 100, 50});
    } else {
      // Palette entry 0 holds blue 50, green 100, red 200, and entry 1 is black.
      b.SetPalette({TRGBQuad{50, 100, 200, 0}, TRGBQuad{0, 0, 0, 0}});
      b.ScanLine(0)[0] = 0;  // pixel 0 entry 0, pixel 1 entry 1 where the depth allows it
      if (c.format == pf8bit) b.ScanLine(0)[1] = 1;
      // In 4 bits, 0x01 puts entry 0 in the high nibble for pixel 0 and entry 1 in the low nibble
      // for pixel 1.
      if (c.format == pf4bit) b.ScanLine(0)[0] = 0x01;
      if (c.format == pf1bit) b.ScanLine(0)[0] = 0x40;
    }
    const std::vector<uint8_t> before = b.Store().Data;
    // Inverted maps show whether DoGamma rebuilt them. A refused picture must leave red entry 0 at
    // 255.
    TToneMaps maps = InvertedMaps();
    EXPECT_EQ(DoGamma(b, 200, maps), c.applied) << PixelFormatBits(c.format);
    if (!c.applied) {
      EXPECT_EQ(b.PixelFormat(), c.format);
      EXPECT_EQ(b.Store().Data, before);
      EXPECT_EQ(maps.RedMap[0], 255) << "maps untouched";
      continue;
    }
    ASSERT_EQ(b.PixelFormat(), pf24bit) << PixelFormatBits(c.format);
    // Blended gamma 2: 200 -> 205, 100 -> 136, 50 -> 100 (unblended 200 would give 226).
    EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{205, 136, 100})) << PixelFormatBits(c.format);
    EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{0, 0, 0})) << PixelFormatBits(c.format);
    // After the call the maps hold the blended gamma curve, the same value that gamma 200 blended
    // gives for entry 100.
    EXPECT_EQ(maps.GreenMap[100], 136);
  }
}

TEST(ViewGamma, OneHundredChangesNothingButTheMaps) {
  TBitmap b;
  MakeRow(b, {{200, 100, 50}, {0, 1, 255}});
  TToneMaps maps = InvertedMaps();
  // Gamma 100 still rebuilds the maps, this time as the identity. The pixels come back unchanged,
  // and blue entries 0 and 1 lose their inverted values.
  EXPECT_TRUE(DoGamma(b, 100, maps));
  EXPECT_EQ(GetPixel(b, 0, 0), (TRgb{200, 100, 50}));
  EXPECT_EQ(GetPixel(b, 1, 0), (TRgb{0, 1, 255}));
  EXPECT_EQ(maps.BlueMap[0], 0);
  EXPECT_EQ(maps.BlueMap[1], 1);
}

}  // namespace
}  // namespace kelvra
