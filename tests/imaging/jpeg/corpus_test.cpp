// Replays the JPEG decoder fuzzer's corpus through its entry point: nothing may crash,
// seeds named valid-* decode, seeds named cut-* (data ending early) decode damaged and
// seeds named bad-* do not decode.
#include <gtest/gtest.h>

#include <filesystem>

#include "jpeg_decode_entry.h"
#include "platform/atomic_file.h"

namespace kelvra {
namespace {

TEST(JpegDecodeCorpus, EveryFileIsHandledAndValidSeedsDecode) {
  int files = 0, valid = 0, cut = 0, bad = 0;
  for (const auto& entry : std::filesystem::directory_iterator(KELVRA_JPEG_CORPUS)) {
    if (!entry.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = ReadWholeFile(entry.path());
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    using enum fuzz::TJpegEntryResult;
    const fuzz::TJpegEntryResult result = fuzz::JpegDecodeEntry(bytes.data(), bytes.size());
    if (name.rfind("valid-", 0) == 0) {
      EXPECT_EQ(result, Decoded);
      ++valid;
    } else if (name.rfind("cut-", 0) == 0) {
      EXPECT_EQ(result, Damaged);
      ++cut;
    } else if (name.rfind("bad-", 0) == 0) {
      EXPECT_EQ(result, Failed);
      ++bad;
    }
    ++files;
  }
  EXPECT_GE(valid, 4);
  EXPECT_GE(cut, 2);
  EXPECT_GE(bad, 3);
}

}  // namespace
}  // namespace kelvra
