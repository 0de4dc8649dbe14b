/*
 * A table of Auto Fix commands, each mapping a menu item or button to an operation row and up to
 * two extra Lab lines, and a runner that applies the row through the document, records those lines
 * and then asks whether to keep the result. The Conform commands measure the picture as 24 bits
 * and record lines or stored data without changing it.
 */
#include "viewer/auto_fix_commands.h"

#include "enhance/auto_levels.h"
#include "platform/dialogs.h"

namespace kelvra {

namespace {

// Rows are found by a linear search on Item. An ExtraLines written as {} holds two nulls, which
// the runner skips.
constexpr TAutoFixCommand kCommands[] = {
    {"mnuAutoReference", "AutoReference", {}, "mnuColorBalance", false},
    {"mnuAutoContrast", "AutoContrast", {}, "mnuFixContrast", true},
    {"mnuAutoLighting", "AutoLighting", {}, "mnuFixContrast", false},
    {"mnuAutoSaturate", "AutoSaturate", {}, "mnuSaturation", false},
    {"mnuAutoBalance", "AutoBalance", {}, "mnuColorBalance", false},
    {"mnuAutoGamma", "AutoGamma", {}, "mnuFixUnderExposure", true},
    {"mnuAutoFlash", "AutoFlash", {}, "mnuFixUnderExposure", true},
    {"mnuAutoWhite", "AutoWhite", {}, "mnuColorBalance", false},
    {"btnBoostSaturation", "BoostSaturation", {"AUTO_SATURATE", "GAMMA_SATURATION=116"}, "mnuSaturation", true},
    {"btnNaturalize", "NaturalizeCamera", {"NATURALIZE_CCD=128,52"}, "mnuSaturation", true},
};

}  // namespace

std::span<const TAutoFixCommand> AutoFixCommands() { return kCommands; }

const TAutoFixCommand* FindAutoFixCommand(std::string_view item) {
  for (const TAutoFixCommand& c : kCommands)
    if (item == c.Item) return &c;
  return nullptr;
}

TAutoFixResult RunAutoFixCommand(TPictureDocument& document, std::string_view item, bool& promptOff) {
  const TAutoFixCommand* command = FindAutoFixCommand(item);
  // An unknown item or a failed Apply returns NotRun before any line is recorded or any prompt
  // shown.
  if (command == nullptr || !document.Apply(MakeCall(command->Operation), command->Operation))
    return TAutoFixResult::NotRun;
  for (const char* line : command->ExtraLines)
    if (line != nullptr) document.RecordLabCommand(line);
  if (promptOff || document.ScriptRunning()) return TAutoFixResult::Kept;
  const int answer = ShowMsgBox(kSatisfactionCheck, "", kSatisfactionText, mtWarning, mbYes | mbNo, kAutomaticDefault, 0);
  // The answer carries the check box tick as a flag bit beside the button. A tick turns the prompt
  // off for later runs, whichever button was pressed.
  if ((answer & kCheckBoxTicked) != 0) promptOff = true;
  // Only "No" undoes the correction; any other button keeps it.
  if ((answer & ~kCheckBoxTicked) != mrNo) return TAutoFixResult::Kept;
  document.Undo();
  return TAutoFixResult::Undone;
}

bool OpensManualAtOnce(const TAutoFixCommand& command, bool shiftHeld, bool manualAvailable) {
  return shiftHeld && command.ShiftOpensManual && manualAvailable;
}

bool ConformInfo(TPictureDocument& document) {
  if (!document.PictureReady()) return false;
  // converted is handed to In24Bits and outlives the measurement, so the view it may return stays
  // valid.
  TBitmap converted;
  const TConformData data = MeasureConformData(In24Bits(document.Bitmap(), converted), document.Corrections);
  for (const std::string& line : ConformInfoLines(data)) document.RecordLabCommand(line);
  return true;
}

bool GetConformData(TPictureDocument& document) {
  if (!document.PictureReady()) return false;
  TBitmap converted;
  TCorrectionState& state = document.Corrections;
  // The data and the ConformTaken flag are stored in the document's correction state for the later
  // Conform commands.
  state.ConformData = MeasureConformData(In24Bits(document.Bitmap(), converted), state);
  state.ConformTaken = true;
  document.RecordLabCommand("GET_CONFORM_DATA");
  return true;
}

}  // namespace kelvra
