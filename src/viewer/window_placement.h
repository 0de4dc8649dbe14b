// Where the viewer window opens, from its saved bounds (screen coordinates).
#pragma once

#include "platform/window_bounds.h"

namespace kelvra {

// currentLeft/Top is where the window is before placement.
TWindowBounds RestoreWindowBounds(const TWindowBounds& saved, int screenWidth, int screenHeight,
                                  int currentLeft, int currentTop, bool autoSize, bool autoCenter);

}  // namespace kelvra
