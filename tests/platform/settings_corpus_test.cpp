// Replays the settings fuzzer's corpus: every file parses, and what is written
// back parses to the same values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "settings_entry.h"

namespace kelvra {
namespace {

TEST(SettingsCorpus, EveryFileSurvivesTheRoundTrip) {
  int files = 0;
  // The KELVRA_SETTINGS_CORPUS macro names the corpus folder, and each entry in it is read as raw
  // bytes.
  for (const auto& entry : std::filesystem::directory_iterator(KELVRA_SETTINGS_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::SettingsRoundTrip(bytes.data(), bytes.size())) << entry.path().filename();
    ++files;
  }
  // Requiring at least three files stops an empty or wrong folder from passing with nothing
  // checked.
  EXPECT_GE(files, 3);
}

TEST(SettingsCorpus, ValidSeedHoldsItsValues) {
  std::ifstream in(std::string(KELVRA_SETTINGS_CORPUS) + "/valid-basic.reg", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto data = ParseSettingsText(text);
  // Sections are keyed by their backslash path. Each value is a variant, so std::get throws if the
  // parsed type differs from the expected one.
  const auto& key = data.at("Software\\Quintara\\KELVRA");
  EXPECT_EQ(std::get<std::string>(key.at("ExploreDir")), "/home/ann/Pictures");
  EXPECT_EQ(std::get<uint32_t>(key.at("Count")), 42u);
  EXPECT_EQ(std::get<std::vector<uint8_t>>(key.at("VControls8900")), (std::vector<uint8_t>{0xff, 0x00, 0x01}));
}

}  // namespace
}  // namespace kelvra
