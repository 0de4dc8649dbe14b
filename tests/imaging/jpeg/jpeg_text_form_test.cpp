// The "JPEG Text" window, offscreen: its menus, a camera file read into it, a comment
// added from its text, Esc and Close only hiding it, and a bad file closing it.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>

#include <filesystem>

#include "imaging/jpeg/ui/comment_form.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
// Drives the JPEG Text window offscreen, with message boxes recorded by scripted dialogs and files
// copied from the fixture folder into a per-test directory. The tests open a file with
// ShowJpegText and trigger the menu items by name through Item. They then read the memo, the label
// and the caption, and the files on disk. Esc and Close only hide the window, reporting its
// geometry through BoundsClosed, so ShowJpegText can show the same window again. A file with bad
// markers hides the window and empties the memo.
const fs::path kFixtures = fs::path(KELVRA_FIXTURES) / "jpeg";

TEST(JpegTextForm, MenusAsTheUserSeesThem) {
  test::QtApp();
  TCommentForm form;
  EXPECT_EQ(form.windowTitle(), "JPEG Text");
  QStringList top;
  for (QAction* a : form.menuBar()->actions()) top << a->text();
  EXPECT_EQ(top, (QStringList{"&Read", "&Add text", "&Strip", "&Close", "&Help"}));
  QStringList strip;
  for (QAction* a : form.menuBar()->actions().at(2)->menu()->actions()) strip << a->text();
  EXPECT_EQ(strip, (QStringList{"&All extra info", "&Comments only"}));
  int help = 0;
  form.HelpHandler = [&](int context) { help = context; };
  // The help item passes context 600 to the handler set on the form.
  form.Item("mnuHelpC")->trigger();
  EXPECT_EQ(help, 600);
}

TEST(JpegTextForm, ReadsACameraFileAndAddsTheTypedComment) {
  test::QtApp();
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  const fs::path dir = test::MakeTestDir("jpeg-text-form");
  const fs::path file = dir / "photo.jpg";
  // The edit works on a copy, so the fixture keeps its bytes for the backup comparison below.
  fs::copy_file(kFixtures / "exif-written-by-exiv2.jpg", file);
  TCommentForm form;
  QRect closedAt;
  form.BoundsClosed = [&](const QRect& r) { closedAt = r; };
  // ChooseFile always returns the copy, so the menu commands run without a file dialog.
  form.Commands().ChooseFile = [&](TJpegTextCommand) { return file.string(); };

  form.ShowJpegText(file.string(), "32 x 24 (24 bpp)");
  ASSERT_TRUE(form.isVisible());
  // The window title is the opened path in lower case.
  EXPECT_EQ(form.windowTitle(), QString::fromStdString(file.string()).toLower());
  const QStringList lines = form.Memo1()->toPlainText().split('\n');
  EXPECT_EQ(lines.front(), "Make = Kelvra Test");
  EXPECT_TRUE(lines.contains("DateTimeOriginal = 2024:05:06 07:08:09"));
  // The fixture is 554 bytes. In this label the lines are separated by "\n" alone, and the view
  // text comes last.
  EXPECT_TRUE(form.LabelData()->text().startsWith("Size: 554 bytes\nDate: "));
  EXPECT_TRUE(form.LabelData()->text().endsWith("\nView: 32 x 24 (24 bpp)"));

  form.Memo1()->setPlainText("Seen at the temple\nsecond line");
  form.Item("mnuAddText")->trigger();
  // No message boxes appear because no earlier .bak exists in the fresh folder to ask about.
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
  EXPECT_EQ(ReadWholeFile(dir / "photo.bak"), ReadWholeFile(kFixtures / "exif-written-by-exiv2.jpg"));
  form.Item("mnuRead")->trigger();
  // After reading again, the added lines follow the EXIF lines, each ending with a newline.
  EXPECT_TRUE(form.Memo1()->toPlainText().endsWith("DateTimeOriginal = 2024:05:06 07:08:09\nSeen at the temple\nsecond line\n"));

  // Esc hides the window and keeps its bounds; it is not destroyed.
  QTest::keyClick(form.Memo1(), Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  // Esc hides the window and reports its current geometry to BoundsClosed.
  EXPECT_EQ(closedAt, form.geometry());
  form.ShowJpegText(file.string());
  EXPECT_TRUE(form.isVisible());
  // The Close menu item also just hides the window.
  form.Item("mnuCloseC")->trigger();
  EXPECT_FALSE(form.isVisible());
}

TEST(JpegTextForm, ABadFileClosesTheWindow) {
  test::QtApp();
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  const fs::path dir = test::MakeTestDir("jpeg-text-form-bad");
  // An 8-byte file with a comment segment whose length runs past the end.
  WriteFileAtomically(dir / "bad.jpg", std::string("\xFF\xD8\xFF\xFE\x40\x00zz", 8));
  TCommentForm form;
  form.ShowJpegText((kFixtures / "exif-camera-le.jpg").string());
  ASSERT_TRUE(form.isVisible());
  form.ShowJpegText((dir / "bad.jpg").string());
  // After a good file is shown, the bad one hides the window, clears the memo and gives one error
  // message.
  EXPECT_FALSE(form.isVisible());
  EXPECT_TRUE(form.Memo1()->toPlainText().isEmpty());
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].text, "File has bad JPEG markers.");
}

}  // namespace
}  // namespace kelvra
