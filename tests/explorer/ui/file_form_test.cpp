/*
 * Checks a TFileForm before any folder is listed. The checks cover its caption, its menus and
 * actions against the ExplorerMenuItems table, the tool buttons, and the status panels. They also
 * check how the bars, views and font follow a TEControls8900 record through ApplySettings, and
 * come back through StoreSettings. PlaceExplorerWindow is tested on its own with an 800x600
 * screen, and then through a form on the real screen. The Qt application is made once per suite,
 * and each test builds its own form.
 */
#include "explorer/ui/file_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QToolBar>

#include <set>
#include <string>

#include "explorer/ui/explorer_menus.h"
#include "explorer/ui/file_list_model.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

class FileFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }

  // Expectations that depend on the display are computed from the primary screen's size.
  static QSize Screen() { return QGuiApplication::primaryScreen()->geometry().size(); }
};

TEST_F(FileFormTest, CaptionAndTopMenus) {
  TFileForm form;
  EXPECT_EQ(form.windowTitle(), "Kelvra 8.9");
  QStringList captions;
  // Captions keep their ampersand mnemonic markers.
  for (QAction* a : form.menuBar()->actions()) captions << a->text();
  EXPECT_EQ(captions, (QStringList{"&File", "&Edit", "&View", "&Go", "&Tools", "&Help"}));
}

// Every item of the table is an action of that name, caption and shortcut in its parent
// menu; only the bar switches and the help work before the listing exists.
TEST_F(FileFormTest, MenusFollowTheTable) {
  TFileForm form;
  std::set<std::string> names, enabled;
  for (const TMenuItemDef& d : ExplorerMenuItems()) {
    // Each name may appear once in the table.
    EXPECT_TRUE(names.insert(d.Name).second) << "twice: " << d.Name;
    if (std::string_view(d.Parent) != kMainMenu) {
      // Each parent must come earlier in the table than its items.
      EXPECT_TRUE(names.count(d.Parent)) << d.Name << " before its parent " << d.Parent;
    }
    QAction* a = form.Item(d.Name);
    ASSERT_NE(a, nullptr) << d.Name;
    // Separators are only required to exist as actions; they have no caption or shortcut to
    // compare.
    if (d.Kind == TMenuKind::Separator) continue;
    EXPECT_EQ(a->text().toStdString(), d.Caption);
    // The table's shortcut string is parsed in portable form, so "Ctrl+Alt+A" and the like compare
    // as key sequences.
    EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(d.ShortCut), QKeySequence::PortableText)) << d.Name;
    EXPECT_EQ(a->isCheckable(), d.Kind == TMenuKind::Check) << d.Name;
    const QMenu* parent = std::string_view(d.Parent) == kMainMenu ? nullptr : form.Menu(d.Parent);
    if (parent) {
      EXPECT_TRUE(parent->actions().contains(a)) << d.Name << " not in " << d.Parent;
    }
    // Submenus are left out, so the set below lists only commands that are enabled at creation.
    if (a->isEnabled() && d.Kind != TMenuKind::Submenu) enabled.insert(d.Name);
  }
  // The items whose commands belong to the file operations, the slides and the special
  // folders without a place here stay off.
  EXPECT_EQ(enabled,
            (std::set<std::string>{"mnuToolBar", "mnuButtonText", "mnuStatusBar", "mnuFolderTree", "mnuHelpContents",
                                   "mnuSelectAll", "mnuSelectFiles", "mnuSelectImages", "mnuInvertSelection",
                                   "mnuImages", "mnuImagesView", "mnuFind", "mnuThumbnails", "mnuIcons", "mnuList",
                                   "mnuDetails", "mnuFont", "mnuSortName", "mnuSortNameDown", "mnuSortSize",
                                   "mnuSortSizeDown", "mnuSortDate", "mnuSortDateDown", "mnuSortType", "mnuSortFamily",
                                   "mnuBack", "mnuNext", "mnuUp", "mnuHistory", "mnuRecent", "mnuGotoFolder",
                                   "mnuWindowsDocuments", "mnuTileViewerLeft", "mnuTileExplorerLeft",
                                   "mnuOverlapRight", "mnuOverlapLeft", "mnuRecentAdd", "mnuRecentClear",
                                   "mnuRedoThumbs", "mnuCacheInfo", "mnuCacheClear", "mnuCacheChange"}));
  EXPECT_EQ(FindExplorerMenuItem("mnuCacheChange")->Parent, std::string("mnuCache"));
  EXPECT_EQ(FindExplorerMenuItem("nothing"), nullptr);
  // mnuFDelete is not in the enabled set, yet its Delete shortcut is bound.
  EXPECT_EQ(form.Item("mnuFDelete")->shortcut(), QKeySequence(Qt::Key_Delete));
  EXPECT_EQ(form.Item("mnuSelectImages")->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_A));

  // The drop-downs of Views and Slides hold the same actions as the menus.
  QStringList views, slides;
  for (QAction* a : form.Menu("ViewMenu")->actions()) views << a->objectName();
  for (QAction* a : form.Menu("SlideSubMenu")->actions()) slides << a->objectName();
  EXPECT_EQ(views, (QStringList{"mnuThumbnails", "mnuIcons", "mnuList", "mnuDetails"}));
  EXPECT_EQ(slides, (QStringList{"mnuInstantSlideshow", "mnuSlideAlbumAdd", "mnuSlideAlbumNew"}));
  // The tool buttons use the very QMenu objects of the menus, so both show the same actions.
  EXPECT_EQ(form.Item("btnViews")->menu(), form.Menu("ViewMenu"));
  EXPECT_EQ(form.Item("btnSlides")->menu(), form.Menu("SlideSubMenu"));
  // Tool buttons are as available as their menu items.
  EXPECT_FALSE(form.Item("btnCopy")->isEnabled());
  EXPECT_TRUE(form.Item("btnTree")->isEnabled());
}

TEST_F(FileFormTest, ViewerSwitchesFourMenusOff) {
  TFileForm form;
  // Builds one digit per top menu, in the order File, Edit, View, Go, Tools, Help. 1 means
  // enabled.
  auto states = [&] {
    std::string s;
    for (const char* m : {"mnuFile", "mnuEdit", "mnuView", "mnuGo", "mnuTools", "mnuHelp"})
      s += form.Menu(m)->menuAction()->isEnabled() ? '1' : '0';
    return s;
  };
  EXPECT_EQ(states(), "111111");
  form.SetMainMenusEnabled(false);
  // Turning the main menus off leaves only Go and Help usable.
  EXPECT_EQ(states(), "000101");
  form.SetMainMenusEnabled(true);
  EXPECT_EQ(states(), "111111");
}

TEST_F(FileFormTest, StatusBarPanels) {
  TFileForm form;
  EXPECT_EQ(form.statusBar()->objectName(), "StatusBarX");
  // The status bar starts with four panels, the first wider than the other three.
  const char* texts[] = {"Ready", ".", "..", "..."};
  const int widths[] = {110, 50, 50, 50};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(form.StatusPanel(i)->text(), texts[i]);
    EXPECT_EQ(form.StatusPanel(i)->minimumWidth(), widths[i]);
  }
  EXPECT_EQ(form.ListModel()->rowCount(), 0);
}

TEST_F(FileFormTest, BarsFollowTheRecord) {
  struct Case {
    bool toolBar, statusBar, buttonText, tree;
  };
  // The cases cover all on, all off, and two mixes, so each bar is checked on and off
  // independently.
  for (const Case c : {Case{true, true, true, true}, Case{false, false, false, false}, Case{true, false, true, false},
                       Case{false, true, false, true}}) {
    TEControls8900 r;
    r.ToolBar = c.toolBar;
    r.StatusBar = c.statusBar;
    r.ButtonText = c.buttonText;
    r.FolderTree = c.tree;
    r.TreeWidth = 180;
    TFileForm form;
    form.ApplySettings(r);
    form.show();
    QApplication::processEvents();
    // A label of four 0/1 digits names the failing case in the output.
    const std::string label = std::to_string(c.toolBar) + std::to_string(c.statusBar) +
                              std::to_string(c.buttonText) + std::to_string(c.tree);
    EXPECT_EQ(form.ToolBar1()->isVisible(), c.toolBar) << label;
    EXPECT_EQ(form.Item("mnuToolBar")->isChecked(), c.toolBar) << label;
    // The tools panel stays visible whatever the ToolBar flag says.
    EXPECT_TRUE(form.PanelTools()->isVisible()) << label;
    EXPECT_EQ(form.statusBar()->isVisible(), c.statusBar) << label;
    EXPECT_EQ(form.Item("mnuStatusBar")->isChecked(), c.statusBar) << label;
    EXPECT_EQ(form.ToolBar1()->toolButtonStyle(), c.buttonText ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly)
        << label;
    EXPECT_EQ(form.PanelSide()->isVisible(), c.tree) << label;
    EXPECT_EQ(form.Item("btnTree")->isChecked(), c.tree) << label;
    if (c.tree) {
      // The tree width from the record is checked only when the tree is shown.
      EXPECT_EQ(form.PanelSide()->width(), 180) << label;
    }
  }
}

TEST_F(FileFormTest, MenuSwitchesChangeTheBarsAndTheRecord) {
  TFileForm form;
  form.show();
  // Each trigger flips a default. btnTree also checks mnuFolderTree, so the two share one state.
  form.Item("mnuToolBar")->trigger();
  form.Item("btnTree")->trigger();
  form.Item("mnuStatusBar")->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(form.ToolBar1()->isVisible());
  EXPECT_TRUE(form.PanelSide()->isVisible());
  EXPECT_TRUE(form.Item("mnuFolderTree")->isChecked());
  EXPECT_FALSE(form.statusBar()->isVisible());
  TEControls8900 r;
  form.StoreSettings(r);
  EXPECT_FALSE(r.ToolBar);
  EXPECT_TRUE(r.FolderTree);
  EXPECT_FALSE(r.StatusBar);
  EXPECT_EQ(r.TreeWidth, 96);  // a first run's tree starts at the splitter's minimum
}

TEST_F(FileFormTest, StoreAndApplyRoundTrip) {
  const QSize screen = Screen();
  TEControls8900 in;
  // Bounds of half the screen, placed on it, so placement keeps them as they are and StoreSettings
  // returns them unchanged.
  in.ExplorerBounds = {30, 20, 30 + screen.width() / 2, 20 + screen.height() / 2};
  in.ToolBar = false;
  in.StatusBar = false;
  in.ButtonText = false;
  in.FolderTree = true;
  in.TreeWidth = 150;
  in.ListStyle = 2;
  in.ThumbStep = 5;
  in.ListFont = 11 | 0x40;
  in.ListFontName = "DejaVu Sans";
  // Fields the window does not hold stay as the record has them.
  TEControls8900 out;
  out.ClickStyle = 2;
  out.ConfirmDeletions = false;
  out.ArchiveBounds = {1, 2, 3, 4};
  // The expected record is the input record, with the three fields the window does not hold copied
  // from out.
  TEControls8900 expected = in;
  expected.ClickStyle = out.ClickStyle;
  expected.ConfirmDeletions = out.ConfirmDeletions;
  expected.ArchiveBounds = out.ArchiveBounds;

  // StoreSettings must give the same record whether or not the form has been shown and laid out.
  for (bool shown : {false, true}) {
    TFileForm form;
    form.ApplySettings(in);
    if (shown) {
      form.show();
      QApplication::processEvents();
    }
    form.StoreSettings(out);
    EXPECT_EQ(out, expected) << "shown " << shown;
    EXPECT_TRUE(form.Item("mnuDetails")->isChecked());
    EXPECT_FALSE(form.Item("mnuIcons")->isChecked());
    EXPECT_EQ(form.ThumbsBar()->value(), 5);
    EXPECT_TRUE(form.XL()->font().bold());
    EXPECT_EQ(form.XL()->font().pointSize(), 11);
  }

  // The view styles of the record, each on its menu item; any other value is the list.
  const std::pair<int, const char*> styles[] = {{4, "mnuThumbnails"}, {3, "mnuIcons"}, {2, "mnuDetails"}, {0, "mnuList"}};
  for (const auto& [style, item] : styles) {
    TEControls8900 r;
    r.ListStyle = style;
    TFileForm form;
    form.ApplySettings(r);
    EXPECT_TRUE(form.Item(item)->isChecked()) << style;
    // Styles 3 and above use IconMode. Details, with style 2, leaves XL in ListMode.
    EXPECT_EQ(form.XL()->viewMode(), style >= 3 ? QListView::IconMode : QListView::ListMode) << style;
  }
}

TEST_F(FileFormTest, WindowPlacement) {
  const TWindowBounds centred{100, 75, 700, 525};  // three quarters of 800 x 600
  // Width 73-10 is 63, below 64, so the window is centred; 74-10 is 64 and kept. A right edge of
  // 801 or a bottom of 601 goes past the 800x600 screen, and a negative left or top is off screen;
  // these are centred. Edges equal to the screen size are kept.
  const struct {
    TWindowBounds saved;
    TWindowBounds placed;
  } cases[] = {
      {{10, 20, 410, 320}, {10, 20, 410, 320}},
      {{0, 0, 800, 600}, {0, 0, 800, 600}},
      {{0, 0, 0, 0}, centred},           // a first run
      {{10, 10, 73, 400}, centred},      // narrower than 64
      {{10, 10, 74, 74}, {10, 10, 74, 74}},
      {{-200, 10, 400, 400}, centred},   // off the left edge
      {{10, -1, 400, 400}, centred},
      {{300, 10, 801, 400}, centred},    // beyond the right edge
      {{10, 300, 400, 601}, centred},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlaceExplorerWindow(c.saved, 800, 600), c.placed) << c.saved.Left << "," << c.saved.Top << ","
                                                                 << c.saved.Right << "," << c.saved.Bottom;

  // The window takes the place.
  TEControls8900 r;
  // Off the left edge, so the form is centred on the real screen at three quarters of its size.
  // Integer division matches the form's sums.
  r.ExplorerBounds = {-200, 10, 400, 400};
  TFileForm form;
  form.ApplySettings(r);
  const QSize screen = Screen();
  EXPECT_EQ(form.size(), QSize(screen.width() * 3 / 4, screen.height() * 3 / 4));
  EXPECT_EQ(form.pos(), QPoint((screen.width() - screen.width() * 3 / 4) / 2,
                               (screen.height() - screen.height() * 3 / 4) / 2));
}

TEST_F(FileFormTest, HelpContentsAsksForContextZero) {
  TFileForm form;
  int asked = -1;
  // The Help Contents item passes context 0 to HelpHandler.
  form.HelpHandler = [&](int context) { asked = context; };
  form.Item("mnuHelpContents")->trigger();
  EXPECT_EQ(asked, 0);
}

}  // namespace
}  // namespace kelvra
