// The icon reader and writer: every bit count to known pixels on black, the AND mask
// and alpha, choosing an image, the 32 x 32 icon written back, and the error texts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gif_psd_icon_fixtures.h"
#include "imaging/codecs/icon_graphic.h"

namespace kelvra {
namespace {

using test::ByteVec;
using test::IconImage;

// Sets the 1-based directory index before loading; 1 is the first image, and 0 or a number past
// the count fails, as the index test shows.
std::unique_ptr<TIconGraphic> LoadIcon(const ByteVec& bytes, int index = 1) {
  auto icon = std::make_unique<TIconGraphic>();
  icon->SetImageIndex(index);
  TMemoryStream in = TMemoryStream::View(bytes);
  icon->LoadFromStream(in);
  return icon;
}

// Returns the exception text, or an empty string when the load succeeds, so tables can compare
// messages directly.
std::string ErrorOf(const ByteVec& bytes, int index = 1) {
  try {
    LoadIcon(bytes, index);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Packs a colour as 0xRRGGBB, the layout GetPixel returns here; {0x10, 0x20, 0x30} gives 0x102030.
uint32_t Rgb(const test::GifRgb& c) { return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | c.b; }

// A w x h image of the given depth: a colour table of `colours` entries for 1, 4 and
// 8 bits, pixels from their position, and every third pixel transparent.
IconImage Image(int w, int h, int bits, int colours) {
  IconImage im;
  im.width = w, im.height = h, im.bits = bits;
  for (int i = 0; i < colours; ++i)
    im.colors.push_back({static_cast<uint8_t>(i * 40 + 10), static_cast<uint8_t>(200 - i * 7), static_cast<uint8_t>(i * 15 + 3)});
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // x + 2 y makes neighbours in a row and in a column differ; pixel (3, 1) gives 5, so the
      // 1-bit case uses index 5 % 2 = 1.
      const int i = x + 2 * y;
      // With no colour table the pixel is a direct 24-bit colour: i = 0 gives 0x010305 and i = 1
      // gives 0x02060A.
      im.pixels.push_back(colours ? static_cast<uint32_t>(i % colours)
                                  : static_cast<uint32_t>(0x10305 * (i + 1)) & 0xFFFFFF);
      // Masked pixels fall at (0, 0) and (3, 0) in the first row and at (1, 1) and (4, 1) in the
      // second.
      im.transparent.push_back(i % 3 == 0);
    }
  return im;
}

// Masked pixels read back black, direct pixels as their low 24 bits, and indexed pixels as the RGB
// of their table entry.
uint32_t Expected(const IconImage& im, int x, int y) {
  const size_t i = static_cast<size_t>(y * im.width + x);
  if (im.transparent[i]) return 0;
  return im.colors.empty() ? im.pixels[i] & 0xFFFFFF : Rgb(im.colors[im.pixels[i]]);
}

// Five-pixel rows leave partly filled bytes in the 1- and 4-bit rows and in each mask row, and the
// 20-colour case has a table shorter than 256 entries.
TEST(IconReader, EveryBitCountOnBlackWithItsMask) {
  const struct {
    const char* name;
    int bits, colours;
  } cases[] = {
      {"1 bit", 1, 2},   {"4 bits", 4, 16},       {"8 bits", 8, 256},
      {"8 bits, 20 colours used", 8, 20}, {"24 bits", 24, 0}, {"32 bits without alpha", 32, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const IconImage im = Image(5, 4, c.bits, c.colours);
    const auto icon = LoadIcon(test::BuildIcon({im}));
    ASSERT_EQ(icon->ImageFormat(), dfTrueColor);
    ASSERT_EQ(icon->Width(), 5);
    ASSERT_EQ(icon->Height(), 4);
    EXPECT_EQ(icon->XDensity(), kScreenDpi);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(icon->GetPixel(x, y), Expected(im, x, y)) << "at " << x << "," << y;
  }
}

TEST(IconReader, AlphaIsBlendedOntoBlack) {
  IconImage im;
  im.width = 4, im.height = 1, im.bits = 32;
  im.pixels = {0xFF102030, 0x00FFFFFF, 0x80FFFFFF, 0x33646464};
  im.transparent = {true, false, false, false};  // the mask does not count once alpha is used
  const auto icon = LoadIcon(test::BuildIcon({im}));
  EXPECT_EQ(icon->GetPixel(0, 0), 0x102030u);
  EXPECT_EQ(icon->GetPixel(1, 0), 0u);
  // Each channel is scaled by alpha / 255 onto black: 0xFF x 0x80 / 255 = 0x80, and the last pixel
  // gives 100 x 51 / 255 = 20 = 0x14.
  EXPECT_EQ(icon->GetPixel(2, 0), 0x808080u);
  EXPECT_EQ(icon->GetPixel(3, 0), 0x141414u);
}

TEST(IconReader, TheImageIndexPicksTheDirectoryEntry) {
  const ByteVec bytes = test::BuildIcon({Image(3, 2, 24, 0), Image(6, 5, 4, 16)});
  EXPECT_EQ(LoadIcon(bytes, 1)->Width(), 3);
  const auto second = LoadIcon(bytes, 2);
  EXPECT_EQ(second->Width(), 6);
  EXPECT_EQ(second->Height(), 5);
  // An index past the two entries and index 0 both give the format error, not a read error.
  EXPECT_EQ(ErrorOf(bytes, 3), "Invalid image format");
  EXPECT_EQ(ErrorOf(bytes, 0), "Invalid image format");
}

TEST(IconReader, ErrorTexts) {
  const ByteVec good = test::BuildIcon({Image(5, 4, 8, 256)});
  // Copies the good file and overwrites bytes from the given offset; at() throws if the patch runs
  // past the end.
  auto with = [&](size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVec v = good;
    for (uint8_t b : bytes) v.at(at++) = b;
    return v;
  };
  IconImage rle = Image(5, 4, 8, 256);
  rle.compression = 1;
  // Offset 22 is where the only image starts, after the 6-byte directory and one 16-byte entry, so
  // the PNG signature replaces the start of the header.
  const ByteVec png = with(22, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  const std::string kCut = "Stream read error\nThe icon ends before the image its directory points at";
  // The directory is 6 bytes, the entry 16, then the 40-byte header.
  const struct {
    const char* name;
    ByteVec bytes;
    std::string text;
  } cases[] = {
      {"reserved word", with(0, {1}), "Invalid image format"},
      {"cursor", with(2, {2}), "Invalid image format"},
      {"no images", with(4, {0, 0}), "Invalid image format"},
      {"header size 12", with(22, {12}), "Invalid image format"},
      {"width 0", with(26, {0}), "Invalid image format"},
      {"height 1 (no rows)", with(30, {1}), "Invalid image format"},
      {"PNG inside, no PNG decoder installed", png, "Icons holding PNG images are not supported"},
      {"compressed", test::BuildIcon({rle}), "Unsupported compression"},
      {"16 bits", test::BuildIcon({Image(5, 4, 16, 0)}), "Unsupported bit count"},
      {"cut in the pixels", ByteVec(good.begin(), good.end() - 1), kCut},
      {"cut in the directory", ByteVec(good.begin(), good.begin() + 12), kCut},
      {"image offset beyond the end", with(18, {0, 0, 1, 0}), kCut},
  };
  // Offset 2 is the type word, 4 the image count, 18 the entry's image offset, 26 the width and 30
  // the height; {0, 0, 1, 0} at 18 is the little-endian offset 65536, far past the file, and 12
  // bytes end inside the entry.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.bytes), c.text);
  }
  // The PNG case also checks the exception type, not only its text.
  EXPECT_THROW(LoadIcon(png), EInvalidGraphic);
}

TEST(IconWriter, A32x32IconWithThePictureAtTheTopLeftAndAnOpaqueMask) {
  // A 40 x 36 picture larger than the icon, a 10 x 7 two-colour picture with a palette and an
  // empty one cover cropping, palette lookup and nothing to draw.
  TDibGraphic large, small;
  large.NewImage(40, 36, dfTrueColor, nullptr, 0, 0);
  for (int y = 0; y < 36; ++y)
    for (int x = 0; x < 40; ++x) large.SetPixel(x, y, static_cast<uint32_t>(0x010203 * (x + 1) + 0x050000 * y));
  TPaletteRecord palette;
  palette.Count = 2;
  palette.Entries[0] = {10, 20, 30, 0};
  palette.Entries[1] = {200, 100, 50, 0};
  small.NewImage(10, 7, dfBlackWhite, &palette, 0, 0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 10; ++x) small.SetPixelIndex(x, y, (x + y) % 2);
  TDibGraphic empty;
  const struct {
    const char* name;
    const TDibGraphic* picture;
  } cases[] = {{"larger than the icon", &large}, {"smaller, with a palette", &small}, {"empty", &empty}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIconGraphic icon;
    icon.Assign(c.picture);
    TMemoryStream out;
    icon.SaveToStream(out);
    const ByteVec bytes = out.TakeBytes();
    // Directory 6, entry 16, header 40, 32 rows of 32 x 3 = 96 bytes, and 32 mask rows of 4 bytes:
    // 3262 bytes whatever the picture.
    ASSERT_EQ(bytes.size(), 6u + 16u + 40u + 32u * 96u + 32u * 4u);
    // Reserved, type 1, one image, 32 x 32, no colour count, reserved, one plane; byte 12 is the
    // low byte of the bit count.
    EXPECT_EQ(ByteVec(bytes.begin(), bytes.begin() + 12), (ByteVec{0, 0, 1, 0, 1, 0, 32, 32, 0, 0, 1, 0}));
    EXPECT_EQ(bytes[12], 24);
    // The last 128 bytes are the AND mask, all clear, so each pixel reads back opaque.
    EXPECT_TRUE(std::all_of(bytes.end() - 128, bytes.end(), [](uint8_t b) { return b == 0; }));
    const auto back = LoadIcon(bytes);
    ASSERT_EQ(back->Width(), kIconSide);
    ASSERT_EQ(back->Height(), kIconSide);
    for (int y = 0; y < kIconSide; ++y)
      for (int x = 0; x < kIconSide; ++x) {
        // The picture is not scaled: pixels inside both it and 32 x 32 are kept, the rest is
        // black, and the empty picture gives all black.
        const bool inside = x < c.picture->Width() && y < c.picture->Height();
        ASSERT_EQ(back->GetPixel(x, y), inside ? c.picture->GetPixel(x, y) : 0u) << "at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kelvra
