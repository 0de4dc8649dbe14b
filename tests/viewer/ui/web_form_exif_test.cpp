// The viewer's "E&XIF/ Comments", offscreen: the JPEG text window on the current JPEG,
// the file dialog for other pictures, and its bounds kept in the settings record.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPlainTextEdit>

#include <filesystem>

#include "imaging/jpeg/ui/comment_form.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "viewer/picture_loader.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

const std::string kFixtures = std::string(KELVRA_FIXTURES);

TEST(ViewerExif, TheWindowReadsTheCurrentJpeg) {
  test::QtApp();
  InitPictureReaders();
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  TVControls8900 settings;
  TWebForm form(settings);
  ASSERT_TRUE(form.Item("mnuJpegText")->isEnabled());
  ASSERT_TRUE(form.BtnOpenEx(kFixtures + "/jpeg/camera-exif-40x80.jpg"));
  form.Item("mnuJpegText")->trigger();
  TCommentForm* window = form.CommentForm();
  ASSERT_TRUE(window->isVisible());
  EXPECT_TRUE(window->Memo1()->toPlainText().startsWith("Orientation = 2\nXResolution = 72/1\n"));
  EXPECT_TRUE(window->LabelData()->text().endsWith("\nView: 40 x 80 (24 bpp)"));
  // First use: the default size, centred.
  EXPECT_EQ(window->width(), 320);
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(settings.CommentBounds.Right - settings.CommentBounds.Left, 320);

  // Another kind of picture: the file dialog asks which JPEG to read.
  std::vector<TJpegTextCommand> asked;
  window->Commands().ChooseFile = [&](TJpegTextCommand command) {
    asked.push_back(command);
    return std::string();
  };
  ASSERT_TRUE(form.BtnOpenEx(kFixtures + "/png/grey-8x4.png"));
  form.Item("mnuJpegText")->trigger();
  EXPECT_EQ(asked, std::vector<TJpegTextCommand>{TJpegTextCommand::Read});
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
}

}  // namespace
}  // namespace kelvra
