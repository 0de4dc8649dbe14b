// Replays the fuzzer's corpus through its entry point: nothing may crash, and
// the seeds named valid-* must open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "imglib_open_entry.h"

namespace kelvra {
namespace {

TEST(ImglibOpenCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  namespace fs = std::filesystem;
  int files = 0, valid = 0;
  for (const auto& entry : fs::directory_iterator(KELVRA_IMGLIB_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const bool opened = fuzz::ImglibOpenEntry(bytes.data(), bytes.size());
    if (name.rfind("valid-", 0) == 0) {
      EXPECT_TRUE(opened);
      ++valid;
    } else if (name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(opened);
    }
    ++files;
  }
  EXPECT_GE(valid, 5);
  EXPECT_GT(files, valid);
}

}  // namespace
}  // namespace kelvra
