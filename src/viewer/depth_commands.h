// The colour-depth commands of the Image menu, "&Promote to" and "Red&uce to": which row
// of the operation table each item runs and the method question of the reductions.
#pragma once

#include <string_view>

#include "platform/dialogs.h"
#include "viewer/picture_document.h"

namespace kelvra {

// "16&M colors", "&256 colors", "&16 colors": the target depth 24, 8 or 4. A picture
// already that deep (or deeper) is left alone (false).
bool PromoteTo(TPictureDocument& document, int bits);

enum class TReduceItem { Colors256, Poster256, Grays256, Colors16, Poster16, BlackWhite };

// The item's menu name ("mnu8bpp1" ...) and its row of the operation table.
std::string_view ReduceMenuItem(TReduceItem item);
std::string_view ReduceOperation(TReduceItem item);

// The method question: "Color reduction method", a three-step scale from "Standard" to
// "Optimal" starting at "Optimal".
inline constexpr char kReductionMethodTitle[] = "Color reduction method";
TScrollValueSetup ReductionMethodSetup();

// The poster items reduce at once; the others ask the method first (cancel: false).
bool ReduceTo(TPictureDocument& document, TReduceItem item);

}  // namespace kelvra
