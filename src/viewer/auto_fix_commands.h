// The Auto Fix commands as the menu and the side bar give them: the correction through
// the document's one road, its Lab lines, and the satisfaction prompt whose "No" puts
// the picture back as it was. Also the Conform commands that only measure.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "viewer/picture_document.h"

namespace kelvra {

struct TAutoFixCommand {
  const char* Item;          // the menu item or side-bar button that runs it
  const char* Operation;     // the operation table's row
  const char* ExtraLines[2];  // further Lab lines recorded after the row's own (nullptr: none)
  const char* ManualItem;    // the manual dialog "No" and Shift lead to, once it exists
  bool ShiftOpensManual;     // Shift skips the correction for the manual dialog
};

std::span<const TAutoFixCommand> AutoFixCommands();
const TAutoFixCommand* FindAutoFixCommand(std::string_view item);

inline constexpr const char* kSatisfactionText =
    "Are you satisfied with image improvement results?\n\nTip: Check IGNORE box then click YES button to "
    "reapply\nproceess (e.g., make image brighter) or experiment with\nother imaging bar procesess; no prompts will "
    "appear for\nduration of this session.";
inline constexpr const char* kSatisfactionCheck = "Ignore this dialog (for experts).";

// How an Auto Fix command ended.
enum class TAutoFixResult { NotRun, Kept, Undone };

// Runs the command of item (a menu item or side-bar button) on the document. Unless a
// script runs or promptOff is set (the "Auto &Fix" switch of the run), asks whether the
// result satisfies; a ticked box sets promptOff, and "No" undoes the correction,
// modified flag included (the caller then opens the manual dialog, once it exists).
TAutoFixResult RunAutoFixCommand(TPictureDocument& document, std::string_view item, bool& promptOff);

// Whether a click goes straight to the manual dialog: with Shift held, for the commands
// that offer it, once the dialog exists.
bool OpensManualAtOnce(const TAutoFixCommand& command, bool shiftHeld, bool manualAvailable);

// "Conform &info": the five ">CONFORM_..." lines of the picture's statistics, recorded
// as Lab lines. The picture does not change.
bool ConformInfo(TPictureDocument& document);
// "&Get Conform data": the statistics kept for "&Use Conform data" and "Conform
// &saturation"; records "GET_CONFORM_DATA". The picture does not change.
bool GetConformData(TPictureDocument& document);

}  // namespace kelvra
