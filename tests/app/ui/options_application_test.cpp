/*
 * Tests the options dialog end to end inside a started application shell: options are opened
 * through the viewer's menu item or ShowOptions, driven by a queued lambda, and the viewer window,
 * explorer window, stored records and settings are checked afterwards. SetUp deletes the stored
 * viewer, explorer and explore-folder settings so each shell starts from defaults, and a scripted
 * dialogs object stands in for every dialog the shell would ask. The restart test builds a second
 * shell after the first has exited, to read back what the first one saved.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <filesystem>
#include <fstream>
#include <functional>

#include "app/ui/application.h"
#include "app/ui/options_form.h"
#include "app/ui/options_form_driver.h"
#include "explorer/ui/file_form.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "platform/dialogs.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

using test::BoxOf;

// Runs the steps on the options dialog once it is up, then answers it with Ok.
void WhenOptionsOpen(const std::function<void(TOptionsForm&)>& steps) {
  // The shared driver expects its steps to close the dialog, so this wrapper always ends with Ok.
  test::WhenOptionsOpen([steps](TOptionsForm& form) {
    steps(form);
    form.OkButton()->click();
  });
}

// Picks the colour when the colour chooser is up.
void ChooseColourWhenAsked(const QColor& colour) {
  // The timer must be queued before the click that opens the chooser, because that click blocks in
  // the chooser's modal loop. A failed ASSERT returns only from this lambda.
  QTimer::singleShot(0, [colour] {
    auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(chooser, nullptr);
    chooser->setCurrentColor(colour);
    chooser->accept();
  });
}

// The viewer's background is read from the palette of the scroll box's viewport.
QColor Background(const TWebForm& web) { return web.ScrollBox()->viewport()->palette().color(QPalette::Window); }

class OptionsApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::QtApp();
    for (std::string_view name : {regvalue::kVControls8900, regvalue::kEControls8900, regvalue::kExploreDir})
      Settings().DeleteValue(kRegistryKey, name);
  }
  // Sets the exit flag before closing the web form; the restart test relies on this path to store
  // the records it reads back.
  static void Exit(TApplicationShell& shell) {
    shell.CloseState().ExitChosen = true;
    shell.WebForm()->close();
  }

  TScriptedDialogs dialogs;
  // Declared after `dialogs`, so the scope is built around a live object and is destroyed before
  // it.
  TDialogsScope scope{dialogs};
};

TEST_F(OptionsApplicationTest, ToolBarOffAndGreyBackgroundActAtOnceAndSurviveARestart) {
  const QColor grey(128, 128, 128);
  {
    TApplicationShell shell({});
    shell.Start();
    // Lets the started windows process their pending events before the test looks at them.
    QTest::qWait(20);
    TWebForm& web = *shell.WebForm();
    ASSERT_FALSE(web.PanelTool()->isHidden());
    std::string page;
    bool shortcutWhileOpen = true, toolBarHiddenAtApply = false;
    QColor backgroundAtApply;
    WhenOptionsOpen([&](TOptionsForm& form) {
      page = form.Pages()->currentWidget()->objectName().toStdString();
      // The menu item loses its shortcut while the dialog is open and gets Alt+O back afterwards.
      shortcutWhileOpen = !web.Item("mnuOptionsV")->shortcut().isEmpty();
      BoxOf(form, "chkToolbar")->click();
      ChooseColourWhenAsked(grey);
      form.findChild<QPushButton*>("PanelBackground")->click();
      // Apply changes the window at once, while the dialog is still open: the tool bar is already
      // hidden and the background already grey.
      form.ApplyButton()->click();
      toolBarHiddenAtApply = web.PanelTool()->isHidden();
      backgroundAtApply = Background(web);
    });
    web.Item("mnuOptionsV")->trigger();
    EXPECT_EQ(page, "tabViewer");
    EXPECT_FALSE(shortcutWhileOpen);
    EXPECT_EQ(web.Item("mnuOptionsV")->shortcut(), QKeySequence("Alt+O"));
    EXPECT_TRUE(toolBarHiddenAtApply);
    EXPECT_EQ(backgroundAtApply, grey);
    EXPECT_FALSE(web.Item("mnuToolBar")->isChecked());
    Exit(shell);
  }
  TApplicationShell again({});
  EXPECT_FALSE(again.ViewerRecord().ToolBar);
  // Grey 128,128,128 is stored as 0x808080.
  EXPECT_EQ(again.ViewerRecord().BackgroundColor, 0x808080u);
  again.Start();
  QTest::qWait(20);
  EXPECT_TRUE(again.WebForm()->PanelTool()->isHidden());
  EXPECT_EQ(Background(*again.WebForm()), grey);
  Exit(again);
}

TEST_F(OptionsApplicationTest, MergingAndUnmergingMoveTheToolBarThroughTheViewersCommands) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  TWebForm& web = *shell.WebForm();
  struct Step {
    const char* what;
    std::vector<const char*> clicks;
    bool merged, toolBar, toolBarInPathBox, panelToolShown;
  };
  // The steps run in order on one shell, and each starts from the state the previous step left.
  // While merged, the tool bar sits in the path box panel, the tool panel is hidden and the
  // ToolBar record is false. Backing out restores the tool bar only if chkToolbar is ticked again.
  const Step steps[] = {
      {"merge the shown tool bar", {"chkScreenBar"}, true, false, true, false},
      {"back out of the merge with the tool bar ticked again", {"chkScreenBar", "chkToolbar"}, false, true, false,
       true},
      {"merge, then back out leaving the tool bar off", {"chkScreenBar"}, true, false, true, false},
      {"unmerged without a tool bar", {"chkScreenBar"}, false, false, false, false},
  };
  for (const Step& step : steps) {
    WhenOptionsOpen([&](TOptionsForm& form) {
      for (const char* name : step.clicks) BoxOf(form, name)->click();
    });
    web.Item("mnuOptionsV")->trigger();
    EXPECT_EQ(shell.ViewerRecord().ScreenBar, step.merged) << step.what;
    EXPECT_EQ(shell.ViewerRecord().ToolBar, step.toolBar) << step.what;
    EXPECT_EQ(web.Item("mnuScreenBar")->isChecked(), step.merged) << step.what;
    EXPECT_EQ(web.ToolBar1()->parentWidget() == web.PanelHistory(), step.toolBarInPathBox) << step.what;
    EXPECT_EQ(!web.PanelTool()->isHidden(), step.panelToolShown) << step.what;
  }
  Exit(shell);
}

TEST_F(OptionsApplicationTest, ExplorerSwitchesReachTheExplorerAndSaveProfileGuardsItsRecord) {
  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  TFileForm& explorer = *shell.FileForm();
  bool toolsWhileOpen = true;
  std::string page;
  // Queued by hand rather than through the Ok wrapper, because this test also reads the page and
  // the explorer's Tools menu while the dialog is up.
  QTimer::singleShot(0, [&] {
    auto* form = qobject_cast<TOptionsForm*>(QApplication::activeModalWidget());
    ASSERT_NE(form, nullptr);
    page = form->Pages()->currentWidget()->objectName().toStdString();
    toolsWhileOpen = explorer.Menu("mnuTools")->menuAction()->isEnabled();
    BoxOf(*form, "chkStatusbarX")->click();
    BoxOf(*form, "chkFolderTreeX")->click();
    BoxOf(*form, "chkSaveProfile")->click();
    form->OkButton()->click();
  });
  // Page argument 4 opens the explorer page, and the Tools menu stays disabled while the dialog is
  // open.
  EXPECT_EQ(shell.ShowOptions(4, &explorer), kOptionsOk);
  EXPECT_EQ(page, "tabExplorer");
  EXPECT_FALSE(toolsWhileOpen);
  EXPECT_FALSE(explorer.Item("mnuStatusBar")->isChecked());
  EXPECT_TRUE(explorer.Item("mnuFolderTree")->isChecked());
  EXPECT_FALSE(shell.SaveProfile());
  Exit(shell);
  // After exit the viewer record is written, but with Save profile unticked the explorer record is
  // not.
  EXPECT_TRUE(Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900).has_value());
  EXPECT_FALSE(Settings().ReadBinary(kRegistryKey, regvalue::kEControls8900).has_value());
}

TEST_F(OptionsApplicationTest, ANewFaxQualityReopensTheMultiPageFaxShown) {
  // Three 1-bit fax pages, 64 pixels wide: "16 shades" shows them at a third.
  std::vector<test::TiffPage> pages;
  for (int i = 0; i < 3; ++i) {
    test::TiffPage p;
    p.width = 64;
    p.height = 40;
    p.bits = 1;
    p.photometric = PHOTOMETRIC_MINISWHITE;
    p.compression = COMPRESSION_CCITTFAX4;
    // One bit per pixel: each 64-pixel row takes 8 bytes, so each page holds 8 × 40 = 320 bytes of
    // 0x0F.
    p.pixels.assign(static_cast<size_t>(p.width / 8) * p.height, 0x0F);
    pages.push_back(p);
  }
  const fs::path file = test::MakeTestDir("options-fax") / "fax.tif";
  const test::Bytes bytes = test::MakeTiff(pages);
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

  TApplicationShell shell({});
  shell.Start();
  QTest::qWait(20);
  TWebForm& web = *shell.WebForm();
  ASSERT_TRUE(web.BtnOpenEx(file.string()));
  ASSERT_EQ(web.Document().PageCount(), 3);
  // At a third of 64 pixels, integer division gives 21.
  EXPECT_EQ(web.Document().PictureWidth(), 21);
  struct Case {
    int quality;
    int width;
  };
  // The quality is the index of the radio button inside grpFaxQuality: quality 0 shows the full 64
  // pixels and quality 1 shows 32.
  for (const Case& c : {Case{0, 64}, Case{1, 32}}) {
    WhenOptionsOpen([&](TOptionsForm& form) {
      form.findChild<QWidget*>("grpFaxQuality")->findChildren<QRadioButton*>()[c.quality]->click();
    });
    web.Item("mnuOptionsV")->trigger();
    EXPECT_EQ(shell.ViewerRecord().FaxQuality, c.quality);
    EXPECT_EQ(web.Document().PictureWidth(), c.width) << c.quality;
  }
  Exit(shell);
}

}  // namespace
}  // namespace kelvra
