/*
 * Tests the lab script editor, first as reached from the web form and then on its own. The fixture
 * makes a test folder and builds a settings record that the forms write into. It also installs
 * scripted dialogs through a scope member, so every message box is recorded rather than shown.
 * OpenPicture saves a coded bitmap as BMP and opens it, so picture commands have something to act
 * on. The first test follows recording, editing, a run that aborts, undo, an option and hiding;
 * the second drives open and save through replaceable file-choosing callbacks.
 */
#include "lab/ui/batch_form.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>

#include <fstream>

#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/coded_bitmap.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/picture_save.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

class BatchFormTest : public ::testing::Test {
 protected:
  // Runs once for the whole suite, before any test builds a form.
  static void SetUpTestSuite() { test::QtApp(); }
  // Runs before each test, ahead of OpenPicture, which relies on reading the saved BMP back in.
  void SetUp() override { InitPictureReaders(); }
  void OpenPicture(TWebForm& form) {
    TBitmap b;
    // The picture is 20 wide and 12 high, so a quarter turn makes its width 12, as the first test
    // checks.
    test::FillCoded(b, 20, 12);
    SavePictureFile(dir / "pic.bmp", b, "BMP");
    ASSERT_TRUE(form.BtnOpenEx((dir / "pic.bmp").string()));
  }

  const fs::path dir = test::MakeTestDir("batch-form");
  TScriptedDialogs dialogs;
  // The scope is declared after dialogs, so it is built from a finished object; members are
  // destroyed in reverse order, so the scope goes before the dialogs it points to.
  TDialogsScope scope{dialogs};
  TVControls8900 settings;
};

TEST_F(BatchFormTest, TheEditorShowsWhatWasRecordedAndRunsItsText) {
  TWebForm form(settings);
  OpenPicture(form);
  // The rotation is applied now and also recorded; the record shows up later as the memo text
  // ROTATE=90.
  form.Item("mnuRotate90")->trigger();
  form.Item("mnuPerformBatch1")->trigger();  // F9 before the editor ever opened: nothing
  EXPECT_EQ(form.Document().PictureWidth(), 12);

  form.Item("mnuBatchEditor1")->trigger();
  TBatchForm* batch = form.BatchForm();
  ASSERT_NE(batch, nullptr);
  EXPECT_EQ(batch->windowTitle(), "Lab Script");
  EXPECT_EQ(batch->Memo1()->toPlainText(), "ROTATE=90");
  EXPECT_TRUE(batch->Item("mnuPerformB")->isEnabled());
  form.Item("mnuMirrorVert")->trigger();  // recorded straight into the memo now
  EXPECT_EQ(batch->Memo1()->toPlainText(), "ROTATE=90\nFLIP_VERTICAL");
  EXPECT_TRUE(form.Document().RecordedCommands().empty());

  // Typed text is the script: the run turns the 12 x 20 picture back.
  batch->Memo1()->setPlainText("rotate=270\nTEXTMARK_TOPRIGHT\nROTATE=90");
  batch->Item("mnuPerformB")->trigger();
  EXPECT_EQ(form.Document().PictureWidth(), 20);
  const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Line 2: TEXTMARK_TOPRIGHT: not available yet");
  EXPECT_EQ(form.Document().StatusText(), "Aborting.");
  // One undo takes back the rotation the run made, bringing the width back to 12.
  EXPECT_TRUE(form.Document().UndoAvailable());
  form.Item("mnuUndo")->trigger();
  EXPECT_EQ(form.Document().PictureWidth(), 12);

  // The options go to the settings record; closing only hides and keeps the bounds.
  batch->Item("chkLabComments")->trigger();
  EXPECT_TRUE(settings.LabComments);
  // rfind with position 0 only matches at the start, so this checks that the JPEG comment begins
  // with the encoder line.
  EXPECT_EQ(DocumentJpegComment(form.Document()).value_or("").rfind("Encoder: Kelvra 8.9 (", 0), 0u);
  batch->show();
  batch->close();
  EXPECT_FALSE(batch->isVisible());
  // Closing stores the window's bounds in the settings record, and their width matches the form's.
  EXPECT_EQ(settings.LabBounds.Right - settings.LabBounds.Left, batch->width());
  form.Item("mnuBatchEditor1")->trigger();
  // Reopening shows the same form object rather than building a new one.
  EXPECT_EQ(form.BatchForm(), batch);
}

TEST_F(BatchFormTest, OpenAndSaveThroughTheChosenFiles) {
  // The form is built straight on an editor, with no web form, picture or recording behind it.
  TLabEditor editor;
  TBatchForm batch(editor);
  std::string asked;
  // The callback replaces the save dialog: it keeps the title it was asked with and returns a
  // fixed path.
  batch.ChooseSave = [&](const std::string& title, const std::string&, const std::string&) {
    asked = title;
    return (dir / "fix.bip").string();
  };
  batch.ChooseOpen = [&](const std::string& title, const std::string& folder, const std::string& name) {
    asked = title + " " + folder + " " + name;
    return (dir / "not-a-script.bip").string();
  };
  std::vector<std::string> recent;
  // Receives the folder of each file that was actually saved or opened.
  batch.AddRecentFolder = [&](const std::string& folder) { recent.push_back(folder); };
  // Save stays disabled while the memo is empty and becomes enabled as soon as it holds text.
  EXPECT_FALSE(batch.Item("mnuSaveB")->isEnabled());
  batch.Memo1()->setPlainText("AUTO_GAMMA\nSAVE=_fixed");
  EXPECT_TRUE(batch.Item("mnuSaveB")->isEnabled());
  batch.Item("mnuSaveB")->trigger();
  EXPECT_EQ(asked, "Save Lab Commands");
  EXPECT_TRUE(fs::exists(dir / "fix.bip"));
  EXPECT_EQ(batch.windowTitle(), "Lab Script - fix.bip");
  EXPECT_EQ(recent, std::vector<std::string>{dir.string()});

  // Eight bytes that are not text, so the open attempt below must be refused.
  std::ofstream(dir / "not-a-script.bip", std::ios::binary) << std::string("\x89PNG\r\n\x1A\n", 8);
  batch.Item("mnuOpenB")->trigger();
  // The open dialog is offered the folder and name of the file saved last.
  EXPECT_EQ(asked, "Open Lab Commands " + dir.string() + " fix.bip");
  EXPECT_EQ(batch.Memo1()->toPlainText(), "AUTO_GAMMA\nSAVE=_fixed");  // a failed open keeps the text
  EXPECT_EQ(dialogs.Records().back().text, "not-a-script.bip is not a text file.");
  EXPECT_EQ(recent.size(), 1u);  // nothing opened, nothing added
}

}  // namespace
}  // namespace kelvra
