// Replays the cache file fuzzer's corpus through its entry point.
#include <gtest/gtest.h>

#include "support/corpus_replay.h"
#include "thumb_cache_entry.h"

TEST(ThumbCacheCorpus, SeedsReadAsNamed) {
  const auto tally = kelvra::test::ReplayCorpus(KELVRA_THUMB_CORPUS, kelvra::fuzz::ThumbFileEntry);
  EXPECT_GE(tally.Valid, 1);
  EXPECT_GE(tally.Bad, 3);
}
