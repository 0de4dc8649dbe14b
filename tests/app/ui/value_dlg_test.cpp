/*
 * Checks the preset value dialog TVariableDlg and the scroll value dialog TXScrlDlg through their
 * widgets. It covers what each mode builds, how typed text is committed to the track bar, scroll
 * bar and model, what each button and preset answers, and where the dialogs open. Tests build a
 * dialog, drive it with QTest events and read Result(); the fixture first clears TVariableDlg's
 * remembered position. Colour modes are checked for their generated field and the replaceable
 * custom chooser. The last test reaches both dialogs through TQtDialogs and queues the clicks on a
 * zero timer, because each show call blocks until its modal dialog closes.
 */
#include "app/ui/value_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <vector>

#include "app/ui/qt_dialogs.h"
#include "app/ui/scroll_value_dlg.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

// The answer the cancel cases expect from the gamma, magnification and colour modes; the rotation
// modes answer 0 instead when cancelled.
constexpr int32_t kCancelled = static_cast<int32_t>(0xFF000000u);

// Captions of the preset radio buttons in order, so whole preset lists can be compared at once.
QStringList Texts(const std::vector<QRadioButton*>& buttons) {
  QStringList out;
  for (const QRadioButton* b : buttons) out << b->text();
  return out;
}

// Types text into an edit box over its selected contents.
void Type(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  // Select-all first so the keys replace the old number rather than extend it.
  edit->selectAll();
  QTest::keyClicks(edit, text);
}

class ValueDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  // The remembered position is shared across dialogs, so clearing it lets each test start centred.
  void SetUp() override { TVariableDlg::ForgetPos(); }
};

TEST_F(ValueDlgTest, BuiltPerMode) {
  // One row per mode: title, preset captions, track bar range, tick interval and starting
  // position, whether the tip panel shows, the custom button caption, and the Auto button. Mode
  // 400 is given 137 but starts at 125.
  const struct {
    int mode;
    int32_t initial;
    QString title;
    QStringList presets;
    int min, max, tick, position;
    bool tip;
    QString custom;  // empty: hidden
    bool autoVisible;
  } cases[] = {
      {100, 120, "Adjust Screen Gamma (1/100)",
       {"&a = 80", "&b = 100", "&c = 125", "&d = 135", "&e = 145", "&f = 155", "&m = 165", "&n = 185"}, 50, 300, 25,
       120, true, "", false},
      {200, 85, "Fast (Partial) JPEG Views",
       {"&a = 55%", "&b = 65%", "&c = 75%", "&e = 85%", "&f = 100%", "&m = 125%", "&n = 150%", "&x = 200%"}, 0, 400,
       10, 85, false, "&Disable", false},
      {400, 137, "Set Magnification",
       {"&a = 50%", "&b = 100%", "&c = 150%", "&d = 200%", "&e = 300%", "&f = 400%", "&m = 600%", "&n = 800%"}, 25,
       800, 100, 125, false, "", false},
      {401, 100, "Set Magnification", {"&a = 50%", "&b = 100%", "&c = 150%", "&d = 200%", "&e = 300%", "&f = 400%"},
       25, 400, 100, 100, false, "", false},
      {500, 90, "Rotate Image",
       {"&a = 30", "&b = 45", "&c = 60", "&d = 90", "&e = 180", "&f = 270", "&m = 300", "&n = 315"}, 1, 359, 30, 90,
       true, "", false},
      {501, 90, "Rotate Image",
       {"&a = -600", "&b = -300", "&c = -150", "&d = -50", "&e = 50", "&f = 150", "&m = 300", "&n = 600"}, -18000,
       18000, 3000, 0, false, "", false},
      {600, 1334, "Custom Aspect Ratio n:1000",
       {"&a = 0800", "&b = 0938", "&c = 1067", "&d = 1334", "&e = 1667", "&f = 1778", "&m = 2110", "&n = 2350"}, 300,
       3000, 300, 1334, false, "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    TVariableDlg dlg(c.mode, c.initial, 0);
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), c.title);
    EXPECT_EQ(dlg.size(), QSize(249, 354));
    EXPECT_EQ(dlg.GroupOptions()->title(), "Presets");
    EXPECT_EQ(Texts(dlg.Presets()), c.presets);
    // The preset group grows 22 pixels per preset over a base of 23: 8 presets give 199 and 6 give
    // 155.
    EXPECT_EQ(dlg.GroupOptions()->height(), c.presets.size() * 22 + 23);
    EXPECT_EQ(dlg.UserTrackBar()->minimum(), c.min);
    EXPECT_EQ(dlg.UserTrackBar()->maximum(), c.max);
    EXPECT_EQ(dlg.UserTrackBar()->tickInterval(), c.tick);
    EXPECT_EQ(dlg.UserTrackBar()->value(), c.position);
    EXPECT_EQ(dlg.EditCustom()->text(), QString::number(c.position));
    EXPECT_EQ(dlg.UpDown1()->Position(), c.position);
    EXPECT_EQ(dlg.LblMin()->text(), QString::number(c.min));
    EXPECT_EQ(dlg.LblMax()->text(), QString::number(c.max));
    EXPECT_EQ(dlg.TipPanel()->isVisible(), c.tip);
    EXPECT_EQ(dlg.CustomButton()->isVisible(), !c.custom.isEmpty());
    if (!c.custom.isEmpty()) {
      EXPECT_EQ(dlg.CustomButton()->text(), c.custom);
    }
    EXPECT_EQ(dlg.AutoButton()->isVisible(), c.autoVisible);
    EXPECT_EQ(dlg.Image1(), nullptr);
    EXPECT_TRUE(dlg.OkButton()->isDefault());
    EXPECT_EQ(dlg.OkButton()->text(), "Ok");
    EXPECT_EQ(dlg.CancelButton()->text(), "Cancel");
    EXPECT_EQ(dlg.HelpButton()->text(), "&Help");
    dlg.reject();
  }
  // Mode 101 is not in the table; only its tip wording is checked, without showing the dialog.
  TVariableDlg gamma(101, 100, 0);
  EXPECT_EQ(gamma.LblTip()->text().toStdString(),
            "Adjust the brightness (midtones) of viewed images; \n\nValues less than \"100\" darken the image. "
            "Select \"100\" for original image.\n\nClick a preset for quick change.");
  // The constructor refuses an unknown mode with std::invalid_argument.
  EXPECT_THROW(TVariableDlg(999, 0, 0), std::invalid_argument);
}

TEST_F(ValueDlgTest, TypedTextIsTakenWhenCommitted) {
  // Fine rotation runs from -18000 to 18000 and starts at 0 here.
  TVariableDlg dlg(501, 0, 0);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  QLineEdit* edit = dlg.EditCustom();
  Type(edit, "-");
  EXPECT_EQ(edit->text(), "-") << "a sign on its own stays while typing";
  QTest::keyClicks(edit, "50");
  EXPECT_EQ(dlg.UserTrackBar()->value(), 0) << "nothing moves before the text is committed";
  // Leaving the edit commits -50 to both the track bar and the model.
  dlg.UserTrackBar()->setFocus();  // focus out commits
  EXPECT_EQ(dlg.UserTrackBar()->value(), -50);
  EXPECT_EQ(dlg.Model().Position(), -50);

  // 25000 is clamped to the maximum 18000, and the edit is rewritten to match.
  Type(edit, "25000");
  dlg.UserTrackBar()->setFocus();
  EXPECT_EQ(dlg.UserTrackBar()->value(), 18000);
  EXPECT_EQ(edit->text(), "18000");

  Type(edit, "ten");
  dlg.UserTrackBar()->setFocus();
  EXPECT_EQ(edit->text(), "18000") << "a non-integer is replaced by the track bar's position";

  // Enter commits and answers as Ok.
  Type(edit, "-1234");
  // Unlike the resize dialog, Return here both commits -1234 and accepts, and Result reads the
  // committed value.
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dlg.Result(), -1234);
}

TEST_F(ValueDlgTest, OkTakesTheTypedText) {
  TVariableDlg dlg(600, 1000, 0);
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  // The leading zero is dropped by the integer parse, so 0800 answers 800; Ok commits the text
  // without focus leaving the edit first.
  Type(dlg.EditCustom(), "0800");
  dlg.OkButton()->click();
  EXPECT_EQ(dlg.Result(), 800);
}

TEST_F(ValueDlgTest, MagnificationTrackBarSnapsDownTo25) {
  TVariableDlg dlg(400, 100, 0);
  dlg.show();
  QSlider* bar = dlg.UserTrackBar();
  const struct {
    int given, shown;
  } cases[] = {{137, 125}, {149, 125}, {26, 25}, {799, 775}, {800, 800}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    bar->setValue(c.given);
    EXPECT_EQ(bar->value(), c.shown);
    EXPECT_EQ(dlg.EditCustom()->text(), QString::number(c.shown));
    EXPECT_EQ(dlg.Model().Position(), c.shown);
  }
  bar->setValue(100);
  // A page step from 100 goes to 200, and a single step down from there goes to 175, so the page
  // step is 100 and the single step 25.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(bar->value(), 200);
  bar->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(bar->value(), 175);
  dlg.OkButton()->click();
  EXPECT_EQ(dlg.Result(), 175);
}

TEST_F(ValueDlgTest, UpDownMovesTheTrackBarWhenReleased) {
  TVariableDlg dlg(400, 100, 0);
  dlg.show();
  // While the up button is held, only the edit shows 125; the track bar moves on release.
  QTest::mousePress(dlg.UpDown1()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.EditCustom()->text(), "125");
  EXPECT_EQ(dlg.UserTrackBar()->value(), 100);
  QTest::mouseRelease(dlg.UpDown1()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.UserTrackBar()->value(), 125);
  // Two down clicks from 125 take 25 each, ending at 75.
  QTest::mouseClick(dlg.UpDown1()->DownButton(), Qt::LeftButton);
  QTest::mouseClick(dlg.UpDown1()->DownButton(), Qt::LeftButton);
  EXPECT_EQ(dlg.UserTrackBar()->value(), 75);

  TVariableDlg rotate(500, 359, 0);
  rotate.show();
  // At 359, the maximum for mode 500, an up press leaves the value unchanged.
  QTest::mouseClick(rotate.UpDown1()->UpButton(), Qt::LeftButton);
  EXPECT_EQ(rotate.UserTrackBar()->value(), 359) << "the up-down stops at the maximum";
}

TEST_F(ValueDlgTest, AnswersOfTheButtonsAndPresets) {
  // Each case builds a dialog, performs one action and expects the dialog to close with the given
  // answer. A preset closes at once with its value, so preset c in the aspect mode answers 1067
  // and preset f in mode 401 answers 400. Disable answers 0, and Auto in colour mode 301 answers
  // 0x88FFFFFF.
  const struct {
    const char* name;
    int mode;
    int32_t initial;
    std::function<void(TVariableDlg&)> act;
    int32_t result;
  } cases[] = {
      {"preset c in aspect", 600, 1000, [](TVariableDlg& d) { d.Presets()[2]->click(); }, 1067},
      {"preset f in magnification 401", 401, 100, [](TVariableDlg& d) { d.Presets()[5]->click(); }, 400},
      {"preset n in magnification 400", 400, 100, [](TVariableDlg& d) { d.Presets()[7]->click(); }, 800},
      {"preset x in partial views", 200, 85, [](TVariableDlg& d) { d.Presets()[7]->click(); }, 200},
      {"preset a in fine rotation", 501, 0, [](TVariableDlg& d) { d.Presets()[0]->click(); }, -600},
      {"disable", 200, 85, [](TVariableDlg& d) { d.CustomButton()->click(); }, 0},
      {"ok", 100, 135, [](TVariableDlg& d) { d.OkButton()->click(); }, 135},
      {"cancel gamma", 100, 135, [](TVariableDlg& d) { d.CancelButton()->click(); }, kCancelled},
      {"escape magnification", 400, 100, [](TVariableDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); }, kCancelled},
      {"cancel rotation", 500, 90, [](TVariableDlg& d) { d.CancelButton()->click(); }, 0},
      {"cancel fine rotation", 501, 0, [](TVariableDlg& d) { d.reject(); }, 0},
      {"cancel colour", 300, 0x123456, [](TVariableDlg& d) { d.CancelButton()->click(); }, kCancelled},
      {"ok colour", 300, 0x123456, [](TVariableDlg& d) { d.OkButton()->click(); }, 0x123456},
      {"auto", 301, 0x123456, [](TVariableDlg& d) { d.AutoButton()->click(); }, static_cast<int32_t>(0x88FFFFFFu)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TVariableDlg dlg(c.mode, c.initial, 0);
    dlg.show();
    c.act(dlg);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Result(), c.result);
  }
}

TEST_F(ValueDlgTest, HelpShowsTheContextAndStaysOpen) {
  std::vector<int> shown;
  // The third constructor argument is the help context, passed as is to the callback on Help.
  TVariableDlg dlg(100, 100, 110, [&shown](int context) { shown.push_back(context); });
  dlg.show();
  dlg.HelpButton()->click();
  EXPECT_EQ(shown, std::vector<int>{110});
  EXPECT_TRUE(dlg.isVisible());
  dlg.reject();
}

TEST_F(ValueDlgTest, ColourFieldShowsAndPicksTheColourUnderThePointer) {
  // Mode 301 builds a colour field instead of presets and a track bar. Its initial 0x00FF0000
  // shows as blue because red is held in the low byte.
  TVariableDlg dlg(301, 0x00FF0000, 0);
  dlg.show();
  EXPECT_EQ(dlg.windowTitle(), "Pick a Color");
  EXPECT_EQ(dlg.GroupOptions(), nullptr);
  EXPECT_EQ(dlg.UserTrackBar(), nullptr);
  ASSERT_NE(dlg.Image1(), nullptr);
  EXPECT_TRUE(dlg.Image1()->isVisible());
  EXPECT_EQ(dlg.Image1()->size(), QSize(128, 180));
  EXPECT_EQ(dlg.PanelColor()->title(), "Selected Color");
  EXPECT_EQ(dlg.CustomButton()->text(), "Custom");
  EXPECT_TRUE(dlg.CustomButton()->isVisible());
  EXPECT_TRUE(dlg.AutoButton()->isVisible());
  EXPECT_EQ(dlg.ColorSelectedPanel()->palette().color(QPalette::Window), QColor(0, 0, 255));

  // The field is drawn the right way up: the grab has the generated pixels.
  const QImage shot = dlg.Image1()->grab().toImage();
  // Four points, including both corners, are compared between the grabbed widget and ColorFieldAt
  // converted with WindowsColorToQColor, so a flipped or shifted image fails.
  for (const QPoint p : {QPoint(0, 0), QPoint(56, 60), QPoint(127, 179), QPoint(30, 45)}) {
    const uint32_t c = *ColorFieldAt(dlg.Image1()->Field(), p.x(), p.y());
    EXPECT_EQ(shot.pixelColor(p), WindowsColorToQColor(c, &dlg)) << p.x() << "," << p.y();
  }

  // Hovering shows the colour under the pointer in the tip and the selected panel, but only a
  // click answers.
  QTest::mouseMove(dlg.Image1(), QPoint(56, 60));
  EXPECT_EQ(dlg.LblTip()->text(), "Current color selection:\nR = 33\nG = 216\nB = 33");
  EXPECT_EQ(dlg.ColorSelectedPanel()->palette().color(QPalette::Window), QColor(33, 216, 33));
  EXPECT_TRUE(dlg.isVisible()) << "hovering picks nothing";
  // The click is at another point than the hover, so the answer comes from the click position, not
  // from the last hovered colour.
  QTest::mouseClick(dlg.Image1(), Qt::LeftButton, {}, QPoint(56, 0));
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Result(), 0x002121D8);  // red 216, green 33, blue 33
}

TEST_F(ValueDlgTest, CustomOpensTheColourDialogAtTheCurrentColour) {
  std::vector<uint32_t> offered;
  std::optional<uint32_t> answer;
  // The chooser stands in for the colour dialog. It records the colour offered and returns the
  // answer the test set, where an empty optional means the dialog was closed without a colour.
  auto chooser = [&](uint32_t current, QWidget*) {
    offered.push_back(current);
    return answer;
  };
  TVariableDlg dlg(300, 0x00102030, 0);
  dlg.SetColorChooser(chooser);
  dlg.show();
  dlg.CustomButton()->click();
  EXPECT_TRUE(dlg.isVisible()) << "closing the colour dialog without a colour keeps the value dialog";
  answer = 0x00ABCDEF;
  // Both calls are offered the initial colour, since the cancelled first call left it unchanged;
  // the second answer closes the dialog with that colour.
  dlg.CustomButton()->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Result(), 0x00ABCDEF);
  EXPECT_EQ(offered, (std::vector<uint32_t>{0x00102030, 0x00102030}));
}

TEST_F(ValueDlgTest, StartsCentredThenWhereTheLastOneWasClosed) {
  // The first dialog opens centred within two pixels. After one closes at a moved spot, the next
  // one opens there, even in another mode.
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  TVariableDlg first(100, 100, 0);
  first.show();
  EXPECT_LE((first.frameGeometry().center() - area.center()).manhattanLength(), 2);
  first.move(area.topLeft() + QPoint(40, 30));
  const QPoint closedAt = first.pos();
  first.reject();
  ASSERT_EQ(TVariableDlg::RememberedPos(), closedAt);
  TVariableDlg second(400, 100, 0);
  second.show();
  EXPECT_EQ(second.pos(), closedAt);
  second.reject();
}

// ---- TXScrlDlg

TScrollValueSetup MakeSetup(int32_t min, int32_t max, int32_t start, bool presets = false, bool trackBar = false) {
  // Every setup uses a page step of 8, a single step of 1 and the presets 1, 3, 5, 10, 15 and 30.
  // presets shows that group, and trackBar swaps the scroll bar for a track bar.
  TScrollValueSetup s;
  s.Min = min, s.Max = max, s.Start = start;
  s.LargeStep = 8, s.SmallStep = 1;
  s.Presets = {1, 3, 5, 10, 15, 30};
  s.ShowPresets = presets;
  s.TrackBar = trackBar;
  return s;
}

TEST_F(ValueDlgTest, ScrollDialogForms) {
  // With presets the dialog is 295 x 174 and shows the scroll bar, the preset group and the
  // starting value 5; empty min and max captions fall back to the range's numbers.
  TXScrlDlg wait("Slide wait (seconds)", "", "", MakeSetup(0, 28800, 5, true));
  wait.show();
  EXPECT_EQ(wait.windowTitle(), "Slide wait (seconds)");
  EXPECT_EQ(wait.size(), QSize(295, 174));
  EXPECT_EQ(wait.LabelMin()->text(), "0");
  EXPECT_EQ(wait.LabelMax()->text(), "28800");
  EXPECT_TRUE(wait.CustomScrollBar()->isVisible());
  EXPECT_FALSE(wait.UserTrackBar()->isVisible());
  EXPECT_EQ(wait.CustomScrollBar()->value(), 5);
  EXPECT_EQ(wait.CustomScrollBar()->pageStep(), 8);
  EXPECT_EQ(wait.CustomScrollBar()->singleStep(), 1);
  EXPECT_EQ(wait.CustomSetting()->text(), "5");
  EXPECT_FALSE(wait.HexLabel()->isVisible());
  EXPECT_EQ(wait.GroupOptions()->title(), "Preset options");
  EXPECT_TRUE(wait.GroupOptions()->isVisible());
  const QStringList captions = {"&a = 1", "&b = 3", "&c = 5", "&d = 10", "&e = 15", "&f = 30"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(wait.Preset(i)->text(), captions[static_cast<int>(i)]);
  EXPECT_TRUE(wait.OkButton()->isDefault());
  wait.reject();

  // Captions given for min and max replace the range numbers.
  TXScrlDlg plain("Add JPEG artifacts", "1=(low)", "255=(high)", MakeSetup(1, 255, 48));
  plain.show();
  EXPECT_EQ(plain.LabelMin()->text(), "1=(low)");
  EXPECT_EQ(plain.LabelMax()->text(), "255=(high)");
  EXPECT_FALSE(plain.GroupOptions()->isVisible());
  EXPECT_EQ(plain.size(), QSize(295, 174 - 82)) << "shrinks by the group's height plus 12";
  plain.reject();

  // With a track bar, the minimum caption sits 4 pixels right of the group, and the title carries
  // a size that follows the bar: 96x72 at 3 and 144x108 at 6.
  TXScrlDlg thumbs("Variable Thumbnails", "Smallest", "Largest ", MakeSetup(1, 8, 3, false, true));
  thumbs.show();
  EXPECT_EQ(thumbs.windowTitle(), "Variable Thumbnails 96x72");
  EXPECT_TRUE(thumbs.UserTrackBar()->isVisible());
  EXPECT_FALSE(thumbs.CustomScrollBar()->isVisible());
  EXPECT_EQ(thumbs.LabelMin()->x(), thumbs.GroupOptions()->x() + 4);
  thumbs.UserTrackBar()->setValue(6);
  EXPECT_EQ(thumbs.windowTitle(), "Variable Thumbnails 144x108");
  EXPECT_EQ(thumbs.CustomSetting()->text(), "6");
  thumbs.OkButton()->click();
  EXPECT_EQ(thumbs.Result(), 6);

  // For this range up to 0xFFFFFF, a hex label shows the value as eight hex digits beside the
  // decimal edit and updates when the bar moves.
  TXScrlDlg big("Colour", "", "", MakeSetup(0, 0xFFFFFF, 0x00FF00));
  big.show();
  EXPECT_TRUE(big.HexLabel()->isVisible());
  EXPECT_EQ(big.HexLabel()->text(), "0000FF00");
  big.CustomScrollBar()->setValue(0xABCDEF);
  EXPECT_EQ(big.HexLabel()->text(), "00ABCDEF");
  EXPECT_EQ(big.CustomSetting()->text(), QString::number(0xABCDEF));
  big.reject();
}

TEST_F(ValueDlgTest, ScrollDialogTypedText) {
  const struct {
    const char* typed;
    int32_t result;
  } cases[] = {{"300", 255}, {"x", 48}, {"0100", 100}, {"-3", 1}, {"", 48}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    TXScrlDlg dlg("Add JPEG artifacts", "1=(low)", "255=(high)", MakeSetup(1, 255, 48));
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_TRUE(dlg.CustomSetting()->hasFocus());
    dlg.CustomSetting()->selectAll();
    // Delete after select-all empties the edit, so the empty case commits no text at all.
    QTest::keyClick(dlg.CustomSetting(), Qt::Key_Delete);
    QTest::keyClicks(dlg.CustomSetting(), c.typed);
    QTest::keyClick(dlg.CustomSetting(), Qt::Key_Return);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.Result(), c.result);
  }

  // Negative values can be typed; the bar follows on focus out.
  TXScrlDlg dlg("Offset", "", "", MakeSetup(-10, 10, 0));
  dlg.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
  Type(dlg.CustomSetting(), "-7");
  EXPECT_EQ(dlg.CustomScrollBar()->value(), 0);
  // A bar step while text is being typed leaves the text alone; the typed -7 reaches the bar only
  // when focus moves to Ok.
  dlg.CustomScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(dlg.CustomSetting()->text(), "-7") << "the bar leaves text being typed alone";
  dlg.OkButton()->setFocus();
  EXPECT_EQ(dlg.CustomScrollBar()->value(), -7);
  // A page step of 8 from -7 gives 1.
  dlg.CustomScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(dlg.CustomSetting()->text(), "1");
  // Cancel answers -999.
  dlg.CancelButton()->click();
  EXPECT_EQ(dlg.Result(), -999);
}

TEST_F(ValueDlgTest, ScrollDialogPresetsAndOneValueRange) {
  TXScrlDlg dlg("Neighborhood size", "narrow", "wide", MakeSetup(1, 12, 5, true));
  dlg.show();
  // A preset answers at once and closes: preset 3 is 10.
  dlg.Preset(3)->click();
  EXPECT_FALSE(dlg.isVisible());
  EXPECT_EQ(dlg.Result(), 10);
  TXScrlDlg beyond("Neighborhood size", "narrow", "wide", MakeSetup(1, 12, 5, true));
  beyond.show();
  // Preset 5 is 30, beyond the maximum 12, so it answers 12.
  beyond.Preset(5)->click();
  EXPECT_EQ(beyond.Result(), 12);

  // A one-value range: stepping stays at 1, and a typed 5 is clamped to 1 on Ok.
  TXScrlDlg one("Jump to Slide #", "", "", MakeSetup(1, 1, 1));
  one.show();
  EXPECT_EQ(one.LabelMin()->text(), "1");
  EXPECT_EQ(one.LabelMax()->text(), "1");
  one.CustomScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(one.CustomSetting()->text(), "1");
  Type(one.CustomSetting(), "5");
  one.OkButton()->click();
  EXPECT_EQ(one.Result(), 1);
}

TEST_F(ValueDlgTest, ScrollDialogOpensAtTheMouse) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const struct {
    QPoint cursor;
  } cases[] = {{area.center()}, {area.bottomRight() - QPoint(2, 2)}, {area.topLeft() + QPoint(3, 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cursor.x() << "," << c.cursor.y());
    QCursor::setPos(c.cursor);
    // Where the cursor cannot be moved, the rest of the test is skipped rather than failed.
    if (QCursor::pos() != c.cursor) GTEST_SKIP() << "the platform cannot move the cursor";
    TXScrlDlg dlg("t", "", "", MakeSetup(0, 10, 0, true));
    dlg.show();
    const QRect frame = dlg.frameGeometry();
    // PlaceAtCursor takes the area as left, top, right and bottom with exclusive right and bottom
    // edges, hence the +1 on QRect's inclusive edges.
    const TWindowPos expected = PlaceAtCursor(c.cursor.x(), c.cursor.y(), frame.width(), frame.height(),
                                              {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
    EXPECT_EQ(frame.topLeft(), QPoint(expected.X, expected.Y));
    EXPECT_TRUE(area.contains(frame));
    dlg.reject();
  }
}

// ---- Through the application's dialogs

TEST_F(ValueDlgTest, QtDialogsShowBothDialogsModally) {
  // Each show call blocks in its own modal loop, so every action is queued before the call on a
  // zero timer and finds the dialog as the active modal widget.
  TQtDialogs dialogs;
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TVariableDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->Presets()[2]->click();
  });
  // Preset c in the aspect mode answers 1067, cancelling rotation answers 0, and the scroll dialog
  // clamps a typed 300 to 255.
  EXPECT_EQ(dialogs.ShowValueDialog(600, 1000, 0), 1067);

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TVariableDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->CancelButton()->click();
  });
  EXPECT_EQ(dialogs.ShowValueDialog(500, 90, 0), 0);

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TXScrlDlg*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    Type(dlg->CustomSetting(), "300");
    dlg->OkButton()->click();
  });
  EXPECT_EQ(dialogs.ShowScrollValueDialog("Add JPEG artifacts", "1=(low)", "255=(high)", MakeSetup(1, 255, 48)), 255);
}

}  // namespace
}  // namespace kelvra
