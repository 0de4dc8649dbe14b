/*
 * Checks the viewer's side toolbar "ToolBarSide". The tests cover its ten buttons' tips and when
 * each button is live. A button names its menu item in the "runs" property and follows that item's
 * state; with no item, it is live when an auto-fix command exists and a picture is shown.
 * Triggering a live button must run the item or record a command, and disabled icons must look
 * faded. The fixture builds one TWebForm from default settings with scripted dialogs, and
 * ExpectButtonsFollowTheirItems is rerun after each way menu states get updated.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QMenu>
#include <QSignalSpy>
#include <QToolBar>

#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "viewer/auto_fix_commands.h"
#include "viewer/ui/web_form.h"
#include "viewer/viewer_menus.h"

namespace kelvra {
namespace {

class ImagingBarTest : public ::testing::Test {
 protected:
  // The Qt application is made once for the suite, before any fixture builds its form.
  static void SetUpTestSuite() { test::QtApp(); }

  // Separators are skipped, so the result holds only the buttons, in toolbar order.
  std::vector<QAction*> Buttons() const {
    std::vector<QAction*> out;
    for (QAction* a : form.findChild<QToolBar*>("ToolBarSide")->actions())
      if (!a->isSeparator()) out.push_back(a);
    return out;
  }

  // Every button is live exactly when the item it runs is, and a live button runs it.
  void ExpectButtonsFollowTheirItems(const char* when) {
    for (QAction* button : Buttons()) {
      const std::string runs = button->property("runs").toString().toStdString();
      const std::string name = button->objectName().toStdString() + " " + when;
      // An empty "runs" property means the button has no menu item behind it.
      if (runs.empty()) {
        // A button with a command of its own (no menu item) is live with a picture.
        if (FindAutoFixCommand(button->objectName().toStdString()) == nullptr) {
          EXPECT_FALSE(button->isEnabled()) << name << ": no command";
          continue;
        }
        EXPECT_EQ(button->isEnabled(), form.Document().PictureShown()) << name;
        if (button->isEnabled()) {
          // Counting the recorded commands before the trigger shows the command actually ran.
          const size_t recorded = form.Document().RecordedCommands().size();
          button->trigger();
          EXPECT_GT(form.Document().RecordedCommands().size(), recorded) << name;
        }
        continue;
      }
      QAction* item = form.Item(runs);
      ASSERT_NE(item, nullptr) << name;
      EXPECT_EQ(button->isEnabled(), item->isEnabled()) << name;
      const TMenuItemDef* def = FindViewerMenuItem(runs);
      ASSERT_NE(def, nullptr) << name;
      // An item that is not built yet (EnabledNow false) must keep its button off.
      if (!def->EnabledNow) {
        EXPECT_FALSE(button->isEnabled()) << name << ": " << runs << " is not built";
      }
      if (button->isEnabled()) {
        // The spy counts triggered signals, and exactly one is expected per press.
        QSignalSpy ran(item, &QAction::triggered);
        button->trigger();
        EXPECT_EQ(ran.count(), 1) << name;
      }
    }
  }

  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  // settings is declared before form, which is built from it.
  TVControls8900 settings;
  TWebForm form{settings};
};

TEST_F(ImagingBarTest, HoldsTheTenButtonsWithTheirTips) {
  std::vector<std::string> tips;
  for (QAction* a : Buttons()) tips.push_back(a->toolTip().toStdString());
  EXPECT_EQ(tips, (std::vector<std::string>{"Improve contrast", "Improve midtones (gamma)",
                                            "Improve exposure with simulated flash",
                                            "Equalize and improve color balance", "Boost color saturation",
                                            "Make digital camera pictures more natural",
                                            "Clean and minimize blemishes", "Improve sharpness", "Remove 'red eye'",
                                            "Show image histogram"}));
}

TEST_F(ImagingBarTest, ButtonsAreLiveOnlyWithABuiltCommand) {
  ExpectButtonsFollowTheirItems("at start");
  // The pop-up rules run whenever a menu opens or the picture area asks for its menu.
  for (const char* menu : {"mnuEnhance", "mnuAutoFix", "mnuImage"}) emit form.Menu(menu)->aboutToShow();
  ExpectButtonsFollowTheirItems("after the menu bar's rules");
  for (TPopupSource source : {TPopupSource::Picture, TPopupSource::ToolBar})
    form.UpdateMenuStates(form.PopupContext(source));
  ExpectButtonsFollowTheirItems("after the pop-up's rules");
  // Opening a picture makes PictureShown true, so the picture-bound buttons should come alive.
  const bool opened = form.BtnOpenEx(std::string(KELVRA_FIXTURES) + "/jpeg/camera-exif-40x80.jpg");
  EXPECT_TRUE(opened);
  form.UpdateMenuStates(form.PopupContext(TPopupSource::Picture));
  ExpectButtonsFollowTheirItems("with a picture");
}

// How much a picture shows: its alpha summed over the pixels.
double Coverage(const QPixmap& pm) {
  const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) sum += qAlpha(image.pixel(x, y));
  return sum;
}

// A drawn tile that the style only turns grey still looks like a live button.
TEST_F(ImagingBarTest, DisabledButtonsLookFaded) {
  // No picture is open, so every button starts disabled.
  for (QAction* button : Buttons()) {
    ASSERT_FALSE(button->isEnabled()) << button->objectName().toStdString();
    for (int size : {16, 24, 32}) {
      const double normal = Coverage(button->icon().pixmap(size, size, QIcon::Normal));
      const double disabled = Coverage(button->icon().pixmap(size, size, QIcon::Disabled));
      EXPECT_GT(normal, 0) << button->objectName().toStdString();
      // The disabled drawing must show less than half the normal coverage at each size.
      EXPECT_LT(disabled, normal * 0.5) << button->objectName().toStdString() << " at " << size;
    }
  }
}

TEST_F(ImagingBarTest, AButtonComesAliveWithItsItem) {
  QAction* histogram = form.Item("btnHistogram");
  QAction* item = form.Item("mnuHistogram1");
  ASSERT_TRUE(histogram && item);
  // Enabling the item enables the button, and disabling it turns the button off again.
  item->setEnabled(true);
  EXPECT_TRUE(histogram->isEnabled());
  item->setEnabled(false);
  EXPECT_FALSE(histogram->isEnabled());
}

}  // namespace
}  // namespace kelvra
