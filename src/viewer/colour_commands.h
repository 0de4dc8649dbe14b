// The colour commands of the viewer's menus that need no filter dialog: "&Negative",
// "Add &Artifacts" and "Fix &Red eye". Each asks what it must through platform/dialogs.h
// and hands the change to the document's one road.
#pragma once

#include <cstdint>

#include "viewer/picture_document.h"

namespace kelvra {

bool NegativeCommand(TPictureDocument& doc);

// Asks the strength, starting at strength (the menu item's remembered value, 48 at
// start), and keeps the answer there. Cancel changes nothing: no undo copy is used and
// the picture is not marked modified.
bool ArtifactsCommand(TPictureDocument& doc, int32_t& strength);

// One amplitude for red, green and blue (0..255, 16 at first) until the three-slider filter
// dialog exists; asked before the undo copy. Nothing is recorded.
bool RandomNoiseCommand(TPictureDocument& doc);

// Inside the document's selection; without a marquee shown, says so and changes nothing.
bool RedEyeCommand(TPictureDocument& doc, bool marqueeShown);

}  // namespace kelvra
