// The viewer's own resampling of 24-bit pictures: nearest-neighbour scaling
// (Interpolate), distillation (a scale to twice the target, 2x2 means, a final scale),
// the mosaic (Tile) and the field merge of interlacing. Smooth scaling lives in imglib's
// ImgCopy.
#pragma once

#include <cstdint>

#include "imaging/pixel_store.h"

namespace kelvra {

// The source column and row a destination pixel of Interpolate takes. Columns spread
// over W' - 1 so the last destination column reaches the last source column; rows
// spread over H'. Both are limited to the last source pixel.
int32_t InterpolateColumn(int32_t x, int32_t sourceWidth, int32_t width);
int32_t InterpolateRow(int32_t y, int32_t sourceHeight, int32_t height);

// A new 24-bit picture of width x height by those mappings. Throws
// std::invalid_argument for a width below 2 or a height below 1 (or a source that is
// empty or not 24 bits), EPictureTooLarge when the pixels cannot be held.
PixelStore Interpolate(const PixelStore& source, int32_t width, int32_t height);

// Interpolate to twiceWidth x twiceHeight, each 2x2 block replaced by its mean per
// channel (an odd last row or column keeps its values), then Interpolate to
// width x height.
PixelStore Distill2x2(const PixelStore& source, int32_t twiceWidth, int32_t twiceHeight, int32_t height,
                      int32_t width);

// The 2x2 means of distillation, in place.
void AverageBlocks2x2(PixelStore& picture);

// The mosaic: n x n blocks replaced by their mean, in place (24 bits, n >= 1).
void Tile(PixelStore& picture, int32_t n);

// Merges one field of the duplicate into the picture: rows r with (field + r) odd
// take p (100 - weight) / 100 + q weight / 100, limited to 0..255. False (nothing
// done) unless both are 24-bit pictures of the same size.
bool DoAverageField(PixelStore& picture, const PixelStore& duplicate, int field, int32_t weight);


}  // namespace kelvra
