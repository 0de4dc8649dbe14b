/*
 * Tests the value dialogs' models without any window. It covers each numbered mode's caption,
 * range, steps and presets from ValueModeSetup, and how TValueDialogModel clamps, snaps and parses
 * its input and answers OK and Cancel. It also covers the generated colour field and its pixel
 * lookup, the whole-number parser, TScrollValueModel's labels, presets and hex text, and
 * PlaceAtCursor's window placement. Every test walks a local table of cases, with SCOPED_TRACE
 * naming the failing row. Each case builds its own model or resets the position first, so no state
 * carries from one row to the next.
 */
#include "app/value_dialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace kelvra {
namespace {

using Strings = std::vector<std::string>;

// Mode 100's tip; mode 101's below lacks only the clause about cumulative adjustments, so
// comparing both catches a tip taken from the wrong mode.
const char kGammaTip100[] =
    "Adjust the brightness (midtones) of viewed images; subsequent gamma adjustments will be cumulative.\n\n"
    "Values less than \"100\" darken the image. Select \"100\" for original image.\n\nClick a preset for quick change.";
const char kGammaTip101[] =
    "Adjust the brightness (midtones) of viewed images; \n\n"
    "Values less than \"100\" darken the image. Select \"100\" for original image.\n\nClick a preset for quick change.";

TEST(ValueModes, EachModeSetsUpItsCaptionRangeStepsAndPresets) {
  // Preset captions are compared as whole strings: a letter, " = ", then the number that
  // PresetValue reads in a later test.
  const Strings gamma = {"&a = 80", "&b = 100", "&c = 125", "&d = 135", "&e = 145", "&f = 155", "&m = 165", "&n = 185"};
  const Strings zoom6 = {"&a = 50%", "&b = 100%", "&c = 150%", "&d = 200%", "&e = 300%", "&f = 400%"};
  // Mode 401's list is mode 400's first six, so 400 only adds 600% and 800%.
  Strings zoom8 = zoom6;
  zoom8.insert(zoom8.end(), {"&m = 600%", "&n = 800%"});
  // One row per valid mode, field for field as in TValueModeSetup; the colour modes 300 and 301
  // have no range, steps or presets at all.
  const struct {
    int mode;
    const char* caption;
    int32_t min, max, small, large, tick;
    Strings presets;
    std::string tip;
    bool color;
    const char* custom;
    bool autoVisible, snap, zeroStart;
  } cases[] = {
      {100, "Adjust Screen Gamma (1/100)", 50, 300, 1, 10, 25, gamma, kGammaTip100, false, "", false, false, false},
      {101, "Adjust Screen Gamma (1/100)", 50, 300, 1, 10, 25, gamma, kGammaTip101, false, "", false, false, false},
      {200, "Fast (Partial) JPEG Views", 0, 400, 1, 10, 10,
       {"&a = 55%", "&b = 65%", "&c = 75%", "&e = 85%", "&f = 100%", "&m = 125%", "&n = 150%", "&x = 200%"}, "",
       false, "&Disable", false, false, false},
      {300, "Pick a Color", 0, 0, 0, 0, 0, {}, "", true, "Custom", false, false, false},
      {301, "Pick a Color", 0, 0, 0, 0, 0, {}, "", true, "Custom", true, false, false},
      {400, "Set Magnification", 25, 800, 25, 100, 100, zoom8, "", false, "", false, true, false},
      {401, "Set Magnification", 25, 400, 25, 100, 100, zoom6, "", false, "", false, true, false},
      {500, "Rotate Image", 1, 359, 30, 90, 30,
       {"&a = 30", "&b = 45", "&c = 60", "&d = 90", "&e = 180", "&f = 270", "&m = 300", "&n = 315"},
       "Rotate image by degree.\n\nClick a preset for quick change.", false, "", false, false, false},
      {501, "Rotate Image", -18000, 18000, 30, 300, 3000,
       {"&a = -600", "&b = -300", "&c = -150", "&d = -50", "&e = 50", "&f = 150", "&m = 300", "&n = 600"}, "", false,
       "", false, false, true},
      {600, "Custom Aspect Ratio n:1000", 300, 3000, 1, 50, 300,
       {"&a = 0800", "&b = 0938", "&c = 1067", "&d = 1334", "&e = 1667", "&f = 1778", "&m = 2110", "&n = 2350"}, "",
       false, "", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const TValueModeSetup s = ValueModeSetup(c.mode);
    EXPECT_EQ(s.Caption, c.caption);
    EXPECT_EQ(s.Min, c.min);
    EXPECT_EQ(s.Max, c.max);
    EXPECT_EQ(s.SmallStep, c.small);
    EXPECT_EQ(s.LargeStep, c.large);
    EXPECT_EQ(s.TickFrequency, c.tick);
    EXPECT_EQ(s.Presets, c.presets);
    EXPECT_EQ(s.Tip, c.tip);
    EXPECT_EQ(s.ColorField, c.color);
    EXPECT_EQ(s.CustomCaption, c.custom);
    EXPECT_EQ(s.AutoVisible, c.autoVisible);
    EXPECT_EQ(s.SnapTo25, c.snap);
    EXPECT_EQ(s.StartsAtZero, c.zeroStart);
    // Preset box height is the preset count times 22 plus 23: the eight gamma presets give 8 * 22
    // + 23 = 199, and a colour mode with none gives 23.
    EXPECT_EQ(TValueDialogModel(c.mode, 0).PresetGroupHeight(), static_cast<int32_t>(c.presets.size()) * 22 + 23);
  }
  // Mode numbers outside the table are refused with std::invalid_argument by ValueModeSetup and by
  // the model's constructor alike; 402 shows that only the listed numbers within a hundred are
  // accepted.
  EXPECT_THROW(ValueModeSetup(0), std::invalid_argument);
  EXPECT_THROW(ValueModeSetup(402), std::invalid_argument);
  EXPECT_THROW(TValueDialogModel(700, 0), std::invalid_argument);
}

TEST(ValueDialogModel, StartsAtTheInitialValueInsideTheRange) {
  const struct {
    int mode;
    int32_t initial, position;
  } cases[] = {
      {100, 120, 120}, {100, 10, 50},      {100, 1000, 300}, {200, 85, 85},   {200, -1, 0},     {400, 100, 100},
      {400, 137, 125}, {400, 0, 25},       {401, 800, 400},  {500, 90, 90},   {500, 0, 1},      {501, 1234, 0},
      {501, -9000, 0}, {600, 1334, 1334},  {600, 0, 300},
  };
  // The initial value is clamped into the mode's range: 10 in mode 100 becomes 50 and 1000 becomes
  // 300. Mode 400 also lands on a multiple of 25, so 137 gives 125. Mode 501, whose setup starts
  // at zero, ignores the initial value and shows 0 even for 1234, which lies inside its range.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.initial);
    const TValueDialogModel m(c.mode, c.initial);
    EXPECT_EQ(m.Position(), c.position);
    // The text box shows the adjusted position, not the value passed in.
    EXPECT_EQ(m.PositionText(), std::to_string(c.position));
    EXPECT_EQ(m.OkResult(), c.position);
  }
}

TEST(ValueDialogModel, MagnificationSnapsDownTo25AndNeverLeavesItsRange) {
  const struct {
    int mode;
    int32_t given, position;
  } cases[] = {
      {400, 137, 125}, {400, 125, 125}, {400, 149, 125},    {400, 150, 150},     {400, 26, 25},
      {400, 24, 25},   {400, -30, 25},  {400, 799, 775},    {400, 800, 800},     {400, 801, 800},
      {400, INT_MAX, 800}, {400, INT_MIN, 25}, {401, 450, 400}, {401, 399, 375}, {401, 401, 400},
      // Other modes keep every step.
      {600, 1337, 1337}, {100, 137, 137}, {500, 359, 359},  {500, 360, 359},  {501, -18001, -18000},
  };
  // Each value goes in twice, once by SetPosition and once as decimal text through CommitText, and
  // both must end on the same position.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.given);
    TValueDialogModel m(c.mode, 100);
    // In mode 400 the result is the largest multiple of 25 not above the value, held to 25..800.
    // So 149 gives 125, 799 gives 775, 24 is raised to 25, and INT_MAX and INT_MIN stop at 800 and
    // 25. Mode 401 does the same within 25..400.
    EXPECT_EQ(m.SetPosition(c.given), c.position);
    EXPECT_EQ(m.Position(), c.position);
    TValueDialogModel typed(c.mode, 100);
    EXPECT_EQ(typed.CommitText(std::to_string(c.given)), c.position);
  }
}

TEST(ValueDialogModel, CommittedTextMovesThePositionOrIsReplacedByIt) {
  const struct {
    int mode;
    int32_t initial;
    const char* text;
    int32_t position;
  } cases[] = {
      {501, 0, "-50", -50},       // negative values can be typed
      {501, 0, "-", 0},           // a lone sign is not a number
      {501, 0, "  -17999 ", -17999},
      {600, 1000, "0800", 800},   // decimal, not octal
      {600, 1000, "0938", 938},
      {600, 1000, "abc", 1000},
      {600, 1000, "", 1000},
      {600, 1000, "12.5", 1000},
      {600, 1000, "1e3", 1000},
      {600, 1000, "0x400", 1000},
      {600, 1000, "99999999999", 1000},
      {600, 1000, "5000", 3000},
      {100, 100, "20", 50},
      {100, 100, "+120", 120},
      {400, 100, "690", 675},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " \"" << c.text << "\"");
    TValueDialogModel m(c.mode, c.initial);
    // A whole int32 number is clamped into the range: 5000 gives 3000, 20 in mode 100 gives 50,
    // and 690 in mode 400 gives 675. Text that is not one leaves the position where it was, here
    // 1000. That covers letters, empty text, a decimal point, an exponent, hex and 99999999999.
    // Either way the text box is then rewritten from the position.
    EXPECT_EQ(m.CommitText(c.text), c.position);
    EXPECT_EQ(m.PositionText(), std::to_string(c.position));
  }
}

TEST(ValueDialogModel, PresetsReadTheNumberFromTheFifthCharacter) {
  const struct {
    int mode;
    size_t index;
    std::optional<int32_t> value;
  } cases[] = {
      {600, 0, 800},  {600, 1, 938},   {600, 2, 1067},  {600, 7, 2350},  {200, 0, 55},   {200, 4, 100},
      {200, 7, 200},  {400, 5, 400},   {400, 7, 800},   {401, 5, 400},   {401, 6, std::nullopt},
      {100, 0, 80},   {101, 7, 185},   {500, 7, 315},   {501, 0, -600},  {501, 3, -50},  {300, 0, std::nullopt},
  };
  // PresetValue reads the number after a caption's " = ": "&a = 0800" gives 800 and "&f = 100%"
  // gives 100, so a trailing percent sign is accepted here though ParseDecimal refuses it. An
  // index past the list gives no value, as 6 does in mode 401 and any index in mode 300.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.index);
    TValueDialogModel m(c.mode, 0);
    EXPECT_EQ(m.PresetValue(c.index), c.value);
    // A click with no value returns false and leaves the position. Otherwise it moves there, and
    // OK answers that value, even in mode 501, which started at 0.
    const int32_t before = m.Position();
    EXPECT_EQ(m.ClickPreset(c.index), c.value.has_value());
    EXPECT_EQ(m.Position(), c.value.value_or(before));
    if (c.value) {
      EXPECT_EQ(m.OkResult(), *c.value);
    }
  }
}

TEST(ValueDialogModel, AnswersOfOkCancelAndAuto) {
  const struct {
    int mode;
    int32_t initial, ok, cancel;
  } cases[] = {
      {100, 120, 120, static_cast<int32_t>(0xFF000000u)},
      {101, 90, 90, static_cast<int32_t>(0xFF000000u)},
      {200, 85, 85, static_cast<int32_t>(0xFF000000u)},
      {300, 0x00336699, 0x00336699, static_cast<int32_t>(0xFF000000u)},
      {301, static_cast<int32_t>(0x80000005u), -2147483643, static_cast<int32_t>(0xFF000000u)},
      {400, 300, 300, static_cast<int32_t>(0xFF000000u)},
      {401, 50, 50, static_cast<int32_t>(0xFF000000u)},
      {500, 90, 90, 0},
      {501, 90, 0, 0},
      {600, 1334, 1334, static_cast<int32_t>(0xFF000000u)},
  };
  // OK answers the position. The colour modes hand back the initial value bit for bit, so
  // 0x80000005 read as int32 is -2147483643, and mode 501 answers 0 because it starts at zero.
  // Cancel gives 0 in modes 500 and 501 and 0xFF000000 in every other mode.
  // ValueDialogCancelResult gives the same from the mode number alone.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    const TValueDialogModel m(c.mode, c.initial);
    EXPECT_EQ(m.OkResult(), c.ok);
    EXPECT_EQ(m.CancelResult(), c.cancel);
    EXPECT_EQ(ValueDialogCancelResult(c.mode), c.cancel);
  }
  // AutoResult is static, so it is one value for every mode.
  EXPECT_EQ(TValueDialogModel::AutoResult(), static_cast<int32_t>(0x88FFFFFFu));
  TValueDialogModel pick(301, 0);
  // SetColor replaces the colour that OK reports, whatever the initial value was.
  pick.SetColor(0x0000FF00);
  EXPECT_EQ(pick.OkResult(), 0x0000FF00);
}

TEST(ColorField, GeneratedFromHlsWithChannelsLimitedTo255) {
  const PixelStore field = MakeColorField();
  ASSERT_EQ(field.Width, 128);
  ASSERT_EQ(field.Height, 180);
  ASSERT_EQ(field.BitsPerPixel, 24);
  // x, y from the top left; red, green, blue worked out by hand from the HLS formulas.
  const struct {
    int32_t x, y;
    uint8_t r, g, b;
  } cases[] = {
      {0, 0, 2, 1, 1},          // hue 0, lightness 20, saturation 289
      {0, 179, 2, 1, 1},
      {127, 0, 252, 255, 255},  // lightness and saturation 3962: green and blue limited
      {127, 179, 252, 255, 255},
      {56, 0, 216, 33, 33},     // sqrt(384 * 170) = 255.4995 rounds to 255
      {56, 60, 33, 216, 33},    // hue 1200
      {64, 90, 54, 231, 231},   // hue 1800, lightness above 1800
      {30, 45, 67, 104, 31},
      {100, 150, 254, 188, 254},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    // Row(y) counts from the top and stores each pixel blue, green, red. ColorFieldAt packs the
    // same pixel with red in the low byte, green in the next and blue in the third.
    const uint8_t* p = field.Row(c.y) + 3 * c.x;
    EXPECT_EQ(p[0], c.b);
    EXPECT_EQ(p[1], c.g);
    EXPECT_EQ(p[2], c.r);
    EXPECT_EQ(ColorFieldAt(field, c.x, c.y), uint32_t{c.r} | uint32_t{c.g} << 8 | uint32_t{c.b} << 16);
  }
  // Storage is bottom-up: the top row (hue 0) is the last in memory.
  EXPECT_EQ(field.Data[(179 * field.Stride) + 56 * 3 + 2], 216);
  // A coordinate outside 0..127 by 0..179 gives no colour.
  EXPECT_EQ(ColorFieldAt(field, -1, 0), std::nullopt);
  EXPECT_EQ(ColorFieldAt(field, 128, 0), std::nullopt);
  EXPECT_EQ(ColorFieldAt(field, 0, 180), std::nullopt);
  // The tooltip unpacks a colour the same way: 0x42 in the low byte is red 66, 0x21 is green 33,
  // and 0xD8 is blue 216.
  EXPECT_EQ(ColorTip(0x00D82142), "Current color selection:\nR = 66\nG = 33\nB = 216");
}

TEST(ParseDecimal, WholeNumbersOnly) {
  const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"0", 0},          {"0800", 800},  {" 55", 55},       {"55 ", 55},    {"-600", -600},
      {"+7", 7},         {"", std::nullopt}, {" ", std::nullopt}, {"-", std::nullopt}, {"5 5", std::nullopt},
      {"55%", std::nullopt}, {"x", std::nullopt}, {"--1", std::nullopt},
      {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt}, {"99999999999999999999", std::nullopt},
  };
  // Only one optional sign and decimal digits are accepted, with spaces allowed only around them.
  // Leading zeros stay decimal. A percent sign, a second sign or an inner space gives no value.
  // The range is exactly int32: 2147483647 and -2147483648 pass, and one beyond either end fails.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseDecimal(c.text), c.value);
  }
}

// Builds a scroll setup with steps 8 and 1 and the presets 1, 3, 5, 10, 15 and 30. Tests vary only
// the range, the start and the track-bar and preset switches.
TScrollValueSetup MakeSetup(int32_t min, int32_t max, int32_t start, bool trackBar = false, bool presets = false) {
  TScrollValueSetup s;
  s.Min = min, s.Max = max, s.Start = start;
  s.LargeStep = 8, s.SmallStep = 1;
  s.Presets = {1, 3, 5, 10, 15, 30};
  s.ShowPresets = presets;
  s.TrackBar = trackBar;
  return s;
}

TEST(ScrollValueModel, TypedTextIsLimitedToTheRangeOrRestoresTheStart) {
  TScrollValueModel m("Add JPEG artifacts", "1=(low)", "255=(high)", MakeSetup(1, 255, 48));
  const struct {
    const char* text;
    int32_t position;
  } cases[] = {
      {"300", 255}, {"x", 48}, {"100", 100}, {"", 48}, {"-5", 1}, {"0100", 100}, {" 7 ", 7}, {"7.5", 48},
  };
  // Each case moves to 20 first and then commits. A number is clamped into 1..255, so 300 gives
  // 255 and -5 gives 1. Unreadable text returns to the setup's start of 48, not to the 20 just
  // set. OK reports the result and the text box is rewritten.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    m.SetPosition(20);
    EXPECT_EQ(m.CommitText(c.text), c.position);
    EXPECT_EQ(m.OkResult(), c.position);
    EXPECT_EQ(m.PositionText(), std::to_string(c.position));
  }
  // SetPosition clamps to the same range without going through text.
  m.SetPosition(1000);
  EXPECT_EQ(m.Position(), 255);
  m.SetPosition(-1000);
  EXPECT_EQ(m.Position(), 1);
  // Cancel is static: -999 whatever the setup.
  EXPECT_EQ(TScrollValueModel::CancelResult(), -999);
}

TEST(ScrollValueModel, LabelsCaptionsAndPresets) {
  const struct {
    const char* title;
    const char* low;
    const char* high;
    bool trackBar;
    int32_t position;
    const char* caption;
    const char* lowShown;
    const char* highShown;
  } cases[] = {
      {"Add JPEG artifacts", "1=(low)", "255=(high)", false, 48, "Add JPEG artifacts", "1=(low)", "255=(high)"},
      {"Go to Slide Index", "", "", false, 3, "Go to Slide Index", "1", "40"},
      {"Variable Thumbnails", "Smallest", "Largest ", true, 4, "Variable Thumbnails 120x90", "Smallest", "Largest "},
      {"Variable Thumbnails", "", "", true, 8, "Variable Thumbnails 168x126", "", ""},
      // The size name only follows a track bar, and "Thumb" is matched with its case.
      {"Variable Thumbnails", "", "", false, 4, "Variable Thumbnails", "1", "40"},
      {"thumbnail size", "a", "b", true, 4, "thumbnail size", "a", "b"},
      {"Color reduction method", "Standard", "Optimal", true, 2, "Color reduction method", "Standard", "Optimal"},
  };
  // Empty low and high labels are filled with the range ends as text, 1 and 40, unless the dialog
  // is a track bar; then they stay empty. Labels that were given are kept as they are, trailing
  // space included.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    TScrollValueModel m(c.title, c.low, c.high, MakeSetup(1, 40, c.position, c.trackBar));
    EXPECT_EQ(m.Caption(), c.caption);
    EXPECT_EQ(m.LowLabel(), c.lowShown);
    EXPECT_EQ(m.HighLabel(), c.highShown);
  }
  const char* names[] = {"168x126", "64x48", "80x60", "96x72", "120x90", "132x99", "144x108", "152x114", "168x126"};
  // Positions 1 to 8 name the sizes from smallest to largest; 0 and -1 both give the largest,
  // 168x126, as 8 does.
  for (int32_t p = 0; p <= 8; ++p) EXPECT_EQ(ThumbSizeName(p), names[p]) << p;
  EXPECT_EQ(ThumbSizeName(-1), "168x126");

  TScrollValueModel thumbs("Variable Thumbnails", "Smallest", "Largest ", MakeSetup(1, 8, 2, true));
  thumbs.SetPosition(7);
  // The caption follows the position: after SetPosition(7) it names 152x114 instead of the start's
  // 80x60.
  EXPECT_EQ(thumbs.Caption(), "Variable Thumbnails 152x114");

  TScrollValueModel wait("Slide wait (seconds)", "", "", MakeSetup(0, 28800, 0, false, true));
  EXPECT_TRUE(wait.ShowPresets());
  const Strings captions = {"&a = 1", "&b = 3", "&c = 5", "&d = 10", "&e = 15", "&f = 30"};
  // Preset captions take the letters a to f in order, followed by the preset value.
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(wait.PresetCaption(i), captions[i]);
  // A click sets the position to the preset's value and returns it.
  EXPECT_EQ(wait.ClickPreset(3), 10);
  TScrollValueModel narrow("Neighborhood size", "narrow", "wide", MakeSetup(1, 12, 5, false, true));
  EXPECT_EQ(narrow.ClickPreset(5), 12);  // 30 is beyond the range
}

TEST(ScrollValueModel, HexLabelFromAMaximumOf0x100000) {
  const struct {
    int32_t max, position;
    bool shown;
    const char* hex;
  } cases[] = {
      {0xFFFFF, 255, false, "000000FF"},
      {0x100000, 0x100000, true, "00100000"},
      {0x7FFFFFFF, 0x12ABCDEF, true, "12ABCDEF"},
  };
  // The hex text always gives eight upper-case digits of the position. It is shown only once the
  // maximum reaches 0x100000, and 0xFFFFF is one short.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    TScrollValueModel m("t", "", "", MakeSetup(0, c.max, c.position));
    EXPECT_EQ(m.ShowHex(), c.shown);
    EXPECT_EQ(m.HexText(), c.hex);
  }
  TScrollValueModel negative("t", "", "", MakeSetup(-5, 0x100000, -1));
  // A negative position is written as its 32-bit two's complement, so -1 is FFFFFFFF.
  EXPECT_EQ(negative.HexText(), "FFFFFFFF");
}

TEST(ScrollValueModel, EmptyAndReversedRangesHoldOneValue) {
  const struct {
    int32_t min, max, start;
  } cases[] = {{1, 1, 1}, {1, 1, 9}, {5, 2, 0}, {0, 0, -3}};
  // A range whose maximum is not above its minimum collapses to the minimum. Max reports it, and
  // any start, typed number, unreadable text or preset ends there. The high label shows it, so {5,
  // 2, 0} holds only 5.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    TScrollValueModel m("Jump to Slide #", "", "", MakeSetup(c.min, c.max, c.start, false, true));
    EXPECT_EQ(m.Min(), c.min);
    EXPECT_EQ(m.Max(), c.min);
    EXPECT_EQ(m.Position(), c.min);
    EXPECT_EQ(m.CommitText("77"), c.min);
    EXPECT_EQ(m.CommitText("x"), c.min);
    EXPECT_EQ(m.ClickPreset(0), c.min);
    EXPECT_EQ(m.HighLabel(), std::to_string(c.min));
  }
}

TEST(PlaceAtCursor, CentredOnTheCursorAndKeptOnTheScreen) {
  const TWindowBounds screen{0, 0, 1000, 800};
  const struct {
    int32_t cx, cy, w, h;
    TWindowPos pos;
  } cases[] = {
      {500, 400, 300, 200, {350, 300}},
      {990, 790, 300, 200, {700, 600}},    // right and bottom edges inside
      {10, 5, 300, 200, {0, 0}},           // left and top not below 0
      {500, 400, 1200, 900, {0, 0}},       // larger than the screen: the top left stays visible
      {1000, 0, 301, 201, {699, 0}},
  };
  // The top left is the cursor minus half the size, so (500 - 150, 400 - 100) gives (350, 300). It
  // is then pulled back so the right and bottom edges stay on the screen. Last it is held at the
  // left and top, which wins for a window larger than the screen. For a window 301 wide at x 1000,
  // 850 is pulled back to 1000 - 301 = 699.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.cx << "," << c.cy);
    EXPECT_EQ(PlaceAtCursor(c.cx, c.cy, c.w, c.h, screen), c.pos);
  }
  // The bounds are left, top, right and bottom, not a size. On a screen from 1000 to 2000, 1950 -
  // 150 = 1800 is pulled back to 2000 - 300 = 1700, and y 100 - 100 = 0 stays.
  EXPECT_EQ(PlaceAtCursor(1950, 100, 300, 200, TWindowBounds{1000, 0, 2000, 800}), (TWindowPos{1700, 0}));
}

}  // namespace
}  // namespace kelvra
