/*
 * Runs the whole application shell, TApplicationShell with its viewer TWebForm and explorer
 * TFileForm, under a Qt application with scripted dialogs. It checks the first-run welcome, what
 * exit writes to the settings store, close prompts, error reports, command-line files, the
 * hand-off of pictures between the explorer and the viewer, timers and the saved JPEG settings.
 * Before each case the fixture deletes the stored records, and it records every dialog so tests
 * can read message boxes back. Most tests call Start, wait briefly, and end through the viewer's
 * exit item or a close with ExitChosen set.
 */
#include <gtest/gtest.h>

#include <chrono>

#include <QAction>
#include <QApplication>
#include <filesystem>
#include <fstream>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QLabel>
#include <QTest>

#include "app/ui/application.h"
#include "explorer/thumb_cache.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/operation_context.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "explorer/ui/file_form.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "viewer/bookmarks.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Qt application must exist before any widget or setting is touched.
    test::QtApp();
    // Each case starts as a first run, whatever an earlier case wrote back.
    for (std::string_view name : {regvalue::kVControls8900, regvalue::kEControls8900, regvalue::kExploreDir,
                             regvalue::kOpenDir, regvalue::kSaveDir, regvalue::kCachePath, regvalue::kJPGwiz1})
      Settings().DeleteValue(kRegistryKey, name);
  }

  // Only message boxes; other dialog kinds are filtered out.
  std::vector<TDialogRecord> Messages() const { return dialogs.RecordsOf(TDialogKind::MsgBox); }

  TScriptedDialogs dialogs;
  // Declared after dialogs, which it takes, because members initialize in declaration order.
  TDialogsScope scope{dialogs};
};

TEST_F(ApplicationTest, FirstStartWelcomesAndExitWritesBothRecords) {
  {
    TApplicationShell shell({});
    EXPECT_FALSE(shell.HaveViewerSettings());
    shell.Start();
    // The short wait lets the queued start-up work run, including the welcome box.
    QTest::qWait(20);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].caption, "Thank you for choosing Kelvra.");
    // The welcome box carries help context 103 and OK plus Help buttons.
    EXPECT_EQ(Messages()[0].helpContext, 103);
    EXPECT_EQ(Messages()[0].buttons, mbOK | mbHelp);
    // The folder to keep virus scanning away from is the thumbnail cache.
    EXPECT_NE(Messages()[0].text.find(":\n\n" + ResolveCacheRoot("").string() + "\n\n"), std::string::npos);
    // Both windows, tiled: the viewer on the left, the explorer on the right.
    ASSERT_TRUE(shell.FileForm()->isVisible());
    // A smaller left edge places the viewer to the left of the explorer.
    EXPECT_LT(shell.WebForm()->geometry().left(), shell.FileForm()->geometry().left());
    shell.WebForm()->Item("mnuExitViewer")->trigger();
    EXPECT_FALSE(shell.WebForm()->isVisible());
    EXPECT_FALSE(shell.FileForm()->isVisible());
  }
  const auto v = Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900);
  const auto e = Settings().ReadBinary(kRegistryKey, regvalue::kEControls8900);
  ASSERT_TRUE(v && e);
  // The two records have fixed sizes: 168 bytes for the viewer and 140 for the explorer.
  EXPECT_EQ(v->size(), 168u);
  EXPECT_EQ(e->size(), 140u);

  // A second start finds both records: no welcome.
  dialogs.ClearRecords();
  TApplicationShell again({});
  EXPECT_TRUE(again.HaveViewerSettings());
  EXPECT_TRUE(again.HaveExplorerSettings());
  again.Start();
  QTest::qWait(20);
  EXPECT_TRUE(Messages().empty());
  // The explorer follows a moment later ("Explore" on its one-shot timer).
  EXPECT_TRUE(QTest::qWaitFor([&] { return again.FileForm()->isVisible(); }, 2000));
  // A normal start leaves the explorer alone; the viewer comes back with a picture.
  EXPECT_FALSE(again.WebForm()->isVisible());
  // The explorer opens on the program folder, written with a trailing slash.
  EXPECT_EQ(again.FileForm()->CurrentFolder(), ProgramFolder().string() + "/");
  again.WebForm()->Item("mnuExitViewer")->trigger();
}

TEST_F(ApplicationTest, OnlyOneRecordPresentMeansFirstRunDefaults) {
  TVControls8900 stored;
  stored.MenuBar = false;
  stored.ViewGamma = 150;
  // Only the viewer record is written, so the explorer record is missing.
  Settings().WriteBinary(kRegistryKey, regvalue::kVControls8900, stored.Serialize());
  TApplicationShell shell({});
  EXPECT_TRUE(shell.HaveViewerSettings());
  EXPECT_FALSE(shell.HaveExplorerSettings());
  // With one record missing, the viewer record is not used and the defaults apply.
  EXPECT_EQ(shell.ViewerRecord(), TVControls8900{});
}

TEST_F(ApplicationTest, CloseWithThePromptOnKeepsTheProgramWhole) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  // The first close() is refused, and nothing has been written yet.
  EXPECT_FALSE(shell.WebForm()->close());
  EXPECT_TRUE(shell.WebForm()->isVisible());
  EXPECT_FALSE(Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900).has_value());

  // A modified picture makes exit ask; the queued No answer keeps the viewer open.
  shell.CloseState().PictureModified = true;
  dialogs.QueueMsgBoxResult(mrNo);
  shell.WebForm()->Item("mnuExitViewer")->trigger();
  EXPECT_TRUE(shell.WebForm()->isVisible());
  EXPECT_EQ(Messages().back().text, "Discard modified image?\n\n[Yes to All] avoids this dialog (for experts).");

  dialogs.QueueMsgBoxResult(mrYes);
  // With Yes queued, the close goes through, and exit writes the viewer record.
  EXPECT_TRUE(shell.WebForm()->close());
  EXPECT_TRUE(Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900).has_value());
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST_F(ApplicationTest, FatalErrorReportsTheContextAndClosesWithoutQuestions) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  dialogs.ClearRecords();
  shell.CloseState().PictureModified = true;
  // The operation context appears as the middle line of the report, between the fixed heading and
  // the exception's message.
  SetOperationContext("UndoBitmap error.");
  shell.AppException(std::runtime_error("Access violation"));
  // Only one message box appears even though the picture was marked modified, so no discard
  // question is asked.
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Unexpected exception.  Please report following error.\nUndoBitmap error.\nAccess violation");
  EXPECT_EQ(Messages()[0].dlgType, mtError);
  EXPECT_FALSE(shell.WebForm()->isVisible());
}

TEST_F(ApplicationTest, DisplayChangeWarnsOnlyWhenSomethingChanged) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  dialogs.ClearRecords();
  const QScreen* screen = QGuiApplication::primaryScreen();
  // The screen's own size and depth change nothing; 800 by 600 brings one warning.
  shell.DisplayChanged(screen->geometry().width(), screen->geometry().height(), screen->depth());
  EXPECT_TRUE(Messages().empty());
  shell.DisplayChanged(800, 600, screen->depth());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, "Display has changed.\nKelvra 8.9 should be closed and restarted.");
  EXPECT_EQ(Messages()[0].dlgType, mtWarning);
  // ExitChosen is set before close so that the shell closes without asking.
  shell.CloseState().ExitChosen = true;
  shell.WebForm()->close();
}

TEST_F(ApplicationTest, CommandLineJpegIsProbed) {
  const auto dir = test::MakeTestDir("cmdline-jpeg");
  // Here the shell uses its own probe: the real JPEG passes, while "broken.jpg", which holds plain
  // text, sets neither flag.
  std::filesystem::copy_file(std::string(KELVRA_FIXTURES) + "/jpeg/camera-exif-40x80.jpg", dir / "holiday photo.jpg");
  std::ofstream(dir / "broken.jpg") << "not a jpeg";
  std::ofstream(dir / "scan.tif") << "II*";
  struct Case { std::vector<std::string> params; bool jpeg; bool pending; };
  const Case cases[] = {
      {{(dir / "holiday").string(), "photo.jpg"}, true, false},
      {{(dir / "broken.jpg").string()}, false, false},
      {{(dir / "scan.tif").string()}, false, true},
  };
  for (const auto& c : cases) {
    TApplicationShell shell(c.params);
    EXPECT_EQ(shell.CommandLine().JpegGiven, c.jpeg) << c.params[0];
    EXPECT_EQ(shell.CommandLine().OpenPending, c.pending) << c.params[0];
  }
}

TEST_F(ApplicationTest, SeveralFilesOpenTheFirstAndBookmarkTheRest) {
  const auto dir = test::MakeTestDir("cmdline-several");
  const std::string fixtures = KELVRA_FIXTURES;
  std::filesystem::copy_file(fixtures + "/jpeg/camera-exif-40x80.jpg", dir / "a.jpg");
  std::filesystem::copy_file(fixtures + "/jpeg/camera-exif-8x8.jpg", dir / "b.jpg");
  std::filesystem::copy_file(fixtures + "/gif/formula-80x80.gif", dir / "c.gif");
  const auto f = [&](const char* name) { return (dir / name).string(); };
  struct Case {
    const char* name;
    std::vector<std::string> params;
    std::vector<std::string> bookmarks;  // the first one is shown
  };
  // In the second case missing.jpg is dropped and the GIF is shown first. It arrives a moment
  // later, hence the wait below.
  const Case cases[] = {
      {"a JPEG first, at once", {f("a.jpg"), f("b.jpg"), f("c.gif")}, {f("a.jpg"), f("b.jpg"), f("c.gif")}},
      {"another picture first, a moment later", {f("c.gif"), f("missing.jpg"), f("a.jpg"), f("b.jpg")},
       {f("c.gif"), f("a.jpg"), f("b.jpg")}},
  };
  for (const auto& c : cases) {
    TApplicationShell shell(c.params);
    shell.Start();
    TWebForm& form = *shell.WebForm();
    // Waits until the bookmark count matches, as the first picture may load after Start returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Bookmarks.Count() == static_cast<int>(c.bookmarks.size()); }, 2000))
        << c.name;
    EXPECT_EQ(form.Bookmarks.BookmarkList, c.bookmarks) << c.name;
    EXPECT_EQ(form.Bookmarks.Current(), c.bookmarks.front()) << c.name;
    EXPECT_EQ(form.Document().CurrentFile(), c.bookmarks.front()) << c.name;
    // "Next" walks them in the order given.
    form.Item("mnuNextImage1")->trigger();
    EXPECT_EQ(form.Bookmarks.Current(), c.bookmarks[1]) << c.name;
    shell.CloseState().ExitChosen = true;
    form.close();
  }
}

TEST_F(ApplicationTest, ExplorerAndViewerHandPicturesToEachOther) {
  const auto dir = test::MakeTestDir("explorer-viewer");
  const std::string fixtures = KELVRA_FIXTURES;
  std::filesystem::copy_file(fixtures + "/jpeg/camera-exif-40x80.jpg", dir / "a.jpg");
  std::filesystem::copy_file(fixtures + "/gif/formula-80x80.gif", dir / "c.gif");
  std::filesystem::copy_file(fixtures + "/jpeg/camera-exif-8x8.jpg", dir / "d.jpg");
  std::ofstream(dir / "e.txt") << "text";
  for (const char* name : {"a.jpg", "c.gif", "d.jpg", "e.txt"}) {
    const auto old = std::filesystem::last_write_time(dir / name) - std::chrono::hours(1);
    std::filesystem::last_write_time(dir / name, old);
  }
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  TFileForm& explorer = *shell.FileForm();
  TWebForm& viewer = *shell.WebForm();
  // Passing a file name to ShowFolder selects it, and a double-click shows it in the viewer.
  explorer.ShowFolder(dir.string(), "c.gif");
  explorer.XLDblClick();
  EXPECT_EQ(viewer.Document().CurrentFile(), (dir / "c.gif").string());
  EXPECT_TRUE(viewer.isVisible());

  // The viewer's Explore: the picture's folder, the picture selected.
  explorer.ShowFolder("/");
  viewer.Item("mnuExplore")->trigger();
  EXPECT_EQ(explorer.CurrentFolder(), dir.string() + "/");
  ASSERT_EQ(explorer.SelectedPositions().size(), 1u);
  EXPECT_EQ(explorer.Listing().At(explorer.SelectedPositions()[0]).FileName(), "c.gif");

  // Several pictures: the first is shown, the others follow it in the bookmarks.
  explorer.SelectPositions({0, 2, 3});
  explorer.XLDblClick();
  EXPECT_EQ(viewer.Document().CurrentFile(), (dir / "a.jpg").string());
  EXPECT_EQ(viewer.Bookmarks.BookmarkList, (std::vector<std::string>{(dir / "a.jpg").string(), (dir / "d.jpg").string()}));
  // The new bookmark list is also saved in the program folder.
  EXPECT_TRUE(std::filesystem::exists(ProgramFolder() / "latest_bookmarks.vop"));

  // A picture list becomes the viewer's bookmark list.
  WritePictureList(dir / "trip.vop", {(dir / "d.jpg").string(), (dir / "c.gif").string()});
  const auto old = std::filesystem::last_write_time(dir / "trip.vop") - std::chrono::hours(1);
  std::filesystem::last_write_time(dir / "trip.vop", old);
  explorer.ShowFolder(dir.string(), "trip.vop");
  explorer.XLDblClick();
  EXPECT_EQ(viewer.Bookmarks.BookmarkList,
            (std::vector<std::string>{(dir / "d.jpg").string(), (dir / "c.gif").string()}));

  // What the viewer's file commands changed shows in the explorer at once.
  explorer.ShowFolder(dir.string());
  const size_t listed = explorer.Listing().Count();
  std::filesystem::remove(dir / "e.txt");
  // RefreshExplorer is a callback, so the test checks that it is set before calling it.
  ASSERT_TRUE(viewer.RefreshExplorer);
  viewer.RefreshExplorer();
  // After the refresh the explorer lists one file fewer.
  EXPECT_EQ(explorer.Listing().Count(), listed - 1);
  shell.CloseState().ExitChosen = true;
  viewer.close();
}

// The window class stays "kelvra" (the entry's StartupWMClass); the desktop file and
// the icon are the installed id's, which a source-tree run finds in data/.
TEST_F(ApplicationTest, DesktopNamesAreTheProgramName) {
  SetDesktopNames();
  // Application name, desktop file name and icon are all set by the single SetDesktopNames call.
  EXPECT_EQ(QCoreApplication::applicationName(), "kelvra");
  EXPECT_EQ(QGuiApplication::desktopFileName(), "org.kelvra.Kelvra");
  EXPECT_FALSE(QGuiApplication::windowIcon().availableSizes().isEmpty());
}

TEST_F(ApplicationTest, AnyTimerEndsABatchOrLabRunInTheStatusBar) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  // Tag 1 ends a batch run and tag 2 ends a lab run, each with its own status text.
  for (const auto& [tag, text] : {std::pair{1, "Batch done."}, std::pair{2, "Lab done."}}) {
    shell.WebForm()->SetStatusText("Working...");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    shell.StartAnyTimer(tag);
    // The timer pops the wait cursor. The test waits for no override cursor to remain before
    // reading the status panel.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::overrideCursor() == nullptr; }, 2000));
    EXPECT_EQ(shell.WebForm()->StatusPanel(0)->text(), text);
  }
  shell.CloseState().ExitChosen = true;
  shell.WebForm()->close();
}

TEST_F(ApplicationTest, JpegSettingsAreWrittenBackOnlyWhenLoaded) {
  {
    TApplicationShell shell({});
    shell.Start();
    QTest::qWait(20);
    shell.WebForm()->Item("mnuExitViewer")->trigger();
  }
  // If the JPEG wizard was never initialized, exit writes no kJPGwiz1 value.
  EXPECT_FALSE(Settings().ReadBinary(kRegistryKey, regvalue::kJPGwiz1).has_value());
  InitializeJpegWizard();
  {
    TApplicationShell shell({});
    shell.Start();
    QTest::qWait(20);
    shell.WebForm()->Item("mnuExitViewer")->trigger();
  }
  const auto bytes = Settings().ReadBinary(kRegistryKey, regvalue::kJPGwiz1);
  ASSERT_TRUE(bytes.has_value());
  // Once initialized, exit writes exactly TJpegSettings::kSize bytes.
  EXPECT_EQ(bytes->size(), TJpegSettings::kSize);
}

TEST_F(ApplicationTest, SlideListOnTheCommandLineWritesNothingAtExit) {
  const auto dir = test::MakeTestDir("cmdline-vov");
  std::ofstream(dir / "show.vov") << "list";
  {
    // A .vov file given as the parameter sets VovRunMode. Close then succeeds at once, and nothing
    // is written to the viewer record.
    TApplicationShell shell({(dir / "show.vov").string()});
    shell.Start();
    QTest::qWait(20);
    EXPECT_TRUE(shell.CloseState().VovRunMode);
    EXPECT_TRUE(shell.WebForm()->close());
  }
  EXPECT_FALSE(Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900).has_value());
}

TEST_F(ApplicationTest, MemoryReportShowsTheSystemFigures) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  dialogs.ClearRecords();
  QAction* memory = shell.WebForm()->Item("mnuMemory");
  ASSERT_TRUE(memory->isEnabled());
  memory->trigger();
  ASSERT_EQ(Messages().size(), 1u);
  // rfind at position 0 tests the text's beginning only.
  EXPECT_EQ(Messages()[0].text.rfind("Memory Utilization: ", 0), 0u);
  EXPECT_NE(Messages()[0].text.find("Viewer bookmarks: 0 items"), std::string::npos);
  shell.CloseState().ExitChosen = true;
  shell.WebForm()->close();
}

TEST_F(ApplicationTest, DecodeFailureWarnsAndKeepsRunning) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  dialogs.ClearRecords();
  // A decode error only warns and the viewer stays open, unlike the runtime_error case, which
  // closes it.
  shell.AppException(EPictureDecodeError("JPEG error #42"));
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].dlgType, mtWarning);
  EXPECT_TRUE(shell.WebForm()->isVisible());
  shell.CloseState().ExitChosen = true;
  shell.WebForm()->close();
}

}  // namespace
}  // namespace kelvra
