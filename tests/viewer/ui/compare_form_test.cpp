// The "Comparisons" window driven offscreen from the viewer, with scripted dialogs and
// the in-memory clipboard.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "viewer/ui/compare_form.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

// Fixture that shows the viewer form offscreen and reaches the compare window through it, with
// dialog answers scripted and a memory clipboard in use; gtest builds a fresh fixture, so fresh
// members, for each test.
class CompareFormTest : public ::testing::Test {
 protected:
  // Called once for the suite so a QApplication exists before any fixture member creates a widget.
  static void SetUpTestSuite() { test::QtApp(); }
  void SetUp() override {
    form.resize(600, 400);
    form.show();
  }
  // Index 0 is pane A's status panel and index 1 is pane B's, as the expected texts below show.
  std::string Status(int i) { return form.CompareForm()->StatusPanel(i)->text().toStdString(); }
  // The viewer's picture into a pane through the viewer's menu.
  void Send(const char* item, int w, int h, uint32_t colour) {
    // NewPicture gives the viewer a solid w x h picture first, so the menu item sends exactly that
    // size; processEvents lets the compare window lay out before sizes and scroll bars are read.
    form.Document().NewPicture(w, h, colour);
    form.Item(item)->trigger();
    QApplication::processEvents();
  }

  // Declaration order matters: both scopes are built before form and, in reverse order, destroyed
  // after it, so the form never outlives them.
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TMemoryClipboard clipboard;
  TClipboardScope clipboardScope{clipboard};
  TVControls8900 settings;
  TWebForm form{settings};
};

TEST_F(CompareFormTest, PanesFromTheViewerScrollTogetherOnlyWhenTheRuleAllows) {
  Send("mnuCompareLeft", 640, 480, 0x000000FF);
  TCompareForm* c = form.CompareForm();
  EXPECT_TRUE(c->isVisible());
  c->resize(700, 400);
  QApplication::processEvents();
  EXPECT_EQ(c->windowTitle().toStdString(), "Comparisons");
  EXPECT_EQ(c->minimumSize(), QSize(320, 240));
  // Pane A takes half the central widget's width, rounded down by integer division.
  EXPECT_EQ(c->PanelA()->width(), c->centralWidget()->width() / 2);
  EXPECT_EQ(Status(0), " Picture (A) 640x480 - Untitled");
  // Pane B has had nothing sent yet, so it reports 0x0 and no title.
  EXPECT_EQ(Status(1), " Picture (B) 0x0 - [untitled]");

  struct Case {
    int bw, bh;
    bool together;
  } cases[] = {{640, 480, true}, {640, 481, false}};
  for (const Case& k : cases) {
    Send("mnuCompareRight", k.bw, k.bh, 0x0000FF00);
    EXPECT_EQ(Status(1), " Picture (B) " + std::to_string(k.bw) + "x" + std::to_string(k.bh) + " - Untitled");
    EXPECT_EQ(c->PixB()->size(), QSize(k.bw, k.bh));
    QScrollBar* aBar = c->ScrollBox1()->horizontalScrollBar();
    QScrollBar* bBar = c->ScrollBox2()->horizontalScrollBar();
    // The 700-pixel window must be narrower than the 640-pixel picture's pane, or there would be
    // no range to move within.
    ASSERT_GT(aBar->maximum(), 100);
    aBar->setValue(100);
    // Moving A's horizontal bar drags B along only in the together case; otherwise B stays at 0.
    EXPECT_EQ(bBar->value(), k.together ? 100 : 0) << k.bh;
    // The reverse direction: B's vertical bar drives A's.
    c->ScrollBox2()->verticalScrollBar()->setValue(30);
    EXPECT_EQ(c->ScrollBox1()->verticalScrollBar()->value(), k.together ? 30 : 0) << k.bh;
  }

  // Fit to window: the pictures fitted with their shape, centred, no scrolling together.
  c->Item("mnuFitToWindowC")->trigger();
  EXPECT_TRUE(c->Item("mnuFitToWindowC")->isChecked());
  const QSize area = c->ScrollBox1()->maximumViewportSize();
  // The expected size comes from the same layout function given the viewport's area, so only the
  // wiring is checked here.
  const TPaneRect expect = ComparePaneLayout(640, 480, area.width(), area.height(), true);
  EXPECT_EQ(c->PixA()->size(), QSize(expect.Width, expect.Height));
  EXPECT_LT(c->PixA()->width(), 640);
  // The fitted picture keeps 4:3 within rounding: width times 480 over height must be within 1280
  // / height of 640, about two pixels of error.
  EXPECT_NEAR(c->PixA()->width() * 480.0 / c->PixA()->height(), 640.0, 640.0 * 2 / c->PixA()->height());
  EXPECT_EQ(c->PixA()->geometry().center().x(), c->ScrollBox1()->viewport()->rect().center().x());
  EXPECT_TRUE(c->PixA()->Stretch());
}

TEST_F(CompareFormTest, PasteCopyAndNewWithTheirTexts) {
  TCompareForm* c = form.CompareForm();
  c->UpdateItems();
  // Nothing has been copied yet, so paste and copy both start disabled.
  EXPECT_FALSE(c->Item("mnuPasteA")->isEnabled());  // nothing on the clipboard
  EXPECT_FALSE(c->Item("mnuCopyB")->isEnabled());

  form.Document().NewPicture(30, 20, 0x00404040);
  // Copying the viewer's 30 x 20 picture onto the memory clipboard is what enables Paste B.
  ASSERT_TRUE(form.Document().CopyImage());
  c->UpdateItems();
  ASSERT_TRUE(c->Item("mnuPasteB")->isEnabled());
  c->Item("mnuPasteB")->trigger();
  EXPECT_EQ(Status(1), " Picture (B) 30x20 - [from clipboard]");
  EXPECT_TRUE(c->Item("mnuCopyB")->isEnabled());

  // Clearing first shows that HasPicture afterwards comes from Copy B alone.
  clipboard.Clear();
  c->Item("mnuCopyB")->trigger();
  EXPECT_TRUE(clipboard.HasPicture());
  c->UpdateItems();
  c->Item("mnuEmptyC")->trigger();
  EXPECT_FALSE(clipboard.HasPicture());

  // Answering No leaves both panes untouched; Yes empties both, and the empty pane B is sized 64 x
  // 64.
  dialogs.QueueMsgBoxResult(mrNo);
  c->Item("mnuNewC")->trigger();
  EXPECT_EQ(Status(1), " Picture (B) 30x20 - [from clipboard]");
  dialogs.QueueMsgBoxResult(mrYes);
  c->Item("mnuNewC")->trigger();
  EXPECT_EQ(Status(0), " Picture (A) 0x0 - [untitled]");
  EXPECT_EQ(Status(1), " Picture (B) 0x0 - [untitled]");
  EXPECT_EQ(c->PixB()->size(), QSize(64, 64));
  // Every queued answer must have been asked for, so no prompt was skipped.
  EXPECT_TRUE(dialogs.AllAnswersUsed());
}

TEST_F(CompareFormTest, SendFromBAsksThenReplacesTheViewersPictureWithUndo) {
  Send("mnuCompareRight", 50, 40, 0x000000FF);
  form.Document().NewPicture(70, 60, 0x00FF0000);
  form.Document().SetModified(false);
  TCompareForm* c = form.CompareForm();

  struct Case {
    int answer;
    int width;
    bool modified;
  } cases[] = {{mrNo, 70, false}, {mrYes, 50, true}};
  for (const Case& k : cases) {
    // Records are cleared so each case sees exactly the one question its trigger asks.
    dialogs.ClearRecords();
    dialogs.QueueMsgBoxResult(k.answer);
    c->UpdateItems();
    c->Item("mnuSendB")->trigger();
    const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Send Picture (B) image to the main viewing window?");
    EXPECT_EQ(boxes[0].caption, "Replace Viewer contents.");
    // No keeps the 70-wide viewer picture unmodified; Yes replaces it with B's 50-wide picture,
    // marks it modified, and the Sky95 bitmap follows.
    EXPECT_EQ(form.Document().PictureWidth(), k.width);
    EXPECT_EQ(form.Document().Modified(), k.modified);
    EXPECT_EQ(form.Sky95()->Bitmap().Width(), k.width);
  }
  // The replacement can be undone, bringing back the 70-wide picture.
  EXPECT_TRUE(form.Item("mnuUndo")->isEnabled());
  form.Item("mnuUndo")->trigger();
  EXPECT_EQ(form.Document().PictureWidth(), 70);
}

TEST_F(CompareFormTest, CloseAndMinimiseOnlyHideAndHelpAsksForItsPage) {
  TCompareForm* c = form.CompareForm();
  std::vector<int> help;
  form.HelpHandler = [&](int context) { help.push_back(context); };
  form.Item("mnuCompareActivate")->trigger();
  ASSERT_TRUE(c->isVisible());
  c->Item("mnuHelpC")->trigger();
  // Help reports context 461 to the form's handler.
  EXPECT_EQ(help, std::vector<int>{461});
  c->Item("mnuCloseC")->trigger();
  EXPECT_FALSE(c->isVisible());
  // Closing only hides: the form hands back the same window, which the activate item shows again.
  EXPECT_EQ(form.CompareForm(), c);  // the same window again
  form.Item("mnuCompareActivate")->trigger();
  EXPECT_TRUE(c->isVisible());
  c->setWindowState(Qt::WindowMinimized);
  QApplication::processEvents();
  // Minimising is turned into hiding, and the minimised state is cleared.
  EXPECT_FALSE(c->isVisible());
  EXPECT_FALSE(c->windowState() & Qt::WindowMinimized);
}

}  // namespace
}  // namespace kelvra
