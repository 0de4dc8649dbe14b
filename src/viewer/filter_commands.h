// The filter commands of the Enhance menu and the Resize submenu: each picks an operation
// row and its arguments and hands it to the document's one road (undo copy, 24 bits, the
// filter, the Lab line). Until the filter dialog exists, "&Details / Sharpen" and
// "&Clean / Soften" run their first method with its starting values.
#pragma once

#include <span>
#include <string_view>

#include "platform/dialogs.h"
#include "viewer/picture_document.h"

namespace kelvra {

struct TFilterCommand {
  const char* Item;       // the menu item
  bool (*Run)(TPictureDocument& document);
};

std::span<const TFilterCommand> FilterCommands();
// Runs the command of a menu item; false when there is none, it was cancelled or failed.
bool RunFilterCommand(TPictureDocument& document, std::string_view item);

// "&Details / Sharpen": "Unsharp Mask" with Filter 255 and Effect 63, fine edges off.
bool SharpenCommand(TPictureDocument& document);
// "&Clean / Soften": "Clean" with Filter 255 and Effect 128.
bool NoiseRemovalCommand(TPictureDocument& document);
// "De&Screen": the one-slider dialog, then the row of the chosen position.
bool DescreenCommand(TPictureDocument& document);
// "De&Pixelate (CCD)": the straight 2x2 blend.
bool DepixelateCommand(TPictureDocument& document);

// The DeScreen dialog's slider and the operation row of each of its positions 0..3.
inline constexpr const char* kDescreenTitle = "DeScreen";
inline constexpr const char* kDescreenLow = "1 (weak)";
inline constexpr const char* kDescreenHigh = "4 (strong)";
TScrollValueSetup DescreenSetup();
const char* DescreenOperation(int32_t position);

}  // namespace kelvra
