// Replays the JPEG text fuzzer's corpus: nothing may crash or hang, seeds named valid-*
// are read and those named bad-* are refused as bad markers.
#include <gtest/gtest.h>

#include "exif_entry.h"
#include "support/corpus_replay.h"

namespace kelvra {
namespace {

TEST(ExifCorpus, EveryFileIsHandled) {
  const test::TCorpusTally tally = test::ReplayCorpus(KELVRA_EXIF_CORPUS, fuzz::ExifTextsRead);
  EXPECT_GE(tally.Valid, 3);
  EXPECT_GE(tally.Bad, 3);
}

}  // namespace
}  // namespace kelvra
