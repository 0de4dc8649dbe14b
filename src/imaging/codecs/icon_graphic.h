// TIconGraphic: pictures from and to Windows icon files (device-independent bitmaps
// with an AND mask, or PNG images through the decoder the format registry installs).
#pragma once

#include <cstdint>
#include <span>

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
  // bits, or a PNG image (blended onto black). Raises EInvalidGraphic: "Invalid image
  // format" for a stream that is not an icon or an index outside the directory,
  // "Unsupported bit count", "Unsupported compression", or the PNG text below when no
  // PNG decoder is installed; a short stream raises its read error with the reason.
  void ReadImage(TStream& stream, int index) override;
  // One 32 x 32 24-bit image with the picture drawn at (0, 0), unscaled (the rest
  // black), and an all-opaque mask.
  void SaveToStream(TStream& stream) override;

 private:
  void ReadEntry(TStream& stream, int index);
  void ReadPngEntry(TStream& stream, uint32_t size);
};

inline constexpr std::string_view kPngIconsUnsupported = "Icons holding PNG images are not supported";

// Decodes the PNG bytes of an icon image into a 24-bit store (blue, green, red rows),
// transparency blended onto black; raises on a damaged PNG. The PNG codec lives above
// this library, so the format registry installs it; null removes it.
using TIconPngDecoder = PixelStore (*)(std::span<const uint8_t> png);
void SetIconPngDecoder(TIconPngDecoder decoder);

}  // namespace kelvra
