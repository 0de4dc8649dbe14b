// Replays the fuzzers' corpora of the codec readers through their entry points:
// nothing may crash, the seeds named valid-* must open and those named bad-* must not;
// found-* are the inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "codecs_entry.h"
#include "gif_entry.h"
#include "icon_entry.h"
#include "psd_entry.h"

namespace kelvra {
namespace {

TEST(CodecsCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  namespace fs = std::filesystem;
  const struct {
    const char* folder;
    bool (*entry)(const uint8_t*, size_t);
    int minValid, minBad;
  } corpora[] = {
      {"codecs", fuzz::CodecsEntry, 10, 5},
      {"gif", fuzz::GifEntry, 5, 3},
      {"psd", fuzz::PsdEntry, 5, 3},
      {"icon", fuzz::IconEntry, 5, 3},
  };
  for (const auto& corpus : corpora) {
    SCOPED_TRACE(corpus.folder);
    int valid = 0, bad = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(KELVRA_FUZZ_CORPORA) / corpus.folder)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string name = entry.path().filename().string();
      SCOPED_TRACE(name);
      const bool opened = corpus.entry(bytes.data(), bytes.size());
      if (name.rfind("valid-", 0) == 0) {
        EXPECT_TRUE(opened);
        ++valid;
      } else if (name.rfind("bad-", 0) == 0) {
        EXPECT_FALSE(opened);
        ++bad;
      }
    }
    EXPECT_GE(valid, corpus.minValid);
    EXPECT_GE(bad, corpus.minBad);
  }
}

}  // namespace
}  // namespace kelvra
