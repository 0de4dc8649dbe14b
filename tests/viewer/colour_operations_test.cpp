#include "viewer/colour_operations.h"
#include "viewer/colour_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"
#include "viewer/picture_document.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Smooth ramps with a colour cast: every colour row has work to do.
TBitmap Ramps() {
  TBitmap b;
  b.SetSize(48, 32);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(20 + 3 * x);
      p[1] = static_cast<uint8_t>(40 + 4 * y);
      p[2] = static_cast<uint8_t>(90 + 2 * x + y);
    }
  return b;
}

int MaxDifference(const TBitmap& a, const TBitmap& b) {
  int d = 0;
  for (size_t i = 0; i < a.Store().Data.size(); ++i) d = std::max(d, std::abs(a.Store().Data[i] - b.Store().Data[i]));
  return d;
}

class ColourRows : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPictureReaders();
    const fs::path file = dir / "ramps.bmp";
    SavePictureFile(file, Ramps(), "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
    opened.Assign(doc.Bitmap());
  }
  const fs::path dir = test::MakeTestDir("colour");
  TScriptedDialogs dialogs;
  TDialogsScope dialogsScope{dialogs};
  TPictureDocument doc;
  TBitmap opened;
};

TEST_F(ColourRows, EachRowChangesRecordsAndUndoes) {
  const struct {
    const char* row;
    TOperationArgs args;
    const char* line;
  } cases[] = {
      {"Negative", {}, "NEGATIVE"},
      {"TuneHLS", {300, -100, 500}, "HLS=300,-100,500"},
      {"NaturalizeRGB", {128, 200}, "NATURALIZE_RGB=128,200"},
      {"NaturalizeCCD", {10, 90}, "NATURALIZE_CCD=10,90"},
      {"RGBMax", {}, "RGBMAX"},
      {"RGBMin", {}, "RGBMIN"},
      {"Defog", {128, 128}, "DEFOG=128,128"},
      {"UnCook", {}, "UNCOOK"},
      {"LimitAll", {50, 100, 200}, "LIMIT_ALL=50,100,200"},
      {"LimitRed", {100, 150, 200}, "LIMIT_RED=100,150,200"},
      {"Artifact", {255}, "ARTIFACT=255"},
      {"WhiteBalance", {10, -5, 0}, "WHITEBALANCE=10,-5,0"},
      {"MapRed", {20, 0}, "MAP_RED=20,0"},
      {"MapEqual", {128, 40, 0}, "MAP_EQ=128,40,0"},
      {"MapSaturation", {30, 0}, "MAP_SAT=30,0"},
      {"SaturationStretch", {20, 200}, "SATURATION=20,200"},
      {"GammaSaturation", {150}, "GAMMA_SATURATION=150"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_TRUE(doc.Apply(MakeCall(c.row, c.args), c.row));
    EXPECT_EQ(doc.RecordedCommands().back(), c.line);
    EXPECT_TRUE(doc.Modified());
    EXPECT_GT(MaxDifference(doc.Bitmap(), opened), 0);
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
  }
}

// Mean of one channel (0 blue, 1 green, 2 red) over the picture.
double ChannelMean(const TBitmap& b, int c) {
  double sum = 0;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) sum += b.ScanLine(y)[3 * x + c];
  return sum / (b.Width() * b.Height());
}

TEST_F(ColourRows, MapCommandsMoveTheMeansTheyName) {
  ASSERT_TRUE(doc.Apply(MakeCall("WhiteBalance", {12, 0, -20}), "Balance"));
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 2), ChannelMean(opened, 2) + 12, 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 1), ChannelMean(opened, 1), 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 0), ChannelMean(opened, 0) - 20, 1.5);

  // Half of the picture as it was comes back, and the duplicate holds it.
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Apply(MakeCall("MapEqual", {128, 30, 0}), "Equal"));
  TBitmap equal;
  equal.Assign(doc.Bitmap());
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Apply(MakeCall("MapEqual", {128, 30, 50}), "Equal"));
  EXPECT_EQ(doc.Corrections.DuplicateBitmap.Store().Data, opened.Store().Data);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(ChannelMean(equal, c), 128, 1.5) << c;
    EXPECT_NEAR(ChannelMean(doc.Bitmap(), c), (ChannelMean(equal, c) + ChannelMean(opened, c)) / 2, 1.5) << c;
  }
}

TEST_F(ColourRows, ScriptArgumentsOutsideTheRangeRunNothing) {
  for (const auto& [row, args] : {std::pair{"TuneHLS", TOperationArgs{1800, 0, 0}},
                                  std::pair{"Defog", TOperationArgs{128, 256}},
                                  std::pair{"NaturalizeRGB", TOperationArgs{-1, 10}},
                                  std::pair{"SaturationStretch", TOperationArgs{0, 200}},
                                  std::pair{"GammaSaturation", TOperationArgs{501}}}) {
    doc.Apply(MakeCall(row, args), row);
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data) << row;
  }
}

TEST_F(ColourRows, ArtifactsAsksFirstAndCancelLeavesEverything) {
  int32_t strength = 48;
  dialogs.QueueScrollValue(kScrollValueCancelled);
  EXPECT_FALSE(ArtifactsCommand(doc, strength));
  EXPECT_FALSE(doc.Modified());
  EXPECT_FALSE(doc.UndoAvailable()) << "a cancel uses up no undo level";
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);

  dialogs.QueueScrollValue(200);
  ASSERT_TRUE(ArtifactsCommand(doc, strength));
  EXPECT_EQ(strength, 200) << "the next question starts there";
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.RecordedCommands().back(), "ARTIFACT=200");
  const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Add JPEG artifacts");
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"1=(low)", "255=(high)"}));
  EXPECT_EQ(asked[0].setup.Start, 48);
  EXPECT_EQ(asked[0].setup.LargeStep, 8);
}

TEST_F(ColourRows, RandomNoiseAsksFirstAndRecordsNothing) {
  const size_t recorded = doc.RecordedCommands().size();
  dialogs.QueueScrollValue(kScrollValueCancelled);
  EXPECT_FALSE(RandomNoiseCommand(doc));
  EXPECT_FALSE(doc.UndoAvailable());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);

  dialogs.QueueScrollValue(64);
  ASSERT_TRUE(RandomNoiseCommand(doc));
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.RecordedCommands().size(), recorded);
  EXPECT_EQ(doc.Corrections.Param1, 64);
  EXPECT_EQ(doc.Corrections.Param3, 64);
  const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Add Random Noise");
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"0 (none)", "100 (max)"}));
  EXPECT_EQ(asked[0].setup.Start, 16);
  // Hit pixels are dark: every channel below the amplitude.
  int hit = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const uint8_t* now = doc.Bitmap().ScanLine(y) + 3 * x;
      const uint8_t* was = opened.ScanLine(y) + 3 * x;
      if (now[0] == was[0] && now[1] == was[1] && now[2] == was[2]) continue;
      ++hit;
      EXPECT_LT(std::max({now[0], now[1], now[2]}), 64);
    }
  EXPECT_GT(hit, 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

TEST_F(ColourRows, RedEyeWorksInsideTheMarqueeOnly) {
  const size_t recorded = doc.RecordedCommands().size();
  EXPECT_FALSE(RedEyeCommand(doc, false));
  const auto told = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].caption, "\"Red eye\" removal");
  EXPECT_EQ(told[0].text, "Please select (marquee) a region on your image.");
  EXPECT_EQ(told[0].helpContext, 440);
  EXPECT_FALSE(doc.Modified());

  const TSelection s{10, 5, 20, 9};
  doc.SetSelection(s);
  ASSERT_TRUE(RedEyeCommand(doc, true));
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.RecordedCommands().size(), recorded) << "nothing recorded";
  EXPECT_EQ(doc.SelectionRect, s);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 9;
      const uint8_t* was = opened.ScanLine(y) + 3 * x;
      const uint8_t* now = doc.Bitmap().ScanLine(y) + 3 * x;
      EXPECT_EQ(now[0], was[0]);
      EXPECT_EQ(now[1], was[1]);
      if (!inside) EXPECT_EQ(now[2], was[2]) << x << "," << y;
      if (inside) EXPECT_LT(now[2], was[2]) << x << "," << y;
    }
}

TEST(Artifacts, StrengthIsLimitedAndCoarserMeansFurther) {
  auto after = [](int32_t strength) {
    TBitmap b = Ramps();
    AddArtifact(b, strength);
    return b;
  };
  const TBitmap fine = after(1), coarse = after(255);
  EXPECT_EQ(after(0).Store().Data, fine.Store().Data) << "0 acts as 1";
  EXPECT_EQ(after(300).Store().Data, coarse.Store().Data) << "300 acts as 255";
  const TBitmap original = Ramps();
  EXPECT_EQ(fine.Width(), 48);
  EXPECT_EQ(fine.Height(), 32);
  EXPECT_EQ(fine.PixelFormat(), pf24bit);
  EXPECT_LE(MaxDifference(fine, original), 8);
  EXPECT_GT(MaxDifference(coarse, original), MaxDifference(fine, original));
}

}  // namespace
}  // namespace kelvra
