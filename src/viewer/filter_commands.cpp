/*
 * Maps Enhance and Resize menu item names to commands. Each command checks that the document has a
 * picture ready, builds an operation call with fixed or chosen arguments, and passes it to the
 * document's Apply with an undo caption. Only DeScreen asks the user anything first.
 */
#include "viewer/filter_commands.h"

#include <algorithm>

namespace kelvra {

namespace {

// RunFilterCommand searches this table in order, and item names must match exactly.
constexpr TFilterCommand kCommands[] = {
    {"mnuSharpen", SharpenCommand},
    {"mnuNoiseRemoval", NoiseRemovalCommand},
    {"mnuDeScreen", DescreenCommand},
    {"mnuDePixelate", DepixelateCommand},
};

}  // namespace

std::span<const TFilterCommand> FilterCommands() { return kCommands; }

// An item missing from the table returns false without touching the document.
bool RunFilterCommand(TPictureDocument& document, std::string_view item) {
  for (const TFilterCommand& c : kCommands)
    if (item == c.Item) return c.Run(document);
  return false;
}

bool SharpenCommand(TPictureDocument& document) {
  return document.PictureReady() && document.Apply(MakeCall("UnsharpMask", {255, 63, 0}), "Sharpen");
}

bool NoiseRemovalCommand(TPictureDocument& document) {
  return document.PictureReady() && document.Apply(MakeCall("Clean", {255, 128}), "Clean");
}

TScrollValueSetup DescreenSetup() { return ScrollSteps(0, 3, 1, 1, true); }

const char* DescreenOperation(int32_t position) {
  constexpr const char* kRows[] = {"DescreenLight", "DescreenMedium", "DescreenStrong", "DescreenHigh"};
  // The clamp maps any out-of-range position to the nearest row: 7 gives "DescreenHigh" and -1
  // gives "DescreenLight".
  return kRows[std::clamp(position, 0, 3)];
}

bool DescreenCommand(TPictureDocument& document) {
  if (!document.PictureReady()) return false;
  const int32_t position = ShowScrollValueDialog(kDescreenTitle, kDescreenLow, kDescreenHigh, DescreenSetup());
  // A cancelled dialog returns before Apply, so the picture and its undo stay as they were.
  if (position == kScrollValueCancelled) return false;
  return document.Apply(MakeCall(DescreenOperation(position)), "DeScreen");
}

bool DepixelateCommand(TPictureDocument& document) {
  return document.PictureReady() && document.Apply(MakeCall("Depixelate", {1}), "DePixelate");
}

}  // namespace kelvra
