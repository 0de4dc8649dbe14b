// The codecs inside imglib and the probe, and saving through SavePictureFile.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "codec_fixtures.h"
#include "gif_psd_icon_fixtures.h"
#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/codecs/pcx_graphic.h"
#include "imaging/codecs/tga_graphic.h"
#include "imaging/imglib/imglib.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

class CodecRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    ImgInit();
    ASSERT_NE(RegisterCodecReaders(), 0);
  }
  void TearDown() override { ImgShutdown(); }
};

// Each case saves a 9 x 4 pattern through SavePictureFile, then opens it through imglib by its
// path and checks the size, the depth, the format name and the pixel bytes. The format is spelt in
// upper case, in lower case or with a leading dot, and some file names use a second extension or a
// different letter case.
TEST_F(CodecRegistry, SavedFilesOpenThroughImglibWithTheirSizeDepthAndName) {
  const auto dir = test::MakeTestDir("registry");
  // Holds the format text passed to SavePictureFile, the file name, the depth of the saved pattern
  // and the bits per pixel imglib must report.
  const struct {
    const char* format;
    const char* file;
    TDibFormat depth;
    int bits;
  } cases[] = {
      {"BMP", "a.bmp", dfColor16, 4}, {"bmp", "a.dib", dfBlackWhite, 1}, {"PCX", "a.pcx", dfColor256, 8},
      {".pcx", "a.PCC", dfTrueColor, 24}, {"TGA", "a.tga", dfTrueColor, 24}, {"tga", "a.vst", dfColor256, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TDibGraphic pic;
    test::FillPattern(pic, c.depth, 9, 4);
    SavePictureFile(dir / c.file, pic, c.format);
    ImgHandle h = ImgOpenSolo((dir / c.file).string());
    ASSERT_TRUE(h) << ImgGetStatusText();
    TImgInfo info;
    uint32_t flags = 0;
    ASSERT_TRUE(ImgGetInfoStruct(h, info, flags));
    EXPECT_EQ(info.Width, 9);
    EXPECT_EQ(info.Height, 4);
    EXPECT_EQ(ImgDepth(info), c.bits);
    // The expected name is the requested format with any leading dot dropped, in upper case:
    // ".pcx" gives "PCX" and "tga" gives "TGA".
    std::string upper = c.format[0] == '.' ? c.format + 1 : c.format;
    // The cast to unsigned char is needed because std::toupper is undefined for negative char
    // values.
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    EXPECT_EQ(ImgFormatName(h), upper);
    const PixelStore& px = ImgPixels(h);
    // Compares the whole byte buffers, so every row and any padding bytes in it must match.
    EXPECT_EQ(px.Data, pic.Store().Data);
  }
}

// A PCX written to memory is opened with no format name, so imglib has only the bytes to pick the
// reader from.
TEST_F(CodecRegistry, ContentsFindTheReaderWhenTheExtensionSaysNothing) {
  TPcxGraphic pcx;
  test::FillPattern(pcx, dfColor16, 3, 3);
  TMemoryStream s;
  pcx.SaveToStream(s);
  const auto bytes = s.TakeBytes();
  ImgHandle h = ImgOpenMem(bytes.data(), bytes.size(), nullptr);
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgFormatName(h), "PCX");
}

// GIF, PSD and icon files open through imglib by extension and, without one, by contents.
TEST_F(CodecRegistry, GifPsdAndIconFilesOpenWithTheirSizeDepthAndName) {
  const auto dir = test::MakeTestDir("gifpsdico");
  test::GifFile gif;
  // A 3 x 2 GIF, so the LZW data is packed from six pixel codes, one per pixel.
  gif.screenWidth = gif.width = 3, gif.screenHeight = gif.height = 2, gif.globalSize = 1, gif.minCodeSize = 2;
  gif.lzw = test::PackGifCodes(test::GifLzwCodes({0, 1, 2, 3, 2, 1}, 2), 2);
  test::PsdFile psd;
  // A 4 x 3 PSD has 12 pixels, so each of its three channels holds 12 bytes, all 9.
  psd.width = 4, psd.height = 3, psd.channels.assign(3, test::ByteVec(12, 9));
  test::IconImage ico;
  // A 5 x 2 icon at 24 bits needs ten pixel values.
  ico.width = 5, ico.height = 2, ico.bits = 24, ico.pixels.assign(10, 0x123456);
  const struct {
    const char* file;
    test::ByteVec bytes;
    const char* name;
    int w, h, bits;
  } cases[] = {
      {"a.gif", gif.Build(), "GIF", 3, 2, 8},
      {"a.PSD", psd.Build(), "PSD", 4, 3, 24},
      {"a.pdd", psd.Build(), "PSD", 4, 3, 24},
      {"a.ico", test::BuildIcon({ico}), "ICO", 5, 2, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The file is written before the inner loop, so the pass that opens by path finds it.
    WriteFileAtomically(dir / c.file, std::span<const uint8_t>(c.bytes));
    // The first pass lets the extension choose the reader. The second opens the same bytes from
    // memory with no name, so the contents must choose it.
    for (bool byExtension : {true, false}) {
      ImgHandle h = byExtension ? ImgOpenSolo((dir / c.file).string()) : ImgOpenMem(c.bytes.data(), c.bytes.size(), nullptr);
      ASSERT_TRUE(h) << ImgGetStatusText();
      TImgInfo info;
      uint32_t flags = 0;
      ASSERT_TRUE(ImgGetInfoStruct(h, info, flags));
      EXPECT_EQ(info.Width, c.w);
      EXPECT_EQ(info.Height, c.h);
      EXPECT_EQ(ImgDepth(info), c.bits);
      EXPECT_EQ(ImgFormatName(h), c.name);
    }
  }
  // A copy of the GIF built without an image must fail to open even when "GIF" is named, and the
  // status text must say why.
  test::GifFile noImage = gif;
  noImage.hasImage = false;
  const auto bytes = noImage.Build();
  EXPECT_FALSE(ImgOpenMem(bytes.data(), bytes.size(), "GIF"));
  EXPECT_EQ(ImgGetStatusText(), "The file holds no pictures");
}

TEST_F(CodecRegistry, BmpVariantsTheBuiltInReaderLacksNowOpen) {
  test::Bytes b;  // RLE8, 2 x 1
  // The pixel offset is 54 + 8 because two 4-byte palette entries follow the 54 header bytes.
  b.u8({'B', 'M'}).u32(0).u32(0).u32(54 + 8).u32(40).u32(2).u32(1).u16(1).u16(8).u32(1).u32(0).u32(0).u32(0).u32(2).u32(0);
  b.u8({0, 0, 0, 0, 255, 255, 255, 0}).u8({2, 1, 0, 1});
  // The "BMP" name chooses the reader, and the first decoded pixel must be palette index 1.
  ImgHandle h = ImgOpenMem(b.v.data(), b.size(), "BMP");
  ASSERT_TRUE(h) << ImgGetStatusText();
  EXPECT_EQ(ImgPixels(h).Data[0], 1);
}

TEST_F(CodecRegistry, ABadFileReportsTheCodecText) {
  test::Bytes b;
  // The 4-byte start has version byte 4, which the expected message names, and the fill brings the
  // header to 128 bytes.
  b.u8({10, 4, 1, 8}).fill(124);
  const auto dir = test::MakeTestDir("badpcx");
  WriteFileAtomically(dir / "x.pcx", std::span<const uint8_t>(b.v));
  ImgHandle h = ImgOpenSolo((dir / "x.pcx").string());
  EXPECT_FALSE(h);
  // The status text puts the imglib prefix first and the codec's own message on a second line.
  EXPECT_EQ(ImgGetStatusText(), "gbm_read_header failed.\nPCX: version 4 not supported");
}

TEST(SavePictureFile, AFailedSaveLeavesTheOldFileAndAnUnknownFormatIsRefused) {
  const auto dir = test::MakeTestDir("save");
  const auto target = dir / "keep.tga";
  WriteFileAtomically(target, std::string_view("old contents"));
  TDibGraphic sixteen;
  sixteen.NewImage(4, 4, dfColor16, nullptr, 0, 0);
  // The 16-colour picture cannot be saved as TGA, so the save throws, and the file it would have
  // replaced must still hold its old text.
  EXPECT_THROW(SavePictureFile(target, sixteen, "TGA"), EGbmError);
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
  try {
    SavePictureFile(dir / "x.jpg", sixteen, "JPG");
    // Reached only if no exception was thrown, which fails the test.
    ADD_FAILURE();
  } catch (const EGbmError& e) {
    EXPECT_STREQ(e.what(), "gbm_guess_filetype failed.");
  }
  // Only keep.tga is left, so neither failed save created x.jpg or a leftover temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// A TBitmap made from a hand-built PixelStore is saved as PCX, and the file must give back the
// same pixels and palette.
TEST(SavePictureFile, TheWorkingBitmapKeepsItsPalette) {
  const auto dir = test::MakeTestDir("bitmap");
  TDibGraphic source;
  test::FillPattern(source, dfColor256, 5, 2);
  const TPaletteRecord record = test::OddPalette(256);
  const std::vector<TRGBQuad> palette(record.Used().begin(), record.Used().end());
  PixelStore store;
  store.Allocate(5, 2, 8);
  store.Palette = palette;
  // The pixel bytes come from the patterned source, so the reloaded file can be compared with it.
  store.Data = source.Store().Data;
  TBitmap bitmap;
  // The bitmap takes the store by move; the local store is not used after this.
  bitmap.AdoptStore(std::move(store));
  SavePictureFile(dir / "w.pcx", bitmap, "PCX");
  TPcxGraphic back;
  back.LoadFromFile(dir / "w.pcx");
  EXPECT_EQ(back.Store().Data, source.Store().Data);
  EXPECT_EQ(back.Palette().Entries[200], palette[200]);
}

// ReadHeaderInfo takes the size and depth from the header and checks the palette trailer's mark,
// but it does not decode the pixels. The same file therefore fails a full load.
TEST(ReadHeaderInfo, ReadsTheHeaderAndTrailerMarkButNotThePixels) {
  const auto dir = test::MakeTestDir("header");
  test::Bytes b;  // 8-bit PCX, 300 x 200, with no pixel data at all
  // The width and height are max - min + 1, so 300 and 200 come from the stored 299 and 199 with
  // minima of 0. The pieces add up to a 128-byte header: 4 + 8 + 4 + 48 + 2 + 4 + 58.
  b.u8({10, 5, 1, 8}).u16(0).u16(0).u16(299).u16(199).u16(72).u16(72).fill(48).u8({0, 1}).u16(300).u16(1).fill(58);
  // The trailer is 769 bytes: a mark byte and then 768 palette bytes (256 x 3).
  b.u8({12}).fill(768);
  WriteFileAtomically(dir / "h.pcx", std::span<const uint8_t>(b.v));
  TPcxGraphic pcx;
  pcx.ReadHeaderInfo(dir / "h.pcx");
  EXPECT_EQ(pcx.HeaderWidth(), 300);
  EXPECT_EQ(pcx.HeaderHeight(), 200);
  EXPECT_EQ(pcx.HeaderBitsPerPixel(), 8);
  // Reading the header allocates no picture.
  EXPECT_TRUE(pcx.Empty());
  EXPECT_THROW(pcx.LoadFromFile(dir / "h.pcx"), EGbmError);

  // Index size - 769 is the mark byte, since exactly 768 palette bytes follow it.
  b.v[b.size() - 769] = 0;  // the trailer's mark is part of the header check
  WriteFileAtomically(dir / "h.pcx", std::span<const uint8_t>(b.v));
  EXPECT_THROW(pcx.ReadHeaderInfo(dir / "h.pcx"), EGbmError);

  // A top-down 32-bit bitmap: the fallback's header answers.
  test::Bytes bmp;
  // A negative height is the bitmap sign for top-down rows. The header must still report a height
  // of 480, with 640 as the width and 32 bits per pixel.
  bmp.u8({'B', 'M'}).u32(0).u32(0).u32(54).u32(40).u32(640).u32(static_cast<uint32_t>(-480)).u16(1).u16(32);
  // The fill pads the 30 bytes written so far to a 54-byte header.
  bmp.fill(24);
  WriteFileAtomically(dir / "h.bmp", std::span<const uint8_t>(bmp.v));
  TBmpGraphic top;
  top.ReadHeaderInfo(dir / "h.bmp");
  EXPECT_EQ(top.HeaderWidth(), 640);
  EXPECT_EQ(top.HeaderHeight(), 480);
  EXPECT_EQ(top.HeaderBitsPerPixel(), 32);
}

}  // namespace
}  // namespace kelvra
