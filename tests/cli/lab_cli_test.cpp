// kelvra-cli lab against the picture document: the same script gives the same pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "cli_run.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/formats/picture_formats.h"
#include "support/coded_bitmap.h"
#include "support/temp_home.h"
#include "viewer/picture_document.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using test::Quoted;
using test::RunCli;

// Each test gets a folder for its scripts and sources and another for lab output; SetUp registers
// the readers before any TPictureDocument opens a file.
class LabCli : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureReaders(); }
  // Every call overwrites the same s.bip, so only the latest script text is there; binary mode
  // keeps the line ends exactly as given, which lets a test feed CRLF lines.
  fs::path Script(const std::string& text) {
    std::ofstream(dir / "s.bip", std::ios::binary) << text;
    return dir / "s.bip";
  }
  // The writer is chosen by the extension without its dot, so name needs an extension that has a
  // writer; the broken GIF below is written by hand for that reason.
  fs::path Picture(const std::string& name, int w, int h) {
    TBitmap b;
    test::FillCoded(b, w, h);
    const std::string ext = fs::path(name).extension().string().substr(1);
    SavePicture(*FindPictureWriter(ext), dir / name, b, TWriteOptions{});
    return dir / name;
  }
  // The pixels of a file as the viewer opens it.
  PixelStore Pixels(const fs::path& file) {
    // Pixels are read back through the document, so comparisons see what the viewer would open
    // rather than raw file bytes.
    TPictureDocument d;
    EXPECT_TRUE(d.Open(file.string(), {}).ok()) << file;
    return d.Bitmap().Store();
  }

  const fs::path dir = test::MakeTestDir("lab-cli");
  const fs::path out = test::MakeTestDir("lab-cli-out");
};

// The document records the steps it performs; feeding those recorded lines to lab must reproduce
// the document's pixels exactly.
TEST_F(LabCli, ARecordedLineReplaysToTheSamePixelsAsTheCommand) {
  const fs::path pic = Picture("pic.bmp", 61, 37);
  TPictureDocument doc;
  ASSERT_TRUE(doc.Open(pic.string(), {}).ok());
  // Angles are in hundredths of a degree: -3000 is recorded as ROTATE_FINE=33000, that is -3000 +
  // 36000.
  ASSERT_TRUE(doc.Rotate(-3000, true));  // bilinear: any change of road shows
  ASSERT_TRUE(doc.Flip(false));
  ASSERT_TRUE(doc.Apply(MakeCall("AutoGamma"), "Auto Gamma"));
  ASSERT_EQ(doc.RecordedCommands(),
            (std::vector<std::string>{"ROTATE_FINE=33000", "FLIP_HORIZONTAL", "AUTO_GAMMA"}));

  // The script uses CRLF line ends, so lab has to accept them as well as bare newlines.
  const auto r = RunCli("lab " + Quoted(Script("ROTATE_FINE=33000\r\nFLIP_HORIZONTAL\r\nAUTO_GAMMA\r\n").string()) + " --out " +
                        Quoted(out.string()) + " " + Quoted(pic.string()));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // With no --to, the output keeps the source name and format inside the --out folder.
  EXPECT_EQ(r.out, pic.string() + " -> " + (out / "pic.bmp").string() + "\n");
  const PixelStore replayed = Pixels(out / "pic.bmp");
  EXPECT_EQ(replayed.Width, doc.PictureWidth());
  EXPECT_EQ(replayed.Height, doc.PictureHeight());
  EXPECT_TRUE(replayed.Data == doc.Bitmap().Store().Data);
}

TEST_F(LabCli, AFolderOfMixedFormatsGoesOnPastTheFilesItCannotDo) {
  const fs::path png = Picture("a.png", 30, 20), bmp = Picture("b.bmp", 9, 7), jpg = Picture("c.jpg", 32, 16);
  std::ofstream(dir / "d.gif", std::ios::binary) << "GIF89a";  // no GIF writer, and broken
  std::ofstream(dir / "e.bmp", std::ios::binary) << "BM not really";
  // Besides the unreadable files, the script holds a line that is not a command; the three good
  // files still get both ROTATE=90 and FLIP_VERTICAL, as checked below.
  const auto r = RunCli("lab " + Quoted(Script("ROTATE=90\nbad line\nFLIP_VERTICAL\n").string()) + " --out " +
                        Quoted(out.string()) + " " + Quoted(png.string()) + " " + Quoted((dir / "d.gif").string()) +
                        " " + Quoted((dir / "e.bmp").string()) + " " + Quoted(bmp.string()) + " " +
                        Quoted(jpg.string()));
  EXPECT_EQ(r.exitCode, 1);
  // Successes are reported in argument order and the failed files are left out of out.
  EXPECT_EQ(r.out, png.string() + " -> " + (out / "a.png").string() + "\n" + bmp.string() + " -> " +
                       (out / "b.bmp").string() + "\n" + jpg.string() + " -> " + (out / "c.jpg").string() + "\n");
  EXPECT_NE(r.err.find((dir / "d.gif").string() + ": Kelvra writes no \".gif\" files"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir / "e.bmp").string() + ": "), std::string::npos);

  for (const fs::path& f : {png, bmp, jpg}) {
    SCOPED_TRACE(f.string());
    TPictureDocument doc;
    ASSERT_TRUE(doc.Open(f.string(), {}).ok());
    // Rotate(9000, false) matches ROTATE=90, and Flip(true) matches FLIP_VERTICAL, as Flip(false)
    // was recorded as FLIP_HORIZONTAL above.
    doc.Rotate(9000, false);
    doc.Flip(true);
    const PixelStore got = Pixels(out / f.filename());
    EXPECT_EQ(got.Width, doc.PictureWidth());
    EXPECT_EQ(got.Height, doc.PictureHeight());
    // Lossless formats keep every byte; the JPEG is encoded again.
    if (f.extension() != ".jpg") {
      EXPECT_TRUE(got.Data == doc.Bitmap().Store().Data);
    }
  }
}

TEST_F(LabCli, NothingIsReplacedWithoutOverwriteAndSaveStaysInItsFolder) {
  const fs::path pic = Picture("pic.png", 12, 8);
  // The write time shows that the refused run left the source untouched.
  const auto before = fs::last_write_time(pic);
  // With no --out the output would land on the source itself, which needs --overwrite, so the file
  // is refused with exit code 1.
  auto r = RunCli("lab " + Quoted(Script("FLIP_VERTICAL").string()) + " " + Quoted(pic.string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, pic.string() + ": " + pic.string() + " exists (--overwrite replaces it)\n");
  EXPECT_EQ(fs::last_write_time(pic), before);

  // SAVE names the file after the picture with the suffix, in the output folder.
  r = RunCli("lab " + Quoted(Script("FLIP_VERTICAL\nsave=_Up\n").string()) + " --to bmp --out " +
             Quoted(out.string()) + " " + Quoted(pic.string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, pic.string() + " -> " + (out / "pic_Up.bmp").string() + "\n");
  EXPECT_FALSE(fs::exists(out / "pic.bmp"));  // the script saved: nothing else is written

  // A suffix carrying path steps is refused, and the error names the script line.
  r = RunCli("lab " + Quoted(Script("SAVE=/../../escaped").string()) + " --out " + Quoted(out.string()) + " " +
             Quoted(pic.string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("line 1: SAVE: the suffix \"/../../escaped\" would leave the picture's folder"),
            std::string::npos)
      << r.err;
  // The escape would have put its file two folders above dir, so that place is checked to be
  // empty.
  EXPECT_FALSE(fs::exists(dir.parent_path().parent_path() / "picescaped.png"));
}

TEST_F(LabCli, AHeadlessLoopEndsAtPromptOrAtItsBound) {
  const fs::path pic = Picture("pic.bmp", 12, 8);
  // "Abort batch processing?" answers Yes: the pass ends at PROMPT, before the flip.
  auto r = RunCli("lab " + Quoted(Script("LOOP\nROTATE=90\nPROMPT\nFLIP_VERTICAL\n").string()) + " --out " +
                  Quoted(out.string()) + " " + Quoted(pic.string()));
  // Ending at PROMPT still counts as success, and the picture already carries the one rotation.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  TPictureDocument doc;
  ASSERT_TRUE(doc.Open(pic.string(), {}).ok());
  doc.Rotate(9000, false);
  EXPECT_TRUE(Pixels(out / "pic.bmp").Data == doc.Bitmap().Store().Data);

  // The first run left out/pic.bmp, so --overwrite is needed here; --passes 3 bounds the loop.
  r = RunCli("lab " + Quoted(Script("LOOP\nROTATE=90\n").string()) + " --passes 3 --overwrite --out " +
             Quoted(out.string()) + " " + Quoted(pic.string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Reaching the bound is reported on err, yet the exit code stays 0.
  EXPECT_EQ(r.err, pic.string() + ": LOOP ended after 3 passes (--passes N allows more)\n");
  // doc already holds the 90-degree turn from above, so 180 more gives the 270 of three passes.
  doc.Rotate(18000, false);  // 90 + 180: three quarter turns in all
  EXPECT_TRUE(Pixels(out / "pic.bmp").Data == doc.Bitmap().Store().Data);
}

TEST_F(LabCli, BadUsageAndScriptsThatAreNoScripts) {
  const fs::path pic = Picture("pic.bmp", 4, 4);
  // Binary content under a script name, so lab must reject it as not text.
  std::ofstream(dir / "photo.bip", std::ios::binary) << std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
  struct Case {
    std::string args;
    const char* err;
  } cases[] = {
      {"lab", "kelvra-cli lab: no script"},
      {"lab " + Quoted(Script("ROTATE=90").string()), "kelvra-cli lab: no files"},
      {"lab " + Quoted(Script("ROTATE=90").string()) + " --to xyz " + Quoted(pic.string()),
       "kelvra-cli lab: Kelvra writes no \"xyz\" files"},
      {"lab " + Quoted((dir / "photo.bip").string()) + " " + Quoted(pic.string()),
       "kelvra-cli lab: photo.bip is not a text file."},
      {"lab " + Quoted(Script("ROTATE=90").string()) + " --passes 0 " + Quoted(pic.string()),
       "kelvra-cli lab: --passes takes a number from 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = RunCli(c.args);
    // Every case is a usage error, so exit code 2, not the per-file failure code 1.
    EXPECT_EQ(r.exitCode, 2);
    // Only the first line of err is compared, so any text that follows it is left free.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err);
  }
}

}  // namespace
}  // namespace kelvra
