#include "viewer/window_placement.h"

#include <algorithm>

namespace kelvra {

TWindowBounds RestoreWindowBounds(const TWindowBounds& saved, int screenWidth, int screenHeight,
                                  int currentLeft, int currentTop, bool autoSize, bool autoCenter) {
  // The size comes from the saved bounds as they are, so a window saved
  // partly off-screen keeps its width when it is pulled back.
  int left = std::max(saved.Left, 0);
  int top = std::max(saved.Top, 0);
  int width = std::min(saved.Right - saved.Left, screenWidth);
  int height = std::min(saved.Bottom - saved.Top, screenHeight);
  if (width < 64 || height < 64) {
    width = screenWidth / 2;
    height = screenHeight / 2;
    left = currentLeft;
    top = currentTop;
    if (autoSize) {
      left = std::min(left, screenWidth - width);
      top = std::min(top, screenHeight - height);
    }
    if (autoCenter) {
      left = (screenWidth - width) / 2;
      top = (screenHeight - height) / 2;
    }
  } else {
    left = std::min(left, screenWidth - width);
    top = std::min(top, screenHeight - height);
  }
  left = std::max(left, 0);
  top = std::max(top, 0);
  return {left, top, left + width, top + height};
}

}  // namespace kelvra
