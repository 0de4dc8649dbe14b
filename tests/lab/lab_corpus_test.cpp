// Replays the Lab fuzzer's corpus through its checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lab_entry.h"

namespace kelvra {
namespace {

TEST(LabCorpus, EveryScriptKeepsTheParsersPromises) {
  int files = 0;
  // Each file in the KELVRA_LAB_CORPUS directory is read whole and must satisfy LabScriptHolds.
  // The count keeps an empty or wrong directory from passing.
  for (const auto& entry : std::filesystem::directory_iterator(KELVRA_LAB_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(fuzz::LabScriptHolds(bytes.data(), bytes.size())) << entry.path().filename();
    ++files;
  }
  EXPECT_GE(files, 4);
}

}  // namespace
}  // namespace kelvra
