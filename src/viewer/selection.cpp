/*
 * Converts rectangles between the picture control's screen coordinates and the working bitmap's
 * pixel coordinates, and applies the marquee rules for mouse up and for the marquee command.
 * ToPicture and ToScreen scale one coordinate for fit or zoom mode and round through ToInt32.
 * GetAdjustedSelection and DisplaySelection apply them to all four edges, and MarqueeMouseUp uses
 * both to place a Ctrl-dragged rectangle. No function keeps state.
 */
#include "viewer/selection.h"

#include <algorithm>
#include <limits>

#include "platform/numeric.h"

namespace kelvra {
namespace {

// Rounds with the current rounding mode (to nearest, ties to even, by default) and clamps to the
// int32 range. NaN fails both tests and becomes the minimum.
int32_t ToInt32(double v) {
  const double r = std::nearbyint(v);
  if (!(r > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (!(r < std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(r);
}

// Screen -> picture for one coordinate; extra is 1 for Right and Bottom in fit mode.
int32_t ToPicture(int32_t v, int32_t control, int32_t picture, const TSelectionView& view, int extra) {
  // A control of zero size maps every coordinate to 0 instead of dividing by zero. Example:
  // picture 800 and control 400 give v 100 -> 200, or 201 as Right or Bottom.
  if (view.FitMode) {
    if (control <= 0) return 0;
    return ToInt32(static_cast<double>(picture) * v / control + extra);
  }
  // A zoom below 1 counts as 1. At zoom 200, v 150 gives 75.
  return ToInt32(static_cast<double>(v) * 100 / std::max(view.Zoom, 1));
}

int32_t ToScreen(int32_t v, int32_t control, int32_t picture, const TSelectionView& view) {
  if (view.FitMode) {
    if (picture <= 0) return 0;
    return ToInt32(static_cast<double>(control) * v / picture);
  }
  return ToInt32(static_cast<double>(v) * view.Zoom / 100);
}

// Grids of 0 or 1 leave v unchanged. Because % keeps the sign, -5 on grid 4 gives -4, which the
// caller then clamps to 0.
int32_t DownTo(int32_t v, int32_t grid) { return grid >= 2 ? v - v % grid : v; }

}  // namespace

TSelection NormalizeSelection(TSelection s) {
  if (s.Left > s.Right) std::swap(s.Left, s.Right);
  if (s.Top > s.Bottom) std::swap(s.Top, s.Bottom);
  return s;
}

TSelection GetAdjustedSelection(TSelection m, const TSelectionView& view) {
  m = NormalizeSelection(m);
  const TViewSize c = view.Control, p = view.Picture;
  TSelection s;
  s.Left = ToPicture(m.Left, c.Width, p.Width, view, 0);
  s.Top = ToPicture(m.Top, c.Height, p.Height, view, 0);
  s.Right = std::min(ToPicture(m.Right, c.Width, p.Width, view, 1), p.Width);
  s.Bottom = std::min(ToPicture(m.Bottom, c.Height, p.Height, view, 1), p.Height);
  return s;
}

TSelection DisplaySelection(TSelection s, const TSelectionView& view) {
  const TViewSize c = view.Control, p = view.Picture;
  return {ToScreen(s.Left, c.Width, p.Width, view), ToScreen(s.Top, c.Height, p.Height, view),
          ToScreen(s.Right, c.Width, p.Width, view), ToScreen(s.Bottom, c.Height, p.Height, view)};
}

TViewPoint SnapMarqueePoint(TViewPoint p, int32_t zoom, int bitsPerPixel) {
  // At zoom 350 the grid is 3 for 8 bits or more. Below 8 bits the grid is 8 at every zoom.
  const int32_t grid = bitsPerPixel >= 8 ? zoom / 100 : 8;
  return {std::max(DownTo(p.X, grid), 0), std::max(DownTo(p.Y, grid), 0)};
}

bool MarqueeKept(TSelection m) {
  m = NormalizeSelection(m);
  // Normalizes first, so a drag in any direction is measured by its size.
  return m.Width() >= 4 && m.Height() >= 4;
}

TMarqueeDone MarqueeMouseUp(TSelection dragged, bool ctrl, TSelection previousMarquee, TSelection previousSelection,
                            const TSelectionView& view) {
  TMarqueeDone done;
  if (!MarqueeKept(dragged)) return done;
  done.Kept = true;
  if (!ctrl) {
    done.Marquee = NormalizeSelection(dragged);
    done.Selection = GetAdjustedSelection(dragged, view);
    return done;
  }
  // The previous size at the new start point.
  previousMarquee = NormalizeSelection(previousMarquee);
  previousSelection = NormalizeSelection(previousSelection);
  done.Marquee = {dragged.Left, dragged.Top, dragged.Left + previousMarquee.Width(),
                  dragged.Top + previousMarquee.Height()};
  // Only the start point is converted, as a zero-size rectangle; its Right and Bottom are not
  // used.
  const TSelection start = GetAdjustedSelection({dragged.Left, dragged.Top, dragged.Left, dragged.Top}, view);
  // Capping at the picture size means that pushing back inside leaves Left at picture width minus
  // w, never below 0.
  const int32_t w = std::min(previousSelection.Width(), view.Picture.Width);
  const int32_t h = std::min(previousSelection.Height(), view.Picture.Height);
  TSelection s{start.Left, start.Top, start.Left + w, start.Top + h};
  if (s.Right > view.Picture.Width) {
    s.Left -= s.Right - view.Picture.Width;
    s.Right = view.Picture.Width;
    done.Moved = true;
  }
  if (s.Bottom > view.Picture.Height) {
    s.Top -= s.Bottom - view.Picture.Height;
    s.Bottom = view.Picture.Height;
    done.Moved = true;
  }
  done.Selection = s;
  // Only a moved rectangle redraws the marquee from the picture rectangle, so the marquee matches
  // where the selection ended up.
  if (done.Moved) done.Marquee = DisplaySelection(s, view);
  return done;
}

TSelection MarqueeCommandStart(TSelection last, bool marqueeShown, bool shift, TViewSize picture) {
  last = NormalizeSelection(last);
  // Only Left and Top are tested here; a Right or Bottom past the edge is cut to the picture
  // below.
  const bool outside = last.Left >= picture.Width || last.Top >= picture.Height || last.Left < 0 || last.Top < 0;
  if (!marqueeShown || last.Empty() || outside || shift) return {0, 0, picture.Width, picture.Height};
  last.Right = std::min(last.Right, picture.Width);
  last.Bottom = std::min(last.Bottom, picture.Height);
  return last;
}

}  // namespace kelvra
