// Replays the PNG and TIFF fuzzers' corpora through their entry points: nothing may
// crash, the seeds named valid-* must open and those named bad-* must not; found-* are
// inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/corpus_replay.h"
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
  for (const Corpus& corpus : {Corpus{KELVRA_PNG_CORPUS, fuzz::PngEntry, 15}, Corpus{KELVRA_TIFF_CORPUS, fuzz::TiffEntry, 16}}) {
    SCOPED_TRACE(corpus.folder);
    const test::TCorpusTally tally = test::ReplayCorpus(corpus.folder, corpus.entry);
    EXPECT_GE(tally.Valid, corpus.minValid);
    EXPECT_GE(tally.Bad, 4);
  }
}

}  // namespace
}  // namespace kelvra
