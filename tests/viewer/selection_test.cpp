#include "viewer/selection.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(SelectionTest, ScreenAndPictureCoordinates) {
  struct Case {
    const char* name;
    TSelectionView view;
    TSelection marquee, picture, backOnScreen;
  };
  const Case cases[] = {
      // Fit: 1000 x 750 shown in 500 x 375. Right and Bottom get +1 before rounding,
      // then are limited to the picture.
      {"fit half", {true, {500, 375}, {1000, 750}, 100}, {10, 20, 110, 220}, {20, 40, 221, 441}, {10, 20, 110, 220}},
      {"fit to the edge", {true, {500, 375}, {1000, 750}, 100}, {0, 0, 500, 375}, {0, 0, 1000, 750}, {0, 0, 500, 375}},
      // Drawn from the bottom right: normalised first.
      {"fit reversed", {true, {500, 375}, {1000, 750}, 100}, {110, 220, 10, 20}, {20, 40, 221, 441}, {10, 20, 110, 220}},
      // Ties go to the even neighbour: 3 x 100 / 200 = 1.5 -> 2, 5 x 100 / 200 = 2.5 -> 2.
      {"zoom 200 ties", {false, {2000, 1500}, {1000, 750}, 200}, {3, 5, 9, 11}, {2, 2, 4, 6}, {4, 4, 8, 12}},
      {"zoom 300", {false, {3000, 2250}, {1000, 750}, 300}, {300, 600, 3000, 2400}, {100, 200, 1000, 750},
       {300, 600, 3000, 2250}},
      {"zoom 25", {false, {250, 188}, {1000, 750}, 25}, {10, 10, 50, 60}, {40, 40, 200, 240}, {10, 10, 50, 60}},
  };
  for (const Case& c : cases) {
    const TSelection p = GetAdjustedSelection(c.marquee, c.view);
    EXPECT_EQ(p, c.picture) << c.name << ": " << p.Left << "," << p.Top << "," << p.Right << "," << p.Bottom;
    const TSelection s = DisplaySelection(p, c.view);
    EXPECT_EQ(s, c.backOnScreen) << c.name << ": " << s.Left << "," << s.Top << "," << s.Right << "," << s.Bottom;
  }
}

TEST(SelectionTest, EmptyControlOrZoomDoesNotDivideByZero) {
  EXPECT_EQ(GetAdjustedSelection({1, 1, 9, 9}, {true, {0, 0}, {100, 100}, 100}), (TSelection{0, 0, 0, 0}));
  EXPECT_EQ(DisplaySelection({1, 1, 9, 9}, {true, {100, 100}, {0, 0}, 100}), (TSelection{0, 0, 0, 0}));
}

TEST(SelectionTest, DraggedPointsSnapToWholeMagnifiedPixels) {
  struct Case {
    TViewPoint in;
    int32_t zoom;
    int bits;
    TViewPoint out;
  };
  const Case cases[] = {
      {{301, 455}, 300, 24, {300, 453}},  // multiples of 3 at 300 %
      {{301, 455}, 150, 24, {301, 455}},  // below 200 % nothing snaps
      {{301, 455}, 100, 1, {296, 448}},   // 1-bit pictures: multiples of 8
      {{301, 455}, 100, 4, {296, 448}},   // below 8 bits: 8 as well
      {{-7, -20}, 300, 24, {0, 0}},       // negatives become 0
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SnapMarqueePoint(c.in, c.zoom, c.bits), c.out) << c.zoom << "% " << c.bits << " bits";
  }
  // At 300 % both corners of a dragged marquee end on multiples of 3.
  const TViewPoint a = SnapToZoomGrid({100, 200}, 300, 24), b = SnapMarqueePoint({250, 401}, 300, 24);
  for (int32_t v : {a.X, a.Y, b.X, b.Y}) EXPECT_EQ(v % 3, 0) << v;
}

TEST(SelectionTest, MouseUpDiscardsSmallAndPlacesWithCtrl) {
  const TSelectionView zoom100{false, {1000, 750}, {1000, 750}, 100};
  // 3 x 50 screen pixels: discarded.
  EXPECT_FALSE(MarqueeMouseUp({10, 10, 13, 60}, false, {}, {}, zoom100).Kept);
  EXPECT_FALSE(MarqueeMouseUp({10, 60, 60, 57}, false, {}, {}, zoom100).Kept);
  const TMarqueeDone plain = MarqueeMouseUp({60, 70, 10, 20}, false, {}, {}, zoom100);
  ASSERT_TRUE(plain.Kept);
  EXPECT_EQ(plain.Marquee, (TSelection{10, 20, 60, 70}));
  EXPECT_EQ(plain.Selection, (TSelection{10, 20, 60, 70}));
  EXPECT_FALSE(plain.Moved);

  // Ctrl keeps the previous size at the new start point.
  const TMarqueeDone moved = MarqueeMouseUp({400, 300, 405, 305}, true, {10, 20, 110, 70}, {10, 20, 110, 70}, zoom100);
  ASSERT_TRUE(moved.Kept);
  EXPECT_EQ(moved.Selection, (TSelection{400, 300, 500, 350}));
  EXPECT_EQ(moved.Marquee, (TSelection{400, 300, 500, 350}));
  EXPECT_FALSE(moved.Moved);

  // Near the right and bottom edges it keeps its size and ends at the picture's edge.
  const TMarqueeDone edge = MarqueeMouseUp({950, 740, 960, 748}, true, {10, 20, 110, 70}, {10, 20, 110, 70}, zoom100);
  ASSERT_TRUE(edge.Kept);
  EXPECT_EQ(edge.Selection, (TSelection{900, 700, 1000, 750}));
  EXPECT_TRUE(edge.Moved);
  EXPECT_EQ(edge.Marquee, (TSelection{900, 700, 1000, 750}));

  // In fit mode the picture rectangle keeps the previous selection's picture size.
  const TSelectionView fit{true, {500, 375}, {1000, 750}, 100};
  const TMarqueeDone half = MarqueeMouseUp({480, 10, 490, 20}, true, {0, 0, 50, 50}, {0, 0, 100, 100}, fit);
  EXPECT_EQ(half.Selection, (TSelection{900, 20, 1000, 120}));
  EXPECT_EQ(half.Marquee, (TSelection{450, 10, 500, 60}));
}

TEST(SelectionTest, MarqueeCommandStartsFromTheLastSelectionOrTheWholePicture) {
  const TViewSize picture{640, 480};
  const TSelection whole{0, 0, 640, 480};
  EXPECT_EQ(MarqueeCommandStart({10, 10, 100, 100}, true, false, picture), (TSelection{10, 10, 100, 100}));
  EXPECT_EQ(MarqueeCommandStart({100, 100, 10, 10}, true, false, picture), (TSelection{10, 10, 100, 100}));
  EXPECT_EQ(MarqueeCommandStart({600, 400, 900, 900}, true, false, picture), (TSelection{600, 400, 640, 480}));
  EXPECT_EQ(MarqueeCommandStart({10, 10, 100, 100}, false, false, picture), whole);
  EXPECT_EQ(MarqueeCommandStart({10, 10, 100, 100}, true, true, picture), whole);
  EXPECT_EQ(MarqueeCommandStart({10, 10, 10, 100}, true, false, picture), whole);
  EXPECT_EQ(MarqueeCommandStart({700, 10, 800, 100}, true, false, picture), whole);
}

}  // namespace
}  // namespace kelvra
