/*
 * Divides a picture into a grid of equal cells and picks one as a selection. QuadCellSize and
 * QuadCellRect compute a cell's bounds, QuadCaption formats them, and QuadPreviewSize sizes the
 * preview. AskQuadCell runs the dialog and keeps the remembered choice for the run. Column and row
 * counts are limited to 1..kQuadMaxCells, and indices to the grid, at each step.
 */
#include "viewer/quad_grid.h"

#include <algorithm>

#include "platform/numeric.h"

namespace kelvra {

bool QuadGridAllowed(int32_t width, int32_t height) { return width >= kQuadMinSide && height >= kQuadMinSide; }

int32_t QuadCellSize(int32_t side, int cells) {
  // cells x (side div cells) never exceeds side, so the last cell ends inside the picture.
  return side / Clamp(cells, 1, kQuadMaxCells);
}

// Example: width 100 with 3 columns gives cells of 33. Column 2 then spans Left 66 to Right 99,
// and the leftover pixel lies outside every cell.
TQuadRect QuadCellRect(int32_t width, int32_t height, int columns, int rows, int column, int row) {
  columns = Clamp(columns, 1, kQuadMaxCells);
  rows = Clamp(rows, 1, kQuadMaxCells);
  const int32_t cellWidth = QuadCellSize(width, columns);
  const int32_t cellHeight = QuadCellSize(height, rows);
  TQuadRect r;
  r.Left = Clamp(column, 0, columns - 1) * cellWidth;
  r.Top = Clamp(row, 0, rows - 1) * cellHeight;
  r.Right = r.Left + cellWidth - 1;
  r.Bottom = r.Top + cellHeight - 1;
  // One step to the exclusive edge; growing on to the picture's edge would swallow the
  // cells beside it.
  if (r.Right < width) ++r.Right;
  if (r.Bottom < height) ++r.Bottom;
  return r;
}

std::string QuadCaption(int32_t width, int32_t height, int columns, int rows, int column, int row) {
  const TQuadRect r = QuadCellRect(width, height, columns, rows, column, row);
  return "Grid Select " + std::to_string(QuadCellSize(width, columns)) + "x" +
         std::to_string(QuadCellSize(height, rows)) + "  Left=" + std::to_string(r.Left) +
         "  Top=" + std::to_string(r.Top);
}

TViewSize QuadPreviewSize(int32_t width, int32_t height) {
  const TViewSize box = kQuadPreviewBox;
  // Empty pictures, and pictures smaller than the box on both sides, get the whole box.
  if (width <= 0 || height <= 0 || (width < box.Width && height < box.Height)) return box;
  // Wider than the box's shape: full width; else full height.
  if (static_cast<int64_t>(width) * box.Height >= static_cast<int64_t>(height) * box.Width)
    return {box.Width, std::max(1, MulDiv(height, box.Width, width))};
  return {std::max(1, MulDiv(width, box.Height, height)), box.Height};
}

std::optional<TQuadRect> AskQuadCell(TQuadRequest request, TQuadChoice& remembered) {
  if (!QuadGridAllowed(request.Width, request.Height)) {
    ShowMsgBox("", "", kQuadTooSmallText, mtWarning, mbOK, kAutomaticDefault, 0);
    return std::nullopt;
  }
  // Whatever choice the caller put in the request is replaced by the remembered one.
  request.Columns = remembered.Columns;
  request.Rows = remembered.Rows;
  request.Column = remembered.Column;
  request.Row = remembered.Row;
  const TQuadResult answer = ShowQuadDialog(request);
  if (answer.Cancelled) return std::nullopt;
  // The answer is limited before it is stored, so the next dialog and the returned cell agree.
  const int columns = Clamp(answer.Columns, 1, kQuadMaxCells);
  const int rows = Clamp(answer.Rows, 1, kQuadMaxCells);
  remembered = {columns, rows, Clamp(answer.Column, 0, columns - 1), Clamp(answer.Row, 0, rows - 1)};
  return QuadCellRect(request.Width, request.Height, columns, rows, remembered.Column, remembered.Row);
}

}  // namespace kelvra
