/*
 * Checks the picture loader from the extension table down to decoded pixels. ProbePicture reads a
 * file's header and gives a code for its kind, together with size, depth, page count and the
 * recognised format. OpenPicture takes that probe result and TOpenOptions and fills a
 * TOpenedPicture, whose bitmap and reduction, damage and thumbnail flags the tests inspect. The
 * fixture registers the codec readers first, since probing and opening go through them. Test
 * pictures are gradients made in memory and written with the JPEG and picture-file savers.
 */
#include "viewer/picture_loader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>

#include "imaging/codecs/codec_registry.h"
#include "imaging/jpeg/embedded_jpeg.h"
#include "imaging/jpeg/jpeg_image.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// 24-bit pictures get blue x * 7, green y * 5 and red x + y, each cut to 8 bits. Other formats get
// one byte per pixel, (x + y) & 0xFF, which suits the 8-bit format used here.
std::unique_ptr<TBitmap> MakeGradient(int w, int h, TPixelFormat format = pf24bit) {
  auto made = std::make_unique<TBitmap>();
  TBitmap& b = *made;
  b.SetPixelFormat(format);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < w; ++x) {
      if (format == pf24bit) {
        row[3 * x] = static_cast<uint8_t>(x * 7);
        row[3 * x + 1] = static_cast<uint8_t>(y * 5);
        row[3 * x + 2] = static_cast<uint8_t>(x + y);
      } else {
        row[x] = static_cast<uint8_t>((x + y) & 0xFF);
      }
    }
  }
  return made;
}
const TBitmap& Gradient(int w, int h, TPixelFormat format = pf24bit) {
  // Every bitmap made stays in this static list until the program ends, so the returned reference
  // remains valid after the call. unique_ptr keeps each bitmap at a fixed address while the vector
  // grows.
  static std::vector<std::unique_ptr<TBitmap>> kept;
  kept.push_back(MakeGradient(w, h, format));
  return *kept.back();
}

// Writes the raw bytes and returns the path as a string, so a case can be built in one expression.
std::string Write(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary) << bytes;
  return file.string();
}

TEST(DecoderTable, ByExtension) {
  struct Case {
    const char* ext;
    TDecoder decoder;
  } cases[] = {
      {".JPG", TDecoder::Jpeg},  {".JPEG", TDecoder::Jpeg}, {".BMP", TDecoder::Bmp},  {".DIB", TDecoder::Bmp},
      {".TGA", TDecoder::Tga},   {".PNG", TDecoder::Png},   {".PCX", TDecoder::Pcx},  {".PSD", TDecoder::Psd},
      {".GIF", TDecoder::Gif},   {".TIF", TDecoder::Tif},   {".DCX", TDecoder::Dcx},  {".PCD", TDecoder::Pcd},
      {".VOV", TDecoder::SlideList}, {".TXT", TDecoder::Text}, {".RTF", TDecoder::Text},
      {".WMF", TDecoder::Metafile}, {".EMF", TDecoder::Metafile}, {".ZIP", TDecoder::Archive},
      {".BIP", TDecoder::LabScript}, {".MP3", TDecoder::Media}, {".AU", TDecoder::Media},
      {".QT", TDecoder::Media},  {".MKV", TDecoder::Media},
      // Pieces of listed extensions are not extensions of the list.
      {".JP", TDecoder::None},   {".PEG", TDecoder::None},  {".", TDecoder::None},    {"", TDecoder::None},
      {".XYZ", TDecoder::None},
      // The other names of the readers' types.
      {".TIFF", TDecoder::Tif},  {".JPE", TDecoder::Jpeg},  {".JFIF", TDecoder::Jpeg}, {".ICO", TDecoder::Ico},
      {".ICON", TDecoder::Ico},
  };
  for (const Case& c : cases) EXPECT_EQ(DecoderForExtension(c.ext), c.decoder) << c.ext;
  // The extension is taken from the last name only, and uppercased. The dot in the directory a.b
  // gives README no extension.
  EXPECT_EQ(UpperExtension("/a.b/Photo.JpEg"), ".JPEG");
  EXPECT_EQ(UpperExtension("/a.b/README"), "");
}

TEST(PictureBytes, ByDepthInWholePages) {
  // PictureBytes is width x height x bits / 8, rounded down to whole 4096-byte pages. 100 x 100 x
  // 8 is 10000 bytes, which is two pages, 8192. 1000 x 1000 x 16 is 2000000, which is 488 pages,
  // 1998848.
  EXPECT_EQ(PictureBytes(4096, 8, 1), 4096u);
  EXPECT_EQ(PictureBytes(4096, 3, 4), 4096u);  // 6144 rounded down
  EXPECT_EQ(PictureBytes(100, 100, 8), 8192u);
  EXPECT_EQ(PictureBytes(1000, 1000, 16), 1998848u);
  EXPECT_EQ(PictureBytes(1000, 1000, 24), 2998272u);
  EXPECT_EQ(PictureBytes(1000, 1000, 32), 3997696u);  // 32-bit BMPs count
  EXPECT_EQ(PictureBytes(100000, 100000, 24), 29999996928u);  // no 32-bit overflow
  // A depth of 7 is not accepted and gives 0.
  EXPECT_EQ(PictureBytes(10, 10, 7), 0u);
}

class ProbeAndOpen : public ::testing::Test {
 protected:
  void SetUp() override {
    // Probes and opens both go through these readers, so they are set up before each test.
    ImgInit();
    RegisterCodecReaders();
    dir_ = test::MakeTestDir("open");
  }
  fs::path dir_;
};

TEST_F(ProbeAndOpen, ProbeCodesByKind) {
  const std::string jpg = (dir_ / "photo.jpg").string();
  SaveJpegFile(Gradient(40, 30), jpg, false, 40, false);
  const std::string grey = (dir_ / "grey.JPG").string();
  // This save differs from the others only in its third argument, and its probe depth is 8 rather
  // than 24.
  SaveJpegFile(Gradient(16, 8), grey, true, 40, false);
  const std::string bmp = (dir_ / "pic.bmp").string();
  SavePictureFile(bmp, Gradient(20, 10), "BMP");
  const std::string pcx = (dir_ / "pic.pcx").string();
  SavePictureFile(pcx, Gradient(12, 9, pf8bit), "PCX");
  const std::string tga = (dir_ / "pic.tga").string();
  SavePictureFile(tga, Gradient(7, 5), "TGA");
  struct Case {
    std::string path;
    int code, width, height, depth;
  } cases[] = {
      {jpg, kProbePicture, 40, 30, 24},
      {grey, kProbePicture, 16, 8, 8},
      {bmp, kProbePicture, 20, 10, 24},
      {pcx, kProbePicture, 12, 9, 8},
      {tga, kProbePicture, 7, 5, 24},
      {Write(dir_ / "broken.jpg", "\xFF\xD8 not a jpeg"), kProbeFailed, 0, 0, 0},
      {Write(dir_ / "broken.bmp", "BM"), kProbeFailed, 0, 0, 0},
      {Write(dir_ / "broken.pcx", std::string(200, '\x0A')), kProbeFailed, 0, 0, 0},
      {(dir_ / "missing.jpg").string(), kProbeFailed, 0, 0, 0},
      {Write(dir_ / "notes.txt", "hello"), kProbeText, 0, 0, 0},
      {Write(dir_ / "doc.rtf", "{\\rtf1 x}"), kProbeText, 0, 0, 0},
      {Write(dir_ / "draw.wmf", "x"), kProbeMetafile, 0, 0, 0},
      {Write(dir_ / "song.mp3", "x"), kProbeMedia, 0, 0, 0},
      {Write(dir_ / "data.xyz", "x"), kProbeFailed, 0, 0, 0},
      // Photo CD images are named img....pcd on the disc; nothing else is tried.
      {Write(dir_ / "photo.pcd", std::string(4096, '\0')), kProbeFailed, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const TProbeResult r = ProbePicture(c.path);
    EXPECT_EQ(r.Code, c.code) << c.path;
    if (c.code == kProbePicture) {
      EXPECT_EQ(r.Width, c.width) << c.path;
      EXPECT_EQ(r.Height, c.height) << c.path;
      EXPECT_EQ(r.Depth, c.depth) << c.path;
      EXPECT_EQ(r.PageCount, 1) << c.path;
    }
  }
}

TEST_F(ProbeAndOpen, TopDownBmpIsReadWholeByTheProbe) {
  // A 3x2 top-down 24-bit BMP: the header's height is -2.
  std::string f = "BM";
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) f += static_cast<char>(v >> (8 * i)); };
  auto u16 = [&](uint16_t v) { f += static_cast<char>(v), f += static_cast<char>(v >> 8); };
  // The header fields in order: file size 54 + 24, reserved, pixel offset 54, info size 40, width
  // 3, height -2, planes 1, 24 bits, no compression, image size 24, then four zeros.
  u32(54 + 24), u32(0), u32(54), u32(40), u32(3), u32(static_cast<uint32_t>(-2)), u16(1), u16(24), u32(0),
      u32(24), u32(0), u32(0), u32(0), u32(0);
  // A row of 3 pixels is 9 bytes padded to 12, so the two rows make the 24 bytes of pixel data.
  // The probe must report height 2, not -2.
  f += std::string(24, '\x40');
  const std::string path = Write(dir_ / "topdown.bmp", f);
  const TProbeResult r = ProbePicture(path);
  EXPECT_EQ(r.Code, kProbePicture);
  EXPECT_EQ(r.Width, 3);
  EXPECT_EQ(r.Height, 2);
  EXPECT_EQ(r.Depth, 24);
}

TEST_F(ProbeAndOpen, OpensEachOwnFormatToItsPixels) {
  const TBitmap& pal = Gradient(12, 9, pf8bit);
  const TBitmap& rgb = Gradient(20, 10);
  SavePictureFile(dir_ / "a.pcx", pal, "PCX");
  SavePictureFile(dir_ / "a.bmp", rgb, "BMP");
  SavePictureFile(dir_ / "a.tga", rgb, "TGA");
  struct Case {
    const char* name;
    const TBitmap* source;
  } cases[] = {{"a.pcx", &pal}, {"a.bmp", &rgb}, {"a.tga", &rgb}};
  for (const Case& c : cases) {
    const std::string path = (dir_ / c.name).string();
    const TProbeResult probe = ProbePicture(path);
    ASSERT_EQ(probe.Code, kProbePicture) << c.name;
    TOpenedPicture p;
    OpenPicture(path, probe, {}, p);
    ASSERT_EQ(p.Bitmap.Width(), c.source->Width()) << c.name;
    ASSERT_EQ(p.Bitmap.Height(), c.source->Height()) << c.name;
    ASSERT_EQ(p.Bitmap.PixelFormat(), c.source->PixelFormat()) << c.name;
    // Only the pixel bytes of each row are compared, 3 per pixel for 24-bit and 1 for the 8-bit
    // PCX, so any padding at the row end is ignored.
    const int rowBytes = c.source->PixelFormat() == pf24bit ? 3 * c.source->Width() : c.source->Width();
    for (int y = 0; y < c.source->Height(); ++y)
      ASSERT_EQ(std::memcmp(p.Bitmap.ScanLine(y), c.source->ScanLine(y), rowBytes), 0) << c.name << " row " << y;
    EXPECT_FALSE(p.ReducedDecode);
  }
}

TEST_F(ProbeAndOpen, JpegIsDecodedReducedWhenTheChooserSaysSo) {
  const std::string jpg = (dir_ / "big.jpg").string();
  SaveJpegFile(Gradient(800, 600), jpg, false, 40, false);
  const TProbeResult probe = ProbePicture(jpg);
  TOpenOptions o;
  // With ScaleJpeg and an area of 200 x 150, the 800 x 600 JPEG is decoded at a quarter: factor 4
  // and width 200. FileWidth and FileHeight keep the file's size, and the last progress report is
  // 100.
  o.ScaleJpeg = true;
  o.AreaWidth = 200;
  o.AreaHeight = 150;
  o.HalfJpegThreshold = 85;
  int lastPercent = -1;
  o.Progress = [&](int percent) { lastPercent = percent; };
  TOpenedPicture p;
    OpenPicture(jpg, probe, o, p);
  EXPECT_TRUE(p.ReducedDecode);
  EXPECT_EQ(p.ReductionFactor, 4);
  EXPECT_EQ(p.Bitmap.Width(), 200);
  EXPECT_EQ(p.FileWidth, 800);
  EXPECT_EQ(p.FileHeight, 600);
  EXPECT_EQ(lastPercent, 100);

  TOpenedPicture full;
    // Without options, the same probe opens at the full width of 800.
    OpenPicture(jpg, probe, {}, full);
  EXPECT_FALSE(full.ReducedDecode);
  EXPECT_EQ(full.Bitmap.Width(), 800);
}

// The probe's bytes serve the open only while the file is unchanged.
TEST_F(ProbeAndOpen, AFileChangedAfterTheProbeIsReadAgain) {
  const std::string jpg = (dir_ / "changing.jpg").string();
  SaveJpegFile(Gradient(40, 30), jpg, false, 40, false);
  const TProbeResult probe = ProbePicture(jpg);
  // The file is rewritten at 24 x 16 after the 40 x 30 probe. The open must read the new contents,
  // so the width is 24.
  SaveJpegFile(Gradient(24, 16), jpg, false, 40, false);
  TOpenedPicture p;
  OpenPicture(jpg, probe, {}, p);
  EXPECT_EQ(p.Bitmap.Width(), 24);
  // Unchanged: the same picture either way.
  const TProbeResult again = ProbePicture(jpg);
  TOpenedPicture q;
  OpenPicture(jpg, again, {}, q);
  EXPECT_EQ(q.Bitmap.Width(), 24);
}

TEST_F(ProbeAndOpen, CorruptFilesThrowInsteadOfGivingAPicture) {
  const std::string path = Write(dir_ / "cut.jpg", "\xFF\xD8\xFF\xE0");
  TOpenedPicture p;
  // Both probe results are made by hand and claim a 10 x 10 24-bit picture. The open itself must
  // find that each file is only four bytes long, and throw.
  EXPECT_ANY_THROW(OpenPicture(path, TProbeResult{kProbePicture, 10, 10, 24}, {}, p));
  const std::string bmp = Write(dir_ / "cut.bmp", "BM\x10\x00");
  TOpenedPicture q;
  EXPECT_ANY_THROW(OpenPicture(bmp, TProbeResult{kProbePicture, 10, 10, 24}, {}, q));
}

// A file whose extension's reader refuses its contents is read by the reader that
// recognises them; one nobody recognises is no picture.
TEST_F(ProbeAndOpen, ContentsDecideWhenTheNameIsWrong) {
  SaveJpegFile(Gradient(40, 30), dir_ / "photo.jpg", false, 40, false);
  SavePictureFile(dir_ / "pic.bmp", Gradient(20, 10), "BMP");
  const fs::path png = fs::path(KELVRA_FIXTURES) / "png" / "grey-8x4.png";
  // A copy keeps its bytes under a different extension. probe.Format must name the reader that
  // recognised the contents, whatever the extension says.
  const auto copy = [&](const fs::path& from, const char* to) {
    WriteFileAtomically(dir_ / to, ReadWholeFile(from));
    return (dir_ / to).string();
  };
  struct Case {
    std::string path;
    const char* format;  // "" when no reader takes it
    int width, height, bits;
  } cases[] = {
      {copy(dir_ / "photo.jpg", "photo.png"), "JPEG", 40, 30, 24},
      {copy(png, "grey.jpg"), "PNG", 8, 4, 8},
      {copy(dir_ / "pic.bmp", "pic.tif"), "BMP", 20, 10, 24},
      {copy(dir_ / "photo.jpg", "named-right.JPG"), "JPEG", 40, 30, 24},
      {Write(dir_ / "notes.jpg", "just some text, not a picture\n"), "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const TProbeResult probe = ProbePicture(c.path);
    TOpenedPicture p;
    // A text file named .jpg fails the probe with kNotAPictureText, and opening it anyway throws.
    if (c.format[0] == '\0') {
      EXPECT_EQ(probe.Code, kProbeFailed);
      EXPECT_EQ(probe.Error, kNotAPictureText);
      EXPECT_ANY_THROW(OpenPicture(c.path, probe, {}, p));
      continue;
    }
    ASSERT_EQ(probe.Code, kProbePicture) << probe.Error;
    EXPECT_EQ(probe.Format, c.format);
    EXPECT_EQ(probe.Width, c.width);
    OpenPicture(c.path, probe, {}, p);
    EXPECT_EQ(p.Bitmap.Width(), c.width);
    EXPECT_EQ(p.Bitmap.Height(), c.height);
    EXPECT_EQ(p.Bitmap.Store().BitsPerPixel, c.bits);
    EXPECT_FALSE(p.Damaged);
  }
}

// A JPEG cut short opens with its top rows, grey below, marked damaged with the
// warning for the status line; a print (CMYK) JPEG made by ImageMagick opens in colour.
TEST_F(ProbeAndOpen, CutAndPrintJpegsOpen) {
  SaveJpegFile(Gradient(64, 64), dir_ / "whole.jpg", false, 40, false);
  const auto whole = ReadWholeFile(dir_ / "whole.jpg");
  // Only the first two thirds of the file's bytes are kept.
  WriteFileAtomically(dir_ / "cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() * 2 / 3));
  const std::string cut = (dir_ / "cut.jpg").string();
  const TProbeResult probe = ProbePicture(cut);
  ASSERT_EQ(probe.Code, kProbePicture) << probe.Error;
  std::vector<std::string> warnings;
  TOpenOptions o;
  o.Warn = [&](const std::string& w) { warnings.push_back(w); };
  TOpenedPicture p;
  OpenPicture(cut, probe, o, p);
  EXPECT_TRUE(p.Damaged);
  EXPECT_EQ(p.Warning, "The file is damaged: only part of the picture could be read.");
  // The Warn callback receives the warning once, and the same text is kept in p.Warning.
  EXPECT_EQ(warnings, std::vector<std::string>{p.Warning});
  ASSERT_EQ(p.Bitmap.Height(), 64);
  const uint8_t* bottom = p.Bitmap.ScanLine(63);
  // The first two pixels of the bottom row are 128 in every byte, and the top row must equal the
  // whole file's top row byte for byte.
  EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 6), std::vector<uint8_t>(6, 128));
  TOpenedPicture w;
  OpenPicture((dir_ / "whole.jpg").string(), ProbePicture((dir_ / "whole.jpg").string()), o, w);
  EXPECT_FALSE(w.Damaged);
  EXPECT_TRUE(w.Warning.empty());
  EXPECT_EQ(std::memcmp(w.Bitmap.ScanLine(0), p.Bitmap.ScanLine(0), 3 * 64), 0);

  const std::string print = (fs::path(KELVRA_FIXTURES) / "jpeg" / "red-cmyk-16x16.jpg").string();
  TOpenedPicture red;
  OpenPicture(print, ProbePicture(print), {}, red);
  ASSERT_EQ(red.Bitmap.PixelFormat(), pf24bit);
  // In the CMYK print file, the centre pixel must come out red in BGR order: byte 2 near 255 and
  // the others near 0, within 3.
  const uint8_t* px = red.Bitmap.ScanLine(8) + 3 * 8;
  EXPECT_NEAR(px[2], 255, 3);
  EXPECT_NEAR(px[1], 0, 3);
  EXPECT_NEAR(px[0], 0, 3);
}

// A JPEG whose EXIF block carries another JPEG as IFD1's thumbnail.
std::vector<uint8_t> WithThumbnail(const std::vector<uint8_t>& main, const std::vector<uint8_t>& thumb, bool bigEndian) {
  std::vector<uint8_t> tiff;
  auto u16 = [&](uint16_t v) {
    if (bigEndian) tiff.push_back(v >> 8), tiff.push_back(v & 0xFF);
    else tiff.push_back(v & 0xFF), tiff.push_back(v >> 8);
  };
  auto u32 = [&](uint32_t v) {
    if (bigEndian) u16(v >> 16), u16(v & 0xFFFF);
    else u16(v & 0xFFFF), u16(v >> 16);
  };
  // The TIFF block is a byte order mark, 42 and IFD0 at offset 8. IFD0 has no entries and points
  // to IFD1 at 8 + 2 + 4 = 14.
  tiff.push_back(bigEndian ? 'M' : 'I'), tiff.push_back(bigEndian ? 'M' : 'I');
  u16(42), u32(8);
  u16(0), u32(14);                            // IFD0: no entries, IFD1 at 14
  u16(2);                                     // IFD1
  // IFD1 holds two 12-byte LONG entries, the standard tags 0x0201 (thumbnail offset) and 0x0202
  // (its length), then a next-IFD of 0. The thumbnail therefore starts at 14 + 2 + 24 + 4 = 44,
  // where it is appended.
  u16(0x0201), u16(4), u32(1), u32(14 + 2 + 24 + 4);
  u16(0x0202), u16(4), u32(1), u32(static_cast<uint32_t>(thumb.size()));
  u32(0);
  tiff.insert(tiff.end(), thumb.begin(), thumb.end());
  // The APP1 segment follows SOI, and its length counts its own two bytes, the six of Exif\0\0 and
  // the TIFF block.
  std::vector<uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE1};
  const size_t length = 2 + 6 + tiff.size();
  out.push_back(static_cast<uint8_t>(length >> 8)), out.push_back(static_cast<uint8_t>(length));
  for (char c : std::string("Exif\0\0", 6)) out.push_back(static_cast<uint8_t>(c));
  out.insert(out.end(), tiff.begin(), tiff.end());
  // The main JPEG follows without its own two-byte SOI, so the file has one start marker.
  out.insert(out.end(), main.begin() + 2, main.end());
  return out;
}

TEST_F(ProbeAndOpen, LoadEmbeddedTakesTheExifThumbnail) {
  SaveJpegFile(Gradient(64, 48), dir_ / "main.jpg", false, 40, false);
  SaveJpegFile(Gradient(16, 12), dir_ / "thumb.jpg", false, 40, false);
  const auto main = ReadWholeFile(dir_ / "main.jpg");
  const auto thumb = ReadWholeFile(dir_ / "thumb.jpg");
  // The thumbnail must be found in both byte orders, with exactly its own size. With Embedded set,
  // the open returns the 16-wide thumbnail instead of the 64-wide picture.
  for (bool bigEndian : {false, true}) {
    const auto file = WithThumbnail(main, thumb, bigEndian);
    const auto found = FindEmbeddedJpeg(file);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->size(), thumb.size());
    const fs::path path = dir_ / (bigEndian ? "mm.jpg" : "ii.jpg");
    WriteFileAtomically(path, file);
    TOpenOptions o;
    o.Embedded = true;
    TOpenedPicture p;
    OpenPicture(path.string(), ProbePicture(path.string()), o, p);
    EXPECT_TRUE(p.EmbeddedFound);
    EXPECT_EQ(p.Bitmap.Width(), 16);
  }
  // Without a thumbnail the picture itself loads and the caller is told.
  TOpenOptions o;
  o.Embedded = true;
  const std::string plain = (dir_ / "main.jpg").string();
  TOpenedPicture p;
    OpenPicture(plain, ProbePicture(plain), o, p);
  EXPECT_FALSE(p.EmbeddedFound);
  EXPECT_EQ(p.Bitmap.Width(), 64);
  // Offsets past the block are refused.
  auto bad = WithThumbnail(main, thumb, false);
  // The TIFF block starts at file byte 12, after SOI, the APP1 marker, its length and Exif\0\0.
  // The first entry's value is 24 bytes into the block, at 36. Setting its low byte to 0xF0 makes
  // the offset 240, while the span handed over is only 40 bytes long.
  bad[12 + 8 + 2 + 6 + 8] = 0xF0;  // the thumbnail offset's low byte
  EXPECT_FALSE(FindEmbeddedJpeg(std::span<const uint8_t>(bad.data(), 40)).has_value());
}

}  // namespace
}  // namespace kelvra
