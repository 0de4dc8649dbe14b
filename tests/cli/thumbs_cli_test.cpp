/*
 * Runs the command-line thumbs command on temporary folders and checks its exit code, its summary
 * line, its error output and the thumbnail cache under KELVRA_HOME. One test makes thumbnails,
 * reads them back from the cache on a second run, then forces them again with --redo. Another
 * shows that one unreadable JPEG fails the run, and the last lists argument errors.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "cli_run.h"
#include "explorer/thumb_test_support.h"

namespace fs = std::filesystem;
using namespace kelvra::test;

namespace {

// Walks the whole tree because records may sit in subfolders; files named _.rec are not counted.
size_t RecFiles(const fs::path& root) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.path().extension() == ".rec" && e.path().filename() != "_.rec") ++n;
  return n;
}

}  // namespace

TEST(CliThumbs, SecondRunFindsEverythingInTheCache) {
  const fs::path dir = MakeTestDir("cli-thumbs");
  for (int i = 0; i < 5; ++i) WriteAged(dir / ("p" + std::to_string(i) + ".jpg"), JpegBytes(500, 300 + i));
  WriteAged(dir / "readme.txt", std::vector<uint8_t>{'x'});
  const fs::path root = fs::path(std::getenv("KELVRA_HOME")) / "thumbs";

  RunResult r = RunCli("thumbs --threads 3 " + Quoted(dir.string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(dir.string() + ": 6 files, 6 made, 0 from cache, 0 failed, 0 too large, "), std::string::npos)
      << r.out;
  EXPECT_EQ(RecFiles(root), 5u);  // the text file's icon is shared per extension
  EXPECT_TRUE(fs::exists(root / "TXT"));

  // --threads 0 is accepted here, unlike 9 in BadUsage; all six files, the text file included,
  // must now come from the cache.
  r = RunCli("thumbs --threads 0 " + Quoted(dir.string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(": 6 files, 0 made, 6 from cache, 0 failed"), std::string::npos) << r.out;

  r = RunCli("thumbs --redo " + Quoted(dir.string()));
  EXPECT_NE(r.out.find(": 6 files, 6 made, 0 from cache"), std::string::npos) << r.out;
}

TEST(CliThumbs, CorruptJpegFailsTheRun) {
  const fs::path dir = MakeTestDir("cli-thumbs-bad");
  WriteAged(dir / "good.jpg", JpegBytes(64, 48));
  // 2000 bytes of 0x42 are not a JPEG, so only this file fails, and that alone makes the exit code
  // 1.
  WriteAged(dir / "bad.jpg", std::vector<uint8_t>(2000, 0x42));
  const RunResult r = RunCli("thumbs " + Quoted(dir.string()));
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.out.find(": 2 files, 1 made, 0 from cache, 1 failed"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("bad.jpg: thumbnail failed"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("good.jpg"), std::string::npos) << r.err;
}

TEST(CliThumbs, BadUsage) {
  const fs::path dir = MakeTestDir("cli-thumbs-usage");
  for (const std::string& args : std::vector<std::string>{"thumbs", "thumbs --threads", "thumbs --threads x " + dir.string(),
                                 "thumbs --threads 9 " + dir.string(), "thumbs --fast " + dir.string()}) {
    EXPECT_EQ(RunCli(args).exitCode, 2) << args;
  }
  // A folder that does not exist counts as a failed run (1), not as a usage error (2).
  EXPECT_EQ(RunCli("thumbs " + (dir / "missing").string()).exitCode, 1);
}
