#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

TEST(CommandLine, NoParametersOrMissingFileMeansNoFile) {
  int probes = 0;
  auto probe = [&](const std::string&) { ++probes; return true; };
  for (const auto& params : {std::vector<std::string>{}, std::vector<std::string>{"/no/such/file.jpg"}}) {
    const auto s = ParseCommandLine(params, probe);
    EXPECT_EQ(s.CmdLineFile, "*");
    EXPECT_FALSE(s.JpegGiven);
    EXPECT_FALSE(s.OpenPending);
  }
  EXPECT_EQ(probes, 0);
}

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
    auto probe = [](const std::string& f) { return f.find("broken") == std::string::npos; };
    const auto s = ParseCommandLine(c.params, probe);
    std::string joined;
    for (const auto& p : c.params) joined += (joined.empty() ? "" : " ") + p;
    EXPECT_EQ(s.CmdLineFile, joined);
    EXPECT_EQ(s.Ext, c.ext);
    EXPECT_EQ(s.JpegGiven, c.jpeg) << joined;
    EXPECT_EQ(s.OpenPending, c.pending) << joined;
  }
}

TEST(WindowPlacement, RestoredBounds) {
  struct Case { TWindowBounds saved; bool autoSize, autoCenter; TWindowBounds expected; };
  const Case cases[] = {
      {{100, 50, 900, 650}, false, false, {100, 50, 900, 650}},     // fits: as saved
      {{-200, 10, 600, 610}, false, false, {0, 10, 800, 610}},      // off-screen left keeps width
      {{1500, 900, 2300, 1500}, false, false, {1120, 480, 1920, 1080}},  // pulled back inside
      {{0, 0, 4000, 3000}, false, false, {0, 0, 1920, 1080}},      // limited to the screen
      {{10, 10, 50, 40}, false, false, {300, 200, 1260, 740}},     // too small: half screen here
      {{10, 10, 50, 40}, false, true, {480, 270, 1440, 810}},      // ... centred
      {{10, 10, 50, 40}, true, false, {300, 200, 1260, 740}},
  };
  for (const auto& c : cases) {
    const auto r = RestoreWindowBounds(c.saved, 1920, 1080, 300, 200, c.autoSize, c.autoCenter);
    EXPECT_EQ(r, c.expected) << c.saved.Left << "," << c.saved.Top << " " << c.saved.Right << "," << c.saved.Bottom;
  }
  // Half a screen that would stick out is shifted back when the window follows the picture.
  EXPECT_EQ(RestoreWindowBounds({0, 0, 40, 30}, 1920, 1080, 1500, 900, true, false),
            (TWindowBounds{960, 540, 1920, 1080}));
}

TEST(SlideDelay, StoredAtExit) {
  EXPECT_EQ(StoredSlideDelay(9000), 500);
  EXPECT_EQ(StoredSlideDelay(4001), 500);
  EXPECT_EQ(StoredSlideDelay(4000), 4000);
  EXPECT_EQ(StoredSlideDelay(500), 500);
}

}  // namespace
}  // namespace kelvra
