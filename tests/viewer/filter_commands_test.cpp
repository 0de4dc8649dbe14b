// The filter commands and Lab rows through the picture document: the line each records,
// a one-line script of each keyword giving the filter's own pixels, undo, the DeScreen
// dialog and the status window's Cancel.
#include "viewer/filter_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "enhance/airbrush.h"
#include "enhance/blur_threshold.h"
#include "enhance/clean.h"
#include "enhance/convolve3x3.h"
#include "enhance/demosaic.h"
#include "enhance/descreen.h"
#include "enhance/median_shaped.h"
#include "enhance/unsharp.h"
#include "imaging/codecs/codec_registry.h"
#include "lab/lab_interpreter.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"
#include "viewer/filter_operations.h"
#include "viewer/lab_document_host.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Soft ramps with some texture, so every filter has edges and flat parts to work on.
TBitmap Photo(int32_t w = 40, int32_t h = 30) {
  // Each channel mixes a ramp with a small repeating term, and static_cast keeps the low 8 bits of
  // the sum. At (0,0) the pixel is 40, 60, 200. At x=39, y=29, channel 0 is 40+117+((1131%7)=4)*36
  // = 193. At the 2000-wide size the ramps run far past 255 and wrap.
  TBitmap b;
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(40 + 3 * x + ((x * y) % 7) * 9);
      p[1] = static_cast<uint8_t>(60 + 4 * y + ((x + y) % 3) * 20);
      p[2] = static_cast<uint8_t>(200 - 2 * x - y + ((x ^ y) % 5) * 8);
    }
  return b;
}

// Compares the raw stores with their own ==, so two bitmaps match only when every stored byte is
// the same; all the exact-pixel checks below rest on this.
bool SamePixels(const TBitmap& a, const TBitmap& b) { return a.Store().Data == b.Store().Data; }

class FilterCommandsTest : public ::testing::Test {
 protected:
  // Readers are set up before Open, because doc.Open reads the saved BMP back through them.
  void SetUp() override {
    InitPictureReaders();
    Open(Photo());
  }
  // Each call overwrites the same photo.bmp and reopens it. opened keeps what the document
  // decoded, so expected pixels start from the loaded picture rather than from the bitmap passed
  // in.
  void Open(const TBitmap& b) {
    const fs::path file = dir / "photo.bmp";
    SavePictureFile(file, b, "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
    opened.Assign(doc.Bitmap());
  }
  // Callers take RecordedCommands().size() before acting; only lines added after that index come
  // back.
  std::vector<std::string> LinesSince(size_t before) const {
    return {doc.RecordedCommands().begin() + static_cast<long>(before), doc.RecordedCommands().end()};
  }

  // Members are built in declaration order, so dialogs exists before dialogsScope takes it and
  // before doc is built.
  const fs::path dir = test::MakeTestDir("filters");
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TPictureDocument doc;
  TBitmap opened;
};

// Each menu item must record exactly one line and mark the document modified. Its pixels must
// equal the direct filter call on a copy of the opened picture, must differ from the original, and
// undo must restore the original byte for byte.
TEST_F(FilterCommandsTest, MenuCommandsRecordTheirLinesAndUndoExactly) {
  struct Case {
    const char* item;
    std::optional<int32_t> dialog;  // the DeScreen slider's position
    const char* line;
    std::function<void(TBitmap&)> filter;
  };
  // Sharpen's line UNSHARPMASK=255,63,0 is expected to match UnSharpMask5x5(b, 0, 63). Slider
  // positions 0 to 3 pick the four DESCREEN lines, light being Soften(b, 7).
  const Case cases[] = {
      {"mnuSharpen", {}, "UNSHARPMASK=255,63,0", [](TBitmap& b) { UnSharpMask5x5(b, 0, 63); }},
      {"mnuNoiseRemoval", {}, "CLEAN=255,128", [](TBitmap& b) { SharpGaussianBlur5x5(b, 255, 0, 128, 25); }},
      {"mnuDePixelate", {}, "DEPIXELATE=1", [](TBitmap& b) { DeMosaic2x2(b, false); }},
      {"mnuDeScreen", 0, "DESCREEN_LIGHT", [](TBitmap& b) { Soften(b, 7); }},
      {"mnuDeScreen", 1, "DESCREEN_MEDIUM", [](TBitmap& b) { DeScreen5x5(b, 0); }},
      {"mnuDeScreen", 2, "DESCREEN_STRONG", [](TBitmap& b) { DeScreen5x5(b, 1); }},
      {"mnuDeScreen", 3, "DESCREEN_HIGH", [](TBitmap& b) { DeScreen5x5(b, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Open(Photo());
    // Only DeScreen opens a dialog, so its answer is queued before the command runs.
    if (c.dialog) dialogs.QueueScrollValue(*c.dialog);
    const size_t before = doc.RecordedCommands().size();
    ASSERT_TRUE(RunFilterCommand(doc, c.item));
    EXPECT_EQ(LinesSince(before), std::vector<std::string>{c.line});
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.StatusText(), "Ready.");
    TBitmap expected;
    expected.Assign(opened);
    c.filter(expected);
    EXPECT_TRUE(SamePixels(doc.Bitmap(), expected));
    // This proves the filter really changed this photo, so the equality above cannot pass by doing
    // nothing.
    EXPECT_FALSE(SamePixels(doc.Bitmap(), opened));
    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SamePixels(doc.Bitmap(), opened));
  }
  // The four DeScreen cases ask once each; the first ask shows the caption, the two end labels and
  // the 0 to 3 range.
  const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(asked.size(), 4u);
  EXPECT_EQ(asked[0].caption, "DeScreen");
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"1 (weak)", "4 (strong)"}));
  EXPECT_EQ(asked[0].setup.Min, 0);
  EXPECT_EQ(asked[0].setup.Max, 3);
}

// A nullopt slider answer stands for Cancel: DescreenCommand returns false with no pixel change,
// no modified flag, no undo step and no recorded line.
TEST_F(FilterCommandsTest, CancelledDescreenChangesNothing) {
  dialogs.QueueScrollValue(std::nullopt);
  const size_t before = doc.RecordedCommands().size();
  EXPECT_FALSE(DescreenCommand(doc));
  EXPECT_TRUE(SamePixels(doc.Bitmap(), opened));
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.UndoAvailable());
  EXPECT_TRUE(LinesSince(before).empty());
}

TEST_F(FilterCommandsTest, OneLineScriptsApplyEachFilter) {
  struct Case {
    const char* line;
    std::function<void(TBitmap&)> filter;
  };
  // The three bands are packed into the AIRBRUSH line. The expected call gets the unpacked bands,
  // so packing must round-trip.
  const THlsBand hue{1800, 1900}, lightness{1800, 1000}, saturation{1800, 1900};
  const std::string airbrush = "AIRBRUSH=" + std::to_string(hue.Pack()) + "," + std::to_string(lightness.Pack()) +
                               "," + std::to_string(saturation.Pack());
  // The expected calls show how arguments map. DEFOCUS=200 gives 55 and GAUSSIAN=240 gives 15,
  // both 255 minus the value. SOFTEN=40 and DESPECKLE=20 clamp to 10 and 9. UNSHARPMASK with a
  // third argument of 1 picks the 3x3 form, and with two arguments the 5x5 form. DEPIXELATE=0
  // passes true.
  const Case cases[] = {
      {"DESCREEN_LIGHT", [](TBitmap& b) { Soften(b, 7); }},
      {"DESCREEN_MEDIUM", [](TBitmap& b) { DeScreen5x5(b, 0); }},
      {"DESCREEN_STRONG", [](TBitmap& b) { DeScreen5x5(b, 1); }},
      {"DESCREEN_HIGH", [](TBitmap& b) { DeScreen5x5(b, 2); }},
      {"DEFOCUS=200", [](TBitmap& b) { DeFocus(b, 55); }},
      {"GAUSSIAN=240", [](TBitmap& b) { GaussianBlur3x3(b, 15, false, 9); }},
      {"OUTLIER=240", [](TBitmap& b) { GaussianBlur3x3(b, 15, true, 8); }},
      {"SOFTEN=3", [](TBitmap& b) { Soften(b, 3); }},
      {"SOFTEN=40", [](TBitmap& b) { Soften(b, 10); }},  // clamped
      {"DESPECKLE=4", [](TBitmap& b) { Median(b, 4, 0); }},
      {"DESPECKLE=20", [](TBitmap& b) { Median(b, 9, 0); }},  // clamped
      {"UNSPOT=-3", [](TBitmap& b) { Median(b, 1, -3); }},
      {"UNSPOT=200", [](TBitmap&) {}},  // refused: the picture stays
      {"MEANREMOVAL=2", [](TBitmap& b) { MeanRemoval(b, 2); }},
      {"HIGHPASS=1", [](TBitmap& b) { HighPassMedium(b, 1); }},
      {"HIGHPASSMEDIUM=3", [](TBitmap& b) { HighPassMedium(b, 3); }},
      {"HIGHPASSLIGHT", [](TBitmap& b) { HighPassLight(b); }},
      {"UNSHARPMASK=200,100,1", [](TBitmap& b) { UnSharpMask3x3(b, 55, 100); }},
      {"UNSHARPMASK=255,63", [](TBitmap& b) { UnSharpMask5x5(b, 0, 63); }},
      {"CLEAN=160,192", [](TBitmap& b) { SharpGaussianBlur5x5(b, 160, 0, 192, 25); }},
      {airbrush.c_str(), [&](TBitmap& b) { AirBrush(b, hue, lightness, saturation); }},
      {"DEPIXELATE=1", [](TBitmap& b) { DeMosaic2x2(b, false); }},
      {"DEPIXELATE=0", [](TBitmap& b) { DeMosaic2x2(b, true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Open(Photo());
    // The host runs the Lab line against doc; the inner block ends the script scope before the
    // pixels are read.
    TDocumentLabHost host(doc, {});
    {
      auto script = doc.ScriptScope(true);
      RunLabScript(host, {c.line});
    }
    TBitmap expected;
    expected.Assign(opened);
    c.filter(expected);
    EXPECT_TRUE(SamePixels(doc.Bitmap(), expected));
    // Only the refused UNSPOT=200 may leave the picture as opened; every other case must change
    // it.
    EXPECT_EQ(SamePixels(expected, opened), std::string(c.line) == "UNSPOT=200") << "only the refused line is idle";
  }
  EXPECT_EQ(doc.Corrections.Param2, 1000) << "the airbrush leaves the half-widths";
}

// 2000x1000 is 2,000,000 pixels, which the assertion requires to reach kFilterStatusPixels so the
// status window is used.
TEST_F(FilterCommandsTest, LargePicturesShowProgressAndCancelPutsThePictureBack) {
  Open(Photo(2000, 1000));
  ASSERT_GE(int64_t{doc.PictureWidth()} * doc.PictureHeight(), kFilterStatusPixels);
  // Runs to the end: the window shows, the bar climbs to 100 and the window closes.
  ASSERT_TRUE(doc.Apply(MakeCall("MeanRemoval", {3}), "Mean removal"));
  // A full run shows the window once, ends the progress at 100 and closes the window.
  const auto shown = dialogs.RecordsOf(TDialogKind::StatusShow);
  const auto steps = dialogs.RecordsOf(TDialogKind::StatusProgress);
  EXPECT_EQ(shown.size(), 1u);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps.back().result, 100);
  EXPECT_FALSE(dialogs.StatusWindowOpen());
  // Undo puts the opened pixels back, so the cancel case below can compare against opened.
  ASSERT_TRUE(doc.Undo());

  // Cancel on the third poll: the picture is as it was and nothing is recorded.
  dialogs.QueueStatusCancel(false);
  // Three poll answers are queued: the first two continue and the third cancels.
  dialogs.QueueStatusCancel(false);
  dialogs.QueueStatusCancel(true);
  const size_t before = doc.RecordedCommands().size();
  // Apply returns false on Cancel. The picture must match opened, nothing may be recorded and the
  // window must be closed.
  EXPECT_FALSE(doc.Apply(MakeCall("Despeckle", {6}), "Despeckle"));
  EXPECT_TRUE(SamePixels(doc.Bitmap(), opened));
  EXPECT_TRUE(LinesSince(before).empty());
  EXPECT_FALSE(dialogs.StatusWindowOpen());
}

// On 1x1, 2x3 and 3x2 pictures every listed command must still report success, yet leave each
// pixel as opened.
TEST_F(FilterCommandsTest, TinyPicturesPassThroughEveryCommand) {
  for (const auto& [w, h] : {std::pair{1, 1}, {2, 3}, {3, 2}}) {
    for (const TFilterCommand& c : FilterCommands()) {
      SCOPED_TRACE(std::string(c.Item) + " " + std::to_string(w) + "x" + std::to_string(h));
      Open(Photo(w, h));
      // DeScreen gets the strongest position, 3, once per size; AllAnswersUsed below proves it
      // asked each time.
      if (c.Run == DescreenCommand) dialogs.QueueScrollValue(3);
      EXPECT_TRUE(RunFilterCommand(doc, c.Item));
      EXPECT_TRUE(SamePixels(doc.Bitmap(), opened));
    }
  }
  EXPECT_TRUE(dialogs.AllAnswersUsed());
}

}  // namespace
}  // namespace kelvra
