// The format registry as one table: every reader found by its extensions, its probe
// telling its own files from the others', its header read measuring a tiny file, and
// every writer's file read back by the reader of the same extension.
#include "imaging/formats/picture_formats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

// Before the GIF fixtures, whose byte writers would hide the pointer ones it uses.
#include "imaging/pcd_dcx/pcd_dcx_fixtures.h"

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/codecs/gif_psd_icon_fixtures.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// x + 2y in every channel (24 bits) or as the index (palette formats).
TBitmap Pattern(int w, int h, TPixelFormat format) {
  // Fills w x h pixels with v = (x + 2y) modulo 256 for 24 bits, or modulo 2^bits for palette
  // formats. At 4 bits, x = 3, y = 2 gives 7; at 24 bits each of the three bytes gets v * 9, so v
  // = 7 stores 63. Bits are ORed in, so the packing comes out right only on rows that start at
  // zero.
  TBitmap b;
  b.SetPixelFormat(format);
  b.SetSize(w, h);
  const int bits = PixelFormatBits(format);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int v = (x + 2 * y) % (bits == 24 ? 256 : 1 << bits);
      uint8_t* row = b.ScanLine(y);
      // At 4 bits an even x goes to the high nibble and an odd x to the low one; at 1 bit x = 0
      // lands in bit 7.
      if (bits == 24) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = static_cast<uint8_t>(v * 9);
      else if (bits == 8) row[x] = static_cast<uint8_t>(v);
      else if (bits == 4) row[x / 2] |= static_cast<uint8_t>(v << (x % 2 ? 0 : 4));
      else row[x / 8] |= static_cast<uint8_t>(v << (7 - x % 8));
    }
  return b;
}

// Encodes a bitmap through a graphic's own saver into memory, giving the file bytes without
// touching disk.
Bytes Encoded(TDibGraphic& picture, const TBitmap& bitmap) {
  picture.Assign(bitmap);
  TMemoryStream out;
  picture.SaveToStream(out);
  return out.TakeBytes();
}

// One sample file plus the header values its reader is expected to report for it.
struct Fixture {
  const char* reader;
  const char* file;  // named with one of the reader's extensions
  Bytes bytes;
  int32_t width, height;
  int depth, pages;
};

// Builds one sample per reader, and two for TIFF. Some are made by the real writers, saved into
// dir and read back, and the rest come from byte builders, so every reader has a file in its own
// format.
std::vector<Fixture> Fixtures(const fs::path& dir) {
  std::vector<Fixture> all;
  {
    TBmpGraphic bmp;
    all.push_back({"BMP", "a.dib", Encoded(bmp, Pattern(5, 3, pf4bit)), 5, 3, 4, 1});
  }
  {
    TDibGraphic pcx;
    pcx.Assign(Pattern(7, 4, pf8bit));
    all.push_back({"PCX", "a.pcx", test::PcxBytes(pcx), 7, 4, 8, 1});
  }
  {
    SavePictureFile(dir / "fixture.tga", Pattern(6, 2, pf24bit), "TGA");
    all.push_back({"TGA", "a.tga", ReadWholeFile(dir / "fixture.tga"), 6, 2, 24, 1});
  }
  {
    test::GifFile gif;
    gif.screenWidth = gif.width = 3, gif.screenHeight = gif.height = 2, gif.globalSize = 1, gif.minCodeSize = 2;
    gif.lzw = test::PackGifCodes(test::GifLzwCodes({0, 1, 2, 3, 2, 1}, 2), 2);
    all.push_back({"GIF", "a.gif", gif.Build(), 3, 2, 4, 1});  // a 4-colour table counts as 4 bits
  }
  {
    test::PsdFile psd;
    psd.width = 4, psd.height = 3, psd.channels.assign(3, test::ByteVec(12, 9));
    all.push_back({"PSD", "a.psd", psd.Build(), 4, 3, 24, 1});
  }
  {
    test::IconImage ico;
    ico.width = 5, ico.height = 2, ico.bits = 24, ico.pixels.assign(10, 0x123456);
    all.push_back({"ICO", "a.ico", test::BuildIcon({ico}), 5, 2, 24, 1});
  }
  {
    SaveJpegFile(Pattern(16, 8, pf24bit), dir / "fixture.jpg", true, 40, false);
    all.push_back({"JPEG", "a.jpeg", ReadWholeFile(dir / "fixture.jpg"), 16, 8, 8, 1});
  }
  {
    SavePngFile(dir / "fixture.png", Pattern(9, 7, pf1bit), false);
    all.push_back({"PNG", "a.png", ReadWholeFile(dir / "fixture.png"), 9, 7, 1, 1});
  }
  {
    TTiffGraphic tif;
    all.push_back({"TIFF", "a.tif", Encoded(tif, Pattern(11, 5, pf8bit)), 11, 5, 8, 1});
    TMemoryStream two;
    TTiffGraphic first, second;
    first.Assign(Pattern(6, 4, pf24bit));
    second.Assign(Pattern(3, 2, pf8bit));
    first.AppendToStream(two);
    second.AppendToStream(two);
    // Two TIFF images appended to one stream: the header reports the first page's 6 x 4 at 24 bits
    // and a page count of 2.
    all.push_back({"TIFF", "pages.tiff", two.TakeBytes(), 6, 4, 24, 2});
  }
  all.push_back({"PCD", "img0001.pcd", test::MakePcd({}), 768, 512, 24, 1});
  {
    TDibGraphic p1, p2;
    p1.Assign(Pattern(20, 10, pf8bit));
    p2.Assign(Pattern(21, 10, pf8bit));
    // A DCX of two PCX pages reports the first page's size, 20 x 10, and two pages.
    all.push_back({"DCX", "a.dcx", test::MakeDcx({test::PcxBytes(p1), test::PcxBytes(p2)}), 20, 10, 8, 2});
  }
  return all;
}

class FormatRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    // Registration happens before each test and is paired with ImgShutdown in TearDown.
    RegisterPictureReaders();
    dir = test::MakeTestDir("format-registry");
  }
  void TearDown() override { ImgShutdown(); }
  fs::path dir;
};

TEST_F(FormatRegistry, EveryReaderIsFoundByEachOfItsExtensionsAndByName) {
  // Eleven readers, matching the eleven reader names used in Fixtures.
  ASSERT_EQ(PictureReaders().size(), 11u);
  for (const ImgReader& r : PictureReaders()) {
    EXPECT_EQ(FindPictureReaderByName(r.name), &r);
    for (const std::string& ext : r.extensions) {
      // Each extension must be found both as stored and lowercased with a leading dot, so lookup
      // ignores case and takes an optional dot.
      std::string lower = ext;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      EXPECT_EQ(FindPictureReader(ext), &r) << ext;
      EXPECT_EQ(FindPictureReader("." + lower), &r) << ext;
    }
  }
  EXPECT_EQ(FindPictureReader("TIFF")->name, "TIFF");
  EXPECT_EQ(FindPictureReader(".DiB")->name, "BMP");
  // An empty string, a bare dot, unknown extensions and a mere prefix such as JP find nothing.
  for (const char* none : {"", ".", "XYZ", "JP", "WMF"}) EXPECT_EQ(FindPictureReader(none), nullptr) << none;
  EXPECT_EQ(FindPictureReaderByName("WEBP"), nullptr);
}

TEST_F(FormatRegistry, EachProbeTakesItsOwnFilesAndRefusesEveryOtherFormats) {
  const auto fixtures = Fixtures(dir);
  // Every probe meets every fixture and must accept exactly those whose reader carries its name;
  // it must also refuse a null, empty buffer.
  for (const ImgReader& r : PictureReaders()) {
    for (const Fixture& f : fixtures) {
      const bool own = r.name == f.reader;
      EXPECT_EQ(r.probe(f.bytes.data(), f.bytes.size()), own) << r.name << " probing " << f.file;
    }
    EXPECT_FALSE(r.probe(nullptr, 0)) << r.name;
  }
}

TEST_F(FormatRegistry, HeaderReadsMeasureWithoutDecodingAndHandlesOpenTheSameEntries) {
  for (const Fixture& f : Fixtures(dir)) {
    SCOPED_TRACE(f.file);
    const fs::path path = dir / f.file;
    // The file is written under the fixture's name so that its reader is chosen from the
    // extension, as a caller would choose it.
    WriteFileAtomically(path, std::span<const uint8_t>(f.bytes));
    const ImgReader* reader = FindPictureReader(fs::path(f.file).extension().string());
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->name, f.reader);
    const ImgHeader h = ReadPictureHeader(*reader, path.string());
    EXPECT_EQ(h.Width, f.width);
    EXPECT_EQ(h.Height, f.height);
    EXPECT_EQ(h.Depth, f.depth);
    EXPECT_EQ(h.Pages, f.pages);
    EXPECT_EQ(h.Paged, f.pages > 1);
    // imglib picks the same entry from the contents alone, with every page.
    ImgHandle handle = ImgOpenMem(f.bytes.data(), f.bytes.size(), nullptr);
    ASSERT_TRUE(handle) << ImgGetStatusText();
    EXPECT_EQ(ImgFormatName(handle), f.reader);
    int32_t pages = 0;
    ImgPageCount(handle, pages);
    EXPECT_EQ(pages, f.pages);
  }
  // A file its reader refuses: the header read says why instead of measuring.
  for (const char* name : {"bad.png", "bad.gif", "bad.psd", "bad.jpg", "bad.pcx", "bad.dcx", "img0002.pcd"}) {
    const fs::path path = dir / name;
    WriteFileAtomically(path, std::span<const uint8_t>(Bytes(300, 0x5A)));
    EXPECT_THROW(ReadPictureHeader(*FindPictureReader(path.extension().string()), path.string()), std::exception)
        << name;
  }
}

// Compares only the used bytes of each row, (width * bits + 7) / 8. A 9-pixel 4-bit row compares
// (36 + 7) / 8 = 5 bytes and ignores any padding after them.
bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  const size_t row = (static_cast<size_t>(a.Width()) * PixelFormatBits(a.PixelFormat()) + 7) / 8;
  for (int y = 0; y < a.Height(); ++y)
    if (std::memcmp(a.ScanLine(y), b.ScanLine(y), row) != 0) return false;
  return true;
}

TEST_F(FormatRegistry, EveryWriterRoundTripsThroughTheReaderOfItsExtension) {
  // Six writers. Each must be found by its first extension with a dot, and the reader found by
  // that extension without one must bear the writer's name.
  ASSERT_EQ(PictureWriters().size(), 6u);
  // One 24-bit and one 4-bit source, so each writer also meets a depth it may not store.
  const TBitmap colour = Pattern(13, 7, pf24bit);
  const TBitmap indexed = Pattern(9, 5, pf4bit);
  for (const TPictureWriter& w : PictureWriters()) {
    SCOPED_TRACE(w.Name);
    EXPECT_EQ(FindPictureWriter("." + w.Extensions.front()), &w);
    const ImgReader* reader = FindPictureReader(w.Extensions.front());
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->name, w.Name);
    for (const TBitmap* source : {&colour, &indexed}) {
      const fs::path file = dir / ("round." + w.Extensions.front());
      TWriteOptions options;
      options.JpegSetting = 1;
      SavePicture(w, file, *source, options);
      const ImgHeader h = ReadPictureHeader(*reader, file.string());
      ImgLoaded loaded = reader->load(file.string(), {});
      TBitmap back;
      back.AdoptStore(std::move(loaded.Pixels));
      EXPECT_EQ(h.Width, source->Width());
      EXPECT_EQ(back.Width(), source->Width());
      EXPECT_EQ(back.Height(), source->Height());
      // Whether the writer lists the source's bit depth decides the check: exact pixels and
      // palette if it does, a 24-bit widening if it does not.
      const bool holdsDepth = std::count(w.Depths.begin(), w.Depths.end(), source->Store().BitsPerPixel) > 0;
      if (std::string(w.Name) == "JPEG") {
        // Lossy: the best setting stays within a few levels of the grey ramp.
        if (source == &colour) {
          // Pixel 4 of row 3 has x + 2y = 10, stored as 90 in each channel; byte 3 * 4 is its
          // first channel.
          EXPECT_NEAR(back.ScanLine(3)[3 * 4], colour.ScanLine(3)[3 * 4], 6);
        }
      } else if (holdsDepth) {
        EXPECT_EQ(h.Depth, source->Store().BitsPerPixel);
        EXPECT_TRUE(SamePixels(back, *source));
        EXPECT_EQ(back.Palette(), source->Palette());
      } else {
        // Written at 24 bits with the palette's colours.
        EXPECT_EQ(h.Depth, 24);
        TBitmap wide;
        // The source widened to 24 bits is what a writer lacking its depth must have produced.
        wide.Assign(*source);
        wide.SetPixelFormat(pf24bit);
        EXPECT_TRUE(SamePixels(back, wide));
      }
    }
  }
  // GIF has a reader but no writer.
  EXPECT_EQ(FindPictureWriter("gif"), nullptr);
  EXPECT_EQ(FindPictureWriter("TIFF")->Name, std::string("TIFF"));
}

TEST_F(FormatRegistry, AFailedSaveLeavesTheOldFileAsItWas) {
  // An empty picture cannot be encoded; what is on disk stays.
  TBitmap empty;
  for (const TPictureWriter& w : PictureWriters()) {
    SCOPED_TRACE(w.Name);
    const fs::path target = dir / ("keep." + w.Extensions.front());
    WriteFileAtomically(target, std::string_view("old contents"));
    // Each writer must throw on the empty bitmap, and the file read back must still hold the old
    // text.
    EXPECT_ANY_THROW(SavePicture(w, target, empty));
    std::ifstream in(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old contents");
  }
}

}  // namespace
}  // namespace kelvra
