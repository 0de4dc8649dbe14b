// The selection (the marquee): the rectangle drawn on the picture control in screen
// coordinates and the same rectangle in picture coordinates, and the rules of drawing
// it with the mouse. Plain functions; the window keeps the state.
#pragma once

#include <cstdint>

#include "viewer/view_geometry.h"

namespace kelvra {

// Left and Top inclusive, Right and Bottom exclusive (picture coordinates); the marquee
// uses the same record in control coordinates.
struct TSelection {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool Empty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TSelection&, const TSelection&) = default;
};

// Left <= Right and Top <= Bottom.
TSelection NormalizeSelection(TSelection s);

// How the control shows the picture: fitted (control size) or at a zoom.
struct TSelectionView {
  bool FitMode = true;
  TViewSize Control;  // the picture control
  TViewSize Picture;  // the working bitmap
  int32_t Zoom = 100;
};

// Screen -> picture (GetAdjustedSelection): in fit mode Round(bitmap x v / control) with
// Right and Bottom +1 before rounding; in zoom mode Round(v x 100 / zoom). Right and
// Bottom are limited to the picture.
TSelection GetAdjustedSelection(TSelection marquee, const TSelectionView& view);
// Picture -> screen (DisplaySelection): Round(control x v / bitmap) or Round(v x zoom / 100).
TSelection DisplaySelection(TSelection selection, const TSelectionView& view);

// A point of a marquee being dragged: down to a multiple of zoom div 100 (when that is at
// least 2) for 8 bits and more, to a multiple of 8 below; negatives become 0.
TViewPoint SnapMarqueePoint(TViewPoint p, int32_t zoom, int bitsPerPixel);

// A marquee narrower or lower than 4 pixels is discarded.
bool MarqueeKept(TSelection marquee);

struct TMarqueeDone {
  bool Kept = false;
  TSelection Marquee;    // control coordinates
  TSelection Selection;  // picture coordinates; becomes LastSelection
  bool Moved = false;    // Ctrl-placed and pushed back inside: show it again from Selection
  friend bool operator==(const TMarqueeDone&, const TMarqueeDone&) = default;
};

// Mouse up after dragging (left button). With Ctrl the previous marquee's size moves to
// the new start point, the picture rectangle keeping the previous selection's size and
// pushed back inside at the right and bottom edges; without Ctrl the picture rectangle
// is GetAdjustedSelection of the dragged one.
TMarqueeDone MarqueeMouseUp(TSelection dragged, bool ctrl, TSelection previousMarquee, TSelection previousSelection,
                            const TSelectionView& view);

// The whole picture, or the last selection limited to the picture: the selection the
// marquee command starts from. The whole picture when there is no marquee, the last
// selection is empty or outside the picture, or Shift is held.
TSelection MarqueeCommandStart(TSelection lastSelection, bool marqueeShown, bool shift, TViewSize picture);

}  // namespace kelvra
