// The point passes run in bands across the cores, with table lookups 64 bytes at a time
// and divisions by reciprocals. They must give exactly the bytes of the plain per-pixel
// formulas, on every colour and every row length.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "enhance/hls.h"
#include "enhance/hls_rows.h"
#include "enhance/row_map.h"
#include "enhance/tone_tables.h"
#include "imaging/bitmap.h"

namespace kelvra {
namespace {

// RGB to HLS with plain integer divisions: the conversion as first written.
void DividingRGBToHLS(int32_t r, int32_t g, int32_t b, int32_t& h, int32_t& l, int32_t& s) {
  const int32_t mx = std::max({r, g, b});
  const int32_t mn = std::min({r, g, b});
  // Lightness is on a 0..3600 scale and rounded by adding half of 510 before dividing: {255, 0, 0}
  // gives (918000 + 255) / 510 = 1800.
  l = ((mx + mn) * 3600 + 255) / 510;
  if (mx == mn) {
    s = 0;
    // Equal components take saturation 0 and the fixed kGrayHue, which also keeps the divisions by
    // d below from running on zero.
    h = kGrayHue;
    return;
  }
  const int32_t d = mx - mn;
  // Saturation divides the spread by max + min in the dark half and by 510 − max − min in the
  // light half, each rounded by half its divisor.
  s = l <= 1800 ? (d * 3600 + (mx + mn) / 2) / (mx + mn) : (d * 3600 + (510 - mx - mn) / 2) / (510 - mx - mn);
  // Each component's distance from the max, in units where 600 is one sixth of the circle,
  // rounded.
  const int32_t rd = ((mx - r) * 600 + d / 2) / d;
  const int32_t gd = ((mx - g) * 600 + d / 2) / d;
  const int32_t bd = ((mx - b) * 600 + d / 2) / d;
  // The sector starts at 0, 1200 or 2400 by the largest component; red wins a tie with green, and
  // green wins a tie with blue.
  h = r == mx ? bd - gd : g == mx ? 1200 + rd - bd : 2400 + gd - rd;
  if (h < 0) h += 3600;
  // Wraps back into 0..3600; exactly 3600 is kept.
  if (h > 3600) h -= 3600;
}

TEST(FastPasses, HlsOfEveryColourEqualsTheDividingConversion) {
  // The loops cover all 16,777,216 colours; only the first five mismatches are reported, so one
  // fault does not flood the log.
  int32_t mismatches = 0;
  for (int32_t r = 0; r < 256; ++r)
    for (int32_t g = 0; g < 256; ++g)
      for (int32_t b = 0; b < 256; ++b) {
        int32_t h, l, s, h0, l0, s0;
        RGBToHLS(r, g, b, h, l, s);
        DividingRGBToHLS(r, g, b, h0, l0, s0);
        if (h != h0 || l != l0 || s != s0) {
          if (++mismatches <= 5) ADD_FAILURE() << r << "," << g << "," << b;
        }
      }
  EXPECT_EQ(mismatches, 0);
}

// Every colour through both HLS passes, with tables that send values to both ends of
// the scale, against the per-pixel conversions.
TEST(FastPasses, HlsPassesOfEveryColourEqualThePerPixelConversions) {
  // All 2^24 colours sit as one row of 3-byte pixels, with the low byte of c in byte 0, which the
  // reference below reads as blue.
  std::vector<uint8_t> colours(size_t{3} << 24);
  for (size_t c = 0; c < (size_t{1} << 24); ++c) {
    colours[3 * c] = static_cast<uint8_t>(c);
    colours[3 * c + 1] = static_cast<uint8_t>(c >> 8);
    colours[3 * c + 2] = static_cast<uint8_t>(c >> 16);
  }
  std::array<int32_t, 256> table{};
  // The table scatters indexes over the scale; pinning index 0 to 3600 and 255 to 0 makes both
  // ends of the output appear.
  for (size_t i = 0; i < 256; ++i) table[i] = static_cast<int32_t>((i * 97 + (i % 5) * 900) % 256 * 3600 / 255);
  table[0] = 3600, table[255] = 0;
  for (THlsPart part : {THlsPart::Lightness, THlsPart::Saturation}) {
    std::vector<uint8_t> fast = colours;
    // The whole buffer is one row of 2^24 pixels, so a single call covers every colour.
    RecolourRowHls(fast.data(), size_t{1} << 24, part, table);
    int32_t mismatches = 0;
    for (size_t c = 0; c < (size_t{1} << 24); ++c) {
      uint8_t want[3] = {colours[3 * c], colours[3 * c + 1], colours[3 * c + 2]};
      int32_t h, l, s;
      DividingRGBToHLS(want[2], want[1], want[0], h, l, s);
      // The reference sends only the chosen part through the table, indexed by HlsToIndex, and
      // keeps the other two.
      if (part == THlsPart::Lightness)
        l = table[static_cast<size_t>(HlsToIndex(l))];
      else
        s = table[static_cast<size_t>(HlsToIndex(s))];
      StoreHLS(want, h, l, s);
      if (!std::equal(want, want + 3, fast.begin() + static_cast<std::ptrdiff_t>(3 * c)) && ++mismatches <= 5)
        ADD_FAILURE() << (part == THlsPart::Lightness ? "lightness" : "saturation") << " of colour " << std::hex
                      << c;
    }
    EXPECT_EQ(mismatches, 0);
  }
}

// Three unlike maps (a reversal, a wrapping multiply and a compression), so a channel read through
// the wrong table shows.
TToneMaps UnevenMaps() {
  TToneMaps maps;
  for (int i = 0; i < 256; ++i) {
    maps.RedMap[i] = static_cast<uint8_t>(255 - i);
    maps.GreenMap[i] = static_cast<uint8_t>((i * 7 + 3) & 255);
    maps.BlueMap[i] = static_cast<uint8_t>(i / 3 + 40);
  }
  return maps;
}

TBitmap NoisePicture(int32_t width, int32_t height, unsigned seed) {
  TBitmap picture;
  picture.SetSize(width, height);
  // A seeded generator, so one seed gives the same picture each time.
  std::mt19937 random(seed);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width * 3; ++x) picture.ScanLine(y)[x] = static_cast<uint8_t>(random());
  return picture;
}

template <typename Step>
TBitmap PerPixel(const TBitmap& source, Step step) {
  TBitmap out;
  out.Assign(source);
  for (int32_t y = 0; y < out.Height(); ++y)
    for (int32_t x = 0; x < out.Width(); ++x) step(out.ScanLine(y) + 3 * x);
  return out;
}

bool SameRows(const TBitmap& a, const TBitmap& b) {
  for (int32_t y = 0; y < a.Height(); ++y)
    if (!std::equal(a.ScanLine(y), a.ScanLine(y) + 3 * a.Width(), b.ScanLine(y))) return false;
  return true;
}

TEST(FastPasses, RowLookupsEqualByteLookupsAtEveryLength) {
  const TToneMaps maps = UnevenMaps();
  // Around the 64-byte steps and the 192-byte blocks, so every tail is taken.
  for (size_t pixels : {1u, 20u, 21u, 22u, 63u, 64u, 65u, 127u, 128u, 129u, 1000u}) {
    // Seven 0xCD bytes after the pixels catch any write past the last one.
    std::vector<uint8_t> row(pixels * 3 + 7, 0xCD), want;
    std::mt19937 random(static_cast<unsigned>(pixels));
    for (size_t i = 0; i < pixels * 3; ++i) row[i] = static_cast<uint8_t>(random());
    want = row;
    for (size_t i = 0; i < pixels; ++i) {
      // Byte 0 of a pixel is blue, byte 1 green and byte 2 red.
      want[3 * i] = maps.BlueMap[want[3 * i]];
      want[3 * i + 1] = maps.GreenMap[want[3 * i + 1]];
      want[3 * i + 2] = maps.RedMap[want[3 * i + 2]];
    }
    MapRowBgr(row.data(), pixels, maps.BlueMap.data(), maps.GreenMap.data(), maps.RedMap.data());
    EXPECT_EQ(row, want) << pixels << " pixels (the 7 bytes after the row stay too)";
  }
}

// Big enough to be split into bands on a machine with several cores, odd sized so the
// bands are uneven.
TEST(FastPasses, BandedPassesEqualThePerPixelFormulas) {
  const TToneMaps maps = UnevenMaps();
  // A 1201 × 917 noise picture; both the banded pass and the reference start from copies of it.
  const TBitmap source = NoisePicture(1201, 917, 5);
  const struct {
    const char* name;
    void (*pass)(TBitmap&, const TToneMaps&);
    void (*step)(uint8_t*, const TToneMaps&);
  } cases[] = {
      {"tone table", ColorFilterBitmap,
       [](uint8_t* p, const TToneMaps& m) {
         p[0] = m.BlueMap[p[0]], p[1] = m.GreenMap[p[1]], p[2] = m.RedMap[p[2]];
       }},
      {"lightness", LuminanceFilterBitmap,
       [](uint8_t* p, const TToneMaps& m) {
         int32_t h, l, s;
         DividingRGBToHLS(p[2], p[1], p[0], h, l, s);
         // The lightness pass looks up the green map at the 0..255 index and scales the byte back
         // to 0..3600.
         StoreHLS(p, h, m.GreenMap[HlsToIndex(l)] * 3600 / 255, s);
       }},
      {"saturation", SaturationFilterBitmap,
       [](uint8_t* p, const TToneMaps& m) {
         int32_t h, l, s;
         DividingRGBToHLS(p[2], p[1], p[0], h, l, s);
         // Saturation goes through the green map and then the blue map.
         StoreHLS(p, h, l, m.BlueMap[m.GreenMap[HlsToIndex(s)]] * 3600 / 255);
       }},
  };
  for (const auto& c : cases) {
    TBitmap fast;
    fast.Assign(source);
    c.pass(fast, maps);
    const TBitmap want = PerPixel(source, [&](uint8_t* p) { c.step(p, maps); });
    EXPECT_TRUE(SameRows(fast, want)) << c.name;
  }
}

}  // namespace
}  // namespace kelvra
