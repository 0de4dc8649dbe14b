// Replays the fuzzers' corpora of the codec readers through their entry points:
// nothing may crash, the seeds named valid-* must open and those named bad-* must not;
// found-* are the inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/corpus_replay.h"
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
    const test::TCorpusTally tally = test::ReplayCorpus(fs::path(KELVRA_FUZZ_CORPORA) / corpus.folder, corpus.entry);
    EXPECT_GE(tally.Valid, corpus.minValid);
    EXPECT_GE(tally.Bad, corpus.minBad);
  }
}

}  // namespace
}  // namespace kelvra
