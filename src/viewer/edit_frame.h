// The viewer's own edits on a bitmap: copying a region at the picture's depth, the
// rectangle a trim keeps, and drawing one picture into another.
#pragma once

#include "imaging/bitmap.h"
#include "viewer/selection.h"

namespace kelvra {

// The part of the selection that lies on the picture (normalised); empty when none does.
TSelection ClipToPicture(TSelection selection, int32_t width, int32_t height);

// A new store of the picture's depth and palette holding the region (clipped to the
// picture; std::invalid_argument when nothing is left).
PixelStore CopyRegion(const PixelStore& source, TSelection region);

// The rectangle a trim keeps: borders of the colour of the region's top-left pixel are
// removed on every side alike. A region of one colour throughout gives an empty
// rectangle: there is nothing to keep.
TSelection TrimmedRegion(const PixelStore& source, TSelection region);

// Draws source into target with its top-left corner at the region's, cut to the
// region's size and to the target's edges, without scaling. A palette source goes
// through its palette; the target must be 24 bits.
void DrawInto(PixelStore& target, const PixelStore& source, TSelection region);

}  // namespace kelvra
