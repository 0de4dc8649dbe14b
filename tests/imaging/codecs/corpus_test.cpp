// Replays the codec fuzzer's corpus through its entry point: nothing may crash, the
// seeds named valid-* must open and those named bad-* must not; found-* are the inputs
// fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "codecs_entry.h"

namespace kelvra {
namespace {

TEST(CodecsCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  namespace fs = std::filesystem;
  int files = 0, valid = 0, bad = 0;
  for (const auto& entry : fs::directory_iterator(KELVRA_CODECS_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    const bool opened = fuzz::CodecsEntry(bytes.data(), bytes.size());
    if (name.rfind("valid-", 0) == 0) {
      EXPECT_TRUE(opened);
      ++valid;
    } else if (name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(opened);
      ++bad;
    }
    ++files;
  }
  EXPECT_GE(valid, 10);
  EXPECT_GE(bad, 5);
}

}  // namespace
}  // namespace kelvra
