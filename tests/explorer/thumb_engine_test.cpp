/*
 * Tests the thumbnail engine, which walks a folder listing, makes a thumbnail or icon for each
 * file, and writes the result into the listing's records and into cache files. JPEG files can go
 * to worker threads whose results come back through a TThumbQueueHost. Other files, and anything
 * the workers decline, are made on the owner thread. The Folder helper must be listed before each
 * run, because Start takes the current records and relisting resets their states. RunFolder then
 * drives one whole pass and returns its counts.
 */
#include "explorer/thumb_engine.h"

#include <gtest/gtest.h>

#include "explorer/thumb_maker.h"
#include "explorer/thumb_run.h"
#include "imaging/formats/picture_formats.h"
#include "support/temp_home.h"
#include "thumb_test_support.h"

namespace fs = std::filesystem;
using namespace kelvra;
using kelvra::test::JpegBytes;
using kelvra::test::MakeTestDir;
using kelvra::test::ReadBytes;
using kelvra::test::WriteAged;
using kelvra::test::WriteBytes;

namespace {

// Record and CachePath look a name up in the current listing and unwrap it with value(), so List
// must have run and the name must be present.
struct Folder {
  fs::path Dir;
  TListing Listing;
  TThumbCache Cache;

  Folder(const std::string& name, const fs::path& root) : Dir(MakeTestDir(name)), Cache(root) {}
  void List() {
    Listing = ListFolder(WithSlash(Dir.string()), NowMs());
    Cache.PrepareFolder(Listing.Folder);
  }
  TFileRecord& Record(const std::string& fileName) { return Listing.At(Listing.Find(fileName).value()); }
  fs::path CachePath(const std::string& fileName) { return Cache.ThumbPathFor(Record(fileName)); }
};

// Each call builds a fresh host and engine, so the counts cover this pass alone. multiCoreThreads
// is the option that ThumbWorkerCount turns into a worker count: 0 gives none, 1 gives two, 3
// gives four and 7 gives eight.
TThumbCounts RunFolder(Folder& f, int multiCoreThreads, bool embedded = true) {
  TThumbQueueHost host;
  TThumbEngine engine(host, f.Cache);
  engine.Start(f.Listing, {embedded, multiCoreThreads});
  RunThumbsToEnd(engine, host);
  return engine.Counts();
}

class ThumbEngine : public ::testing::Test {
 protected:
  // Readers are registered before each test so that non-JPEG pictures such as broken.png are tried
  // rather than treated as unknown.
  void SetUp() override { RegisterPictureReaders(); }
};

}  // namespace

TEST_F(ThumbEngine, MakesEveryKindOnceThenFindsThemInTheCache) {
  const fs::path root = MakeTestDir("engine-root");
  Folder f("engine-kinds", root);
  for (int i = 0; i < 5; ++i) WriteAged(f.Dir / ("p" + std::to_string(i) + ".jpg"), JpegBytes(400 + i, 300));
  WriteAged(f.Dir / "grey.jpg", JpegBytes(320, 240, true));
  WriteAged(f.Dir / "a.txt", std::vector<uint8_t>{'a'});
  WriteAged(f.Dir / "b.txt", std::vector<uint8_t>{'b'});
  WriteAged(f.Dir / "broken.png", std::vector<uint8_t>(64, 9));
  fs::create_directory(f.Dir / "sub");
  kelvra::test::Age(f.Dir / "sub");
  f.List();

  // The first loop uses four workers and the second uses only the owner. Before the second loop,
  // this folder's cache files and root/TXT are removed and the folder is relisted, so every
  // thumbnail is made again. Nine files are counted, and the sub folder is not among them.
  for (int threads : {3, 0}) {
    SCOPED_TRACE(threads);
    if (threads == 0) {
      for (const auto& e : fs::directory_iterator(f.Cache.FolderCache())) fs::remove(e.path());
      fs::remove(root / "TXT");
      f.List();
    }
    const TThumbCounts first = RunFolder(f, threads);
    EXPECT_EQ(first.Files, 9u);
    EXPECT_EQ(first.Made, 7u);       // 6 JPEG files and the one TXT icon
    EXPECT_EQ(first.FromCache, 1u);  // the second TXT file shares it
    EXPECT_EQ(first.Failed, 1u);
    EXPECT_EQ(f.Record("grey.jpg").State, rsThumbPresent);
    EXPECT_EQ(f.Record("broken.png").State, rsThumbFailed);
    EXPECT_EQ(f.Record("sub").State, rsFolder);
    EXPECT_EQ(f.Record("p3.jpg").PicWidth, 403);
    EXPECT_EQ(f.Record("p3.jpg").PicHeight, 300);
    EXPECT_TRUE(fs::exists(f.CachePath("grey.jpg")));
    EXPECT_EQ(f.CachePath("a.txt"), f.CachePath("b.txt"));

    // After relisting, all eight good files come from the cache: the six JPEG thumbnails and both
    // TXT files through their shared icon. broken.png fails again.
    f.List();
    const TThumbCounts second = RunFolder(f, threads);
    EXPECT_EQ(second.Made, 0u);
    EXPECT_EQ(second.FromCache, 8u);
    EXPECT_EQ(second.Failed, 1u);
  }
}

TEST_F(ThumbEngine, WorkersDeclineGreyAndTheOwnerMakesIt) {
  Folder f("engine-grey", MakeTestDir("grey-root"));
  for (int i = 0; i < 4; ++i) WriteAged(f.Dir / ("c" + std::to_string(i) + ".jpg"), JpegBytes(200, 150));
  WriteAged(f.Dir / "grey.jpg", JpegBytes(200, 150, true));
  f.List();
  // Option 1 gives two workers. They decline the grey JPEG, so it is made on the owner thread.
  const TThumbCounts c = RunFolder(f, 1);  // two workers
  EXPECT_EQ(c.Made, 5u);
  const TFileRecord& grey = f.Record("grey.jpg");
  EXPECT_EQ(grey.ThreadMark, 8);
  EXPECT_EQ(grey.State, rsThumbPresent);
  // LoadThumbFile fills the record from the cache file's trailer and the bitmap from its picture.
  TFileRecord trailer;
  TBitmap thumb;
  ASSERT_TRUE(LoadThumbFile(trailer, thumb, f.CachePath("grey.jpg")));
  EXPECT_EQ(trailer.FileName(), "grey.jpg");  // made on the owner thread: the whole record
  ASSERT_TRUE(LoadThumbFile(trailer, thumb, f.CachePath("c0.jpg")));
  EXPECT_EQ(trailer.PicWidth, 200);
  EXPECT_EQ(trailer.FileName(), "");  // by a worker: the picture's size only
}

// Widths 900, 937, 974 and 1011 are made first by eight workers and then by the owner alone. Only
// the first kThumbBmpSize bytes are compared, because the trailer after them differs between
// worker and owner.
TEST_F(ThumbEngine, WorkerAndOwnerThumbnailsHaveTheSamePixels) {
  Folder f("engine-same", MakeTestDir("same-root"));
  for (int i = 0; i < 4; ++i) WriteAged(f.Dir / ("s" + std::to_string(i) + ".jpg"), JpegBytes(900 + 37 * i, 500));
  f.List();
  RunFolder(f, 7);
  std::vector<std::vector<uint8_t>> byWorkers;
  for (int i = 0; i < 4; ++i) byWorkers.push_back(ReadBytes(f.CachePath("s" + std::to_string(i) + ".jpg")));
  for (int i = 0; i < 4; ++i) fs::remove(f.CachePath("s" + std::to_string(i) + ".jpg"));
  f.List();
  RunFolder(f, 0);
  for (int i = 0; i < 4; ++i) {
    const auto byOwner = ReadBytes(f.CachePath("s" + std::to_string(i) + ".jpg"));
    ASSERT_EQ(byOwner.size(), kThumbFileSize);
    EXPECT_TRUE(std::equal(byOwner.begin(), byOwner.begin() + kThumbBmpSize, byWorkers[i].begin())) << i;
  }
}

TEST_F(ThumbEngine, CorruptCacheFileIsRemade) {
  Folder f("engine-corrupt", MakeTestDir("corrupt-root"));
  WriteAged(f.Dir / "a.jpg", JpegBytes(300, 200));
  f.List();
  const fs::path cached = f.CachePath("a.jpg");
  // The engine does not take this file as a cached thumbnail, so it makes a new one, and that file
  // then loads.
  std::vector<uint8_t> hostile(kThumbFileSize, 0xFF);  // the right size, nothing else right
  WriteBytes(cached, hostile);
  const TThumbCounts c = RunFolder(f, 0);
  EXPECT_EQ(c.Made, 1u);
  EXPECT_EQ(c.FromCache, 0u);
  TFileRecord trailer;
  TBitmap thumb;
  EXPECT_TRUE(LoadThumbFile(trailer, thumb, cached));
}

TEST_F(ThumbEngine, CorruptJpegFailsOnEveryRun) {
  Folder f("engine-bad-jpeg", MakeTestDir("bad-jpeg-root"));
  WriteAged(f.Dir / "bad.jpg", std::vector<uint8_t>(3000, 0x42));
  WriteAged(f.Dir / "good.jpg", JpegBytes(64, 48));
  f.List();
  // No cache file is left for bad.jpg, so every run decodes it again and counts one failure.
  for (int run = 0; run < 2; ++run) {
    f.List();
    const TThumbCounts c = RunFolder(f, 0);
    EXPECT_EQ(c.Failed, 1u) << run;
    EXPECT_EQ(f.Record("bad.jpg").State, rsThumbFailed) << run;
    EXPECT_FALSE(fs::exists(f.CachePath("bad.jpg"))) << run;
  }
}

TEST_F(ThumbEngine, AnUndecodableJpegKeepsItsWarningPictureAndStaysFailed) {
  // The header reads, but its components name a quantisation table the file lacks, so
  // decoding fails after the header: the warning picture is saved, marked failed.
  std::vector<uint8_t> bytes = JpegBytes(64, 48);
  // The loop scans for the baseline frame marker FF C0. After the marker come 2 length bytes, 1
  // precision byte and 2 bytes each for height and width, so the component count is at sof+9. Each
  // component takes 3 bytes (id, sampling, table), so its table selector is at sof+10+3c+2, which
  // is sof+12+3c.
  size_t sof = 0;
  while (sof + 1 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 10, bytes.size());
  const int components = bytes[sof + 9];
  for (int c = 0; c < components; ++c) bytes[sof + 12 + 3 * c] = 3;
  Folder f("engine-undecodable", MakeTestDir("undecodable-root"));
  WriteAged(f.Dir / "odd.jpg", bytes);
  f.List();
  for (int run = 0; run < 2; ++run) {
    f.List();
    const TThumbCounts c = RunFolder(f, 0);
    EXPECT_EQ(c.Failed, 1u) << run;
    EXPECT_EQ(c.Made, 0u) << run;
    TFileRecord trailer;
    TBitmap thumb;
    ASSERT_TRUE(LoadThumbFile(trailer, thumb, f.CachePath("odd.jpg"))) << run;
    EXPECT_EQ(trailer.State, rsThumbFailed);
  }
}

TEST_F(ThumbEngine, RefreshDuringBatchDropsOldResults) {
  const fs::path root = MakeTestDir("refresh-root");
  Folder f("engine-refresh", root);
  for (int i = 0; i < 12; ++i) WriteAged(f.Dir / ("r" + std::to_string(i) + ".jpg"), JpegBytes(640, 480));
  f.List();
  TThumbQueueHost host;
  TThumbEngine engine(host, f.Cache);
  engine.Start(f.Listing, {false, 1});
  // Option 1 gives two workers. WaitQueued then waits until at least two worker results are
  // posted, without delivering them.
  ASSERT_EQ(engine.Step(), TThumbStep::Waiting);  // hands four files to the workers, makes none itself
  ASSERT_TRUE(host.WaitQueued(2, std::chrono::seconds(30)));

  // The folder is listed again (a refresh) with two more records.
  WriteAged(f.Dir / "0-new.txt", std::vector<uint8_t>{'n'});
  WriteAged(f.Dir / "00-new.txt", std::vector<uint8_t>{'n'});
  // Two new names change the listing, so the old batch's results no longer belong to the records
  // in front of the engine.
  f.List();
  ASSERT_EQ(f.Listing.Count(), 14u);
  const uint64_t before = engine.Generation();
  // Restarting raises the generation. Results tagged with the older generation are dropped when
  // they run, so every record stays a plain file with width 0.
  engine.Start(f.Listing, {false, 0});
  EXPECT_GT(engine.Generation(), before);
  host.RunPending(false);  // the old batch's results arrive now
  for (size_t p = 0; p < f.Listing.Count(); ++p) {
    EXPECT_EQ(f.Listing.At(p).State, rsFile) << p;
    EXPECT_EQ(f.Listing.At(p).PicWidth, 0) << p;
  }
  // This time there are no workers, so the owner makes all fourteen, including the two TXT files.
  RunThumbsToEnd(engine, host);
  for (size_t p = 0; p < f.Listing.Count(); ++p) EXPECT_EQ(f.Listing.At(p).State, rsThumbPresent) << p;
  EXPECT_EQ(f.Record("r5.jpg").PicWidth, 640);
}

TEST_F(ThumbEngine, DestroyedWhileWorkersRunLeavesNothingBehind) {
  Folder f("engine-destroy", MakeTestDir("destroy-root"));
  for (int i = 0; i < 16; ++i) WriteAged(f.Dir / ("d" + std::to_string(i) + ".jpg"), JpegBytes(800, 600));
  f.List();
  TThumbQueueHost host;
  {
    // The engine is destroyed while its workers still hold files. Their results are posted to the
    // host and run only after it is gone.
    TThumbEngine engine(host, f.Cache);
    engine.Start(f.Listing, {false, 3});
    engine.Step();
    ASSERT_TRUE(host.WaitQueued(1, std::chrono::seconds(30)));
  }
  const std::vector<TFileRecord> before = f.Listing.Records;
  // Tasks posted before the end find no engine and change nothing.
  EXPECT_GT(host.RunPending(false), 0u);
  EXPECT_EQ(f.Listing.Records, before);
}

TEST_F(ThumbEngine, FewerJpegFilesThanWorkersStayOnTheOwner) {
  Folder f("engine-few", MakeTestDir("few-root"));
  for (int i = 0; i < 3; ++i) WriteAged(f.Dir / ("f" + std::to_string(i) + ".jpg"), JpegBytes(100, 80));
  f.List();
  TThumbQueueHost host;
  TThumbEngine engine(host, f.Cache);
  // With fewer JPEG files than workers, no work is handed out: each Step makes one file on the
  // owner and reports Worked, and nothing is queued.
  engine.Start(f.Listing, {true, 3});  // four workers, three files
  size_t steps = 0;
  for (TThumbStep s; (s = engine.Step()) != TThumbStep::Done; ++steps) EXPECT_EQ(s, TThumbStep::Worked);
  EXPECT_EQ(steps, 3u);
  EXPECT_EQ(host.RunPending(false), 0u);
  EXPECT_EQ(engine.Counts().Made, 3u);
}

TEST_F(ThumbEngine, WithWorkersTheOwnerNeverDecodesAColourJpeg) {
  // Twelve JPEG files keep more work than the workers hold at once; the owner thread
  // (the window's) makes only the two other files' icons, however far ahead it steps.
  Folder f("engine-owner", MakeTestDir("owner-root"));
  for (int i = 0; i < 12; ++i) WriteAged(f.Dir / ("p" + std::to_string(i) + ".jpg"), JpegBytes(400, 300));
  WriteAged(f.Dir / "a.txt", std::vector<uint8_t>(10, 'a'));
  WriteAged(f.Dir / "z.dat", std::vector<uint8_t>(10, 'z'));
  f.List();
  TThumbQueueHost host;
  TThumbEngine engine(host, f.Cache);
  engine.Start(f.Listing, {true, 1});  // two workers
  size_t ownerSteps = 0;
  // Any step other than Worked means the owner is waiting, so pending worker results are run.
  // Passing true presumably lets RunPending wait for them. Fourteen are made: twelve JPEG files
  // plus one icon each for the TXT and DAT extensions.
  for (TThumbStep s; (s = engine.Step()) != TThumbStep::Done;) {
    if (s == TThumbStep::Worked) ++ownerSteps;
    else host.RunPending(true);
  }
  EXPECT_EQ(ownerSteps, 2u);
  EXPECT_EQ(engine.Counts().Made, 14u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(f.Record("p" + std::to_string(i) + ".jpg").State, rsThumbPresent);
}

TEST(ThumbWorkers, CountFromTheOption) {
  struct Case {
    int option, workers;
  };
  // Zero and negative options mean no workers. Otherwise the count is option + 1, capped at eight,
  // so 9 gives 8.
  for (const Case& c : {Case{-1, 0}, Case{0, 0}, Case{1, 2}, Case{3, 4}, Case{7, 8}, Case{9, 8}})
    EXPECT_EQ(ThumbWorkerCount(c.option), c.workers) << c.option;
}
