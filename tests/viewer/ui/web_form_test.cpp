/*
 * Drives a real TWebForm, built from a TVControls8900 record, through its QActions, which are
 * looked up by object name with Item and Menu. The tests check what the menu table, shortcut
 * switching, bar switches, merged layout, bounds, pop-up rules and editing commands leave behind.
 * Each test builds its own form from the fixture's settings. Changes made before construction act
 * as the stored record, and reads after a trigger show what the form wrote back. Picture tests
 * save a BMP into a test directory and open it with BtnOpenEx. Question tests install
 * TScriptedDialogs through TDialogsScope before the form exists and queue replies in the order
 * commands will ask.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <set>
#include <string>
#include <vector>

#include "viewer/ui/pix.h"
#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"
#include "viewer/ui/web_form.h"

#include "support/qt_app.h"

namespace kelvra {
namespace {

// Fixture giving each test a fresh settings record; the Qt application is set up once for the
// whole suite, before any form is constructed.
class WebFormTest : public ::testing::Test {
 protected:
  // Called once before the first test of the suite, so every TWebForm below is created with an
  // application already in place.
  static void SetUpTestSuite() {
    test::QtApp();
  }

  // Passed to each form, and read back after triggers in the bar-switch, merged-layout and bounds
  // tests, which find the form's changes here; a test that sets fields before building the form
  // sees them as the stored record.
  TVControls8900 settings;
};

// Both the captions and the object names are compared in order, so a reordered, renamed or extra
// top item fails; the ninth item "." named mnufname comes after Help.
TEST_F(WebFormTest, MenuBarHoldsTheNineTopItems) {
  TWebForm form(settings);
  QStringList captions, names;
  for (QAction* a : form.menuBar()->actions()) {
    captions << a->text();
    names << a->objectName();
  }
  EXPECT_EQ(captions, (QStringList{"&File", "&Edit", "&View", "&Image", "&Lab", "E&nhance", "&Tools", "&Help", "."}));
  EXPECT_EQ(names, (QStringList{"mnuFile", "mnuEdit", "mnuView", "mnuImage", "homeLab", "mnuEnhance", "mnuTools",
                                "mnuHelp", "mnufname"}));
}

// Every item of the table becomes an action of that name and caption in its parent menu,
// enabled only when its command is there.
TEST_F(WebFormTest, ActionsFollowTheMenuTable) {
  TWebForm form(settings);
  // Walks the whole menu table; a definition whose name Item cannot resolve stops that test with
  // the name printed.
  for (const TMenuItemDef& d : ViewerMenuItems()) {
    QAction* a = form.Item(d.Name);
    ASSERT_NE(a, nullptr) << d.Name;
    EXPECT_EQ(a->objectName().toStdString(), d.Name);
    // Separators have no caption, command or key to compare, so only their kind is checked.
    if (d.Kind == TMenuKind::Separator) {
      EXPECT_TRUE(a->isSeparator()) << d.Name;
      continue;
    }
    EXPECT_EQ(a->text().toStdString(), d.Caption) << d.Name;
    // Items that also follow the picture and the bookmark list.
    static const std::set<std::string> kStateful = {
        "mnuReload", "mnuEmbedded", "mnuBookmarksView", "mnuBookmarkUnmark", "mnuHistoryClear", "mnuHistorySort",
        "mnuHistorySortReverse", "mnuHistorySave", "mnuBookmarkUp", "mnuBookmarkDn", "mnuNextImage1",
        "mnuPrevImage1", "mnuFirstImage1", "mnuLastImage1", "mnuNextImage", "mnuPrevImage", "mnuFirstImage",
        "mnuLastImage", "mnuPageNext", "mnuPagePrev", "mnuUnmarkP", "mnuClearP", "mnuSortP", "mnuZoom1", "mnuZoomP",
        // the edit commands follow the picture, the marquee and the undo copy
        "mnuUndo", "mnuUndoP", "mnuCrop", "mnuTrim1", "mnuCopyImage", "mnuCopyP", "mnuCopyViewport", "mnuCopyMask",
        "mnuPreset_Region", "mnuPreset_Region2", "mnuRotate90", "mnuRotate270", "mnuRotateNormal", "mnuRotateFine", "mnuMirrorVert",
        "mnuMirrorHorz",
        // the file commands follow the bookmark list
        "mnuFCopy", "mnuFMove", "mnuDeleteV", "mnuRecycle", "mnuDeleteP", "mnuBatchMove", "mnuBatchDelete",
        // the automatic corrections follow the picture and the conform data
        "mnuAutoReference", "mnuAutoContrast", "mnuAutoLighting", "mnuAutoSaturate", "mnuAutoBalance", "mnuAutoGamma",
        "mnuAutoFlash", "mnuAutoWhite", "mnuConformInfo", "mnuConformGet", "mnuConformUse", "mnuConformSat",
        "mnuInitialize1", "mnuCenter1",
        // the filter commands follow the picture
        "mnuSharpen", "mnuNoiseRemoval", "mnuDePixelate", "mnuDeScreen",
        // so do the colour commands
        "mnuArtifacts", "mnuRedEye1", "mnuRandomNoise", "mnuHardLimit", "mnuColorBalance", "mnuSaturation",
        "mnuColorTemperature"};
    // Paste and Empty items and the stateful list are enabled or disabled by rules at run time, so
    // their table EnabledNow value is not compared; a new state-driven item must be listed here or
    // it fails whenever its state differs from the table.
    const bool rulesMayDisable = std::string(d.Name).starts_with("mnuPaste") ||
                                 std::string(d.Name).starts_with("mnuEmpty") || kStateful.count(d.Name) > 0;
    if (!rulesMayDisable && a->isVisible()) {  // hidden actions are disabled as well
      EXPECT_EQ(a->isEnabled(), d.EnabledNow) << d.Name;
    }
    const std::string parent = d.Parent;
    // kMainMenu as parent means a top item on the menu bar; any other parent name must resolve
    // through Menu to a QMenu that holds the action.
    if (parent == kMainMenu) {
      EXPECT_TRUE(form.menuBar()->actions().contains(a)) << d.Name;
    } else {
      QMenu* m = form.Menu(parent);
      ASSERT_NE(m, nullptr) << parent;
      EXPECT_TRUE(m->actions().contains(a)) << d.Name << " not in " << parent;
    }
    // An empty ShortCut string means no key; others are parsed as portable text, so the comparison
    // does not depend on the platform's key names.
    if (*d.ShortCut) {
      EXPECT_EQ(a->shortcut(), QKeySequence(QString::fromLatin1(d.ShortCut), QKeySequence::PortableText)) << d.Name;
    }
  }
  // A few keys are also compared against literal key sequences, so a table string that is wrong
  // but parses to the same wrong key on both sides is still caught.
  EXPECT_EQ(form.Item("mnuPrint")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
  EXPECT_EQ(form.Item("mnuNextImage1")->shortcut(), QKeySequence(Qt::Key_PageDown));
  EXPECT_EQ(form.Item("mnuDeleteV")->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  EXPECT_TRUE(form.Item("mnuScaleJPEG")->isChecked());  // half JPEG mode is on by default
}

// ShortCuts_Disable clears each switched key except kKeptShortCutItem, which keeps Ctrl+B, and
// leaves keys outside SwitchedShortCuts alone; ShortCuts_Enable then restores each switched key
// from its table text.
TEST_F(WebFormTest, ShortCutsDisableKeepsOnlyCtrlB) {
  TWebForm form(settings);
  form.ShortCuts_Disable();
  for (const TShortCutDef& s : SwitchedShortCuts()) {
    const QKeySequence key = form.Item(s.Name)->shortcut();
    if (std::string(s.Name) == kKeptShortCutItem)
      EXPECT_EQ(key, QKeySequence(Qt::CTRL | Qt::Key_B));
    else
      EXPECT_TRUE(key.isEmpty()) << s.Name;
  }
  EXPECT_EQ(form.Item("mnuSave")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));  // not a switched key
  form.ShortCuts_Enable();
  for (const TShortCutDef& s : SwitchedShortCuts())
    EXPECT_EQ(form.Item(s.Name)->shortcut(), QKeySequence(QString::fromLatin1(s.ShortCut))) << s.Name;
}

// Hiding the form clears mnuUndo's key while mnuBookmarksView keeps its own; showing it again
// gives mnuUndo back Ctrl+Z.
TEST_F(WebFormTest, HidingTheWindowHandsTheKeysOver) {
  TWebForm form(settings);
  form.show();
  form.hide();
  EXPECT_TRUE(form.Item("mnuUndo")->shortcut().isEmpty());
  EXPECT_FALSE(form.Item("mnuBookmarksView")->shortcut().isEmpty());
  form.show();
  EXPECT_EQ(form.Item("mnuUndo")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Z));
}

TEST_F(WebFormTest, BarSwitchesHideShowAndUpdateTheRecord) {
  TWebForm form(settings);
  form.show();
  // Each case names a check item, the settings field it writes as a member pointer so one loop
  // serves all five, and the widget it shows or hides.
  struct Case {
    const char* item;
    bool TVControls8900::*field;
    QWidget* widget;
  };
  const Case cases[] = {
      {"mnuToolBar", &TVControls8900::ToolBar, form.PanelTool()},
      {"mnuStatusBar", &TVControls8900::StatusBar, form.statusBar()},
      {"mnuImagingBar", &TVControls8900::ImagingBar, form.PanelSide()},
      {"mnuPathBox", &TVControls8900::PathBox, form.PanelHistory()},
      {"mnuMenuBar", &TVControls8900::MenuBar, form.menuBar()},
  };
  // Every switch starts checked with default settings; two triggers turn it off and back on,
  // checking the record, the check mark and visibility each time, which is why the form is shown
  // first.
  for (const Case& c : cases) {
    QAction* a = form.Item(c.item);
    ASSERT_TRUE(a->isChecked()) << c.item;
    a->trigger();
    EXPECT_FALSE(settings.*c.field) << c.item;
    EXPECT_FALSE(a->isChecked()) << c.item;
    EXPECT_FALSE(c.widget->isVisible()) << c.item;
    a->trigger();
    EXPECT_TRUE(settings.*c.field) << c.item;
    EXPECT_TRUE(c.widget->isVisible()) << c.item;
  }
  // The pop-up's switches run the same commands.
  form.Item("mnuStatusBarP")->trigger();
  // The pop-up item writes the same field, and both the menu item and the pop-up item lose their
  // check.
  EXPECT_FALSE(settings.StatusBar);
  EXPECT_FALSE(form.Item("mnuStatusBar")->isChecked());
  EXPECT_FALSE(form.Item("mnuStatusBarP")->isChecked());
}

// With MenuBar false at construction the bar and all its items are hidden, yet mnuUndo and
// mnuBookmarksView are also actions of the form itself and F1 still reaches the help handler; the
// window must be active for the QTest key click to arrive.
TEST_F(WebFormTest, MenuBarOffHidesTheNineTopItemsButKeepsTheKeys) {
  settings.MenuBar = false;
  TWebForm form(settings);
  form.show();
  for (QAction* a : form.menuBar()->actions()) EXPECT_FALSE(a->isVisible()) << a->objectName().toStdString();
  EXPECT_FALSE(form.menuBar()->isVisible());
  std::vector<int> asked;
  form.HelpHandler = [&](int context) { asked.push_back(context); };
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  QTest::keyClick(&form, Qt::Key_F1);
  // F1 asks for help with context 0, as mnuHelpContents does below.
  EXPECT_EQ(asked, std::vector<int>{0});
  EXPECT_TRUE(form.actions().contains(form.Item("mnuUndo")));
  EXPECT_TRUE(form.actions().contains(form.Item("mnuBookmarksView")));
}

TEST_F(WebFormTest, MergedLayoutPutsTheToolBarIntoThePathBox) {
  TWebForm form(settings);
  form.resize(900, 600);
  form.show();
  // Unmerged layout: ToolBar1 sits in PanelTool, 48 pixels high inside a panel 52 high.
  EXPECT_EQ(form.ToolBar1()->parentWidget(), form.PanelTool());
  EXPECT_EQ(form.ToolBar1()->height(), 48);
  EXPECT_EQ(form.PanelTool()->height(), 52);

  // mnuScreenBar sets ScreenBar and moves ToolBar1 into the path box panel with icon-only buttons;
  // the history panel is then ToolBar2's height plus 6, and the tick marks leave the zoom slider.
  form.Item("mnuScreenBar")->trigger();
  EXPECT_TRUE(settings.ScreenBar);
  EXPECT_EQ(form.ToolBar1()->parentWidget(), form.PanelHistory());
  EXPECT_EQ(form.ToolBar1()->toolButtonStyle(), Qt::ToolButtonIconOnly);
  EXPECT_FALSE(form.PanelTool()->isVisible());
  EXPECT_TRUE(form.ToolBar1()->isVisible());
  EXPECT_EQ(form.PanelHistory()->height(), form.ToolBar2()->height() + 6);
  // Tool bar, second tool bar 2 pixels on, then the bookmark edit at top 3.
  EXPECT_EQ(form.ToolBar1()->x(), 0);
  // right() is the last pixel column, so +1 gives the next free x and +2 the gap before ToolBar2.
  EXPECT_EQ(form.ToolBar2()->x(), form.ToolBar1()->geometry().right() + 1 + 2);
  EXPECT_GT(form.History()->x(), form.ToolBar2()->geometry().right());
  EXPECT_EQ(form.History()->y(), 3);
  EXPECT_GE(form.History()->width(), 64);
  EXPECT_EQ(form.ZoomBar()->tickPosition(), QSlider::NoTicks);
  // In merged mode the separate tool bar switch is hidden, and the path box switch takes the
  // "&Tool bar" caption in both the menu and the pop-up.
  EXPECT_FALSE(form.Item("mnuToolBar")->isVisible());
  EXPECT_EQ(form.Item("mnuPathBox")->text(), "&Tool bar");
  EXPECT_EQ(form.Item("mnuPathBoxP")->text(), "&Tool bar");

  // Path box off hides the merged tool bar with it.
  form.Item("mnuPathBox")->trigger();
  EXPECT_FALSE(form.ToolBar1()->isVisible());
  form.Item("mnuPathBox")->trigger();

  // A second trigger undoes the merge: ToolBar1 returns to PanelTool with text under its icons and
  // the captions come back.
  form.Item("mnuScreenBar")->trigger();
  EXPECT_EQ(form.ToolBar1()->parentWidget(), form.PanelTool());
  EXPECT_EQ(form.ToolBar1()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
  EXPECT_TRUE(form.PanelTool()->isVisible());
  EXPECT_TRUE(form.Item("mnuToolBar")->isVisible());
  EXPECT_EQ(form.Item("mnuPathBox")->text(), "&Path box");
}

// Record values set before construction decide the start state: bars hidden, gamma checked with
// its value in the action data, the custom aspect in its action, fit mode off so the zoom panel
// reads 100%.
TEST_F(WebFormTest, SettingsFromTheRecordAtStart) {
  settings.ToolBar = false;
  settings.ImagingBar = false;
  settings.ViewGamma = 120;
  settings.FitToWindow = false;
  settings.CustomAspect = 1500;
  TWebForm form(settings);
  form.show();
  EXPECT_FALSE(form.PanelTool()->isVisible());
  EXPECT_FALSE(form.PanelSide()->isVisible());
  EXPECT_TRUE(form.PanelHistory()->isVisible());
  EXPECT_FALSE(form.Item("mnuToolBar")->isChecked());
  EXPECT_TRUE(form.Item("mnuViewGamma")->isChecked());
  EXPECT_EQ(form.Item("mnuViewGamma")->data().toInt(), 120);
  EXPECT_EQ(form.Item("mnuAspectCustom")->data().toInt(), 1500);
  EXPECT_FALSE(form.Item("mnuFitWindow1")->isChecked());
  EXPECT_EQ(form.StatusPanel(1)->text(), "100%");
  EXPECT_EQ(form.StatusPanel(0)->text(), "Ready.");
}

// ViewerBounds holds left, top, right and bottom: {40, 30, 540, 430} gives position 40,30 and size
// 500 by 400, and StoreSettings writes the same four values into a cleared record.
TEST_F(WebFormTest, BoundsRestoreAndStoreRoundTrip) {
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  settings.ViewerBounds = {40, 30, 40 + 500, 30 + 400};
  TWebForm form(settings);
  form.RestoreBounds();
  EXPECT_EQ(form.pos(), QPoint(40, 30));
  EXPECT_EQ(form.size(), QSize(500, 400));
  settings.ViewerBounds = {};
  form.StoreSettings();
  EXPECT_EQ(settings.ViewerBounds, (TWindowBounds{40, 30, 540, 430}));

  // Too small a window gets half the screen.
  settings.ViewerBounds = {10, 10, 50, 40};
  form.RestoreBounds();
  // The halves use integer division of the primary screen size.
  EXPECT_EQ(form.size(), QSize(screen.width() / 2, screen.height() / 2));
}

// With the tool bar as source the pop-up shows only the five bar switches in this order;
// separators and hidden items are skipped when collecting captions.
TEST_F(WebFormTest, PopupOnTheToolBarShowsOnlyTheBarSwitches) {
  TWebForm form(settings);
  form.show();
  form.PopupMainMenu(TPopupSource::ToolBar, form.mapToGlobal(QPoint(20, 20)));
  QMenu* popup = form.MainMenuPopup();
  EXPECT_TRUE(popup->isVisible());
  QStringList shown;
  for (QAction* a : popup->actions())
    if (a->isVisible() && !a->isSeparator()) shown << a->text();
  EXPECT_EQ(shown, (QStringList{"&Tool bar", "&Status bar", "&Menu bar", "&Imaging bar", "&Path box"}));
  popup->hide();

  // Opening a top menu runs the rules for the menu bar: the bar switches are all there.
  form.PopupMainMenu(TPopupSource::Picture, form.mapToGlobal(QPoint(20, 20)));
  // The picture pop-up shows mnuOpenP; it is hidden before the next menu opens.
  popup->hide();
  EXPECT_TRUE(form.Item("mnuOpenP")->isVisible());
  // Popping up the View menu runs its own rules, so mnuToolBar is visible again whatever the
  // pop-up hid.
  form.Menu("mnuView")->popup(form.mapToGlobal(QPoint(10, 10)));
  EXPECT_TRUE(form.Item("mnuToolBar")->isVisible());
  form.Menu("mnuView")->hide();
}

TEST_F(WebFormTest, ExitClosesAndHelpGoesToTheHandler) {
  TWebForm form(settings);
  std::vector<int> asked;
  form.HelpHandler = [&](int context) { asked.push_back(context); };
  form.show();
  // mnuHelpContents and btnHelp both reach HelpHandler, one request each.
  form.Item("mnuHelpContents")->trigger();
  EXPECT_EQ(asked, std::vector<int>{0});
  EXPECT_TRUE(form.Item("btnHelp")->isEnabled());
  form.Item("btnHelp")->trigger();
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_TRUE(form.Item("btnPrint")->isEnabled());
  EXPECT_TRUE(form.Item("btnSave")->isEnabled());

  // A refused close leaves the window up; Exit closes once the question allows it.
  bool allow = false;
  int asks = 0;
  // CloseQuery is asked on each Exit; false leaves the form shown, so two triggers give two asks
  // and only the second closes it.
  form.CloseQuery = [&] {
    ++asks;
    return allow;
  };
  form.Item("mnuQuit")->trigger();
  EXPECT_TRUE(form.isVisible());
  allow = true;
  form.Item("mnuQuit")->trigger();
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(asks, 2);
}

TEST_F(WebFormTest, BlankPictureIsPaintedInTheBackgroundColour) {
  settings.BackgroundColor = 0x00FF8000;  // Windows value: blue FF, green 80, red 00
  TWebForm form(settings);
  form.resize(800, 600);  // room for the picture at its own size in fit mode
  form.show();
  // With no picture the TPix from Sky95 is 32 by 32 and filled with the background, checked at an
  // inner pixel and at the last corner pixel.
  TPix* sky = form.Sky95();
  EXPECT_EQ(sky->size(), QSize(32, 32));
  const QImage shot = sky->grab().toImage();
  EXPECT_EQ(shot.pixel(5, 5), qRgb(0x00, 0x80, 0xFF));
  EXPECT_EQ(shot.pixel(31, 31), qRgb(0x00, 0x80, 0xFF));

  // Row 0 of the bitmap is the top of the picture on screen.
  TBitmap striped;
  striped.SetSize(32, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      // Scanlines hold 3 bytes per pixel in blue, green, red order, so row 0 written as 10, 20, 30
      // reads back as qRgb(0x30, 0x20, 0x10); the other rows match the background, so only the top
      // row tells which way up the picture is.
      uint8_t* p = striped.ScanLine(y) + 3 * x;
      p[0] = y == 0 ? 0x10 : 0xFF, p[1] = y == 0 ? 0x20 : 0x80, p[2] = y == 0 ? 0x30 : 0x00;
    }
  const std::filesystem::path file = test::MakeTestDir("blank") / "striped.bmp";
  SavePictureFile(file, striped, "BMP");
  // The test stops here unless BtnOpenEx reports the file opened, so the grab below never checks
  // the blank view.
  ASSERT_TRUE(form.BtnOpenEx(file.string()));
  const QImage after = sky->grab().toImage();
  EXPECT_EQ(after.pixel(7, 0), qRgb(0x30, 0x20, 0x10));
  EXPECT_EQ(after.pixel(7, 31), qRgb(0x00, 0x80, 0xFF));
}

// The auto fix buttons ask through a message box: No leaves the pixels as opened, the document
// unmodified and undo off. Yes with the box ticked applies, sets AutoFixPromptOff and enables
// undo, after which mnuAutoGamma runs without asking.
TEST_F(WebFormTest, AutoFixButtonsAskAndNoPutsThePictureBack) {
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TWebForm form(settings);
  QAction* contrast = form.Item("btnAutoContrast");
  QAction* boost = form.Item("btnBoostSaturation");
  ASSERT_NE(contrast, nullptr);
  ASSERT_NE(boost, nullptr);
  EXPECT_FALSE(contrast->isEnabled()) << "no picture yet";
  EXPECT_FALSE(boost->isEnabled());

  TBitmap dull;
  dull.SetSize(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = dull.ScanLine(y) + 3 * x;
      // Gradients in blue and green give the corrections something to change, so the later
      // inequality with the opened bytes holds.
      p[0] = static_cast<uint8_t>(40 + x / 2), p[1] = static_cast<uint8_t>(60 + y), p[2] = static_cast<uint8_t>(90);
    }
  const std::filesystem::path file = test::MakeTestDir("autofix") / "dull.bmp";
  SavePictureFile(file, dull, "BMP");
  ASSERT_TRUE(form.BtnOpenEx(file.string()));
  // Pixel bytes right after opening, the reference for every "put back" comparison.
  const std::vector<uint8_t> opened = form.Document().Bitmap().Store().Data;
  EXPECT_TRUE(contrast->isEnabled());
  EXPECT_TRUE(boost->isEnabled());

  // Replies are queued before the trigger and handed out in order, one per question.
  dialogs.QueueMsgBoxResult(mrNo);
  contrast->trigger();
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  EXPECT_EQ(form.Document().Bitmap().Store().Data, opened);
  EXPECT_FALSE(form.Document().Modified());
  EXPECT_FALSE(form.Item("mnuUndo")->isEnabled());

  // Combining mrYes with kCheckBoxTicked answers yes with the box ticked, which the form records
  // in AutoFixPromptOff.
  dialogs.QueueMsgBoxResult(mrYes | kCheckBoxTicked);
  boost->trigger();
  EXPECT_NE(form.Document().Bitmap().Store().Data, opened);
  EXPECT_TRUE(form.AutoFixPromptOff);
  EXPECT_TRUE(form.Item("mnuUndo")->isEnabled());
  EXPECT_EQ(form.StatusPanel(0)->text(), "Ready.");

  form.Item("mnuAutoGamma")->trigger();
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 2u) << "no prompt once switched off";
  EXPECT_FALSE(form.Item("mnuConformUse")->isEnabled()) << "no conform data yet";
  form.Item("mnuConformGet")->trigger();
  // mnuConformUse becomes enabled once mnuConformGet has run on the open picture.
  EXPECT_TRUE(form.Item("mnuConformUse")->isEnabled());
}

// The four colour items and btnNaturalize are disabled until a picture is open. A queued filter
// result is applied by mnuColorTemperature and undone exactly by mnuUndo, and btnNaturalize's No
// reply opens the saturation dialog.
TEST_F(WebFormTest, ColourDialogItemsFollowThePictureAndNaturalizeOpensItsMethod) {
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TWebForm form(settings);
  const char* items[] = {"mnuHardLimit", "mnuColorBalance", "mnuSaturation", "mnuColorTemperature", "btnNaturalize"};
  for (const char* name : items) {
    ASSERT_NE(form.Item(name), nullptr) << name;
    EXPECT_FALSE(form.Item(name)->isEnabled()) << name << ": no picture yet";
  }
  TBitmap tinted;
  tinted.SetSize(40, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      uint8_t* p = tinted.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(30 + x), p[1] = static_cast<uint8_t>(80 + y), p[2] = static_cast<uint8_t>(150 + x);
    }
  const std::filesystem::path file = test::MakeTestDir("colourdlg") / "tinted.bmp";
  SavePictureFile(file, tinted, "BMP");
  ASSERT_TRUE(form.BtnOpenEx(file.string()));
  const std::vector<uint8_t> opened = form.Document().Bitmap().Store().Data;
  for (const char* name : items) EXPECT_TRUE(form.Item(name)->isEnabled()) << name;

  // A queued filter result is returned as the dialog's answer; its values only need to change the
  // pixels.
  TFilterDlgResult shift{113, 10, 10, 0, -10, 0, 0};
  dialogs.QueueFilter(shift);
  form.Item("mnuColorTemperature")->trigger();
  EXPECT_NE(form.Document().Bitmap().Store().Data, opened);
  EXPECT_TRUE(form.Item("mnuUndo")->isEnabled());
  form.Item("mnuUndo")->trigger();
  EXPECT_EQ(form.Document().Bitmap().Store().Data, opened);

  // "No" puts the picture back and opens the saturation dialog on "Naturalize CCD".
  dialogs.QueueMsgBoxResult(mrNo);
  // The saturation dialog gets no result, so nothing more is applied and the bytes stay as opened.
  dialogs.QueueFilter(std::nullopt);
  form.Item("btnNaturalize")->trigger();
  EXPECT_EQ(form.Document().Bitmap().Store().Data, opened);
  // Two filter dialogs so far: the colour temperature one, and the one Naturalize opened in
  // saturation mode at item 2.
  const auto asked = dialogs.RecordsOf(TDialogKind::Filter);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[1].mode, fkColorSaturation);
  EXPECT_EQ(asked[1].filter.StartItem, 2);
}

}  // namespace
}  // namespace kelvra
