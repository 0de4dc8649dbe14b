/*
 * Tests the grid dialog, which splits a picture into a chosen number of columns and rows and picks
 * one cell. Its caption reports the cell's size and its left and top pixel, recomputed whenever
 * the boxes or a left click change. Result() stays cancelled until Ok. The same dialog is reached
 * modally through TQtDialogs::ShowQuadDialog, driven from a zero-delay timer that runs inside its
 * loop. A thumbnail supplied with the request is drawn under the grid only when its byte count
 * matches its stated size.
 */
#include "viewer/ui/quad_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/ui/qt_dialogs.h"
#include "support/qt_app.h"

namespace kelvra {
namespace {

class QuadDlgTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
};

// Sets only the picture's size; the other request fields keep their defaults. With those defaults
// a 100 x 100 picture shows as a single 100 x 100 cell at 0, 0.
TQuadRequest Picture(int32_t width, int32_t height) {
  TQuadRequest r;
  r.Width = width, r.Height = height;
  return r;
}

// The centre of cell (column, row) on the grid widget of a columns x rows grid.
QPoint CellCentre(const QWidget* grid, int columns, int rows, int column, int row) {
  // Integer centre of a cell. For a 320-wide grid of 3 columns, column 1 is at 320 * 3 / 6 = 160.
  return {grid->width() * (2 * column + 1) / (2 * columns), grid->height() * (2 * row + 1) / (2 * rows)};
}

TEST_F(QuadDlgTest, OpensOnTheRememberedChoice) {
  TQuadRequest request = Picture(1000, 250);
  // A 1000 x 250 picture in 4 x 2 cells gives 250 x 125 cells; column 3, row 1 starts at left 750,
  // top 125.
  request.Columns = 4, request.Rows = 2, request.Column = 3, request.Row = 1;
  TQuadDlg dlg(request);
  EXPECT_EQ(dlg.BoxCols()->objectName(), "BoxCols");
  EXPECT_EQ(dlg.BoxRows()->objectName(), "BoxRows");
  // The boxes offer 1 to 8 columns and rows.
  ASSERT_EQ(dlg.BoxCols()->count(), 8);
  EXPECT_EQ(dlg.BoxCols()->itemText(0), "1");
  EXPECT_EQ(dlg.BoxRows()->itemText(7), "8");
  EXPECT_EQ(dlg.BoxCols()->currentText(), "4");
  EXPECT_EQ(dlg.BoxRows()->currentText(), "2");
  EXPECT_EQ(dlg.Grid()->size(), QSize(320, 80));
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 250x125  Left=750  Top=125");
  EXPECT_TRUE(dlg.Result().Cancelled);  // not closed with OK yet

  // A smaller grid keeps the cell inside it.
  dlg.BoxCols()->setCurrentIndex(1);
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 500x125  Left=500  Top=125");
  dlg.BoxRows()->setCurrentIndex(0);
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 500x250  Left=500  Top=0");
}

TEST_F(QuadDlgTest, ClickingACellAndOk) {
  TQuadDlg dlg(Picture(100, 100));
  dlg.show();
  EXPECT_EQ(dlg.Grid()->size(), QSize(320, 240));
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 100x100  Left=0  Top=0");
  dlg.BoxCols()->setCurrentIndex(2);
  dlg.BoxRows()->setCurrentIndex(1);
  // Three columns and two rows of a 100 x 100 picture: 100 / 3 = 33 and 100 / 2 = 50, with the
  // left side a multiple of 33.
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 33x50  Left=0  Top=0");
  QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, CellCentre(dlg.Grid(), 3, 2, 1, 0));
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 33x50  Left=33  Top=0");
  QTest::mouseClick(dlg.Grid(), Qt::RightButton, {}, CellCentre(dlg.Grid(), 3, 2, 2, 1));
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 33x50  Left=33  Top=0") << "only the left button chooses";
  // The last pixel column belongs to no cell of the grid; a click there takes the last cell.
  QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, QPoint(319, 239));
  // Cell 2, 1 of the 3 x 2 grid: left 2 * 33 = 66, top 50.
  EXPECT_EQ(dlg.windowTitle(), "Grid Select 33x50  Left=66  Top=50");
  QTest::mouseClick(dlg.Grid(), Qt::LeftButton, {}, CellCentre(dlg.Grid(), 3, 2, 1, 0));
  QTest::mouseClick(dlg.OkButton(), Qt::LeftButton);
  // The result lists: not cancelled, 3 columns, 2 rows, column 1, row 0.
  EXPECT_EQ(dlg.Result(), (TQuadResult{false, 3, 2, 1, 0}));
}

TEST_F(QuadDlgTest, CancelAndTheDialogsRoad) {
  TQtDialogs dialogs;
  TQuadRequest request = Picture(640, 480);
  request.Columns = 2, request.Rows = 2;
  // ShowQuadDialog blocks in the dialog's own loop, so each answer is queued on a zero-delay timer
  // that finds the dialog as the active modal widget.
  const auto answerWith = [](std::function<void(TQuadDlg&)> act) {
    QTimer::singleShot(0, [act] {
      auto* dlg = qobject_cast<TQuadDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      act(*dlg);
    });
  };

  answerWith([](TQuadDlg& d) {
    QTest::mouseClick(d.Grid(), Qt::LeftButton, {}, CellCentre(d.Grid(), 2, 2, 1, 1));
    QTest::mouseClick(d.CancelButton(), Qt::LeftButton);
  });
  // A cell chosen before Cancel still gives a cancelled result.
  EXPECT_TRUE(dialogs.ShowQuadDialog(request).Cancelled);

  answerWith([](TQuadDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); });
  EXPECT_TRUE(dialogs.ShowQuadDialog(request).Cancelled);

  answerWith([](TQuadDlg& d) {
    QTest::mouseClick(d.Grid(), Qt::LeftButton, {}, CellCentre(d.Grid(), 2, 2, 1, 1));
    QTest::mouseClick(d.OkButton(), Qt::LeftButton);
  });
  // Only Ok returns the grid and the clicked cell.
  EXPECT_EQ(dialogs.ShowQuadDialog(request), (TQuadResult{false, 2, 2, 1, 1}));
}

TEST_F(QuadDlgTest, DrawsTheThumbnailUnderTheGrid) {
  TQuadRequest request = Picture(640, 480);
  // A 2 x 1 thumbnail of six RGB bytes under a two-column grid, with column 1 chosen.
  request.ThumbnailWidth = 2, request.ThumbnailHeight = 1;
  request.Thumbnail = {0, 0, 255, 255, 0, 0};  // red, then blue
  request.Columns = 2, request.Rows = 1, request.Column = 1;
  TQuadDlg dlg(request);
  dlg.show();
  const QImage shot = dlg.Grid()->grab().toImage();
  // Away from the grid lines and the chosen cell's frame.
  EXPECT_EQ(QColor(shot.pixel(80, 120)), QColor(255, 0, 0));
  const QColor chosen(shot.pixel(240, 120));
  // The chosen right cell keeps a strong blue but gains some red from the lightening.
  EXPECT_GT(chosen.blue(), 200);
  EXPECT_GT(chosen.red(), 0) << "the chosen cell is lightened";

  // Five bytes no longer fit 2 x 1 x 3, so the dialog draws the grid without the thumbnail.
  request.Thumbnail.pop_back();  // not the size it claims: no thumbnail
  TQuadDlg plain(request);
  plain.show();
  EXPECT_NE(QColor(plain.Grid()->grab().toImage().pixel(80, 120)), QColor(255, 0, 0));
}

}  // namespace
}  // namespace kelvra
