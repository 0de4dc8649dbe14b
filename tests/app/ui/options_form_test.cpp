/*
 * Tests the options dialog on its own, against a fake host that logs the actions it is asked to
 * take and against plain viewer and explorer records. Show queues the steps and then calls
 * ShowOptionsDialog, which blocks until the steps close the dialog; help contexts are collected in
 * helpShown. Ok writes the chosen values back into the fixture's viewer record, which the tests
 * read after the call. Some tests build the form directly from OptionsFromRecords and show it
 * without a modal loop, to check how the boxes enable, hide and relabel each other as they are
 * clicked.
 */
#include "app/ui/options_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/options_fake_host.h"
#include "app/ui/options_form_driver.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

using test::BoxOf;
using test::TFakeOptionsHost;
using test::WhenOptionsOpen;


class OptionsFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }

  // The steps are queued before the call because ShowOptionsDialog does not return until the
  // dialog closes.
  int Show(int page, bool fullScreen, const std::function<void(TOptionsForm&)>& steps) {
    WhenOptionsOpen(steps);
    return ShowOptionsDialog(page, fullScreen, {viewer, explorer, saveProfile}, host,
                             [this](int context) { helpShown.push_back(context); });
  }

  TVControls8900 viewer;
  TEControls8900 explorer;
  bool saveProfile = true;
  // Declared after `viewer`, so the record exists before the host is built from it.
  TFakeOptionsHost host{viewer};
  std::vector<int> helpShown;
};

TEST_F(OptionsFormTest, PageArgumentReturnCodesAndHelp) {
  struct Case {
    int argument;
    const char* page;
    int help;
    bool ok;
  };
  // Page 4 is the explorer page with help context 102; every other page gives 103. An argument of
  // 7 matches no page and opens the viewer page.
  const Case cases[] = {
      {0, "tabViewer", 103, true},      {1, "tabGraphics", 103, false}, {2, "tabSlideshow", 103, true},
      {3, "tabMultimedia", 103, false}, {4, "tabExplorer", 102, true},  {7, "tabViewer", 103, false},
  };
  for (const Case& c : cases) {
    helpShown.clear();
    std::string shownPage;
    const int result = Show(c.argument, false, [&](TOptionsForm& form) {
      shownPage = form.Pages()->currentWidget()->objectName().toStdString();
      form.HelpButton()->click();
      (c.ok ? form.OkButton() : form.CancelButton())->click();
    });
    EXPECT_EQ(shownPage, c.page) << c.argument;
    EXPECT_EQ(helpShown, std::vector<int>{c.help}) << c.argument;
    EXPECT_EQ(result, c.ok ? kOptionsOk : kOptionsCancelled) << c.argument;
  }
  // The Advanced page has the explorer's help too.
  helpShown.clear();
  Show(0, false, [](TOptionsForm& form) {
    // The Advanced page uses the explorer's help context, 102.
    form.SelectPage(opAdvanced);
    form.HelpButton()->click();
    form.reject();
  });
  EXPECT_EQ(helpShown, std::vector<int>{102});
}

TEST_F(OptionsFormTest, ApplyActsAtOnceAndCancelKeepsWhatWasApplied) {
  std::vector<std::string> logAfterApply;
  bool applyEnabledBefore = true, applyEnabledAfterTick = false, applyEnabledAfterApply = true;
  // Apply starts disabled, turns on with the first change and turns off again once applied. The
  // host log after Apply holds the two actions for the tool bar tick. Cancel then drops only the
  // unapplied status bar change, so ToolBar stays off.
  const int result = Show(0, false, [&](TOptionsForm& form) {
    applyEnabledBefore = form.ApplyButton()->isEnabled();
    BoxOf(form, "chkToolbar")->click();
    applyEnabledAfterTick = form.ApplyButton()->isEnabled();
    form.ApplyButton()->click();
    applyEnabledAfterApply = form.ApplyButton()->isEnabled();
    logAfterApply = host.Log;
    // A later change is dropped with Cancel.
    BoxOf(form, "chkStatusbar")->click();
    form.CancelButton()->click();
  });
  EXPECT_FALSE(applyEnabledBefore);
  EXPECT_TRUE(applyEnabledAfterTick);
  EXPECT_FALSE(applyEnabledAfterApply);
  EXPECT_EQ(logAfterApply, (std::vector<std::string>{"toggle tool bar", "layout"}));
  EXPECT_EQ(result, kOptionsCancelled);
  EXPECT_FALSE(viewer.ToolBar);
  EXPECT_TRUE(viewer.StatusBar);
}

TEST_F(OptionsFormTest, OpeningChangesNoSettingUntilApplied) {
  // Auto centre without auto size: the box is unticked on sight, the record only on Ok.
  viewer.AutoCenter = true;
  viewer.AutoSize = false;
  viewer.PhotoCDStep = 11;
  bool autoCenterShown = true;
  int photoCDShown = -1;
  Show(0, false, [&](TOptionsForm& form) {
    autoCenterShown = BoxOf(form, "chkAutoCenter")->isChecked();
    photoCDShown = form.Values().PhotoCDStep;
    form.CancelButton()->click();
  });
  EXPECT_FALSE(autoCenterShown);
  EXPECT_EQ(photoCDShown, 6);
  EXPECT_TRUE(viewer.AutoCenter);
  EXPECT_EQ(viewer.PhotoCDStep, 11);
  EXPECT_TRUE(host.Log.empty());

  Show(0, false, [](TOptionsForm& form) { form.OkButton()->click(); });
  EXPECT_FALSE(viewer.AutoCenter);
  EXPECT_EQ(viewer.PhotoCDStep, 6);
}

TEST_F(OptionsFormTest, BoxesFollowTheRulesAsTheyAreClicked) {
  TOptionsForm form(OptionsFromRecords(viewer, explorer, true), false);
  form.show();
  QCheckBox* toolBar = BoxOf(form, "chkToolbar");
  QCheckBox* pathBox = BoxOf(form, "chkPathBox");
  // Merging the screen bar hides and unticks the tool bar box and relabels the path box "&Tool
  // bar"; unmerging shows the box again and restores the "&Path box" label.
  BoxOf(form, "chkScreenBar")->click();
  EXPECT_FALSE(toolBar->isVisible());
  EXPECT_FALSE(toolBar->isChecked());
  EXPECT_EQ(pathBox->text(), "&Tool bar");
  BoxOf(form, "chkScreenBar")->click();
  EXPECT_TRUE(toolBar->isVisible());
  EXPECT_EQ(pathBox->text(), "&Path box");

  QCheckBox* autoCenter = BoxOf(form, "chkAutoCenter");
  // Auto centre is enabled only while auto size is ticked, and turning auto size off also unticks
  // it.
  EXPECT_FALSE(autoCenter->isEnabled());
  BoxOf(form, "chkAutoSize")->click();
  EXPECT_TRUE(autoCenter->isEnabled());
  autoCenter->click();
  BoxOf(form, "chkAutoSize")->click();
  EXPECT_FALSE(autoCenter->isEnabled());
  EXPECT_FALSE(autoCenter->isChecked());

  // Each click below disables a dependent box: single click disables underline-all, and so on for
  // the other pairs.
  BoxOf(form, "chkSingleClick")->click();
  EXPECT_FALSE(BoxOf(form, "chkUnderlineAll")->isEnabled());
  BoxOf(form, "chkToolbarX")->click();
  EXPECT_FALSE(BoxOf(form, "chkWin98styleX")->isEnabled());
  BoxOf(form, "chk_amControls")->click();
  EXPECT_FALSE(BoxOf(form, "chk_amTracker")->isEnabled());
  BoxOf(form, "chkMenubar")->click();
  EXPECT_FALSE(BoxOf(form, "chkMaxFullScreenMenu")->isEnabled());
  EXPECT_FALSE(form.findChild<QCheckBox*>("chkLargeThumbs")->isVisible());
}

TEST_F(OptionsFormTest, FullScreenHidingAllBarsLeavesEveryBarBoxDisabled) {
  viewer.MaxFullScreen = true;
  // With MaxFullScreen set on a full-screen dialog, every bar box is disabled, while boxes that
  // are not about bars, such as auto size, stay enabled.
  TOptionsForm form(OptionsFromRecords(viewer, explorer, true), true);
  form.show();
  for (const char* name : {"chkMenubar", "chkToolbar", "chkPathBox", "chkSideBar", "chkStatusbar", "chkMaxFullScreen",
                           "chkMaxFullScreenMenu", "chkScreenBar"})
    EXPECT_FALSE(BoxOf(form, name)->isEnabled()) << name;
  EXPECT_TRUE(BoxOf(form, "chkAutoSize")->isEnabled());
}

TEST_F(OptionsFormTest, DelayLabelAndApplyFollowTheScrollBar) {
  viewer.SlideDelay = 1500;
  TOptionsForm form(OptionsFromRecords(viewer, explorer, true), false);
  auto* bar = form.findChild<QScrollBar*>("ScrollBarDelay");
  auto* label = form.findChild<QLabel*>("lblDelay");
  ASSERT_TRUE(bar && label);
  EXPECT_EQ(bar->maximum(), kMaxSlideDelay);
  EXPECT_EQ(label->text(), "&Delay = 1.5s");
  // Setting the value it already has is not a change, so Apply stays off. One page step moves 1500
  // to 2500, shown as 2.5s, which turns Apply on.
  bar->setValue(1500);
  EXPECT_FALSE(form.ApplyButton()->isEnabled());
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(label->text(), "&Delay = 2.5s");
  EXPECT_TRUE(form.ApplyButton()->isEnabled());
  bar->setValue(kMaxSlideDelay);
  // The label shows seconds with one decimal, so the maximum reads 60.0s.
  EXPECT_EQ(label->text(), "&Delay = 60.0s");
}

TEST_F(OptionsFormTest, TheColourPanelOpensTheChooserOnAClickOnly) {
  bool chooserOnFocus = true, applyAfterChoice = false;
  const int result = Show(0, false, [&](TOptionsForm& form) {
    auto* panel = form.findChild<QPushButton*>("PanelBackground");
    ASSERT_NE(panel, nullptr);
    // A Tab focus must not open the chooser; only the click below does.
    panel->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    chooserOnFocus = qobject_cast<QColorDialog*>(QApplication::activeModalWidget()) != nullptr;
    QTimer::singleShot(0, [] {
      auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(chooser, nullptr);
      chooser->setCurrentColor(QColor(128, 128, 128));
      chooser->accept();
    });
    panel->click();
    applyAfterChoice = form.ApplyButton()->isEnabled();
    form.OkButton()->click();
  });
  EXPECT_FALSE(chooserOnFocus);
  EXPECT_TRUE(applyAfterChoice);
  EXPECT_EQ(result, kOptionsOk);
  EXPECT_EQ(viewer.BackgroundColor, 0x808080u);
  // The grey 128,128,128 is 0x808080, which the host logs in decimal as 8421504.
  EXPECT_EQ(host.Log, std::vector<std::string>{"background 8421504"});
}

}  // namespace
}  // namespace kelvra
