// The grid presets: the picture divided into columns x rows equal cells, one of which
// becomes the selection. Plain functions; the grid dialog TQuadDlg (viewer/ui) shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/dialogs.h"
#include "viewer/view_geometry.h"

namespace kelvra {

// A cell in picture coordinates: Left and Top inclusive, Right and Bottom exclusive.
struct TQuadRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  friend bool operator==(const TQuadRect&, const TQuadRect&) = default;
};

inline constexpr int32_t kQuadMinSide = 64;
inline constexpr const char* kQuadTooSmallText = "64x64 image (minimum) required to use this feature.";
// The preview the grid is drawn over.
inline constexpr TViewSize kQuadPreviewBox{320, 240};

// Pictures below 64 x 64 have no grid presets.
bool QuadGridAllowed(int32_t width, int32_t height);
// side div cells; cells is limited to 1..8.
int32_t QuadCellSize(int32_t side, int cells);
// The cell (column, row) of a columns x rows grid; column and row are limited to the grid.
TQuadRect QuadCellRect(int32_t width, int32_t height, int columns, int rows, int column, int row);
// "Grid Select 33x50  Left=33  Top=0": the cell size and the cell's top-left corner.
std::string QuadCaption(int32_t width, int32_t height, int columns, int rows, int column, int row);
// The picture's shape fitted into 320 x 240; pictures smaller than that both ways get
// 320 x 240 itself.
TViewSize QuadPreviewSize(int32_t width, int32_t height);

// The grid choice, which lasts for the run.
struct TQuadChoice {
  int Columns = 1, Rows = 1;
  int Column = 0, Row = 0;
  friend bool operator==(const TQuadChoice&, const TQuadChoice&) = default;
};

// The grid presets command up to the chosen cell: a picture below 64 x 64 gets the
// warning; otherwise the grid dialog opens on the remembered choice (the request's size
// and choice are filled in here, its thumbnail is the caller's). OK remembers the new
// choice and gives its cell; the warning and Cancel give nullopt and change nothing.
std::optional<TQuadRect> AskQuadCell(TQuadRequest request, TQuadChoice& remembered);

}  // namespace kelvra
