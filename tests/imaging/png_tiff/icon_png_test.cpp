// Icons holding PNG images, as current tools write them: read through the PNG codec
// that the format registry gives the icon reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/codecs/icon_graphic.h"
#include "imaging/png/png_graphic.h"
#include "imaging/png/png_reader.h"
#include "png_tiff_fixtures.h"

namespace kelvra {
namespace {

using test::Bytes;
using test::MakePng;
using test::PngLayout;

// Little-endian: the low byte goes first, as icon directories store their numbers.
void Put16(Bytes& b, uint32_t v) { b.insert(b.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}); }
// Two little-endian halves, the low half first.
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// An icon directory whose entries hold the given images; sizeSlack is added to each
// entry's byte count (some writers give more than the file holds).
Bytes IconOf(const std::vector<Bytes>& images, uint32_t sizeSlack = 0) {
  Bytes v;
  // Header: a reserved zero, type 1, then the entry count.
  Put16(v, 0);
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(images.size()));
  // The image data begins after the 6-byte header and the 16-byte entries: for two images the
  // first offset is 6 + 32 = 38.
  auto offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (const Bytes& image : images) {
    v.insert(v.end(), {0, 0, 0, 0});  // 256 x 256, as PNG entries usually say
    // One plane, 32 bits per pixel.
    Put16(v, 1);
    Put16(v, 32);
    // The slack inflates only the stated size. Offsets below advance by the real size, so the
    // images stay packed one after another.
    Put32(v, static_cast<uint32_t>(image.size()) + sizeSlack);
    Put32(v, offset);
    offset += static_cast<uint32_t>(image.size());
  }
  for (const Bytes& image : images) v.insert(v.end(), image.begin(), image.end());
  return v;
}

// A single row, so the pixel bytes are one packed row.
PngLayout Layout(uint32_t width, int depth, int colorType, Bytes pixels) {
  PngLayout s;
  s.width = width;
  s.height = 1;
  s.bitDepth = depth;
  s.colorType = colorType;
  s.pixels = std::move(pixels);
  return s;
}

std::vector<uint32_t> Pixels(const TDibGraphic& picture) {
  std::vector<uint32_t> out;
  for (int32_t y = 0; y < picture.Height(); ++y)
    for (int32_t x = 0; x < picture.Width(); ++x) out.push_back(picture.GetPixel(x, y));
  return out;
}

// Installs DecodeIconPng as the icon reader's PNG decoder for one test's scope and clears it on
// exit, so no other test inherits it.
struct DecoderInstalled {
  DecoderInstalled() { SetIconPngDecoder(DecodeIconPng); }
  ~DecoderInstalled() { SetIconPngDecoder(nullptr); }
};

TEST(IconPng, PngImagesAreBlendedOntoBlack) {
  const DecoderInstalled installed;
  // The first pixel has alpha 128 and blends onto black: 200·128/255 ≈ 100, 100 → 50, 50 → 25,
  // giving 0x643219. The opaque pixel keeps its colour and the clear one becomes 0.
  const Bytes rgba = MakePng(Layout(3, 8, PNG_COLOR_TYPE_RGB_ALPHA, {200, 100, 50, 128, 10, 20, 30, 255, 9, 9, 9, 0}));
  PngLayout withBackground = Layout(2, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 255, 90, 90, 90, 0});
  withBackground.background = png_color_16{0, 255, 255, 255, 0};
  // At 4 bits, the byte 0x01 is index 0 and then index 1. tRNS makes index 1 fully clear, so it
  // comes out black.
  PngLayout palette = Layout(2, 4, PNG_COLOR_TYPE_PALETTE, {0x01});
  palette.palette = {{40, 80, 120}, {250, 250, 250}};
  palette.trnsAlpha = {255, 0};
  const Bytes grey = MakePng(Layout(2, 8, PNG_COLOR_TYPE_GRAY, {0, 200}));
  const struct {
    const char* name;
    Bytes icon;
    int index;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"RGBA", IconOf({rgba}), 1, {0x643219, 0x0A141E, 0}},
      {"the file's background is not used", IconOf({MakePng(withBackground)}), 1, {0x010203, 0}},
      {"palette with tRNS", IconOf({MakePng(palette)}), 1, {0x285078, 0}},
      {"grey", IconOf({grey}), 1, {0, 0xC8C8C8}},
      {"the second image", IconOf({grey, rgba}), 2, {0x643219, 0x0A141E, 0}},
      {"a byte count past the end", IconOf({rgba}, 5000), 1, {0x643219, 0x0A141E, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIconGraphic icon;
    // Indices count from 1 here: "the second image" case uses 2.
    icon.SetImageIndex(c.index);
    TMemoryStream in = TMemoryStream::View(c.icon);
    icon.LoadFromStream(in);
    EXPECT_EQ(icon.ImageFormat(), dfTrueColor);
    EXPECT_EQ(Pixels(icon), c.expected);
  }
}

TEST(IconPng, ADamagedPngSaysWhatIsWrong) {
  const DecoderInstalled installed;
  Bytes png = MakePng(Layout(4, 8, PNG_COLOR_TYPE_RGB, Bytes(12, 7)));
  // Dropping the last 30 bytes cuts into the PNG's final chunks, so decoding runs out of data and
  // the icon reader passes on the PNG codec's own text.
  png.resize(png.size() - 30);
  const Bytes icon = IconOf({png});
  TIconGraphic reader;
  TMemoryStream in = TMemoryStream::View(icon);
  try {
    reader.LoadFromStream(in);
    FAIL() << "no error";
  } catch (const EPNGError& e) {
    EXPECT_EQ(std::string(e.what()), kPngCutShort);
  }
}

}  // namespace
}  // namespace kelvra
