#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <string>

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/dib_graphic.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/atomic_file.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

struct RunResult {
  int exitCode;
  std::string out;
  std::string err;
};

RunResult RunCli(const std::string& args) {
  const auto dir = test::TestHome();
  const std::string errFile = (dir / "cli-stderr.txt").string();
  const std::string cmd = std::string(KELVRA_CLI) + " " + args + " 2>" + errFile;
  FILE* p = popen(cmd.c_str(), "r");
  std::string out;
  std::array<char, 4096> buf{};
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  const int status = pclose(p);
  std::ifstream in(errFile);
  std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out, err};
}

// A BMP file: the 14-byte file header before the picture's packed DIB.
void WriteBmp(const std::filesystem::path& file, const TDibGraphic& picture) {
  const auto dib = picture.CreateDibHandle();
  std::vector<uint8_t> bytes(14);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(bytes, 2, static_cast<uint32_t>(14 + dib.size()));
  const uint32_t colours = GetU32(dib, 32);
  PutU32(bytes, 10, 14 + 40 + 4 * colours);
  bytes.insert(bytes.end(), dib.begin(), dib.end());
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

TEST(Cli, HelpAndBadUsage) {
  const auto help = RunCli("--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("info FILE..."), std::string::npos);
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
  for (size_t at = 2; at + 9 < b.size(); at += 2 + ((b[at + 2] << 8) | b[at + 3])) {
    if (b[at] != 0xFF) break;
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
  EXPECT_EQ(r.out, (dir / "grey.jpg").string() + " width=8 height=3 bits=24 pages=1 format=JPEG\n");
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

  auto r = RunCli("convert --to jpg " + (dir / "a.bmp").string() + " " + (dir / "broken.bmp").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(ReadWholeFile(dir / "a.jpg"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_NE(r.err.find("exists"), std::string::npos);
  EXPECT_NE(r.err.find((dir / "broken.bmp").string() + ": "), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "broken.jpg"));

  r = RunCli("convert --to jpg --overwrite " + (dir / "a.bmp").string());
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFrame(ReadWholeFile(dir / "a.jpg")).width, 5);
}

TEST(Cli, ConvertQualityIsTheClampedLinearSetting) {
  const auto dir = test::MakeTestDir("cli-convert-quality");
  TDibGraphic colour;
  colour.NewImage(16, 16, dfTrueColor, nullptr, 0, 0);
  WriteBmp(dir / "q.bmp", colour);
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
  EXPECT_EQ(lumaFirst("48"), 8);    // 16 x 0.48
  EXPECT_EQ(lumaFirst("200"), 32);
  EXPECT_EQ(lumaFirst("0"), 1);     // clamped to 1
  EXPECT_EQ(lumaFirst("3000"), 41); // clamped to 255: 16 x 2.55
  for (const char* bad : {"convert", "convert --to webp x.bmp", "convert --to jpg", "convert --to jpg --quality ab x.bmp",
                          "convert --to jpg --out /no/such/folder x.bmp", "convert --to jpg --bogus x.bmp"})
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
    for (auto& ch : ext) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string format = ext;
    for (auto& ch : format) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const auto info = RunCli("info " + (out / ("colour." + ext)).string() + " " + (out / ("mono." + ext)).string());
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.out, (out / ("colour." + ext)).string() + " width=13 height=7 bits=24 pages=1 format=" + format +
                            "\n" + (out / ("mono." + ext)).string() + " width=9 height=5 bits=" + c.monoBits +
                            " pages=1 format=" + format + "\n");
  }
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
  TMemoryStream stream;
  first.AppendToStream(stream);
  second.AppendToStream(stream);
  WriteFileAtomically(dir / "pages.tif", stream.Bytes());
  std::ofstream(dir / "broken.tif") << "II*";
  const auto file = (dir / "pages.tif").string();
  const auto r = RunCli("info " + file + " " + (dir / "broken.tif").string());
  EXPECT_EQ(r.exitCode, 1);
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
  layout.background = png_color_16{0, 0xFF, 0xFF, 0xFF, 0};
  WriteFileAtomically(dir / "clear.png", test::MakePng(layout));
  WriteFileAtomically(dir / "other.tiff", ReadWholeFile(dir / "clear.png"));

  const auto r = RunCli("convert --to bmp " + (dir / "clear.png").string() + " " + (dir / "other.tiff").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, (dir / "clear.png").string() + " -> " + (dir / "clear.bmp").string() + "\n");
  EXPECT_EQ(r.err, (dir / "other.tiff").string() + ": not a picture type (unknown extension)\n");
  TBmpGraphic back;
  back.LoadFromFile(dir / "clear.bmp");
  ASSERT_EQ(back.Width(), 3);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 9; ++x) EXPECT_EQ(back.ScanLine(y)[x], 0) << x << "," << y;
}

}  // namespace
}  // namespace kelvra
