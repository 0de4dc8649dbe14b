// The rules of the two value dialogs without a window: the scroll value dialog's labels,
// presets, thumbnail captions and typed text, and the value dialog's modes, presets,
// snapping, colour field and answers. TXScrlDlg and TVariableDlg (app/ui) show them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/pixel_store.h"
#include "platform/dialogs.h"
#include "platform/window_bounds.h"

namespace kelvra {

// A whole decimal number with an optional sign and blanks around it ("0800" is 800);
// nullopt for anything else, including numbers outside 32 bits.
std::optional<int32_t> ParseDecimal(std::string_view text);

// The top-left corner of a window of that size centred on the cursor, moved so that its
// right and bottom edges stay inside the screen and its left and top edges not before the
// screen's.
struct TWindowPos {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TWindowPos&, const TWindowPos&) = default;
};
TWindowPos PlaceAtCursor(int32_t cursorX, int32_t cursorY, int32_t width, int32_t height,
                         const TWindowBounds& screen);

// ---- Scroll value dialog

// The size a thumbnail step stands for in the caption: 1 "64x48" ... 7 "152x114", any
// other "168x126".
std::string ThumbSizeName(int32_t position);

class TScrollValueModel {
 public:
  // A maximum below the minimum is taken as the minimum; the start is kept inside the range.
  TScrollValueModel(std::string title, std::string lowLabel, std::string highLabel, const TScrollValueSetup& setup);

  bool TrackBar() const { return setup_.TrackBar; }
  int32_t Min() const { return setup_.Min; }
  int32_t Max() const { return setup_.Max; }
  int32_t LargeStep() const { return setup_.LargeStep; }
  int32_t SmallStep() const { return setup_.SmallStep; }

  // The title, in the track-bar form of a title containing "Thumb" followed by a blank and
  // the size name of the position.
  std::string Caption() const;
  // The given texts; in the scroll-bar form an empty text shows the range end as a number.
  std::string LowLabel() const;
  std::string HighLabel() const;

  bool ShowPresets() const { return setup_.ShowPresets; }
  static constexpr size_t kPresetCount = 6;
  std::string PresetCaption(size_t index) const;  // "&a = " ... "&f = " and the value
  int32_t PresetValue(size_t index) const { return setup_.Presets.at(index); }

  // The hexadecimal label is shown for maxima of 0x100000 and more.
  bool ShowHex() const { return setup_.Max >= 0x100000; }
  std::string HexText() const;  // the position as 8 hexadecimal digits

  int32_t Position() const { return position_; }
  std::string PositionText() const { return std::to_string(position_); }
  // The scroll bar or track bar moved; kept inside the range.
  void SetPosition(int32_t position);
  // Typed text as committed: a text that is not an integer restores the start value, any
  // integer is limited to the range. Returns the new position.
  int32_t CommitText(std::string_view text);
  // A preset button: its value goes through the edit box (limited to the range).
  int32_t ClickPreset(size_t index);

  int32_t OkResult() const { return position_; }
  static constexpr int32_t CancelResult() { return kScrollValueCancelled; }

 private:
  std::string title_, lowLabel_, highLabel_;
  TScrollValueSetup setup_;
  int32_t position_;
};

// ---- Value dialog

struct TValueModeSetup {
  std::string Caption;
  int32_t Min = 0, Max = 0;
  int32_t SmallStep = 0, LargeStep = 0, TickFrequency = 0;
  std::vector<std::string> Presets;  // "&a = 80"
  std::string Tip;
  bool ColorField = false;    // the colour modes: the field replaces presets and track bar
  std::string CustomCaption;  // "Custom" shown with this caption; empty keeps it hidden
  bool AutoVisible = false;
  bool SnapTo25 = false;       // positions snap down to multiples of 25
  bool StartsAtZero = false;   // ignores the initial value
};

// The setup of a value dialog mode; std::invalid_argument for a mode it does not have.
TValueModeSetup ValueModeSetup(int mode);

// The colour field of the colour modes: 24 bits, 128 x 180, generated from HLS.
inline constexpr int32_t kColorFieldWidth = 128;
inline constexpr int32_t kColorFieldHeight = 180;
PixelStore MakeColorField();
// The colour (0x00BBGGRR) of a field pixel, x and y counted from the top left; nullopt
// outside the field.
std::optional<uint32_t> ColorFieldAt(const PixelStore& field, int32_t x, int32_t y);
// The tip while the pointer is over the field.
std::string ColorTip(uint32_t color);

class TValueDialogModel {
 public:
  // std::invalid_argument for an unknown mode.
  TValueDialogModel(int mode, int32_t initial);

  int Mode() const { return mode_; }
  const TValueModeSetup& Setup() const { return setup_; }

  int32_t Position() const { return position_; }
  std::string PositionText() const { return std::to_string(position_); }
  // Any position the track bar, the up-down or the caller gives: limited to the range and,
  // for magnification, snapped down to a multiple of 25. Returns the new position.
  int32_t SetPosition(int32_t position);
  // Typed text as committed: an integer moves the position (as SetPosition); anything else
  // keeps it, and the edit box shows PositionText again.
  int32_t CommitText(std::string_view text);

  // items x 22 + 23 pixels.
  int32_t PresetGroupHeight() const;
  // The number in a preset's text when it lies within the range.
  std::optional<int32_t> PresetValue(size_t index) const;
  // Moves to the preset's number and returns true (close as Ok) when it lies within the
  // range; otherwise nothing happens.
  bool ClickPreset(size_t index);

  // The current colour of the colour modes (0x00BBGGRR); it starts as the initial value.
  uint32_t Color() const { return color_; }
  void SetColor(uint32_t color) { color_ = color; }

  // Ok: the position, or in the colour modes the current colour.
  int32_t OkResult() const;
  int32_t CancelResult() const { return ValueDialogCancelResult(mode_); }
  static constexpr int32_t AutoResult() { return kValueAuto; }

 private:
  int mode_;
  TValueModeSetup setup_;
  int32_t position_ = 0;
  uint32_t color_ = 0;
};

}  // namespace kelvra
