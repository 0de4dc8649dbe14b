/*
 * Holds the logic behind two value dialogs, kept apart from any window, plus the text parsing and
 * cursor placement both use. TScrollValueModel fixes its setup once in the constructor. After
 * that, each slider move, typed commit and preset click ends in SetPosition's clamp, so the
 * position stays in Min..Max. TValueDialogModel takes its whole setup from ValueModeSetup by mode
 * number, and its position passes through SetPosition, which clamps and may snap to 25. The colour
 * modes keep a separate colour, which OkResult returns instead, and MakeColorField and
 * ColorFieldAt build a 24-bit hue/lightness field and read a picked pixel back as that colour.
 */
#include "app/value_dialogs.h"

#include <cmath>
#include <limits>
#include <stdexcept>

#include "enhance/hls.h"
#include "platform/hex_text.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

// Only space and tab count as blanks, so newlines or other whitespace make ParseDecimal reject the
// text.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char kGammaTipStart[] = "Adjust the brightness (midtones) of viewed images; ";
const char kGammaTipEnd[] =
    "Values less than \"100\" darken the image. Select \"100\" for original image.\n\n"
    "Click a preset for quick change.";

}  // namespace

// Trims blanks from both ends, takes one optional sign, then needs at least one digit and nothing
// but digits. For example " 0800 " gives 800, and "+7" gives 7.
std::optional<int32_t> ParseDecimal(std::string_view text) {
  size_t i = 0, end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // An empty text, an all-blank text or a bare sign has no digits left and is rejected here.
  if (i == end) return std::nullopt;
  int64_t value = 0;
  for (; i < end; ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The cap is one above INT32_MAX so that the size of INT32_MIN survives until the sign is
    // applied. "-2147483648" reaches 2147483648, is negated and passes, while a long digit string
    // stops early instead of overflowing the 64-bit sum.
    if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) return std::nullopt;
  }
  if (negative) value = -value;
  // Only a positive value can be too large here, since negating the cap gives exactly INT32_MIN;
  // "2147483648" fails at this point.
  if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
  return static_cast<int32_t>(value);
}

// Runs the same rule once per axis. The right or bottom edge is fixed first and the left or top
// second, so a window wider than the screen ends flush with the left edge. With screen 0..1280 and
// width 400, cursor 1000 gives 800, while cursor 1200 gives 1000, then 1400 > 1280 moves it to
// 880.
TWindowPos PlaceAtCursor(int32_t cursorX, int32_t cursorY, int32_t width, int32_t height,
                         const TWindowBounds& screen) {
  auto place = [](int32_t centre, int32_t size, int32_t low, int32_t high) {
    int32_t p = centre - size / 2;
    if (p + size > high) p = high - size;
    if (p < low) p = low;
    return p;
  };
  return {place(cursorX, width, screen.Left, screen.Right), place(cursorY, height, screen.Top, screen.Bottom)};
}

// ---- Scroll value dialog

std::string ThumbSizeName(int32_t position) {
  static constexpr const char* kNames[] = {"64x48", "80x60", "96x72", "120x90", "132x99", "144x108", "152x114"};
  // The table is offset by one, so position 1 reads kNames[0].
  return position >= 1 && position <= 7 ? kNames[position - 1] : "168x126";
}

TScrollValueModel::TScrollValueModel(std::string title, std::string lowLabel, std::string highLabel,
                                     const TScrollValueSetup& setup)
    : title_(std::move(title)), lowLabel_(std::move(lowLabel)), highLabel_(std::move(highLabel)), setup_(setup) {
  // Max is raised before Start is clamped, so Clamp never sees an inverted range.
  if (setup_.Max < setup_.Min) setup_.Max = setup_.Min;
  setup_.Start = Clamp(setup_.Start, setup_.Min, setup_.Max);
  // The clamped start is also the value CommitText falls back to for text that is not a number.
  position_ = setup_.Start;
}

std::string TScrollValueModel::Caption() const {
  // The size name follows the current position, so the caption has to be read again after each
  // move.
  if (setup_.TrackBar && title_.find("Thumb") != std::string::npos) return title_ + " " + ThumbSizeName(position_);
  return title_;
}

std::string TScrollValueModel::LowLabel() const {
  // A given label wins in both forms; the track-bar form never falls back to a number, so an empty
  // label there stays empty.
  return lowLabel_.empty() && !setup_.TrackBar ? std::to_string(setup_.Min) : lowLabel_;
}

std::string TScrollValueModel::HighLabel() const {
  return highLabel_.empty() && !setup_.TrackBar ? std::to_string(setup_.Max) : highLabel_;
}

std::string TScrollValueModel::PresetCaption(size_t index) const {
  // The letter is 'a' plus the index, so index 0 gives "&a = " followed by the preset's value.
  return std::string("&") + static_cast<char>('a' + index) + " = " + std::to_string(setup_.Presets.at(index));
}

// A negative position is reinterpreted as unsigned, so -1 shows as FFFFFFFF.
std::string TScrollValueModel::HexText() const { return IntToHex(static_cast<uint32_t>(position_), 8); }

void TScrollValueModel::SetPosition(int32_t position) { position_ = Clamp(position, setup_.Min, setup_.Max); }

// The parsed value still goes through SetPosition's clamp. With range 0..100 and start 50, "250"
// gives 100 and "abc" gives 50.
int32_t TScrollValueModel::CommitText(std::string_view text) {
  const std::optional<int32_t> value = ParseDecimal(text);
  SetPosition(value ? *value : setup_.Start);
  return position_;
}

// The preset value is formatted and parsed back rather than set directly, so a click takes exactly
// the path of typed text.
int32_t TScrollValueModel::ClickPreset(size_t index) { return CommitText(std::to_string(PresetValue(index))); }

// ---- Value dialog

TValueModeSetup ValueModeSetup(int mode) {
  // Each case fills a default-built setup, so any field a case leaves alone keeps the struct
  // default (empty tip, zero range, flags off). Paired modes share a case and differ only where
  // the mode is tested inside it.
  TValueModeSetup s;
  switch (mode) {
    case vdGammaCumulative:
    case vdGamma:
      s.Caption = "Adjust Screen Gamma (1/100)";
      s.Min = 50, s.Max = 300, s.SmallStep = 1, s.LargeStep = 10, s.TickFrequency = 25;
      // PresetValue later reads these texts from their fifth character on, so each must keep the
      // "&x = " prefix.
      s.Presets = {"&a = 80", "&b = 100", "&c = 125", "&d = 135", "&e = 145", "&f = 155", "&m = 165", "&n = 185"};
      s.Tip = std::string(kGammaTipStart) +
              (mode == vdGammaCumulative ? "subsequent gamma adjustments will be cumulative.\n\n" : "\n\n") +
              kGammaTipEnd;
      break;
    case vdPartialJpeg:
      s.Caption = "Fast (Partial) JPEG Views";
      s.Min = 0, s.Max = 400, s.SmallStep = 1, s.LargeStep = 10, s.TickFrequency = 10;
      // PresetValue drops the trailing "%" for this mode and for both zoom modes.
      s.Presets = {"&a = 55%", "&b = 65%", "&c = 75%", "&e = 85%", "&f = 100%", "&m = 125%", "&n = 150%", "&x = 200%"};
      s.CustomCaption = "&Disable";
      break;
    case vdPickColor:
    case vdPickColorAuto:
      s.Caption = "Pick a Color";
      s.ColorField = true;
      s.CustomCaption = "Custom";
      s.AutoVisible = mode == vdPickColorAuto;
      break;
    case vdZoom:
    case vdZoom400:
      s.Caption = "Set Magnification";
      // Both ends (25, and 800 or 400) are multiples of 25, which SetPosition's snapping relies
      // on.
      s.Min = 25, s.Max = mode == vdZoom ? 800 : 400, s.SmallStep = 25, s.LargeStep = 100, s.TickFrequency = 100;
      s.Presets = {"&a = 50%", "&b = 100%", "&c = 150%", "&d = 200%", "&e = 300%", "&f = 400%"};
      // Only the 800% mode gets the presets above 400%; in vdZoom400 they would fall outside the
      // range and be refused.
      if (mode == vdZoom) s.Presets.insert(s.Presets.end(), {"&m = 600%", "&n = 800%"});
      s.SnapTo25 = true;
      break;
    case vdRotate:
      s.Caption = "Rotate Image";
      s.Min = 1, s.Max = 359, s.SmallStep = 30, s.LargeStep = 90, s.TickFrequency = 30;
      s.Presets = {"&a = 30", "&b = 45", "&c = 60", "&d = 90", "&e = 180", "&f = 270", "&m = 300", "&n = 315"};
      s.Tip = "Rotate image by degree.\n\nClick a preset for quick change.";
      break;
    case vdRotateFine:
      s.Caption = "Rotate Image";
      s.Min = -18000, s.Max = 18000, s.SmallStep = 30, s.LargeStep = 300, s.TickFrequency = 3000;
      s.Presets = {"&a = -600", "&b = -300", "&c = -150", "&d = -50", "&e = 50", "&f = 150", "&m = 300", "&n = 600"};
      // Fine rotation always opens at 0, whatever initial value the constructor receives.
      s.StartsAtZero = true;
      break;
    case vdAspect:
      s.Caption = "Custom Aspect Ratio n:1000";
      s.Min = 300, s.Max = 3000, s.SmallStep = 1, s.LargeStep = 50, s.TickFrequency = 300;
      // ParseDecimal reads the leading zeros as plain decimal, so "&a = 0800" yields 800.
      s.Presets = {"&a = 0800", "&b = 0938", "&c = 1067", "&d = 1334", "&e = 1667", "&f = 1778", "&m = 2110", "&n = 2350"};
      break;
    // An unknown mode throws here, and so does the TValueDialogModel constructor that calls this.
    default: throw std::invalid_argument("No value dialog mode " + std::to_string(mode));
  }
  return s;
}

// Each row y has hue y*3600/180, which runs 0..3580 in steps of 20. Lightness and saturation are
// computed once per column into the two arrays and shared by every row.
PixelStore MakeColorField() {
  PixelStore field;
  field.Allocate(kColorFieldWidth, kColorFieldHeight, 24);
  // Lightness and saturation depend on the column only.
  int32_t lightness[kColorFieldWidth], saturation[kColorFieldWidth];
  for (int32_t x = 0; x < kColorFieldWidth; ++x) {
    const int32_t n = 3 * x + 2;  // where the pixel's red byte sits in the row
    // Lightness grows linearly across the columns: x=0 gives n=2 and 7200/348 = 20, and x=127
    // gives n=383 and 3962.
    lightness[x] = n * 3600 / 348;
    // exp(log(v)/2) is the square root of n/384, so saturation rises fastest at the left. At x=0
    // the root is round(27.7) = 28, giving 28*3600/348 = 289.
    const int64_t root = Round(384.0 * std::exp(std::log(n / 384.0) / 2));
    saturation[x] = static_cast<int32_t>(root * 3600 / 348);
  }
  for (int32_t y = 0; y < kColorFieldHeight; ++y) {
    uint8_t* row = field.Row(y);
    const int32_t hue = y * 3600 / 180;
    for (int32_t x = 0; x < kColorFieldWidth; ++x) {
      // The field's lightness and saturation may pass the scale; StoreHLS limits the channels.
      StoreHLS(row + 3 * x, hue, lightness[x], saturation[x]);
    }
  }
  return field;
}

std::optional<uint32_t> ColorFieldAt(const PixelStore& field, int32_t x, int32_t y) {
  // Coordinates are checked before Row is called, so a point outside the field never indexes the
  // store.
  if (field.BitsPerPixel != 24 || x < 0 || y < 0 || x >= field.Width || y >= field.Height) return std::nullopt;
  const uint8_t* p = field.Row(y) + 3 * static_cast<size_t>(x);
  // Each pixel's bytes sit in blue, green, red order, so p[2] is red and lands in the low byte.
  return uint32_t{p[2]} | uint32_t{p[1]} << 8 | uint32_t{p[0]} << 16;
}

std::string ColorTip(uint32_t color) {
  // Red comes from the low byte, matching the 0x00BBGGRR order ColorFieldAt produces.
  return "Current color selection:\nR = " + std::to_string(color & 0xFF) +
         "\nG = " + std::to_string((color >> 8) & 0xFF) + "\nB = " + std::to_string((color >> 16) & 0xFF);
}

TValueDialogModel::TValueDialogModel(int mode, int32_t initial) : mode_(mode), setup_(ValueModeSetup(mode)) {
  // The colour modes never call SetPosition, so their position stays 0. The other modes store the
  // clamped, snapped initial value while color_ stays 0.
  if (setup_.ColorField)
    color_ = static_cast<uint32_t>(initial);
  else
    SetPosition(setup_.StartsAtZero ? 0 : initial);
}

int32_t TValueDialogModel::SetPosition(int32_t position) {
  // Clamp first, then snap. In vdZoom, 130 passes the clamp and snaps to 125, while 10 clamps to
  // 25 and stays there.
  position = Clamp(position, setup_.Min, setup_.Max);
  // The range ends are multiples of 25, so snapping down stays inside it.
  if (setup_.SnapTo25) position -= position % 25;
  position_ = position;
  return position_;
}

int32_t TValueDialogModel::CommitText(std::string_view text) {
  // Unlike the scroll model, text that does not parse leaves the position as it was.
  if (const std::optional<int32_t> value = ParseDecimal(text)) SetPosition(*value);
  return position_;
}

int32_t TValueDialogModel::PresetGroupHeight() const {
  // Eight presets give 8*22+23 = 199 pixels, and six give 155.
  return static_cast<int32_t>(setup_.Presets.size()) * 22 + 23;
}

std::optional<int32_t> TValueDialogModel::PresetValue(size_t index) const {
  if (index >= setup_.Presets.size()) return std::nullopt;
  const std::string& item = setup_.Presets[index];
  // A text shorter than the "&a = " prefix plus one digit holds no number.
  if (item.size() < 5) return std::nullopt;
  // From the fifth character; the percentages lose their "%".
  std::string_view number = std::string_view(item).substr(4);
  const bool percent = mode_ == vdPartialJpeg || mode_ == vdZoom || mode_ == vdZoom400;
  // For the percent modes the last character is dropped, so "&c = 150%" reads "150".
  if (percent && !number.empty()) number.remove_suffix(1);
  const std::optional<int32_t> value = ParseDecimal(number);
  // A preset outside the range is refused rather than clamped, so ClickPreset does nothing for it.
  if (!value || *value < setup_.Min || *value > setup_.Max) return std::nullopt;
  return value;
}

bool TValueDialogModel::ClickPreset(size_t index) {
  const std::optional<int32_t> value = PresetValue(index);
  if (!value) return false;
  SetPosition(*value);
  return true;
}

int32_t TValueDialogModel::OkResult() const {
  // The colour is reinterpreted as int32_t, so its bits pass through unchanged.
  return setup_.ColorField ? static_cast<int32_t>(color_) : position_;
}

}  // namespace kelvra
