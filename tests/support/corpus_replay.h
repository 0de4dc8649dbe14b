// Replays a fuzzer's corpus through its entry point: nothing may crash, seeds named
// valid-* must open and those named bad-* must not; other files are inputs fuzzing kept
// for the paths they reach, replayed without a verdict.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/atomic_file.h"

namespace kelvra::test {

struct TCorpusTally {
  int Valid = 0, Bad = 0;
};

template <typename Entry>
TCorpusTally ReplayCorpus(const std::filesystem::path& folder, Entry entry) {
  TCorpusTally tally;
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

}  // namespace kelvra::test
