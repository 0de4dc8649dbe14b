/*
 * Tests the memory and file streams. TMemoryStream runs over owned or viewed bytes: Read returns
 * short counts, while ReadExact and WriteExact throw EStreamError. TFileStream reads files in
 * place through a buffer, and in fmCreate mode it writes only on Commit. Each test moves a stream
 * through calls that change its position, then checks position, size and bytes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "imaging/stream.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// Reads the whole file in binary mode into a string, so a target's contents can be checked after a
// create-mode stream is gone.
std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MemoryStream, ShortReadsAtTheEndAndExactReadsThrow) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3, 4, 5});
  uint8_t buf[8] = {};
  // Five bytes: the first read takes 3. The second asks for 8, but only bytes 4 and 5 remain, so
  // it returns 2 and buf[1] holds 5. A third read at the end returns 0 rather than throwing.
  EXPECT_EQ(s.Read(buf, 3), 3u);
  EXPECT_EQ(s.Read(buf, 8), 2u);
  EXPECT_EQ(buf[1], 5);
  EXPECT_EQ(s.Read(buf, 8), 0u);
  s.SetPosition(4);
  // From position 4 only one byte is left, so ReadExact of 2 must throw; reaching FAIL() means it
  // did not.
  try {
    s.ReadExact(buf, 2);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  // soEnd counts from the size 5, so -2 gives 3; then +1 from the current position gives 4.
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3u);
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 4u);
  // Targets before zero are refused, including the extreme offset INT64_MIN from the end.
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  EXPECT_THROW(s.Seek(INT64_MIN, TSeekOrigin::soEnd), EStreamError);
  EXPECT_EQ(s.Position(), 4u) << "a refused seek leaves the position";
}

TEST(MemoryStream, WritesGrowAndGapsReadAsZeros) {
  // Writes 9,9 at 0..1, skips two bytes to position 4 and writes 7, so the size is 5. The skipped
  // bytes 2 and 3 read back as zero, and overwriting position 1 with 8 keeps the size.
  TMemoryStream s;
  s.WriteExact(std::vector<uint8_t>{9, 9});
  s.Seek(2, TSeekOrigin::soCurrent);
  s.WriteExact(std::vector<uint8_t>{7});
  EXPECT_EQ(s.Size(), 5u);
  s.SetPosition(1);
  s.WriteExact(std::vector<uint8_t>{8});
  EXPECT_EQ(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().end()), (std::vector<uint8_t>{9, 8, 0, 0, 7}));
  // TakeBytes hands out all 5 bytes and leaves the stream empty.
  EXPECT_EQ(s.TakeBytes().size(), 5u);
  EXPECT_EQ(s.Size(), 0u);

  // At kMaxSize, Write returns 0 instead of growing past the cap.
  s.SetPosition(TMemoryStream::kMaxSize);
  EXPECT_EQ(s.Write("x", 1), 0u) << "beyond the cap nothing is written";
}

TEST(MemoryStream, ViewIsReadOnly) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  // View shares the caller's vector, since Bytes() points at the same data, so bytes must outlive
  // v. Writes are refused: Write returns 0 and WriteExact throws. Reads still work.
  TMemoryStream v = TMemoryStream::View(bytes);
  EXPECT_EQ(v.Bytes().data(), bytes.data());
  EXPECT_EQ(v.Write("ab", 2), 0u);
  try {
    v.WriteExact("ab", 2);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  uint8_t b = 0;
  v.SetPosition(2);
  v.ReadExact(&b, 1);
  EXPECT_EQ(b, 3);
}

TEST(FileStream, ReadsAFileInPlace) {
  const auto dir = test::MakeTestDir("file_stream_read");
  // "hello world" is 11 bytes. Five back from the end is 6, the start of "world". The read asks
  // for 16 and gets 5, and the zeroed buf keeps it terminated.
  std::ofstream(dir / "f.bin", std::ios::binary) << "hello world";
  TFileStream f(dir / "f.bin", TFileMode::fmOpenRead);
  EXPECT_EQ(f.Size(), 11u);
  EXPECT_EQ(f.Seek(-5, TSeekOrigin::soEnd), 6u);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  // A read-mode file stream returns 0 for writes and rejects a seek before the start (-20 from
  // 11). Opening a missing file throws.
  EXPECT_EQ(f.Write("x", 1), 0u);
  EXPECT_THROW(f.Seek(-20, TSeekOrigin::soEnd), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing", TFileMode::fmOpenRead), EStreamError);
}

// Reads of every size and seeks from every origin give the file's bytes at the right
// positions, whether they are served from the stream's buffer or straight from the file.
TEST(FileStream, BufferedReadsAndSeeksKeepTheirPlace) {
  const auto dir = test::MakeTestDir("file-stream-buffer");
  // The i/251 term breaks the 256-byte period of i*7, so a read served from a wrong offset shows
  // up as a mismatch.
  std::vector<uint8_t> bytes(300000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 251);
  {
    std::ofstream out(dir / "b.bin", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  TFileStream f(dir / "b.bin", TFileMode::fmOpenRead);
  // Steps run in order, each seek relative to where the previous read stopped. For example, the
  // 3-byte read ends at 70024, and -10 from current gives 70014. Small reads are mixed with reads
  // of 65536 bytes and more, and with backward, absolute and end-relative seeks.
  struct Step {
    int64_t seek;        // applied before the read
    TSeekOrigin origin;
    size_t read;
    uint64_t at;         // where the read starts
  } steps[] = {
      {0, TSeekOrigin::soCurrent, 8, 0},        {0, TSeekOrigin::soCurrent, 13, 8},
      {0, TSeekOrigin::soCurrent, 70000, 21},   {0, TSeekOrigin::soCurrent, 3, 70021},
      {-10, TSeekOrigin::soCurrent, 20, 70014}, {1000, TSeekOrigin::soBeginning, 1, 1000},
      {-5, TSeekOrigin::soEnd, 5, 299995},      {200000, TSeekOrigin::soBeginning, 65536, 200000},
      {0, TSeekOrigin::soCurrent, 30000, 265536},
  };
  for (const Step& step : steps) {
    // Traces each step by its start offset, so a failure names the step.
    SCOPED_TRACE(step.at);
    f.Seek(step.seek, step.origin);
    EXPECT_EQ(f.Position(), step.at);
    std::vector<uint8_t> got(step.read);
    ASSERT_EQ(f.Read(got.data(), got.size()), step.read);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + static_cast<long>(step.at)));
    EXPECT_EQ(f.Position(), step.at + step.read);
  }
  // At the end a read comes back short.
  f.Seek(-3, TSeekOrigin::soEnd);
  uint8_t tail[10] = {};
  EXPECT_EQ(f.Read(tail, sizeof tail), 3u);
  EXPECT_EQ(tail[2], bytes.back());
}

TEST(FileStream, CreateWritesOnlyOnCommit) {
  const auto dir = test::MakeTestDir("file_stream_create");
  const auto target = dir / "out.bin";
  // The target already holds "old"; a create-mode stream destroyed without Commit must leave it
  // untouched.
  std::ofstream(target, std::ios::binary) << "old";
  {
    TFileStream f(target, TFileMode::fmCreate);
    f.WriteExact("new data", 8);
  }
  EXPECT_EQ(Slurp(target), "old") << "no commit, no change";
  {
    TFileStream f(target, TFileMode::fmCreate);
    f.WriteExact("new data", 8);
    // Rewriting the first byte before Commit shows that later overwrites reach the file too.
    f.SetPosition(0);
    f.WriteExact("N", 1);
    f.Commit();
  }
  EXPECT_EQ(Slurp(target), "New data");
  // A single directory entry means the committed write left no other file beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
}  // namespace kelvra
