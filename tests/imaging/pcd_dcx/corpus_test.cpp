// Replays the Photo CD and DCX fuzzers' corpora through their entry points: nothing may
// crash, seeds named valid-* must open and those named bad-* must not; other files are
// inputs fuzzing kept for the paths they reach, replayed without a verdict.
#include <gtest/gtest.h>

#include <filesystem>

#include "dcx_entry.h"
#include "pcd_entry.h"
#include "platform/atomic_file.h"

namespace kelvra {
namespace {

struct Tally {
  int Valid = 0, Bad = 0;
};

template <typename Entry>
Tally Replay(const char* folder, Entry entry) {
  Tally tally;
  for (const auto& file : std::filesystem::directory_iterator(folder)) {
    if (!file.is_regular_file()) continue;
    const std::vector<uint8_t> bytes = ReadWholeFile(file.path());
    const std::string name = file.path().filename().string();
    SCOPED_TRACE(name);
    const bool opened = entry(bytes.data(), bytes.size());
    if (name.rfind("valid-", 0) == 0) {
      EXPECT_TRUE(opened);
      ++tally.Valid;
    } else if (name.rfind("bad-", 0) == 0) {
      EXPECT_FALSE(opened);
      ++tally.Bad;
    }
  }
  return tally;
}

TEST(PcdCorpus, EveryFileIsHandledAndValidSeedsLoad) {
  const Tally t = Replay(KELVRA_PCD_CORPUS, fuzz::PcdEntry);
  EXPECT_GE(t.Valid, 2);
  EXPECT_GE(t.Bad, 3);
}

TEST(DcxCorpus, EveryFileIsHandledAndValidSeedsOpen) {
  const Tally t = Replay(KELVRA_DCX_CORPUS, fuzz::DcxEntry);
  EXPECT_GE(t.Valid, 2);
  EXPECT_GE(t.Bad, 3);
}

}  // namespace
}  // namespace kelvra
