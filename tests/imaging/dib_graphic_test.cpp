/*
 * Tests TDibGraphic, a bottom-up picture held in a PixelStore together with a palette record and a
 * density kept in pels per metre. Pictures get their size only from NewImage, which zeroes the
 * pixels and installs a default palette capped to the depth. They are then read and written
 * through index or colour accessors, and copied with Assign and AssignTo to other pictures or to a
 * TBitmap. TakeStore and AdoptStore hand over the buffer without copying it. Failures throw
 * ECorvaneError subclasses, and a failed NewImage leaves the picture empty. File and stream
 * loading go through a subclass's GetImageCount, ReadImage and SaveToStream, which the RAW format
 * at the end supplies.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "imaging/byte_order.h"
#include "imaging/dib_graphic.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// Only ECorvaneError is caught; any other exception type leaves the lambda and fails the test.
template <typename F>
std::string MessageOf(F&& f) {
  try {
    f();
  } catch (const ECorvaneError& e) {
    return e.what();
  }
  return "(no ECorvaneError)";
}

TEST(DibGraphic, RowStrideAndRowOrder) {
  struct Case { int32_t width; TDibFormat format; uint32_t stride; };
  // Rows are padded to 4 bytes. For example, 33 one-bit pixels need 5 bytes and take 8, 9 four-bit
  // pixels need 5 and take 8, and 3 true-colour pixels need 9 and take 12.
  const Case cases[] = {{1, dfBlackWhite, 4},  {32, dfBlackWhite, 4}, {33, dfBlackWhite, 8},
                        {9, dfGray16, 8},      {8, dfColor16, 4},     {5, dfGray256, 8},
                        {3, dfTrueColor, 12},  {4, dfTrueColor, 12},  {1, dfTrueColor, 4}};
  for (const auto& c : cases) {
    TDibGraphic pic;
    pic.NewImage(c.width, 3, c.format, nullptr, 0, 0);
    EXPECT_EQ(pic.RowStride(), c.stride) << c.width << " " << DibFormatName(c.format);
    // The buffer has no header, only three padded rows.
    EXPECT_EQ(pic.Store().Data.size(), c.stride * 3);
    // Rows are stored bottom-up: row 0 is the last row in memory.
    EXPECT_EQ(pic.ScanLine(0), pic.Bits() + 2 * c.stride);
    EXPECT_EQ(pic.ScanLine(2), pic.Bits());
  }
}

TEST(DibGraphic, NewImageFillsHeaderPaletteAndZeroPixels) {
  TDibGraphic pic;
  EXPECT_TRUE(pic.Empty());
  // A new picture is empty and already names image 1.
  EXPECT_EQ(pic.ImageIndex(), 1);
  pic.NewImage(7, 2, dfGray16, nullptr, 0, 0);
  EXPECT_FALSE(pic.Empty());
  EXPECT_EQ(pic.ImageFormat(), dfGray16);
  EXPECT_EQ(pic.Width(), 7);
  EXPECT_EQ(pic.Height(), 2);
  EXPECT_EQ(pic.Palette().Count, 16);
  EXPECT_EQ(pic.Palette().Version, 0x0300);
  EXPECT_EQ(pic.ColorTable().size(), 16u);
  // A density of 0 in NewImage stands for 96 dpi.
  EXPECT_EQ(pic.XDensity(), 96) << "0 dpi means the screen's";
  for (uint8_t b : pic.Store().Data) EXPECT_EQ(b, 0);

  // A 20-entry palette with its own version is cut to 16 entries for the 4-bit picture, and the
  // version is reset to 0x0300.
  TPaletteRecord own = TPaletteRecord::FromEntries(std::vector<TRGBQuad>(20, TRGBQuad{9, 9, 9, 0}));
  own.Version = 0x1234;
  pic.NewImage(2, 2, dfColor16, &own, 0, 0);
  EXPECT_EQ(pic.Palette().Count, 16) << "a 4-bit picture keeps at most 16 entries";
  EXPECT_EQ(pic.Palette().Version, 0x0300);
  EXPECT_EQ(pic.ColorTable().size(), 16u);

  pic.NewImage(2, 2, dfTrueColor, nullptr, 0, 0);
  EXPECT_EQ(pic.Palette().Count, 0);
  EXPECT_TRUE(pic.ColorTable().empty());

  pic.FreeImage();
  // Freeing an empty picture a second time must not throw.
  pic.FreeImage();
  EXPECT_TRUE(pic.Empty());
  EXPECT_EQ(pic.Width(), 0);
}

TEST(DibGraphic, NewImageFailuresLeaveThePictureEmpty) {
  TDibGraphic pic;
  pic.NewImage(4, 4, dfGray256, nullptr, 0, 0);
  // Format 6 is refused, and the picture that existed before the call is gone as well.
  EXPECT_EQ(MessageOf([&] { pic.NewImage(4, 4, static_cast<TDibFormat>(6), nullptr, 0, 0); }),
            "Invalid image format");
  EXPECT_TRUE(pic.Empty());

  pic.NewImage(4, 4, dfGray256, nullptr, 0, 0);
  // A zero width or a negative height makes the allocation step fail.
  EXPECT_EQ(MessageOf([&] { pic.NewImage(0, 4, dfGray256, nullptr, 0, 0); }), "CreateDibSection failed");
  EXPECT_EQ(MessageOf([&] { pic.NewImage(4, -1, dfGray256, nullptr, 0, 0); }), "CreateDibSection failed");
  EXPECT_TRUE(pic.Empty());

  // 70000 x 70000 x 3 bytes is far above the 2 GiB cap; so are nine 1-bit rows of 2^31-1 pixels (256 MiB each).
  pic.NewImage(4, 4, dfGray256, nullptr, 0, 0);
  EXPECT_THROW(pic.NewImage(70000, 70000, dfTrueColor, nullptr, 0, 0), EPictureTooLarge);
  EXPECT_TRUE(pic.Empty());
  // One-bit rows of INT32_MAX pixels take 2^28 bytes each, so nine rows pass 2 GiB, while eight
  // would not.
  EXPECT_THROW(pic.NewImage(INT32_MAX, 9, dfBlackWhite, nullptr, 0, 0), EPictureTooLarge);
  EXPECT_THROW(pic.NewImage(16, INT32_MAX, dfTrueColor, nullptr, 0, 0), EPictureTooLarge);
  EXPECT_TRUE(pic.Empty());
}

TEST(DibGraphic, DimensionsChangeOnlyThroughNewImage) {
  TDibGraphic pic;
  pic.NewImage(3, 3, dfTrueColor, nullptr, 0, 0);
  // Width and height have setters, but these only throw; the picture keeps its size.
  EXPECT_EQ(MessageOf([&] { pic.SetWidth(5); }), "Dimensions must be changed with NewImage");
  EXPECT_EQ(MessageOf([&] { pic.SetHeight(5); }), "Dimensions must be changed with NewImage");
  EXPECT_EQ(pic.Width(), 3);
}

TEST(DibGraphic, DensityInDotsPerInchStoredAsPelsPerMetre) {
  TDibGraphic pic;
  pic.NewImage(1, 1, dfTrueColor, nullptr, 300, 72);
  // 300 / 0.0254 = 11811.02 gives 11811, and 72 dpi gives 2834.6, rounded to 2835.
  EXPECT_EQ(pic.Store().XPelsPerMeter, 11811);
  EXPECT_EQ(pic.Store().YPelsPerMeter, 2835);
  EXPECT_EQ(pic.XDensity(), 300);
  EXPECT_EQ(pic.YDensity(), 72);

  pic.NewImage(1, 1, dfTrueColor, nullptr, 0, 0);
  EXPECT_EQ(pic.Store().XPelsPerMeter, 3780);  // 96 dpi

  pic.SetXDensity(65535);
  EXPECT_EQ(pic.XDensity(), 65535);
  pic.SetYDensity(1);
  // 1 dpi gives 39.37, stored as 39, and 39 x 0.0254 = 0.99 reads back as 1.
  EXPECT_EQ(pic.Store().YPelsPerMeter, 39);
  EXPECT_EQ(pic.YDensity(), 1);

  // The result is capped at 65535, and negative values give 0.
  EXPECT_EQ(PelsPerMeterToDpi(INT32_MAX), 65535) << "kept to 16 bits";
  EXPECT_EQ(PelsPerMeterToDpi(-500), 0);
  EXPECT_EQ(PelsPerMeterToDpi(4705), 120) << "119.507 rounds to 120";
}

// Per format: where SetPixelIndex puts an index and what GetPixel reads back.
TEST(DibGraphic, PixelAccessorsOfEveryFormat) {
  struct Case { TDibFormat format; int index; size_t byte; uint8_t value; };
  // Pixel (5, 1) of a 10 x 3 picture; row 1 is the middle row in memory.
  const Case cases[] = {{dfBlackWhite, 1, 0, 0x04},  // bit 7 - 5
                        {dfGray16, 9, 2, 0x09},      // odd x: low nibble
                        {dfColor16, 12, 2, 0x0C},
                        {dfGray256, 200, 5, 200},
                        {dfColor256, 40, 5, 40}};
  for (const auto& c : cases) {
    SCOPED_TRACE(DibFormatName(c.format));
    TDibGraphic pic;
    pic.NewImage(10, 3, c.format, nullptr, 0, 0);
    pic.SetPixelIndex(5, 1, c.index);
    const uint8_t* middle = pic.Bits() + pic.RowStride();
    EXPECT_EQ(middle[c.byte], c.value);
    EXPECT_EQ(pic.GetPixelIndex(5, 1), c.index);
    EXPECT_EQ(pic.GetPixel(5, 1), QuadToColor(DefaultPalette(c.format).Entries[c.index]));
    // The neighbours stay 0, so a write touches only its own bits.
    EXPECT_EQ(pic.GetPixelIndex(4, 1), 0);
    EXPECT_EQ(pic.GetPixelIndex(6, 1), 0);

    // SetPixel of a palette colour finds that entry.
    const uint32_t color = QuadToColor(DefaultPalette(c.format).Entries[c.index]);
    // Setting the exact palette colour must find that entry, not merely a close one.
    pic.SetPixel(0, 2, color);
    EXPECT_EQ(pic.GetPixelIndex(0, 2), c.index);
    EXPECT_EQ(pic.GetPixel(0, 2), color);
  }

  TDibGraphic rgb;
  rgb.NewImage(3, 2, dfTrueColor, nullptr, 0, 0);
  rgb.SetPixel(2, 0, 0x123456);
  // Row 0 is the top row, which is the second of two rows in memory. Pixel 2 starts at byte 6,
  // blue first.
  const uint8_t* top = rgb.Bits() + rgb.RowStride();
  EXPECT_EQ(top[6], 0x56);  // blue
  EXPECT_EQ(top[7], 0x34);
  EXPECT_EQ(top[8], 0x12);  // red
  EXPECT_EQ(rgb.GetPixel(2, 0), 0x123456u);
  // True colour has no palette, so both index accessors throw.
  EXPECT_EQ(MessageOf([&] { rgb.GetPixelIndex(0, 0); }), "The image does not have a palette");
  EXPECT_EQ(MessageOf([&] { rgb.SetPixelIndex(0, 0, 1); }), "The image does not have a palette");
}

TEST(DibGraphic, IndexWritesFollowTheFormatRules) {
  TDibGraphic bw;
  bw.NewImage(8, 1, dfBlackWhite, nullptr, 0, 0);
  bw.SetPixel(0, 0, 1);  // the colour 0x000001 is nearest to black
  EXPECT_EQ(bw.GetPixelIndex(0, 0), 0);
  bw.SetPixelIndex(1, 0, 2);  // any index above 0 sets the bit
  bw.SetPixelIndex(2, 0, 1);
  bw.SetPixelIndex(3, 0, 1);
  bw.SetPixelIndex(3, 0, -1);  // 0 or less clears it
  // Pixels 1 and 2 are set, and pixel 3 was set and then cleared, which gives 0110 0000.
  EXPECT_EQ(bw.Bits()[0], 0x60);
  bw.SetPixel(7, 0, 0x808080);  // grey 128 is nearer to white
  EXPECT_EQ(bw.GetPixelIndex(7, 0), 1);

  TDibGraphic g16;
  g16.NewImage(2, 1, dfGray16, nullptr, 0, 0);
  g16.SetPixelIndex(0, 0, 0x1F);  // only the nibble is written
  g16.SetPixelIndex(1, 0, 0x23);
  // The even x takes the high nibble, F from 0x1F, and the odd x takes the low nibble, 3 from
  // 0x23.
  EXPECT_EQ(g16.Bits()[0], 0xF3);

  TDibGraphic g256;
  g256.NewImage(1, 1, dfGray256, nullptr, 0, 0);
  g256.SetPixelIndex(0, 0, 0x1AB);  // the low 8 bits
  EXPECT_EQ(g256.Bits()[0], 0xAB);
}

// The packed form is a 40-byte info header, a 16-entry colour table of 4 bytes each, and two rows
// of 3 four-bit pixels. Those rows need 2 bytes each and are padded to 4.
TEST(DibGraphic, CreateDibHandleIsAPackedDib) {
  TDibGraphic pic;
  TPaletteRecord pal = TPaletteRecord::FromEntries(
      std::vector<TRGBQuad>{{10, 20, 30, 7}, {40, 50, 60, 0}, {70, 80, 90, 0}});
  pic.NewImage(3, 2, dfColor16, &pal, 300, 150);
  pic.SetPixelIndex(0, 0, 1);
  pic.SetPixelIndex(1, 0, 2);
  pic.SetPixelIndex(2, 1, 2);
  const std::vector<uint8_t> dib = pic.CreateDibHandle();
  ASSERT_EQ(dib.size(), 40u + 16 * 4 + 2 * 4);
  const uint8_t* h = dib.data();
  EXPECT_EQ(GetLE32(h + 0), 40u);
  EXPECT_EQ(GetLE32(h + 4), 3u);
  // A positive height means bottom-up rows.
  EXPECT_EQ(GetLE32(h + 8), 2u);
  EXPECT_EQ(GetLE16(h + 12), 1);
  EXPECT_EQ(GetLE16(h + 14), 4);
  EXPECT_EQ(GetLE32(h + 16), 0u);
  EXPECT_EQ(GetLE32(h + 20), 8u);
  EXPECT_EQ(GetLE32(h + 24), 11811u);
  // 150 dpi is 5905.5 pels per metre, rounded up to 5906.
  EXPECT_EQ(GetLE32(h + 28), 5906u);
  EXPECT_EQ(GetLE32(h + 32), 16u);
  EXPECT_EQ(GetLE32(h + 36), 0u);
  const uint8_t table[12] = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
  // The fourth byte of the first entry was 7 in the source palette but is written as 0.
  EXPECT_EQ(std::memcmp(h + 40, table, sizeof table), 0);
  for (size_t i = 40 + 12; i < 40 + 64; ++i) EXPECT_EQ(h[i], 0) << "unused entry byte " << i;
  // The bottom row comes first: pixel (2, 1) is in the high nibble of its second byte. In the top
  // row, indices 1 and 2 pack into 0x12.
  const uint8_t pixels[8] = {0x00, 0x20, 0, 0,    // bottom row (y 1)
                             0x12, 0x00, 0, 0};   // top row (y 0)
  EXPECT_EQ(std::memcmp(h + 104, pixels, sizeof pixels), 0);

  TDibGraphic rgb;
  rgb.NewImage(1, 1, dfTrueColor, nullptr, 0, 0);
  rgb.SetPixel(0, 0, 0xAABBCC);
  const auto rgbDib = rgb.CreateDibHandle();
  // One 24-bit pixel gives 40 header bytes plus a row padded from 3 to 4 bytes, with no colour
  // table.
  ASSERT_EQ(rgbDib.size(), 44u);
  EXPECT_EQ(GetLE16(rgbDib.data() + 14), 24);
  EXPECT_EQ(GetLE32(rgbDib.data() + 32), 0u);
  EXPECT_EQ(rgbDib[40], 0xCC);
  EXPECT_EQ(rgbDib[42], 0xAA);

  EXPECT_TRUE(TDibGraphic().CreateDibHandle().empty());
}

TEST(DibGraphic, AssignCopiesAndEmptySourcesEmpty) {
  TDibGraphic src;
  src.NewImage(5, 4, dfGray16, nullptr, 200, 100);
  src.SetPixelIndex(4, 3, 11);
  TDibGraphic dst;
  // Assign copies deeply: the bytes are equal but the buffers differ.
  dst.Assign(&src);
  EXPECT_EQ(dst.ImageFormat(), dfGray16);
  EXPECT_EQ(dst.Width(), 5);
  EXPECT_EQ(dst.XDensity(), 200);
  EXPECT_EQ(dst.YDensity(), 100);
  EXPECT_EQ(dst.GetPixelIndex(4, 3), 11);
  EXPECT_EQ(dst.Store().Data, src.Store().Data);
  EXPECT_NE(dst.Bits(), src.Bits());

  dst.Assign(&dst);
  EXPECT_EQ(dst.GetPixelIndex(4, 3), 11) << "self-assignment keeps the picture";

  TDibGraphic other;
  other.NewImage(2, 2, dfTrueColor, nullptr, 0, 0);
  src.AssignTo(other);
  EXPECT_EQ(other.ImageFormat(), dfGray16);

  TDibGraphic empty;
  // Assigning an empty picture or nullptr empties the target.
  dst.Assign(&empty);
  EXPECT_TRUE(dst.Empty());
  other.Assign(nullptr);
  EXPECT_TRUE(other.Empty());
}

// AssignTo a TBitmap always gives 24 bits and no palette, whatever the source depth. The density
// carries over as pels per metre.
TEST(DibGraphic, AssignToBitmapIsAlwaysTwentyFourBit) {
  TDibGraphic gray;
  gray.NewImage(16, 2, dfGray16, nullptr, 300, 300);
  for (int x = 0; x < 16; ++x) gray.SetPixelIndex(x, 1, x);
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  gray.AssignTo(bmp);
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_TRUE(bmp.Palette().empty());
  ASSERT_EQ(bmp.Width(), 16);
  EXPECT_EQ(bmp.XPelsPerMeter(), 11811);
  for (int x = 0; x < 16; ++x) {
    const uint8_t* p = bmp.ScanLine(1) + 3 * x;
    // A 16-level grey index x becomes the level x x 17 in each channel. Row 0 was never set and
    // stays black.
    EXPECT_EQ(p[0], x * 17);
    EXPECT_EQ(p[1], x * 17);
    EXPECT_EQ(p[2], x * 17);
    EXPECT_EQ(bmp.ScanLine(0)[3 * x], 0);
  }

  TDibGraphic bw;
  bw.NewImage(9, 1, dfBlackWhite, nullptr, 0, 0);
  bw.SetPixelIndex(8, 0, 1);
  bw.AssignTo(bmp);
  // The ninth 1-bit pixel lies in the second byte, and index 1 becomes white while index 0 becomes
  // black.
  EXPECT_EQ(bmp.ScanLine(0)[3 * 8 + 1], 255);
  EXPECT_EQ(bmp.ScanLine(0)[3 * 7 + 1], 0);

  // An empty source empties the bitmap but leaves its pixel format at 24 bits.
  TDibGraphic().AssignTo(bmp);
  EXPECT_TRUE(bmp.Empty());
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
}

TEST(DibGraphic, AssignFromBitmapKeepsItsPaletteAndPixels) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  bmp.SetSize(3, 2);
  bmp.SetPalette({{1, 2, 3, 0}, {4, 5, 6, 0}, {7, 8, 9, 0}});
  bmp.ScanLine(0)[2] = 2;
  bmp.ScanLine(1)[0] = 1;
  bmp.SetXPelsPerMeter(11811);
  bmp.SetYPelsPerMeter(0);

  TDibGraphic pic;
  // An 8-bit bitmap becomes dfColor256, and the picture keeps the bitmap's 3 entries rather than
  // padding them to 256.
  pic.Assign(bmp);
  EXPECT_EQ(pic.ImageFormat(), dfColor256);
  EXPECT_EQ(pic.Palette().Count, 3);
  EXPECT_EQ(pic.ColorTable().size(), 3u);
  // Entry 2 is {7, 8, 9}, and its first byte becomes the low byte of the colour.
  EXPECT_EQ(pic.GetPixel(2, 0), 0x090807u);
  EXPECT_EQ(pic.GetPixelIndex(0, 1), 1);
  EXPECT_EQ(pic.XDensity(), 300);
  // 11811 pels per metre read back as 300 dpi, and 0 becomes 96.
  EXPECT_EQ(pic.YDensity(), 96) << "unknown resolution becomes the screen's";

  struct Case { TPixelFormat pf; TDibFormat format; };
  for (const auto& c : {Case{pf1bit, dfBlackWhite}, Case{pf4bit, dfColor16}, Case{pf24bit, dfTrueColor}}) {
    TBitmap b;
    b.SetPixelFormat(c.pf);
    b.SetSize(2, 2);
    pic.Assign(b);
    EXPECT_EQ(pic.ImageFormat(), c.format);
  }

  pic.Assign(TBitmap());
  EXPECT_TRUE(pic.Empty()) << "an empty bitmap empties the picture";
}

TEST(DibGraphic, ImportNewBitmapMapsOntoTheDefaultPalette) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf4bit);
  bmp.SetSize(2, 1);
  bmp.SetPalette({{0, 0, 0, 0}, {80, 80, 250, 0}, {250, 250, 250, 0}});  // black, near light red, near white
  // Pixel 0 takes index 1 from the high nibble, and pixel 1 takes index 2 from the low nibble.
  bmp.ScanLine(0)[0] = 0x12;

  TDibGraphic pic;
  // The pixels are remapped by nearest colour onto the default 16-entry palette, not onto the
  // bitmap's own entries.
  pic.ImportNewBitmap(bmp);
  EXPECT_EQ(pic.ImageFormat(), dfColor16);
  EXPECT_EQ(pic.Palette().Entries[12], DefaultPalette(dfColor16).Entries[12]);
  EXPECT_EQ(pic.GetPixel(0, 0), 0xFF5555u) << "near red maps to light red";
  EXPECT_EQ(pic.GetPixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(pic.XDensity(), 96);

  // An empty bitmap throws and also empties a picture that held an image.
  EXPECT_EQ(MessageOf([&] { pic.ImportNewBitmap(TBitmap()); }), "ImportNewBitmap failed");
  EXPECT_TRUE(pic.Empty());
}

TEST(DibGraphic, ImportPaletteChangesThePaletteCopyOnly) {
  TDibGraphic pic;
  pic.NewImage(2, 1, dfColor16, nullptr, 0, 0);
  pic.SetPixel(0, 0, 0xFFFFFF);
  EXPECT_EQ(pic.GetPixelIndex(0, 0), 15);

  // An empty list is ignored rather than clearing the palette.
  pic.ImportPalette({});
  EXPECT_EQ(pic.Palette().Count, 16) << "an empty palette changes nothing";

  pic.ImportPalette({{255, 255, 255, 0}, {0, 0, 0, 0}});
  EXPECT_EQ(pic.Palette().Count, 2);
  EXPECT_EQ(pic.Palette().Version, 0x0300);
  // The colour table in the store keeps the 16 default entries while the palette record now has 2,
  // so the two can differ.
  EXPECT_EQ(pic.ColorTable(), std::vector<TRGBQuad>(DefaultPalette(dfColor16).Used().begin(),
                                                    DefaultPalette(dfColor16).Used().end()));
  pic.SetPixel(1, 0, 0xFFFFFF);
  EXPECT_EQ(pic.GetPixelIndex(1, 0), 0) << "lookups use the new entries, not cached old ones";
}

TEST(DibGraphic, StoreMovesWithoutCopying) {
  TDibGraphic pic;
  pic.NewImage(4, 4, dfGray256, nullptr, 300, 300);
  pic.SetPixelIndex(1, 1, 77);
  const uint8_t* bits = pic.Bits();

  // The buffer moves out, since the data pointer is unchanged, and the 256-entry palette goes with
  // it, leaving the picture empty.
  PixelStore store = pic.TakeStore();
  EXPECT_TRUE(pic.Empty());
  EXPECT_EQ(store.Data.data(), bits);
  EXPECT_EQ(store.Palette.size(), 256u);

  TBitmap bmp;
  bmp.AdoptStore(std::move(store));
  // Four 1-byte-wide pixels make 4-byte rows, and top row 0 is the last of four rows, so it starts
  // at byte 12.
  EXPECT_EQ(bmp.ScanLine(0), bits + 3 * 4);
  EXPECT_EQ(bmp.PixelFormat(), pf8bit);

  // Handing the store back keeps the same buffer, the pixels and the 300 dpi density.
  pic.AdoptStore(bmp.TakeStore(), dfGray256);
  EXPECT_EQ(pic.Bits(), bits);
  EXPECT_EQ(pic.GetPixelIndex(1, 1), 77);
  EXPECT_EQ(pic.XDensity(), 300);
  pic.SetPixel(0, 0, 0x050505);
  EXPECT_EQ(pic.GetPixelIndex(0, 0), 5) << "the converter works on the adopted palette";

  PixelStore rgb;
  rgb.Allocate(2, 2, 24);
  // A 24-bit store cannot be adopted as a grey palette format.
  EXPECT_EQ(MessageOf([&] { pic.AdoptStore(std::move(rgb), dfGray256); }), "Invalid image format");
  PixelStore broken;
  broken.Allocate(2, 2, 8);
  broken.Data.pop_back();
  // One missing byte makes the buffer smaller than its rows need, and the store is refused.
  EXPECT_EQ(MessageOf([&] { pic.AdoptStore(std::move(broken), dfColor256); }), "Invalid bitmap");
}

TEST(DibGraphic, BaseClassStreamOperations) {
  TDibGraphic pic;
  TMemoryStream stream;
  // The base class reports one image and refuses to append or save; nothing reaches the stream.
  EXPECT_EQ(pic.GetImageCount(stream), 1);
  EXPECT_EQ(MessageOf([&] { pic.AppendToStream(stream); }),
            "The TDibGraphic format does not support multiple images");
  EXPECT_EQ(MessageOf([&] { pic.SaveToStream(stream); }),
            "Method \"SaveToStream\" not implemented for TDibGraphic class");
  EXPECT_EQ(stream.Size(), 0u);
}

// A minimal format: "RAW" then per image width, height and 24-bit rows as stored.
class TRawGraphic : public TDibGraphic {
 public:
  const char* ClassName() const override { return "TRawGraphic"; }
  // Moves the stream to byte 3 and reads the count, so afterwards the stream sits at the first
  // image.
  int GetImageCount(TStream& stream) override {
    stream.SetPosition(3);
    uint8_t count = 0;
    stream.ReadExact(&count, 1);
    return count;
  }
  // Images are decoded one after another from just after the count until the requested one is
  // reached. Each NewImage replaces the one before, so only the requested image remains. Sizes are
  // single bytes, so width and height go up to 255.
  void ReadImage(TStream& stream, int index) override {
    const int count = GetImageCount(stream);
    if (index < 1 || index > count) throw ECorvaneError("no such image");
    for (int i = 1;; ++i) {
      uint8_t size[2];
      stream.ReadExact(size, 2);
      NewImage(size[0], size[1], dfTrueColor, nullptr, 0, 0);
      // Reads the whole store, row padding included, which is 4 bytes for one 24-bit pixel.
      stream.ReadExact(Bits(), Store().Data.size());
      if (i == index) return;
    }
  }
  void SaveToStream(TStream& stream) override {
    // Always writes a count of 1.
    const uint8_t head[6] = {'R', 'A', 'W', 1, static_cast<uint8_t>(Width()), static_cast<uint8_t>(Height())};
    stream.WriteExact(head, sizeof head);
    // The stored bytes include the padding, so a 2 x 1 true-colour picture writes its 8-byte row.
    stream.WriteExact(Bits(), Store().Data.size());
  }
};

TEST(DibGraphic, FilesGoThroughTheFormatsStreamOperations) {
  const auto dir = test::MakeTestDir("dib_files");
  TRawGraphic pic;
  pic.NewImage(2, 1, dfTrueColor, nullptr, 0, 0);
  pic.SetPixel(1, 0, 0xABCDEF);
  pic.SaveToFile(dir / "a.raw");
  // The file is 6 header bytes plus one 8-byte padded row.
  EXPECT_EQ(std::filesystem::file_size(dir / "a.raw"), 6u + 8u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "no temporary file left";

  TRawGraphic back;
  back.LoadFromFile(dir / "a.raw");
  EXPECT_EQ(back.GetPixel(1, 0), 0xABCDEFu);

  // LoadFromStream decodes the image ImageIndex names.
  const std::vector<uint8_t> two = {'R', 'A', 'W', 2, 1, 1, 1, 2, 3, 0, 1, 1, 4, 5, 6, 0};
  TMemoryStream stream = TMemoryStream::View(two);
  back.SetImageIndex(2);
  back.LoadFromStream(stream);
  EXPECT_EQ(back.GetPixel(0, 0), 0x060504u);

  // A missing file throws the stream error rather than a picture error.
  EXPECT_THROW(back.LoadFromFile(dir / "missing.raw"), EStreamError);
}

}  // namespace
}  // namespace kelvra
