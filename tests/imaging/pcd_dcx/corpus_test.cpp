// Replays the Photo CD and DCX fuzzers' corpora through their entry points: nothing may
// crash, seeds named valid-* must open and those named bad-* must not; other files are
// inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "dcx_entry.h"
#include "pcd_entry.h"
#include "support/corpus_replay.h"

namespace kelvra {
namespace {

TEST(PcdCorpus, EveryFileIsHandledAndValidSeedsLoad) {
  const test::TCorpusTally t = test::ReplayCorpus(KELVRA_PCD_CORPUS, fuzz::PcdEntry);
  EXPECT_GE(t.Valid, 2);
  EXPECT_GE(t.Bad, 3);
}

TEST(DcxCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  const test::TCorpusTally t = test::ReplayCorpus(KELVRA_DCX_CORPUS, fuzz::DcxEntry);
  EXPECT_GE(t.Valid, 2);
  EXPECT_GE(t.Bad, 3);
}

}  // namespace
}  // namespace kelvra
