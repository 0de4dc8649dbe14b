/*
 * Runs whole-picture transforms with throttled percentage reports. The base Apply transforms into
 * a fresh picture through ApplyOnDest and then assigns it back, so a subclass needs only
 * ApplyOnDest. The negative overrides both instead: it works in place, and its ApplyOnDest is a
 * copy followed by Apply. Progress keeps the last percent it reported across every call on one
 * object.
 */
#include "imaging/image_transform.h"

#include <vector>

#include "platform/numeric.h"

namespace kelvra {

void TImageTransform::Apply(TDibGraphic& picture) {
  TDibGraphic result;
  ApplyOnDest(picture, result);
  // The picture is replaced only after ApplyOnDest returns, so a throw leaves it untouched.
  picture.Assign(&result);
}

void TImageTransform::ApplyOnDest(const TDibGraphic&, TDibGraphic&) {
  throw ECorvaneError(FormatCorvaneMessage(kMethodNotImplemented, {"\"ApplyOnDest\"", ClassName()}));
}

void TImageTransform::Progress(int64_t position, int64_t lo, int64_t hi) {
  if (!OnProgress) return;
  // Example: lo 0, hi 99, position 49 gives 4900 div 99 = 49.
  const int64_t percent =
      hi <= lo ? (position >= hi ? 100 : 0) : Clamp<int64_t>(Div((position - lo) * 100, hi - lo), 0, 100);
  if (percent == lastPercent_) return;
  lastPercent_ = static_cast<int>(percent);
  OnProgress(lastPercent_);
}

void TNegativeTransform::ApplyOnDest(const TDibGraphic& source, TDibGraphic& dest) {
  dest.Assign(&source);
  Apply(dest);
}

void TNegativeTransform::Apply(TDibGraphic& picture) {
  Progress(0, 0, 100);
  const int32_t height = picture.Height();
  const int32_t width = picture.Width();
  const uint32_t stride = picture.RowStride();
  // An empty picture, or a format not listed below, is left as it is; the 0 and 100 reports still
  // go out.
  if (!picture.Empty()) {
    switch (picture.ImageFormat()) {
      case dfBlackWhite:
      case dfGray16:
      case dfGray256:
        for (int32_t y = 0; y < height; ++y) {
          uint8_t* row = picture.ScanLine(y);
          // The whole stride is complemented, padding bytes included.
          for (uint32_t i = 0; i < stride; ++i) row[i] = static_cast<uint8_t>(~row[i]);
          // A one-row picture gives the range 0..0, which reports 100 at once.
          Progress(y, 0, height - 1);
        }
        break;
      case dfTrueColor:
        for (int32_t y = 0; y < height; ++y) {
          uint8_t* row = picture.ScanLine(y);
          // Only 3 * width bytes per row are changed, so row padding is left alone; 255 - v equals
          // ~v for a byte.
          for (size_t i = 0; i < size_t{3} * width; ++i) row[i] = static_cast<uint8_t>(255 - row[i]);
          Progress(y, 0, height - 1);
        }
        break;
      case dfColor16:
      case dfColor256: {
        TPaletteRecord negative = picture.Palette();
        for (TRGBQuad& q : negative.Entries) {
          q.Blue = static_cast<uint8_t>(~q.Blue);
          q.Green = static_cast<uint8_t>(~q.Green);
          q.Red = static_cast<uint8_t>(~q.Red);
        }
        // The pixel bytes are saved before NewImage builds the picture anew with the negative
        // palette, then copied into its Bits.
        const std::vector<uint8_t> pixels = picture.Store().Data;
        picture.NewImage(width, height, picture.ImageFormat(), &negative, picture.XDensity(),
                         picture.YDensity());
        std::copy(pixels.begin(), pixels.end(), picture.Bits());
        break;
      }
    }
  }
  Progress(100, 0, 100);
}

}  // namespace kelvra
