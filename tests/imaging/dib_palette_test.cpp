/*
 * Checks the six DIB formats' names and bit depths and the default palette built for each: entry
 * counts, record version, the black/white and grey ramps, the sixteen VGA colours shared by both
 * colour palettes, the 256-colour layout, and the byte form of a palette record with its rejection
 * rules. DefaultPalette returns a reference, so the tests read entries straight from the shared
 * record.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "imaging/dib_palette.h"

namespace kelvra {
namespace {

// Drops the Reserved byte so entries compare as plain tuples; tuples also order, which lets the
// hue check collect them in a std::set.
std::tuple<int, int, int> RgbOf(const TRGBQuad& q) { return {q.Red, q.Green, q.Blue}; }

TEST(DibFormat, NamesAndBitsOfTheSixFormats) {
  struct Case { TDibFormat format; const char* name; int bits; };
  const Case cases[] = {{dfBlackWhite, "B/W", 1},         {dfGray16, "4bpp gray", 4},
                        {dfGray256, "8bpp gray", 8},      {dfColor16, "4bpp color", 4},
                        {dfColor256, "8bpp color", 8},    {dfTrueColor, "24bpp color", 24}};
  for (const auto& c : cases) {
    EXPECT_STREQ(DibFormatName(c.format), c.name);
    EXPECT_EQ(DibFormatBits(c.format), c.bits) << c.name;
  }
  // Values 6 and -1 fall outside the six formats, and DibFormatBits answers 0 for such a value
  // instead of failing.
  EXPECT_FALSE(IsValidDibFormat(6));
  EXPECT_FALSE(IsValidDibFormat(-1));
  EXPECT_EQ(DibFormatBits(static_cast<TDibFormat>(6)), 0);
}

TEST(DefaultPalette, CountsAndVersion) {
  struct Case { TDibFormat format; int count; };
  for (const auto& c : {Case{dfBlackWhite, 2}, Case{dfGray16, 16}, Case{dfGray256, 256},
                        Case{dfColor16, 16}, Case{dfColor256, 256}, Case{dfTrueColor, 0}}) {
    EXPECT_EQ(DefaultPalette(c.format).Count, c.count) << DibFormatName(c.format);
    // Every format carries version 0x0300, even true colour, whose palette holds no entries.
    EXPECT_EQ(DefaultPalette(c.format).Version, 0x0300);
  }
  // Built once: the same record every time.
  EXPECT_EQ(&DefaultPalette(dfColor256), &DefaultPalette(dfColor256));
}

TEST(DefaultPalette, BlackWhiteAndGreyRamps) {
  const auto& bw = DefaultPalette(dfBlackWhite);
  EXPECT_EQ(RgbOf(bw.Entries[0]), std::make_tuple(0, 0, 0));
  EXPECT_EQ(RgbOf(bw.Entries[1]), std::make_tuple(255, 255, 255));
  // Sixteen grey steps spread over 0..255 by 17: index 15 gives 15 * 17 = 255, so the ramp ends at
  // full white.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(RgbOf(DefaultPalette(dfGray16).Entries[i]), std::make_tuple(i * 17, i * 17, i * 17)) << i;
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(RgbOf(DefaultPalette(dfGray256).Entries[i]), std::make_tuple(i, i, i)) << i;
    EXPECT_EQ(DefaultPalette(dfGray256).Entries[i].Reserved, 0);
  }
}

const std::tuple<int, int, int> kVga16[16] = {
    {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},  {170, 0, 0},    {170, 0, 170},
    {170, 85, 0},   {170, 170, 170}, {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
    {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255}};

TEST(DefaultPalette, SixteenVgaColoursInBothColourPalettes) {
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(RgbOf(DefaultPalette(dfColor16).Entries[i]), kVga16[i]) << i;
    EXPECT_EQ(RgbOf(DefaultPalette(dfColor256).Entries[i]), kVga16[i]) << i;
  }
}

TEST(DefaultPalette, Vga256GreyRampHuesAndBlackTail) {
  const auto& p = DefaultPalette(dfColor256);
  // Entries 16..31 hold a sixteen-step grey ramp right after the VGA colours at 0..15.
  const int ramp[16] = {0, 20, 32, 44, 56, 69, 81, 97, 113, 130, 146, 162, 182, 203, 227, 255};
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(RgbOf(p.Entries[16 + i]), std::make_tuple(ramp[i], ramp[i], ramp[i])) << 16 + i;

  // Spot entries of the VGA default palette (6-bit levels 16, 31, 47, 63, 28, 14, 20,
  // 8, 11, 12 become 65, 125, 190, 255, 113, 56, 81, 32, 44, 48).
  struct Spot { int index, r, g, b; };
  const Spot spots[] = {
      {32, 0, 0, 255},     {33, 65, 0, 255},    {34, 125, 0, 255},   {35, 190, 0, 255},
      {36, 255, 0, 255},   {40, 255, 0, 0},     {44, 255, 255, 0},   {48, 0, 255, 0},
      {52, 0, 255, 255},   {55, 0, 65, 255},    {56, 125, 125, 255}, {80, 182, 182, 255},
      {104, 0, 0, 113},    {128, 56, 56, 113},  {152, 81, 81, 113},  {176, 0, 0, 65},
      {200, 32, 32, 65},   {224, 44, 44, 65},   {247, 44, 48, 65}};
  for (const auto& s : spots) EXPECT_EQ(RgbOf(p.Entries[s.index]), std::make_tuple(s.r, s.g, s.b)) << s.index;

  std::set<std::tuple<int, int, int>> hues;
  // Entries 32..247 are 248 - 32 = 216 hue entries; a set of that size means no two of them
  // repeat.
  for (int i = 32; i < 248; ++i) hues.insert(RgbOf(p.Entries[i]));
  EXPECT_EQ(hues.size(), 216u) << "the 216 hue entries are all different";
  // The last eight entries, 248..255, are left black.
  for (int i = 248; i < 256; ++i) EXPECT_EQ(RgbOf(p.Entries[i]), std::make_tuple(0, 0, 0)) << i;
}

TEST(PaletteRecord, SerialisesLittleEndianAndRejectsBadInput) {
  TPaletteRecord r = TPaletteRecord::FromEntries(std::vector<TRGBQuad>{{1, 2, 3, 0}, {4, 5, 6, 0}});
  const std::vector<uint8_t> bytes = r.Serialize();
  // The header is the version 0x0300 as 0x00, 0x03, then the count 2 as 0x02, 0x00, both little
  // endian, followed by four bytes per entry.
  EXPECT_EQ(bytes, (std::vector<uint8_t>{0x00, 0x03, 0x02, 0x00, 1, 2, 3, 0, 4, 5, 6, 0}));

  const auto back = TPaletteRecord::Deserialize(bytes);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->Count, 2);
  EXPECT_EQ(back->Entries[1], (TRGBQuad{4, 5, 6, 0}));

  // Three bytes cannot hold the four-byte header, so parsing fails.
  EXPECT_FALSE(TPaletteRecord::Deserialize(std::vector<uint8_t>{0, 3, 2}).has_value());
  EXPECT_FALSE(TPaletteRecord::Deserialize(std::vector<uint8_t>{0, 3, 2, 0, 1, 2, 3, 0}).has_value())
      << "count says 2, one entry given";
  // Bytes 2 and 3 set to 0x01 give a count of 0x0101 = 257, and the buffer is long enough for all
  // of them, so the rejection comes from the count being over 256 rather than from a short buffer.
  std::vector<uint8_t> tooMany(4 + 4 * 257, 0);
  tooMany[2] = 0x01;
  tooMany[3] = 0x01;  // 257 entries
  EXPECT_FALSE(TPaletteRecord::Deserialize(tooMany).has_value());
}

}  // namespace
}  // namespace kelvra
