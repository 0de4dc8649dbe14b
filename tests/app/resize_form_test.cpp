/*
 * Tests the model behind the resize dialog. Each test builds a TResizeRequest, wraps it in a
 * TResizeFormModel and drives it with the commit, step, reset and sizing-list calls that the
 * dialog's edit boxes, spin buttons and list make. It then reads back the sides, the scale texts,
 * the tip and the TResizeResult. Table cases cover the aspect link between the sides, the per-side
 * maximum, parsing scales in hundredths, the corrections Validate makes before OK, and the
 * controls ResizeKindSetup picks per kind. The last test goes through ShowResizeDialog with
 * scripted and non-interactive dialog providers.
 */
#include "app/resize_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace kelvra {
namespace {

using Strings = std::vector<std::string>;

// Expected tip for both rkResize and rkDistill, so the kinds test compares both against one
// literal.
const char kResizeTip[] =
    "Highlight and type new values in edit box, then press <enter> to validate.\n\n"
    "Disable \"Keep aspect ratio\" option to customize aspect ratio (e.g., 16:9 widescreen).";

// Only size, kind and title are set; every other field keeps the TResizeRequest default, so tests
// assign X, Y, the maxima or BitDepth themselves. The dialog test expects this title to come back
// as the recorded caption.
TResizeRequest Request(int32_t width, int32_t height, int kind = rkResize) {
  TResizeRequest r;
  r.Width = width;
  r.Height = height;
  r.Kind = kind;
  r.Title = "Image Resize (interpolate only)";
  return r;
}

// Pair of sides with defaulted equality, so EXPECT_EQ can compare a whole result in one check.
struct Size {
  int32_t width, height;
  friend bool operator==(const Size&, const Size&) = default;
};
// Prints a failing size as "WxH" in gtest messages.
std::ostream& operator<<(std::ostream& os, const Size& s) { return os << s.width << "x" << s.height; }
Size SizeOf(const TResizeFormModel& m) { return {m.Width(), m.Height()}; }

TEST(ResizeFormModel, TypedSideKeepsTheAspectRatioWithinTheMaximum) {
  const struct {
    const char* name;
    Size base;
    bool width;  // typed into the width edit, else the height
    const char* typed;
    bool keep;
    Size result;
    const char* xScale;
    const char* yScale;
    // Only the last case overrides this; it shows that the request's MaxWidth replaces
    // kResizeMaxSide, since 800x600 at width 5000 stops at 1000x750.
    int32_t maxWidth = kResizeMaxSide;
  } cases[] = {
      {"maximum width", {4000, 3000}, true, "16384", true, {16384, 12288}, "409.6", "409.6"},
      {"beyond the maximum is limited", {4000, 3000}, true, "20000", true, {16384, 12288}, "409.6", "409.6"},
      {"height would pass the maximum", {3000, 4000}, true, "16384", true, {12288, 16384}, "409.6", "409.6"},
      {"typed height", {4000, 3000}, false, "1500", true, {2000, 1500}, "50.0", "50.0"},
      {"typed height, width would pass", {4000, 3000}, false, "16384", true, {16384, 12288}, "409.6", "409.6"},
      {"halves round to even", {4, 2}, true, "5", true, {5, 2}, "125.0", "100.0"},
      {"another half to even", {4, 2}, true, "9", true, {9, 4}, "225.0", "200.0"},
      {"zero gives one pixel", {4000, 3000}, true, "0", true, {1, 1}, "0.0", "0.0"},
      {"negative gives one pixel", {4000, 3000}, false, "-5", true, {1, 1}, "0.0", "0.0"},
      {"not a number", {4000, 3000}, true, "12a", true, {4000, 3000}, "100.0", "100.0"},
      {"aspect off", {4000, 3000}, true, " 2000 ", false, {2000, 3000}, "50.0", "100.0"},
      {"caller's maximum", {800, 600}, true, "5000", true, {1000, 750}, "125.0", "125.0", 1000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResizeRequest request = Request(c.base.width, c.base.height);
    // Set on every case, so the cases without their own limit run against kResizeMaxSide.
    request.MaxWidth = c.maxWidth;
    TResizeFormModel m(request);
    // The aspect choice is made before the commit, because the commit decides at that moment
    // whether the other side follows.
    m.SetKeepAspect(c.keep);
    if (c.width)
      m.CommitWidth(c.typed);
    else
      m.CommitHeight(c.typed);
    EXPECT_EQ(SizeOf(m), c.result);
    EXPECT_EQ(m.XScaleText(), c.xScale);
    EXPECT_EQ(m.YScaleText(), c.yScale);
  }
}

// Scales are kept as whole hundredths: "100.259" gives 10025, so the third decimal is cut, not
// rounded. Signs, surrounding spaces and a bare "." fraction or trailing dot are accepted.
// Exponents, commas, doubled or lone signs, an empty string and the eleven-digit value all give
// nullopt.
TEST(ResizeFormModel, ParseScaleKeepsHundredths) {
  const struct {
    const char* text;
    std::optional<int64_t> hundredths;
  } cases[] = {{"12.5", 1250},  {"-3", -300},      {"+100.25", 10025}, {"100.259", 10025}, {".5", 50},
               {"5.", 500},     {" 7 ", 700},      {"0", 0},           {"", std::nullopt}, {".", std::nullopt},
               {"1e3", std::nullopt}, {"12,5", std::nullopt}, {"--1", std::nullopt}, {"-", std::nullopt},
               {"99999999999", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(ParseScale(c.text), c.hundredths) << '"' << c.text << '"';
}

// Worked example: 33.33 % of 4000 is 1333.2, giving 1333, and of 3000 is 999.9, giving 1000. The
// scale text keeps one decimal ("33.3"). For 12.345, the value 1234 hundredths times 4000 is
// 493.6, giving 494. On a side of 10, 15 % gives (10*1500 + 5000) div 10000 = 2 and 14 % gives
// 19000 div 10000 = 1. After these, the typed percentage stays in the scale text even though 2 of
// 10 is really 20 %.
TEST(ResizeFormModel, TypedScaleSetsTheSides) {
  const struct {
    const char* name;
    Size base;
    bool x;  // typed into the X scale, else the Y scale
    const char* typed;
    bool keep;
    Size result;
    const char* xScale;
    const char* yScale;
  } cases[] = {
      {"half", {4000, 3000}, true, "50", true, {2000, 1500}, "50.0", "50.0"},
      {"two decimals count", {4000, 3000}, true, "33.33", true, {1333, 1000}, "33.3", "33.3"},
      {"third decimal dropped", {4000, 3000}, true, "12.345", false, {494, 3000}, "12.3", "100.0"},
      {"plus 5000 rounds half up", {10, 10}, true, "15", false, {2, 10}, "15.0", "100.0"},
      {"below the half", {10, 10}, true, "14", false, {1, 10}, "14.0", "100.0"},
      {"zero gives one pixel", {4000, 3000}, true, "0", true, {1, 1}, "0.0", "0.0"},
      {"negative product gives the maximum", {4000, 3000}, true, "-50", false, {16384, 3000}, "409.6", "100.0"},
      {"negative product, aspect kept", {4000, 3000}, true, "-50", true, {16384, 12288}, "409.6", "409.6"},
      {"limited width, aspect kept", {4000, 3000}, true, "1000", true, {16384, 12288}, "409.6", "409.6"},
      {"limited height, aspect kept", {4000, 3000}, false, "1000", true, {16384, 12288}, "409.6", "409.6"},
      {"y scale alone", {4000, 3000}, false, "200", false, {4000, 6000}, "100.0", "200.0"},
      {"not a number", {4000, 3000}, true, "half", true, {4000, 3000}, "100.0", "100.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResizeFormModel m(Request(c.base.width, c.base.height));
    m.SetKeepAspect(c.keep);
    if (c.x)
      m.CommitXScale(c.typed);
    else
      m.CommitYScale(c.typed);
    EXPECT_EQ(SizeOf(m), c.result);
    EXPECT_EQ(m.XScaleText(), c.xScale);
    EXPECT_EQ(m.YScaleText(), c.yScale);
  }
}

TEST(ResizeFormModel, SpinButtonsStepTheScaleByWholePercent) {
  TResizeFormModel m(Request(4000, 3000));
  m.StepXScale(+1);
  EXPECT_EQ(m.XScaleText(), "101.9");
  EXPECT_EQ(m.YScaleText(), "101.9");
  EXPECT_EQ(SizeOf(m), (Size{4076, 3057}));
  m.StepXScale(+1);
  EXPECT_EQ(m.XScaleText(), "102.9");
  m.StepYScale(-1);
  EXPECT_EQ(m.YScaleText(), "101.0");
  EXPECT_EQ(SizeOf(m), (Size{4040, 3030}));

  m.SetKeepAspect(false);
  m.CommitXScale("1.5");
  m.StepXScale(-1);
  // Stepping down from 1.5 ends at 1.0, not 0.5. Width 40 is 1 % of 4000, and the height stays
  // because aspect is off.
  EXPECT_EQ(m.XScaleText(), "1.0") << "down stops at one percent";
  EXPECT_EQ(m.Width(), 40);
  EXPECT_EQ(m.Height(), 3030);

  // The pixel spin buttons go through the same limits as typing.
  m.CommitWidth("1");
  // A width of 1 stepped down stays 1, the same floor as typing zero.
  m.StepWidth(-1);
  EXPECT_EQ(m.Width(), 1);
  m.SetKeepAspect(true);
  m.CommitWidth("16384");
  m.StepWidth(+1);
  // Stepping past 16384 changes nothing, and the height keeps the 4:3 link at 12288.
  EXPECT_EQ(SizeOf(m), (Size{16384, 12288}));
  m.StepHeight(-1);
  // One pixel off the height gives 12287, and 12287*4/3 = 16382.67 rounds to width 16383.
  EXPECT_EQ(SizeOf(m), (Size{16383, 12287}));
}

// The first Validate reports false when it had to cut something, and leaves the cut values. For a
// selection, 600 + 100 passes 640, so the width becomes 40. An origin of 700 moves to 639 with
// width 1. A border of 200 becomes 127 and one of 0 becomes 1. A position may go down to -10 and
// at most to MaxHeight - 1 = 1079. Maxima above the dialog's own are capped at 16384.
TEST(ResizeFormModel, OkCutsValuesThatPassTheMaximumAndResetRestores) {
  const struct {
    const char* name;
    int kind;
    int32_t x, y, width, height, maxWidth, maxHeight;
    TResizeResult after;  // the values after the check
    // Whether the first Validate accepts the request without cutting.
    bool fits;
  } cases[] = {
      {"selection inside", rkSelection, 10, 20, 100, 50, 640, 480, {10, 20, 100, 50, 0, 0, -1}, true},
      {"origin plus width passes", rkSelection, 600, 0, 100, 480, 640, 480, {600, 0, 40, 480, 0, 0, -1}, false},
      {"origin plus height passes", rkSelection, 0, 400, 640, 100, 640, 480, {0, 400, 640, 80, 0, 0, -1}, false},
      {"origin beyond the picture", rkSelection, 700, 0, 10, 10, 640, 480, {639, 0, 1, 10, 0, 0, -1}, false},
      {"border above its maximum", rkBorder, 0, 0, 200, 20, 127, 127, {0, 0, 127, 20, 0, 0, -1}, false},
      {"empty border", rkBorder, 0, 0, 0, 5, 127, 127, {0, 0, 1, 5, 0, 0, -1}, false},
      {"window left of the screen", rkPosition, -10, -3, 0, 0, 1920, 1080, {-10, -3, 0, 0, 0, 0, -1}, true},
      {"window too far left", rkPosition, -20, 5000, 0, 0, 1920, 1080, {-10, 1079, 0, 0, 0, 0, -1}, false},
      {"maxima above the dialog's", rkWindowSize, 0, 0, 20000, 100, 30000, 30000,
       {0, 0, 16384, 100, 0, 0, -1}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResizeRequest request = Request(c.width, c.height, c.kind);
    request.X = c.x, request.Y = c.y, request.MaxWidth = c.maxWidth, request.MaxHeight = c.maxHeight;
    TResizeFormModel m(request);
    EXPECT_EQ(m.Validate(), c.fits);
    EXPECT_EQ(m.Result(), c.after);
    EXPECT_EQ(m.Tip(), c.fits ? ResizeKindSetup(c.kind).Tip : kResizeCorrectedTip);
    // A second Validate must then pass, so the cut values fit their own limits.
    EXPECT_TRUE(m.Validate()) << "the cut values fit";
    // Reset gives back the request's original origin and sides and the kind's normal tip.
    m.Reset();
    EXPECT_EQ(m.Tip(), ResizeKindSetup(c.kind).Tip);
    EXPECT_EQ(m.X(), c.x);
    EXPECT_EQ(m.Width(), c.width);
  }
  EXPECT_EQ(std::string(kResizeCorrectedTip),
            "Values corrected.\nPlease review changes.\n\nClick Reset to restore\noriginal values.");

  // Typed origins are limited at once; Reset also restores the scales.
  TResizeRequest selection = Request(100, 50, rkSelection);
  selection.MaxWidth = 640, selection.MaxHeight = 480;
  TResizeFormModel m(selection);
  // Typed origins are clamped right away, without waiting for Validate: 9999 becomes MaxWidth - 1
  // = 639 and -4 becomes 0.
  m.CommitX("9999");
  m.CommitY("-4");
  m.CommitXScale("50");
  EXPECT_EQ(m.X(), 639);
  EXPECT_EQ(m.Y(), 0);
  m.Reset();
  EXPECT_EQ(m.X(), 0);
  EXPECT_EQ(SizeOf(m), (Size{100, 50}));
  EXPECT_EQ(m.XScaleText(), "100.0");
}

// The three sizing entries are always listed. In these cases the list is enabled and starts on
// entry 1 only for rkResize with bit depth 1 and rkDistill with 0; other depths and kinds leave it
// disabled on entry 0. Depth -2 shows the color panel for the resize, border and fill kinds.
TEST(ResizeFormModel, SizingListFollowsTheBitDepth) {
  const Strings options = {"Normal", "Preserve Black", "Preserve White"};
  const struct {
    int kind;
    int32_t bitDepth;
    bool enabled;
    int index;
    bool colorPanel;
  } cases[] = {
      {rkResize, 1, true, 1, false},   {rkDistill, 0, true, 1, false},  {rkResize, 4, false, 0, false},
      {rkResize, 24, false, 0, false}, {rkResize, -2, false, 0, true},  {rkBorder, -2, false, 0, true},
      {rkFill, -2, false, 0, true},    {rkSelection, 1, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.bitDepth);
    TResizeRequest request = Request(640, 480, c.kind);
    request.BitDepth = c.bitDepth;
    TResizeFormModel m(request);
    EXPECT_EQ(m.SizingItems(), options);
    EXPECT_EQ(m.SizingEnabled(), c.enabled);
    EXPECT_EQ(m.SizingIndex(), c.index);
    EXPECT_EQ(m.ShowColorPanel(), c.colorPanel);
    m.SetSizingIndex(2);
    // SetSizingIndex only takes effect while the list is enabled; otherwise Result keeps the
    // starting entry.
    EXPECT_EQ(m.Result().SizingOption, c.enabled ? 2 : c.index) << "a disabled list keeps its entry";
  }

  // Video windows: the list holds the presets, and the size picks the entry.
  TResizeFormModel video(Request(320, 240, rkVideo));
  const Strings presets = video.SizingItems();
  ASSERT_EQ(presets.size(), 7u);
  EXPECT_EQ(presets.front(), " 320 x 240");
  EXPECT_EQ(presets.back(), " 512 x 480");
  EXPECT_TRUE(video.SizingEnabled());
  EXPECT_EQ(video.SizingIndex(), 0);
  video.SetSizingIndex(6);
  EXPECT_EQ(SizeOf(video), (Size{512, 480}));
  EXPECT_EQ(video.Result().SizingOption, 6);
  video.CommitWidth("500");
  EXPECT_EQ(video.SizingIndex(), -1);
}

// Percent is in hundredths and is given only for resize kinds whose X and Y scales are equal.
// Example: width 1234 of 4000 is 0.3085, so 3085. A base 3 wide at 50 % rounds to 2, and 2/3
// truncates to 6666. Unequal scales, other kinds and a zero base give -1.
TEST(ResizeFormModel, PercentOnlyForResizeKindsWithEqualScales) {
  const struct {
    const char* name;
    int kind;
    Size base;
    std::function<void(TResizeFormModel&)> act;
    int32_t percent;
  } cases[] = {
      {"untouched", rkDistill, {4000, 3000}, [](TResizeFormModel&) {}, 10000},
      {"half", rkResize, {4000, 3000}, [](TResizeFormModel& m) { m.CommitXScale("50"); }, 5000},
      {"typed width, aspect kept", rkResize, {4000, 3000}, [](TResizeFormModel& m) { m.CommitWidth("1234"); }, 3085},
      {"scales differ", rkResize, {4000, 3000},
       [](TResizeFormModel& m) {
         m.SetKeepAspect(false);
         m.CommitWidth("2000");
       },
       -1},
      {"truncated from the width", rkResize, {3, 1000}, [](TResizeFormModel& m) { m.CommitXScale("50"); }, 6666},
      {"not a resize kind", rkSelection, {4000, 3000}, [](TResizeFormModel& m) { m.CommitXScale("50"); }, -1},
      {"no base", rkResize, {0, 0}, [](TResizeFormModel& m) {
         m.CommitWidth("10");
         m.CommitHeight("10");
       },
       -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TResizeFormModel m(Request(c.base.width, c.base.height, c.kind));
    c.act(m);
    // Result is read only after a passing Validate, so the percentage comes from the checked
    // sides.
    ASSERT_TRUE(m.Validate());
    EXPECT_EQ(m.Result().Percent, c.percent);
  }
}

TEST(ResizeFormModel, HalfOfAnOddSizeRoundsTheSidesAndTruncatesThePercentage) {
  // The sides round half up ((5000 * 1001 + 5000) div 10000 = 501); the percentage is
  // taken back from the rounded width and truncated, so it is not 50.00 %.
  TResizeFormModel m(Request(1001, 750, rkResize));
  m.CommitXScale("50");
  ASSERT_TRUE(m.Validate());
  const TResizeResult r = m.Result();
  EXPECT_EQ(r.Width, 501);
  EXPECT_EQ(r.Height, 375);
  EXPECT_EQ(r.Percent, 5004);
  // rkResize also carries help context 401 in the model's Setup.
  EXPECT_EQ(m.Setup().HelpContext, 401);
}

TEST(ResizeFormModel, KindsChooseTheirControls) {
  const TResizeKindSetup resize = ResizeKindSetup(rkResize);
  EXPECT_EQ(resize.Tip, kResizeTip);
  EXPECT_EQ(resize.HelpContext, 401);
  EXPECT_EQ(ResizeKindSetup(rkDistill).Tip, kResizeTip);
  EXPECT_EQ(resize.SizingHint, "Sizing option for black and white images");
  EXPECT_TRUE(resize.ShowScale && resize.ShowKeepAspect && resize.ShowSizing);
  EXPECT_FALSE(resize.ShowOrigin || resize.ShowAuto);

  const TResizeKindSetup border = ResizeKindSetup(rkBorder);
  EXPECT_EQ(border.Tip,
            "Highlight and type new values in edit box, then press <enter> to validate.\n\n"
            "Click color panel to change border color.");
  EXPECT_EQ(border.HelpContext, 445);
  EXPECT_EQ(border.WidthHint, "Border width in pixels");
  EXPECT_EQ(border.HeightHint, "Border height in pixels");
  EXPECT_FALSE(border.ShowScale || border.ShowKeepAspect || border.ShowSizing || border.ShowOrigin);

  EXPECT_TRUE(ResizeKindSetup(rkSelection).ShowOrigin);
  const TResizeKindSetup position = ResizeKindSetup(rkPosition);
  EXPECT_TRUE(position.ShowOrigin);
  EXPECT_FALSE(position.ShowSize);
  EXPECT_EQ(position.OriginMin, -10);
  // Both rkAuto and the plain kind value 9 show the Auto control.
  for (int kind : {rkAuto, 9}) EXPECT_TRUE(ResizeKindSetup(kind).ShowAuto) << kind;

  // Without the aspect ratio box the sides move alone.
  TResizeRequest request = Request(20, 10, rkBorder);
  request.MaxWidth = request.MaxHeight = 127;
  TResizeFormModel m(request);
  // Kinds without the aspect box start with KeepAspect off. A width of 300 is cut to the 127
  // maximum and the height stays at 10.
  EXPECT_FALSE(m.KeepAspect());
  m.CommitWidth("300");
  EXPECT_EQ(SizeOf(m), (Size{127, 10}));

  // "&Auto" answers the largest size.
  TResizeRequest viewport = Request(800, 600, rkAuto);
  viewport.MaxWidth = 1900, viewport.MaxHeight = 1000;
  // AutoResult takes the request's maxima as the sides and gives no percentage (-1).
  const TResizeResult automatic = TResizeFormModel(viewport).AutoResult();
  EXPECT_EQ(automatic.Width, 1900);
  EXPECT_EQ(automatic.Height, 1000);
  EXPECT_EQ(automatic.Percent, -1);
}

// ---- Through the application's dialogs

TEST(ResizeDialogs, ScriptedAnswersAreQueuedAndRecordedWithTheRequest) {
  // While the scope lives, ShowResizeDialog answers from these queued answers in order. A queued
  // nullopt answers Cancel, and so does an empty queue unless strict mode is on.
  TScriptedDialogs dialogs;
  TDialogsScope scope(dialogs);
  const TResizeResult answer{0, 0, 2000, 1500, 0, 0, 5000};
  dialogs.QueueResize(answer);
  dialogs.QueueResize(std::nullopt);

  TResizeRequest border = Request(8, 8, rkBorder);
  border.Title = "Set Border";
  border.BitDepth = kResizeColorPanel;
  border.MaxWidth = 127, border.MaxHeight = 127;
  border.FillColor = static_cast<int32_t>(0x80000005u);

  EXPECT_EQ(ShowResizeDialog(Request(4000, 3000)), answer);
  EXPECT_TRUE(ShowResizeDialog(border).Cancelled());
  EXPECT_TRUE(ShowResizeDialog(border).Cancelled()) << "nothing queued answers Cancel";
  EXPECT_TRUE(dialogs.AllAnswersUsed());

  // One record per call, in call order. An accepted answer records result 1 and the answer, a
  // cancel records result 0 and a Width of -1.
  const std::vector<TDialogRecord> records = dialogs.RecordsOf(TDialogKind::Resize);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].caption, "Image Resize (interpolate only)");
  EXPECT_EQ(records[0].mode, rkResize);
  EXPECT_EQ(records[0].resized, answer);
  EXPECT_EQ(records[0].result, 1);
  EXPECT_EQ(records[1].caption, "Set Border");
  EXPECT_EQ(records[1].resize, border);
  EXPECT_EQ(records[1].result, 0);
  EXPECT_EQ(records[1].resized.Width, -1);

  dialogs.SetStrict(true);
  // In strict mode an unqueued dialog throws instead of answering Cancel.
  EXPECT_THROW(ShowResizeDialog(border), EUnexpectedDialog);

  std::ostringstream err;
  TNonInteractiveDialogs quiet(err);
  // The non-interactive provider answers Cancel (Width -1) and writes nothing to its error stream.
  EXPECT_EQ(quiet.ShowResizeDialog(border).Width, -1);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace kelvra
