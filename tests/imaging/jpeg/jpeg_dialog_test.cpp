// The "Advanced JPEG Compression" dialog, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/ui/jpeg_dialog.h"
#include "jpeg_test_pictures.h"
#include "platform/atomic_file.h"
#include "support/qt_app.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// Drives the compression dialog offscreen through its public widgets. Each test fills a picture
// with MakeGradient, hands a settings record and a screen width to the constructor, then clicks
// buttons or types into the edit boxes. It then checks the widgets, the record and the tested
// stream. The record feeds the controls at construction and gets the clamped choices back when
// Close is pressed. Save As is enabled once Test has produced a stream, and the scroll-sync timer
// runs from construction until Close. LoadedRecord holds non-default values so each control can be
// seen to start from it.
TJpegSettings LoadedRecord() {
  TJpegSettings r;
  r.CompressionSetting = 40;
  r.FilterStrength = 12;
  r.SmoothingFilter = jsfClean;
  return r;
}

// Selecting everything first makes the typed text replace the box's contents rather than append to
// it. Return is what commits the value, so without it no clamping or restoring happens.
void TypeAndEnter(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  edit->selectAll();
  QTest::keyClicks(edit, text);
  QTest::keyClick(edit, Qt::Key_Return);
}

TEST(JpegDialog, ControlsStartFromTheRecord) {
  test::QtApp();
  TBitmap picture;
  test::MakeGradient(picture, 64, 48);
  TJpegSettings record = LoadedRecord();
  TJPEGdialog dialog(picture, record, 1920);
  EXPECT_EQ(dialog.windowTitle(), "Advanced JPEG Compression");
  // The dialog's width follows the screen width passed in: 1920 gives 1184 here, 1024 gives 928
  // below, and 800 gives 760 in the failed-test case.
  EXPECT_EQ(dialog.width(), 1184);
  EXPECT_EQ(dialog.grpSmoothing->title(), "&Smoothing filter");
  EXPECT_TRUE(dialog.rbClean->isChecked());
  EXPECT_EQ(dialog.ScrollBarCustom->minimum(), 0);
  EXPECT_EQ(dialog.ScrollBarCustom->maximum(), 255);
  EXPECT_EQ(dialog.ScrollBarCustom->pageStep(), 16);
  // FilterStrength 12 from the record shows both as the bar's position and as the box's text on
  // the next line.
  EXPECT_EQ(dialog.ScrollBarCustom->value(), 12);
  EXPECT_EQ(dialog.EditCustom->text(), "12");
  EXPECT_EQ(dialog.GroupJPEG->title(), "&JPEG Compression Setting");
  EXPECT_EQ(dialog.ScrollBarJPG->minimum(), 1);
  EXPECT_EQ(dialog.ScrollBarJPG->maximum(), 500);
  EXPECT_EQ(dialog.ScrollBarJPG->pageStep(), 8);
  EXPECT_EQ(dialog.ScrollBarJPG->value(), 40);
  EXPECT_EQ(dialog.btnOK->text(), "Save &As");
  // Save As starts disabled because no Test has produced a stream yet.
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_EQ(dialog.btnCancel->text(), "Close");
  EXPECT_EQ(dialog.chkSubSample->text(), "S&ubsample");
  EXPECT_TRUE(dialog.lblTip->text().startsWith("1) Apply a pre-processing filter"));
  EXPECT_EQ(dialog.SyncTimer->interval(), 250);
  // The timer is running as soon as the dialog exists; the close test checks that Close stops it.
  EXPECT_TRUE(dialog.SyncTimer->isActive());

  TJpegSettings fresh;  // not loaded: the dialog's default 48
  TJPEGdialog narrow(picture, fresh, 1024);
  // Without a loaded setting the bar starts at 48, not at the record's field.
  EXPECT_EQ(narrow.ScrollBarJPG->value(), 48);
  EXPECT_EQ(narrow.width(), 928);
}

TEST(JpegDialog, EditBoxesClampAndRestore) {
  test::QtApp();
  TBitmap picture;
  test::MakeGradient(picture, 16, 16);
  TJpegSettings record = LoadedRecord();
  TJPEGdialog dialog(picture, record, 1280);
  dialog.show();
  TypeAndEnter(dialog.EditJPG, "600");
  // 600 is above the bar's maximum of 500, so the box is rewritten to 500 and the bar moves there.
  EXPECT_EQ(dialog.EditJPG->text(), "500");
  EXPECT_EQ(dialog.ScrollBarJPG->value(), 500);
  TypeAndEnter(dialog.EditJPG, "x");
  // Text that is not a number is replaced by the bar's current value, 500, instead of being
  // applied.
  EXPECT_EQ(dialog.EditJPG->text(), "500");
  TypeAndEnter(dialog.EditCustom, "300");
  // The filter box clamps to its own maximum of 255, not to the compression bar's 500.
  EXPECT_EQ(dialog.EditCustom->text(), "255");
  EXPECT_EQ(dialog.ScrollBarCustom->value(), 255);
  EXPECT_TRUE(dialog.isVisible());  // Enter does not close the dialog

  // While typing, moving the bar leaves the box alone; after Enter it follows again.
  dialog.EditJPG->setFocus();
  // With the box in focus and "7" typed after "500", the box holds uncommitted text "5007".
  QTest::keyClicks(dialog.EditJPG, "7");
  dialog.ScrollBarJPG->setValue(30);
  // The bar change to 30 does not overwrite the text being typed.
  EXPECT_EQ(dialog.EditJPG->text(), "5007");
  QTest::keyClick(dialog.EditJPG, Qt::Key_Return);
  // Enter commits "5007", which is clamped to 500; from then on the box follows the bar again, so
  // 31 shows as "31".
  EXPECT_EQ(dialog.EditJPG->text(), "500");
  dialog.ScrollBarJPG->setValue(31);
  EXPECT_EQ(dialog.EditJPG->text(), "31");
}

TEST(JpegDialog, TestShowsTheCompressedPictureAndRatio) {
  test::QtApp();
  TBitmap picture;
  test::MakeGradient(picture, 900, 700);
  TJpegSettings record = LoadedRecord();
  // The QPoint is where the before pane starts scrolled to; the horizontal 100 is checked after
  // the test run.
  TJPEGdialog dialog(picture, record, 1280, QPoint(100, 80));
  dialog.show();
  int filterCalls = 0;
  // Replacing the pre-filter records its arguments and leaves the picture untouched. That is why
  // the stream can equal a plain encode of the same picture below.
  dialog.SetPreFilter([&](TBitmap&, int filter, int strength) {
    ++filterCalls;
    EXPECT_EQ(filter, jsfClean);
    EXPECT_EQ(strength, 12);
  });
  QTest::mouseClick(dialog.btnTest, Qt::LeftButton);
  EXPECT_EQ(filterCalls, 1);
  ASSERT_FALSE(dialog.TestedStream().empty());
  EXPECT_TRUE(dialog.btnOK->isEnabled());
  EXPECT_EQ(dialog.AfterPicture().Width(), 900);
  // n is the raw size of the 24-bit picture, 900 × 700 × 3 = 1,890,000, which is the "Original
  // file size" shown. The ratio is the integer quotient n / m: a 45,000-byte stream would show 42.
  const uint64_t n = 900 * 700 * 3;
  const uint64_t m = dialog.TestedStream().size();
  const QString text = dialog.lblTip->text();
  EXPECT_TRUE(text.startsWith("Original file size: 1,890,000 bytes\nCompressed size: ")) << text.toStdString();
  EXPECT_TRUE(text.contains(QString("\nCompression ratio: %1.").arg(n / m))) << text.toStdString();
  EXPECT_TRUE(text.endsWith(" to 1"));
  // The test's stream is the encoder's for the dialog's settings (no smoothing with "Clean").
  TJpegEncodeOptions o;
  o.Setting = 40;
  EXPECT_EQ(dialog.TestedStream(), EncodeJpegBitmap(picture, o));

  // Both panes scroll together on the timer's tick.
  EXPECT_EQ(dialog.BeforePix->horizontalScrollBar()->value(), 100);
  dialog.BeforePix->verticalScrollBar()->setValue(33);
  // SyncPanes is called directly instead of waiting up to 250 ms for the timer's tick, so the
  // panes match at once.
  dialog.SyncPanes();
  EXPECT_EQ(dialog.AfterPix->horizontalScrollBar()->value(), 100);
  EXPECT_EQ(dialog.AfterPix->verticalScrollBar()->value(), 33);

  // Save As writes the tested stream unchanged and remembers the folder.
  const auto dir = test::MakeTestDir("jpeg-dialog");
  // The picker returns a fixed path, so no file dialog opens and the write goes into the test
  // folder.
  dialog.SetSaveAsPicker([&](const std::filesystem::path&) { return dir / "out.jpg"; });
  QTest::mouseClick(dialog.btnOK, Qt::LeftButton);
  EXPECT_EQ(ReadWholeFile(dir / "out.jpg"), dialog.TestedStream());
  EXPECT_EQ(dialog.LastJpegFolder(), dir);
}

TEST(JpegDialog, FailedTestLeavesNothingToSave) {
  test::QtApp();
  TBitmap empty;
  TJpegSettings record = LoadedRecord();
  // An empty bitmap makes the encoder fail.
  TJPEGdialog dialog(empty, record, 800);
  EXPECT_EQ(dialog.width(), 760);
  QTest::mouseClick(dialog.btnTest, Qt::LeftButton);
  // On failure the tip shows the error number and Save As stays disabled, so there is no stream to
  // write.
  EXPECT_EQ(dialog.lblTip->text(), "JPEG error #32");
  EXPECT_FALSE(dialog.btnOK->isEnabled());
  EXPECT_TRUE(dialog.TestedStream().empty());
}

TEST(JpegDialog, CloseStoresTheChoicesClamped) {
  test::QtApp();
  TBitmap picture;
  test::MakeGradient(picture, 8, 8);
  TJpegSettings record = LoadedRecord();
  // Reserved1 starts at 0 so the value 1 seen after Close is shown to come from the dialog.
  record.Reserved1 = 0;
  TJPEGdialog dialog(picture, record, 1280);
  dialog.ScrollBarJPG->setValue(400);
  dialog.rbParametric->setChecked(true);
  dialog.chkProgressive->setChecked(true);
  dialog.chkSubSample->setChecked(true);
  dialog.ScrollBarCustom->setValue(99);
  QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
  // The bar was set to 400, but the record receives 255.
  EXPECT_EQ(record.CompressionSetting, 255);
  EXPECT_EQ(record.SmoothingFilter, jsfParametric);
  EXPECT_TRUE(record.Progressive);
  EXPECT_TRUE(record.Subsample);
  EXPECT_EQ(record.FilterStrength, 99);
  EXPECT_EQ(record.Reserved1, 1);
  EXPECT_EQ(record.Reserved2, 1);
  EXPECT_FALSE(dialog.SyncTimer->isActive());
}

}  // namespace
}  // namespace kelvra
