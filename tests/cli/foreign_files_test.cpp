// Pictures written by other programs, replayed through kelvra-cli: each folder of
// fixtures/foreign holds files with a reference decode (binary PPM) and a manifest
// saying how far our decode may stray from it. Also the one extension table: every
// name of every type opens in info and convert alike.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli_run.h"
#include "imaging/pcd_dcx/pcd_dcx_fixtures.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunCli;

struct TRgbPicture {
  int Width = 0, Height = 0;
  std::vector<uint8_t> Rgb;  // 3 bytes per pixel, top row first
};

// A binary PPM (P6, maxval 255); comments allowed between the header fields.
bool ReadPpm(const fs::path& file, TRgbPicture& picture, std::string& why) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  in >> magic;
  if (magic != "P6") return why = "not a binary PPM", false;
  int fields[3] = {};
  for (int& field : fields) {
    in >> std::ws;
    while (in.peek() == '#') {
      std::string comment;
      std::getline(in, comment);
      in >> std::ws;
    }
    in >> field;
  }
  in.get();
  if (!in || fields[0] <= 0 || fields[1] <= 0 || fields[2] != 255) return why = "bad PPM header", false;
  picture.Width = fields[0];
  picture.Height = fields[1];
  picture.Rgb.resize(static_cast<size_t>(picture.Width) * picture.Height * 3);
  in.read(reinterpret_cast<char*>(picture.Rgb.data()), static_cast<std::streamsize>(picture.Rgb.size()));
  if (!in) return why = "PPM pixels cut short", false;
  return true;
}

// Any PNG as its stored 8-bit RGB values, through libpng itself rather than our reader;
// the gAMA our writer stores is not applied, so the pixels are what was decoded.
bool ReadPngAsRgb(const fs::path& file, TRgbPicture& picture, std::string& why) {
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return why = "cannot open " + file.string(), false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  bool ok = false;
  if (setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, f);
    png_read_png(png, info,
                 PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_GRAY_TO_RGB,
                 nullptr);
    picture.Width = static_cast<int>(png_get_image_width(png, info));
    picture.Height = static_cast<int>(png_get_image_height(png, info));
    png_bytepp rows = png_get_rows(png, info);
    picture.Rgb.clear();
    for (int y = 0; y < picture.Height; ++y) picture.Rgb.insert(picture.Rgb.end(), rows[y], rows[y] + picture.Width * 3);
    ok = true;
  } else {
    why = "libpng cannot read " + file.string();
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(f);
  return ok;
}

struct TManifestLine {
  std::string File;
  int MaxDiff = 0;
  std::string What;
};

std::vector<TManifestLine> ReadManifest(const fs::path& file) {
  std::vector<TManifestLine> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TManifestLine entry;
    std::string diff;
    std::getline(fields, entry.File, '\t');
    std::getline(fields, diff, '\t');
    std::getline(fields, entry.What);
    entry.MaxDiff = std::atoi(diff.c_str());
    lines.push_back(entry);
  }
  return lines;
}

TEST(ForeignFiles, EveryFileDecodesAsItsReference) {
  const fs::path root = fs::path(KELVRA_FIXTURES) / "foreign";
  const fs::path out = test::MakeTestDir("cli-foreign");
  int replayed = 0;
  for (const auto& group : fs::directory_iterator(root)) {
    const fs::path manifest = group.path() / "manifest.tsv";
    if (!fs::exists(manifest)) continue;
    for (const TManifestLine& entry : ReadManifest(manifest)) {
      const fs::path file = group.path() / entry.File;
      SCOPED_TRACE(file.string() + " (" + entry.What + ")");
      TRgbPicture reference, ours;
      std::string why;
      ASSERT_TRUE(ReadPpm(file.string() + ".ppm", reference, why)) << why;

      const auto info = RunCli("info " + Quoted(file.string()));
      EXPECT_EQ(info.exitCode, 0) << info.err;
      EXPECT_NE(info.out.find(" width=" + std::to_string(reference.Width) +
                              " height=" + std::to_string(reference.Height) + " "),
                std::string::npos)
          << info.out;

      const fs::path written = out / (file.stem().string() + ".png");
      fs::remove(written);
      const auto convert = RunCli("convert --to png --overwrite --out " + Quoted(out.string()) + " " +
                                  Quoted(file.string()));
      ASSERT_EQ(convert.exitCode, 0) << convert.err;
      ASSERT_TRUE(ReadPngAsRgb(written, ours, why)) << why;
      ASSERT_EQ(ours.Width, reference.Width);
      ASSERT_EQ(ours.Height, reference.Height);
      int worst = 0;
      size_t at = 0;
      for (size_t i = 0; i < ours.Rgb.size(); ++i) {
        const int d = std::abs(int(ours.Rgb[i]) - int(reference.Rgb[i]));
        if (d > worst) worst = d, at = i;
      }
      const size_t pixel = at / 3;
      EXPECT_LE(worst, entry.MaxDiff) << "at x=" << pixel % static_cast<size_t>(ours.Width)
                                      << " y=" << pixel / static_cast<size_t>(ours.Width) << " channel " << at % 3;
      ++replayed;
    }
  }
  // An emptied or misplaced corpus must not pass quietly.
  EXPECT_GT(replayed, 0) << "no manifests under " << root;
}

// An 8 x 8 icon holding one 24-bit BMP image (XOR rows, then an all-opaque AND mask).
std::vector<uint8_t> IconBytes() {
  constexpr int kSide = 8;
  const uint32_t image = 40 + kSide * kSide * 3 + kSide * 4;
  std::vector<uint8_t> b(6 + 16 + image, 0);
  b[2] = 1, b[4] = 1;  // type icon, one image
  b[6] = kSide, b[7] = kSide;
  PutU16(b, 10, 1), PutU16(b, 12, 24);
  PutU32(b, 14, image), PutU32(b, 18, 22);
  PutU32(b, 22, 40), PutU32(b, 26, kSide), PutU32(b, 30, 2 * kSide);
  PutU16(b, 34, 1), PutU16(b, 36, 24);
  for (size_t i = 22 + 40; i < 22 + 40 + kSide * kSide * 3; ++i) b[i] = static_cast<uint8_t>(i * 7);
  return b;
}

void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

// Every name a type goes by, in any case, reaches the same reader in info and convert.
TEST(ForeignFiles, EveryExtensionOfTheTableOpensInInfoAndConvert) {
  const fs::path dir = test::MakeTestDir("cli-extensions");
  // Sources made by our own writers from one BMP; the names are what is under test.
  const fs::path bmp = dir / "source.bmp";
  {
    std::vector<uint8_t> b(54 + 4 * 4 * 3, 0);
    b[0] = 'B', b[1] = 'M';
    PutU32(b, 2, static_cast<uint32_t>(b.size())), PutU32(b, 10, 54);
    PutU32(b, 14, 40), PutU32(b, 18, 4), PutU32(b, 22, 4), PutU16(b, 26, 1), PutU16(b, 28, 24);
    for (size_t i = 54; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 11);
    WriteBytes(bmp, b);
  }
  for (const char* to : {"jpg", "png", "tif", "tga", "pcx"})
    ASSERT_EQ(RunCli(std::string("convert --to ") + to + " " + Quoted(bmp.string())).exitCode, 0) << to;
  WriteBytes(dir / "source.ico", IconBytes());
  const fs::path out = dir / "out";
  fs::create_directories(out);
  test::PcdLayout layout;
  for (auto& q : layout.Quadrants) q = {120, 156, 137};
  WriteBytes(dir / "source.pcd", test::MakePcd(layout));

  const struct {
    const char* source;  // extension of the file made above
    const char* name;    // the name it is given
    const char* format;  // what info reports
  } cases[] = {
      {"jpg", "a.jpg", "JPEG"},        {"jpg", "b.JPEG", "JPEG"},    {"jpg", "c.jpe", "JPEG"},
      {"jpg", "d.JFIF", "JPEG"},       {"jpg", "e.jfi", "JPEG"},     {"tif", "f.tif", "TIFF"},
      {"tif", "g.tiff", "TIFF"},       {"tif", "h.TIFF", "TIFF"},    {"tif", "i.Tiff", "TIFF"},
      {"bmp", "j.dib", "BMP"},         {"bmp", "k.DIB", "BMP"},      {"png", "l.PNG", "PNG"},
      {"tga", "m.tga", "TGA"},         {"pcx", "n.Pcx", "PCX"},      {"ico", "o.ico", "ICO"},
      {"ico", "p.ICO", "ICO"},         {"ico", "q.icon", "ICO"},     {"pcd", "img0001.pcd", "PCD"},
      // A Photo CD image copied off the disc under another name is still one.
      {"pcd", "holiday.PCD", "PCD"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / c.name;
    fs::copy_file(dir / (std::string("source.") + c.source), file, fs::copy_options::overwrite_existing);
    const auto info = RunCli("info " + Quoted(file.string()));
    EXPECT_EQ(info.exitCode, 0) << info.err;
    EXPECT_EQ(info.err, "");
    EXPECT_NE(info.out.find(std::string(" format=") + c.format + "\n"), std::string::npos) << info.out;
    const auto convert = RunCli("convert --to bmp --overwrite --out " + Quoted(out.string()) + " " +
                                Quoted(file.string()));
    EXPECT_EQ(convert.exitCode, 0) << convert.err;
  }
}

}  // namespace
}  // namespace kelvra
