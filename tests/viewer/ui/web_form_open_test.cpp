// Opening pictures and the bookmark list in the viewer window, offscreen with
// scripted dialogs.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QScrollArea>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

#include <filesystem>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "imaging/codecs/codec_registry.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/png_tiff/png_tiff_fixtures.h"
#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using List = std::vector<std::string>;

// Writes a w x h picture of one grey shade: JPEG for a .jpg name, BMP for any other.
void SavePicture(const fs::path& file, int w, int h, uint8_t shade) {
  auto b = std::make_unique<TBitmap>();
  b->SetPixelFormat(pf24bit);
  b->SetSize(w, h);
  for (int y = 0; y < h; ++y) std::fill_n(b->ScanLine(y), 3 * w, shade);
  if (file.extension() == ".jpg")
    SaveJpegFile(*b, file, false, 40, false);
  else
    SavePictureFile(file, *b, "BMP");
}

// Four 40 x 30 JPEGs of shade 100 and a 64 x 16 BMP of shade 200. Fit and half-JPEG modes start
// off so pictures open at full size, and the window is not shown until a test needs its layout.
class ViewerOpenTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  void SetUp() override {
    ImgInit();
    RegisterCodecReaders();
    dir = test::MakeTestDir("viewer-open");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"}) SavePicture(dir / name, 40, 30, 100);
    SavePicture(dir / "wide.bmp", 64, 16, 200);
    settings.FitToWindow = false;
    settings.ScaleJPEG = false;
    form = std::make_unique<TWebForm>(settings);
    form->resize(800, 600);
  }
  std::string P(const char* name) const { return (dir / name).string(); }
  // Status panels as the tests use them: 0 is the message, 1 the zoom, 2 size and bits, 3 the
  // bookmark position.
  std::string Panel(int i) const { return form->StatusPanel(i)->text().toStdString(); }
  std::string Edit() const { return form->History()->lineEdit()->text().toStdString(); }
  void Open(const char* name) {
    form->BtnOpenEx(P(name));
  }
  // photo.jpg (1600 x 1200) opened fitted into a small window, so decoded reduced.
  void OpenPhotoReduced(bool halfJpeg) {
    settings.FitToWindow = true;
    settings.ScaleJPEG = halfJpeg;
    form->resize(500, 400);
    form->show();
    Open("photo.jpg");
    ASSERT_TRUE(form->Document().ReducedDecode());
  }

  fs::path dir;
  TVControls8900 settings;
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  std::unique_ptr<TWebForm> form;
};

TEST_F(ViewerOpenTest, OpeningShowsThePictureCaptionAndStatus) {
  Open("wide.bmp");
  EXPECT_TRUE(form->Document().PictureShown());
  EXPECT_FALSE(form->Document().Modified());
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 64);
  EXPECT_EQ(form->windowTitle().toStdString(), "wide.bmp - Kelvra 8.9");
  // Width x height with bits per pixel in brackets.
  EXPECT_EQ(Panel(2), "64x16(24)");
  EXPECT_EQ(Panel(3), "1 bookmark");
  EXPECT_EQ(Edit(), P("wide.bmp"));
  EXPECT_TRUE(form->Item("mnuReload")->isEnabled());
  EXPECT_FALSE(form->Item("mnuEmbedded")->isEnabled());
  Open("a.jpg");
  // rfind with position 0 is a starts-with test.
  EXPECT_EQ(Panel(0).rfind("Loaded ", 0), 0u) << Panel(0);
  EXPECT_TRUE(form->Item("mnuEmbedded")->isEnabled());
  // A second file makes the count "1 of 2": the new file is first in the list.
  EXPECT_EQ(Panel(3), "1 of 2");
}

TEST_F(ViewerOpenTest, AFailedOpenKeepsThePreviousPictureAndName) {
  Open("a.jpg");
  // A .jpg that cannot be decoded; opening it must keep the previous picture, name and list and
  // report one error box.
  std::ofstream(dir / "broken.jpg", std::ios::binary) << "\xFF\xD8garbage";
  Open("broken.jpg");
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));
  EXPECT_EQ(form->windowTitle().toStdString(), "a.jpg - Kelvra 8.9");
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 40);
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("a.jpg")}));
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].dlgType, mtError);
}

TEST_F(ViewerOpenTest, SeveralChosenFilesShowTheFirstAndBookmarkTheRest) {
  // The first chosen file is shown at index 0; the others follow it in the list in reverse order,
  // c before b.
  form->OpenChosenFiles({P("a.jpg"), P("b.jpg"), P("c.jpg")});
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("a.jpg"), P("c.jpg"), P("b.jpg")}));
  EXPECT_EQ(form->Bookmarks.BookmarkIndex, 0);
}

TEST_F(ViewerOpenTest, NavigationWrapsAndDropsMissingFiles) {
  // Newest first: c, b, a. Next from c is b ("2 of 3"); two steps back go from b to c, then wrap
  // to a.
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) Open(f);  // [c, b, a]
  form->btnNextImageClick();
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  EXPECT_EQ(Panel(3), "2 of 3");
  form->btnPrevImageClick();
  form->btnPrevImageClick();  // wraps to the last
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));
  fs::remove(dir / "c.jpg");
  // From a, the last entry, next wraps to c. Since c is gone it is dropped and the following
  // entry, b, is opened.
  form->btnNextImageClick();  // c is gone: removed, and b takes its place
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("b.jpg"), P("a.jpg")}));
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  EXPECT_EQ(Edit(), P("b.jpg"));
}

TEST_F(ViewerOpenTest, NoToTheUnsavedQuestionLeavesEverythingAsItWas) {
  for (const char* f : {"a.jpg", "b.jpg"}) Open(f);
  form->Document().SetModified(true);
  int asked = 0;
  // Returning false is the No answer. Both the next step and the first-image command ask once and
  // then do nothing.
  form->AskCloseNow = [&] {
    ++asked;
    return false;
  };
  form->btnNextImageClick();
  form->mnuFirstImageClick(true);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  EXPECT_EQ(form->Bookmarks.BookmarkIndex, 0);
  EXPECT_TRUE(form->Document().Modified());
}

TEST_F(ViewerOpenTest, UnmarkAsksUntilYesToAllAndTheLastEntryLeavesTheBlankPicture) {
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) Open(f);
  // No keeps the entry. Yes to All removes c, opens b and silences the later questions.
  dialogs.QueueMsgBoxResult(mrNo);
  form->mnuBookmarkUnmarkClick();
  EXPECT_EQ(form->Bookmarks.Count(), 3);
  dialogs.QueueMsgBoxResult(mrYesToAll);
  form->mnuBookmarkUnmarkClick();
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("b.jpg"), P("a.jpg")}));
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  form->mnuBookmarkUnmarkClick();  // silenced now
  form->mnuBookmarkUnmarkClick();
  EXPECT_EQ(form->Bookmarks.Count(), 0);
  // With the list empty the counter shows "..", the path box empties and a blank picture 32 wide
  // is shown.
  EXPECT_EQ(Panel(3), "..");
  EXPECT_EQ(Edit(), "");
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 32);
  const auto asked = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Remove bookmark");
  EXPECT_EQ(asked[0].text, "[Yes to All] avoids this dialog (for experts).");
  EXPECT_EQ(asked[0].buttons, mbYes | mbNo | mbYesToAll);
}

TEST_F(ViewerOpenTest, SortMoveAndClear) {
  // Opening b, d, a, c gives c, a, d, b. The sort puts the list in descending name order and opens
  // the first entry.
  for (const char* f : {"b.jpg", "d.jpg", "a.jpg", "c.jpg"}) Open(f);  // [c, a, d, b]
  form->mnuHistorySortClick(true);
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("d.jpg"), P("c.jpg"), P("b.jpg"), P("a.jpg")}));
  EXPECT_EQ(form->Document().CurrentFile(), P("d.jpg"));  // the first entry is opened
  form->mnuFirstImageClick(true);
  // Moving the last entry on wraps it to the front, and the index follows it to 0.
  form->mnuBookmarkUpClick(true);  // Dn at the last: it becomes the first
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("a.jpg"), P("c.jpg"), P("b.jpg"), P("d.jpg")}));
  EXPECT_EQ(form->Bookmarks.BookmarkIndex, 0);
  EXPECT_EQ(Edit(), P("a.jpg"));
  form->mnuHistoryClearClick();
  EXPECT_EQ(form->Bookmarks.Count(), 0);
  EXPECT_EQ(Panel(3), "..");
}

TEST_F(ViewerOpenTest, LoadedListsGoThroughTheBookmarkView) {
  form->show();
  WritePictureList(dir / "list.vop", {P("a.jpg"), P("b.jpg"), P("c.jpg")});
  // The list view's answer is queued here but used by the view command below. Loading by name
  // shows no view.
  dialogs.QueueListResult(2);
  form->mnuHistoryLoadClick((dir / "list.vop").string());
  EXPECT_EQ(form->Bookmarks.Count(), 3);
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::List).empty());  // loading by name shows no view
  form->mnuBookmarksViewClick();
  const auto lists = dialogs.RecordsOf(TDialogKind::List);
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].mode, 410);
  EXPECT_EQ(lists[0].helpContext, 300);
  EXPECT_EQ(lists[0].caption, "Bookmarked Files");
  EXPECT_EQ(form->Document().CurrentFile(), P("c.jpg"));
  // The queued answer 2 opens the third entry, c, and the index follows.
  EXPECT_EQ(form->Bookmarks.BookmarkIndex, 2);

  // Every entry deleted in the view: the list empties and nothing opens.
  dialogs.QueueListResult(0, List{});
  form->mnuBookmarksViewClick();
  EXPECT_EQ(form->Bookmarks.Count(), 0);
  EXPECT_EQ(form->Document().CurrentFile(), P("c.jpg"));

  std::ofstream(dir / "bad.vop") << "x";
  fs::permissions(dir / "bad.vop", fs::perms::none);
  // Without read permission the load must fail, but a user who can still read the file, such as
  // root, skips the check.
  if (::access((dir / "bad.vop").c_str(), R_OK) != 0) {  // root reads anything
    form->mnuHistoryLoadClick((dir / "bad.vop").string());
    EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().text, "Could load bookmarks.");
  }
}

TEST_F(ViewerOpenTest, LatestBookmarksAreWrittenWithCrLf) {
  for (const char* f : {"a.jpg", "b.jpg"}) Open(f);
  form->SaveLatestBookmarks();
  // The list is written newest first, each entry ended by CR LF.
  const auto bytes = ReadWholeFile(ProgramFolder() / "latest_bookmarks.vop");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), P("b.jpg") + "\r\n" + P("a.jpg") + "\r\n");
}

TEST_F(ViewerOpenTest, DroppedFilesThatOpenNothingLeaveThePictureAndSaySo) {
  Open("a.jpg");
  std::ofstream(dir / "notes.doc") << "x";
  form->DropFiles({P("notes.doc")});
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 40);
  // ... and says so.
  ASSERT_FALSE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
  // The message starts with the dropped file's path and a blank line.
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().text.rfind(P("notes.doc") + "\n\n", 0), 0u);
  form->DropFiles({P("wide.bmp"), P("b.jpg"), P("c.jpg")});
  EXPECT_EQ(form->Document().CurrentFile(), P("wide.bmp"));
  // The first dropped file opens. The list then reads wide, the earlier a, then c and b.
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("wide.bmp"), P("a.jpg"), P("c.jpg"), P("b.jpg")}));
}

TEST_F(ViewerOpenTest, TextFilesOpenInTheTextView) {
  std::ofstream(dir / "doc.rtf") << "{\\rtf1{\\fonttbl{\\f0 Arial;}}Hello\\par World}";
  // The CR LF in the file shows as a single line break in the text view.
  std::ofstream(dir / "read me.txt") << "plain\r\ntext";
  Open("doc.rtf");
  EXPECT_FALSE(form->RichEdit()->isHidden());
  EXPECT_EQ(form->RichEdit()->toPlainText().toStdString(), "Hello\nWorld");
  Open("read me.txt");
  EXPECT_EQ(form->RichEdit()->toPlainText().toStdString(), "plain\ntext");
  Open("a.jpg");
  EXPECT_TRUE(form->RichEdit()->isHidden());
}

TEST_F(ViewerOpenTest, PathBoxEnterOpensFilesAndRefusesNonsense) {
  Open("a.jpg");
  form->History()->lineEdit()->setText(QString::fromStdString(P("b.jpg")));
  // Enter in the path box opens an existing file. A path that does not exist gives "File not
  // found." and puts the current file back; a folder goes to ExploreFolder.
  form->HistoryKeyPress();
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  form->History()->lineEdit()->setText("/no/such/thing");
  form->HistoryKeyPress();
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().text, "File not found.");
  EXPECT_EQ(Edit(), P("b.jpg"));
  std::string explored;
  form->ExploreFolder = [&](const std::string& folder) { explored = folder; };
  form->History()->lineEdit()->setText(QString::fromStdString(dir.string()));
  form->HistoryKeyPress();
  EXPECT_EQ(fs::path(explored), dir);
}

TEST_F(ViewerOpenTest, InformationBoxAndItsErrors) {
  Open("wide.bmp");
  form->mnuImageInfoClick();
  const std::string text = dialogs.RecordsOf(TDialogKind::MsgBox).back().text;
  EXPECT_EQ(text.rfind("64x16(24)\nName: wide.bmp\n", 0), 0u) << text;
  // 64 x 16 pixels x 3 bytes = 3072.
  EXPECT_NE(text.find("\nUses: 3072 bytes\n"), std::string::npos) << text;
  fs::remove(dir / "wide.bmp");
  form->mnuImageInfoClick();
  const TDialogRecord missing = dialogs.RecordsOf(TDialogKind::MsgBox).back();
  // Once the file is deleted the information box reports it missing, with only an Abort button.
  EXPECT_EQ(missing.text, P("wide.bmp") + " not found.");
  EXPECT_EQ(missing.buttons, mbAbort);
}

TEST_F(ViewerOpenTest, FitAndZoomModesSizeThePicture) {
  SavePicture(dir / "big.bmp", 1600, 1200, 90);
  settings.FitToWindow = true;
  form->show();
  Open("big.bmp");
  const QSize area = form->ScrollBox()->viewport()->size();
  const QSize fitted = form->Sky95()->size();
  // Fitting keeps the 4 : 3 shape, so one side fills the viewport and the other fits inside it.
  EXPECT_TRUE(fitted.width() == area.width() || fitted.height() == area.height()) << fitted.width() << "x" << fitted.height();
  EXPECT_LE(fitted.width(), area.width());
  EXPECT_EQ(Panel(1), "Fit");

  form->mnuFitWindowClick();  // leaving fit mode shows 100 %
  EXPECT_EQ(form->Sky95()->size(), QSize(1600, 1200));
  EXPECT_EQ(Panel(1), "100%");
  form->ApplyZoom(250);
  // 250 % of 1600 x 1200 is 4000 x 3000. A request for 5000 is held to 800.
  EXPECT_EQ(form->Sky95()->size(), QSize(4000, 3000));
  form->ApplyZoom(5000);  // never past 800
  EXPECT_EQ(form->ZoomPercent, 800);
  EXPECT_EQ(Panel(1), "800%");

  // "Zoom to" asks through the value dialog and snaps down to 25.
  dialogs.QueueValue(130);
  form->mnuZoomClick();
  // 130 from the value dialog becomes 125, the multiple of 25 at or below it.
  EXPECT_EQ(form->ZoomPercent, 125);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Value).back().mode, vdZoom);

  // Keys: '2' is 25 %, F goes back to fit mode.
  QKeyEvent two(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier, "2");
  QApplication::sendEvent(form.get(), &two);
  EXPECT_EQ(form->ZoomPercent, 25);
  QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, "f");
  QApplication::sendEvent(form.get(), &f);
  EXPECT_TRUE(settings.FitToWindow);
  EXPECT_EQ(form->Sky95()->size(), fitted);
}

TEST_F(ViewerOpenTest, FullScreenHandToolAndWheel) {
  SavePicture(dir / "big.bmp", 1600, 1200, 90);
  settings.FitToWindow = false;
  form->show();
  Open("big.bmp");
  Open("a.jpg");
  Open("big.bmp");  // [big, a] with big shown at 100 %

  // The hand tool drags the picture: moving the mouse left by 40 scrolls right by 40.
  QScrollBar* h = form->ScrollBox()->horizontalScrollBar();
  // The picture must be wider than the view by more than 100 so a 40-pixel drag can scroll without
  // reaching an end.
  ASSERT_GT(h->maximum(), 100);
  const QPoint start(200, 200);
  QMouseEvent press(QEvent::MouseButtonPress, start, form->Sky95()->mapToGlobal(start), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->Sky95(), &press);
  const QPoint to(160, 200);
  QMouseEvent move(QEvent::MouseMove, to, form->Sky95()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(form->Sky95(), &move);
  EXPECT_EQ(h->value(), 40);

  // Wheel down: the next bookmark.
  QWheelEvent wheel(QPointF(10, 10), form->Sky95()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->Sky95(), &wheel);
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));

  // Full screen: one pixel short of the screen, the old bounds back afterwards.
  const QRect before = form->geometry();
  const QSize screen = form->screen()->geometry().size();
  form->mnuFullScrnClick();
  EXPECT_TRUE(form->InFullScreen());
  // Full screen covers the screen minus one pixel on each axis; leaving restores the old size and
  // the item's text.
  EXPECT_EQ(form->geometry(), QRect(0, 0, screen.width() - 1, screen.height() - 1));
  EXPECT_EQ(form->Item("mnuFullScrn")->text(), "Normal window");
  form->mnuFullScrnClick();
  EXPECT_FALSE(form->InFullScreen());
  EXPECT_EQ(form->geometry().size(), before.size());
  EXPECT_EQ(form->Item("mnuFullScrn")->text(), "Full screen");
}

// "Adjust window" and the window following the picture: the viewing area takes the
// picture at 100 %, the window never leaves the screen and is never narrower than the menus.
TEST_F(ViewerOpenTest, WindowSizesItselfToThePicture) {
  settings.FitToWindow = false;
  form->show();
  SavePicture(dir / "mid.bmp", 300, 200, 60);
  Open("mid.bmp");
  form->resize(700, 500);
  form->mnuOptimizeWindowClick();
  const QSize view = form->ScrollBox()->viewport()->size();
  EXPECT_GE(view.width(), 300);
  EXPECT_GE(view.height(), 200);
  // The window is never narrower than its menus, and its frame stays on the screen.
  EXPECT_GE(form->width(), form->Limits().MenuWidth);
  const QSize screen = form->screen()->availableGeometry().size();
  EXPECT_LE(form->frameGeometry().width(), screen.width());

  // With AutoSize the window follows each opened picture, but a 4000 x 3000 picture still leaves
  // the frame inside the available screen area at non-negative coordinates.
  settings.AutoSize = true;
  SavePicture(dir / "huge.bmp", 4000, 3000, 60);
  Open("huge.bmp");
  EXPECT_LE(form->frameGeometry().width(), screen.width());
  EXPECT_LE(form->frameGeometry().height(), screen.height());
  EXPECT_GE(form->geometry().left(), 0);
  EXPECT_GE(form->geometry().top(), 0);
}

TEST_F(ViewerOpenTest, AspectModesResampleEachOpenedPicture) {
  settings.FitToWindow = false;
  form->show();
  SavePicture(dir / "tv.bmp", 120, 80, 70);
  // Without a file the modes are refused.
  form->mnuAspectClick(amTV, true);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().text, "Image is not linked to a filename. Setting cancelled.");
  EXPECT_FALSE(form->AspectResize);

  Open("tv.bmp");
  dialogs.QueueMsgBoxResult(mrNo);  // No keeps the plain mode
  form->mnuAspectClick(amTV, true);
  EXPECT_FALSE(form->AspectResize);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().caption, "View with automatic resizing");
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 120);

  dialogs.QueueMsgBoxResult(mrYesToAll);
  form->mnuAspectClick(amTV, true);
  // The TV mode makes the width 4 / 3 of the height: 80 x 4 / 3 = 106.67, kept as 106, with the
  // height unchanged.
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 106);  // 80 x 4 / 3
  EXPECT_EQ(form->Sky95()->Bitmap().Height(), 80);
  EXPECT_TRUE(form->Item("mnuAspect43")->isChecked());

  // Silenced now; the custom factor comes from the value dialog (Cancel keeps the mode).
  dialogs.QueueValue(std::nullopt);
  form->mnuAspectClick(amCustom, true);
  EXPECT_EQ(form->AspectMode, amTV);
  dialogs.QueueValue(1334);
  form->mnuAspectClick(amCustom, true);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Value).back().mode, vdAspect);
  // The factor is in thousandths and applies to the file's own width: 120 x 1334 / 1000 = 160.08,
  // so 160, not a resize of the 106.
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 160);  // 120 x 1334 / 1000

  form->mnuAspectClick(amOneToOne, false);
  // One-to-one shows the file at its width of 120 again.
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 120);
}

TEST_F(ViewerOpenTest, KeyDSendsTheCurrentFileToTheTrash) {
  form->show();
  for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) Open(f);  // [c, b, a], c shown
  // No leaves the file where it is; the question names the file.
  dialogs.QueueMsgBoxResult(mrNo);
  QKeyEvent d(QEvent::KeyPress, Qt::Key_D, Qt::NoModifier, "d");
  QApplication::sendEvent(form.get(), &d);
  EXPECT_TRUE(fs::exists(dir / "c.jpg"));
  const TDialogRecord asked = dialogs.RecordsOf(TDialogKind::MsgBox).back();
  EXPECT_EQ(asked.caption, "Recycle");
  EXPECT_EQ(asked.text, "c.jpg\n\n[Yes to All] avoids this dialog (for experts).");
  dialogs.QueueMsgBoxResult(mrYes);
  QApplication::sendEvent(form.get(), &d);
  EXPECT_FALSE(fs::exists(dir / "c.jpg"));
  // Yes moves it into the trash under XDG_DATA_HOME, and the next bookmark, b, is shown.
  EXPECT_TRUE(fs::exists(fs::path(getenv("XDG_DATA_HOME")) / "Trash" / "files" / "c.jpg"));
  EXPECT_EQ(form->Bookmarks.BookmarkList, (List{P("b.jpg"), P("a.jpg")}));
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  // With confirmations off nothing is asked.
  form->ConfirmDeletions = [] { return false; };
  const size_t before = dialogs.RecordsOf(TDialogKind::MsgBox).size();
  QApplication::sendEvent(form.get(), &d);
  EXPECT_FALSE(fs::exists(dir / "b.jpg"));
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), before);
}


// Presses at from, moves to to and lets go there, as a drag on the picture control.
void Drag(TWebForm& form, QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* pix = form.Sky95();
  QMouseEvent press(QEvent::MouseButtonPress, from, pix->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, modifiers);
  QApplication::sendEvent(pix, &press);
  if (to != from) {
    QMouseEvent move(QEvent::MouseMove, to, pix->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, modifiers);
    QApplication::sendEvent(pix, &move);
  }
  QMouseEvent release(QEvent::MouseButtonRelease, to, pix->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, modifiers);
  QApplication::sendEvent(pix, &release);
}

// The scroll box's horizontal and vertical scroll values.
TViewPoint Scroll(const TWebForm& form) {
  return {form.ScrollBox()->horizontalScrollBar()->value(), form.ScrollBox()->verticalScrollBar()->value()};
}

// The size dialog's Ok with these values.
TResizeResult SizeAnswer(int32_t w, int32_t h, int32_t x = 0, int32_t y = 0) {
  TResizeResult r;
  r.X = x;
  r.Y = y;
  r.Width = w;
  r.Height = h;
  return r;
}

// The viewing area inside the scroll box's frame, which the zoom functions take as the space to
// fill.
TViewSize Area(const TWebForm& form) {
  const QSize a = form.ScrollBox()->contentsRect().size();
  return {a.width(), a.height()};
}

TEST_F(ViewerOpenTest, ZoomToolZoomsToADraggedRegionAndClicksBack) {
  SavePicture(dir / "big.bmp", 1600, 1200, 90);
  settings.FitToWindow = true;
  form->show();
  Open("big.bmp");
  form->btnZoomToolClick();
  ASSERT_EQ(form->MouseTool(), TWebForm::TMouseTool::Zoom);
  const QSize control = form->Sky95()->size();
  // What a 100 x 80 marquee at 20,20 of the fitted picture asks for.
  const TZoomTarget expected = ZoomToolClick({20, 20}, TViewRect{20, 20, 100, 80}, {control.width(), control.height()},
                                             {1600, 1200}, 24, Area(*form));
  ASSERT_GT(expected.Zoom, 100);
  Drag(*form, {20, 20}, {120, 100});
  EXPECT_FALSE(settings.FitToWindow);
  EXPECT_EQ(form->ZoomPercent, expected.Zoom);
  // The control's width is the file's 1600 scaled by the zoom percentage.
  EXPECT_EQ(form->Sky95()->width(), 1600 * expected.Zoom / 100);
  EXPECT_EQ(Scroll(*form), expected.Scroll);
  EXPECT_EQ(form->Document().LastZoomRegion, expected.Region);
  EXPECT_EQ(form->MouseTool(), TWebForm::TMouseTool::Zoom);  // still ready for the click back
  EXPECT_EQ(Panel(1), std::to_string(expected.Zoom) + "%");

  // A click without movement in zoom mode returns to fit mode at the earlier size.
  Drag(*form, {50, 50}, {50, 50});  // a click: back to the whole picture
  EXPECT_TRUE(settings.FitToWindow);
  EXPECT_EQ(form->Sky95()->size(), control);
  EXPECT_EQ(Panel(1), "Fit");

  // A plain click: 100 % with the clicked point in the middle, and the hand tool to move on.
  const TViewPoint picturePoint = ControlToPicture({200, 150}, {control.width(), control.height()}, {1600, 1200});
  const TViewSize area = Area(*form);
  Drag(*form, {200, 150}, {200, 150});
  EXPECT_EQ(form->ZoomPercent, 100);
  EXPECT_FALSE(settings.FitToWindow);
  const TViewPoint at = Scroll(*form);
  // The scroll is the point less half the area, but never past the scroll bar's maximum.
  EXPECT_EQ(at.X, std::min(picturePoint.X - area.Width / 2, form->ScrollBox()->horizontalScrollBar()->maximum()));
  EXPECT_EQ(at.Y, std::min(picturePoint.Y - area.Height / 2, form->ScrollBox()->verticalScrollBar()->maximum()));
  EXPECT_EQ(form->MouseTool(), TWebForm::TMouseTool::Hand);

  // At 300 % the viewing area shows whole magnified pixels only.
  form->ApplyZoom(300);
  QApplication::processEvents();  // the scroll bars come and go after the ranges change
  // At 300 % both viewport sides and the horizontal scroll value are multiples of 3, so no
  // magnified pixel is cut.
  for (int side : {form->ScrollBox()->viewport()->width(), form->ScrollBox()->viewport()->height()})
    EXPECT_EQ(side % 3, 0) << side;
  EXPECT_EQ(Scroll(*form).X % 3, 0);

  // Choosing the zoom tool in zoom mode goes back to fit mode.
  form->btnZoomToolClick();
  EXPECT_TRUE(settings.FitToWindow);
}

TEST_F(ViewerOpenTest, SelectToolMarqueeAndZoomRegion) {
  SavePicture(dir / "big.bmp", 1600, 1200, 90);
  settings.FitToWindow = false;
  form->show();
  Open("big.bmp");
  form->ApplyZoom(200);
  form->chkSelectToolClick();
  // At 200 % the corners snap to even screen pixels: 31,41 -> 30,40 and 231,141 -> 230,140.
  Drag(*form, {31, 41}, {231, 141});
  ASSERT_TRUE(form->MarqueeShown);
  EXPECT_EQ(form->MarqueeRect, (TSelection{30, 40, 230, 140}));
  EXPECT_EQ(form->Document().SelectionRect, (TSelection{15, 20, 115, 70}));
  EXPECT_EQ(form->Document().LastSelection, form->Document().SelectionRect);
  ASSERT_TRUE(form->Sky95()->Marquee().has_value());
  EXPECT_EQ(*form->Sky95()->Marquee(), QRect(30, 40, 200, 100));

  // Too small a marquee is discarded.
  Drag(*form, {300, 300}, {302, 360});
  EXPECT_FALSE(form->MarqueeShown);
  EXPECT_FALSE(form->Sky95()->Marquee().has_value());

  // Zoom region zooms to the selection; without a marquee it zooms to the last region again.
  Drag(*form, {30, 40}, {230, 140});
  form->mnuZoomRegionClick();
  // The selection 15, 20, 115, 70 as x, y, width, height: 100 x 50.
  const TZoomTarget expected = ZoomToRegion({15, 20, 100, 50}, {1600, 1200}, 24, Area(*form));
  EXPECT_EQ(form->ZoomPercent, expected.Zoom);
  EXPECT_EQ(Scroll(*form), expected.Scroll);
  EXPECT_EQ(form->MouseTool(), TWebForm::TMouseTool::Hand);  // zooming takes the hand tool: the marquee goes
  EXPECT_FALSE(form->MarqueeShown);
  form->ApplyZoom(100);
  // With no marquee left, Zoom region goes back to the remembered region without asking for a
  // size.
  form->mnuZoomRegionClick();
  EXPECT_EQ(form->ZoomPercent, expected.Zoom);
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::Resize).empty());
}

TEST_F(ViewerOpenTest, MarqueeCommandAsksForTheSelection) {
  SavePicture(dir / "big.bmp", 1600, 1200, 90);
  form->show();
  Open("big.bmp");
  // No marquee and no region yet: Zoom region starts the marquee command.
  dialogs.QueueResize(SizeAnswer(300, 200, 100, 50));
  form->mnuZoomRegionClick();
  const auto asked = dialogs.RecordsOf(TDialogKind::Resize);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].resize.Title, "Adjust Selection");
  EXPECT_EQ(asked[0].resize.Kind, rkSelection);
  EXPECT_EQ(asked[0].resize.Width, 1600);  // the whole picture when nothing was selected
  EXPECT_EQ(asked[0].resize.MaxWidth, 1600);
  EXPECT_EQ(asked[0].resize.MaxHeight, 1200);
  EXPECT_EQ(form->Document().SelectionRect, (TSelection{100, 50, 400, 250}));
  EXPECT_TRUE(form->MarqueeShown);
  EXPECT_EQ(form->MouseTool(), TWebForm::TMouseTool::Select);
  EXPECT_EQ(form->MarqueeRect, (TSelection{100, 50, 400, 250}));  // 100 %

  // Cancel brings the previous selection back; Select all takes the whole picture unasked.
  dialogs.QueueResize(std::nullopt);
  // The size dialog is cancelled, so the previous selection and its marquee stay.
  form->mnuRegion1Click();
  EXPECT_EQ(form->Document().SelectionRect, (TSelection{100, 50, 400, 250}));
  EXPECT_TRUE(form->MarqueeShown);
  // With true the whole picture is selected without asking, so only two size questions were
  // recorded.
  form->mnuRegion1Click(true);
  EXPECT_EQ(form->Document().SelectionRect, (TSelection{0, 0, 1600, 1200}));
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Resize).size(), 2u);
  // Choosing the hand tool hides the marquee on the window and on the control.
  form->chkHandToolClick();
  EXPECT_FALSE(form->MarqueeShown);
  EXPECT_FALSE(form->Sky95()->Marquee().has_value());
}

TEST_F(ViewerOpenTest, ViewGammaActsOnEveryOpenedPicture) {
  Open("wide.bmp");  // shade 200
  // The value is the gamma times 100: 200 is gamma 2, and the dialog starts from 100.
  dialogs.QueueValue(200);
  form->mnuViewGammaClick();
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Value).back().mode, vdGammaCumulative);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Value).back().initial, 100);
  EXPECT_EQ(settings.ViewGamma, 200);
  EXPECT_TRUE(form->Item("mnuViewGamma")->isChecked());
  // View gamma changes only the view, so the document is not marked modified.
  EXPECT_FALSE(form->Document().Modified());
  // Gamma 2 with the blend: 255 (200/255)^0.5 = 225.8 -> 226; 200 + (26 x 55) div 255 = 205.
  // The reload reads the file again, so the gamma is applied once, not twice.
  EXPECT_EQ(form->Sky95()->Bitmap().ScanLine(0)[0], 205);
  SavePicture(dir / "grey.bmp", 8, 8, 100);
  // Gamma stays on for the next file opened.
  Open("grey.bmp");
  // 255 (100/255)^0.5 = 159.7 -> 160; 100 + (60 x 155) div 255 = 136.
  EXPECT_EQ(form->Sky95()->Bitmap().ScanLine(0)[0], 136);

  // Cancel keeps gamma 2 on.
  dialogs.QueueValue(kValueCancelled);
  form->mnuViewGammaClick();
  EXPECT_EQ(settings.ViewGamma, 200);
  EXPECT_TRUE(form->Item("mnuViewGamma")->isChecked());

  // 100 turns view gamma off, and the reloaded picture shows its shade of 200 again.
  dialogs.QueueValue(100);
  form->mnuViewGammaClick();
  EXPECT_FALSE(form->Item("mnuViewGamma")->isChecked());
  EXPECT_EQ(form->Sky95()->Bitmap().ScanLine(0)[0], 100);

  // A picture without a file refuses, and the view options go back to plain.
  settings.ViewGamma = 150;
  form->Document().NewPicture(40, 30, 0);
  form->mnuViewGammaClick();
  EXPECT_EQ(settings.ViewGamma, 100);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).back().text, "Image is not linked to a filename. Setting cancelled.");
}

TEST_F(ViewerOpenTest, CustomViewportSizesTheViewingArea) {
  settings.FitToWindow = true;
  form->show();
  Open("wide.bmp");
  dialogs.QueueResize(SizeAnswer(420, 260));
  form->mnuAdjustViewportClick();
  const auto asked = dialogs.RecordsOf(TDialogKind::Resize);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].resize.Title, "Custom Viewport");
  const QSize screen = form->screen()->availableGeometry().size();
  // The largest viewport offered is smaller than the available screen in both sides.
  EXPECT_LT(asked[0].resize.MaxWidth, screen.width());
  EXPECT_LT(asked[0].resize.MaxHeight, screen.height());
  EXPECT_FALSE(settings.FitToWindow);
  // The answer sets the viewing area to exactly 420 x 260 and leaves fit mode.
  EXPECT_EQ(form->ScrollBox()->contentsRect().size(), QSize(420, 260));

  dialogs.QueueResize(std::nullopt);  // Cancel changes nothing
  const QSize before = form->size();
  form->mnuAdjustViewportClick();
  EXPECT_EQ(form->size(), before);
}

TEST_F(ViewerOpenTest, FullScreenWithMenusShowsTheFileInTheMenuBar) {
  // In full screen with menus, "mnufname" carries the file's place in the list, name and size;
  // otherwise it reads ".".
  settings.MaxFullScreen = true;
  settings.MaxFullScreenMenu = true;
  form->show();
  Open("a.jpg");
  Open("wide.bmp");
  EXPECT_EQ(form->Item("mnufname")->text(), ".");
  form->mnuFullScrnClick();
  // The new entry went in front. The screen's room decides between the path and the name alone.
  const std::string caption = form->Item("mnufname")->text().toStdString();
  // wide.bmp was opened last, so it is entry 1 of 2.
  EXPECT_EQ(caption.rfind("1 of 2 ...", 0), 0u) << caption;
  EXPECT_TRUE(caption.ends_with("wide.bmp 64x16(24)")) << caption;
  form->mnuFullScrnClick();
  EXPECT_EQ(form->Item("mnufname")->text(), ".");
}


TEST_F(ViewerOpenTest, NewMakesAnUntitledPictureOfTheChosenSizeAndColour) {
  TResizeResult answer = SizeAnswer(120, 90);
  answer.FillColor = 0x00336699;  // red 0x99, green 0x66, blue 0x33
  dialogs.QueueResize(answer);
  form->mnuNewClick();
  const auto asked = dialogs.RecordsOf(TDialogKind::Resize);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].resize.Title, "New Image");
  // The size dialog is asked to show its colour panel for the new picture's fill.
  EXPECT_EQ(asked[0].resize.BitDepth, kResizeColorPanel);
  EXPECT_EQ(form->Document().Source().Name(), "Untitled");
  EXPECT_TRUE(form->Document().Modified());
  const TBitmap& b = form->Sky95()->Bitmap();
  ASSERT_EQ(b.Width(), 120);
  ASSERT_EQ(b.Height(), 90);
  // Bottom-right pixel; the scan line stores blue, green, red in that order.
  const uint8_t* px = b.ScanLine(89) + 3 * 119;
  EXPECT_EQ(px[0], 0x33);
  EXPECT_EQ(px[1], 0x66);
  EXPECT_EQ(px[2], 0x99);
  // An untitled picture has no file to reload from.
  EXPECT_FALSE(form->Item("mnuReload")->isEnabled());

  // 15 pixels or fewer on a side, or Cancel: nothing changes.
  answer.Width = 15;
  dialogs.QueueResize(answer);
  form->mnuNewClick();
  dialogs.QueueResize(std::nullopt);
  form->mnuNewClick();
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 120);
}


TEST_F(ViewerOpenTest, SelectCropTurnFlipUndoAndCopyFromTheWindow) {
  // A memory clipboard for the test's life, so copy and paste never reach the system clipboard.
  TMemoryClipboard clipboard;
  TClipboardScope clipboardScope{clipboard};
  // Pixel (x, y): blue x, green y.
  TBitmap b;
  b.SetSize(200, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = 0;
    }
  SavePictureFile(dir / "coded.bmp", b, "BMP");
  form->show();
  Open("coded.bmp");
  const TPictureDocument& doc = form->Document();
  // Crop needs a selection and Undo needs an edit; turning needs only a picture.
  EXPECT_FALSE(form->Item("mnuCrop")->isEnabled());
  EXPECT_FALSE(form->Item("mnuUndo")->isEnabled());
  EXPECT_TRUE(form->Item("mnuRotate90")->isEnabled());

  // Select 100 x 50 at 10, 20; after the crop the top-left pixel is source pixel 10, 20.
  dialogs.QueueResize(SizeAnswer(100, 50, 10, 20));
  form->mnuRegion1Click();
  ASSERT_TRUE(form->Item("mnuCrop")->isEnabled());
  form->Item("mnuCrop")->trigger();
  ASSERT_EQ(doc.PictureWidth(), 100);
  ASSERT_EQ(doc.PictureHeight(), 50);
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[0], 10);
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[1], 20);
  EXPECT_EQ(form->MouseTool(), TWebForm::TMouseTool::Hand);
  EXPECT_TRUE(form->Item("mnuUndo")->isEnabled());
  EXPECT_EQ(Panel(0), "Ready.");
  EXPECT_EQ(Panel(2), "100x50(24)");
  EXPECT_EQ(form->Sky95()->Bitmap().Width(), 100);

  form->Item("mnuRotate90")->trigger();
  // The turned picture is 50 wide; the old bottom row is y 20 + 49 = 69.
  ASSERT_EQ(doc.PictureWidth(), 50);
  // Clockwise: the old bottom-left pixel (10, 69) is now the top-left.
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[0], 10);
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[1], 69);
  form->Item("mnuMirrorHorz")->trigger();
  // Mirroring the turned picture brings the crop's top-left pixel, y 20, back to the top-left.
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[1], 20);
  EXPECT_TRUE(doc.Modified());
  // Each edit is recorded with its values, in order.
  EXPECT_EQ(doc.RecordedCommands(), (List{"CROP_EX=10,20,100,50", "ROTATE=90", "FLIP_HORIZONTAL"}));

  // One level: the flip goes, the turn stays.
  form->Item("mnuUndo")->trigger();
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[1], 69);
  EXPECT_FALSE(form->Item("mnuUndo")->isEnabled());

  form->Item("mnuCopyImage")->trigger();
  ASSERT_TRUE(clipboard.HasPicture());
  // Cleared so the paste replaces the picture without a question.
  form->Document().SetModified(false);
  form->Item("mnuPaste")->trigger();
  EXPECT_EQ(doc.Source().Name(), "Untitled");
  EXPECT_EQ(form->windowTitle().toStdString(), "Untitled - Kelvra 8.9");
  // The paste gives an untitled picture of the copied, turned 50-pixel width.
  EXPECT_EQ(doc.PictureWidth(), 50);
}


TEST_F(ViewerOpenTest, ThePagesOfAMultiPageTiffAreReachedFromTheWindow) {
  // Three grey pages 30, 40 and 50 wide with shades 0, 60 and 120.
  std::vector<test::TiffPage> pages(3);
  for (int i = 0; i < 3; ++i) {
    pages[i].width = 30 + 10 * i;
    pages[i].height = 20;
    pages[i].pixels.assign(static_cast<size_t>(pages[i].width) * 20, static_cast<uint8_t>(60 * i));
  }
  const test::Bytes bytes = test::MakeTiff(pages);
  std::ofstream(dir / "three.tif", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  form->show();
  Open("three.tif");
  EXPECT_EQ(Panel(0), "Page 1 of 3");
  EXPECT_TRUE(form->Item("mnuPageNext")->isEnabled());
  // The page items show in the picture's pop-up menu once the menu states are worked out for it.
  form->UpdateMenuStates(form->PopupContext(TPopupSource::Picture));
  EXPECT_TRUE(form->Item("mnuPageP")->isVisible());
  form->Item("mnuPageNext")->trigger();
  EXPECT_EQ(Panel(0), "Page 2 of 3");
  EXPECT_EQ(form->Document().PictureWidth(), 40);
  form->mnuImageInfoClick();
  EXPECT_NE(dialogs.RecordsOf(TDialogKind::MsgBox).back().text.find("Pages: 3\n"), std::string::npos);
  // A page past the end is held to the last, page 3.
  form->mnuPageChange(999);
  EXPECT_EQ(Panel(0), "Page 3 of 3");
  form->Item("mnuPageNext")->trigger();  // wraps to the first
  // CurrentPage counts from 0, so the wrap reads 0.
  EXPECT_EQ(form->Document().CurrentPage(), 0);
}


TEST_F(ViewerOpenTest, ArrowKeysStepTheBookmarksAndCtrlWheelZooms) {
  settings.FitToWindow = true;
  form->show();
  form->OpenChosenFiles({P("a.jpg"), P("b.jpg")});
  ASSERT_EQ(form->Document().CurrentFile(), P("a.jpg"));
  // The scroll box has the focus after an open; the key table still gets the arrows.
  QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(form->ScrollBox(), &right);
  EXPECT_EQ(form->Document().CurrentFile(), P("b.jpg"));
  QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QApplication::sendEvent(form->ScrollBox(), &left);
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));

  // Ctrl with the wheel up: one zoom step in from the fitted size, fit mode left.
  const int fitted = form->Sky95()->width();
  // An angle delta of +120 with Ctrl is one notch up: a zoom step, not a bookmark step.
  QWheelEvent wheel(QPointF(5, 5), form->Sky95()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(form->Sky95(), &wheel);
  EXPECT_FALSE(settings.FitToWindow);
  EXPECT_GT(form->Sky95()->width(), fitted);
  EXPECT_EQ(form->Document().CurrentFile(), P("a.jpg"));  // not a step through the bookmarks
}


// Run in both decode modes, each on a fresh open of the reduced photograph.
TEST_F(ViewerOpenTest, OneHundredPercentShowsTheFileAtFullSize) {
  SavePicture(dir / "photo.jpg", 1600, 1200, 120);
  for (bool halfJpeg : {false, true}) {
    SCOPED_TRACE(halfJpeg ? "Half JPEG mode" : "plain");
    OpenPhotoReduced(halfJpeg);
    if (HasFatalFailure()) return;
    const int32_t reduced = form->Document().PictureWidth();
    ASSERT_LT(reduced, 1600);
    form->ApplyZoom(100);
    EXPECT_EQ(Panel(1), "100%");
    // In half-JPEG mode 100 % keeps the reduced decode; otherwise the file is decoded again at its
    // full 1600 x 1200.
    if (halfJpeg) {
      // The user's choice of fast partial views stays.
      EXPECT_TRUE(form->Document().ReducedDecode());
      EXPECT_EQ(form->Document().PictureWidth(), reduced);
    } else {
      EXPECT_FALSE(form->Document().ReducedDecode());
      EXPECT_EQ(form->Document().PictureWidth(), 1600);
      EXPECT_EQ(form->Sky95()->width(), 1600);
      EXPECT_EQ(Panel(2), "1600x1200(24)");
    }
  }
}

// A small window decodes the photograph reduced at least 4 times. Growing the window must later
// bring a smaller factor without leaving fit mode or marking the picture modified.
TEST_F(ViewerOpenTest, AGrownViewingAreaGetsASharperDecode) {
  SavePicture(dir / "photo.jpg", 1600, 1200, 120);
  settings.FitToWindow = true;
  form->resize(320, 260);
  form->show();
  Open("photo.jpg");
  const int32_t before = form->Document().ReductionFactor();
  ASSERT_GE(before, 4);
  form->resize(1200, 1000);
  // The new decode does not come at once, so events are run for up to 40 x 20 ms until the factor
  // changes.
  for (int i = 0; i < 40 && form->Document().ReductionFactor() == before; ++i) {
    QApplication::processEvents();
    usleep(20000);
  }
  EXPECT_LT(form->Document().ReductionFactor(), before);
  EXPECT_TRUE(settings.FitToWindow);
  EXPECT_FALSE(form->Document().Modified());
}


TEST_F(ViewerOpenTest, ADamagedJpegShowsItsRowsAndTheStatusSaysSo) {
  SavePicture(dir / "whole.jpg", 400, 300, 90);
  std::ifstream in(dir / "whole.jpg", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file is cut to three fifths of its bytes; it still opens, with the damage reported in the
  // status panel and no message box.
  std::ofstream(dir / "cut.jpg", std::ios::binary) << bytes.substr(0, bytes.size() * 3 / 5);
  form->show();
  Open("cut.jpg");
  EXPECT_EQ(form->Document().CurrentFile(), P("cut.jpg"));
  EXPECT_EQ(Panel(0), kDamagedPictureText);
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
}


TEST_F(ViewerOpenTest, MislabelledFilesOpenByTheirContentsFromEveryWayIn) {
  // The contents decide the reader: a JPEG named .png, a BMP named .jpg and a text file named
  // .jpg.
  fs::copy_file(dir / "b.jpg", dir / "jpeg.png");
  fs::copy_file(dir / "wide.bmp", dir / "bitmap.jpg");
  std::ofstream(dir / "words.jpg") << "not a picture at all";
  form->show();
  // The Open dialog's and the command line's road.
  ASSERT_TRUE(form->BtnOpenEx(P("jpeg.png")));
  EXPECT_EQ(form->Document().PictureWidth(), 40);
  // A drop.
  form->DropFiles({P("bitmap.jpg")});
  EXPECT_EQ(form->Document().CurrentFile(), P("bitmap.jpg"));
  EXPECT_EQ(form->Document().PictureWidth(), 64);
  // A bookmark.
  form->Bookmarks.BookmarkList = {P("bitmap.jpg"), P("jpeg.png"), P("words.jpg")};
  form->Bookmarks.BookmarkIndex = 0;
  form->btnNextImageClick();
  EXPECT_EQ(form->Document().CurrentFile(), P("jpeg.png"));
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
  // Nothing recognises it: a message, and the picture stays.
  form->btnNextImageClick();
  EXPECT_EQ(form->Document().CurrentFile(), P("jpeg.png"));
  ASSERT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox).size(), 1u);
  // A file that no reader recognises keeps the previous picture and gives one message that starts
  // with its path.
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].text.rfind(P("words.jpg"), 0), 0u);
}


TEST_F(ViewerOpenTest, EditsOfAPhotographShownReducedWorkOnTheFilesPixels) {
  // Saving an edit over the file must not make the photograph smaller.
  SavePicture(dir / "photo.jpg", 1600, 1200, 120);
  for (bool halfJpeg : {false, true}) {
    SCOPED_TRACE(halfJpeg ? "Half JPEG mode" : "plain");
    // Each mode opens the 1600 x 1200 photograph reduced.
    OpenPhotoReduced(halfJpeg);
    if (HasFatalFailure()) return;
    // Selecting only looks at the picture: the quick decode stays.
    form->Item("mnuSelectall")->trigger();
    EXPECT_TRUE(form->Document().ReducedDecode());
    // The tool-bar button runs the menu item, and so decodes first too.
    form->Item("btnRotate")->trigger();
    EXPECT_FALSE(form->Document().ReducedDecode());
    // The turn works on the full decode: 1600 x 1200 becomes 1200 x 1600, not a turned reduced
    // picture.
    EXPECT_EQ(form->Document().PictureWidth(), 1200);
    EXPECT_EQ(form->Document().PictureHeight(), 1600);
    EXPECT_TRUE(form->Document().Modified());
    EXPECT_EQ(form->Document().RecordedCommands().back(), "ROTATE=90");
  }
}

TEST_F(ViewerOpenTest, CropInFitModeCutsTheFileAtFullSize) {
  SavePicture(dir / "photo.jpg", 1600, 1200, 120);
  settings.FitToWindow = true;
  settings.ScaleJPEG = false;
  form->resize(500, 400);
  form->show();
  Open("photo.jpg");
  const int32_t f = form->Document().ReductionFactor();
  // The reduction factor in fit mode is taken to be 2 or 4, both of which divide the values below
  // exactly.
  ASSERT_TRUE(f == 2 || f == 4);
  // The selection in the reduced picture's pixels: 200,100 400 x 300 of the file.
  dialogs.QueueResize(SizeAnswer(400 / f, 300 / f, 200 / f, 100 / f));
  form->mnuRegion1Click();
  form->Item("mnuCrop")->trigger();
  // The crop leaves fit mode and the result is at the file's full scale.
  EXPECT_FALSE(settings.FitToWindow);
  EXPECT_EQ(form->Document().PictureWidth(), 400);
  EXPECT_EQ(form->Document().PictureHeight(), 300);
  EXPECT_EQ(form->Document().RecordedCommands().back(), "CROP_EX=200,100,400,300");
}

}  // namespace
}  // namespace kelvra
