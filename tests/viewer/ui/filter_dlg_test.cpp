/*
 * Builds filter dialogs directly from a TFilterDlgParam with empty texts and checks what each kind
 * sets up, the title, method list, value boxes and pick button, and then the result that accept or
 * reject leaves. Kind makes the parameter, and each test first calls QtApp so widgets can be
 * created.
 */
#include "app/ui/filter_dlg.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "support/qt_app.h"

namespace kelvra {
namespace {

// Only Kind and StartItem are set; StartItem is the method row the dialog opens on.
TFilterDlgParam Kind(int32_t kind, int32_t start = 0) {
  TFilterDlgParam p;
  p.Kind = kind;
  p.StartItem = start;
  return p;
}

TEST(FilterDlg, MethodSetsUpTheValuesAndApplyAnswersThem) {
  test::QtApp();
  // Opening on row 2 selects "Naturalize CCD", which sets up two values.
  TFilterDlgParam sat = Kind(fkColorSaturation, 2);
  TFilterDlg dlg("", "", "", sat);
  EXPECT_EQ(dlg.windowTitle(), "Color Saturation");
  EXPECT_EQ(dlg.FilterGroup()->count(), 7);
  EXPECT_EQ(dlg.FilterGroup()->currentRow(), 2);
  EXPECT_EQ(dlg.FilterGroup()->currentItem()->text(), "Naturalize CCD");
  EXPECT_EQ(dlg.Value(0)->value(), 128);
  EXPECT_EQ(dlg.Value(1)->value(), 52);
  EXPECT_TRUE(dlg.Value(2)->isHidden()) << "the method has two sliders";
  // QSpinBox clamps 300 to the box's maximum, so the result shows what the end of the slider
  // gives.
  dlg.Value(1)->setValue(300);  // held at the slider's end
  dlg.accept();
  EXPECT_EQ(dlg.Result(), (TFilterDlgResult{243, 128, 128, 255, 0, 0, 0}));
}

TEST(FilterDlg, LimitsKeepTheirOrderAndCancelAnswersCancel) {
  test::QtApp();
  TFilterDlg dlg("", "", "", Kind(fkPosterize));
  EXPECT_EQ(dlg.FilterGroup()->currentItem()->text(), "Posterize");
  EXPECT_EQ(dlg.Value(0)->minimum(), 2);
  EXPECT_EQ(dlg.Value(0)->maximum(), 7);
  // Both values are set well past their ranges after choosing row 1; accept reports the clamped
  // values in the form the result holds.
  dlg.FilterGroup()->setCurrentRow(1);
  dlg.Value(0)->setValue(200);
  dlg.Value(1)->setValue(100);
  dlg.accept();
  EXPECT_EQ(dlg.Result().Method, 400);
  EXPECT_EQ(dlg.Result().Value1, 96);

  // A kind with no methods hides the list and takes the caption passed in.
  TFilterDlg noise("Add Random Noise", "", "", Kind(fkRandomNoise));
  EXPECT_EQ(noise.windowTitle(), "Add Random Noise") << "a kind without methods takes the caller's caption";
  EXPECT_TRUE(noise.FilterGroup()->isHidden());

  TFilterDlg cancelled("", "", "", Kind(fkPosterize));
  // Rejecting leaves a result that reports Cancelled.
  cancelled.reject();
  EXPECT_TRUE(cancelled.Result().Cancelled());
}

TEST(FilterDlg, WhiteBalanceNeedsAPickedColour) {
  test::QtApp();
  TFilterDlg unpicked("", "", "", Kind(fkColorBalance));
  EXPECT_FALSE(unpicked.PickButton()->isHidden());
  // Without a picked colour accept still answers method 160, marked as not picked.
  unpicked.accept();
  EXPECT_EQ(unpicked.Result().Method, 160);
  EXPECT_FALSE(unpicked.Result().ColourPicked);

  TFilterDlg picked("", "", "", Kind(fkColorBalance));
  picked.SetPickedColour(0x003264C8);  // red 200, green 100, blue 50
  picked.accept();
  EXPECT_TRUE(picked.Result().ColourPicked);
  EXPECT_EQ(picked.Result().Value1, 55);
  EXPECT_EQ(picked.Result().Value3, 205);

  // Starting on row 3 chooses a method other than white balance, which hides the pick button.
  TFilterDlg other("", "", "", Kind(fkColorBalance, 3));
  EXPECT_TRUE(other.PickButton()->isHidden()) << "only white balance picks";
}

}  // namespace
}  // namespace kelvra
