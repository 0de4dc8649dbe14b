// kelvra-cli lab with the resize family: the file it writes has the size the lines give and
// the pixels the document makes of the same lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli_run.h"
#include "imaging/codecs/codec_registry.h"
#include "support/coded_bitmap.h"
#include "support/temp_home.h"
#include "viewer/picture_document.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

TEST(ResizeLabCli, ResizeLinesGiveTheSizeAndPixelsOfTheDocument) {
  InitPictureReaders();
  const fs::path dir = test::MakeTestDir("resize-cli"), out = test::MakeTestDir("resize-cli-out");
  TBitmap b;
  test::FillCoded(b, 120, 90);
  SavePictureFile(dir / "pic.bmp", b, "BMP");
  // 120 x 90 -> 100 x 75 -> distilled to 50.00 % (37.5 rounds to the even 38) -> tiled ->
  // a percentage that gives 30 rows, which runs nothing.
  const char* lines[] = {"RESIZE=100,75", "DISTILL%%=5000", "MOSAIC=2", "RESAMPLE%=60"};
  std::string script;
  for (const char* l : lines) script += std::string(l) + "\r\n";
  std::ofstream(dir / "s.bip", std::ios::binary) << script;

  const auto r = test::RunCli("lab " + test::Quoted((dir / "s.bip").string()) + " --out " + test::Quoted(out.string()) +
                              " " + test::Quoted((dir / "pic.bmp").string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;

  TPictureDocument written;
  ASSERT_TRUE(written.Open((out / "pic.bmp").string(), {}).ok());
  EXPECT_EQ(written.PictureWidth(), 50);
  EXPECT_EQ(written.PictureHeight(), 38);

  TPictureDocument doc;
  ASSERT_TRUE(doc.Open((dir / "pic.bmp").string(), {}).ok());
  {
    auto scope = doc.ScriptScope(true);
    for (const char* l : {"RESIZE", "DISTILL%%", "MOSAIC"}) {
      const TOperationArgs args = std::string(l) == "RESIZE" ? TOperationArgs{100, 75}
                                  : std::string(l) == "MOSAIC" ? TOperationArgs{2}
                                                               : TOperationArgs{5000};
      ASSERT_TRUE(doc.Apply(TOperationCall{FindOperationByKeyword(l), args}, l)) << l << doc.LastError();
    }
  }
  EXPECT_TRUE(written.Bitmap().Store().Data == doc.Bitmap().Store().Data);
}

}  // namespace
}  // namespace kelvra
