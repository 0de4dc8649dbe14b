/*
 * Tests the list dialog by building it from a mode, a help context, a caption, the items, optional
 * flags, a current item, a help callback and file probes. Each test shows the dialog, drives it
 * with QTest clicks and keys, and checks the list view, the buttons, the status text and what
 * ApplyResult writes back. The dialog's remembered bounds are shared by the whole class and
 * outlive each dialog, so the fixture forgets them before every test. The helpers read selection
 * and rows straight from the view's model, so checks see exactly what the user sees.
 */
#include "app/ui/list_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <set>
#include <string>
#include <vector>

#include "support/qt_app.h"

namespace kelvra {
namespace {

using Strings = std::vector<std::string>;

// Only the given paths count as existing files; no folder exists and every path is on a fixed
// disk. The set is captured by value, so the probes stay valid after the caller's set is gone.
// Example: Existing({"/p/a.jpg"}) answers true for "/p/a.jpg" and false for "/p/c.png".
TListProbes Existing(std::set<std::string> files) {
  TListProbes p;
  p.FileExists = [files](const std::string& s) { return files.count(s) != 0; };
  p.FolderExists = [](const std::string&) { return false; };
  p.IsFixedDisk = [](const std::string&) { return true; };
  return p;
}

// selectedRows gives no promised order, so the rows are sorted before they are compared with the
// literal vectors the tests expect.
std::vector<int> SelectedRows(const QListView* view) {
  std::vector<int> rows;
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Reads the column 0 text of each model row in row order, which shows filtering and deletions
// exactly as the list displays them.
QStringList Shown(const QListView* view) {
  QStringList out;
  for (int r = 0; r < view->model()->rowCount(); ++r) out << view->model()->index(r, 0).data().toString();
  return out;
}

class ListDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  // One test proves that closing a dialog stores its bounds for the next one, so each test must
  // start from a first-time dialog.
  void SetUp() override { TListDlg::ForgetBounds(); }
};

TEST_F(ListDlgTest, BuiltPerMode) {
  const Strings files = {"/p/a.jpg", "/p/b.txt", "/p/c.png"};
  // Flags mark which items start selected in the modes that use them: in mode 0 the 1 at index 1
  // gives the selection {1}. Mode 250 selects every row and disables Clear, and mode 410 selects
  // the current item "/p/c.png" (row 2) instead.
  const std::vector<int> flags = {0, 1, 0};
  const struct {
    int mode;
    const char* current;
    QStringList shown;
    std::vector<int> selected;
    QString label, clear;
    bool clearVisible, clearEnabled, okEnabled;
    QAbstractItemView::SelectionMode selection;
    QString status;
  } cases[] = {
      {0, "", {"/p/a.jpg", "/p/b.txt", "/p/c.png"}, {1}, "Press CTRL key and click to (un)select multiple items.",
       "Cl&ear", true, true, true, QAbstractItemView::ExtendedSelection, "  3 item(s)"},
      {1, "", {"/p/a.jpg", "/p/b.txt", "/p/c.png"}, {}, "Click an effect from list, then click Ok.", "Cl&ear", false,
       true, true, QAbstractItemView::SingleSelection, "  3 item(s)"},
      {2, "", {"/p/a.jpg"}, {0}, "Press CTRL key and click to (un)select multiple items.", "Cl&ear", true, true, true,
       QAbstractItemView::ExtendedSelection, "  1 item(s)"},
      {250, "", {"/p/a.jpg", "/p/b.txt", "/p/c.png"}, {0, 1, 2},
       "Press CTRL key and click to (un)select multiple items.", "Cl&ear", true, false, true,
       QAbstractItemView::ExtendedSelection, "  3 item(s)"},
      {410, "/p/c.png", {"/p/a.jpg", "/p/b.txt", "/p/c.png"}, {2},
       "Select item or press DELETE to remove selected item.", "&Sort all", true, true, true,
       QAbstractItemView::SingleSelection, "  3 item(s)"},
  };
  // Mode 2 shows only "/p/a.jpg" even though "/p/b.txt" is also reported to exist, so the probes
  // alone do not decide what is listed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    // A new dialog per case, with only the first two files reported as existing; the third is
    // still listed in every mode except 2.
    TListDlg dlg(c.mode, 300, "Caption", files, &flags, c.current, {}, nullptr, Existing({"/p/a.jpg", "/p/b.txt"}));
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Caption");
    EXPECT_EQ(Shown(dlg.VChoices()), c.shown);
    EXPECT_EQ(SelectedRows(dlg.VChoices()), c.selected);
    EXPECT_EQ(dlg.Label()->text(), c.label);
    EXPECT_EQ(dlg.ClearButton()->text(), c.clear);
    EXPECT_EQ(dlg.ClearButton()->isVisible(), c.clearVisible);
    EXPECT_EQ(dlg.ClearButton()->isEnabled(), c.clearEnabled);
    EXPECT_EQ(dlg.OkButton()->isEnabled(), c.okEnabled);
    EXPECT_TRUE(dlg.OkButton()->isDefault());
    EXPECT_EQ(dlg.OkButton()->text(), "&Ok");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
    EXPECT_EQ(dlg.HelpButton()->text(), "&Help");
    EXPECT_EQ(dlg.VChoices()->selectionMode(), c.selection);
    EXPECT_EQ(dlg.VChoices()->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(dlg.StatusText()->text(), c.status);
    // Closing before the next case keeps only one dialog on screen; the bounds it stores on close
    // carry over to the next case.
    dlg.reject();
  }
}

// The status line counts from 1: a click on row 1 of 3 reads "Selected item 2 of 3".
TEST_F(ListDlgTest, ClickingARowShowsItsPosition) {
  TListDlg dlg(410, 300, "Bookmarked Files", {"/a", "/b", "/c"}, nullptr, "", {}, nullptr, Existing({}));
  dlg.show();
  QListView* v = dlg.VChoices();
  QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(v->model()->index(1, 0)).center());
  EXPECT_EQ(SelectedRows(v), std::vector<int>{1});
  EXPECT_EQ(dlg.StatusText()->text(), "  Selected item 2 of 3");
}

// The current item "/b" starts selected. Delete acts on key release, not press; the release
// removes the selected row, leaves no selection and recounts the status to 2 items.
TEST_F(ListDlgTest, DeleteKeyReleasedInTheListRemovesTheSelection) {
  TListDlg dlg(410, 300, "Bookmarked Files", {"/a", "/b", "/c"}, nullptr, "/b", {}, nullptr, Existing({}));
  dlg.show();
  QListView* v = dlg.VChoices();
  QTest::keyPress(v, Qt::Key_Delete);
  EXPECT_EQ(Shown(v).size(), 3) << "the press alone removes nothing";
  QTest::keyRelease(v, Qt::Key_Delete);
  EXPECT_EQ(Shown(v), (QStringList{"/a", "/c"}));
  EXPECT_TRUE(SelectedRows(v).empty());
  EXPECT_EQ(dlg.StatusText()->text(), "  2 item(s)");
}

// Each action must close the dialog, after which ApplyResult writes the outcome into a fresh copy
// of the list and returns an index, or -1 for a cancel. Ok or Enter on the current "/c" returns 2.
// Cancel keeps the list even after a delete, so deletions only reach the target through Ok.
TEST_F(ListDlgTest, OkAndCancelResults) {
  const Strings list = {"/a", "/b", "/c"};
  const struct {
    const char* name;
    std::function<void(TListDlg&)> act;
    int result;
    Strings after;
  } cases[] = {
      {"cancel", [](TListDlg& d) { QTest::mouseClick(d.CancelButton(), Qt::LeftButton); }, -1, list},
      {"escape", [](TListDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, -1, list},
      {"ok on current", [](TListDlg& d) { QTest::mouseClick(d.OkButton(), Qt::LeftButton); }, 2, list},
      {"enter", [](TListDlg& d) { QTest::keyClick(d.VChoices(), Qt::Key_Return); }, 2, list},
      {"delete then ok",
       [](TListDlg& d) {
         // A release alone is enough, as the previous test showed; no press is sent.
         QTest::keyRelease(d.VChoices(), Qt::Key_Delete);
         QTest::mouseClick(d.OkButton(), Qt::LeftButton);
       },
       0, {"/a", "/b"}},
      {"delete then cancel",
       [](TListDlg& d) {
         QTest::keyRelease(d.VChoices(), Qt::Key_Delete);
         QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
       },
       -1, list},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TListDlg dlg(410, 300, "Bookmarked Files", list, nullptr, "/c", {}, nullptr, Existing({}));
    dlg.show();
    c.act(dlg);
    EXPECT_FALSE(dlg.isVisible());
    // Target starts as the original list so that `after` shows exactly what ApplyResult changed.
    Strings target = list;
    EXPECT_EQ(dlg.ApplyResult(target, nullptr), c.result);
    EXPECT_EQ(target, c.after);
  }
}

// The second constructor argument is the context handed to the help callback; asking for help must
// not close the dialog.
TEST_F(ListDlgTest, HelpShowsTheContextAndStaysOpen) {
  std::vector<int> asked;
  TListDlg dlg(1, 777, "Effects", {"x"}, nullptr, "", [&](int c) { asked.push_back(c); }, nullptr, Existing({}));
  dlg.show();
  QTest::mouseClick(dlg.HelpButton(), Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<int>{777});
  EXPECT_TRUE(dlg.isVisible());
}

// All flags end up 0 except row 0: Clear leaves only the first row selected. After Ok, ApplyResult
// rewrites the flags from {0,1,1} to {1,0,0} and returns 0.
TEST_F(ListDlgTest, ClearSelectsTheFirstOnly) {
  const std::vector<int> flags = {0, 1, 1};
  TListDlg dlg(0, 300, "Effects", {"x", "y", "z"}, &flags, "", {}, nullptr, Existing({}));
  dlg.show();
  QTest::mouseClick(dlg.ClearButton(), Qt::LeftButton);
  EXPECT_EQ(SelectedRows(dlg.VChoices()), std::vector<int>{0});
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  Strings list = {"x", "y", "z"};
  std::vector<int> out = flags;
  EXPECT_EQ(dlg.ApplyResult(list, &out), 0);
  EXPECT_EQ(out, (std::vector<int>{1, 0, 0}));
}

// The first dialog is 400×400 and centred on the available area within 2 pixels. The bounds set
// before reject are stored and reused by a dialog of a different mode (200), so one set of bounds
// serves every mode. Bounds that leave the dialog sticking out of the screen when Ok closes it are
// not reused: the third dialog opens at 400×400 centred again.
TEST_F(ListDlgTest, FirstTime400By400CentredThenBoundsRemembered) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  {
    TListDlg dlg(410, 300, "B", {"/a"}, nullptr, "", {}, nullptr, Existing({}));
    EXPECT_EQ(dlg.size(), QSize(400, 400));
    EXPECT_LE((dlg.geometry().center() - area.center()).manhattanLength(), 2);
    dlg.show();
    dlg.setGeometry(20, 30, 500, 350);
    dlg.reject();
  }
  ASSERT_TRUE(TListDlg::RememberedBounds());
  EXPECT_EQ(*TListDlg::RememberedBounds(), QRect(20, 30, 500, 350));
  {
    TListDlg dlg(200, 300, "Another mode", {"/a"}, nullptr, "", {}, nullptr, Existing({}));
    EXPECT_EQ(dlg.geometry(), QRect(20, 30, 500, 350));
    dlg.show();
    // Moved so that it sticks out of the screen when it closes.
    dlg.setGeometry(screen.width() - 100, 30, 500, 350);
    QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  }
  TListDlg dlg(410, 300, "B", {"/a"}, nullptr, "", {}, nullptr, Existing({}));
  EXPECT_EQ(dlg.size(), QSize(400, 400));
  EXPECT_LE((dlg.geometry().center() - area.center()).manhattanLength(), 2);
}

// The cases show the resize rule: widths 200 and 339 come back as 330 while 340 and 360 stay.
// Heights 100 and 239 rise to 240 while 260 and 300 stay.
TEST_F(ListDlgTest, SmallSizesFollowTheWindowRule) {
  const struct {
    QSize asked, got;
  } cases[] = {
      {{200, 100}, {330, 240}},
      {{339, 300}, {330, 300}},
      {{340, 239}, {340, 240}},
      {{360, 260}, {360, 260}},
  };
  for (const auto& c : cases) {
    TListDlg dlg(410, 300, "B", {"/a"}, nullptr, "", {}, nullptr, Existing({}));
    dlg.show();
    dlg.resize(c.asked);
    EXPECT_EQ(dlg.size(), c.got) << c.asked.width() << "x" << c.asked.height();
    dlg.reject();
  }
}

}  // namespace
}  // namespace kelvra
