#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "imaging/stream.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

TEST(MemoryStream, ShortReadsAtTheEndAndExactReadsThrow) {
  TMemoryStream s(std::vector<uint8_t>{1, 2, 3, 4, 5});
  uint8_t buf[8] = {};
  EXPECT_EQ(s.Read(buf, 3), 3u);
  EXPECT_EQ(s.Read(buf, 8), 2u);
  EXPECT_EQ(buf[1], 5);
  EXPECT_EQ(s.Read(buf, 8), 0u);
  s.SetPosition(4);
  try {
    s.ReadExact(buf, 2);
    FAIL();
  } catch (const EStreamError& e) {
    EXPECT_STREQ(e.what(), "Stream read error");
  }
  EXPECT_EQ(s.Seek(-2, TSeekOrigin::soEnd), 3u);
  EXPECT_EQ(s.Seek(1, TSeekOrigin::soCurrent), 4u);
  EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
  EXPECT_THROW(s.Seek(INT64_MIN, TSeekOrigin::soEnd), EStreamError);
  EXPECT_EQ(s.Position(), 4u) << "a refused seek leaves the position";
}

TEST(MemoryStream, WritesGrowAndGapsReadAsZeros) {
  TMemoryStream s;
  s.WriteExact(std::vector<uint8_t>{9, 9});
  s.Seek(2, TSeekOrigin::soCurrent);
  s.WriteExact(std::vector<uint8_t>{7});
  EXPECT_EQ(s.Size(), 5u);
  s.SetPosition(1);
  s.WriteExact(std::vector<uint8_t>{8});
  EXPECT_EQ(std::vector<uint8_t>(s.Bytes().begin(), s.Bytes().end()), (std::vector<uint8_t>{9, 8, 0, 0, 7}));
  EXPECT_EQ(s.TakeBytes().size(), 5u);
  EXPECT_EQ(s.Size(), 0u);

  s.SetPosition(TMemoryStream::kMaxSize);
  EXPECT_EQ(s.Write("x", 1), 0u) << "beyond the cap nothing is written";
}

TEST(MemoryStream, ViewIsReadOnly) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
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
  std::ofstream(dir / "f.bin", std::ios::binary) << "hello world";
  TFileStream f(dir / "f.bin", TFileMode::fmOpenRead);
  EXPECT_EQ(f.Size(), 11u);
  EXPECT_EQ(f.Seek(-5, TSeekOrigin::soEnd), 6u);
  char buf[16] = {};
  EXPECT_EQ(f.Read(buf, sizeof buf), 5u);
  EXPECT_STREQ(buf, "world");
  EXPECT_EQ(f.Write("x", 1), 0u);
  EXPECT_THROW(f.Seek(-20, TSeekOrigin::soEnd), EStreamError);
  EXPECT_THROW(TFileStream(dir / "missing", TFileMode::fmOpenRead), EStreamError);
}

TEST(FileStream, CreateWritesOnlyOnCommit) {
  const auto dir = test::MakeTestDir("file_stream_create");
  const auto target = dir / "out.bin";
  std::ofstream(target, std::ios::binary) << "old";
  {
    TFileStream f(target, TFileMode::fmCreate);
    f.WriteExact("new data", 8);
  }
  EXPECT_EQ(Slurp(target), "old") << "no commit, no change";
  {
    TFileStream f(target, TFileMode::fmCreate);
    f.WriteExact("new data", 8);
    f.SetPosition(0);
    f.WriteExact("N", 1);
    f.Commit();
  }
  EXPECT_EQ(Slurp(target), "New data");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

}  // namespace
}  // namespace kelvra
