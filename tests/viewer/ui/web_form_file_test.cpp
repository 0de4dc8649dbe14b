// The file and colour-depth commands as the viewer window runs them, offscreen with
// scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

#include <filesystem>
#include <memory>

#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;

// Each test starts with a shown 800 x 600 viewer holding three BMPs as bookmarks, newest first.
class ViewerFileCommandsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  // Every picture is 30 x 20 at 24 bits, so a row has 90 bytes. The bytes follow x * 7 + y * 13,
  // so the pictures are not plain.
  void SetUp() override {
    ImgInit();
    RegisterCodecReaders();
    dir = test::MakeTestDir("viewer-files");
    fs::create_directories(dir / "to");
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp"}) {
      TBitmap b;
      b.SetSize(30, 20);
      for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 90; ++x) b.ScanLine(y)[x] = static_cast<uint8_t>(x * 7 + y * 13);
      SavePictureFile(dir / name, b, "BMP");
    }
    form = std::make_unique<TWebForm>(settings);
    form->resize(800, 600);
    form->show();
    // Each open puts its file at the front of the list, so the order is c, b, a with c shown.
    for (const char* f : {"a.bmp", "b.bmp", "c.bmp"}) form->BtnOpenEx(P(f));  // [c, b, a], c shown
  }
  std::string P(const char* name) const { return (dir / name).string(); }
  // Sends a key press with its text straight to the window, where the key table handles it.
  void Key(Qt::Key key, const char* text) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(form.get(), &e);
  }

  fs::path dir;
  TVControls8900 settings;
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  // Declared after settings and the dialog scope, so the window is destroyed before them.
  std::unique_ptr<TWebForm> form;
};

TEST_F(ViewerFileCommandsTest, KeyMMovesTheFileAndShowsTheNextOneKeyYCopies) {
  ASSERT_TRUE(form->Item("mnuFMove")->isEnabled());
  // The folder answer is queued before the key, because the command asks for it at once.
  dialogs.QueuePickFolder((dir / "to").string());
  Key(Qt::Key_M, "m");
  EXPECT_TRUE(fs::exists(dir / "to" / "c.bmp"));
  EXPECT_FALSE(fs::exists(dir / "c.bmp"));
  // The moved file leaves the list, and the next one, b, is shown and written in the path box.
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("b.bmp"), P("a.bmp")}));
  EXPECT_EQ(form->Document().CurrentFile(), P("b.bmp"));
  EXPECT_EQ(form->History()->lineEdit()->text().toStdString(), P("b.bmp"));
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::PickFolder).back().caption, "Move \"c.bmp\" to");

  // The copy starts at the last destination and leaves the list alone; the tool button copies too.
  dialogs.QueuePickFolder((dir / "to").string());
  Key(Qt::Key_Y, "y");
  // Cancelling the tool button's folder question is queued, so the copy stops there after the
  // question is recorded.
  dialogs.QueuePickFolder(std::nullopt);
  form->Item("btnCopy")->trigger();
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::PickFolder).size(), 3u);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::PickFolder).back().caption, "Copy \"b.bmp\" to");
  // Record 1 is the Y copy's question, which holds the folder the move used.
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::PickFolder)[1].value, (dir / "to").string());
  EXPECT_TRUE(fs::exists(dir / "to" / "b.bmp"));
  EXPECT_TRUE(fs::exists(dir / "b.bmp"));
  // A copy keeps both files on disk and leaves the two bookmarks as they were.
  EXPECT_EQ(form->Bookmarks.Count(), 2);
}

TEST_F(ViewerFileCommandsTest, TheBatchMoveEmptiesTheListAndTheShownFileGoes) {
  // The list dialog is answered with all three entries, and the folder question then takes them
  // all to "to".
  dialogs.QueueListResult(0, List{P("c.bmp"), P("b.bmp"), P("a.bmp")});
  dialogs.QueuePickFolder((dir / "to").string());
  form->Item("mnuBatchMove")->trigger();
  EXPECT_EQ(form->Bookmarks.Count(), 0);
  for (const char* f : {"a.bmp", "b.bmp", "c.bmp"}) EXPECT_TRUE(fs::exists(dir / "to" / f)) << f;
  EXPECT_TRUE(form->History()->lineEdit()->text().isEmpty());
  // With no picture shown the copy command is disabled.
  EXPECT_FALSE(form->Item("mnuFCopy")->isEnabled());
}

TEST_F(ViewerFileCommandsTest, ReducingToSixteenColoursShowsTheNewDepthAndUndoBringsItBack) {
  form->Item("mnu4poster")->trigger();
  // Sixteen colours give 4 bits per pixel, shown in the status as "30x20(4)".
  EXPECT_EQ(form->Sky95()->Bitmap().Store().BitsPerPixel, 4);
  EXPECT_EQ(form->StatusPanel(2)->text().toStdString(), "30x20(4)");
  EXPECT_TRUE(form->Item("mnuUndo")->isEnabled());
  // The reduction is recorded as a command, and one undo returns to the 24-bit picture.
  EXPECT_EQ(form->Document().RecordedCommands().back(), "QUANTIZE16");
  form->Item("mnuUndo")->trigger();
  EXPECT_EQ(form->Sky95()->Bitmap().Store().BitsPerPixel, 24);

  // The method question comes first for the dithered items; Cancel leaves the picture.
  dialogs.QueueScrollValue(std::nullopt);
  form->Item("mnu8bpp1")->trigger();
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::ScrollValue).back().caption, "Color reduction method");
  EXPECT_EQ(form->Sky95()->Bitmap().Store().BitsPerPixel, 24);
}

}  // namespace
}  // namespace kelvra
