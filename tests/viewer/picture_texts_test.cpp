/*
 * Tests the viewer's status, caption, CRC and information-box texts and the RTF-to-plain-text
 * reader. Each function is called directly, either with fixed values or with small files written
 * into a fresh test directory, and its result is compared with exact strings. The information-box
 * text is checked for its leading lines and for a later block, because the date between them is
 * not fixed.
 */
#include "viewer/picture_texts.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"
#include "viewer/rtf_text.h"

namespace kelvra {
namespace {

// Each case gives a load time in milliseconds and the exact status text expected for it; the
// failure message prints the milliseconds.
TEST(PictureTexts, StatusTexts) {
  struct Case {
    int64_t ms;
    const char* text;
  } loaded[] = {{0, "Loaded 0.0s"},   {150, "Loaded 0.1s"},  {200, "Loaded 0.2s"},
                {250, "Loaded 0.1s"}, {1234, "Loaded 1.1s"}, {12999, "Loaded 12.8s"}};
  for (const Case& c : loaded) EXPECT_EQ(LoadedText(c.ms), c.text) << c.ms;
  // The size text is width x height, then the bit depth in brackets; the reduced form adds the
  // reduction as [1:N].
  EXPECT_EQ(SizeText(640, 480, 24), "640x480(24)");
  EXPECT_EQ(ReducedSizeText(4000, 3000, 24, 4), "4000x3000(24) [1:4]");
  // The page index is zero-based, so index 0 of 3 reads as page 1 and index 2 as page 3.
  EXPECT_EQ(PageText(0, 3), "Page 1 of 3");
  EXPECT_EQ(PageText(2, 3), "Page 3 of 3");
  EXPECT_EQ(CaptionText("/home/u/Pictures/Beach.JPG"), "Beach.JPG - Kelvra 8.9");
}

TEST(PictureTexts, CrcAndInformationBox) {
  const auto dir = test::MakeTestDir("info");
  std::ofstream(dir / "abc.bin", std::ios::binary) << "abc";
  // The CRC of the three-byte file is fixed text, written as eight upper-case hex digits.
  EXPECT_EQ(FileCrcText(dir / "abc.bin"), "CADBBE3D");
  // More than one 2048-byte block.
  std::ofstream(dir / "big.bin", std::ios::binary) << std::string(5000, 'x');
  // The file spans more than one read block, so only the eight-digit length of its CRC is checked.
  const std::string crc = FileCrcText(dir / "big.bin");
  EXPECT_EQ(crc.size(), 8u);

  TPictureInfo info;
  info.SizeText = "3x1(24)";
  info.File = dir / "abc.bin";
  info.Pages = 2;
  info.UsesBytes = 12;
  info.ScreenDepth = 32;
  const std::string t = PictureInfoText(info);
  // The text must start with the size text, then the name, the path and the date label; the date
  // itself varies and is not compared.
  EXPECT_EQ(t.rfind("3x1(24)\nName: abc.bin\nPath: " + dir.string() + "\nDate: ", 0), 0u) << t;
  EXPECT_NE(t.find("\nSize: 3 bytes\nCRC: CADBBE3D\nPages: 2\nUses: 12 bytes\nVideo: 32 bpp"), std::string::npos) << t;
  // With Jpeg set and a single page, the text leaves out both the Name line and the Pages line.
  info.Jpeg = true;
  info.Pages = 1;
  const std::string j = PictureInfoText(info);
  EXPECT_EQ(j.find("Name: "), std::string::npos);
  EXPECT_EQ(j.find("Pages: "), std::string::npos);
  // A file that cannot be read makes the CRC text throw instead of returning a value.
  EXPECT_THROW(FileCrcText(dir / "missing"), std::runtime_error);
}

TEST(RtfText, VisibleTextOnly) {
  struct Case {
    const char* rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red0\\green0\\blue0;}\\f0 Hello\\par World}", "Hello\nWorld"},
      {"{\\rtf1 a\\tab b\\line c}", "a\tb\nc"},
      {"{\\rtf1 caf\\'e9 \\{x\\}\\\\}", "caf\xC3\xA9 {x}\\"},
      {"{\\rtf1\\uc1 \\u8364?5}", "\xE2\x82\xAC" "5"},
      {"{\\rtf1{\\*\\unknown hidden}shown}", "shown"},
      {"{\\rtf1{\\info{\\title T}}{\\pict 0a0b}text}", "text"},
      // Unbalanced or cut-off input still gives what it can.
      {"{\\rtf1 open {{{ words", "open  words"},
      {"{\\rtf1 end\\", "end"},
      {"{\\rtf1 x\\'4", "x"},
  };
  for (const Case& c : cases) EXPECT_EQ(RtfToPlainText(c.rtf), c.text) << c.rtf;
}

}  // namespace
}  // namespace kelvra
