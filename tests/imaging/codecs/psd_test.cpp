// The PSD reader and PackBits: every colour mode and depth to known pixels, header
// values, the modes and channel counts it refuses, header-only reads and errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "gif_psd_icon_fixtures.h"
#include "imaging/codecs/packbits.h"
#include "imaging/codecs/psd_graphic.h"
#include "imaging/dib_palette.h"

namespace kelvra {
namespace {

using test::ByteVec;
using test::PsdFile;

// Most files are 5 x 3 pixels, so one 8-bit plane is 15 bytes and a 16-bit plane 30.
constexpr uint32_t kW = 5, kH = 3;

// Loads from a view over the bytes; with headerOnly set the reader is asked for the header values
// only.
std::unique_ptr<TPSDGraphic> LoadPsd(const ByteVec& bytes, bool headerOnly = false) {
  auto psd = std::make_unique<TPSDGraphic>();
  psd->HeaderOnly = headerOnly;
  TMemoryStream in = TMemoryStream::View(bytes);
  psd->LoadFromStream(in);
  return psd;
}

std::string ErrorOf(const ByteVec& bytes) {
  try {
    LoadPsd(bytes);
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

// Sample k of pixel (x, y), all different across planes.
uint8_t Sample(int k, uint32_t x, uint32_t y) { return static_cast<uint8_t>(x * 40 + y * 70 + k * 30 + 5); }
// The cast wraps modulo 65536; plane 0 gives 77 at (0, 0) and 9077 at (1, 0).
uint16_t Sample16(int k, uint32_t x, uint32_t y) { return static_cast<uint16_t>(x * 9000 + y * 13000 + k * 2100 + 77); }

// Fills one channel row by row; 16-bit samples go high byte first, as PSD stores them.
ByteVec Plane(int k, int depth = 8) {
  ByteVec p;
  for (uint32_t y = 0; y < kH; ++y)
    for (uint32_t x = 0; x < kW; ++x) {
      if (depth == 16) {
        p.push_back(static_cast<uint8_t>(Sample16(k, x, y) >> 8));
        p.push_back(static_cast<uint8_t>(Sample16(k, x, y)));
      } else {
        p.push_back(Sample(k, x, y));
      }
    }
  return p;
}

PsdFile Psd(uint16_t mode, uint16_t depth, std::vector<ByteVec> planes, bool rle = false) {
  PsdFile f;
  f.mode = mode, f.depth = depth, f.width = kW, f.height = kH, f.channels = std::move(planes), f.rle = rle;
  return f;
}

std::vector<ByteVec> Planes(int count, int depth = 8) {
  std::vector<ByteVec> v;
  for (int k = 0; k < count; ++k) v.push_back(Plane(k, depth));
  return v;
}

// Scales 16 bits to 8 with truncation: 65535 gives 255 and 32768 gives 8355840 / 65535 = 127.
uint8_t To8(uint16_t v) { return static_cast<uint8_t>(uint32_t{v} * 255 / 65535); }

TEST(PackBits, DecodesRunsAndCopiesWithinLimits) {
  // A control byte n from 0 to 127 copies the next n + 1 bytes, one from 0x81 to 0xFF repeats the
  // next byte 1 - n times, and 0x80 is skipped, so 0xFE gives three copies. When room or input
  // runs out decoding stops: a cut copy consumes its control byte and only the bytes it wrote (4
  // for 0x03 with room 3), a cut repeat its control and value bytes.
  const struct {
    const char* name;
    ByteVec in;
    size_t room;
    ByteVec out;
    size_t consumed;
  } cases[] = {
      {"repeat", {0xFE, 0xAA}, 16, {0xAA, 0xAA, 0xAA}, 2},
      {"copy", {0x02, 0x01, 0x02, 0x03}, 16, {0x01, 0x02, 0x03}, 4},
      {"-128 is skipped", {0x80}, 16, {}, 1},
      {"-128 between runs", {0x00, 0x07, 0x80, 0xFF, 0x09}, 16, {0x07, 0x09, 0x09}, 5},
      {"repeat cut to the room", {0xFD, 0x07, 0x00, 0x01}, 2, {0x07, 0x07}, 2},
      {"copy cut to the room", {0x03, 1, 2, 3, 4}, 3, {1, 2, 3}, 4},
      {"copy cut to the input", {0x05, 1, 2}, 16, {1, 2}, 3},
      {"repeat without its byte", {0xFE}, 16, {}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The output is pre-filled with 0xEE and only the first Produced bytes are compared.
    ByteVec out(c.room, 0xEE);
    const TPackBitsResult r = UnpackBits(c.in, out);
    EXPECT_EQ(ByteVec(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(r.Produced)), c.out);
    EXPECT_EQ(r.Consumed, c.consumed);
  }
}

// A 24-bit scanline holds each pixel as blue, green, red.
struct Bgr {
  uint8_t b, g, r;
};

TEST(PsdReader, ColourModesAndDepthsToKnownPixels) {
  auto inkPlanes = [] {
    // Stored inverted: K stored 255 is no black ink, except in column 0 (full black).
    auto v = Planes(5);
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) v[3][y * kW + x] = x == 0 ? 0 : 255;
    return v;
  };
  const struct {
    const char* name;
    PsdFile file;
    std::function<Bgr(uint32_t, uint32_t)> want;
  } cases[] = {
      {"RGB 8 bits", Psd(3, 8, Planes(3)),
       [](uint32_t x, uint32_t y) { return Bgr{Sample(2, x, y), Sample(1, x, y), Sample(0, x, y)}; }},
      {"RGB 8 bits run-length", Psd(3, 8, Planes(3), true),
       [](uint32_t x, uint32_t y) { return Bgr{Sample(2, x, y), Sample(1, x, y), Sample(0, x, y)}; }},
      {"RGB and alpha", Psd(3, 8, Planes(4), true),
       [](uint32_t x, uint32_t y) { return Bgr{Sample(2, x, y), Sample(1, x, y), Sample(0, x, y)}; }},
      {"multichannel", Psd(7, 8, Planes(3)),
       [](uint32_t x, uint32_t y) { return Bgr{Sample(2, x, y), Sample(1, x, y), Sample(0, x, y)}; }},
      {"RGB 16 bits", Psd(3, 16, Planes(3, 16)),
       [](uint32_t x, uint32_t y) {
         return Bgr{To8(Sample16(2, x, y)), To8(Sample16(1, x, y)), To8(Sample16(0, x, y))};
       }},
      {"RGB 16 bits run-length", Psd(3, 16, Planes(3, 16), true),
       [](uint32_t x, uint32_t y) {
         return Bgr{To8(Sample16(2, x, y)), To8(Sample16(1, x, y)), To8(Sample16(0, x, y))};
       }},
      // With no black ink, red = 255 - cyan ink = the stored cyan value; the fifth plane is ignored.
      {"CMYK, 5 channels", Psd(4, 8, inkPlanes(), true),
       [](uint32_t x, uint32_t y) {
         return x == 0 ? Bgr{0, 0, 0} : Bgr{Sample(2, x, y), Sample(1, x, y), Sample(0, x, y)};
       }},
  };
  // Plane 0 is red, 1 green and 2 blue in each case, multichannel with three planes included, and
  // a fourth alpha plane leaves the colours unblended.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto psd = LoadPsd(c.file.Build());
    // Each of these modes and depths is read into 24 bits per pixel.
    ASSERT_EQ(psd->PixelFormat(), pf24bit);
    ASSERT_EQ(psd->Width(), static_cast<int32_t>(kW));
    ASSERT_EQ(psd->Height(), static_cast<int32_t>(kH));
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x) {
        const uint8_t* p = psd->ScanLine(static_cast<int32_t>(y)) + 3 * x;
        const Bgr w = c.want(x, y);
        ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{w.b, w.g, w.r}))
            << "at " << x << "," << y;
      }
  }
}

TEST(PsdReader, LabWhiteBlackAndAxes) {
  // L stored 0..255, a and b with an offset of 128.
  const ByteVec l = {255, 0, 150, 150, 150}, a = {128, 128, 255, 128, 128}, b = {128, 128, 128, 255, 128};
  PsdFile f;
  // Height 1 makes each plane one row of five samples; the fourth plane is an extra channel.
  f.mode = 9, f.width = 5, f.height = 1, f.channels = {l, a, b, ByteVec(5, 77)};
  const auto psd = LoadPsd(f.Build());
  // Pixels are blue, green, red, so [2] is red and [0] blue.
  auto px = [&](int x) { return psd->ScanLine(0) + 3 * x; };
  // L 255 with a and b at their 128 offset is white, and L 0 is black.
  EXPECT_EQ((std::array<int, 3>{px(0)[0], px(0)[1], px(0)[2]}), (std::array<int, 3>{255, 255, 255}));
  EXPECT_EQ((std::array<int, 3>{px(1)[0], px(1)[1], px(1)[2]}), (std::array<int, 3>{0, 0, 0}));
  EXPECT_GT(px(2)[2], px(2)[1]);  // +a: redder than green
  EXPECT_GT(px(3)[1], px(3)[0]);  // +b: yellower than blue
  EXPECT_NEAR(px(4)[0], px(4)[2], 1);  // neutral grey
}

TEST(PsdReader, OneChannelModesKeepSamplesAsIndices) {
  ByteVec colourTable;
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < 256; ++i) colourTable.push_back(static_cast<uint8_t>(k == 0 ? i : k == 1 ? 255 - i : i / 2));
  PsdFile indexed = Psd(2, 8, Planes(1));
  indexed.modeData = colourTable;
  PsdFile shortTable = Psd(2, 8, Planes(1), true);
  // 30 bytes make a table of 10 entries of three bytes each.
  shortTable.modeData = ByteVec(30, 9);
  PsdFile duotone = Psd(8, 8, Planes(1));
  // Duotone mode data is not a colour table; the reader still gives 256 entries with grey at entry
  // 200.
  duotone.modeData = {'d', 'u', 'o'};
  const struct {
    const char* name;
    PsdFile file;
    bool sixteen;
    size_t entries;
    TRGBQuad entry200;
  } cases[] = {
      {"grey", Psd(1, 8, Planes(1)), false, 256, {200, 200, 200, 0}},
      {"grey run-length with an extra channel", Psd(1, 8, Planes(2), true), false, 256, {200, 200, 200, 0}},
      {"grey 16 bits", Psd(1, 16, Planes(1, 16)), true, 256, {200, 200, 200, 0}},
      {"duotone", duotone, false, 256, {200, 200, 200, 0}},
      {"indexed", indexed, false, 256, {100, 55, 200, 0}},
      {"indexed with a short colour table", shortTable, false, 10, {}},
      {"indexed without a colour table", Psd(2, 8, Planes(1)), false, 256, DefaultPalette(dfColor256).Entries[200]},
  };
  // One reader for all: nothing of the previous file's palette may survive.
  TPSDGraphic reused;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ByteVec bytes = c.file.Build();
    TMemoryStream in = TMemoryStream::View(bytes);
    reused.LoadFromStream(in);
    const TPSDGraphic* psd = &reused;
    // Each of these one-channel cases gives 8-bit indices with a palette.
    ASSERT_EQ(psd->PixelFormat(), pf8bit);
    ASSERT_EQ(psd->Palette().size(), c.entries);
    // TRGBQuad is blue, green, red, reserved, so indexed entry 200 is {100, 55, 200, 0}; the
    // 10-entry table has no entry 200 to check.
    if (c.entries > 200) {
      EXPECT_EQ(psd->Palette()[200], c.entry200);
    }
    for (uint32_t y = 0; y < kH; ++y)
      for (uint32_t x = 0; x < kW; ++x)
        ASSERT_EQ(psd->ScanLine(static_cast<int32_t>(y))[x], c.sixteen ? To8(Sample16(0, x, y)) : Sample(0, x, y))
            << "at " << x << "," << y;
  }
}

TEST(PsdReader, HeaderValues) {
  auto info = [](uint8_t kind, uint8_t bits, uint8_t samples, uint8_t channels, uint8_t compression) {
    TGraphicXInfo i;
    // BitsPerPixel is samples x bits, so RGB and alpha at 8 bits gives 32; Flags and Aspect are
    // the same in every case.
    i.Flags = 2, i.Width = kW, i.Height = kH, i.ColorKind = kind, i.BitsPerSample = bits;
    i.SamplesPerPixel = samples, i.BitsPerPixel = static_cast<uint8_t>(samples * bits);
    i.Compression = compression, i.Aspect = 1.0f, i.Channels = channels;
    return i;
  };
  const struct {
    const char* name;
    PsdFile file;
    TGraphicXInfo want;
  } cases[] = {
      {"RGB", Psd(3, 8, Planes(3)), info(4, 8, 3, 3, 1)},
      {"RGB and alpha, run-length", Psd(3, 8, Planes(4), true), info(5, 8, 4, 4, 3)},
      {"CMYK 16 bits, 5 channels", Psd(4, 16, Planes(5, 16)), info(9, 16, 4, 5, 1)},
      {"Lab", Psd(9, 8, Planes(3)), info(10, 8, 3, 3, 1)},
      {"grey with alpha", Psd(1, 8, Planes(2)), info(2, 8, 2, 2, 1)},
      {"duotone", Psd(8, 8, Planes(1)), info(2, 8, 1, 1, 1)},
      {"indexed", Psd(2, 8, Planes(1)), info(1, 8, 1, 1, 1)},
  };
  // Samples and channels differ only for CMYK with a fifth plane, four against five, and
  // compression reads 1 for raw data and 3 for run-length in this table.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPSDGraphic psd;
    const ByteVec bytes = c.file.Build();
    TMemoryStream in = TMemoryStream::View(bytes);
    ASSERT_TRUE(psd.ReadImageInfo(in, 0));
    EXPECT_EQ(psd.Info(), c.want);
  }
}

TEST(PsdReader, RefusedFilesAreInvalidImageFormat) {
  const ByteVec grey = Psd(1, 8, Planes(1)).Build();
  // Overwrites bytes of the 26-byte header of a built file: 0 the signature, 5 the version's low
  // byte, 12 the channel count, 18 the width.
  auto header = [](PsdFile f, size_t at, std::initializer_list<uint8_t> bytes) {
    ByteVec v = f.Build();
    std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
    return v;
  };
  const struct {
    const char* name;
    ByteVec bytes;
  } cases[] = {
      {"bitmap mode", Psd(0, 1, {ByteVec(kH, 0x55)}).Build()},
      {"mode 5", Psd(5, 8, Planes(1)).Build()},
      {"mode 6", Psd(6, 8, Planes(1)).Build()},
      {"RGB with 2 channels", Psd(3, 8, Planes(2)).Build()},
      {"multichannel with 1 channel", Psd(7, 8, Planes(1)).Build()},
      {"CMYK with 3 channels", Psd(4, 8, Planes(3)).Build()},
      {"Lab with 2 channels", Psd(9, 8, Planes(2)).Build()},
      {"no channels", header(Psd(1, 8, Planes(1)), 12, {0, 0})},
      {"57 channels", header(Psd(1, 8, Planes(1)), 12, {0, 57})},
      {"depth 32", Psd(3, 32, Planes(6)).Build()},
      {"indexed 16 bits", Psd(2, 16, Planes(1, 16)).Build()},
      {"width 0", header(Psd(3, 8, Planes(3)), 18, {0, 0, 0, 0})},
      {"version 2", header(Psd(3, 8, Planes(3)), 5, {2})},
      {"signature", header(Psd(3, 8, Planes(3)), 0, {'8', 'B', 'P', 'X'})},
      {"cut before the compression word", ByteVec(grey.begin(), grey.begin() + 40)},
  };
  // All give the format error, including the 40-byte file, which stops inside the layer length at
  // 37 to 40, before the compression word at 41, unlike the cuts in the next test.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.bytes), "Invalid image format");
  }
  // The same failure is also checked for its exception type.
  EXPECT_THROW(LoadPsd(cases[0].bytes), EInvalidGraphic);
}

TEST(PsdReader, FilesShorterThanTheirCountsRaiseTheReadError) {
  const ByteVec rle = Psd(3, 8, Planes(3), true).Build();
  const ByteVec raw = Psd(4, 8, Planes(5)).Build();
  const ByteVec grey = Psd(1, 8, Planes(1), true).Build();
  // Header 26, mode data 4, resources 4 + 3, layers 4, compression 2.
  const size_t dataStart = 26 + 4 + 7 + 4 + 2;
  auto cut = [](const ByteVec& v, size_t n) { return ByteVec(v.begin(), v.end() - static_cast<std::ptrdiff_t>(n)); };
  const struct {
    const char* name;
    ByteVec bytes;
  } cases[] = {
      {"run-length data", cut(rle, 1)},
      {"run-length count table", ByteVec(rle.begin(), rle.begin() + static_cast<std::ptrdiff_t>(dataStart + 5))},
      {"raw data of an unused channel", cut(raw, 1)},
      {"grey run-length data", cut(grey, 1)},
  };
  // The count table holds a two-byte count per row per channel, 3 x 3 = 9 counts or 18 bytes for
  // the RGB file, so 5 bytes stop inside it; the raw CMYK cut falls in the fifth plane, which the
  // colours do not use, yet still raises the read error.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf(c.bytes), "Stream read error");
  }
}

TEST(PsdReader, HugeSidesAreRefusedBeforeAllocating) {
  PsdFile f = Psd(3, 8, Planes(3));
  // A width of 2^20 + 1 is refused, and so are sides of 2^20 by 2^20, though the file carries only
  // 5 x 3 samples, so the refusal comes from the header sizes.
  f.width = (1u << 20) + 1;
  EXPECT_THROW(LoadPsd(f.Build()), EPictureTooLarge);
  f.width = 1u << 20, f.height = 1u << 20;
  EXPECT_THROW(LoadPsd(f.Build()), EPictureTooLarge);
}

TEST(PsdReader, HeaderOnlyLeavesTheBitmapAlone) {
  TPSDGraphic psd;
  const ByteVec first = Psd(3, 8, Planes(3)).Build();
  TMemoryStream in1 = TMemoryStream::View(first);
  psd.LoadFromStream(in1);
  const std::vector<uint8_t> before = psd.Store().Data;
  // 9000 x 7000 pixels, and no data for that size.
  ByteVec second = Psd(1, 16, Planes(1, 16), true).Build();
  // Big-endian height 0x1B58 = 7000 at offset 14 and width 0x2328 = 9000 at 18.
  const uint8_t sides[8] = {0, 0, 0x1B, 0x58, 0, 0, 0x23, 0x28};
  std::copy(sides, sides + 8, second.begin() + 14);
  TMemoryStream in2 = TMemoryStream::View(second);
  psd.HeaderOnly = true;
  psd.LoadFromStream(in2);
  // Info takes the second header, while the pixel format, width and stored bytes stay those of the
  // first file's RGB bitmap.
  EXPECT_EQ(psd.Info().Width, 9000u);
  EXPECT_EQ(psd.Info().BitsPerSample, 16);
  EXPECT_EQ(psd.PixelFormat(), pf24bit);
  EXPECT_EQ(psd.Width(), static_cast<int32_t>(kW));
  EXPECT_EQ(psd.Store().Data, before);
}

TEST(PsdReader, IsValidStreamKeepsThePosition) {
  ByteVec good = Psd(3, 8, Planes(3)).Build();
  ByteVec lower = good;
  // A lower-case signature still passes.
  lower[1] = 'b', lower[2] = 'p', lower[3] = 's';
  ByteVec version2 = good;
  version2[5] = 2;
  const struct {
    const char* name;
    ByteVec bytes;
    bool valid;
  } cases[] = {
      {"PSD", good, true},
      {"lower case", lower, true},
      {"version 2", version2, false},
      {"27 bytes", ByteVec(good.begin(), good.begin() + 27), true},
      {"26 bytes", ByteVec(good.begin(), good.begin() + 26), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Two leading bytes and a start at position 2 check that IsValidStream reads from the current
    // position and puts it back.
    ByteVec bytes(2, 0);
    bytes.insert(bytes.end(), c.bytes.begin(), c.bytes.end());
    TMemoryStream in = TMemoryStream::View(bytes);
    in.SetPosition(2);
    TPSDGraphic psd;
    // 27 bytes pass and 26 fail, so the check needs one byte past the 26-byte header.
    EXPECT_EQ(psd.IsValidStream(in), c.valid);
    EXPECT_EQ(in.Position(), 2u);
  }
}

// Files from another encoder (layers, resources and run-length data as it writes them):
// colour (x, y) is (20 x, 25 y, 3 x y) modulo 256.
TEST(PsdReader, FilesFromAnotherEncoder) {
  // An 8-bit and a 16-bit file of the same picture, so the 16-bit one must reduce to the same
  // 8-bit values.
  for (const char* name : {"psd/formula-12x9-rgb.psd", "psd/formula-12x9-rgb16.psd"}) {
    SCOPED_TRACE(name);
    const ByteVec bytes = test::ReadFixture(name);
    ASSERT_FALSE(bytes.empty());
    const auto psd = LoadPsd(bytes);
    ASSERT_EQ(psd->Width(), 12);
    ASSERT_EQ(psd->Height(), 9);
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 12; ++x) {
        const uint8_t* p = psd->ScanLine(y) + 3 * x;
        // Red is byte 2 and blue byte 0; & 255 applies the modulo 256.
        ASSERT_EQ((std::array<int, 3>{p[2], p[1], p[0]}),
                  (std::array<int, 3>{(x * 20) & 255, (y * 25) & 255, (x * y * 3) & 255}))
            << "at " << x << "," << y;
      }
  }
}

}  // namespace
}  // namespace kelvra
