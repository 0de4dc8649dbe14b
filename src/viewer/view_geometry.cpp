/*
 * Computes the viewer's picture sizes, scroll positions, zoom steps, window sizes and key commands
 * as functions over plain values. Only TFullScreen keeps state, and its Leave returns what the
 * first Enter saved. ApplyZoomView chains AutoZoomLayout, ScrollBoxLayout and ApplyZoomPosition on
 * one clamped zoom. The zoom tool goes from ZoomToolClick through ControlRectToPicture to
 * ZoomToRegion, which relies on RegionZoom and RegionGrid. The window sizes share
 * WindowSizeForContent, and a key is resolved by scanning kKeyTable in order and testing each row
 * with Meets.
 */
#include "viewer/view_geometry.h"

#include <algorithm>
#include <cstdlib>

#include "platform/numeric.h"

namespace kelvra {

namespace {

// Negative sizes from callers count as empty wherever a width or height could drop below zero.
int32_t NonNegative(int32_t v) { return std::max(v, 0); }

// Saturates instead of wrapping: a 64-bit 3000000000 becomes 2147483647, so products formed in
// int64 never turn negative when narrowed.
int32_t ToInt32(int64_t v) { return static_cast<int32_t>(Clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounds down to a multiple of grid (towards zero, as integer div does).
int32_t DownToGrid(int32_t v, int32_t grid) { return grid > 1 ? v - v % grid : v; }

// Whole magnification only: 250 gives 2 and 199 gives 1, so the grids below apply only from zoom
// 200 up.
int32_t ZoomFactor(int32_t zoom) { return zoom / 100; }

}  // namespace

TViewSize ScaleToFit(TViewSize picture, TViewSize box) {
  // Negative box sides count as 0, so a negative box gives 0 x 0 just like an empty one.
  const int32_t W = NonNegative(box.Width), H = NonNegative(box.Height);
  // Without area there is no aspect to keep, and doubling would never end.
  if (picture.Width <= 0 || picture.Height <= 0 || W == 0 || H == 0) return {};
  // Doubling both sides until the picture covers the box keeps their ratio exactly, so
  // every MulDiv below gives the same result on the original sides.
  const int32_t w = picture.Width, h = picture.Height;
  TViewSize r;
  // A landscape picture first takes the full box width, and any other picture the full height. For
  // example, 400 x 200 in a 300 x 300 box gives 300 x MulDiv(200, 300, 400) = 300 x 150.
  if (h < w) {
    r = {W, MulDiv(h, W, w)};
  } else {
    r = {MulDiv(w, H, h), H};
  }
  // The first choice can overflow the other side, so these passes rescale from the intermediate
  // size. For 400 x 300 into 200 x 100 the first step gives 200 x 150; since 150 > 100, the result
  // becomes MulDiv(200, 100, 150) = 133 x 100.
  if (r.Width > W) r = {W, MulDiv(r.Height, W, r.Width)};
  if (r.Height > H) r = {MulDiv(r.Width, H, r.Height), H};
  return r;
}

TViewRect CenterInArea(TViewSize size, TViewSize area) {
  // A side larger than the area is cut to the area and gets offset 0. For example, 100 x 50 in 300
  // x 200 gives 100, 75, 100, 50.
  const int32_t w = std::min(NonNegative(size.Width), NonNegative(area.Width));
  const int32_t h = std::min(NonNegative(size.Height), NonNegative(area.Height));
  return {(NonNegative(area.Width) - w) / 2, (NonNegative(area.Height) - h) / 2, w, h};
}

TViewRect ResizeImageRect(TViewSize picture, TViewSize area, bool upsampledFit, bool slideshow) {
  TViewSize size = ScaleToFit(picture, area);
  // Both sides must be strictly smaller. During a slideshow, a 100 x 80 picture in an 800 x 600
  // area stays 100 x 80 at 350, 260. With upsampledFit and no slideshow it is enlarged to 750 x
  // 600.
  if ((slideshow || !upsampledFit) && picture.Width < area.Width && picture.Height < area.Height)
    size = {NonNegative(picture.Width), NonNegative(picture.Height)};
  return CenterInArea(size, area);
}

TViewSize AutoZoomSize(TViewSize picture, int32_t zoom) {
  const auto side = [zoom](int32_t v) {
    // The zoom is clamped to 25..800 before use and the product is truncated: a side of 333 at
    // zoom 75 gives 249.75, then 249.
    return ToInt32(Trunc(static_cast<double>(NonNegative(v)) * ClampZoom(zoom) * 0.01));
  };
  return {side(picture.Width), side(picture.Height)};
}

TAutoZoomLayout AutoZoomLayout(TViewSize picture, int32_t zoom, bool fitMode, TViewSize area) {
  const TViewSize size = AutoZoomSize(picture, zoom);
  // Fit mode leaves Range at 0 x 0 because nothing scrolls. Otherwise the control sits at the
  // origin and the scroll range equals the zoomed size.
  if (fitMode) return {CenterInArea(size, area), {}};
  return {{0, 0, size.Width, size.Height}, size};
}

TScrollBoxLayout ScrollBoxLayout(TViewRect area, bool fitMode, TViewSize control, int32_t zoom,
                                 int32_t scrollBarWidth) {
  TScrollBoxLayout l;
  // Negative area sides become 0 before anything is derived from them, so Visible and the bar
  // tests never see a negative size.
  area.Width = NonNegative(area.Width);
  area.Height = NonNegative(area.Height);
  l.Box = area;
  l.Visible = {area.Width, area.Height};
  // Fit mode stops here with no bars and the arrow cursor; only zoom mode reaches the bar and grid
  // steps.
  if (fitMode) return l;

  l.ScrollBars = true;
  // Each bar depends only on its own direction: a control 1200 wide in a 1000-wide area shows the
  // horizontal bar even when it fits vertically.
  l.HorzBar = control.Width > area.Width;
  l.VertBar = control.Height > area.Height;
  l.HandScrollable = l.HorzBar || l.VertBar;
  if (l.HandScrollable) l.Cursor = TViewCursor::Hand;
  // The bars lie outside the area, so the picture uses all of it.
  if (l.VertBar) l.Box.Width += scrollBarWidth;
  if (l.HorzBar) l.Box.Height += scrollBarWidth;

  // ZoomFactor works on the clamped zoom, so a zoom of 1000 passed in trims to a grid of 8.
  const int32_t f = ZoomFactor(ClampZoom(zoom));
  if (f >= 2) {
    // Only whole magnified pixels are shown; the box keeps its right and bottom edges.
    const int32_t dx = l.Visible.Width % f, dy = l.Visible.Height % f;
    l.Visible.Width -= dx;
    l.Visible.Height -= dy;
    l.Box.Left += dx;
    l.Box.Width -= dx;
    l.Box.Top += dy;
    l.Box.Height -= dy;
  }
  return l;
}

TViewPoint ApplyZoomPosition(TViewPoint oldPosition, TViewSize oldRange, TViewSize newRange,
                             TViewSize visible, int32_t zoom) {
  // The grid applies only from zoom 200, the same threshold as the trimming in ScrollBoxLayout.
  const int32_t f = ZoomFactor(ClampZoom(zoom));
  const auto axis = [f](int32_t pos, int32_t oldRange, int32_t newRange, int32_t visible) {
    // MulDiv gives -1 for a zero range; an empty range has no position to keep.
    const int32_t percent = oldRange > 0 ? MulDiv(pos, 100, oldRange) : 0;
    // The position is carried as a whole percentage, so up to 1 % of the range can be lost.
    // Position 500 of range 2000 is 25 %, and a new range of 4000 gives 1000; at zoom 300 with 900
    // visible, the grid then gives 999.
    int32_t p = ToInt32(static_cast<int64_t>(percent) * newRange / 100);
    // When the new range is smaller than the visible part, newRange - visible is negative and the
    // result ends at 0 after NonNegative.
    if (f >= 2) p = DownToGrid(std::min(p, newRange - visible), f);
    return NonNegative(p);
  };
  return {axis(oldPosition.X, oldRange.Width, newRange.Width, visible.Width),
          axis(oldPosition.Y, oldRange.Height, newRange.Height, visible.Height)};
}

TZoomView ApplyZoomView(TViewSize picture, int32_t zoom, TViewPoint oldPosition, TViewSize oldRange,
                        TViewRect area, int32_t scrollBarWidth) {
  // Clamping once here gives the layout, the positions and the status text the same zoom. The
  // order of the calls matters: the zoomed size decides the bars, and the layout's Visible feeds
  // the position mapping.
  zoom = ClampZoom(zoom);
  TZoomView v;
  v.Zoomed = AutoZoomLayout(picture, zoom, false, {area.Width, area.Height});
  v.Layout = ScrollBoxLayout(area, false, {v.Zoomed.Control.Width, v.Zoomed.Control.Height}, zoom,
                             scrollBarWidth);
  v.Position = ApplyZoomPosition(oldPosition, oldRange, v.Zoomed.Range, v.Layout.Visible, zoom);
  v.StatusText = ZoomStatusText(false, zoom);
  return v;
}

std::string ZoomStatusText(bool fitMode, int32_t zoom) {
  return fitMode ? "Fit" : std::to_string(zoom) + "%";
}

int32_t ClampZoom(int32_t zoom) { return Clamp(zoom, kMinZoom, kMaxZoom); }

int32_t ZoomIn(int32_t zoom) {
  zoom = ClampZoom(zoom);
  // At 800 nothing changes, and from 776 up one step is cut back to 800, so 790 gives 800.
  return zoom < kMaxZoom ? ClampZoom(zoom + kZoomStep) : zoom;
}

int32_t ZoomOut(int32_t zoom) {
  zoom = ClampZoom(zoom);
  // 25 is the only clamped value below 26, so the lowest zoom stays. 30 gives 5, which the clamp
  // lifts to 25.
  return zoom >= 26 ? ClampZoom(zoom - kZoomStep) : zoom;
}

std::optional<int32_t> ZoomFromSlider(int32_t sliderValue, int32_t zoom) {
  const int32_t value = ClampZoom(sliderValue);
  // The slider value is clamped but the current zoom is compared as given, so slider 900 against
  // zoom 800 reports no change.
  if (value == zoom) return std::nullopt;
  return value;
}

// value - value % 25 truncates towards zero. 130 gives 125, 1010 gives 1000 and then 800, and
// anything below 25, negatives included, ends at 25.
int32_t ZoomToValue(int32_t value) { return ClampZoom(value - value % kZoomStep); }

TViewRect AvailableArea(const TViewChrome& c) {
  // A client of 800 x 600 with side 40, tool 30, history 20 and status 22 gives 40, 50, 760, 528.
  const int32_t top = c.ToolHeight + c.HistoryHeight;
  return {c.SideWidth, top, NonNegative(c.Client.Width - c.SideWidth),
          NonNegative(c.Client.Height - top - c.StatusHeight)};
}

TViewPoint ControlToPicture(TViewPoint point, TViewSize control, TViewSize picture) {
  const auto axis = [](int32_t p, int32_t control, int32_t picture) -> int32_t {
    // A control of zero or negative size maps every point to 0 rather than dividing by it.
    // Otherwise, a control 400 wide over a picture 1600 wide maps x = 101 to 404.
    if (control <= 0) return 0;
    return ToInt32(Round(static_cast<double>(picture) * p / control));
  };
  return {axis(point.X, control.Width, picture.Width), axis(point.Y, control.Height, picture.Height)};
}

TViewRect ControlRectToPicture(TViewRect rect, TViewSize control, TViewSize picture) {
  // A drag to the left or upwards gives a negative extent; moving the corner first turns Left 200,
  // Width -50 into Left 150, Width 50.
  if (rect.Width < 0) {
    rect.Left += rect.Width;
    rect.Width = -rect.Width;
  }
  if (rect.Height < 0) {
    rect.Top += rect.Height;
    rect.Height = -rect.Height;
  }
  const TViewPoint a = ControlToPicture({rect.Left, rect.Top}, control, picture);
  const TViewPoint b = ControlToPicture({rect.Left + rect.Width, rect.Top + rect.Height}, control, picture);
  // The size comes from the two mapped corners rather than from mapping the size alone, so each
  // corner is rounded on its own and the rectangle stays aligned with them.
  return {a.X, a.Y, b.X - a.X, b.Y - a.Y};
}

int32_t RegionZoom(TViewSize region, TViewSize picture, TViewSize area) {
  // The region is limited to the picture first, and the products are 64-bit so that w x zoom
  // cannot overflow.
  const int64_t w = Clamp(region.Width, 0, NonNegative(picture.Width));
  const int64_t h = Clamp(region.Height, 0, NonNegative(picture.Height));
  // A 400 x 300 region in an 800 x 600 area stops at 200, where 400 x 200 reaches 80000. An empty
  // region runs the loop to 800 whenever the area is larger than 0, and an empty area stops it at
  // 100.
  int32_t zoom = 100;
  // region x zoom / 100 < area, compared without the division.
  while (zoom < kMaxZoom && w * zoom < int64_t{100} * area.Width && h * zoom < int64_t{100} * area.Height)
    zoom += kZoomStep;
  return zoom;
}

int32_t RegionGrid(int32_t zoom, int bitsPerPixel) {
  // Pictures below 8 bits per pixel always use a grid of 8. Others use the zoom factor, at least
  // 1, so zoom 350 gives 3.
  return bitsPerPixel >= 8 ? std::max(ZoomFactor(zoom), 1) : 8;
}

bool RegionReusable(TViewRect r, TViewSize picture) {
  // The right and bottom edges are summed in 64 bits, so a large Left plus Width cannot wrap into
  // a value that passes.
  return r.Width > 0 && r.Height > 0 && r.Left >= 0 && r.Top >= 0 &&
         int64_t{r.Left} + r.Width <= picture.Width && int64_t{r.Top} + r.Height <= picture.Height;
}

TZoomTarget ZoomToRegion(TViewRect region, TViewSize picture, int bitsPerPixel, TViewSize area) {
  // Left and Top are clamped first so the width and height limits use the clamped corner. In a
  // 1000 x 800 picture, Left 900 with Width 300 keeps Width 100.
  region.Left = Clamp(region.Left, 0, NonNegative(picture.Width));
  region.Top = Clamp(region.Top, 0, NonNegative(picture.Height));
  region.Width = Clamp(region.Width, 0, picture.Width - region.Left);
  region.Height = Clamp(region.Height, 0, picture.Height - region.Top);
  TZoomTarget t;
  t.Zoom = RegionZoom({region.Width, region.Height}, picture, area);
  const int32_t grid = RegionGrid(t.Zoom, bitsPerPixel);
  // Left 101 at zoom 350 gives 353 (353.5 truncated); for 8 bits the grid is 3, so the scroll
  // becomes 351.
  t.Scroll = {DownToGrid(ToInt32(int64_t{region.Left} * t.Zoom / 100), grid),
              DownToGrid(ToInt32(int64_t{region.Top} * t.Zoom / 100), grid)};
  t.Region = region;
  t.ZoomedIn = true;
  return t;
}

// abs makes the drag direction irrelevant; exactly 16 pixels in either direction does not count.
bool MarqueeZooms(TViewRect m) { return std::abs(m.Width) > 16 && std::abs(m.Height) > 16; }

TZoomTarget ZoomToolClick(TViewPoint click, std::optional<TViewRect> marquee, TViewSize control,
                          TViewSize picture, int bitsPerPixel, TViewSize area) {
  // The marquee is in control coordinates and is mapped to picture coordinates before the zoom is
  // chosen.
  if (marquee && MarqueeZooms(*marquee))
    return ZoomToRegion(ControlRectToPicture(*marquee, control, picture), picture, bitsPerPixel, area);
  const TViewPoint p = ControlToPicture(click, control, picture);
  TZoomTarget t;
  t.Zoom = 100;
  // The clicked point is brought to the middle of the area at 100 %: point 700 in an 800-wide area
  // scrolls to 300, and near the left or top edge the scroll stops at 0. Region stays empty and
  // ZoomedIn stays false.
  t.Scroll = {NonNegative(p.X - area.Width / 2), NonNegative(p.Y - area.Height / 2)};
  return t;
}

TViewPoint SnapToZoomGrid(TViewPoint p, int32_t zoom, int bitsPerPixel) {
  const int32_t f = ZoomFactor(zoom);
  if (f >= 2) p = {DownToGrid(p.X, f), DownToGrid(p.Y, f)};
  // Both snaps can apply: at zoom 300, a 1-bit picture moves x = 29 to 27 and then to 24.
  if (bitsPerPixel == 1) p = {DownToGrid(p.X, 8), DownToGrid(p.Y, 8)};
  return p;
}

THandDrag HandDragMove(TViewPoint start, TViewPoint mouse, TViewPoint controlPos) {
  const auto axis = [](int32_t& start, int32_t mouse, int32_t pos) {
    // pos is the control's offset in the scroll box, and the drag adds the mouse movement to it.
    // With pos -100, start 50 and mouse 80, v is -70, which gives a scroll of 70.
    int32_t v = pos + (mouse - start);
    // A move that would push the control past its left or top edge stops at 0, and the start moves
    // to the mouse. Dragging back is then measured from the point where the edge was reached.
    if (v > 0) {
      start = mouse;
      v = 0;
    }
    return -v;
  };
  THandDrag d;
  d.Start = start;
  d.Scroll.Y = axis(d.Start.Y, mouse.Y, controlPos.Y);
  d.Scroll.X = axis(d.Start.X, mouse.X, controlPos.X);
  return d;
}

TViewSize AspectSize(TViewSize picture, int32_t aspectMode, bool aspectResize, int32_t customAspect,
                     TViewSize area) {
  TViewSize s = picture;
  // A picture without area comes back unchanged, whatever the mode.
  if (s.Width <= 0 || s.Height <= 0) return s;
  switch (aspectMode) {
    case amOneToOne:
      // 1:1 is resized only with aspectResize, and ScaleToFit then enlarges as well as shrinks.
      return aspectResize ? ScaleToFit(s, area) : s;
    case amFitWidth:
      // Fit width only shrinks, and only by width: 2000 x 1000 into an 800-wide area gives 800 x
      // 400, whatever the area's height.
      if (s.Width > area.Width && area.Width > 0)
        s = {area.Width, ToInt32(int64_t{area.Width} * s.Height / s.Width)};
      return s;
    case amTV:
      // The width is rebuilt from the height, so a 576-high picture becomes 768 wide.
      s.Width = ToInt32(int64_t{s.Height} * 4 / 3);
      break;
    case amWide:
      s.Width = ToInt32(int64_t{s.Height} * 16 / 9);
      break;
    case amCustom:
      // customAspect is in thousandths and is clamped to 300..3000 here; 1500 makes a 640-wide
      // picture 960 wide.
      s.Width = ToInt32(int64_t{Clamp(customAspect, 300, 3000)} * s.Width / 1000);
      break;
    default:
      return s;
  }
  // The reshaped size is only reduced to fit, never enlarged. The modes that returned above skip
  // this step.
  if (s.Width > area.Width || s.Height > area.Height) s = ScaleToFit(s, area);
  return s;
}

std::string AspectPromptText(int32_t aspectMode, bool aspectResize) {
  static constexpr const char* kDistortion =
      "\nThis fixes raw, fullscreen DVD image captures (landscape).\nNormal 1:1 images will be distorted; "
      "video is not modified.";
  std::string text = "All images will be ";
  switch (aspectMode) {
    case amTV:
      return text + "resized to 4:3 TV aspect." + kDistortion;
    case amWide:
      return text + "resized to 16:9 widescreen aspect." + kDistortion;
    case amFitWidth:
      return text + "resized to fit viewer window width only." + kDistortion;
    case amCustom:
      // Only the custom and default cases leave out the distortion note, and the default gives an
      // empty string without aspectResize.
      return text + "resized to fit viewer with custom aspect ratio.";
    default:
      return aspectResize ? text + "resized to fit viewer window." : std::string();
  }
}

TViewRect FullScreenBounds(TViewSize screen) { return {0, 0, screen.Width - 1, screen.Height - 1}; }

TViewRect TFullScreen::Enter(TViewRect current, TViewSize screen) {
  // The bounds are saved only on the first entry, so entering again while active cannot overwrite
  // them with the full-screen rectangle.
  if (!Active) Saved = current;
  Active = true;
  return FullScreenBounds(screen);
}

TViewRect TFullScreen::Leave() {
  Active = false;
  return Saved;
}

TFullScreenBars FullScreenBars(bool maxFullScreen, bool withMenus) {
  TFullScreenBars b;
  // Without maxFullScreen the defaults stand, and every bar except the status bar stays.
  if (maxFullScreen) {
    b.Menus = withMenus;
    b.ToolBar = b.PathBox = b.ImagingBar = false;
  }
  return b;
}

// A sample 75 wide gives 54 x 7 = 378, while one 60 wide gives 324, which is raised to 361.
int32_t MenuWidthFor(int32_t sampleTextWidth) { return std::max(54 * (sampleTextWidth / 10), 361); }

int32_t MinimumWindowWidth(int32_t menuWidth, int32_t pixelsPerInch, bool toolBarHiddenOrMerged,
                           std::span<const int32_t> toolButtonWidths) {
  // Scales from 96 pixels per inch, so a menu width of 378 at 144 ppi gives 567. Otherwise the
  // button widths are summed in 64 bits and saturated.
  if (toolBarHiddenOrMerged) return MulDiv(menuWidth, pixelsPerInch, 96);
  int64_t w = 16;
  for (int32_t b : toolButtonWidths) w += b;
  return ToInt32(w);
}

TViewSize WindowSizeForContent(TViewSize content, const TViewChrome& c, const TWindowLimits& limits,
                               bool applyMinimum) {
  // The sums are 64-bit and saturated so that large chrome values cannot wrap.
  int32_t w = ToInt32(int64_t{content.Width} + c.Frame.Width + c.SideWidth);
  int32_t h = ToInt32(int64_t{content.Height} + c.Frame.Height + c.ToolHeight + c.HistoryHeight + c.StatusHeight);
  // The screen cap comes before the minimums, so MinimumWidth and MenuWidth can still make the
  // window wider than the screen.
  w = std::min(w, limits.Screen.Width);
  h = std::min(h, limits.Screen.Height);
  if (applyMinimum) w = std::max(w, limits.MinimumWidth);
  if (c.MenuBar) w = std::max(w, limits.MenuWidth);
  return {w, h};
}

TViewSize AdjustWindowSize(TViewSize control, const TViewChrome& chrome, const TWindowLimits& limits,
                           bool fitMode, bool fullScreen) {
  // The minimum width applies only in zoom mode outside full screen, whereas FollowPictureSize
  // below applies it in fit mode too.
  return WindowSizeForContent(control, chrome, limits, !fitMode && !fullScreen);
}

TViewSize FollowPictureSize(TViewSize picture, const TViewChrome& chrome, const TWindowLimits& limits,
                            bool fullScreen) {
  return WindowSizeForContent(picture, chrome, limits, !fullScreen);
}

std::optional<TViewRect> SetWindowSizeRect(TViewPoint position, TViewSize size, TViewSize screen,
                                           bool autoSize, bool autoCenter, TWindowMode mode) {
  if (mode.Maximized || mode.Minimized || mode.Borderless) return std::nullopt;
  TViewRect r{position.X, position.Y, size.Width, size.Height};
  if (autoSize) {
    // autoSize pulls the window back so its right and bottom edges land on the screen. autoCenter
    // runs afterwards and replaces that position.
    r.Left = std::min(r.Left, screen.Width - size.Width);
    r.Top = std::min(r.Top, screen.Height - size.Height);
  }
  if (autoCenter) {
    r.Left = (screen.Width - size.Width) / 2;
    r.Top = (screen.Height - size.Height) / 2;
  }
  // A window larger than the screen gets a negative offset from either step, and that offset is
  // set to 0. With a screen 1024 wide and a window 1100 wide, Left becomes 0, so the left edge
  // stays visible while the right one overflows.
  r.Left = NonNegative(r.Left);
  r.Top = NonNegative(r.Top);
  return r;
}

// An "Extended Desktop" switch would leave the window where it is, but no record or
// dialog holds one, so the window always comes back.
TViewRect KeepOnScreen(TViewRect w, TViewSize screen) {
  // Uses the same rule as autoSize above: pull the window back by its overflow, but never past 0.
  w.Left = NonNegative(std::min(w.Left, screen.Width - w.Width));
  w.Top = NonNegative(std::min(w.Top, screen.Height - w.Height));
  return w;
}

TViewSize LargestViewport(const TViewChrome& c, TViewSize screen) {
  // WindowSizeForViewport below adds back the same chrome terms, so passing it this result gives
  // the screen size again whenever the screen is larger than the chrome.
  return {NonNegative(screen.Width - c.Frame.Width - c.SideWidth),
          NonNegative(screen.Height - c.Frame.Height - c.ToolHeight - c.HistoryHeight - c.StatusHeight)};
}

TViewSize WindowSizeForViewport(TViewSize viewport, const TViewChrome& c) {
  return {viewport.Width + c.Frame.Width + c.SideWidth,
          viewport.Height + c.Frame.Height + c.ToolHeight + c.HistoryHeight + c.StatusHeight};
}

namespace {

// Plain character keys are ignored while the bookmark edit has the focus, and during slideshows or
// media playback.
constexpr uint32_t kChar = knTyping | knNoShow;

// Ctrl+F, Ctrl+B, Ctrl+X and F1 are also menu shortcuts; the menu takes them first.
constexpr TKeyRow kKeyTable[] = {
    {vkEscape, false, TShiftRule::Any, knHistoryFocus, "HistoryRestore", 0},
    {vkEscape, false, TShiftRule::Any, knSlideshow, "StopSlideshow", 0},
    {vkEscape, false, TShiftRule::Any, knFullScreen, "mnuFullScrn", 0},
    {vkF1, false, TShiftRule::Any, knNone, "mnuHelpContents", 0},
    {'W', false, TShiftRule::Any, kChar, "mnuFullScrn", 0},
    {'W', true, TShiftRule::Any, kChar, "mnuFullScrn", 0},
    {vkSpace, false, TShiftRule::Any, kChar, "mnuAnalyze", 0},
    {vkLeft, false, TShiftRule::Any, knNone, "mnuPrevImage", 0},
    {vkRight, false, TShiftRule::Any, knNone, "mnuNextImage", 0},
    {'1', false, TShiftRule::Any, kChar, "Zoom", 100},
    {'2', false, TShiftRule::Any, kChar, "Zoom", 25},
    {'5', false, TShiftRule::Any, kChar, "Zoom", 50},
    {'7', false, TShiftRule::Any, kChar, "Zoom", 75},
    {'A', true, TShiftRule::Any, kChar, "ExploreSelectAll", 0},
    {'B', false, TShiftRule::Any, kChar, "mnuBookmarksView", 0},
    {'D', false, TShiftRule::Any, kChar | knBookmarks, "RecycleBookmark", 0},
    {'E', false, TShiftRule::Any, kChar, "mnuExplore", 0},
    {'F', false, TShiftRule::Any, kChar, "mnuFitWindow1", 0},
    {'G', false, TShiftRule::Any, kChar, "mnuViewGamma", 0},
    {'H', false, TShiftRule::Any, kChar, "mnuScaleJPEG", 0},
    {'M', false, TShiftRule::Any, kChar | knBookmarks, "mnuFMove", 0},
    {'Y', false, TShiftRule::Any, kChar | knBookmarks, "mnuFCopy", 0},
    {'R', false, TShiftRule::Any, kChar, "mnuBookmarksRun", 0},
    {'U', false, TShiftRule::Any, kChar | knBookmarks, "mnuBookmarkUnmark", 0},
    {vkMultiply, false, TShiftRule::Any, knTyping | knBookmarks, "mnuBookmarkUnmark", 0},
    {vkF6, true, TShiftRule::Off, knNone, "mnuPrevImage", 0},
    {vkF6, true, TShiftRule::On, knNone, "mnuNextImage", 0},
    {vkUp, false, TShiftRule::Any, knNoMenus, "mnuPrevImage", 0},
    {vkDown, false, TShiftRule::Any, knNoMenus, "mnuNextImage", 0},
    {vkAdd, false, TShiftRule::Any, knTyping | knZoomMode, "btnZoomUp", 0},
    {vkSubtract, false, TShiftRule::Any, knTyping | knZoomMode, "btnZoomDn", 0},
};

bool Meets(uint32_t needs, const TKeyState& s) {
  // Every set bit must be met; knNone passes in any state.
  if ((needs & knTyping) && s.HistoryFocused) return false;
  if ((needs & knNoShow) && (s.SlideshowRunning || s.MediaPlaying)) return false;
  if ((needs & knHistoryFocus) && !s.HistoryFocused) return false;
  if ((needs & knSlideshow) && !s.SlideshowRunning) return false;
  if ((needs & knFullScreen) && !s.FullScreen) return false;
  if ((needs & knBookmarks) && !s.HasBookmarks) return false;
  if ((needs & knZoomMode) && s.FitToWindow) return false;
  // The arrow rows with knNoMenus apply in full screen with hidden menus, or with the menu bar
  // switched off; in full screen with the menus shown they do not.
  if ((needs & knNoMenus) && !((s.FullScreen && s.MenusHidden) || !s.MenuBar)) return false;
  return true;
}

}  // namespace

std::span<const TKeyRow> ViewerKeyTable() { return kKeyTable; }

TKeyCommand ViewerKeyCommand(const TKeyInput& key, const TKeyState& state) {
  // Key combinations with Alt are left alone entirely.
  if (key.Alt) return {};
  for (const TKeyRow& row : kKeyTable) {
    // Ctrl must match exactly, while Shift only matters for rows with an Off or On rule.
    if (row.Key != key.Key || row.Ctrl != key.Ctrl) continue;
    if (row.Shift == TShiftRule::Off && key.Shift) continue;
    if (row.Shift == TShiftRule::On && !key.Shift) continue;
    // A row whose needs fail does not end the search, so later rows for the same key still get a
    // turn. Escape with a slideshow running in full screen, and the bookmark edit not focused,
    // gives StopSlideshow.
    if (Meets(row.Needs, state)) return {row.Command, row.Argument};
  }
  return {};
}

std::string FullScreenFileCaption(int32_t roomChars, bool untitled, TViewSize picture, const std::string& editText,
                                  const std::string& sizeText, int32_t index, int32_t count, bool fitMode) {
  // A 640 x 480 picture without a file gives "Untitled 640x480".
  if (untitled) return "Untitled " + std::to_string(picture.Width) + "x" + std::to_string(picture.Height);
  // 26 characters are kept back for the rest of the caption, so roomChars 37 leaves 11 and gives
  // only "...".
  const int64_t room = int64_t{roomChars} - 26;
  if (room <= 11) return "...";
  std::string text = editText;
  // Only a text that is too long loses its folder part, up to the last '/'. Lengths here are
  // counted in bytes, not characters.
  if (static_cast<int64_t>(text.size()) > room) {
    const size_t slash = text.find_last_of('/');
    if (slash != std::string::npos) text = text.substr(slash + 1);
  }
  if (static_cast<int64_t>(text.size()) > room) {
    // Keeps the last room bytes; the loop below can then keep fewer.
    size_t from = text.size() - static_cast<size_t>(room);
    // Never start inside a UTF-8 sequence.
    while (from < text.size() && (static_cast<unsigned char>(text[from]) & 0xC0) == 0x80) ++from;
    text = text.substr(from);
  }
  text += " " + sizeText;
  std::string caption;
  // index is zero-based, and " ..." always follows, with a leading space even without a count.
  // Index 2 of 10 with "cat.jpg", "640x480" and fit mode gives "3 of 10 ...cat.jpg 640x480 Fit",
  // while a single bookmark gives " ...cat.jpg 640x480 Fit".
  if (count >= 2) caption = std::to_string(index + 1) + " of " + std::to_string(count);
  caption += " ..." + text;
  if (fitMode) caption += " Fit";
  return caption;
}

}  // namespace kelvra
