// The colour commands of the viewer's menus: "&Negative", "Add &Artifacts", "Fix &Red
// eye", and those that ask the filter dialog ("&Random noise", "&Posterize", "Color
// &Balance", "Color &Saturation", "Color &Temperature"). Each asks what it must through
// platform/dialogs.h before the undo copy, so a cancel leaves the picture and the undo
// level as they were, and hands the change to the document's one road.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "enhance/auto_levels.h"
#include "enhance/colour_adjust.h"
#include "platform/dialogs.h"

#include "viewer/picture_document.h"

namespace kelvra {

bool NegativeCommand(TPictureDocument& doc);

// Asks the strength, starting at strength (the menu item's remembered value, 48 at
// start), and keeps the answer there. Cancel changes nothing: no undo copy is used and
// the picture is not marked modified.
bool ArtifactsCommand(TPictureDocument& doc, int32_t& strength);

// Red, green and blue amplitudes (0..255, 16 at first) from the filter dialog. Nothing is
// recorded.
bool RandomNoiseCommand(TPictureDocument& doc);

// Inside the document's selection; without a marquee shown, says so and changes nothing.
bool RedEyeCommand(TPictureDocument& doc, bool marqueeShown);

// "&Posterize": the low-resolution posterize (method 251, the answer's count as bits) or
// the hard-limit remap of the channels the method names (400 all, 401 red, 402 green,
// 403 blue) with the answer's low, middle and high.
bool PosterizeCommand(TPictureDocument& doc);

// "Color &Balance": white balance (160, needs a colour picked in the dialog), absolute
// channel means (429) or all channels to one mean and spread. The user's duplicate
// picture comes back whatever happens.
bool ColorBalanceCommand(TPictureDocument& doc);
inline constexpr const char* kWhiteBalanceCaption = "Color Balancing and Equalization";
inline constexpr const char* kWhiteBalanceNoColour =
    "Please click a color in the original image pane that should be \"pure white\" or \"pure gray\", then "
    "apply White Balance again.";

// "Color &Saturation"; naturalizing: started from the "Make digital camera pictures more
// natural" button, so the dialog opens on "Naturalize CCD".
bool SaturationCommand(TPictureDocument& doc, bool naturalizing = false);

// "Color &Temperature".
bool ColorTemperatureCommand(TPictureDocument& doc);

// The saturation dialog's suggested stretch bounds from the saturation histogram: the
// first runs of four bins above 48 counts from either end (0 and 255 when none); a high
// of 254 becomes 255.
TEndPoints SaturationBounds(const THistogram& saturation);

// The Lab lines each answer records (none for a method the command does not know). Colour
// balance's remap to absolute means (429) records the shifts left in Param1..Param3; the
// saturation remap (414) its offsets, which the command takes from the picture's own
// saturation mean and deviation.
std::vector<std::string> SaturationLines(const TFilterDlgResult& answer);
std::vector<std::string> TemperatureLines(const TFilterDlgResult& answer);
std::vector<std::string> BalanceLines(const TFilterDlgResult& answer, const TCorrectionState& after);

// What the commands hand the filter dialog.
TFilterDlgParam PosterizeParam();
TFilterDlgParam BalanceParam();
TFilterDlgParam SaturationParam(TEndPoints suggested, bool naturalizing);
TFilterDlgParam TemperatureParam(const TZeroShifts& suggested);
TFilterDlgParam RandomNoiseParam();

}  // namespace kelvra
