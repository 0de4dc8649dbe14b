/*
 * Tests the window-free start-up and shut-down helpers. ParseCommandLine turns program parameters
 * into the file to open, the further files, its extension and two flags: a JPEG was given, or an
 * open is pending. WelcomeText builds the first-run message, RunFilesToDelete lists a run's files,
 * and the slide delay goes through StoredSlideDelay and the TVControls8900 record's Serialize and
 * Deserialize. Files are created in per-test directories. A probe callback passed to
 * ParseCommandLine decides whether a JPEG counts as readable.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

TEST(CommandLine, NoParametersOrMissingFileMeansNoFile) {
  // Counts probe calls, so the test can show the probe is never reached when no file exists.
  int probes = 0;
  auto probe = [&](const std::string&) { ++probes; return true; };
  for (const auto& params : {std::vector<std::string>{}, std::vector<std::string>{"/no/such/file.jpg"}}) {
    const auto s = ParseCommandLine(params, probe);
    // "*" is the value that means no file was given.
    EXPECT_EQ(s.CmdLineFile, "*");
    EXPECT_FALSE(s.JpegGiven);
    EXPECT_FALSE(s.OpenPending);
  }
  EXPECT_EQ(probes, 0);
}

// A name split on spaces is put back together. Ext comes back upper-cased with its dot. A JPEG
// that passes the probe sets JpegGiven, another existing picture sets OpenPending, and a JPEG that
// fails the probe sets neither.
TEST(CommandLine, PartsAreRejoinedAndClassifiedByExtension) {
  const auto dir = test::MakeTestDir("cmdline");
  for (const char* name : {"my holiday photo.JPG", "scan page.tif", "broken.jpeg"})
    std::ofstream(dir / name) << "x";
  struct Case { std::vector<std::string> params; std::string ext; bool jpeg; bool pending; };
  const Case cases[] = {
      {{(dir / "my").string(), "holiday", "photo.JPG"}, ".JPG", true, false},
      {{(dir / "scan").string(), "page.tif"}, ".TIF", false, true},
      {{(dir / "broken.jpeg").string()}, ".JPEG", false, false},  // probe fails
  };
  for (const auto& c : cases) {
    // The probe fails only for names containing "broken".
    auto probe = [](const std::string& f) { return f.find("broken") == std::string::npos; };
    const auto s = ParseCommandLine(c.params, probe);
    std::string joined;
    // Builds the expected name by joining the parts with single spaces.
    for (const auto& p : c.params) joined += (joined.empty() ? "" : " ") + p;
    EXPECT_EQ(s.CmdLineFile, joined);
    EXPECT_EQ(s.Ext, c.ext);
    EXPECT_EQ(s.JpegGiven, c.jpeg) << joined;
    EXPECT_EQ(s.OpenPending, c.pending) << joined;
  }
}

TEST(CommandLine, SeveralFilesOpenTheFirstAndBookmarkTheRestInOrder) {
  const auto dir = test::MakeTestDir("cmdline-several");
  // Both "my" and "my holiday.jpg" exist, so the last case can show which one wins.
  for (const char* name : {"a.jpg", "b.tif", "c.png", "my", "my holiday.jpg"}) std::ofstream(dir / name) << "x";
  const auto f = [&](const char* name) { return (dir / name).string(); };
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::string first;
    std::vector<std::string> more;
    bool jpeg;
    bool pending;
  };
  // The flags follow whichever file becomes CmdLineFile. In "missing ones left out", b.tif comes
  // first and sets OpenPending; in "three files", a.jpg sets JpegGiven.
  const Case cases[] = {
      {"three files", {f("a.jpg"), f("b.tif"), f("c.png")}, f("a.jpg"), {f("b.tif"), f("c.png")}, true, false},
      {"order kept", {f("c.png"), f("a.jpg")}, f("c.png"), {f("a.jpg")}, false, true},
      {"missing ones left out", {f("gone.jpg"), f("b.tif"), f("gone.png"), f("c.png")}, f("b.tif"), {f("c.png")},
       false, true},
      {"none exists", {f("gone.jpg"), f("gone.png")}, "*", {}, false, false},
      // The whole name wins over its parts, even when a part names a file too.
      {"one name in parts", {f("my"), "holiday.jpg"}, f("my holiday.jpg"), {}, true, false},
  };
  for (const auto& c : cases) {
    // The probe always passes, so only the first file's extension decides the flags.
    const auto s = ParseCommandLine(c.params, [](const std::string&) { return true; });
    EXPECT_EQ(s.CmdLineFile, c.first) << c.name;
    EXPECT_EQ(s.MoreFiles, c.more) << c.name;
    EXPECT_EQ(s.JpegGiven, c.jpeg) << c.name;
    EXPECT_EQ(s.OpenPending, c.pending) << c.name;
  }
}

TEST(CommandLine, RelativeNamesBecomeAbsolute) {
  const auto dir = test::MakeTestDir("cmdline-relative");
  for (const char* name : {"a.jpg", "b.jpg"}) std::ofstream(dir / name) << "x";
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  // With no probe, JpegGiven stays false even for a .jpg file.
  const auto s = ParseCommandLine({"a.jpg", "./b.jpg"}, nullptr);
  std::filesystem::current_path(cwd);
  EXPECT_EQ(s.CmdLineFile, (dir / "a.jpg").string());
  // "./b.jpg" comes back absolute and without its "." segment.
  EXPECT_EQ(s.MoreFiles, std::vector<std::string>{(dir / "b.jpg").string()});
  EXPECT_FALSE(s.JpegGiven);  // no probe given
}

TEST(FirstRun, WelcomeTextNamesTheThumbnailFolder) {
  // The folder passed in appears on its own line, between blank lines, after the colon.
  EXPECT_EQ(WelcomeText("/home/ann/.cache/kelvra/thumbs"),
            "This is the default setup with TWO main windows. Double-click a fil\n"
            "in right window (Explorer) to view an image in left window (Viewer).\n\n"
            "To resize thumbnails in \"Explorer\" window, set Thumbnail slider to\n"
            "desired position. For fastest thumbnail creation, exclude this folder\n"
            "from automatic (e.g., \"Auto Protect\") anti-virus scanning:\n\n"
            "/home/ann/.cache/kelvra/thumbs\n\n"
            "Select Tools | Cache | Change to specify an different thumbnail folder.\n"
            "For other options, select View | Options or press [alt-O].");
}

TEST(ShutDown, RunFilesCarryTheRunTag) {
  // The vector is compared in order. The run tag is appended to a name in the program folder, and
  // it forms the base name of each data-folder file.
  const auto files = RunFilesToDelete("/p", "/p/data", "_0A1B2C3D1234");
  EXPECT_EQ(files, (std::vector<std::string>{"/p/Kelvra 8.9_0A1B2C3D1234.avc", "/p/data/_0A1B2C3D1234._d_",
                                             "/p/data/_0A1B2C3D1234._v_", "/p/data/_0A1B2C3D1234._n_",
                                             "/p/data/_0A1B2C3D1234._r_", "/p/data/_0A1B2C3D1234._c_",
                                             "/p/data/_0A1B2C3D1234.vop", "/p/data/_0A1B2C3D1234.dir"}));
}

TEST(SlideDelay, WhatIsSetSurvivesTheRestart) {
  // The delay at exit, written, then read back at the next start.
  struct Case {
    int set;
    int afterRestart;
  };
  const Case cases[] = {
      {0, 0},         {500, 500},  {4000, 4000}, {4001, 4001}, {9000, 9000}, {kMaxSlideDelay, kMaxSlideDelay},
      {kMaxSlideDelay + 1, 500},  // never from the options: the exit's fallback
      {-1, 500},
  };
  for (const Case& c : cases) {
    TVControls8900 out;
    // StoredSlideDelay applies the exit-time rule before the record is serialized.
    out.SlideDelay = StoredSlideDelay(c.set);
    const auto bytes = out.Serialize();
    const auto back = TVControls8900::Deserialize(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->SlideDelay, c.afterRestart) << c.set;
  }
  // A record written elsewhere with a longer delay is mended on reading.
  TVControls8900 foreign;
  foreign.SlideDelay = 70000;
  // 70000 is written without going through StoredSlideDelay and reads back as 1000, so Deserialize
  // enforces a limit of its own.
  EXPECT_EQ(TVControls8900::Deserialize(foreign.Serialize())->SlideDelay, 1000);
}

}  // namespace
}  // namespace kelvra
