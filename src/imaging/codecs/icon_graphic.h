// TIconGraphic: pictures from and to Windows icon files (device-independent bitmaps
// with an AND mask; icons holding PNG images are refused).
#pragma once

#include "imaging/dib_graphic.h"

namespace kelvra {

// Side of the icons SaveToStream writes (the standard large icon).
inline constexpr int kIconSide = 32;

class TIconGraphic : public TDibGraphic {
 public:
  const char* ClassName() const override { return "TIconGraphic"; }

  // Image index (1-based) of the icon directory as a 24-bit picture of its size at
  // screen resolution, drawn on black: pixels the AND mask makes transparent stay
  // black, and 32-bit images with alpha are blended onto black. 1, 4, 8, 24 and 32
  // bits. Raises EInvalidGraphic: "Invalid image format" for a stream that is not an
  // icon or an index outside the directory, "Unsupported bit count", "Unsupported
  // compression", or the PNG text below; a short stream raises its read error.
  void ReadImage(TStream& stream, int index) override;
  // One 32 x 32 24-bit image with the picture drawn at (0, 0), unscaled (the rest
  // black), and an all-opaque mask.
  void SaveToStream(TStream& stream) override;
};

inline constexpr std::string_view kPngIconsUnsupported = "Icons holding PNG images are not supported";

}  // namespace kelvra
