/*
 * Checks the resize dialog through its widgets. It covers which edits, spin buttons, lists and
 * panels each request kind shows, how typed text is committed and carried between size and scale,
 * how Ok corrects values that do not fit, and what Cancel, Help, Auto and the presets answer. Each
 * test builds a TResizeForm from a TResizeRequest, drives it with QTest key and mouse events, then
 * reads the edits and Result(). The fixture clears the remembered dialog position before every
 * test, so each dialog starts centred unless a test moves one first. The last test goes through
 * TQtDialogs, whose calls block in a modal loop, so its clicks are queued on a timer beforehand.
 */
#include "app/ui/resize_form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <vector>

#include "app/ui/qt_dialogs.h"
#include "app/ui/value_dlg.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

// The tip expected for a resize request. The table compares tips against ResizeKindSetup instead,
// so only this check pins the actual wording.
const char kResizeTip[] =
    "Highlight and type new values in edit box, then press <enter> to validate.\n\n"
    "Disable \"Keep aspect ratio\" option to customize aspect ratio (e.g., 16:9 widescreen).";

// Builds a request with only the fields the tests vary; X, MaxWidth, MaxHeight and FillColor keep
// the struct's defaults unless a test sets them afterwards. A bitDepth of 1 gives the distill case
// its enabled sizing list, and kResizeColorPanel passed in the depth slot asks for the colour
// panel.
TResizeRequest Request(int kind, const char* title, int32_t width, int32_t height, int32_t bitDepth = 24) {
  TResizeRequest r;
  r.Kind = kind;
  r.Title = title;
  r.Width = width;
  r.Height = height;
  r.BitDepth = bitDepth;
  return r;
}

// Types text into an edit box over its selected contents.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  // keyClicks only inserts text, so without the select-all above the typed digits would be
  // appended to the old value.
  QTest::keyClicks(edit, text);
}

// Types, then commits with Return, which in this dialog validates the value without closing it.
void Enter(QLineEdit* edit, const QString& text) {
  Type(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

// Collects every item caption so a whole list can be compared in one expectation.
QStringList Items(const QComboBox* box) {
  QStringList out;
  for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
  return out;
}

class ResizeFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  // The remembered position is shared by all instances, so it is cleared here to keep one test's
  // move from placing the next test's dialog.
  void SetUp() override { TResizeForm::ForgetPos(); }
};

// Each row gives, in order: whether the origin, size and scale edits, the keep-aspect box and the
// sizing list are visible; whether the list is enabled and its index; and whether the colour panel
// and Auto button appear. Only the 1-bit distill request enables the list, and it starts on the
// second entry.
TEST_F(ResizeFormTest, BuiltPerKind) {
  const QStringList sizing = {"Normal", "Preserve Black", "Preserve White"};
  const struct {
    const char* name;
    TResizeRequest request;
    bool origin, size, scale, keepAspect, list, listEnabled;
    int listIndex;
    bool colorPanel, autoButton;
  } cases[] = {
      {"resize, 24 bits", Request(rkResize, "Image Resample (with smoothing)", 4000, 3000), false, true, true, true,
       true, false, 0, false, false},
      {"distill, 1 bit", Request(rkDistill, "Image Distill", 640, 480, 1), false, true, true, true, true, true, 1,
       false, false},
      {"selection", Request(rkSelection, "Adjust Selection", 100, 50), true, true, true, true, false, false, 0, false,
       false},
      {"new image", Request(rkFill, "New Image", 640, 480, kResizeColorPanel), false, true, false, true, false, false,
       0, true, false},
      {"border", Request(rkBorder, "Set Border", 8, 8, kResizeColorPanel), false, true, false, false, false, false, 0,
       true, false},
      {"slide position", Request(rkPosition, "Slide Window Position", 0, 0), true, false, false, false, false, false,
       0, false, false},
      {"slide size", Request(rkWindowSize, "Slide Window Size", 800, 600), false, true, false, true, false, false, 0,
       false, false},
      {"viewport", Request(rkAuto, "Custom Viewport", 800, 600), false, true, true, true, false, false, 0, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResizeForm dlg(c.request);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle().toStdString(), c.request.Title);
    EXPECT_EQ(dlg.EditX()->isVisible(), c.origin);
    EXPECT_EQ(dlg.EditY()->isVisible(), c.origin);
    EXPECT_EQ(dlg.UpDownX()->isVisible(), c.origin);
    EXPECT_EQ(dlg.EditWidth()->isVisible(), c.size);
    EXPECT_EQ(dlg.EditHeight()->isVisible(), c.size);
    EXPECT_EQ(dlg.UpDownHeight()->isVisible(), c.size);
    EXPECT_EQ(dlg.EditXScale()->isVisible(), c.scale);
    EXPECT_EQ(dlg.UpDownYScale()->isVisible(), c.scale);
    EXPECT_EQ(dlg.ChkKeepAspect()->isVisible(), c.keepAspect);
    EXPECT_EQ(dlg.CbSizing()->isVisible(), c.list);
    EXPECT_EQ(dlg.CbSizing()->isEnabled(), c.listEnabled);
    EXPECT_EQ(dlg.CbSizing()->currentIndex(), c.listIndex);
    EXPECT_EQ(Items(dlg.CbSizing()), sizing);
    EXPECT_EQ(dlg.CbSizing()->toolTip(), "Sizing option for black and white images");
    EXPECT_EQ(dlg.PanelColor()->isVisible(), c.colorPanel);
    EXPECT_EQ(dlg.AutoButton()->isVisible(), c.autoButton);
    EXPECT_TRUE(dlg.TipPanel()->isVisible());
    // The tip is compared with the per-kind setup, so rewording a kind's tip needs no change here.
    EXPECT_EQ(dlg.LblTip()->text().toStdString(), ResizeKindSetup(c.request.Kind).Tip);
    EXPECT_EQ(dlg.EditWidth()->text(), QString::number(c.request.Width));
    EXPECT_EQ(dlg.EditHeight()->text(), QString::number(c.request.Height));
    dlg.reject();
  }

  // A separate resize request covers the captions, the label buddy, the default scales, the Ok
  // default button and the yellow tip panel, none of which the table checks.
  TResizeForm dlg(Request(rkResize, "Image Resize (interpolate only)", 4000, 3000));
  dlg.show();
  EXPECT_EQ(dlg.LblTip()->text(), kResizeTip);
  EXPECT_EQ(dlg.LblWidth()->text(), "&Width");
  EXPECT_EQ(dlg.LblHeight()->text(), "&Height");
  EXPECT_EQ(dlg.LblXScale()->text(), "&X Scale");
  EXPECT_EQ(dlg.LblYScale()->text(), "&Y Scale");
  EXPECT_EQ(dlg.LblWidth()->buddy(), dlg.EditWidth());
  EXPECT_EQ(dlg.EditXScale()->text(), "100.0");
  EXPECT_EQ(dlg.EditYScale()->text(), "100.0");
  EXPECT_EQ(dlg.EditXScale()->maxLength(), 8);
  EXPECT_EQ(dlg.ChkKeepAspect()->text(), "Keep aspect ratio");
  EXPECT_TRUE(dlg.ChkKeepAspect()->isChecked());
  EXPECT_EQ(dlg.ResetButton()->text(), "&Reset");
  EXPECT_EQ(dlg.OkButton()->text(), "Ok");
  EXPECT_TRUE(dlg.OkButton()->isDefault());
  EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
  EXPECT_EQ(dlg.HelpButton()->text(), "Help");
  EXPECT_EQ(dlg.TipPanel()->grab().toImage().pixelColor(dlg.TipPanel()->width() / 2, 3), QColor(0xFF, 0xFF, 0xE1))
      << "the tip panel is yellow";
  dlg.reject();

  // Border width and height carry their own tool tips, and the form need not be shown to read
  // them.
  TResizeForm border(Request(rkBorder, "Set Border", 8, 8, kResizeColorPanel));
  EXPECT_EQ(border.EditWidth()->toolTip(), "Border width in pixels");
  EXPECT_EQ(border.EditHeight()->toolTip(), "Border height in pixels");
  EXPECT_EQ(border.PanelColor()->text(), "Color");
}

TEST_F(ResizeFormTest, TypedTextIsTakenWhenCommittedAndEnterStaysOpen) {
  TResizeForm dlg(Request(rkResize, "Image Resize (interpolate only)", 4000, 3000));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  EXPECT_TRUE(dlg.EditWidth()->hasFocus());

  // Starts from 4000 x 3000 with keep-aspect on. Typing 16384 moves nothing until Return; then
  // height becomes 3000 * 16384 / 4000 = 12288, and both scales become 16384 / 4000 = 409.6 %.
  Type(dlg.EditWidth(), "16384");
  EXPECT_EQ(dlg.EditHeight()->text(), "3000") << "nothing moves before the text is committed";
  QTest::keyClick(dlg.EditWidth(), Qt::Key_Return);
  EXPECT_TRUE(dlg.isVisible()) << "Enter validates the value, it does not close";
  EXPECT_EQ(dlg.EditHeight()->text(), "12288");
  EXPECT_EQ(dlg.EditXScale()->text(), "409.6");
  EXPECT_EQ(dlg.EditYScale()->text(), "409.6");

  // 99999 is over the limit, so the edit is rewritten to 16384.
  Enter(dlg.EditWidth(), "99999");
  EXPECT_EQ(dlg.EditWidth()->text(), "16384") << "the edit is rewritten when limited";

  // Height 1500 out of 3000 is 50 %, so width follows to 4000 * 0.5 = 2000 once focus leaves the
  // edit.
  Type(dlg.EditHeight(), "1500");
  dlg.EditXScale()->setFocus();  // focus out commits
  EXPECT_EQ(dlg.EditWidth()->text(), "2000");
  EXPECT_EQ(dlg.EditXScale()->text(), "50.0");

  dlg.EditHeight()->setFocus();  // passing through an untouched edit changes nothing
  dlg.EditWidth()->setFocus();
  EXPECT_EQ(dlg.EditHeight()->text(), "1500");

  // A Y scale of 33.33 % gives 4000 * 0.3333 = 1333.2, shown as 1333, and 3000 * 0.3333 = 999.9,
  // shown as 1000. The X scale keeps one decimal.
  Enter(dlg.EditYScale(), "33.33");
  EXPECT_EQ(dlg.EditWidth()->text(), "1333");
  EXPECT_EQ(dlg.EditHeight()->text(), "1000");
  EXPECT_EQ(dlg.EditXScale()->text(), "33.3");

  Enter(dlg.EditXScale(), "abc");
  EXPECT_EQ(dlg.EditXScale()->text(), "33.3") << "text that is not a number is replaced";

  // Space toggles the box; with the ratio no longer kept, a new width of 800 leaves height at
  // 1000.
  dlg.ChkKeepAspect()->setFocus();
  QTest::keyClick(dlg.ChkKeepAspect(), Qt::Key_Space);
  EXPECT_FALSE(dlg.Model().KeepAspect());
  Enter(dlg.EditWidth(), "800");
  EXPECT_EQ(dlg.EditHeight()->text(), "1000") << "the aspect ratio is no longer kept";

  // Ok takes text typed but not yet committed.
  Type(dlg.EditHeight(), "600");
  // Both edits end at 20 % of the original (800 / 4000 and 600 / 3000), which Result reports as
  // Percent 2000, the scale times 100.
  dlg.OkButton()->click();
  EXPECT_FALSE(dlg.isVisible());
  const TResizeResult r = dlg.Result();
  EXPECT_EQ(r.Width, 800);
  EXPECT_EQ(r.Height, 600);
  EXPECT_EQ(r.Percent, 2000) << "both scales read 20.0";
  EXPECT_EQ(r.SizingOption, 0);
}

TEST_F(ResizeFormTest, SpinButtonsStep) {
  TResizeForm dlg(Request(rkResize, "Image Resize (interpolate only)", 4000, 3000));
  dlg.show();
  // Starting at 100.0 %, one up press gives 101.9 % and width 4076; a second press adds exactly
  // 1.0.
  QTest::mouseClick(dlg.UpDownXScale()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditXScale()->text(), "101.9");
  EXPECT_EQ(dlg.EditWidth()->text(), "4076");
  QTest::mouseClick(dlg.UpDownXScale()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditXScale()->text(), "102.9") << "every press is a step";
  QTest::mouseClick(dlg.UpDownYScale()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditYScale()->text(), "101.0");
  QTest::mouseClick(dlg.UpDownWidth()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditWidth()->text(), "4039");
  EXPECT_EQ(dlg.EditHeight()->text(), "3029");

  // A press first takes what was typed.
  Type(dlg.EditWidth(), "100");
  // The typed 100 is committed before the step, so the up press gives 101 rather than stepping on
  // from 4039.
  QTest::mouseClick(dlg.UpDownWidth()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditWidth()->text(), "101");
  dlg.reject();
}

TEST_F(ResizeFormTest, OkCorrectsAndStaysOpenUntilTheValuesFit) {
  // Origin 600 plus width 100 overruns the 640-pixel maximum. The first Ok trims width to 640 -
  // 600 = 40, shows the correction tip, and stays open with Width -1 in the result.
  TResizeRequest request = Request(rkSelection, "Adjust Selection", 100, 480);
  request.X = 600;
  request.MaxWidth = 640;
  request.MaxHeight = 480;
  TResizeForm dlg(request);
  dlg.show();
  EXPECT_EQ(dlg.EditX()->text(), "600");
  dlg.OkButton()->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.EditWidth()->text(), "40");
  EXPECT_EQ(dlg.LblTip()->text(),
            "Values corrected.\nPlease review changes.\n\nClick Reset to restore\noriginal values.");
  EXPECT_EQ(dlg.Result().Width, -1);

  // Reset restores the request's values and the kind's normal tip.
  dlg.ResetButton()->click();
  EXPECT_EQ(dlg.EditWidth()->text(), "100");
  EXPECT_EQ(dlg.LblTip()->text().toStdString(), ResizeKindSetup(rkSelection).Tip);

  // A typed origin is limited to MaxWidth - 1 = 639, so at least one pixel column stays inside the
  // picture.
  Enter(dlg.EditX(), "2000");
  EXPECT_EQ(dlg.EditX()->text(), "639") << "a typed origin stays inside the picture";
  Enter(dlg.EditX(), "500");
  dlg.OkButton()->click();
  EXPECT_FALSE(dlg.isVisible());
  // With 500 + 100 within 640 the Ok closes; for this kind the last field, the percent, reads -1.
  EXPECT_EQ(dlg.Result(), (TResizeResult{500, 0, 100, 480, 0, 0, -1}));
}

TEST_F(ResizeFormTest, CancelAndEscapeAnswerMinusOne) {
  // Escape and Cancel are checked alike: a value already committed with Enter is dropped and Width
  // reads -1.
  for (bool escape : {false, true}) {
    TResizeForm dlg(Request(rkResize, "Image Resize (interpolate only)", 4000, 3000));
    dlg.show();
    Enter(dlg.EditWidth(), "100");
    if (escape)
      QTest::keyClick(&dlg, Qt::Key_Escape);
    else
      dlg.CancelButton()->click();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Result().Width, -1);
  }
}

TEST_F(ResizeFormTest, ColourPanelPicksThroughTheValueDialog) {
  // The scripted dialogs answer colour picks in queue order: the first pick is cancelled and the
  // second returns 0x00FF0000.
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  dialogs.QueueValue(std::nullopt);
  dialogs.QueueValue(0x00FF0000);
  TResizeRequest request = Request(rkBorder, "Set Border", 8, 8, kResizeColorPanel);
  // The colour is handed to the pick unchanged and kept when the pick is cancelled.
  request.FillColor = static_cast<int32_t>(0x80000005u);
  request.MaxWidth = request.MaxHeight = 127;
  TResizeForm dlg(request);
  dlg.show();
  dlg.PanelColor()->click();
  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(dlg.Model().FillColor(), static_cast<int32_t>(0x80000005u)) << "a cancelled pick keeps the colour";
  dlg.PanelColor()->click();
  // 0x00FF0000 paints the panel blue, because the value holds red in the low byte and blue in the
  // third.
  EXPECT_EQ(dlg.PanelColor()->grab().toImage().pixelColor(dlg.PanelColor()->width() / 2, 4), QColor(0, 0, 255));
  // Both picks are recorded; each asks in colour-pick mode with the request's colour and help
  // context 0.
  const std::vector<TDialogRecord> picks = dialogs.RecordsOf(TDialogKind::Value);
  ASSERT_EQ(picks.size(), 2u);
  EXPECT_EQ(picks[0].mode, vdPickColor);
  EXPECT_EQ(picks[0].initial, static_cast<int32_t>(0x80000005u));
  EXPECT_EQ(picks[0].helpContext, 0);

  // Width is limited to MaxWidth 127, and since borders keep no aspect ratio, the height stays at
  // 8.
  Enter(dlg.EditWidth(), "300");
  EXPECT_EQ(dlg.EditWidth()->text(), "127");
  EXPECT_EQ(dlg.EditHeight()->text(), "8") << "border sides move alone";
  dlg.OkButton()->click();
  EXPECT_EQ(dlg.Result(), (TResizeResult{0, 0, 127, 8, 0, 0x00FF0000, -1}));
}

TEST_F(ResizeFormTest, HelpAutoAndPresets) {
  std::vector<int> shown;
  // Help only records the context it is given and leaves each dialog open. Resize and border pass
  // different contexts, which are recorded in click order.
  auto help = [&shown](int context) { shown.push_back(context); };
  TResizeForm resize(Request(rkResize, "Image Resize (interpolate only)", 40, 30), help);
  resize.show();
  resize.HelpButton()->click();
  EXPECT_TRUE(resize.isVisible());
  resize.reject();
  TResizeForm border(Request(rkBorder, "Set Border", 8, 8, kResizeColorPanel), help);
  border.show();
  border.HelpButton()->click();
  border.reject();
  EXPECT_EQ(shown, (std::vector<int>{401, 445}));

  TResizeRequest viewport = Request(rkAuto, "Custom Viewport", 800, 600);
  viewport.MaxWidth = 1900;
  viewport.MaxHeight = 1000;
  TResizeForm automatic(viewport);
  automatic.show();
  // Auto closes the viewport dialog and answers the request's maximum size, 1900 x 1000.
  automatic.AutoButton()->click();
  EXPECT_FALSE(automatic.isVisible());
  EXPECT_EQ(automatic.Result().Width, 1900);
  EXPECT_EQ(automatic.Result().Height, 1000);

  // A video request fills the sizing list with size presets and enables it, starting on the entry
  // matching 320 x 240.
  TResizeForm video(Request(rkVideo, "Video Size", 320, 240));
  video.show();
  EXPECT_TRUE(video.CbSizing()->isEnabled());
  EXPECT_EQ(video.CbSizing()->currentText(), " 320 x 240");
  EXPECT_EQ(video.CbSizing()->itemText(video.CbSizing()->count() - 1), " 512 x 480");
  video.CbSizing()->setFocus();
  QTest::keyClick(video.CbSizing(), Qt::Key_End);  // activates the last preset
  EXPECT_EQ(video.EditWidth()->text(), "512");
  EXPECT_EQ(video.EditHeight()->text(), "480");
  // SizingOption carries the list index: 6 for the last preset, reached with End.
  video.OkButton()->click();
  EXPECT_EQ(video.Result().SizingOption, 6);
}

TEST_F(ResizeFormTest, StartsCentredThenWhereTheLastOneWasClosed) {
  // The first dialog opens centred on the available area within two pixels. After one closes at a
  // moved spot, the next one opens there, even for another kind.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TResizeForm first(Request(rkResize, "Image Resize (interpolate only)", 40, 30));
  first.show();
  EXPECT_LE((first.frameGeometry().center() - area.center()).manhattanLength(), 2);
  first.move(area.topLeft() + QPoint(40, 30));
  const QPoint closedAt = first.pos();
  first.reject();
  ASSERT_EQ(TResizeForm::RememberedPos(), closedAt);
  TResizeForm second(Request(rkBorder, "Set Border", 8, 8, kResizeColorPanel));
  second.show();
  EXPECT_EQ(second.pos(), closedAt);
  second.reject();
}

TEST_F(ResizeFormTest, QtDialogsShowItModally) {
  TQtDialogs dialogs;
  // ShowResizeDialog blocks in a modal loop, so the clicks are queued first on a zero timer and
  // run once the dialog is the active modal widget.
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TResizeForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    Enter(dlg->EditXScale(), "50");
    dlg->OkButton()->click();
  });
  const TResizeResult r = dialogs.ShowResizeDialog(Request(rkResize, "Image Resize (interpolate only)", 4000, 3000));
  // Width and height are half of 4000 x 3000, and the last field, the percent, is 50.0 * 100 =
  // 5000.
  EXPECT_EQ(r, (TResizeResult{0, 0, 2000, 1500, 0, 0, 5000}));

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TResizeForm*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->CancelButton()->click();
  });
  // Cancel through the same path answers Width -1.
  EXPECT_EQ(dialogs.ShowResizeDialog(Request(rkDistill, "Image Distill", 40, 30)).Width, -1);
}

}  // namespace
}  // namespace kelvra
