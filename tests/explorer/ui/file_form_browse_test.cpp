/*
 * Drives a real TFileForm over a temporary folder built in SetUp, and checks the listing,
 * selection, status panels and model cells after menu actions, header clicks and simulated mouse
 * and key events. The folder holds Albums, beach.jpg copied from a real 40x80 camera JPEG,
 * notes.txt of 1536 bytes and a castle.png that is only text, each with its own modification time
 * so date sorts come out in a fixed order. TRecordingDesktop is installed through SetDesktop, so
 * files handed to the desktop are recorded and not launched. TScriptedDialogs answers message
 * boxes and inputs from queued results and keeps a record of each text shown.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <utime.h>

#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "support/qt_app.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using V = std::vector<std::string>;

// Stands in for the desktop. OpenFile appends each path and returns the succeed flag, so a test
// can make the hand-off fail. OpenUrl always reports failure.
class TRecordingDesktop : public IDesktop {
 public:
  bool OpenFile(const fs::path& file) override {
    opened.push_back(file.string());
    return succeed;
  }
  bool OpenUrl(const std::string&) override { return false; }
  V opened;
  bool succeed = true;
};

// The ofstream temporary is destroyed at the end of its statement, so the file is written and
// closed before utime sets both times to mtime. Otherwise the later close could stamp the current
// time again.
void Touch(const fs::path& file, const std::string& content, time_t mtime) {
  std::ofstream(file) << content;
  const utimbuf times{mtime, mtime};
  ::utime(file.c_str(), &times);
}

class FileFormBrowseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    SetDesktop(&desktop);
    // Each test gets a directory named after itself, so tests never see one another's files.
    dir = test::MakeTestDir("browse_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Offsets from this base order the entries by date: notes +100, castle +200, beach +300,
    // Albums +400.
    const time_t old = 1700000000;
    fs::create_directory(dir / "Albums");
    // A real JPEG lets the Type column read dimensions and depth, as in ".JPG 40x80(24)".
    fs::copy_file(fs::path(KELVRA_FIXTURES) / "jpeg" / "camera-exif-40x80.jpg", dir / "beach.jpg");
    const utimbuf times{old + 300, old + 300};
    ::utime((dir / "beach.jpg").c_str(), &times);
    Touch(dir / "notes.txt", std::string(1536, 'n'), old + 100);
    Touch(dir / "castle.png", "not really a png", old + 200);
    const utimbuf later{old + 400, old + 400};
    ::utime((dir / "Albums").c_str(), &later);
  }
  // The form keeps a pointer to the fixture's desktop, and that desktop dies with the fixture, so
  // the global is reset.
  void TearDown() override { SetDesktop(nullptr); }

  // Collects file names in listing order, which follows the current sort.
  V Names(TFileForm& form) {
    V names;
    for (size_t i = 0; i < form.Listing().Count(); ++i) names.push_back(form.Listing().At(i).FileName());
    return names;
  }
  QString Cell(TFileForm& form, int row, int column) {
    return form.ListModel()->index(row, column).data().toString();
  }

  // Declared before scope, so dialogs is built first and outlives the scope that installs it.
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TRecordingDesktop desktop;
  fs::path dir;
};

// With folders first and names ascending, the order is Albums 0, beach 1, castle 2, notes 3. So
// the named notes.txt is selected at position 3, and 1536 bytes show as 1.5 KB.
TEST_F(FileFormBrowseTest, ListsAFolderInEveryStyleAndSortsByHeaders) {
  TFileForm form;
  form.show();
  form.ShowFolder(dir.string(), "notes.txt");
  EXPECT_EQ(form.CurrentFolder(), dir.string() + "/");
  EXPECT_EQ(form.LookBox()->lineEdit()->text().toStdString(), dir.string() + "/");
  EXPECT_EQ(Names(form), (V{"Albums", "beach.jpg", "castle.png", "notes.txt"}));
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{3}));
  EXPECT_EQ(form.StatusPanel(0)->text(), "item selected");
  EXPECT_EQ(form.StatusPanel(1)->text(), ".TXT");
  EXPECT_TRUE(form.StatusPanel(2)->text().startsWith("1.5 KB, "));

  // The details view: its columns and their texts.
  form.Item("mnuDetails")->trigger();
  // Style 2 is the details view, shown in the XLDetails tree. The list view XL is hidden while it
  // is up.
  EXPECT_EQ(form.ListStyle(), 2);
  EXPECT_TRUE(form.XLDetails()->isVisible());
  EXPECT_FALSE(form.XL()->isVisible());
  QStringList headers;
  for (int c = 0; c < form.ListModel()->columnCount(); ++c)
    headers << form.ListModel()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
  EXPECT_EQ(headers, (QStringList{"Name", "Size", "Date Modified", "Type/Dimensions", "Comment"}));
  EXPECT_EQ(form.XLDetails()->header()->sectionSize(0), 150);
  EXPECT_EQ(Cell(form, 0, TFileListModel::kType), "Folder");
  EXPECT_EQ(Cell(form, 0, TFileListModel::kSize), "");
  EXPECT_EQ(Cell(form, 1, TFileListModel::kType), ".JPG 40x80(24)");
  EXPECT_EQ(Cell(form, 2, TFileListModel::kType), ".PNG");
  EXPECT_EQ(Cell(form, 3, TFileListModel::kSize), "1.5 KB");
  EXPECT_FALSE(Cell(form, 3, TFileListModel::kDate).isEmpty());

  // Date header: ascending first, then descending; the selection is dropped.
  QTest::mouseClick(form.XLDetails()->header()->viewport(), Qt::LeftButton, {},
                    QPoint(form.XLDetails()->header()->sectionViewportPosition(2) + 5, 5));
  // A first click on the date column sorts ascending by time with folders mixed in: notes +100,
  // castle +200, beach +300, Albums +400.
  EXPECT_EQ(Names(form), (V{"notes.txt", "castle.png", "beach.jpg", "Albums"}));
  EXPECT_TRUE(form.SelectedPositions().empty());
  EXPECT_EQ(form.StatusPanel(0)->text(), "4 object(s)");
  // A second click on the same column reverses the order to descending.
  form.HeaderClick(2);
  EXPECT_EQ(Names(form), (V{"Albums", "beach.jpg", "castle.png", "notes.txt"}));
  // Name header after a "+" menu entry: descending, folders last.
  form.Item("mnuSortName")->trigger();
  form.HeaderClick(0);
  EXPECT_EQ(Names(form), (V{"notes.txt", "castle.png", "beach.jpg", "Albums"}));

  // Style numbers as the form reports them. Only the list style, 0, puts XL in ListMode.
  const std::pair<const char*, int> styles[] = {{"mnuThumbnails", 4}, {"mnuIcons", 3}, {"mnuList", 0}};
  for (const auto& [item, style] : styles) {
    form.Item(item)->trigger();
    EXPECT_EQ(form.ListStyle(), style) << item;
    EXPECT_TRUE(form.XL()->isVisible()) << item;
    EXPECT_EQ(form.XL()->viewMode(), style == 0 ? QListView::ListMode : QListView::IconMode) << item;
  }
  form.Item("mnuThumbnails")->trigger();
  EXPECT_EQ(form.XL()->iconSize(), QSize(168, 126));
  // Step 1 on the thumbnail bar shrinks the icons from 168x126 to 64x48, both 4:3.
  form.ThumbsBar()->setValue(1);
  EXPECT_EQ(form.XL()->iconSize(), QSize(64, 48));
}

TEST_F(FileFormBrowseTest, OpensPicturesInTheViewerAndOtherFilesOnTheDesktop) {
  TFileForm form;
  TEControls8900 doubleClicks;
  // Click style 0 opens on a double click only.
  doubleClicks.ClickStyle = 0;
  form.BindControls(&doubleClicks);
  form.ApplyControls();
  V viewer;
  std::vector<std::tuple<std::string, V, bool>> several;
  form.OpenInViewer = [&](const std::string& path) { viewer.push_back(path); };
  form.OpenPictures = [&](const std::string& first, const V& more, bool replace) {
    several.emplace_back(first, more, replace);
  };
  form.show();
  form.ShowFolder(dir.string());
  const std::string folder = dir.string() + "/";

  // A double click on a picture in the list.
  form.Item("mnuDetails")->trigger();
  QTreeView* view = form.XLDetails();
  QApplication::processEvents();
  // Row 1 is beach.jpg. The event loop ran first so the tree has laid out its rows and visualRect
  // is not empty.
  const QRect beach = view->visualRect(form.ListModel()->index(1, 0));
  ASSERT_FALSE(beach.isEmpty());
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, beach.center());
  EXPECT_TRUE(viewer.empty()) << "one click only selects in the double-click style";
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, beach.center());
  EXPECT_EQ(viewer, V{folder + "beach.jpg"});

  // Enter on a text file hands it to the desktop; a failure says so.
  form.SelectPositions({3});
  QTest::keyClick(view, Qt::Key_Return);
  EXPECT_EQ(desktop.opened, V{folder + "notes.txt"});
  desktop.succeed = false;
  // Repeats the open of the selected notes.txt, now with the desktop failing, so a message record
  // appears.
  form.XLDblClick();
  ASSERT_FALSE(dialogs.Records().empty());
  EXPECT_EQ(dialogs.Records().back().text, "Associated application not found.");

  // Several: the first picture opens, the next joins the bookmarks, the rest goes out.
  desktop.succeed = true;
  desktop.opened.clear();
  // Selects Albums, beach, castle and notes. The folder shows up in neither OpenPictures nor the
  // desktop list, and true is passed as the third argument.
  form.SelectPositions({0, 1, 2, 3});
  form.XLDblClick();
  ASSERT_EQ(several.size(), 1u);
  EXPECT_EQ(std::get<0>(several[0]), folder + "beach.jpg");
  EXPECT_EQ(std::get<1>(several[0]), V{folder + "castle.png"});
  EXPECT_TRUE(std::get<2>(several[0]));
  EXPECT_EQ(desktop.opened, V{folder + "notes.txt"});

  // More than a few files for the desktop: asked first, and Cancel opens none.
  for (const char* name : {"a.odt", "b.pdf", "c.doc"}) Touch(dir / name, "x", 1700000000);
  form.ShowFolder(dir.string());
  // After the three new files the names sort as Albums, a.odt, b.pdf, beach.jpg, c.doc,
  // castle.png, notes.txt. That gives the positions listed here.
  const std::vector<size_t> others = {1, 2, 4, 6};  // a.odt, b.pdf, c.doc, notes.txt
  ASSERT_EQ(Names(form)[6], "notes.txt");
  desktop.opened.clear();
  // Cancel answers the confirmation that four desktop files bring up.
  dialogs.QueueMsgBoxResult(mrCancel);
  form.SelectPositions(others);
  form.XLDblClick();
  EXPECT_EQ(dialogs.Records().back().text, "Open 4 files with their applications?");
  EXPECT_TRUE(desktop.opened.empty());
  dialogs.QueueMsgBoxResult(mrOk);
  form.XLDblClick();
  EXPECT_EQ(desktop.opened, (V{folder + "a.odt", folder + "b.pdf", folder + "c.doc", folder + "notes.txt"}));
  // The extra files go and the folder is listed again, so positions match the four SetUp entries
  // for the steps below.
  for (const char* name : {"a.odt", "b.pdf", "c.doc"}) fs::remove(dir / name);
  form.ShowFolder(dir.string());

  // A folder opens in place; a file gone since the listing refreshes the list instead.
  form.SelectPositions({0});
  form.XLDblClick();
  EXPECT_EQ(form.CurrentFolder(), folder + "Albums/");
  form.BtnUpClick();
  EXPECT_EQ(form.CurrentFolder(), folder);
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{0})) << "the folder we came from is selected";
  // notes.txt is deleted after listing, so position 3 still names it. The open must find it gone
  // and relist instead of handing it out.
  fs::remove(dir / "notes.txt");
  form.SelectPositions({3});
  desktop.opened.clear();
  form.XLDblClick();
  EXPECT_TRUE(desktop.opened.empty());
  EXPECT_EQ(Names(form), (V{"Albums", "beach.jpg", "castle.png"}));
}

TEST_F(FileFormBrowseTest, BackNextUpAndThePathBox) {
  TFileForm form;
  // Starts the history empty, so the entries checked below come only from this test.
  form.History().Clear();
  form.show();
  const std::string top = dir.string() + "/", albums = top + "Albums/";
  fs::create_directory(dir / "Albums" / "2019");
  form.ShowFolder(top);
  form.ShowFolder(albums + "2019");
  // Up from 2019/ records Albums/ as a third entry and does not move back in the history. The
  // history now reads top, 2019/, Albums/.
  form.BtnUpClick();
  EXPECT_EQ(form.CurrentFolder(), albums);
  EXPECT_EQ(form.History().Entries(), (V{top, albums + "2019/", albums}));
  // Each Next call with false steps to the entry before the current one: from Albums/ to 2019/,
  // then to top.
  form.btnNextClick(false);
  EXPECT_EQ(form.CurrentFolder(), albums + "2019/");
  form.btnNextClick(false);
  EXPECT_EQ(form.CurrentFolder(), top);
  // The 2019 folder goes away: Next passes over it.
  fs::remove(dir / "Albums" / "2019");
  // With 2019/ gone, Next lands on Albums/, and the missing folder's entry is dropped from the
  // history.
  form.btnNextClick(true);
  EXPECT_EQ(form.CurrentFolder(), albums);
  EXPECT_EQ(form.History().Entries(), (V{top, albums}));

  // A path typed into the box that leads nowhere: the message, then the root.
  form.LookBox()->lineEdit()->setText(QString::fromStdString(top + "nowhere"));
  QTest::keyClick(form.LookBox()->lineEdit(), Qt::Key_Return);
  ASSERT_FALSE(dialogs.Records().empty());
  EXPECT_EQ(dialogs.Records().back().text,
            "Cannot access drive/folder.\nCheck device or security settings.\n\n" + top + "nowhere");
  // A failed typed path falls back to the root, which has no parent, so mnuUp is disabled.
  EXPECT_EQ(form.CurrentFolder(), "/");
  EXPECT_FALSE(form.Item("mnuUp")->isEnabled());
}

TEST_F(FileFormBrowseTest, TypeAheadFindAndSelections) {
  TFileForm form;
  form.show();
  form.ShowFolder(dir.string());
  QListView* view = form.XL();
  view->setFocus();
  // Type-ahead picks the first name starting with the typed letter: C gives castle.png at 2, B
  // gives beach.jpg at 1.
  QTest::keyClick(view, Qt::Key_C);
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{2}));
  QTest::keyClick(view, Qt::Key_B);
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{1}));

  // castle.png counts as an image although it holds text, so images are chosen by name, not by
  // content.
  form.Item("mnuSelectImages")->trigger();
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{1, 2}));
  EXPECT_EQ(form.StatusPanel(0)->text(), "2 object(s) selected");
  form.Item("mnuInvertSelection")->trigger();
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{0, 3}));
  // Select Files replaces the selection with every non-folder entry: 1, 2 and 3.
  form.Item("mnuSelectFiles")->trigger();
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{1, 2, 3}));

  // "AST" matches inside "castle.png" whatever its case, so castle.png at position 2 is selected.
  dialogs.QueueInput("AST");
  form.Item("mnuFind")->trigger();
  EXPECT_EQ(form.SelectedPositions(), (std::vector<size_t>{2}));
  dialogs.QueueInput("zebra");
  form.Item("mnuFind")->trigger();
  EXPECT_EQ(dialogs.Records().back().text, "No match found for\nzebra");
}

TEST_F(FileFormBrowseTest, RecentClearEmptiesTheHistoryAndRemovesTheLinksOnly) {
  fs::create_directories(RecentFolder());
  fs::create_directory_symlink(dir / "Albums", RecentFolder() / "Albums");
  TFileForm form;
  form.show();
  form.btnRecentClick();
  EXPECT_EQ(form.CurrentFolder(), RecentFolder().string() + "/");
  EXPECT_EQ(Names(form), V{"Albums"}) << "a link to a folder is listed as the folder";
  form.ShowFolder(dir.string());
  ASSERT_GE(form.History().Entries().size(), 2u);

  // The history is emptied before the question is asked. Cancel only spares the links.
  dialogs.QueueMsgBoxResult(mrCancel);
  form.Item("mnuRecentClear")->trigger();
  EXPECT_EQ(dialogs.Records().back().text, "Delete all Recent folder links?");
  EXPECT_TRUE(form.History().Entries().empty());
  EXPECT_TRUE(fs::exists(RecentFolder() / "Albums"));

  // OK deletes the link itself and leaves the form at the root.
  dialogs.QueueMsgBoxResult(mrOk);
  form.Item("mnuRecentClear")->trigger();
  EXPECT_EQ(form.CurrentFolder(), "/");
  EXPECT_FALSE(fs::exists(RecentFolder() / "Albums"));
  EXPECT_TRUE(fs::is_directory(dir / "Albums")) << "the folder a link pointed to stays";
  EXPECT_TRUE(fs::exists(dir / "beach.jpg"));
}

TEST_F(FileFormBrowseTest, ClickStyles) {
  struct Case {
    int style;
    bool singleClickOpens;
    bool hot;  // the entry under the mouse is underlined and the cursor is a hand
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
  for (const Case& c : cases) {
    TEControls8900 record;
    record.ClickStyle = c.style;
    // Style 2 makes XLDetails the visible view, so the click below lands on its row 1, beach.jpg.
    record.ListStyle = 2;
    TFileForm form;
    form.BindControls(&record);
    form.ApplyControls();
    V opened;
    form.OpenInViewer = [&](const std::string& path) { opened.push_back(path); };
    form.show();
    form.ShowFolder(dir.string());
    QApplication::processEvents();
    QTreeView* view = form.XLDetails();
    const QRect beach = view->visualRect(form.ListModel()->index(1, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, beach.center());
    EXPECT_EQ(opened.size(), c.singleClickOpens ? 1u : 0u) << c.style;
    EXPECT_EQ(view->viewport()->hasMouseTracking(), c.hot) << c.style;
    EXPECT_EQ(view->viewport()->cursor().shape(), c.hot ? Qt::PointingHandCursor : Qt::ArrowCursor) << c.style;
    // Ctrl with a click only selects.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      view->visualRect(form.ListModel()->index(2, 0)).center());
    EXPECT_EQ(opened.size(), c.singleClickOpens ? 1u : 0u) << c.style;
  }
}

// BindControls keeps a pointer to the record. Changes made after binding take effect only when
// ApplyControls runs.
TEST_F(FileFormBrowseTest, ApplyControlsRereadsTheBoundRecord) {
  TEControls8900 record;
  TFileForm form;
  form.BindControls(&record);
  record.ListStyle = 4;
  record.ThumbStep = 3;
  form.ApplyControls();
  EXPECT_EQ(form.ListStyle(), 4);
  // Thumb step 3 gives 96x72 icons.
  EXPECT_EQ(form.XL()->iconSize(), QSize(96, 72));
  record.ListStyle = 2;
  form.ApplyControls();
  EXPECT_TRUE(form.Item("mnuDetails")->isChecked());

  // At creation the list font is held to 12 points; the record's own choice is kept.
  record.ListFont = 16 | 0x40;
  form.ApplySettings(record);
  EXPECT_EQ(form.XL()->font().pointSize(), 12);
  EXPECT_TRUE(form.XL()->font().bold());
  // ApplyControls reads the bound record again and uses the 16 points that ApplySettings held to
  // 12.
  form.ApplyControls();
  EXPECT_EQ(form.XL()->font().pointSize(), 16);
}

}  // namespace
}  // namespace kelvra
