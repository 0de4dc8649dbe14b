#include <gtest/gtest.h>

#include "viewer/window_placement.h"

namespace kelvra {
namespace {

TEST(WindowPlacement, RestoredBounds) {
  struct Case { TWindowBounds saved; bool autoSize, autoCenter; TWindowBounds expected; };
  const Case cases[] = {
      {{100, 50, 900, 650}, false, false, {100, 50, 900, 650}},     // fits: as saved
      {{-200, 10, 600, 610}, false, false, {0, 10, 800, 610}},      // off-screen left keeps width
      {{1500, 900, 2300, 1500}, false, false, {1120, 480, 1920, 1080}},  // pulled back inside
      {{0, 0, 4000, 3000}, false, false, {0, 0, 1920, 1080}},      // limited to the screen
      {{10, 10, 50, 40}, false, false, {300, 200, 1260, 740}},     // too small: half screen here
      {{10, 10, 50, 40}, false, true, {480, 270, 1440, 810}},      // ... centred
      {{10, 10, 50, 40}, true, false, {300, 200, 1260, 740}},
  };
  for (const auto& c : cases) {
    const auto r = RestoreWindowBounds(c.saved, 1920, 1080, 300, 200, c.autoSize, c.autoCenter);
    EXPECT_EQ(r, c.expected) << c.saved.Left << "," << c.saved.Top << " " << c.saved.Right << "," << c.saved.Bottom;
  }
  // Half a screen that would stick out is shifted back when the window follows the picture.
  EXPECT_EQ(RestoreWindowBounds({0, 0, 40, 30}, 1920, 1080, 1500, 900, true, false),
            (TWindowBounds{960, 540, 1920, 1080}));
}

}  // namespace
}  // namespace kelvra
