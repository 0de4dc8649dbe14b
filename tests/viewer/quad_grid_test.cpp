/*
 * Tests the grid-cell helpers that split a picture into up to 8 x 8 cells, the preview box, and
 * AskQuadCell, which asks for a cell through the scripted dialogs. Cell rectangles and captions
 * are computed from the picture size, the grid and the chosen cell, with out-of-range grids and
 * cells clamped. AskQuadCell first checks the 64-pixel minimum, then shows the dialog seeded from
 * the remembered choice, and it updates that choice only when the dialog returns an answer.
 */
#include "viewer/quad_grid.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(QuadGrid, CellsAndCaptions) {
  struct Case {
    const char* name;
    int32_t width, height;
    int columns, rows, column, row;
    // The cell is given as left, top, right and bottom, while the caption shows its width x height
    // and its left and top corner.
    TQuadRect cell;
    std::string caption;
  };
  // Cell sizes are the picture size divided by the grid size: 100 / 3 = 33, so column 2 spans
  // 66..99, and 100 / 8 = 12 by 70 / 8 = 8 puts cell 7, 7 at 84..96 and 56..64.
  const Case cases[] = {
      {"3 x 2, middle top", 100, 100, 3, 2, 1, 0, {33, 0, 66, 50}, "Grid Select 33x50  Left=33  Top=0"},
      // The last column stops at its own width, not at the picture's edge.
      {"3 x 2, last cell", 100, 100, 3, 2, 2, 1, {66, 50, 99, 100}, "Grid Select 33x50  Left=66  Top=50"},
      {"first cell", 100, 100, 3, 2, 0, 0, {0, 0, 33, 50}, "Grid Select 33x50  Left=0  Top=0"},
      {"1 x 1 is the picture", 64, 64, 1, 1, 0, 0, {0, 0, 64, 64}, "Grid Select 64x64  Left=0  Top=0"},
      {"8 x 8 corner", 100, 70, 8, 8, 7, 7, {84, 56, 96, 64}, "Grid Select 12x8  Left=84  Top=56"},
      {"7 columns", 640, 480, 7, 1, 6, 0, {546, 0, 637, 480}, "Grid Select 91x480  Left=546  Top=0"},
      {"cell beyond the grid", 100, 100, 3, 2, 5, -1, {66, 0, 99, 50}, "Grid Select 33x50  Left=66  Top=0"},
      {"grid beyond 1..8", 90, 90, 0, 9, 0, 8, {0, 77, 90, 88}, "Grid Select 90x11  Left=0  Top=77"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuadCellRect(c.width, c.height, c.columns, c.rows, c.column, c.row), c.cell);
    EXPECT_EQ(QuadCaption(c.width, c.height, c.columns, c.rows, c.column, c.row), c.caption);
  }
}

TEST(QuadGrid, PreviewAndMinimumSize) {
  struct Case {
    const char* name;
    int32_t width, height;
    TViewSize preview;
  };
  // The preview fits inside 320 x 240 with the picture's aspect; 1000 x 333 gives 320 * 333 / 1000
  // = 106.56, rounded to 107, while pictures smaller than the box get the full box.
  const Case cases[] = {
      {"smaller both ways", 100, 100, {320, 240}},
      {"just smaller", 319, 239, {320, 240}},
      {"box shape", 640, 480, {320, 240}},
      {"wide", 1000, 250, {320, 80}},
      {"tall", 300, 1200, {60, 240}},
      {"wide but low", 400, 100, {320, 80}},
      {"rounded", 1000, 333, {320, 107}},
      {"one side small", 200, 1000, {48, 240}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(QuadPreviewSize(c.width, c.height), c.preview);
  }
  // The grid needs at least 64 pixels on each side.
  EXPECT_TRUE(QuadGridAllowed(64, 64));
  EXPECT_FALSE(QuadGridAllowed(63, 1000));
  EXPECT_FALSE(QuadGridAllowed(1000, 63));
}

// Too small a picture gets only an OK warning box; a cancelled dialog leaves the remembered choice
// alone, and an answer is stored and turned into its cell rectangle.
TEST(QuadGrid, AskRefusesSmallPicturesAndRemembersOk) {
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  TQuadChoice remembered{2, 2, 1, 1};

  TQuadRequest request;
  request.Width = 63, request.Height = 500;
  EXPECT_FALSE(AskQuadCell(request, remembered));
  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].kind, TDialogKind::MsgBox);
  EXPECT_EQ(dialogs.Records()[0].text, "64x64 image (minimum) required to use this feature.");
  EXPECT_EQ(dialogs.Records()[0].dlgType, mtWarning);
  EXPECT_EQ(dialogs.Records()[0].buttons, mbOK);

  dialogs.ClearRecords();
  request.Width = 100, request.Height = 100;
  request.ThumbnailWidth = 1, request.ThumbnailHeight = 1, request.Thumbnail = {9, 9, 9};
  dialogs.QueueQuad(std::nullopt);
  EXPECT_FALSE(AskQuadCell(request, remembered));
  EXPECT_EQ(remembered, (TQuadChoice{2, 2, 1, 1}));
  const auto asked = dialogs.RecordsOf(TDialogKind::Quad);
  ASSERT_EQ(asked.size(), 1u);
  // The dialog opens on the remembered grid and cell and shows the request's thumbnail.
  EXPECT_EQ(asked[0].quad.Columns, 2);
  EXPECT_EQ(asked[0].quad.Column, 1);
  EXPECT_EQ(asked[0].quad.Row, 1);
  EXPECT_EQ(asked[0].quad.Thumbnail, request.Thumbnail);

  dialogs.QueueQuad(TQuadResult{false, 3, 2, 1, 0});
  EXPECT_EQ(AskQuadCell(request, remembered), (TQuadRect{33, 0, 66, 50}));
  EXPECT_EQ(remembered, (TQuadChoice{3, 2, 1, 0}));
  EXPECT_TRUE(dialogs.AllAnswersUsed());
}

}  // namespace
}  // namespace kelvra
