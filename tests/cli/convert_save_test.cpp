// kelvra-cli convert writes through the viewer's own save: the same picture with the
// same options gives the same bytes from either front end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_run.h"
#include "imaging/codecs/codec_registry.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"
#include "viewer/picture_document.h"
#include "viewer/picture_save.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Converts one BMP with kelvra-cli and again through SavePictureAs on a document opened from the
// same file, then demands byte-identical output for every case.
TEST(ConvertSave, ConvertWritesTheBytesTheDocumentsSaveWrites) {
  InitPictureReaders();
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  const fs::path dir = test::MakeTestDir("convert-save");
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(37, 23);
  for (int y = 0; y < 23; ++y)
    for (int x = 0; x < 37; ++x) {
      // Each channel depends on x, y or both, wrapping through the uint8_t cast (x=36, y=22 gives
      // 216, 242 and 792 mod 256 = 24), so a swapped channel or a lossy step shows up in the
      // bytes.
      uint8_t* p = picture.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 6), p[1] = static_cast<uint8_t>(y * 11), p[2] = static_cast<uint8_t>(x * y);
    }
  SavePictureFile(dir / "src.bmp", picture, "BMP");
  // The CLI flags and the request fields must describe the same save; where the args give no
  // --quality, setting is 48, which the byte comparison requires to match what convert uses.
  struct Case {
    std::string args;
    int format;
    int32_t setting;
    bool progressive;
    const char* ext;
  } const cases[] = {
      {"--to jpg --quality 40 --progressive", 5, 40, true, "jpg"},
      {"--format 4 --quality 77", 4, 77, false, "jpg"},
      {"--to png --progressive", 3, 48, true, "png"},
      {"--to tga", 6, 48, false, "tga"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const fs::path out = test::MakeTestDir("convert-save-out");
    // Convert names its output after the source stem, so out receives src.<ext> for the document's
    // file to be compared against.
    const auto r = test::RunCli("convert " + c.args + " --out " + out.string() + " " + (dir / "src.bmp").string());
    ASSERT_EQ(r.exitCode, 0) << r.err;
    TPictureDocument document;
    ASSERT_TRUE(document.Open((dir / "src.bmp").string(), {}).ok());
    TSaveRequest request;
    request.Target = dir / (std::string("mine.") + c.ext);
    request.Format = c.format;
    request.JpegSetting = c.setting;
    request.Progressive = c.progressive;
    ASSERT_EQ(SavePictureAs(document, request), TSaveOutcome::Saved);
    EXPECT_EQ(ReadWholeFile(out / (std::string("src.") + c.ext)), ReadWholeFile(request.Target));
  }
}

// Format 11 is offered only for the one-bit picture: the other file is refused on its own while
// the first still converts.
TEST(ConvertSave, EntriesForOneBitPicturesAreRefusedForOthers) {
  const fs::path dir = test::MakeTestDir("convert-save-fax");
  TBitmap picture;
  picture.SetPixelFormat(pf24bit);
  picture.SetSize(16, 8);
  SavePictureFile(dir / "colour.bmp", picture, "BMP");
  picture.SetPixelFormat(pf1bit);
  SavePictureFile(dir / "mono.bmp", picture, "BMP");
  // The mono file is listed first, so its line reaches out before the refusal of the 24-bit file;
  // one refused file gives exit code 1.
  const auto r = test::RunCli("convert --format 11 " + (dir / "mono.bmp").string() + " " + (dir / "colour.bmp").string());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, (dir / "mono.bmp").string() + " -> " + (dir / "mono.tif").string() + "\n");
  EXPECT_EQ(r.err, (dir / "colour.bmp").string() + ": Save format 11 is not offered for 24-bit pictures.\n");
  EXPECT_FALSE(fs::exists(dir / "colour.tif"));
  // A --to that conflicts with --format, and a format number that is not accepted, are usage
  // errors with exit code 2, not the per-file code 1.
  EXPECT_EQ(test::RunCli("convert --to jpg --format 5 " + (dir / "mono.bmp").string()).exitCode, 2);
  EXPECT_EQ(test::RunCli("convert --format 13 " + (dir / "mono.bmp").string()).exitCode, 2);
}

}  // namespace
}  // namespace kelvra
