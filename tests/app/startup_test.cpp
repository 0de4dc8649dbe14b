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

TEST(SlideDelay, StoredAtExit) {
  EXPECT_EQ(StoredSlideDelay(9000), 500);
  EXPECT_EQ(StoredSlideDelay(4001), 500);
  EXPECT_EQ(StoredSlideDelay(4000), 4000);
  EXPECT_EQ(StoredSlideDelay(500), 500);
}

}  // namespace
}  // namespace kelvra
