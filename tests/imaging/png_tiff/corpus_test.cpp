// Replays the PNG and TIFF fuzzers' corpora through their entry points: nothing may
// crash, the seeds named valid-* must open and those named bad-* must not; found-* are
// inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "png_entry.h"
#include "tiff_entry.h"

namespace kelvra {
namespace {

struct Corpus {
  const char* folder;
  bool (*entry)(const uint8_t*, size_t);
  int minValid;
};

TEST(PngTiffCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  namespace fs = std::filesystem;
  for (const Corpus& corpus : {Corpus{KELVRA_PNG_CORPUS, fuzz::PngEntry, 15}, Corpus{KELVRA_TIFF_CORPUS, fuzz::TiffEntry, 16}}) {
    SCOPED_TRACE(corpus.folder);
    int valid = 0, bad = 0;
    for (const auto& entry : fs::directory_iterator(corpus.folder)) {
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
    EXPECT_GE(bad, 4);
  }
}

}  // namespace
}  // namespace kelvra
