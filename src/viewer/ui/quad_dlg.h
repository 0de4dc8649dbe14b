// TQuadDlg: the grid dialog of the grid presets. The grid is drawn over a preview of the
// picture; clicking a cell chooses it. The rules live in viewer/quad_grid.h.
#pragma once

#include <QDialog>

#include "platform/dialogs.h"

class QComboBox;
class QPushButton;

namespace kelvra {

class TQuadDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TQuadDlg(const TQuadRequest& request, QWidget* parent = nullptr);

  // The grid and the cell; cancelled until OK.
  TQuadResult Result() const;
  // The cell in the grid, as a click on it chooses it.
  void ChooseCell(int column, int row);

  QComboBox* BoxCols() const { return boxCols_; }
  QComboBox* BoxRows() const { return boxRows_; }
  QWidget* Grid() const { return grid_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 private:
  void UpdateCaption();

  int32_t width_, height_;  // the picture's
  int column_ = 0, row_ = 0;
  QComboBox* boxCols_ = nullptr;
  QComboBox* boxRows_ = nullptr;
  QWidget* grid_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally and gives its answer.
TQuadResult QtShowQuadDialog(const TQuadRequest& request, QWidget* parent);

}  // namespace kelvra
