// The save dialog and "&Save as" in the viewer window, offscreen with scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "imaging/codecs/bmp_graphic.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "imaging/jpeg/jpeg_image.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/ui/save_dialog.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Each test gets its own folder, scripted dialogs installed for the test's life, and a TSaveState
// that the type-change callback updates.
class SaveDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  // Readers are registered for every test, because the menu tests open files through them.
  void SetUp() override { InitPictureReaders(); }

  // depth picks the list of formats offered; index is the 1-based filter the dialog starts on. The
  // tests show position p in the combo as filter p + 1.
  TSaveDialogRequest Request(int depth, int index) const {
    TSaveDialogRequest r;
    r.Formats = SaveFormatsFor(depth);
    r.FilterIndex = index;
    r.FileName = "holiday";
    r.Folder = dir.string();
    r.Compression = 60;
    r.Progressive = true;
    return r;
  }
  // The user picks the filter at that position of the list.
  static void PickFilter(TSaveDialog& dialog, int position) {
    auto* types = dialog.findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    types->setCurrentIndex(position);
    // setCurrentIndex alone does not emit activated, the signal Qt sends for a user's choice, so
    // it is emitted by hand to make the dialog react as it would to a click.
    emit types->activated(position);
  }

  const fs::path dir = test::MakeTestDir("save-dialog");
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TSaveState state;
};

TEST_F(SaveDialogTest, TheFilterDecidesTheExtensionAndTheControlsThatApply) {
  // Filter 5 of the nine offered for 24-bit pictures is a JPEG type, so the JPEG controls start
  // enabled with the request's compression 60 and progressive set.
  TSaveDialog dialog(Request(24, 5), [this](int index) { return SaveDialogTypeChange(state, index); });
  EXPECT_EQ(dialog.windowTitle(), "Save Image As");
  EXPECT_EQ(dialog.nameFilters().size(), 9);
  EXPECT_EQ(dialog.FilterIndex(), 5);
  EXPECT_EQ(dialog.defaultSuffix(), "jpg");
  EXPECT_TRUE(dialog.chkProgressive->isEnabled());
  EXPECT_TRUE(dialog.chkProgressive->isChecked());
  EXPECT_TRUE(dialog.TrackCompression->isEnabled());
  EXPECT_EQ(dialog.TrackCompression->value(), 60);

  struct Case {
    int position, index;
    const char* suffix;
    bool progressive, compression;
  } const cases[] = {{0, 1, "bmp", false, false}, {2, 3, "png", true, false}, {8, 9, "tif", false, false},
                     {3, 4, "jpg", true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    PickFilter(dialog, c.position);
    EXPECT_EQ(dialog.FilterIndex(), c.index);
    EXPECT_EQ(dialog.defaultSuffix().toStdString(), c.suffix);
    EXPECT_EQ(dialog.chkProgressive->isEnabled(), c.progressive);
    EXPECT_EQ(dialog.TrackCompression->isEnabled(), c.compression);
  }
  // Choosing the Adobe TIFF said its note.
  const auto notes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].text, std::string(kTiffAdobeNote));

  dialog.TrackCompression->setValue(90);
  dialog.selectFile(QString::fromStdString((dir / "out").string()));
  // Answer reads the controls as they are, without running the dialog: filter 4 from the last
  // pick, compression 90 and the chosen path's folder and stem.
  const TSaveDialogAnswer a = dialog.Answer(TSaveDialogAction::Save);
  EXPECT_EQ(a.FilterIndex, 4);
  EXPECT_EQ(a.Compression, 90);
  EXPECT_TRUE(a.Progressive);
  EXPECT_EQ(fs::path(a.Path).stem(), "out");
  EXPECT_EQ(fs::path(a.Path).parent_path(), dir);
}

TEST_F(SaveDialogTest, OneBitPicturesSeeTwelveFiltersAndTheButtonsEndTheDialog) {
  struct Case {
    QPushButton* TSaveDialog::*button;
    TSaveDialogAction action;
  } const cases[] = {{&TSaveDialog::btnWizard, TSaveDialogAction::Wizard},
                     {&TSaveDialog::btnRecent, TSaveDialogAction::Recent}};
  for (const auto& c : cases) {
    // A 1-bit picture gets twelve filters, and index 11 is accepted as a starting filter.
    TSaveDialog dialog(Request(1, 11), {});
    std::vector<int> help;
    QObject::connect(&dialog, &TSaveDialog::HelpRequested, [&help](int context) { help.push_back(context); });
    dialog.btnHelp->click();
    // 115 is the help context the save dialog sends.
    EXPECT_EQ(help, std::vector<int>{115});
    EXPECT_EQ(dialog.nameFilters().size(), 12);
    EXPECT_EQ(dialog.FilterIndex(), 11);
    // The timer uses the dialog as its context so the click runs inside Run()'s loop and is
    // dropped if the dialog is gone.
    QTimer::singleShot(0, &dialog, [&dialog, &c] { (dialog.*c.button)->click(); });
    EXPECT_EQ(dialog.Run().Action, c.action);
  }
}

// The whole command in the window: the dialog as the user fills it, the file written,
// and the window following the new file.
TEST_F(SaveDialogTest, SaveAsFromTheMenuWritesTheFileAndTheWindowFollowsIt) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(40, 30);
  SavePictureFile(dir / "holiday.bmp", b, "BMP");
  TVControls8900 settings;
  settings.FitToWindow = false;
  TWebForm form(settings);
  form.SaveState.SaveFolder = dir.string();
  ASSERT_TRUE(form.BtnOpenEx((dir / "holiday.bmp").string()));
  ASSERT_TRUE(form.Item("mnuSave")->isEnabled());
  // Marked modified so the check after saving shows that the save cleared the flag.
  form.Document().SetModified(true);

  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<TSaveDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->directory().absolutePath().toStdString(), dir.string());
    auto* types = dialog->findChild<QComboBox*>("fileTypeCombo");
    // Position 4 is filter 5, the JPEG type the window then keeps in SaveState.FilterIndex.
    types->setCurrentIndex(4);
    emit types->activated(4);
    // The name typed is copy.jpeg, but the expected written file is copy.jpg.
    dialog->selectFile(QString::fromStdString((dir / "copy.jpeg").string()));
    // accept is invoked by name as a slot, as a click on the dialog's own button would.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  form.Item("mnuSave")->trigger();

  const fs::path written = dir / "copy.jpg";
  ASSERT_TRUE(fs::exists(written));
  // The header of the written JPEG holds the 40-pixel width of the bitmap that was opened.
  EXPECT_EQ(ReadJpegHeaderBytes(ReadWholeFile(written)).Width, 40);
  EXPECT_EQ(form.Document().CurrentFile(), written.string());
  EXPECT_FALSE(form.Document().Modified());
  EXPECT_EQ(form.windowTitle().toStdString(), "copy.jpg - Kelvra 8.9");
  EXPECT_EQ(form.History()->lineEdit()->text().toStdString(), written.string());
  EXPECT_EQ(form.SaveState.FilterIndex, 5);
}

// A JPEG shown reduced and not edited is written at its own size, not at the one on screen.
TEST_F(SaveDialogTest, AReducedViewSavesTheWholePicture) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(1600, 1200);
  SaveJpegFile(b, dir / "big.jpg", false, 40, false);
  TVControls8900 settings;
  settings.FitToWindow = true;
  settings.ScaleJPEG = true;
  TWebForm form(settings);
  form.resize(500, 400);
  form.SaveState.SaveFolder = dir.string();
  ASSERT_TRUE(form.BtnOpenEx((dir / "big.jpg").string()));
  // The window shows the 1600 x 1200 JPEG decoded at a reduced size; the save must still write all
  // of its pixels.
  ASSERT_TRUE(form.Document().ReducedDecode());
  QTimer::singleShot(0, [this] {
    auto* dialog = qobject_cast<TSaveDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    dialog->selectFile(QString::fromStdString((dir / "whole.bmp").string()));
    QMetaObject::invokeMethod(dialog, "accept");
  });
  form.mnuSaveClick();
  TBmpGraphic back;
  back.LoadFromFile(dir / "whole.bmp");
  EXPECT_EQ(back.Width(), 1600);
  EXPECT_EQ(back.Height(), 1200);
}

}  // namespace
}  // namespace kelvra
