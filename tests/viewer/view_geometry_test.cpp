#include "viewer/view_geometry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvra {
namespace {

TEST(ScaleToFitTest, FitsWithMulDivRounding) {
  struct Case {
    TViewSize picture, box, expected;
  };
  const Case cases[] = {
      // 1000 x 750 first, then scaled to height 700: MulDiv(1000, 700, 750) = 933.
      {{4000, 3000}, {1000, 700}, {933, 700}},
      // Smaller pictures grow: MulDiv(200, 1000, 300) = 666.67 -> 667.
      {{300, 200}, {1000, 700}, {1000, 667}},
      // Halves round away from zero: MulDiv(1, 10, 4) = 2.5 -> 3 (Round would give 2).
      {{4, 1}, {10, 10}, {10, 3}},
      {{1, 4}, {10, 10}, {3, 10}},
      // MulDiv(9, 10, 20) = 4.5 -> 5 (Round would give 4).
      {{20, 9}, {10, 10}, {10, 5}},
      // Square picture, portrait box: the height rule runs, then the width limit.
      {{500, 500}, {300, 800}, {300, 300}},
      // Tall picture: height first, width from it.
      {{1000, 3000}, {800, 600}, {200, 600}},
      {{640, 480}, {640, 480}, {640, 480}},
      // Extreme aspects stay within the box and do not overflow.
      {{1, 100000}, {100000, 100000}, {1, 100000}},
      {{2000000000, 1}, {1920, 1080}, {1920, 0}},
  };
  for (const Case& c : cases) {
    const TViewSize r = ScaleToFit(c.picture, c.box);
    EXPECT_EQ(r, c.expected) << c.picture.Width << "x" << c.picture.Height << " into " << c.box.Width << "x"
                             << c.box.Height << " gave " << r.Width << "x" << r.Height;
  }
}

TEST(ScaleToFitTest, ZeroOrNegativeSizesGiveNothing) {
  // Each of these would double for ever or divide by zero if fitted naively.
  const TViewSize pictures[] = {{0, 100}, {100, 0}, {0, 0}, {-5, 10}};
  for (const TViewSize& p : pictures) EXPECT_EQ(ScaleToFit(p, {1000, 700}), (TViewSize{0, 0}));
  EXPECT_EQ(ScaleToFit({4000, 3000}, {0, 700}), (TViewSize{0, 0}));
  EXPECT_EQ(ScaleToFit({4000, 3000}, {1000, 0}), (TViewSize{0, 0}));
  EXPECT_EQ(ResizeImageRect({0, 300}, {1000, 700}, true, false), (TViewRect{500, 350, 0, 0}));
  EXPECT_EQ(AspectSize({720, 0}, amTV, false, 1000, {1000, 700}), (TViewSize{720, 0}));
}

TEST(ResizeImageTest, UpsampledFitDecidesForSmallPictures) {
  struct Case {
    TViewSize picture;
    bool upsampling, slideshow;
    TViewRect expected;
  };
  const TViewSize area{1000, 700};
  const Case cases[] = {
      {{300, 200}, false, false, {350, 250, 300, 200}},
      {{300, 200}, true, false, {0, 16, 1000, 667}},
      // A slideshow keeps small pictures at their size even with upsampling.
      {{300, 200}, true, true, {350, 250, 300, 200}},
      // Smaller in one direction only: fitted either way.
      {{1200, 200}, false, false, {0, 266, 1000, 167}},
      {{4000, 3000}, false, false, {33, 0, 933, 700}},
      // Exactly the area's width is not smaller than it.
      {{1000, 500}, false, false, {0, 100, 1000, 500}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResizeImageRect(c.picture, area, c.upsampling, c.slideshow), c.expected)
        << c.picture.Width << "x" << c.picture.Height << " up " << c.upsampling << " show " << c.slideshow;
}

TEST(AutoZoomTest, TruncatesAndPlacesByMode) {
  EXPECT_EQ(AutoZoomSize({333, 101}, 75), (TViewSize{249, 75}));   // 249.75, 75.75
  EXPECT_EQ(AutoZoomSize({333, 101}, 125), (TViewSize{416, 126}));  // 416.25, 126.25
  EXPECT_EQ(AutoZoomSize({6000, 4000}, 800), (TViewSize{48000, 32000}));
  EXPECT_EQ(AutoZoomSize({7, 3}, 25), (TViewSize{1, 0}));
  // The zoom is held within 25..800 whatever it is given.
  EXPECT_EQ(AutoZoomSize({100, 100}, 5000), (TViewSize{800, 800}));
  EXPECT_EQ(AutoZoomSize({100, 100}, 0), (TViewSize{25, 25}));

  const TAutoZoomLayout zoom = AutoZoomLayout({400, 300}, 300, false, {1000, 700});
  EXPECT_EQ(zoom.Control, (TViewRect{0, 0, 1200, 900}));
  EXPECT_EQ(zoom.Range, (TViewSize{1200, 900}));
  const TAutoZoomLayout fit = AutoZoomLayout({400, 300}, 150, true, {1000, 700});
  EXPECT_EQ(fit.Control, (TViewRect{200, 125, 600, 450}));
  EXPECT_EQ(fit.Range, (TViewSize{0, 0}));
}

TEST(ScrollBoxLayoutTest, BarsOutsideTheAreaAndTrimmedToWholePixels) {
  const TViewRect area{40, 60, 1000, 700};
  const TScrollBoxLayout fit = ScrollBoxLayout(area, true, {2000, 2000}, 100, 17);
  EXPECT_EQ(fit.Box, area);
  EXPECT_FALSE(fit.ScrollBars);
  EXPECT_FALSE(fit.HandScrollable);
  EXPECT_EQ(fit.Cursor, TViewCursor::Arrow);

  // Taller only: wider by the bar, which lies beyond the area's right edge.
  const TScrollBoxLayout tall = ScrollBoxLayout(area, false, {800, 900}, 100, 17);
  EXPECT_EQ(tall.Box, (TViewRect{40, 60, 1017, 700}));
  EXPECT_EQ(tall.Visible, (TViewSize{1000, 700}));
  EXPECT_TRUE(tall.VertBar);
  EXPECT_FALSE(tall.HorzBar);
  EXPECT_TRUE(tall.HandScrollable);
  EXPECT_EQ(tall.Cursor, TViewCursor::Hand);

  const TScrollBoxLayout small = ScrollBoxLayout(area, false, {800, 600}, 100, 17);
  EXPECT_EQ(small.Box, area);
  EXPECT_TRUE(small.ScrollBars);
  EXPECT_FALSE(small.HandScrollable);
  EXPECT_EQ(small.Cursor, TViewCursor::Arrow);

  // 300 %: 1000 mod 3 = 1 and 700 mod 3 = 1 come off the left and top.
  const TScrollBoxLayout z3 = ScrollBoxLayout(area, false, {3000, 3000}, 300, 17);
  EXPECT_EQ(z3.Visible, (TViewSize{999, 699}));
  EXPECT_EQ(z3.Box, (TViewRect{41, 61, 1016, 716}));
  // 250 % is a factor of 2.
  const TScrollBoxLayout z2 = ScrollBoxLayout({0, 0, 1001, 701}, false, {3000, 3000}, 250, 17);
  EXPECT_EQ(z2.Visible, (TViewSize{1000, 700}));
  // Below 200 % nothing is trimmed.
  EXPECT_EQ(ScrollBoxLayout({0, 0, 1001, 701}, false, {3000, 3000}, 175, 17).Visible, (TViewSize{1001, 701}));
}

TEST(ApplyZoomTest, ThreeHundredPercentKeepsPixelsAligned) {
  // 1000 x 800 picture shown at 100 % scrolled to the middle, then 300 %.
  const TViewRect area{0, 0, 1000, 700};
  const TZoomView v = ApplyZoomView({1000, 800}, 300, {250, 153}, {1000, 800}, area, 17);
  EXPECT_EQ(v.Zoomed.Range, (TViewSize{3000, 2400}));
  EXPECT_EQ(v.Layout.Visible.Width % 3, 0);
  EXPECT_EQ(v.Layout.Visible.Height % 3, 0);
  // 25 % of 3000 = 750; 19 % of 2400 = 456: both multiples of 3.
  EXPECT_EQ(v.Position, (TViewPoint{750, 456}));
  EXPECT_EQ(v.StatusText, "300%");

  // Percentages that land off the grid are rounded down onto it, and the end of the
  // range is the last place where the visible part still fits.
  // 34 % of 3100 = 1054 -> 1053.
  EXPECT_EQ(ApplyZoomPosition({337, 0}, {1000, 800}, {3100, 2401}, {999, 699}, 300), (TViewPoint{1053, 0}));
  EXPECT_EQ(ApplyZoomPosition({1000, 800}, {1000, 800}, {3000, 2400}, {999, 699}, 300),
            (TViewPoint{2001, 1701}));
  for (int32_t x : {0, 1, 17, 333, 999}) {
    const TViewPoint p = ApplyZoomPosition({x, x}, {1000, 1000}, {3000, 3000}, {999, 699}, 300);
    EXPECT_EQ(p.X % 3, 0) << x;
    EXPECT_EQ(p.Y % 3, 0) << x;
  }
}

TEST(ApplyZoomTest, EmptyRangesAndSmallPicturesStayAtZero) {
  // A zero range must not reach MulDiv (which gives -1 there).
  EXPECT_EQ(ApplyZoomPosition({10, 10}, {0, 0}, {3000, 2400}, {999, 699}, 300), (TViewPoint{0, 0}));
  // A picture smaller than the visible area: range - visible is negative, clamped to 0.
  EXPECT_EQ(ApplyZoomPosition({50, 50}, {100, 100}, {600, 300}, {999, 699}, 300), (TViewPoint{0, 0}));
  EXPECT_EQ(ApplyZoomPosition({-20, 5}, {100, 100}, {100, 100}, {50, 50}, 100), (TViewPoint{0, 5}));
}

TEST(ZoomStepTest, StaysWithinLimits) {
  struct Case {
    int32_t zoom, in, out;
  };
  const Case cases[] = {
      {100, 125, 75}, {800, 800, 775}, {25, 50, 25}, {26, 51, 25},
      // The slider can leave values off the 25 grid; the steps still stop at the ends.
      {790, 800, 765}, {30, 55, 25},
      // Out-of-range input is brought back first.
      {5000, 800, 775}, {-3, 50, 25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomIn(c.zoom), c.in) << c.zoom;
    EXPECT_EQ(ZoomOut(c.zoom), c.out) << c.zoom;
  }
  EXPECT_EQ(ZoomFromSlider(300, 100), 300);
  EXPECT_EQ(ZoomFromSlider(100, 100), std::nullopt);
  EXPECT_EQ(ZoomFromSlider(900, 100), 800);
  EXPECT_EQ(ZoomFromSlider(10, 100), 25);
  EXPECT_EQ(ZoomToValue(149), 125);
  EXPECT_EQ(ZoomToValue(150), 150);
  EXPECT_EQ(ZoomToValue(799), 775);
  EXPECT_EQ(ZoomToValue(24), 25);
  EXPECT_EQ(ZoomToValue(801), 800);
  EXPECT_EQ(ZoomStatusText(true, 300), "Fit");
}

TEST(AvailableAreaTest, SubtractsVisibleBars) {
  TViewChrome c;
  c.Client = {1200, 900};
  c.SideWidth = 40;
  c.ToolHeight = 52;
  c.HistoryHeight = 28;
  c.StatusHeight = 20;
  EXPECT_EQ(AvailableArea(c), (TViewRect{40, 80, 1160, 800}));
  c.SideWidth = c.ToolHeight = 0;
  EXPECT_EQ(AvailableArea(c), (TViewRect{0, 28, 1200, 852}));
  c.Client = {10, 10};
  EXPECT_EQ(AvailableArea(c), (TViewRect{0, 28, 10, 0}));
}

TEST(RegionZoomTest, FirstStepThatFillsTheArea) {
  struct Case {
    TViewSize region;
    int32_t expected;
  };
  const TViewSize picture{4000, 3000}, area{1000, 700};
  const Case cases[] = {
      // 400 x 200: 1000 / 400 = 2.5 -> 250 reaches the width.
      {{400, 200}, 250},
      // 300 x 350: 350 x 200 % = 700 reaches the height first.
      {{300, 350}, 200},
      // 401 x 200: 401 x 250 % = 1002.5 already reaches 1000.
      {{401, 200}, 250},
      // 399 x 10: 399 x 250 % = 997.5 is still short; 275 reaches it.
      {{399, 10}, 275},
      // Already as large as the area: stays at 100.
      {{2000, 100}, 100},
      // Tiny regions stop at 800.
      {{20, 20}, 800},
      {{0, 0}, 800},
      // Limited to the picture: 9000 wide counts as 4000.
      {{9000, 10}, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(RegionZoom(c.region, picture, area), c.expected) << c.region.Width << "x" << c.region.Height;
  // A small picture limits a large region: 91 x 775 % reaches 700 first.
  EXPECT_EQ(RegionZoom({500, 500}, {120, 91}, area), 775);
}

TEST(ZoomToolTest, MarqueeZoomsToItsRegionOnTheGrid) {
  // 4000 x 3000 picture fitted as 1000 x 750: each screen pixel is 4 picture pixels.
  const TViewSize control{1000, 750}, picture{4000, 3000}, area{1000, 750};
  const TZoomTarget t = ZoomToolClick({0, 0}, TViewRect{101, 50, 100, 60}, control, picture, 24, area);
  EXPECT_EQ(t.Region, (TViewRect{404, 200, 400, 240}));
  EXPECT_EQ(t.Zoom, 250);  // 400 x 250 % = 1000
  // 404 x 2.5 = 1010 and 200 x 2.5 = 500, down to multiples of 2.
  EXPECT_EQ(t.Scroll, (TViewPoint{1010, 500}));
  EXPECT_TRUE(t.ZoomedIn);

  // 1-bit pictures scroll on a grid of 8.
  const TZoomTarget mono = ZoomToolClick({0, 0}, TViewRect{101, 50, 100, 60}, control, picture, 1, area);
  EXPECT_EQ(mono.Scroll, (TViewPoint{1008, 496}));

  // A marquee dragged up-left counts like one dragged down-right.
  EXPECT_EQ(ZoomToolClick({0, 0}, TViewRect{201, 110, -100, -60}, control, picture, 24, area).Region,
            t.Region);

  // 16 x 16 and smaller is a plain click: 100 % with the point centred.
  const TZoomTarget click = ZoomToolClick({300, 200}, TViewRect{300, 200, 16, 40}, control, picture, 24, area);
  EXPECT_EQ(click.Zoom, 100);
  EXPECT_EQ(click.Scroll, (TViewPoint{1200 - 500, 800 - 375}));
  EXPECT_FALSE(click.ZoomedIn);
  // Near the corner the position stops at 0.
  EXPECT_EQ(ZoomToolClick({10, 10}, std::nullopt, control, picture, 24, area).Scroll, (TViewPoint{0, 0}));
}

TEST(ZoomToolTest, ClickMappingRoundsHalvesToEvenAndSurvivesEmptyControl) {
  // 3 x 5 / 2 = 7.5 -> 8; 3 x 3 / 2 = 4.5 -> 4.
  EXPECT_EQ(ControlToPicture({5, 3}, {2, 2}, {3, 3}), (TViewPoint{8, 4}));
  EXPECT_EQ(ControlToPicture({5, 3}, {0, 0}, {3, 3}), (TViewPoint{0, 0}));
  EXPECT_TRUE(RegionReusable({10, 10, 20, 20}, {30, 30}));
  EXPECT_FALSE(RegionReusable({10, 10, 21, 20}, {30, 30}));
  EXPECT_FALSE(RegionReusable({10, 10, 0, 20}, {30, 30}));
  EXPECT_FALSE(RegionReusable({-1, 10, 5, 5}, {30, 30}));
}

TEST(HandToolTest, SnapAndDrag) {
  EXPECT_EQ(SnapToZoomGrid({17, 23}, 300, 24), (TViewPoint{15, 21}));
  EXPECT_EQ(SnapToZoomGrid({17, 23}, 150, 24), (TViewPoint{17, 23}));
  EXPECT_EQ(SnapToZoomGrid({17, 23}, 100, 1), (TViewPoint{16, 16}));

  // Control at -100,-50; dragging left by 30 and up by 20 scrolls further.
  THandDrag d = HandDragMove({200, 200}, {170, 180}, {-100, -50});
  EXPECT_EQ(d.Scroll, (TViewPoint{130, 70}));
  EXPECT_EQ(d.Start, (TViewPoint{200, 200}));
  // Dragging right past the left edge stops at 0 and moves the start point.
  d = HandDragMove({200, 200}, {350, 210}, {-100, -50});
  EXPECT_EQ(d.Scroll, (TViewPoint{0, 40}));
  EXPECT_EQ(d.Start, (TViewPoint{350, 200}));
}

TEST(AspectTest, ModesResizeThenFit) {
  struct Case {
    int32_t mode;
    bool resize;
    TViewSize picture, area, expected;
  };
  const Case cases[] = {
      // Custom 1334: 720 x 1334 / 1000 = 960.48 -> 960, then no fitting needed.
      {amCustom, true, {720, 480}, {1000, 700}, {960, 480}},
      // ... and fitted when it no longer fits.
      {amCustom, true, {720, 480}, {800, 700}, {800, 400}},
      {amTV, true, {720, 480}, {1000, 700}, {640, 480}},
      {amWide, true, {720, 480}, {1000, 700}, {853, 480}},
      {amWide, true, {720, 576}, {800, 700}, {800, 450}},
      {amOneToOne, false, {4000, 3000}, {1000, 700}, {4000, 3000}},
      {amOneToOne, true, {4000, 3000}, {1000, 700}, {933, 700}},
      // Fit width leaves the height alone when only the width is too large.
      {amFitWidth, true, {2000, 3000}, {1000, 700}, {1000, 1500}},
      {amFitWidth, true, {800, 3000}, {1000, 700}, {800, 3000}},
  };
  for (const Case& c : cases) {
    const int32_t custom = c.mode == amCustom ? 1334 : 1000;
    EXPECT_EQ(AspectSize(c.picture, c.mode, c.resize, custom, c.area), c.expected) << "mode " << c.mode;
  }
}

TEST(AspectTest, PromptTexts) {
  EXPECT_EQ(AspectPromptText(amTV, true),
            "All images will be resized to 4:3 TV aspect.\nThis fixes raw, fullscreen DVD image captures "
            "(landscape).\nNormal 1:1 images will be distorted; video is not modified.");
  EXPECT_EQ(AspectPromptText(amOneToOne, true), "All images will be resized to fit viewer window.");
  EXPECT_EQ(AspectPromptText(amCustom, true), "All images will be resized to fit viewer with custom aspect ratio.");
  EXPECT_EQ(AspectPromptText(amFitWidth, true).substr(0, 60),
            "All images will be resized to fit viewer window width only.\n");
}

TEST(WindowTest, FullScreenIsOnePixelShort) {
  EXPECT_EQ(FullScreenBounds({1920, 1080}), (TViewRect{0, 0, 1919, 1079}));
  TFullScreen full;
  EXPECT_STREQ(full.Caption(), "Full screen");
  EXPECT_EQ(full.Enter({100, 50, 800, 600}, {1920, 1080}), (TViewRect{0, 0, 1919, 1079}));
  EXPECT_STREQ(full.Caption(), "Normal window");
  // Entering twice must not remember the full-screen bounds as the normal ones.
  full.Enter({0, 0, 1919, 1079}, {1920, 1080});
  EXPECT_EQ(full.Leave(), (TViewRect{100, 50, 800, 600}));
  EXPECT_FALSE(full.Active);
  EXPECT_EQ(FullScreenBars(false, false), (TFullScreenBars{true, true, true, true, false}));
  EXPECT_EQ(FullScreenBars(true, false), (TFullScreenBars{false, false, false, false, false}));
  EXPECT_EQ(FullScreenBars(true, true), (TFullScreenBars{true, false, false, false, false}));
}

TEST(WindowTest, AdjustAndFollowSizes) {
  EXPECT_EQ(MenuWidthFor(95), 486);  // 54 x 9
  EXPECT_EQ(MenuWidthFor(60), 361);
  EXPECT_EQ(MinimumWindowWidth(486, 144, true, {}), 729);
  const int32_t buttons[] = {40, 40, 52};
  EXPECT_EQ(MinimumWindowWidth(486, 96, false, buttons), 148);

  TViewChrome c;
  c.Frame = {10, 50};
  c.SideWidth = 40;
  c.ToolHeight = 52;
  c.HistoryHeight = 28;
  c.StatusHeight = 20;
  const TWindowLimits limits{{1920, 1080}, 600, 486};
  EXPECT_EQ(AdjustWindowSize({800, 600}, c, limits, false, false), (TViewSize{850, 750}));
  // A small picture: the minimum window width outside fit mode, MenuWidth with the menu bar.
  EXPECT_EQ(AdjustWindowSize({100, 100}, c, limits, false, false), (TViewSize{600, 250}));
  EXPECT_EQ(AdjustWindowSize({100, 100}, c, limits, true, false), (TViewSize{486, 250}));
  c.MenuBar = false;
  EXPECT_EQ(AdjustWindowSize({100, 100}, c, limits, true, false), (TViewSize{150, 250}));
  EXPECT_EQ(FollowPictureSize({100, 100}, c, limits, false), (TViewSize{600, 250}));
  EXPECT_EQ(FollowPictureSize({100, 100}, c, limits, true), (TViewSize{150, 250}));
  // Limited to the screen.
  EXPECT_EQ(FollowPictureSize({6000, 4000}, c, limits, false), (TViewSize{1920, 1080}));

  EXPECT_EQ(LargestViewport(c, {1920, 1080}), (TViewSize{1870, 930}));
  EXPECT_EQ(WindowSizeForViewport({640, 480}, c), (TViewSize{690, 630}));
}

TEST(WindowTest, SetWindowSizeAndKeepOnScreen) {
  const TViewSize screen{1920, 1080};
  EXPECT_EQ(SetWindowSizeRect({1500, 900}, {800, 600}, screen, false, false, {}),
            (TViewRect{1500, 900, 800, 600}));
  EXPECT_EQ(SetWindowSizeRect({1500, 900}, {800, 600}, screen, true, false, {}),
            (TViewRect{1120, 480, 800, 600}));
  EXPECT_EQ(SetWindowSizeRect({1500, 900}, {800, 600}, screen, true, true, {}), (TViewRect{560, 240, 800, 600}));
  EXPECT_EQ(SetWindowSizeRect({10, 10}, {2500, 1200}, screen, true, false, {}), (TViewRect{0, 0, 2500, 1200}));
  EXPECT_EQ(SetWindowSizeRect({10, 10}, {800, 600}, screen, true, false, {true, false, false}), std::nullopt);
  EXPECT_EQ(SetWindowSizeRect({10, 10}, {800, 600}, screen, true, false, {false, false, true}), std::nullopt);

  EXPECT_EQ(KeepOnScreen({1500, -20, 800, 600}, screen), (TViewRect{1120, 0, 800, 600}));
  EXPECT_EQ(KeepOnScreen({100, 100, 800, 600}, screen), (TViewRect{100, 100, 800, 600}));
}

TEST(KeyTableTest, KeysByStateAndModifiers) {
  TKeyState normal;
  normal.HasBookmarks = true;
  normal.FitToWindow = false;
  struct Case {
    TKeyInput key;
    TKeyState state;
    TKeyCommand expected;
  };
  TKeyState editing = normal;
  editing.HistoryFocused = true;
  TKeyState show = normal;
  show.SlideshowRunning = true;
  TKeyState full = normal;
  full.FullScreen = true;
  full.MenusHidden = true;
  TKeyState fit = normal;
  fit.FitToWindow = true;
  TKeyState empty = normal;
  empty.HasBookmarks = false;

  const Case cases[] = {
      {{'1'}, normal, {"Zoom", 100}},
      {{'2'}, normal, {"Zoom", 25}},
      {{'5'}, normal, {"Zoom", 50}},
      {{'7'}, normal, {"Zoom", 75}},
      {{'3'}, normal, {}},
      {{'W'}, normal, {"mnuFullScrn", 0}},
      {{'W', false, true}, normal, {"mnuFullScrn", 0}},
      {{'F'}, normal, {"mnuFitWindow1", 0}},
      {{'D'}, normal, {"RecycleBookmark", 0}},
      {{'D'}, empty, {}},
      {{'M'}, empty, {}},
      {{'R'}, empty, {"mnuBookmarksRun", 0}},
      {{'A', false, true}, normal, {"ExploreSelectAll", 0}},
      {{'A'}, normal, {}},
      // Letters need no Ctrl: Ctrl+D is another command's shortcut.
      {{'D', false, true}, normal, {}},
      // Nothing with Alt.
      {{'W', false, false, true}, normal, {}},
      {{vkLeft, false, false, true}, normal, {}},
      // Letters wait while the bookmark edit has the focus or a show runs.
      {{'F'}, editing, {}},
      {{'F'}, show, {}},
      {{vkSpace}, show, {}},
      {{vkSpace}, normal, {"mnuAnalyze", 0}},
      // Esc: the edit first, then the slideshow, then full screen.
      {{vkEscape}, editing, {"HistoryRestore", 0}},
      {{vkEscape}, show, {"StopSlideshow", 0}},
      {{vkEscape}, full, {"mnuFullScrn", 0}},
      {{vkEscape}, normal, {}},
      {{vkLeft}, show, {"mnuPrevImage", 0}},
      {{vkRight}, normal, {"mnuNextImage", 0}},
      {{vkF6, false, true}, normal, {"mnuPrevImage", 0}},
      {{vkF6, true, true}, normal, {"mnuNextImage", 0}},
      {{vkF6}, normal, {}},
      // Up and Down only without menus.
      {{vkUp}, normal, {}},
      {{vkUp}, full, {"mnuPrevImage", 0}},
      {{vkDown}, full, {"mnuNextImage", 0}},
      {{vkAdd}, normal, {"btnZoomUp", 0}},
      {{vkSubtract}, normal, {"btnZoomDn", 0}},
      {{vkAdd}, fit, {}},
      {{vkMultiply}, normal, {"mnuBookmarkUnmark", 0}},
      {{vkMultiply}, empty, {}},
      {{vkF1}, normal, {"mnuHelpContents", 0}},
  };
  for (const Case& c : cases) {
    const TKeyCommand got = ViewerKeyCommand(c.key, c.state);
    EXPECT_EQ(got, c.expected) << "key " << c.key.Key << " shift " << c.key.Shift << " ctrl " << c.key.Ctrl
                               << " gave " << std::string(got.Name);
  }
  TKeyState noMenuBar = normal;
  noMenuBar.MenuBar = false;
  EXPECT_EQ(ViewerKeyCommand({vkDown}, noMenuBar).Name, "mnuNextImage");
}

}  // namespace
}  // namespace kelvra

namespace kelvra {
namespace {

TEST(FullScreenFileCaptionTest, ShortensToTheRoom) {
  struct Case {
    int32_t room;
    bool untitled;
    std::string edit;
    int32_t index, count;
    bool fit;
    std::string expected;
  };
  const std::string size = "640x480(24)";
  const Case cases[] = {
      {200, true, "", 0, 0, true, "Untitled 640x480"},
      {37, false, "/a/b.jpg", 0, 1, false, "..."},  // 11 left after 26
      {38, false, "/a/b.jpg", 0, 1, false, " .../a/b.jpg 640x480(24)"},
      {200, false, "/Photos/Trip/IMG_1.JPG", 2, 5, true, "3 of 5 .../Photos/Trip/IMG_1.JPG 640x480(24) Fit"},
      // Too long: the file name alone; still too long: its last characters.
      {26 + 12, false, "/very/long/folder/name/IMG_1.JPG", 0, 2, false, "1 of 2 ...IMG_1.JPG 640x480(24)"},
      {26 + 14, false, "/x/a_rather_long_name.jpg", 0, 1, false, " ..._long_name.jpg 640x480(24)"},
      // Cut where a two-byte character starts: the half character is dropped.
      {26 + 14, false, "/x/\xC3\xA9t\xC3\xA9_in_paris.jpg", 0, 1, false, " ..._in_paris.jpg 640x480(24)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FullScreenFileCaption(c.room, c.untitled, {640, 480}, c.edit, size, c.index, c.count, c.fit), c.expected)
        << c.edit << " room " << c.room;
  }
}

}  // namespace
}  // namespace kelvra
