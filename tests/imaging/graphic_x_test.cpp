/*
 * Tests the fixed 40-byte serialised info record of TGraphicX and the base class's behaviour,
 * using a small subclass that recognises streams starting with SIG!. The subclass exercises the
 * hooks: IsValidStream decides the format, IsValidFile relies on it for files, ReadImageInfo fills
 * the info, and Assign carries that info between graphics of this kind.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "imaging/graphic_x.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

TEST(GraphicXInfo, FortyLittleEndianBytesAtFixedOffsets) {
  TGraphicXInfo info;
  info.Version = 89;
  info.Flags = 0x01020304;
  info.Width = 640;
  info.Height = 0x00010203;
  info.ColorKind = 4;
  info.BitsPerSample = 8;
  info.SamplesPerPixel = 3;
  info.BitsPerPixel = 24;
  info.Compression = 3;
  info.Aspect = 1.0f;
  info.Interlaced = 1;
  info.LocalPalette = 1;
  info.Channels = 5;
  const auto b = info.Serialize();
  // 640 is 0x280, so the width reads 0x80, 2, 0, 0; flags 0x01020304 read 4, 3, 2, 1; and 1.0f
  // appears as its little-endian IEEE 754 bytes.
  const std::array<uint8_t, 40> expect = {
      89, 0, 0, 0,  4, 3, 2, 1,  0x80, 2, 0, 0,  3, 2, 1, 0,   // version, flags, width, height
      4, 8, 3, 24, 3, 0, 0, 0,                                  // kind .. compression, padding
      0, 0, 0x80, 0x3F,                                         // 1.0f
      1, 1, 5, 0,  0, 0, 0, 0,  0, 0, 0, 0};
  EXPECT_EQ(b, expect);
  const auto back = TGraphicXInfo::Deserialize(b);
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, info);
  // A record one byte short of 40 is refused.
  EXPECT_FALSE(TGraphicXInfo::Deserialize(std::span<const uint8_t>(b.data(), 39)).has_value());
}

// A format whose signature is "SIG!".
class TSigGraphic : public TGraphicX {
 public:
  // Peeks four bytes and restores the start position, so a later read begins at the signature; a
  // short read fails.
  bool IsValidStream(TStream& stream) override {
    const uint64_t start = stream.Position();
    char sig[4] = {};
    const size_t n = stream.Read(sig, 4);
    stream.SetPosition(start);
    return n == 4 && std::string_view(sig, 4) == "SIG!";
  }
  bool ReadImageInfo(TStream& stream, int index) override {
    // The base call is kept for its defaults, and Version 7 then marks that this subclass filled
    // the info.
    TGraphicX::ReadImageInfo(stream, index);
    MutableInfo().Version = 7;
    return true;
  }
};

TEST(GraphicX, BaseKnowsNoFormat) {
  TGraphicX x;
  TMemoryStream stream(std::vector<uint8_t>{'S', 'I', 'G', '!'});
  EXPECT_FALSE(x.IsValidStream(stream));
  // The base refuses even a SIG! stream, and its info keeps Aspect 1.0 and a zero size.
  EXPECT_FALSE(x.ReadImageInfo(stream, 1));
  EXPECT_EQ(x.Info().Aspect, 1.0f);
  EXPECT_EQ(x.Info().Width, 0u);
  EXPECT_STREQ(x.ClassName(), "TGraphicX");
}

TEST(GraphicX, IsValidFileAsksTheFormat) {
  const auto dir = test::MakeTestDir("graphic_x");
  std::ofstream(dir / "good.sig", std::ios::binary) << "SIG!rest";
  std::ofstream(dir / "bad.sig", std::ios::binary) << "NOPE";
  TSigGraphic g;
  EXPECT_TRUE(g.IsValidFile(dir / "good.sig"));
  EXPECT_FALSE(g.IsValidFile(dir / "bad.sig"));
  // A missing file answers false instead of throwing.
  EXPECT_FALSE(g.IsValidFile(dir / "missing.sig"));

  TMemoryStream stream(std::vector<uint8_t>{'x', 'S', 'I', 'G', '!'});
  stream.SetPosition(1);
  EXPECT_TRUE(g.IsValidStream(stream));
  // The check starts at the current position and puts the stream back there.
  EXPECT_EQ(stream.Position(), 1u);
}

TEST(GraphicX, AssignFromAnotherGraphicXCopiesTheInfo) {
  TSigGraphic src;
  TMemoryStream none;
  src.ReadImageInfo(none, 1);
  src.SetSize(2, 3);
  TSigGraphic dst;
  dst.Assign(src);
  EXPECT_EQ(dst.Info().Version, 7u);
  EXPECT_EQ(dst.Info().Aspect, 1.0f);
  EXPECT_EQ(dst.Height(), 3);

  TBitmap plain;
  plain.SetSize(1, 1);
  // Assigning a plain bitmap takes its size but leaves the previous info in place.
  dst.Assign(plain);
  EXPECT_EQ(dst.Info().Version, 7u) << "a plain bitmap has no info to bring";
  EXPECT_EQ(dst.Height(), 1);
}

}  // namespace
}  // namespace kelvra
