/*
 * Checks the compare window's arithmetic and its two-pane model. Pure functions are tested by
 * tables: fitting a picture into a pane, the window's bounds, and when the panes may scroll
 * together. The fixture installs scripted dialogs and an in-memory clipboard for its lifetime. A
 * viewer document then feeds the model through paste, send, copy and clear. Each test checks the
 * pane status texts, the pixels and the message boxes the model raises.
 */
#include "viewer/compare_layout.h"

#include <gtest/gtest.h>

#include "imaging/imglib/dib.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "viewer/picture_document.h"

namespace kelvra {
namespace {

// Expected rects read {left, top, width, height}. For 640x480 in 300x300 the width limits: 300/640
// gives a height of 225, and (300 - 225) / 2 = 37.5 truncates to a top of 37. With fit off, or
// with any zero size, nothing is centred or scaled.
TEST(CompareLayout, FitKeepsTheShapeAndCentres) {
  struct Case {
    int32_t w, h, areaW, areaH;
    bool fit;
    TPaneRect expect;
  } cases[] = {
      {640, 480, 300, 300, true, {0, 37, 300, 225}},
      {200, 400, 300, 300, true, {75, 0, 150, 300}},
      {100, 80, 300, 300, true, {100, 110, 100, 80}},    // smaller: its own size
      {1000, 500, 300, 300, true, {0, 75, 300, 150}},
      {400, 300, 300, 100, true, {83, 0, 133, 100}},     // the height limits, not the width
      {300, 400, 100, 300, true, {0, 83, 100, 133}},     // the width limits, not the height
      {300, 300, 300, 300, true, {0, 0, 300, 300}},      // exactly the area
      {300, 10, 300, 300, true, {0, 145, 300, 10}},      // as wide as the area: fitted, same size
      {5000, 1, 300, 300, true, {0, 149, 300, 1}},       // never thinner than a pixel
      {640, 480, 300, 300, false, {0, 0, 640, 480}},
      {0, 0, 300, 300, true, {0, 0, 0, 0}},
      {640, 480, 0, 300, true, {0, 0, 0, 0}},
  };
  // The streamed text names the failing case, because one loop runs every row.
  for (const Case& c : cases)
    EXPECT_EQ(ComparePaneLayout(c.w, c.h, c.areaW, c.areaH, c.fit), c.expect)
        << c.w << "x" << c.h << " in " << c.areaW << "x" << c.areaH << (c.fit ? " fit" : "");
}

TEST(CompareLayout, WindowBoundsAndScrollingTogether) {
  // The returned rectangle is inset evenly on each side: 80 + 1120 + 80 = 1280 across, and 30 +
  // 240 + 30 = 300 down for the smaller area.
  EXPECT_EQ(CompareWindowBounds(1280, 900), (TPaneRect{80, 80, 1120, 740}));
  EXPECT_EQ(CompareWindowBounds(400, 300), (TPaneRect{40, 30, 320, 240}));
  struct Case {
    bool fit;
    int32_t wa, ha, wb, hb;
    bool together;
  } cases[] = {
      {false, 640, 480, 640, 480, true},
      {false, 640, 480, 640, 481, false},
      {false, 640, 480, 641, 480, false},
      {true, 640, 480, 640, 480, false},
  };
  // The panes scroll as one only when fitting is off and both width and height match exactly; a
  // one-pixel difference on either axis turns it off.
  for (const Case& c : cases) EXPECT_EQ(PanesScrollTogether(c.fit, c.wa, c.ha, c.wb, c.hb), c.together);
}

class CompareModelTest : public ::testing::Test {
 protected:
  void ViewerPicture(int32_t w, int32_t h, uint32_t colour) { doc.NewPicture(w, h, colour); }
  // The helper reads three bytes per pixel and puts the first byte lowest. It therefore expects a
  // 24-bit bitmap, and a row stored blue, green, red comes back as 0x00RRGGBB.
  static uint32_t Pixel(const TBitmap& b, int x, int y) {
    const uint8_t* p = b.ScanLine(y) + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16);
  }
  // The scope members are declared after the objects they install, so they are built after them
  // and destroyed first. This keeps each scope from outliving its target.
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TMemoryClipboard clipboard;
  TClipboardScope clipboardScope{clipboard};
  TPictureDocument doc;
  TCompareModel model;
};

// A pane with no picture reports 0x0 and "[untitled]", and its source label changes with how the
// picture arrived.
TEST_F(CompareModelTest, StatusTextsFollowWhereThePicturesCameFrom) {
  EXPECT_EQ(model.StatusText(TPaneSide::A), " Picture (A) 0x0 - [untitled]");
  EXPECT_EQ(model.StatusText(TPaneSide::B), " Picture (B) 0x0 - [untitled]");

  // With an empty clipboard, Paste returns false and leaves the pane's status untouched.
  EXPECT_FALSE(model.Paste(TPaneSide::B));  // nothing on the clipboard: nothing changes
  EXPECT_EQ(model.StatusText(TPaneSide::B), " Picture (B) 0x0 - [untitled]");

  ViewerPicture(64, 48, 0x00102030);
  ASSERT_TRUE(doc.CopyImage());
  ASSERT_TRUE(model.Paste(TPaneSide::B));
  EXPECT_EQ(model.StatusText(TPaneSide::B), " Picture (B) 64x48 - [from clipboard]");
  EXPECT_EQ(model.Pane(TPaneSide::B).PixelFormat(), pf24bit);
  // The pasted picture is stored at 24 bits, so Pixel applies. Its bytes 0x10, 0x20, 0x30 read
  // back as 0x302010.
  EXPECT_EQ(Pixel(model.Pane(TPaneSide::B), 5, 5), 0x00302010u);  // rows hold blue, green, red

  // Sending from the viewer labels pane A with the document's own title rather than a bracketed
  // source.
  ASSERT_TRUE(model.SendFromViewer(TPaneSide::A, doc));
  EXPECT_EQ(model.StatusText(TPaneSide::A), " Picture (A) 64x48 - Untitled");
  // Both panes now hold 64x48 pictures, so they scroll together until FitToWindow is set.
  EXPECT_TRUE(model.ScrollTogether());
  model.FitToWindow = true;
  EXPECT_FALSE(model.ScrollTogether());

  // New asks; No keeps both panes.
  dialogs.QueueMsgBoxResult(mrNo);
  // Answering No makes New return false and keeps pane A's 64-pixel width.
  EXPECT_FALSE(model.New());
  EXPECT_EQ(model.Pane(TPaneSide::A).Width(), 64);
  dialogs.QueueMsgBoxResult(mrYes);
  EXPECT_TRUE(model.New());
  EXPECT_EQ(model.StatusText(TPaneSide::A), " Picture (A) 0x0 - [untitled]");
  EXPECT_EQ(model.StatusText(TPaneSide::B), " Picture (B) 0x0 - [untitled]");
  // There are two recorded boxes, one for each New call, and both carry the same question.
  const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Clear comparison windows?");
  EXPECT_EQ(boxes[0].buttons, mbYes | mbNo);
}

// Sends pane A back into the viewer and checks the confirmation box, the Modified flag, the script
// record and the undo copy.
TEST_F(CompareModelTest, SendingBackAsksAndKeepsTheViewersUndoCopy) {
  ViewerPicture(40, 30, 0x00000080);
  model.SendFromViewer(TPaneSide::A, doc);
  // The viewer now holds a different 50-pixel-wide picture. Flipping it gives it a recorded
  // command and an undo copy, and clearing Modified lets the send's effect on the flag show.
  doc.NewPicture(50, 20, 0x00008000);  // the viewer moves on to another picture
  ASSERT_TRUE(doc.Flip(true));
  doc.SetModified(false);

  struct Case {
    int answer;
    bool sent;
    int32_t width;
  } cases[] = {{mrNo, false, 50}, {mrYes, true, 40}};
  for (const Case& c : cases) {
    dialogs.ClearRecords();
    dialogs.QueueMsgBoxResult(c.answer);
    EXPECT_EQ(model.SendToViewer(TPaneSide::A, doc), c.sent);
    const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Replace Viewer contents.");
    EXPECT_EQ(boxes[0].text, "Send Picture (A) image to the main viewing window?");
    EXPECT_EQ(boxes[0].buttons, mbYes | mbNo);
    EXPECT_EQ(doc.PictureWidth(), c.width);
    EXPECT_EQ(doc.Modified(), c.sent);
  }
  // Pane A was filled with 0x00000080, and the pixel reads back as 0x00800000 in Pixel's packing.
  EXPECT_EQ(Pixel(doc.Bitmap(), 0, 0), 0x00800000u);
  EXPECT_EQ(doc.StatusText(), "Ready.");
  // Nothing is recorded for a script: the last line is still the flip's.
  ASSERT_FALSE(doc.RecordedCommands().empty());
  EXPECT_EQ(doc.RecordedCommands().back(), "FLIP_VERTICAL");
  // The picture it replaced comes back with Undo.
  ASSERT_TRUE(doc.UndoAvailable());
  // Undo restores the 50-pixel green picture that the send replaced, so the send pushed the old
  // picture onto the viewer's undo.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.PictureWidth(), 50);
  EXPECT_EQ(Pixel(doc.Bitmap(), 0, 0), 0x00008000u);

  // From an empty pane nothing is asked.
  dialogs.ClearRecords();
  // Pane B was never filled, so SendToViewer fails before any message box is shown.
  EXPECT_FALSE(model.SendToViewer(TPaneSide::B, doc));
  EXPECT_TRUE(dialogs.Records().empty());
}

// Copy fails on an empty pane. On a filled pane it puts a packed DIB on the clipboard, and that
// DIB's header gives back the pane's 16x8 size.
TEST_F(CompareModelTest, CopyPutsThePaneOnTheClipboardOrSaysItCannot) {
  EXPECT_FALSE(model.Copy(TPaneSide::A));  // empty pane: the item is off
  ViewerPicture(16, 8, 0x00445566);
  model.SendFromViewer(TPaneSide::A, doc);
  clipboard.Clear();
  ASSERT_TRUE(model.Copy(TPaneSide::A));
  const auto dib = clipboard.GetPicture();
  ASSERT_TRUE(dib.has_value());
  // The clipboard holds raw packed-DIB bytes, so the size is read from their header layout and not
  // from a bitmap object.
  const auto layout = ReadPackedDibLayout(*dib);
  ASSERT_TRUE(layout.has_value());
  EXPECT_EQ(layout->Width, 16);
  EXPECT_EQ(layout->Height, 8);
  // EmptyClipboard removes the picture from the installed clipboard as a whole, not only from the
  // model.
  model.EmptyClipboard();
  EXPECT_FALSE(clipboard.HasPicture());
}

}  // namespace
}  // namespace kelvra
