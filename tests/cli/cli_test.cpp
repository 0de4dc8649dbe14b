/*
 * Runs kelvra-cli's info and convert commands end to end. Each test builds its inputs in a test
 * folder, runs the program through RunCli and compares exit code, stdout and stderr as whole
 * strings. It then often reads the written files back with the library's readers or by walking
 * their bytes. The exit codes follow one pattern: 0 when every file succeeded, 1 when some file
 * failed while the rest were still handled, and 2 for a usage error. WriteBmp, ReadFrame and
 * GreyRamp make inputs or inspect outputs without the program.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/dib_graphic.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"
#include "platform/le_bytes.h"
#include "cli_run.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::RunCli;

// A BMP file: the 14-byte file header before the picture's packed DIB.
void WriteBmp(const std::filesystem::path& file, const TDibGraphic& picture) {
  const auto dib = picture.CreateDibHandle();
  std::vector<uint8_t> bytes(14);
  bytes[0] = 'B';
  bytes[1] = 'M';
  // Bytes 2 to 5 hold the whole file size.
  PutU32(bytes, 2, static_cast<uint32_t>(14 + dib.size()));
  // Offset 32 of the 40-byte info header is the used-colour count. Pixels start after the 14-byte
  // file header, that info header and four bytes per palette entry: 54 with no palette, 14 + 40 +
  // 1024 = 1078 for 256 colours.
  const uint32_t colours = GetU32(dib, 32);
  PutU32(bytes, 10, 14 + 40 + 4 * colours);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Cli, HelpAndBadUsage) {
  const auto help = RunCli("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("info [--check] FILE..."), std::string::npos);
  EXPECT_EQ(RunCli("info --frobnicate a.jpg").exitCode, 2);
  EXPECT_EQ(RunCli("").exitCode, 2);
  EXPECT_EQ(RunCli("frobnicate").exitCode, 2);
  EXPECT_EQ(RunCli("info").exitCode, 2);
}

TEST(Cli, InfoPrintsOneLinePerFileAndGoesOnAfterAFailure) {
  const auto dir = test::MakeTestDir("cli-info");
  TDibGraphic colour, grey;
  colour.NewImage(37, 21, dfTrueColor, nullptr, 0, 0);
  grey.NewImage(8, 3, dfGray256, nullptr, 0, 0);
  WriteBmp(dir / "colour.bmp", colour);
  WriteBmp(dir / "grey.BMP", grey);
  std::ofstream(dir / "broken.bmp") << "BM not really";

  const auto r = RunCli("info " + (dir / "colour.bmp").string() + " " + (dir / "broken.bmp").string() + " " +
                        (dir / "grey.BMP").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, (dir / "colour.bmp").string() + " width=37 height=21 bits=24 pages=1 format=BMP\n" +
                       (dir / "grey.BMP").string() + " width=8 height=3 bits=8 pages=1 format=BMP\n");
  EXPECT_NE(r.err.find((dir / "broken.bmp").string() + ": "), std::string::npos);
}

// Width, height and progressiveness from a JPEG's frame header (SOF0 or SOF2).
struct JpegFrame {
  int width = -1, height = -1;
  bool progressive = false;
};
JpegFrame ReadFrame(const std::vector<uint8_t>& b) {
  // Walks the segments from just after the two-byte start marker. Each is FF, a marker byte and a
  // big-endian length that counts itself, so the next segment is 2 + length bytes on. A byte other
  // than FF ends the walk, as does a segment too near the end to hold the size fields.
  for (size_t at = 2; at + 9 < b.size(); at += 2 + ((b[at + 2] << 8) | b[at + 3])) {
    if (b[at] != 0xFF) break;
    // SOF0 and SOF2 hold the height at bytes 5-6 and the width at 7-8, hence the swapped order.
    // When no frame is found, width and height stay -1.
    if (b[at + 1] == 0xC0 || b[at + 1] == 0xC2)
      return {(b[at + 7] << 8) | b[at + 8], (b[at + 5] << 8) | b[at + 6], b[at + 1] == 0xC2};
  }
  return {};
}

TEST(Cli, ConvertWritesJpegBesideTheSourceOrIntoAFolder) {
  const auto dir = test::MakeTestDir("cli-convert");
  const auto out = test::MakeTestDir("cli-convert-out");
  TDibGraphic colour, grey;
  colour.NewImage(37, 21, dfTrueColor, nullptr, 0, 0);
  grey.NewImage(8, 3, dfGray256, nullptr, 0, 0);
  WriteBmp(dir / "colour.bmp", colour);
  WriteBmp(dir / "grey.BMP", grey);

  // Without --out each JPEG goes beside its source with the extension replaced, the upper-case
  // .BMP included, and one "src -> dst" line is printed per file.
  auto r = RunCli("convert --to jpg --progressive " + (dir / "colour.bmp").string() + " " + (dir / "grey.BMP").string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, (dir / "colour.bmp").string() + " -> " + (dir / "colour.jpg").string() + "\n" +
                       (dir / "grey.BMP").string() + " -> " + (dir / "grey.jpg").string() + "\n");
  const JpegFrame f = ReadFrame(ReadWholeFile(dir / "colour.jpg"));
  EXPECT_EQ(f.width, 37);
  EXPECT_EQ(f.height, 21);
  EXPECT_TRUE(f.progressive);

  // The JPEG reader opens the result for info and for a further conversion.
  r = RunCli("info " + (dir / "grey.jpg").string());
  // A grey source comes back from the JPEG reader as 24 bits.
  EXPECT_EQ(r.out, (dir / "grey.jpg").string() + " width=8 height=3 bits=24 pages=1 format=JPEG\n");
  // Quality 255 is the top of the accepted range, and --out puts the result into that folder.
  r = RunCli("convert --to jpg --quality 255 --out " + out.string() + " " + (dir / "colour.jpg").string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_TRUE(std::filesystem::exists(out / "colour.jpg"));
}

TEST(Cli, ConvertNeverOverwritesWithoutBeingTold) {
  const auto dir = test::MakeTestDir("cli-convert-overwrite");
  TDibGraphic colour;
  colour.NewImage(5, 5, dfTrueColor, nullptr, 0, 0);
  WriteBmp(dir / "a.bmp", colour);
  WriteFileAtomically(dir / "a.jpg", std::string_view("keep"));
  std::ofstream(dir / "broken.bmp") << "BM not really";

  // The existing target keeps its bytes and is reported with "exists". The broken source fails on
  // its own and writes nothing, and the two failures give exit 1.
  auto r = RunCli("convert --to jpg " + (dir / "a.bmp").string() + " " + (dir / "broken.bmp").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadWholeFile(dir / "a.jpg"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_NE(r.err.find("exists"), std::string::npos);
  EXPECT_NE(r.err.find((dir / "broken.bmp").string() + ": "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "broken.jpg"));

  // With --overwrite the old file is replaced by a real JPEG whose frame says 5 pixels wide.
  r = RunCli("convert --to jpg --overwrite " + (dir / "a.bmp").string());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFrame(ReadWholeFile(dir / "a.jpg")).width, 5);
}

TEST(Cli, ConvertQualityIsTheClampedLinearSetting) {
  const auto dir = test::MakeTestDir("cli-convert-quality");
  TDibGraphic colour;
  colour.NewImage(16, 16, dfTrueColor, nullptr, 0, 0);
  WriteBmp(dir / "q.bmp", colour);
  // Converts the 16 x 16 picture at one quality into its own folder. It returns the first
  // coefficient of the first quantisation table, found by walking segments to the DQT marker 0xDB
  // and skipping its length and table-id bytes.
  const auto lumaFirst = [&](const std::string& quality) {
    const auto out = dir / ("q" + quality);
    std::filesystem::create_directory(out);
    const auto r = RunCli("convert --to jpg --quality " + quality + " --out " + out.string() + " " + (dir / "q.bmp").string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    const auto bytes = ReadWholeFile(out / "q.jpg");
    for (size_t at = 2; at + 5 < bytes.size(); at += 2 + ((bytes[at + 2] << 8) | bytes[at + 3]))
      if (bytes[at + 1] == 0xDB) return static_cast<int>(bytes[at + 5]);  // first entry of table 0
    return -1;
  };
  // The product is rounded to the nearest whole number, so 7.68 gives 8.
  EXPECT_EQ(lumaFirst("48"), 8);    // 16 x 0.48
  EXPECT_EQ(lumaFirst("200"), 32);
  // 0.16 would round to 0, but the entry comes out as 1.
  EXPECT_EQ(lumaFirst("1"), 1);
  EXPECT_EQ(lumaFirst("255"), 41);  // 16 x 2.55
  const std::string bmp = (dir / "q.bmp").string();
  // Each command is a usage error with exit 2. They cover: no arguments, an unwritable format, no
  // source, and a quality that is not a number or lies outside 1..255. Also a missing --out
  // folder, an unknown option, and a page of 0 or not a number.
  for (const std::string& bad : std::vector<std::string>{"convert", "convert --to webp x.bmp", "convert --to jpg", "convert --to jpg --quality ab x.bmp",
                                "convert --to jpg --out /no/such/folder x.bmp", "convert --to jpg --bogus x.bmp",
                                "convert --to jpg --quality 0 " + bmp, "convert --to jpg --quality 256 " + bmp,
                                "convert --to jpg --quality -5 " + bmp, "convert --to bmp --page 0 " + bmp,
                                "convert --to bmp --page x " + bmp})
    EXPECT_EQ(RunCli(bad).exitCode, 2) << bad;
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(Cli, ConvertWritesBmpPcxAndTgaThatInfoReadsBack) {
  const auto dir = test::MakeTestDir("cli-formats");
  TDibGraphic colour, mono;
  colour.NewImage(13, 7, dfTrueColor, nullptr, 0, 0);
  mono.NewImage(9, 5, dfBlackWhite, nullptr, 0, 0);
  WriteBmp(dir / "colour.bmp", colour);
  WriteBmp(dir / "mono.bmp", mono);
  const auto out = test::MakeTestDir("cli-formats-out");
  struct Case { const char* to; const char* monoBits; };
  // TGA holds 8 or 24 bits, so the 1-bit picture comes out as true colour.
  for (const auto& c : {Case{"bmp", "1"}, Case{"pcx", "1"}, Case{"TGA", "24"}}) {
    const auto r = RunCli(std::string("convert --to ") + c.to + " --out " + out.string() + " " +
                          (dir / "colour.bmp").string() + " " + (dir / "mono.bmp").string());
    ASSERT_EQ(r.exitCode, 0) << c.to << ": " << r.err;
    std::string ext = c.to;
    // The lower- and upper-case spellings are rebuilt here to compare against the file names and
    // info's format field.
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string format = ext;
    for (auto& ch : format) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto info = RunCli("info " + (out / ("colour." + ext)).string() + " " + (out / ("mono." + ext)).string());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out, (out / ("colour." + ext)).string() + " width=13 height=7 bits=24 pages=1 format=" + format +
                            "\n" + (out / ("mono." + ext)).string() + " width=9 height=5 bits=" + c.monoBits +
                            " pages=1 format=" + format + "\n");
  }
  // GIF is not among convert's targets, so asking for it is a usage error.
  EXPECT_EQ(RunCli("convert --to gif " + (dir / "colour.bmp").string()).exitCode, 2);
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(Cli, ConvertWritesPngAndTiffThatInfoReadsBack) {
  const auto dir = test::MakeTestDir("cli-png-tiff");
  TDibGraphic colour, mono;
  colour.NewImage(13, 7, dfTrueColor, nullptr, 0, 0);
  mono.NewImage(9, 5, dfBlackWhite, nullptr, 0, 0);
  WriteBmp(dir / "colour.bmp", colour);
  WriteBmp(dir / "mono.bmp", mono);
  struct Case {
    const char* to;
    const char* ext;
    const char* format;
    bool progressive;
  };
  // PNG is asked for twice, once with --progressive, and tif and tiff both write a .tif file.
  // Unlike TGA, both formats keep the 1-bit picture at 1 bit.
  for (const auto& c : {Case{"png", "png", "PNG", false}, Case{"PNG", "png", "PNG", true}, Case{"tif", "tif", "TIFF", false},
                        Case{"tiff", "tif", "TIFF", false}}) {
    SCOPED_TRACE(c.to);
    const auto out = test::MakeTestDir(std::string("cli-png-tiff-") + c.to + (c.progressive ? "-p" : ""));
    const auto r = RunCli(std::string("convert --to ") + c.to + (c.progressive ? " --progressive" : "") + " --out " +
                          out.string() + " " + (dir / "colour.bmp").string() + " " + (dir / "mono.bmp").string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto colourOut = out / (std::string("colour.") + c.ext), monoOut = out / (std::string("mono.") + c.ext);
    const auto info = RunCli("info " + colourOut.string() + " " + monoOut.string());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out, colourOut.string() + " width=13 height=7 bits=24 pages=1 format=" + c.format + "\n" +
                            monoOut.string() + " width=9 height=5 bits=1 pages=1 format=" + c.format + "\n");
    // For PNG, --progressive means interlacing: the IHDR interlace byte, 28 bytes into the file,
    // is 1 with it and 0 without.
    if (std::string(c.format) == "PNG") {
      EXPECT_EQ(ReadWholeFile(colourOut).at(28), c.progressive ? 1 : 0);  // the header's interlace method
    }
  }
}

TEST(Cli, InfoListsEveryPageOfATiff) {
  const auto dir = test::MakeTestDir("cli-tiff-pages");
  TTiffGraphic first, second;
  first.NewImage(6, 4, dfTrueColor, nullptr, 0, 0);
  second.NewImage(3, 2, dfBlackWhite, nullptr, 0, 0);
  // Both pages are appended to one memory stream, which is saved as a two-page TIFF.
  TMemoryStream stream;
  first.AppendToStream(stream);
  second.AppendToStream(stream);
  WriteFileAtomically(dir / "pages.tif", stream.Bytes());
  std::ofstream(dir / "broken.tif") << "II*";
  const auto file = (dir / "pages.tif").string();
  const auto r = RunCli("info " + file + " " + (dir / "broken.tif").string());
  EXPECT_EQ(r.exitCode, 1);
  // The first page gives the main line with the page count, and each later page follows on its own
  // indented line.
  EXPECT_EQ(r.out, file + " width=6 height=4 bits=24 pages=2 format=TIFF\n  page 2: width=3 height=2 bits=1\n");
  EXPECT_NE(r.err.find((dir / "broken.tif").string() + ": "), std::string::npos);
}

// info goes through the viewer's probe: the same size, depth and format the window
// shows, and a reason for every file it cannot show.
TEST(Cli, InfoAgreesWithTheViewersProbe) {
  const auto dir = test::MakeTestDir("cli-probe");
  const std::string fixtures = KELVRA_FIXTURES;
  std::ofstream(dir / "notes.txt") << "text";
  std::ofstream(dir / "song.mp3") << "x";
  std::ofstream(dir / "data.xyz") << "x";
  std::ofstream(dir / "cut.gif", std::ios::binary) << "GIF89a";
  const struct {
    std::string file;
    std::string line;  // stdout, or the reason on stderr
  } cases[] = {
      {fixtures + "/gif/formula-80x80.gif", " width=80 height=80 bits=8 pages=1 format=GIF"},
      {fixtures + "/psd/formula-12x9-rgb16.psd", " width=12 height=9 bits=24 pages=1 format=PSD"},
      {(dir / "notes.txt").string(), ": a text file, not a picture"},
      {(dir / "song.mp3").string(), ": a media file, not a picture"},
      {(dir / "data.xyz").string(), ": not a picture type (unknown extension)"},
  };
  for (const auto& c : cases) {
    const auto r = RunCli("info '" + c.file + "'");
    // A row starting with a colon expects an error alone on stderr with exit 1; any other row
    // expects the info line alone on stdout with exit 0.
    if (c.line[0] == ':') {
      EXPECT_EQ(r.exitCode, 1) << c.file;
      EXPECT_EQ(r.err, c.file + c.line + "\n");
    } else {
      EXPECT_EQ(r.exitCode, 0) << c.file;
      EXPECT_EQ(r.out, c.file + c.line + "\n");
    }
  }
  const auto cut = RunCli("info " + (dir / "cut.gif").string());
  EXPECT_EQ(cut.exitCode, 1);
  // A GIF holding only its signature fails, and only the path prefix of the reason is fixed.
  EXPECT_EQ(cut.err.rfind((dir / "cut.gif").string() + ": ", 0), 0u) << cut.err;
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

// convert opens files as the viewer does: transparency is flattened onto the viewer's
// background (black by default), a white file background is ignored, and the extension
// the viewer refuses is refused here too.
TEST(Cli, ConvertOpensPicturesAsTheViewerDoes) {
  const auto dir = test::MakeTestDir("cli-viewer-road");
  test::PngLayout layout;
  layout.width = 3;
  layout.height = 2;
  layout.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
  layout.pixels = test::Bytes(24, 0);
  for (size_t i = 0; i < layout.pixels.size(); i += 4) layout.pixels[i] = 0xFF;  // red, all transparent
  // png_color_16 holds index, red, green, blue and gray, so the file's background is white.
  layout.background = png_color_16{0, 0xFF, 0xFF, 0xFF, 0};
  WriteFileAtomically(dir / "clear.png", test::MakePng(layout));
  // The same PNG bytes under an .xpm name are refused for the name, even though the contents could
  // be read.
  WriteFileAtomically(dir / "other.xpm", ReadWholeFile(dir / "clear.png"));

  const auto r = RunCli("convert --to bmp " + (dir / "clear.png").string() + " " + (dir / "other.xpm").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, (dir / "clear.png").string() + " -> " + (dir / "clear.bmp").string() + "\n");
  EXPECT_EQ(r.err, (dir / "other.xpm").string() + ": not a picture type (unknown extension)\n");
  TBmpGraphic back;
  back.LoadFromFile(dir / "clear.bmp");
  ASSERT_EQ(back.Width(), 3);
  // Each BMP row of three 24-bit pixels holds 9 bytes, and every one must be zero, so the red of
  // the clear pixels is gone.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(back.ScanLine(y)[x], 0) << x << "," << y;
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

// A grey JPEG of x + y shades.
TBitmap GreyRamp(int32_t w, int32_t h) {
  TBitmap grey;
  grey.SetPixelFormat(pf8bit);
  grey.SetSize(w, h);
  std::vector<TRGBQuad> palette(256);
  for (int i = 0; i < 256; ++i) palette[i] = TRGBQuad{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  grey.SetPalette(palette);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) grey.ScanLine(y)[x] = static_cast<uint8_t>(8 * (x + y));
  return grey;
}

// Files whose name says another format than their contents are read by their contents;
// info names the real format and convert writes them; a file nobody reads is refused.
TEST(Cli, ContentsDecideWhenTheNameIsWrong) {
  const auto dir = test::MakeTestDir("cli-contents");
  SaveJpegFile(GreyRamp(12, 6), dir / "photo.jpg", false, 40, false);
  TDibGraphic colour;
  colour.NewImage(9, 5, dfTrueColor, nullptr, 0, 0);
  WriteBmp(dir / "pic.bmp", colour);
  // Copies a file under a new name in the test folder and returns that path for the command line.
  const auto copy = [&](const std::filesystem::path& from, const char* to) {
    WriteFileAtomically(dir / to, ReadWholeFile(from));
    return (dir / to).string();
  };
  const struct {
    std::string file;
    std::string line;
  } cases[] = {
      {copy(dir / "photo.jpg", "photo.png"), " width=12 height=6 bits=24 pages=1 format=JPEG"},
      {copy(std::filesystem::path(KELVRA_FIXTURES) / "png" / "grey-8x4.png", "grey.jpg"),
       " width=8 height=4 bits=8 pages=1 format=PNG"},
      {copy(dir / "pic.bmp", "pic.tif"), " width=9 height=5 bits=24 pages=1 format=BMP"},
  };
  const auto out = test::MakeTestDir("cli-contents-out");
  // Each misnamed copy must read by its contents for info and convert alike, with nothing on
  // stderr.
  for (const auto& c : cases) {
    auto r = RunCli("info " + c.file);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.file + c.line + "\n");
    r = RunCli("convert --to bmp --out " + out.string() + " " + c.file);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
  }
  std::ofstream(dir / "notes.jpg") << "just some text\n";
  const std::string notes = (dir / "notes.jpg").string();
  // A file that neither its name nor its contents can place gets one fixed reason, the same from
  // info and convert, and convert writes no file.
  const std::string why = notes + ": not a picture: neither its name nor its contents match a format Kelvra reads\n";
  auto r = RunCli("info " + notes);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, why);
  r = RunCli("convert --to bmp --out " + out.string() + " " + notes);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, why);
  EXPECT_FALSE(std::filesystem::exists(out / "notes.bmp"));
}

// A JPEG cut short is readable: info --check lists it and convert writes it, each
// naming the damage on stderr with success as the exit code; plain info reads the
// header alone and has nothing to say about the data.
TEST(Cli, ACutJpegIsWrittenWithAWarning) {
  const auto dir = test::MakeTestDir("cli-cut");
  SaveJpegFile(GreyRamp(32, 32), dir / "whole.jpg", false, 40, false);
  const auto whole = ReadWholeFile(dir / "whole.jpg");
  // Keeps the first three quarters of the bytes; info's expected width and height show the header
  // still reads.
  WriteFileAtomically(dir / "cut.jpg", std::vector<uint8_t>(whole.begin(), whole.begin() + whole.size() * 3 / 4));
  const std::string cut = (dir / "cut.jpg").string();
  const std::string warning = cut + ": The file is damaged: only part of the picture could be read.\n";
  // --check decodes the picture data and so finds the damage, yet exit stays 0 and only the
  // warning goes to stderr.
  auto r = RunCli("info --check " + cut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, cut + " width=32 height=32 bits=24 pages=1 format=JPEG\n");
  EXPECT_EQ(r.err, warning);
  // Plain info stops at the header and reports nothing wrong.
  r = RunCli("info " + cut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, cut + " width=32 height=32 bits=24 pages=1 format=JPEG\n");
  EXPECT_EQ(r.err, "");
  // convert writes what could be read at full size, with the same warning.
  r = RunCli("convert --to bmp " + cut);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, cut + " -> " + (dir / "cut.bmp").string() + "\n");
  EXPECT_EQ(r.err, warning);
  TBmpGraphic back;
  back.LoadFromFile(dir / "cut.bmp");
  EXPECT_EQ(back.Width(), 32);
  EXPECT_EQ(back.Height(), 32);
}

// A grey JPEG stays an 8-bit grey file in PNG and TIFF.
TEST(Cli, GreyStaysGrey) {
  const auto dir = test::MakeTestDir("cli-grey");
  SaveJpegFile(GreyRamp(10, 7), dir / "grey.jpg", true, 40, false);
  const std::string grey = (dir / "grey.jpg").string();
  auto r = RunCli("convert --to png " + grey);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const test::Bytes png = ReadWholeFile(dir / "grey.png");
  // Bytes 24 and 25 must exist before they are read.
  ASSERT_GT(png.size(), 26u);
  EXPECT_EQ(png[24], 8);                     // bit depth
  EXPECT_EQ(png[25], PNG_COLOR_TYPE_GRAY);  // colour type
  r = RunCli("convert --to tif " + grey);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The TIFF must declare one 8-bit sample with black as zero, not three colour samples.
  const test::TiffTags tags = test::ReadTiffTags(ReadWholeFile(dir / "grey.tif"));
  EXPECT_EQ(tags.photometric, PHOTOMETRIC_MINISBLACK);
  EXPECT_EQ(tags.bits, 8);
  EXPECT_EQ(tags.samples, 1);
}

// --page N writes page N of a multi-page file, says how many pages there were, and
// fails the file when it has no page N.
TEST(Cli, ConvertWritesTheChosenPage) {
  const auto dir = test::MakeTestDir("cli-page");
  std::vector<test::TiffPage> colour, fax;
  const uint8_t inks[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
  // Colour page i is filled with one ink, red, then green, then blue, and each page is one pixel
  // wider than the last, from 5.
  for (uint32_t i = 0; i < 3; ++i) {
    test::TiffPage c;
    c.width = 5 + i;
    c.height = 4;
    c.samples = 3;
    c.photometric = PHOTOMETRIC_RGB;
    for (uint32_t p = 0; p < c.width * c.height; ++p) c.pixels.insert(c.pixels.end(), inks[i], inks[i] + 3);
    colour.push_back(c);
    test::TiffPage f;
    // Fax pages are 1-bit with CCITT group 4 compression, 40, 48 and 56 wide. Those widths are
    // multiples of 8, so width / 8 bytes of 0x0F fill each row.
    f.width = 40 + 8 * i;
    f.height = 10 + i;
    f.bits = 1;
    f.photometric = PHOTOMETRIC_MINISWHITE;
    f.compression = COMPRESSION_CCITTFAX4;
    f.pixels.assign(f.width / 8 * f.height, 0x0F);
    fax.push_back(f);
  }
  WriteFileAtomically(dir / "colour.tif", test::MakeTiff(colour));
  WriteFileAtomically(dir / "fax.tif", test::MakeTiff(fax));
  const std::string col = (dir / "colour.tif").string(), fx = (dir / "fax.tif").string();
  // Confirms that the fax file really carries group 4 compression on a later page.
  ASSERT_EQ(test::ReadTiffTags(ReadWholeFile(dir / "fax.tif"), 2).compression, COMPRESSION_CCITTFAX4);

  const struct {
    std::string file;
    int page;  // 0: no --page
    int width, height;
    std::array<uint8_t, 3> bgr;  // the first pixel (colour file only)
  } cases[] = {
      {col, 0, 5, 4, {0, 0, 255}},
      {col, 2, 6, 4, {0, 255, 0}},
      {col, 3, 7, 4, {255, 0, 0}},
      {fx, 0, 40, 10, {}},
      {fx, 3, 56, 12, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file + " page " + std::to_string(c.page));
    const auto out = test::MakeTestDir("cli-page-out");
    const std::string pageArg = c.page ? " --page " + std::to_string(c.page) : "";
    const auto r = RunCli("convert --to bmp --out " + out.string() + pageArg + " " + c.file);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto name = std::filesystem::path(c.file).stem().string();
    // Whether or not --page is given, stderr states the page count and which page was written;
    // without it page 1 is written.
    EXPECT_EQ(r.err, c.file + ": 3 pages; wrote page " + std::to_string(c.page ? c.page : 1) +
                         " (--page N chooses another)\n");
    TBmpGraphic back;
    back.LoadFromFile(out / (name + ".bmp"));
    EXPECT_EQ(back.Width(), c.width);
    EXPECT_EQ(back.Height(), c.height);
    // BMP stores blue, green, red, so page 1's red reads {0, 0, 255} and page 3's blue reads {255,
    // 0, 0}.
    if (c.file == col) {
      const uint8_t* px = back.ScanLine(0);
      EXPECT_EQ((std::array<uint8_t, 3>{px[0], px[1], px[2]}), c.bgr);
    }
  }
  // No page 4: each file fails on its own, and a one-page file has page 1 only.
  TDibGraphic one;
  one.NewImage(3, 2, dfTrueColor, nullptr, 0, 0);
  WriteBmp(dir / "one.bmp", one);
  const auto out = test::MakeTestDir("cli-page-none");
  // Page 4 is asked of three files. Each fails with its own reason naming its page count, stdout
  // stays empty, exit is 1 and the output folder stays empty.
  const auto r = RunCli("convert --to tif --page 4 --out " + out.string() + " " + fx + " " + col + " " +
                        (dir / "one.bmp").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, fx + ": no page 4 (it has 3)\n" + col + ": no page 4 (it has 3)\n" + (dir / "one.bmp").string() +
                       ": no page 4 (it has 1)\n");
  EXPECT_TRUE(std::filesystem::is_empty(out));
}

}  // namespace
}  // namespace kelvra
