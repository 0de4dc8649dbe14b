#include <gtest/gtest.h>

#include "imaging/rgb_to_palette.h"

namespace kelvra {
namespace {

TPaletteRecord Palette(std::vector<TRGBQuad> entries) { return TPaletteRecord::FromEntries(entries); }

TEST(RgbToPalette, NearestBySquaredDistanceFirstWins) {
  TRgbToPaletteConverter bw(DefaultPalette(dfBlackWhite));
  EXPECT_EQ(bw.NearestIndex(0x808080), 1) << "grey 128 is nearer to white";
  EXPECT_EQ(bw.NearestIndex(0x7F7F7F), 0);
  EXPECT_EQ(bw.NearestIndex(0x000001), 0);

  // Red 10 lies halfway between red 0 and red 20: the first entry wins either way round.
  const TPaletteRecord up = Palette({{0, 0, 0, 0}, {0, 0, 20, 0}});
  const TPaletteRecord down = Palette({{0, 0, 20, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(TRgbToPaletteConverter(up).NearestIndex(0x0A0000), 0);
  EXPECT_EQ(TRgbToPaletteConverter(down).NearestIndex(0x0A0000), 0);

  // Channels compare in place: byte 0 blue, byte 1 green, byte 2 red.
  const TPaletteRecord rgb = Palette({{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}});
  TRgbToPaletteConverter c(rgb);
  EXPECT_EQ(c.NearestIndex(0x0000F0), 0);
  EXPECT_EQ(c.NearestIndex(0x00F000), 1);
  EXPECT_EQ(c.NearestIndex(0xF00000), 2);

  const TPaletteRecord duplicates = Palette({{9, 9, 9, 0}, {5, 5, 5, 0}, {5, 5, 5, 0}});
  EXPECT_EQ(TRgbToPaletteConverter(duplicates).NearestIndex(0x050505), 1);

  EXPECT_EQ(TRgbToPaletteConverter(TPaletteRecord{}).NearestIndex(0x123456), 0);

  TRgbToPaletteConverter vga(DefaultPalette(dfColor256));
  for (int i = 0; i < 256; ++i) {
    const uint32_t color = QuadToColor(DefaultPalette(dfColor256).Entries[i]);
    EXPECT_EQ(QuadToColor(DefaultPalette(dfColor256).Entries[vga.NearestIndex(color)]), color) << i;
  }
}

// The cache is observed through a palette changed behind the converter's back.
TEST(RgbToPalette, CacheSlotIsColourModulo1020) {
  TPaletteRecord pal = Palette({{0, 0, 0, 0}, {255, 255, 255, 0}});
  TRgbToPaletteConverter c(pal);
  EXPECT_EQ(c.NearestIndex(0x101010), 0);
  pal.Entries[1] = TRGBQuad{0x10, 0x10, 0x10, 0};
  EXPECT_EQ(c.NearestIndex(0x101010), 0) << "answered from the cache";
  EXPECT_EQ(c.NearestIndex(0x202020), 1) << "another slot searches the changed palette";

  // 0x101010 + 1020 lands in the same slot and replaces it.
  EXPECT_EQ(c.NearestIndex(0x101010 + 1020), 1);
  EXPECT_EQ(c.NearestIndex(0x101010), 1) << "searched again after the slot was reused";

  pal.Entries[0] = TRGBQuad{0x10, 0x10, 0x10, 0};
  EXPECT_EQ(c.NearestIndex(0x101010), 1);
  c.ClearCache();
  EXPECT_EQ(c.NearestIndex(0x101010), 0);
}

}  // namespace
}  // namespace kelvra
