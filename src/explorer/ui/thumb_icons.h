// Desktop icons as pictures for the thumbnail cache, which has no alpha: each icon is
// drawn over white into a square 24-bit bitmap.
#pragma once

#include <QIcon>

#include "imaging/bitmap.h"

class QWidget;

namespace kelvra {

// The largest square within 84 x 63, the icon's place on a 168 x 126 thumbnail.
inline constexpr int kThumbIconSide = 63;

// The icon at side x side pixels over white; a null icon gives plain white.
TBitmap IconBitmap(const QIcon& icon, int side = kThumbIconSide);

// The system warning icon, and the explorer's own (the application's window icon,
// else the style's computer icon).
QIcon WarningIcon();
QIcon ExplorerIcon(const QWidget* window);

}  // namespace kelvra
