/*
 * Runs the modal dialog that picks one cell of a grid laid over a picture. The column and row
 * count boxes set the grid's size, and a click on the preview picks a cell; both paths go through
 * ChooseCell, which clamps the cell into the grid and refreshes the preview and the window title.
 * TQuadGrid draws the optional thumbnail with the cells at their picture positions scaled to the
 * preview, and turns clicks back into picture coordinates.
 */
#include "viewer/ui/quad_dlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "platform/numeric.h"
#include "viewer/quad_grid.h"

namespace kelvra {

namespace {

// The preview with the grid over it: cells are drawn where they lie in the picture.
class TQuadGrid : public QWidget {
 public:
  TQuadGrid(const TQuadRequest& request, std::function<void(int, int)> clicked, QWidget* parent)
      : QWidget(parent), width_(request.Width), height_(request.Height), clicked_(std::move(clicked)) {
    setObjectName("QuadGrid");
    const TViewSize preview = QuadPreviewSize(request.Width, request.Height);
    setFixedSize(preview.Width, preview.Height);
    setCursor(Qt::PointingHandCursor);
    const auto tw = request.ThumbnailWidth, th = request.ThumbnailHeight;
    // The thumbnail is used only when its byte count matches 3 bytes per pixel; copy() gives the
    // image its own pixels, since a QImage made over outside data does not own them.
    if (tw > 0 && th > 0 && request.Thumbnail.size() == static_cast<size_t>(tw) * th * 3)
      thumbnail_ = QImage(request.Thumbnail.data(), tw, th, tw * 3, QImage::Format_BGR888).copy();
  }

  void SetGrid(int columns, int rows, int column, int row) {
    columns_ = columns, rows_ = rows, column_ = column, row_ = row;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (thumbnail_.isNull())
      p.fillRect(rect(), palette().mid());
    else
      p.drawImage(rect(), thumbnail_);
    const QRect chosen = CellOnScreen(column_, row_);
    // The chosen cell is lightened by a translucent white layer, then outlined in red after the
    // dotted grid lines so the outline shows on top.
    p.fillRect(chosen, QColor(255, 255, 255, 96));
    p.setPen(QPen(Qt::black, 1, Qt::DotLine));
    for (int c = 0; c < columns_; ++c)
      for (int r = 0; r < rows_; ++r) p.drawRect(CellOnScreen(c, r).adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::red, 2));
    p.drawRect(chosen.adjusted(1, 1, -1, -1));
  }

  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    const QPoint at = e->position().toPoint();
    // Back to picture coordinates, then to the cell that holds the point.
    const int32_t x = MulDiv(at.x(), width_, width());
    const int32_t y = MulDiv(at.y(), height_, height());
    // At least one, so a picture or grid that gives a zero cell size cannot divide by zero.
    const int32_t cellWidth = std::max(1, QuadCellSize(width_, columns_));
    const int32_t cellHeight = std::max(1, QuadCellSize(height_, rows_));
    // The clamps keep a point past the last whole cell on the last cell.
    clicked_(Clamp(x / cellWidth, 0, columns_ - 1), Clamp(y / cellHeight, 0, rows_ - 1));
  }

 private:
  QRect CellOnScreen(int column, int row) const {
    const TQuadRect r = QuadCellRect(width_, height_, columns_, rows_, column, row);
    const auto sx = [&](int32_t v) { return MulDiv(v, width(), std::max(1, width_)); };
    const auto sy = [&](int32_t v) { return MulDiv(v, height(), std::max(1, height_)); };
    // Right and Bottom are taken as one past the cell, hence the minus one for QRect's inclusive
    // corner.
    return QRect(QPoint(sx(r.Left), sy(r.Top)), QPoint(sx(r.Right) - 1, sy(r.Bottom) - 1));
  }

  int32_t width_, height_;  // the picture's
  std::function<void(int, int)> clicked_;
  QImage thumbnail_;
  int columns_ = 1, rows_ = 1, column_ = 0, row_ = 0;
};

QComboBox* CellCountBox(const char* name, int value, QWidget* parent) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  for (int i = 1; i <= kQuadMaxCells; ++i) box->addItem(QString::number(i));
  // A value outside 1 to kQuadMaxCells selects the nearest end; index i shows the count i plus 1.
  box->setCurrentIndex(Clamp(value, 1, kQuadMaxCells) - 1);
  return box;
}

}  // namespace

TQuadDlg::TQuadDlg(const TQuadRequest& request, QWidget* parent)
    : QDialog(parent), width_(request.Width), height_(request.Height) {
  setObjectName("QuadDlg");
  setModal(true);

  boxCols_ = CellCountBox("BoxCols", request.Columns, this);
  boxRows_ = CellCountBox("BoxRows", request.Rows, this);
  grid_ = new TQuadGrid(request, [this](int c, int r) { ChooseCell(c, r); }, this);
  ok_ = new QPushButton("OK", this);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);

  auto* boxes = new QHBoxLayout;
  boxes->addWidget(new QLabel("Columns", this));
  boxes->addWidget(boxCols_);
  boxes->addSpacing(12);
  boxes->addWidget(new QLabel("Rows", this));
  boxes->addWidget(boxRows_);
  boxes->addStretch();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok_);
  buttons->addWidget(cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(boxes);
  layout->addWidget(grid_, 0, Qt::AlignCenter);
  layout->addLayout(buttons);
  // The dialog takes the size its contents ask for and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // A smaller grid keeps the cell inside it.
  connect(boxCols_, &QComboBox::currentIndexChanged, this, [this] { ChooseCell(column_, row_); });
  connect(boxRows_, &QComboBox::currentIndexChanged, this, [this] { ChooseCell(column_, row_); });
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  // Sets the starting cell and also draws the first grid and caption.
  ChooseCell(request.Column, request.Row);
}

TQuadResult TQuadDlg::Result() const {
  if (result() != QDialog::Accepted) return {};
  // The counts are the box indexes plus one.
  return {false, boxCols_->currentIndex() + 1, boxRows_->currentIndex() + 1, column_, row_};
}

void TQuadDlg::ChooseCell(int column, int row) {
  // A box's index is its count minus one, so it is the highest valid cell: with 3 columns, a
  // column of 5 becomes 2.
  column_ = Clamp(column, 0, boxCols_->currentIndex());
  row_ = Clamp(row, 0, boxRows_->currentIndex());
  UpdateCaption();
}

void TQuadDlg::UpdateCaption() {
  const int columns = boxCols_->currentIndex() + 1, rows = boxRows_->currentIndex() + 1;
  // grid_ is the TQuadGrid made in the constructor.
  static_cast<TQuadGrid*>(grid_)->SetGrid(columns, rows, column_, row_);
  setWindowTitle(QString::fromStdString(QuadCaption(width_, height_, columns, rows, column_, row_)));
}

TQuadResult QtShowQuadDialog(const TQuadRequest& request, QWidget* parent) {
  TQuadDlg dlg(request, parent);
  dlg.exec();
  return dlg.Result();
}

}  // namespace kelvra
