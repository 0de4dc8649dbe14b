/*
 * Drives a TFileForm through its thumbnail view and checks the thumbnail cache it fills, the drawn
 * pixels and the cache menu commands. Each test builds a folder of pictures whose pixel colours
 * encode their coordinates and backdates them with MakeOld. It then gives the form a cache root of
 * its own through SetThumbSettings, switches to list style 4 and pumps the event loop until
 * ThumbnailingDone. The fixture installs scripted dialogs that answer message boxes and folder
 * pickers and record what was asked, so the tests can read back texts and choices.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QSlider>
#include <QTest>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sys/stat.h>
#include <utime.h>

#include "explorer/thumb_cache.h"
#include "explorer/thumb_engine.h"
#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "support/qt_app.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Status text expected in panel 0 when a run still under way is stopped by a view or size change.
constexpr const char* kHint = "Press [F5] to refresh or select \"Redo thumbs\".";
constexpr time_t kOld = 1700000000;  // listed at once: not written in the last seconds

// Sets both the access and the modification time to kOld through POSIX utime.
void MakeOld(const fs::path& file) {
  const utimbuf times{kOld, kOld};
  ::utime(file.c_str(), &times);
}

// A picture whose pixels tell where they are: red = x, green = y (of the picture).
void WritePicture(const fs::path& file, int w, int h, const char* format) {
  // Eight bits per channel: the & 0xFF wraps larger coordinates, so x = 300 gives red 44; only
  // pictures under 256 wide and high map one-to-one.
  QImage image(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor(x & 0xFF, y & 0xFF, 77));
  // Quality 90 matters for JPG only; an ASSERT in a void helper returns from the helper, not from
  // the calling test.
  ASSERT_TRUE(image.save(QString::fromStdString(file.string()), format, 90)) << file;
  MakeOld(file);
}

// A non-picture file, backdated like the pictures.
void WriteText(const fs::path& file) {
  std::ofstream(file) << "some words";
  MakeOld(file);
}

// Lets the event loop run until done() holds; the bound only ends a hung test.
bool PumpUntil(const std::function<bool()>& done, int boundMs = 60000) {
  // Measures only the bound; done() is checked before every wait.
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    // Gives up once boundMs has passed; callers wrap the result in ASSERT_TRUE.
    if (clock.elapsed() > boundMs) return false;
    // qWait processes events while waiting about 2 ms, so queued results and timers are delivered
    // between checks of done().
    QTest::qWait(2);
  }
  return true;
}

class ThumbsViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    // One directory per test, named after the running test, so cases never see each other's files;
    // the cache root is a subfolder inside it.
    dir = test::MakeTestDir("thumbs_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    root = dir / "cache";
    fs::create_directories(root);
  }

  // The folder in the thumbnail view, thumbnailed to the end.
  void ShowThumbnails(TFileForm& form, const fs::path& folder) {
    // Style 4 is the one these tests use for the thumbnail view; it is set before ShowFolder,
    // which lists the folder.
    form.SetListStyle(4);
    form.ShowFolder(folder.string());
    // Fails the caller's test, not just this helper, if the run does not end within PumpUntil's
    // bound.
    ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingDone(); })) << folder;
  }

  // Looks name up in the listing; a missing name records a failure and falls back to row 0, so the
  // caller still gets a reference.
  const TFileRecord& Record(TFileForm& form, const std::string& name) {
    const auto at = form.Listing().Find(name);
    EXPECT_TRUE(at.has_value()) << name;
    return form.Listing().At(at.value_or(0));
  }

  // Declared before scope because members are built in order: scope takes dialogs and installs it
  // for the fixture's lifetime, and is destroyed first.
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  // dir is the per-test directory; root is the cache root handed to every form.
  fs::path dir, root;
};

// Entering the thumbnail view fills the cache, with and without the worker threads;
// the second visit finds everything there.
TEST_F(ThumbsViewTest, ThumbnailViewFillsTheCacheAndASecondVisitMakesNothing) {
  // threads goes to SetThumbSettings unchanged; one case passes 0, the other 3.
  struct Case {
    const char* name;
    int threads;
  } const cases[] = {{"owner thread only", 0}, {"four workers", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = dir / c.name;
    fs::create_directories(folder / "sub");
    // The subfolder is backdated too, so it is listed with the files.
    MakeOld(folder / "sub");
    const struct {
      const char* file;
      int w, h;
      const char* format;
    } pictures[] = {{"a.jpg", 300, 200, "JPG"}, {"b.jpg", 64, 128, "JPG"}, {"c.jpg", 500, 100, "JPG"},
                    {"d.jpg", 40, 30, "JPG"},   {"e.jpg", 200, 200, "JPG"}, {"f.png", 90, 60, "PNG"},
                    {"g.png", 20, 10, "PNG"}};
    // Seven pictures, two JPG sizes above 255 wide, so sizes are checked from the records, not
    // from colours.
    for (const auto& p : pictures) WritePicture(folder / p.file, p.w, p.h, p.format);
    WriteText(folder / "notes.txt");
    WriteText(folder / "more.txt");

    TFileForm form;
    form.SetThumbSettings(root.string(), c.threads);
    ShowThumbnails(form, folder);
    TThumbCache* cache = form.ThumbCache();
    ASSERT_NE(cache, nullptr);
    // equivalent compares what the file system resolves, so a differently spelled root still
    // matches.
    EXPECT_TRUE(fs::equivalent(cache->Root(), root));
    for (const auto& p : pictures) {
      const TFileRecord& r = Record(form, p.file);
      EXPECT_EQ(r.State, rsThumbPresent) << p.file;
      // PicWidth and PicHeight hold the picture's own size, not the thumbnail's.
      EXPECT_EQ(r.PicWidth, p.w) << p.file;
      EXPECT_EQ(r.PicHeight, p.h) << p.file;
      TFileRecord trailer;
      // The cached thumbnail file carries a trailer that also records the picture size.
      EXPECT_TRUE(ReadThumbTrailer(cache->GetItemThumbPath(r), trailer)) << p.file;
      EXPECT_EQ(trailer.PicWidth, p.w) << p.file;
    }
    // Files that are not pictures share their extension's icon file.
    const fs::path icon = cache->GetItemThumbPath(Record(form, "notes.txt"));
    EXPECT_EQ(icon, cache->GetItemThumbPath(Record(form, "more.txt")));
    EXPECT_TRUE(fs::exists(icon));
    // Every entry now draws a picture, the folder its special one.
    for (int row = 0; row < form.ListModel()->rowCount(); ++row)
      EXPECT_FALSE(form.ListModel()->ThumbPixmap(row, false).isNull()) << row;
    // Made is only bounded below: at least one thumbnail per picture.
    ASSERT_NE(form.ThumbCounts(), nullptr);
    EXPECT_GE(form.ThumbCounts()->Made, std::size(pictures));
    // Ten objects: seven pictures, two text files and the sub folder.
    EXPECT_EQ(form.StatusPanel(0)->text(), "10 object(s)");

    // Away and back: everything comes from the cache.
    form.ShowFolder(dir.string());
    ShowThumbnails(form, folder);
    EXPECT_EQ(form.ThumbCounts()->Made, 0u);
    EXPECT_EQ(form.ThumbCounts()->FromCache, form.ThumbCounts()->Files);
    // Files counts the nine files, seven pictures and two text files, but not the subfolder; all
    // nine come from the cache.
    EXPECT_EQ(form.ThumbCounts()->Files, std::size(pictures) + 2);
    for (const auto& p : pictures) EXPECT_EQ(Record(form, p.file).State, rsThumbPresent) << p.file;
  }
}

// Results of the workers still decoding the old folder never reach the records of the
// new one, although the files there have the same names.
TEST_F(ThumbsViewTest, NavigatingAwayDuringABatchLeavesTheNewFolderToItsOwnResults) {
  const fs::path big = dir / "big", small = dir / "small";
  fs::create_directories(big);
  fs::create_directories(small);
  // Same names in both folders: 2400 x 1800 pictures keep the workers busy, 64 x 32 ones are what
  // the new folder must show.
  for (int i = 0; i < 24; ++i) {
    const std::string name = "p" + std::to_string(100 + i) + ".jpg";
    WritePicture(big / name, 2400, 1800, "JPG");
    WritePicture(small / name, 64, 32, "JPG");
  }
  TFileForm form;
  form.SetThumbSettings(root.string(), 3);
  form.SetListStyle(4);
  form.ShowFolder(big.string());
  // Waits for the run to start, then lets the three workers pick up jobs before moving.
  ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingRunning(); }));
  QTest::qWait(5);  // the workers have jobs in hand
  // If the big folder had already finished, nothing would be in flight and the test would prove
  // nothing.
  ASSERT_TRUE(form.ThumbnailingRunning()) << "the big folder was done before the move: nothing was in flight";
  form.ShowFolder(small.string());
  // A width of 2400 on any record would mean a result from the big folder landed on a same-named
  // record.
  ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingDone(); }));
  ASSERT_EQ(form.Listing().Count(), 24u);
  for (size_t i = 0; i < form.Listing().Count(); ++i) {
    const TFileRecord& r = form.Listing().At(i);
    EXPECT_EQ(r.State, rsThumbPresent) << r.FileName();
    EXPECT_EQ(r.PicWidth, 64) << r.FileName();
    EXPECT_EQ(r.PicHeight, 32) << r.FileName();
  }
  // Late results, if any, are dropped too.
  QTest::qWait(200);
  // After 200 ms more of events, no late result has changed a width.
  for (size_t i = 0; i < form.Listing().Count(); ++i) EXPECT_EQ(form.Listing().At(i).PicWidth, 64);
}

// At 64 x 48 the drawn thumbnail takes rows 125 * y / 48 and columns 167 * x / 63 of
// the cached 168 x 126 one; the selected look turns the pixels with odd x and y white
// and frames the picture in the highlight colour.
TEST_F(ThumbsViewTest, DrawnThumbnailAtTheSmallestSizeWithAndWithoutSelection) {
  const fs::path folder = dir / "pattern";
  fs::create_directories(folder);
  // 166 x 124 fills the inner box exactly: thumbnail pixel (X, Y) is picture pixel
  // (X - 1, Y - 1).
  WritePicture(folder / "pattern.png", 166, 124, "PNG");
  // Its blue, 30, never occurs in the pattern, whose blue is always 77; the saved palette is
  // restored as soon as both pixmaps are taken.
  const QColor highlight(10, 200, 30);
  const QPalette saved = QApplication::palette();
  QPalette pal = saved;
  pal.setColor(QPalette::Highlight, highlight);
  QApplication::setPalette(pal);

  TFileForm form;
  form.SetThumbSettings(root.string(), 0);
  // Slider value 1 is the setting under which the drawn thumbnail is 64 x 48, as the size asserts
  // check.
  form.ThumbsBar()->setValue(1);
  ShowThumbnails(form, folder);
  const QImage plain = form.ListModel()->ThumbPixmap(0, false).toImage();
  const QImage selected = form.ListModel()->ThumbPixmap(0, true).toImage();
  QApplication::setPalette(saved);
  ASSERT_EQ(plain.size(), QSize(64, 48));
  ASSERT_EQ(selected.size(), QSize(64, 48));

  auto expected = [](int x, int y) {
    // For sample (30, 24): X = 167 * 30 / 63 = 79 and Y = 125 * 24 / 48 = 62, so the colour is
    // (78, 61, 77).
    const int X = std::min(167, 167 * x / 63), Y = std::min(125, 125 * y / 48);
    return QColor(X - 1, Y - 1, 77);
  };
  const struct {
    int x, y;
  } samples[] = {{1, 1}, {2, 2}, {21, 23}, {30, 24}, {33, 45}, {60, 44}, {61, 1}, {2, 45}, {45, 17}, {8, 39}};
  for (const auto& s : samples) {
    SCOPED_TRACE(testing::Message() << "(" << s.x << ", " << s.y << ")");
    EXPECT_EQ(plain.pixelColor(s.x, s.y), expected(s.x, s.y));
    // Inside x 2..61 and y 2..45, (21, 23) is white and (30, 24) keeps its colour; (1, 1) and (61,
    // 1) lie outside and take the highlight.
    const bool dotted = s.x % 2 == 1 && s.y % 2 == 1;
    if (s.x >= 2 && s.y >= 2 && s.x <= 61 && s.y <= 45)
      EXPECT_EQ(selected.pixelColor(s.x, s.y), dotted ? QColor(Qt::white) : expected(s.x, s.y));
    else
      EXPECT_EQ(selected.pixelColor(s.x, s.y), highlight);
  }
  // Points on the outer edge and the second ring: x below 2 or above 61, y above 45.
  for (const QPoint frame : {QPoint(0, 0), QPoint(1, 20), QPoint(63, 47), QPoint(62, 5), QPoint(30, 46)})
    EXPECT_EQ(selected.pixelColor(frame), highlight) << frame.x() << "," << frame.y();
}

// Redo thumbs makes the selected entries' thumbnails anew (all of them when nothing is
// selected); Info counts what the root holds.
TEST_F(ThumbsViewTest, RedoRemakesTheSelectedThumbnailsAndInfoCountsTheCache) {
  const fs::path folder = dir / "photos";
  fs::create_directories(folder);
  // Index 2 is the first extension letter of these names, so only c.png is saved as PNG.
  for (const char* name : {"a.jpg", "b.jpg", "c.png"}) WritePicture(folder / name, 120, 90, name[2] == 'p' ? "PNG" : "JPG");
  TFileForm form;
  form.SetThumbSettings(root.string(), 0);
  ShowThumbnails(form, folder);
  const fs::path b = form.ThumbCache()->GetItemThumbPath(Record(form, "b.jpg"));
  const fs::path c = form.ThumbCache()->GetItemThumbPath(Record(form, "c.png"));
  // Marks that a remade file would not carry.
  for (const fs::path& p : {b, c}) fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::hours(24));
  const auto stamp = [](const fs::path& p) { return fs::last_write_time(p); };
  const auto bBefore = stamp(b), cBefore = stamp(c);

  // Only b.jpg is selected, so Redo makes one file: b's time moves and c's stays.
  form.SelectPositions({*form.Listing().Find("b.jpg")});
  form.Item("mnuRedoThumbs")->trigger();
  ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingDone(); }));
  EXPECT_EQ(form.ThumbCounts()->Made, 1u);
  EXPECT_NE(stamp(b), bBefore);
  EXPECT_EQ(stamp(c), cBefore);
  EXPECT_EQ(Record(form, "b.jpg").State, rsThumbPresent);

  // With nothing selected, Redo covers all three pictures.
  form.SelectPositions({});
  form.Item("mnuRedoThumbs")->trigger();
  ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingDone(); }));
  EXPECT_EQ(form.ThumbCounts()->Made, 3u);
  EXPECT_NE(stamp(c), cBefore);

  form.Item("mnuCacheInfo")->trigger();
  // Info shows exactly one message box, recorded by the scripted dialogs.
  const auto info = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(info.size(), 1u);
  // The expected text is built from ThumbCacheInfo on the same root: its path, then "<n> cache
  // files, <size>".
  const TCacheInfo counted = ThumbCacheInfo(root);
  EXPECT_GE(counted.Files, 3u);
  EXPECT_NE(info[0].text.find(counted.Root), std::string::npos) << info[0].text;
  EXPECT_NE(info[0].text.find(std::to_string(counted.Files) + " cache files, " + FileSizeText(counted.Bytes)),
            std::string::npos)
      << info[0].text;
}

// Fills the root with user files, adds a recent folder holding a symlink and a history file, then
// checks that Cancel changes nothing and OK removes only the cache's own things.
TEST_F(ThumbsViewTest, ClearAsksThenDeletesOnlyTheCachesOwnFiles) {
  const fs::path folder = dir / "photos";
  fs::create_directories(folder);
  WritePicture(folder / "one.jpg", 120, 90, "JPG");
  WriteText(folder / "readme.txt");
  // User files and a subfolder inside the root, which Clear must leave alone.
  std::ofstream(root / "notes of mine.txt") << "keep me";
  fs::create_directories(root / "holiday");
  std::ofstream(root / "holiday" / "list.txt") << "keep me too";
  const fs::path recent = ProgramFolder() / "recent";  // RecentFolder() would make it again
  fs::create_directories(recent);
  // A directory symlink to the photos folder, so removing recent can be told apart from removing
  // the pictures behind it.
  fs::create_directory_symlink(folder, recent / "photos");
  std::ofstream(ProgramFolder() / kHistoryFile) << "/tmp/\n";

  TFileForm form;
  form.SetThumbSettings(root.string(), 0);
  ShowThumbnails(form, folder);
  const fs::path made = form.ThumbCache()->GetItemThumbPath(Record(form, "one.jpg"));
  ASSERT_TRUE(fs::exists(made));

  // Cancel leaves everything.
  dialogs.QueueMsgBoxResult(mrCancel);
  form.Item("mnuCacheClear")->trigger();
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  const TDialogRecord ask = dialogs.RecordsOf(TDialogKind::MsgBox)[0];
  EXPECT_EQ(ask.text, "Delete thumbnail cache of ALL VISITED FOLDERS?");
  EXPECT_EQ(ask.dlgType, mtWarning);
  EXPECT_EQ(ask.buttons, mbOK | mbCancel);
  EXPECT_TRUE(fs::exists(made));
  // Cancel leaves the thumbnail view on as well.
  EXPECT_EQ(form.ListStyle(), 4);

  dialogs.QueueMsgBoxResult(mrOk);
  form.Item("mnuCacheClear")->trigger();
  // After OK the thumbnail, the recent folder and the history file are gone, user files stay, the
  // view drops to style 0 and the folder stays listed.
  EXPECT_FALSE(fs::exists(made));
  EXPECT_TRUE(fs::exists(root / "notes of mine.txt"));
  EXPECT_TRUE(fs::exists(root / "holiday" / "list.txt"));
  EXPECT_FALSE(fs::exists(recent));
  EXPECT_TRUE(fs::exists(folder / "one.jpg"));  // the link went, not what it pointed to
  EXPECT_FALSE(fs::exists(ProgramFolder() / kHistoryFile));
  EXPECT_EQ(form.ListStyle(), 0);
  EXPECT_EQ(form.CurrentFolder(), folder.string() + "/");
  // No .rec file is left in the root except one named _.rec.
  for (const auto& e : fs::directory_iterator(root))
    EXPECT_FALSE(e.path().extension() == ".rec" && e.path().filename() != "_.rec") << e.path();
}

TEST_F(ThumbsViewTest, ChangeTakesOnlyAWritableFolder) {
  const fs::path folder = dir / "photos";
  fs::create_directories(folder);
  WritePicture(folder / "one.jpg", 120, 90, "JPG");
  const fs::path elsewhere = dir / "elsewhere";
  fs::create_directories(elsewhere);
  // /proc cannot be written, so it is refused with a message; the missing folder is refused with
  // no message text checked; elsewhere is taken.
  const struct Case {
    const char* name;
    fs::path chosen;
    bool taken;
    std::string message;
  } cases[] = {
      {"a folder nobody can write", "/proc", false, "Cannot write thumbs to selected folder.\nChange aborted."},
      {"a missing folder", dir / "missing", false, ""},
      {"a writable folder", elsewhere, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFileForm form;
    form.SetThumbSettings(root.string(), 0);
    std::vector<std::string> told;
    // Records each root the form reports through CachePathChanged; only a taken change may report
    // one.
    form.CachePathChanged = [&](const std::string& r) { told.push_back(r); };
    ShowThumbnails(form, folder);
    // Clears earlier records so the counts below refer to this trigger only.
    dialogs.ClearRecords();
    dialogs.QueuePickFolder(c.chosen.string());
    form.Item("mnuCacheChange")->trigger();

    const auto picks = dialogs.RecordsOf(TDialogKind::PickFolder);
    ASSERT_EQ(picks.size(), 1u);
    EXPECT_EQ(picks[0].caption, "Select Folder for Thumbnails ...");
    // The picker opens at the current root.
    EXPECT_TRUE(fs::equivalent(picks[0].value, root)) << picks[0].value;
    const auto messages = dialogs.RecordsOf(TDialogKind::MsgBox);
    if (!c.message.empty()) {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0].text, c.message);
    }
    if (c.taken) {
      EXPECT_TRUE(messages.empty());
      EXPECT_TRUE(fs::equivalent(form.ThumbCache()->Root(), c.chosen));
      EXPECT_EQ(told, std::vector<std::string>{c.chosen.string()});
      // The test file is gone again; the listed folder's cache is made in the new root.
      for (const auto& e : fs::directory_iterator(c.chosen)) EXPECT_NE(e.path().extension(), ".tst") << e.path();
      // The folder is thumbnailed again into the new root.
      ASSERT_TRUE(PumpUntil([&] { return form.ThumbnailingDone(); }));
      EXPECT_TRUE(fs::exists(form.ThumbCache()->GetItemThumbPath(Record(form, "one.jpg"))));
      // The thumbnail file sits two levels below the new root.
      EXPECT_TRUE(fs::equivalent(form.ThumbCache()->GetItemThumbPath(Record(form, "one.jpg")).parent_path().parent_path(),
                                 c.chosen));
    } else {
      EXPECT_TRUE(fs::equivalent(form.ThumbCache()->Root(), root));
      EXPECT_TRUE(told.empty());
    }
  }
}

// Leaving the view or changing the size while the run is under way stops it and says so.
TEST_F(ThumbsViewTest, StoppingARunShowsTheRefreshHint) {
  const fs::path folder = dir / "photos";
  fs::create_directories(folder);
  for (int i = 0; i < 6; ++i) WritePicture(folder / ("p" + std::to_string(i) + ".jpg"), 800, 600, "JPG");
  const struct Case {
    const char* name;
    std::function<void(TFileForm&)> stop;
  } cases[] = {
      {"list view", [](TFileForm& f) { f.Item("mnuList")->trigger(); }},
      {"details view", [](TFileForm& f) { f.Item("mnuDetails")->trigger(); }},
      {"smaller thumbnails", [](TFileForm& f) { f.ThumbsBar()->setValue(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty root, so there is work left to stop.
    fs::remove_all(root);
    fs::create_directories(root);
    TFileForm form;
    form.SetThumbSettings(root.string(), 0);
    form.SetListStyle(4);
    form.ShowFolder(folder.string());
    // Starts the run before any event is pumped, so the stop action meets a run under way.
    form.Thumbnailing_Resume();
    ASSERT_TRUE(form.ThumbnailingRunning());
    c.stop(form);
    EXPECT_FALSE(form.ThumbnailingRunning());
    EXPECT_EQ(form.StatusPanel(0)->text(), kHint);
  }
  // A run that ends by itself leaves the ordinary status.
  TFileForm form;
  form.SetThumbSettings(root.string(), 0);
  ShowThumbnails(form, folder);
  EXPECT_EQ(form.StatusPanel(0)->text(), "6 object(s)");
}

}  // namespace
}  // namespace kelvra
