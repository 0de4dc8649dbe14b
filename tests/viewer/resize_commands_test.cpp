// The Resize submenu and the Lab's resize family through the picture document: the dialog's
// answer, the size checks, the recorded lines, undo, the library route of palette pictures
// and what a size that cannot be made leaves behind.
#include "viewer/resize_commands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/coded_bitmap.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

TResizeResult Answer(int32_t w, int32_t h, int32_t percent = -1, int32_t sizing = 0) {
  TResizeResult r;
  r.Width = w;
  r.Height = h;
  r.Percent = percent;
  r.SizingOption = sizing;
  return r;
}

class ResizeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { InitPictureReaders(); }

  // A coded 24-bit picture opened from a file, so it starts unmodified.
  void OpenCoded(int32_t w, int32_t h) {
    TBitmap b;
    test::FillCoded(b, w, h);
    Open(b);
  }
  void Open(const TBitmap& b) {
    const fs::path file = dir / "pic.bmp";
    SavePictureFile(file, b, "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
  }
  bool RunLine(const char* keyword, TOperationArgs args) {
    auto script = doc.ScriptScope(true);
    return doc.Apply(TOperationCall{FindOperationByKeyword(keyword), args}, keyword);
  }

  const fs::path dir = test::MakeTestDir("resize");
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  TPictureDocument doc;
};

TEST_F(ResizeCommandsTest, DialogAnswerResizesRecordsBothLinesAndUndoes) {
  const struct {
    TResizeKind kind;
    const char* title;
    int kindShown;
    const char* line;
    const char* percentLine;
  } cases[] = {
      {TResizeKind::Interpolate, "Image Resize (interpolate only)", rkResize, "RESIZE=501,375", ">RESIZE%%=5004"},
      {TResizeKind::Resample, "Image Resample (with smoothing)", rkResize, "RESAMPLE=501,375", ">RESAMPLE%%=5004"},
      {TResizeKind::Distill, "Image Distill", rkDistill, "DISTILL=501,375", ">DISTILL%%=5004"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    OpenCoded(1001, 750);
    const PixelStore before = doc.Bitmap().Store();
    (void)doc.TakeRecordedCommands();
    dialogs.ClearRecords();
    dialogs.QueueResize(Answer(501, 375, 5004));

    ASSERT_TRUE(ResizeCommand(doc, c.kind)) << doc.LastError();
    const auto asked = dialogs.RecordsOf(TDialogKind::Resize);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].resize.Title, c.title);
    EXPECT_EQ(asked[0].resize.Kind, c.kindShown);
    EXPECT_EQ(asked[0].resize.Width, 1001);
    EXPECT_EQ(asked[0].resize.Height, 750);
    EXPECT_EQ(doc.PictureWidth(), 501);
    EXPECT_EQ(doc.PictureHeight(), 375);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.StatusText(), "Ready.");
    EXPECT_EQ(doc.RecordedCommands(), (std::vector<std::string>{c.line, c.percentLine}));

    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.PictureWidth(), 1001);
    EXPECT_TRUE(doc.Bitmap().Store().Data == before.Data);
    EXPECT_FALSE(doc.Modified());
  }
}

TEST_F(ResizeCommandsTest, SizesTheMenuRefusesChangeNothing) {
  const struct {
    const char* name;
    std::optional<TResizeResult> answer;
  } cases[] = {
      {"cancel", std::nullopt},
      {"same size", Answer(200, 100)},
      {"width of 15", Answer(15, 100)},
      {"height of 15", Answer(200, 15)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenCoded(200, 100);
    (void)doc.TakeRecordedCommands();
    dialogs.QueueResize(c.answer);
    EXPECT_FALSE(ResizeCommand(doc, TResizeKind::Interpolate));
    EXPECT_EQ(doc.PictureWidth(), 200);
    EXPECT_EQ(doc.PictureHeight(), 100);
    EXPECT_FALSE(doc.Modified());
    EXPECT_FALSE(doc.UndoAvailable());
    EXPECT_TRUE(doc.RecordedCommands().empty());
  }
  // 16 is the smallest side the menu takes; no percentage, no second line.
  dialogs.QueueResize(Answer(16, 16));
  ASSERT_TRUE(ResizeCommand(doc, TResizeKind::Interpolate));
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"RESIZE=16,16"});
}

TEST_F(ResizeCommandsTest, ASizeThatCannotBeHeldIsReportedAndThePictureStays) {
  OpenCoded(100, 100);
  const PixelStore before = doc.Bitmap().Store();
  (void)doc.TakeRecordedCommands();
  // Distilling goes through twice the size: 32768 x 32768 x 3 bytes is past what we hold.
  dialogs.QueueResize(Answer(16384, 16384));
  EXPECT_FALSE(ResizeCommand(doc, TResizeKind::Distill));
  EXPECT_NE(doc.LastError().find("too large"), std::string::npos) << doc.LastError();
  const auto shown = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("too large"), std::string::npos) << shown[0].text;
  EXPECT_EQ(doc.PictureWidth(), 100);
  EXPECT_TRUE(doc.Bitmap().Store().Data == before.Data);
  EXPECT_TRUE(doc.RecordedCommands().empty());
}

TEST_F(ResizeCommandsTest, OneBitLineArtKeepsAOnePixelLineWhenBlackIsPreserved) {
  // White 1-bit picture with a one-pixel black column; only the width shrinks, to a quarter.
  TBitmap b;
  b.SetPixelFormat(pf1bit);
  b.SetSize(200, 40);
  b.Store().Palette = {TRGBQuad{0, 0, 0, 0}, TRGBQuad{255, 255, 255, 0}};
  for (int32_t y = 0; y < 40; ++y) {
    uint8_t* row = b.ScanLine(y);
    std::fill(row, row + b.Store().Stride, 0xFF);
    row[101 / 8] &= static_cast<uint8_t>(~(0x80 >> (101 % 8)));
  }
  Open(b);
  ASSERT_EQ(doc.PictureDepth(), 1);

  // Resampling a picture of fewer than 8 bits is interpolation, with the sizing list offered.
  dialogs.QueueResize(Answer(50, 40, -1, kImgCopyPreserveBlack));
  ASSERT_TRUE(ResizeCommand(doc, TResizeKind::Resample)) << doc.LastError();
  const auto asked = dialogs.RecordsOf(TDialogKind::Resize);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].resize.Title, "Image Resize (interpolate only)");
  EXPECT_EQ(asked[0].resize.BitDepth, 1);
  ASSERT_EQ(doc.PictureWidth(), 50);
  ASSERT_EQ(doc.Bitmap().Store().BitsPerPixel, 1);
  for (int32_t y = 0; y < 40; ++y) {
    int black = 0;
    for (int32_t x = 0; x < 50; ++x) black += (doc.Bitmap().ScanLine(y)[x / 8] >> (7 - x % 8) & 1) == 0;
    EXPECT_EQ(black, 1) << "row " << y;
  }
  EXPECT_EQ(doc.RecordedCommands().back(), "RESIZE=50,40");
}

TEST_F(ResizeCommandsTest, LabLinesRunOnlyWithinTheirSizes) {
  const struct {
    const char* keyword;
    TOperationArgs args;
    int32_t w, h;
    int32_t newW, newH;  // 0: the line runs nothing
  } cases[] = {
      {"RESIZE%", {50}, 60, 60, 0, 0},  // 30 is not above 32
      {"RESIZE%", {50}, 100, 80, 50, 40},
      {"RESAMPLE%", {50, 16}, 150, 100, 64, 48},  // 75 and 50 down to multiples of 16
      {"RESAMPLE%", {50, 17}, 150, 100, 75, 50},  // 17 is no multiple
      {"DISTILL%", {150}, 100, 80, 0, 0},         // distilling only reduces
      {"RESIZE%%", {3333}, 300, 120, 100, 40},    // 99.99 and 39.996 rounded
      {"RESAMPLE%%", {80000}, 100, 80, 0, 0},     // past 79999
      {"DISTILL", {200, 100}, 100, 80, 0, 0},
      {"DISTILL", {50, 40}, 100, 80, 50, 40},
      {"RESIZE", {100, 80}, 100, 80, 0, 0},
      {"RESIZE", {40, 200}, 100, 80, 40, 200},
      {"RESAMPLE", {16385, 50}, 100, 80, 0, 0},
      {"DOWNSAMPLE", {50, 50}, 100, 80, 50, 40},
      {"DOWNSAMPLE", {500, 500}, 100, 80, 0, 0},  // the box is limited to the picture
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keyword << "=" << c.args[0] << "," << c.args[1] << " on " << c.w << "x" << c.h);
    OpenCoded(c.w, c.h);
    doc.Corrections.Param1 = doc.Corrections.Param2 = -1;
    const bool ran = RunLine(c.keyword, c.args);
    EXPECT_EQ(ran, c.newW != 0) << doc.LastError();
    EXPECT_EQ(doc.PictureWidth(), c.newW ? c.newW : c.w);
    EXPECT_EQ(doc.PictureHeight(), c.newH ? c.newH : c.h);
    EXPECT_EQ(doc.Modified(), ran);
    if (ran) {
      // A script's resize leaves its size in Param2 (width) and Param1 (height).
      EXPECT_EQ(doc.Corrections.Param2, c.newW);
      EXPECT_EQ(doc.Corrections.Param1, c.newH);
    }
    EXPECT_TRUE(doc.RecordedCommands().empty());
  }
}

TEST_F(ResizeCommandsTest, PosterizeAndInterlaceLinesWorkOnThePixels) {
  TBitmap grey;
  grey.SetPixelFormat(pf24bit);
  grey.SetSize(6, 4);
  for (int32_t y = 0; y < 4; ++y) std::memset(grey.ScanLine(y), 0x77, 6 * 3);
  Open(grey);
  ASSERT_TRUE(RunLine("POSTERIZE", {3}));
  EXPECT_EQ(doc.Bitmap().ScanLine(2)[5], 0x60);  // 0x77 & 0xE0
  EXPECT_FALSE(RunLine("POSTERIZE", {8}));       // needs 2..7

  // Field 1 with weight 50: even rows become (0x60 + 0xF0) / 2 as two halves, odd rows stay.
  doc.Corrections.DuplicateBitmap.SetPixelFormat(pf24bit);
  doc.Corrections.DuplicateBitmap.SetSize(6, 4);
  for (int32_t y = 0; y < 4; ++y) std::memset(doc.Corrections.DuplicateBitmap.ScanLine(y), 0xF0, 6 * 3);
  ASSERT_TRUE(RunLine("INTERLACE", {50, 1}));
  EXPECT_EQ(doc.Corrections.Param2, 50);
  EXPECT_EQ(doc.Corrections.Param3, 1);
  EXPECT_EQ(doc.Bitmap().ScanLine(0)[0], 0x60 / 2 + 0xF0 / 2);
  EXPECT_EQ(doc.Bitmap().ScanLine(1)[0], 0x60);
  EXPECT_EQ(doc.Bitmap().ScanLine(2)[17], 0x60 / 2 + 0xF0 / 2);

  // A duplicate of another size is not comparable: nothing changes.
  const PixelStore before = doc.Bitmap().Store();
  doc.Corrections.DuplicateBitmap.SetSize(5, 4);
  RunLine("INTERLACE", {50, 0});
  EXPECT_TRUE(doc.Bitmap().Store().Data == before.Data);
}

TEST_F(ResizeCommandsTest, MosaicAsksTheBlockSizeFromTheLastOne) {
  OpenCoded(64, 48);
  (void)doc.TakeRecordedCommands();
  int32_t last = 5;
  dialogs.QueueScrollValue(8);
  ASSERT_TRUE(MosaicCommand(doc, last));
  EXPECT_EQ(last, 8);
  const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].caption, "Mosaic Tile");
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"2x2", "16x16"}));
  EXPECT_EQ(asked[0].setup.Min, 2);
  EXPECT_EQ(asked[0].setup.Max, 16);
  EXPECT_EQ(asked[0].setup.Start, 5);
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"MOSAIC=8"});
  // Every 8 x 8 block of the tiled area is one colour.
  const TBitmap& b = doc.Bitmap();
  for (int32_t y = 0; y < 8; ++y)
    for (int32_t x = 0; x < 8; ++x)
      EXPECT_EQ(0, std::memcmp(b.ScanLine(8 + y) + 3 * (16 + x), b.ScanLine(8) + 3 * 16, 3)) << x << "," << y;

  dialogs.QueueScrollValue(std::nullopt);
  EXPECT_FALSE(MosaicCommand(doc, last));
  EXPECT_EQ(last, 8);
}

TEST_F(ResizeCommandsTest, DelaceTakesOutAOneRowLineAndKeepsTheSize) {
  // Flat grey with one bright row: an interlace line. Row 14 of 30 becomes one row of the
  // picture enlarged by half (row 15 would become two, which the median keeps).
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(40, 30);
  for (int32_t y = 0; y < 30; ++y) std::memset(b.ScanLine(y), y == 14 ? 240 : 60, 40 * 3);
  Open(b);
  (void)doc.TakeRecordedCommands();
  ASSERT_TRUE(DelaceCommand(doc)) << doc.LastError();
  EXPECT_EQ(doc.PictureWidth(), 40);
  EXPECT_EQ(doc.PictureHeight(), 30);
  EXPECT_TRUE(doc.UndoAvailable());
  EXPECT_EQ(doc.RecordedCommands(), std::vector<std::string>{"DELACE"});
  for (int32_t y = 0; y < 30; ++y)
    for (int32_t x = 0; x < 40 * 3; ++x) ASSERT_EQ(doc.Bitmap().ScanLine(y)[x], 60) << x << "," << y;
}

TEST_F(ResizeCommandsTest, FittingToTheWindowKeepsTheModifiedFlagItFound) {
  for (const bool editedBefore : {false, true}) {
    SCOPED_TRACE(editedBefore ? "with unsaved edits" : "unedited");
    OpenCoded(400, 300);
    if (editedBefore) {
      ASSERT_TRUE(doc.Flip(true));
    }
    (void)doc.TakeRecordedCommands();
    ASSERT_TRUE(AutoDownsample(doc, {200, 200}));
    EXPECT_EQ(doc.PictureWidth(), 200);
    EXPECT_EQ(doc.PictureHeight(), 150);
    EXPECT_EQ(doc.Modified(), editedBefore);
    EXPECT_TRUE(doc.RecordedCommands().empty());
  }
}

}  // namespace
}  // namespace kelvra
