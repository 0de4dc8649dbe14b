// The operation table: every change the picture document can make, as data, and the
// Lab command table in one. Each row names its Lab keyword and argument rule, the menu
// item that reaches it, whether it needs 24 bits, and the function that runs it. The
// document's one road, the Lab interpreter, the recorder, the menus and kelvra-cli all
// read this table; a new operation is a new row, not a new handler in a window.
//
// Rows with a keyword stand in the Lab's dispatch order. A row with neither function
// nor control command is a keyword whose operation is not there yet: a script naming
// it is refused in words. Making it live means giving the row its function.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "enhance/correction_state.h"
#include "imaging/bitmap.h"
#include "lab/lab_host.h"

namespace kelvra {

// What an operation may need besides its arguments.
struct TOperationEnv {
  uint32_t BackgroundColor = 0;      // 0x00BBGGRR, the fill of fine rotation
  const TBitmap* Other = nullptr;    // the clipboard picture of a paste
  TCorrectionState* Corrections = nullptr;  // what the corrections share for the run
};

using TOperationArgs = TLabArgs;  // A1..A4, 0 when absent

// How a script's arguments are checked: a call outside the ranges runs nothing.
enum class TArgRule {
  None,         // no arguments, or arguments the operation reads as they come
  Needs,        // each used argument must lie in [Min, Max]
  CropRect,     // A1 left, A2 top >= 0, A3 width, A4 height >= 1, inside the picture
  Clamp,        // each used argument is moved into [Min, Max]
  Each,         // each argument by its own entry of Each
  CropCorners,  // A1 left + 65536 * top, A2 right + 65536 * bottom (exclusive), inside
};

// One argument's rule under TArgRule::Each.
enum class TArgCheck : uint8_t {
  Free,          // taken as it comes
  Needs,         // must lie in [Min, Max]
  Clamp,         // moved into [Min, Max]
  NonZeroClamp,  // must not be 0, then moved into [Min, Max]
};
struct TArgSpec {
  TArgCheck Check = TArgCheck::Free;
  int32_t Min = 0, Max = 0;
};

struct TOperationDef {
  const char* Name;        // the document's name for it ("Crop", "Rotate", ...)
  const char* LabKeyword;  // nullptr: not a Lab command and never recorded
  TArgRule Rule;
  int ArgCount;            // arguments recorded after "="
  int32_t Min, Max;        // the range of TArgRule::Needs
  const char* MenuItem;    // the viewer menu item or side-bar button that runs it ("" when none)
  bool Needs24;            // converted to 24 bits first
  const char* BusyText;    // shown while it runs ("Rotating..."), nullptr for none
  // Exactly one of the two. Run changes the bitmap in place (or throws, and the road
  // restores it); Make builds the new picture from a read-only one, so the road can
  // hand it the undo copy and free the working pixels first.
  void (*Run)(TBitmap& bitmap, const TOperationArgs& args, const TOperationEnv& env);
  PixelStore (*Make)(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env);
  // A command the Lab interpreter runs itself (PROMPT, SAVE, ...), with no function here.
  TLabControl Control = TLabControl::None;
  std::array<TArgSpec, 4> Each{};  // TArgRule::Each
  // A further condition on the picture's size (a resize to a size it may not take runs
  // nothing); nullptr for none.
  bool (*Applies)(const TOperationArgs& args, int32_t pictureWidth, int32_t pictureHeight) = nullptr;

  bool Live() const { return Run != nullptr || Make != nullptr; }
};

std::span<const TOperationDef> OperationTable();
const TOperationDef* FindOperation(std::string_view name);
const TOperationDef* FindOperationByKeyword(std::string_view keyword);

// One row with its arguments.
struct TOperationCall {
  const TOperationDef* Def = nullptr;
  TOperationArgs Args{};
  // The line the recorder writes: the keyword, then "=" and the recorded arguments.
  std::string LabLine() const;
  // Whether the arguments pass the row's rule for a picture of that size.
  bool ArgumentsAccepted(int32_t pictureWidth, int32_t pictureHeight) const;
  // The arguments the operation gets: clamped where the rule clamps, nullopt where the
  // rule refuses them.
  std::optional<TOperationArgs> CheckedArguments(int32_t pictureWidth, int32_t pictureHeight) const;

 private:
  std::optional<TOperationArgs> RuleArguments(int32_t pictureWidth, int32_t pictureHeight) const;
};

// A call of the named row; throws std::invalid_argument for an unknown name.
TOperationCall MakeCall(std::string_view name, TOperationArgs args = {});

// Turns, in clockwise hundredths of a degree, as the menu items and buttons give them.
inline constexpr int32_t kRotate90 = 9000;
inline constexpr int32_t kRotate180 = 18000;
inline constexpr int32_t kRotate270 = 27000;

}  // namespace kelvra
