/*
 * Tests the picture document's colour commands on a saved ramp picture. Each command is applied as
 * a named row through MakeCall or asked through scripted dialogs. The tests check pixels, recorded
 * script lines, the modified flag, undo and Corrections' duplicate bitmap. The fixture saves
 * Ramps() as a BMP, opens it in doc and keeps opened as the reference every undo must match
 * exactly. TScriptedDialogs answers from a queue and records what was asked. RunAndReplay also
 * replays the recorded lines on a fresh copy and requires the same pixels.
 */
#include "viewer/colour_operations.h"
#include "viewer/colour_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "imaging/codecs/codec_registry.h"
#include "enhance/histogram.h"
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
      // Three bytes per pixel in blue, green, red order, as ChannelMean reads them. No channel
      // passes 255: blue tops out at 20+3*47=161, green at 40+4*31=164 and red at 90+2*47+31=215.
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(20 + 3 * x);
      p[1] = static_cast<uint8_t>(40 + 4 * y);
      p[2] = static_cast<uint8_t>(90 + 2 * x + y);
    }
  return b;
}

// Largest absolute byte difference over the whole store. b is indexed by a's length, so both
// bitmaps must be the same size.
int MaxDifference(const TBitmap& a, const TBitmap& b) {
  int d = 0;
  for (size_t i = 0; i < a.Store().Data.size(); ++i) d = std::max(d, std::abs(a.Store().Data[i] - b.Store().Data[i]));
  return d;
}

class ColourRows : public ::testing::Test {
 protected:
  // Readers are set up before the file is saved and opened. opened is assigned once from the first
  // load and must stay apart from later edits, since tests compare the two.
  void SetUp() override {
    InitPictureReaders();
    SavePictureFile(file, Ramps(), "BMP");
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
    opened.Assign(doc.Bitmap());
  }
  // Members are built in declaration order: file needs dir, and dialogsScope takes dialogs, which
  // is declared just above it.
  const fs::path dir = test::MakeTestDir("colour");
  const fs::path file = dir / "ramps.bmp";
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
      {"UnCookMasked", {150}, "UNCOOK_EX=150"},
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
  // Each row must change pixels, append exactly its line, set the modified flag and undo back to
  // the opened bytes. The undo also makes every row start from the same picture.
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

// White balance 12, 0, -20 moves the red mean up 12 and the blue mean down 20, within 1.5, and
// leaves green.
TEST_F(ColourRows, MapCommandsMoveTheMeansTheyName) {
  ASSERT_TRUE(doc.Apply(MakeCall("WhiteBalance", {12, 0, -20}), "Balance"));
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 2), ChannelMean(opened, 2) + 12, 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 1), ChannelMean(opened, 1), 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 0), ChannelMean(opened, 0) - 20, 1.5);

  // Half of the picture as it was comes back, and the duplicate holds it.
  ASSERT_TRUE(doc.Undo());
  // With 0 as the third value, equalisation brings every channel mean near 128. With 50, each mean
  // lands halfway between that result and the opened picture.
  ASSERT_TRUE(doc.Apply(MakeCall("MapEqual", {128, 30, 0}), "Equal"));
  TBitmap equal;
  equal.Assign(doc.Bitmap());
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Apply(MakeCall("MapEqual", {128, 30, 50}), "Equal"));
  // The mixing run leaves the opened picture in the duplicate.
  EXPECT_EQ(doc.Corrections.DuplicateBitmap.Store().Data, opened.Store().Data);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(ChannelMean(equal, c), 128, 1.5) << c;
    EXPECT_NEAR(ChannelMean(doc.Bitmap(), c), (ChannelMean(equal, c) + ChannelMean(opened, c)) / 2, 1.5) << c;
  }
}

TEST_F(ColourRows, MaskedUncookBlendsTowardsUncookAndKeepsTheDuplicate) {
  // A 2 by 2 user duplicate must come through the masked uncook byte for byte.
  TBitmap mine;
  mine.SetSize(2, 2);
  doc.Corrections.DuplicateBitmap.Assign(mine);
  ASSERT_TRUE(doc.Apply(MakeCall("UnCook"), "Uncook"));
  TBitmap uncooked;
  uncooked.Assign(doc.Bitmap());
  ASSERT_TRUE(doc.Undo());
  ASSERT_TRUE(doc.Apply(MakeCall("UnCookMasked", {150}), "Uncook"));
  EXPECT_EQ(doc.Corrections.DuplicateBitmap.Store().Data, mine.Store().Data);
  // Every value lies between the picture as it was and the full uncook.
  const auto& was = opened.Store().Data;
  const auto& full = uncooked.Store().Data;
  const auto& now = doc.Bitmap().Store().Data;
  for (size_t i = 0; i < now.size(); ++i) {
    // One level of slack either way allows for rounding in the blend.
    ASSERT_LE(now[i], std::max(was[i], full[i]) + 1) << i;
    ASSERT_GE(now[i] + 1, std::min(was[i], full[i])) << i;
  }
  EXPECT_GT(MaxDifference(doc.Bitmap(), opened), 0);
  EXPECT_GT(MaxDifference(doc.Bitmap(), uncooked), 0);
}

TEST_F(ColourRows, ScriptArgumentsOutsideTheRangeRunNothing) {
  // Each set has one value out of range, such as 1800 for the HLS hue, 256 for Defog's second
  // value or 501 for GammaSaturation. Apply's result is ignored, and only unchanged pixels are
  // required.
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
  // strength is the slider's start and also where a confirmed answer is written back.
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
  // The cancelled question counts too, so there are two. The first opened at 48 with a large step
  // of 8.
  const auto asked = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Add JPEG artifacts");
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"1=(low)", "255=(high)"}));
  EXPECT_EQ(asked[0].setup.Start, 48);
  EXPECT_EQ(asked[0].setup.LargeStep, 8);
}

// A filter dialog answer: method, count (the first value), values, extras.
TFilterDlgResult Answer(int32_t method, int32_t v1, int32_t v2, int32_t v3, int32_t e1 = 0, int32_t e2 = 0) {
  // Value1 is passed twice, as the count and as the first value. Only method 160, white balance,
  // marks a colour as picked.
  TFilterDlgResult a{method, v1, v1, v2, v3, e1, e2};
  a.ColourPicked = method == 160;
  return a;
}

TEST_F(ColourRows, RandomNoiseAsksFirstAndRecordsNothing) {
  // Random noise stores its values in Corrections' parameters but appends no script line.
  const size_t recorded = doc.RecordedCommands().size();
  dialogs.QueueFilter(std::nullopt);
  EXPECT_FALSE(RandomNoiseCommand(doc));
  EXPECT_FALSE(doc.UndoAvailable());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);

  // Each channel its own amplitude.
  dialogs.QueueFilter(Answer(fkRandomNoise, 64, 10, 0));
  ASSERT_TRUE(RandomNoiseCommand(doc));
  EXPECT_TRUE(doc.Modified());
  EXPECT_EQ(doc.RecordedCommands().size(), recorded);
  EXPECT_EQ(doc.Corrections.Param1, 64);
  EXPECT_EQ(doc.Corrections.Param2, 10);
  EXPECT_EQ(doc.Corrections.Param3, 0);
  const auto asked = dialogs.RecordsOf(TDialogKind::Filter);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "Add Random Noise");
  EXPECT_EQ(asked[0].mode, fkRandomNoise);
  for (const TFilterSlider& g : asked[0].filter.Groups) {
    EXPECT_EQ(g, (TFilterSlider{0, 255, 16, 16, 1, "0 (none)", "100 (max)"}));
  }
  // Hit pixels are dark: every channel below its amplitude.
  int hit = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const uint8_t* now = doc.Bitmap().ScanLine(y) + 3 * x;
      const uint8_t* was = opened.ScanLine(y) + 3 * x;
      if (now[0] == was[0] && now[1] == was[1] && now[2] == was[2]) continue;
      ++hit;
      // Red below 64, green below 10 and blue at 0 match the per-channel amplitudes 64, 10 and 0.
      EXPECT_LT(now[2], 64);
      EXPECT_LT(now[1], 10);
      EXPECT_EQ(now[0], 0);
    }
  EXPECT_GT(hit, 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

// The integer mean of a channel (0 blue, 1 green, 2 red) as the statistics give it.
int32_t IntChannelMean(const TBitmap& b, int c) {
  // Goes through the histogram statistics and IntMean, so the absolute means given to method 429
  // below become offsets of exactly 0, 10 and -20.
  THistograms hist;
  THistStats stats;
  DoCalcHistogram(b, false, false, hist, &stats);
  const TChannelSums& sums = c == 2 ? stats.Red : c == 1 ? stats.Green : stats.Blue;
  return IntMean(sums.Sum, stats.PixelCount);
}

TEST_F(ColourRows, PosterizeRunsTheMethodItIsAnswered) {
  const struct {
    const char* name;
    TFilterDlgResult answer;
    const char* line;
    bool onlyRed;
  } cases[] = {
      {"all planes", Answer(400, 50, 100, 200), "LIMIT_ALL=50,100,200", false},
      {"red plane", Answer(401, 100, 150, 200), "LIMIT_RED=100,150,200", true},
      {"low resolution", Answer(251, 3, 128, 255), "POSTERIZE=3", false},
  };
  // Method 400 limits all planes, 401 only red, and 251 posterizes. Value 3 for 251 keeps each
  // byte's top three bits, so every byte equals the opened one masked with 0xE0.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs.QueueFilter(c.answer);
    ASSERT_TRUE(PosterizeCommand(doc));
    EXPECT_EQ(doc.RecordedCommands().back(), c.line);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.Corrections.Param1, c.answer.Value1);
    EXPECT_EQ(doc.Corrections.Param3, c.answer.Value3);
    EXPECT_GT(MaxDifference(doc.Bitmap(), opened), 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 48; ++x) {
        const uint8_t* now = doc.Bitmap().ScanLine(y) + 3 * x;
        const uint8_t* was = opened.ScanLine(y) + 3 * x;
        if (c.onlyRed) {
          EXPECT_EQ(now[0], was[0]);
          EXPECT_EQ(now[1], was[1]);
        }
        if (c.answer.Method == 251) {
          for (int k = 0; k < 3; ++k) EXPECT_EQ(now[k], was[k] & 0xE0);
        }
      }
    ASSERT_TRUE(doc.Undo());
    EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
  }
  const auto asked = dialogs.RecordsOf(TDialogKind::Filter);
  ASSERT_FALSE(asked.empty());
  EXPECT_EQ(asked[0].mode, fkPosterize);
  EXPECT_EQ(asked[0].filter.StartItem, 0);
}

TEST_F(ColourRows, DialogCancelTakesNoUndoLevelAndRecordsNothing) {
  // The undo level of an earlier edit must survive a cancelled dialog.
  ASSERT_TRUE(NegativeCommand(doc));
  TBitmap negative;
  negative.Assign(doc.Bitmap());
  const size_t recorded = doc.RecordedCommands().size();
  // SaturationCommand also takes a second argument, so a captureless lambda converted with unary +
  // supplies the one-argument function pointer the list needs.
  for (bool (*command)(TPictureDocument&) :
       {PosterizeCommand, ColorBalanceCommand, ColorTemperatureCommand,
        +[](TPictureDocument& d) { return SaturationCommand(d); }}) {
    dialogs.QueueFilter(std::nullopt);
    EXPECT_FALSE(command(doc));
    EXPECT_EQ(doc.Bitmap().Store().Data, negative.Store().Data);
    EXPECT_EQ(doc.RecordedCommands().size(), recorded);
  }
  // One undo reaching the opened picture shows that no cancel pushed an undo level.
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

// Runs the command with the answer, checks its lines, then checks that the lines run as a
// script on the picture as it was give the same pixels; undo restores exactly.
struct TReplayCase {
  const char* name;
  TFilterDlgResult answer;
  std::vector<std::string> lines;
  std::vector<std::pair<const char*, TOperationArgs>> replay;  // rows standing for the lines
};

// Only lines appended after before are compared, so earlier lines do not interfere. The replay
// runs in a second document opened from the same file.
void RunAndReplay(TPictureDocument& doc, TScriptedDialogs& dialogs, const fs::path& file, const TBitmap& opened,
                  bool (*command)(TPictureDocument&), const TReplayCase& c) {
  SCOPED_TRACE(c.name);
  const size_t before = doc.RecordedCommands().size();
  dialogs.QueueFilter(c.answer);
  ASSERT_TRUE(command(doc));
  const std::vector<std::string> recorded(doc.RecordedCommands().begin() + static_cast<long>(before),
                                          doc.RecordedCommands().end());
  EXPECT_EQ(recorded, c.lines);
  EXPECT_TRUE(doc.Modified());
  EXPECT_GT(MaxDifference(doc.Bitmap(), opened), 0);
  TPictureDocument script;
  ASSERT_TRUE(script.Open(file.string(), {}).ok());
  for (const auto& [row, args] : c.replay) ASSERT_TRUE(script.Apply(MakeCall(row, args), row));
  // Zero difference: the recorded lines reproduce the interactive result byte for byte.
  EXPECT_EQ(MaxDifference(script.Bitmap(), doc.Bitmap()), 0);
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

TEST_F(ColourRows, SaturationMethodsRecordWhatReplaysThem) {
  // Measured on opened so the remap case can give absolute values that differ from the picture's
  // own by known amounts; the recorded line holds only those differences.
  const TConformData m = MeasureConformData(opened, doc.Corrections);
  // A third value of 100 adds no gamma line, while 150 adds GAMMA_SATURATION. For pseudo gray, 0
  // records RGBMIN, 255 records RGBMAX, and anything between records NATURALIZE_RGB with 255 as
  // its second value.
  const std::vector<TReplayCase> cases = {
      {"stretch", Answer(135, 20, 200, 100), {"SATURATION=20,200"}, {{"SaturationStretch", {20, 200}}}},
      {"stretch and gamma",
       Answer(135, 20, 200, 150),
       {"SATURATION=20,200", "GAMMA_SATURATION=150"},
       {{"SaturationStretch", {20, 200}}, {"GammaSaturation", {150}}}},
      {"defog", Answer(241, 255, 64, 0), {"DEFOG=255,64"}, {{"Defog", {255, 64}}}},
      {"naturalize RGB", Answer(242, 128, 52, 0), {"NATURALIZE_RGB=128,52"}, {{"NaturalizeRGB", {128, 52}}}},
      {"naturalize CCD", Answer(243, 128, 52, 0), {"NATURALIZE_CCD=128,52"}, {{"NaturalizeCCD", {128, 52}}}},
      {"true gray", Answer(244, 0, 0, 0), {"GRAYSCALE"}, {{"Grayscale", {}}}},
      {"pseudo gray low", Answer(246, 0, 0, 0), {"RGBMIN"}, {{"RGBMin", {}}}},
      {"pseudo gray high", Answer(246, 255, 0, 0), {"RGBMAX"}, {{"RGBMax", {}}}},
      {"pseudo gray between", Answer(246, 100, 0, 0), {"NATURALIZE_RGB=100,255"}, {{"NaturalizeRGB", {100, 255}}}},
      {"remap saturation",
       Answer(414, m.SatMean + 20, m.SatDeviation - 3, 0, 7, 7),  // offsets from elsewhere: the change counts
       {"MAP_SAT=20,-3"},
       {{"MapSaturation", {20, -3}}}},
  };
  for (const TReplayCase& c : cases)
    RunAndReplay(doc, dialogs, file, opened, +[](TPictureDocument& d) { return SaturationCommand(d); }, c);

  // A method the command does not know changes nothing.
  dialogs.QueueFilter(Answer(999, 1, 2, 3));
  EXPECT_FALSE(SaturationCommand(doc));
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

TEST_F(ColourRows, TemperatureMethodsRecordWhatReplaysThem) {
  // Each temperature method records one line that its named row replays exactly.
  const std::vector<TReplayCase> cases = {
      {"gamma", Answer(100, 120, 100, 80), {"GAMMA=120,100,80"}, {{"Gamma", {120, 100, 80}}}},
      {"gamma suppression", Answer(102, 150, 100, 100), {"GAMMA_SUPPRESS=150,100,100"}, {{"GammaSuppress", {150, 100, 100}}}},
      {"gamma fill", Answer(104, 150, 150, 150), {"GAMMA_FILL=150,150,150"}, {{"GammaFill", {150, 150, 150}}}},
      {"brightness", Answer(110, 20, -10, 0), {"BRIGHTNESS=20,-10,0"}, {{"Brightness", {20, -10, 0}}}},
      {"shift", Answer(113, 10, 0, -10), {"SHIFT=10,0,-10"}, {{"Shift", {10, 0, -10}}}},
      {"contrast", Answer(120, 30, 30, 30), {"CONTRAST=30,30,30"}, {{"Contrast", {30, 30, 30}}}},
      {"HLS", Answer(170, 30, 0, 100), {"HLS=30,0,100"}, {{"TuneHLS", {30, 0, 100}}}},
  };
  for (const TReplayCase& c : cases) RunAndReplay(doc, dialogs, file, opened, ColorTemperatureCommand, c);
}

TEST_F(ColourRows, BalanceMethodsRecordWhatReplaysThem) {
  // Integer means as the statistics give them, so method 429 can be given absolute targets.
  const int32_t red = IntChannelMean(opened, 2), green = IntChannelMean(opened, 1), blue = IntChannelMean(opened, 0);
  const std::vector<TReplayCase> cases = {
      {"white balance", Answer(160, 12, 0, -20), {"WHITEBALANCE=12,0,-20"}, {{"WhiteBalance", {12, 0, -20}}}},
      {"absolute means",
       Answer(429, red, green + 10, blue - 20),
       {"MAP_RED=0,0", "MAP_GRN=10,0", "MAP_BLU=-20,0"},
       {{"MapRed", {0, 0}}, {"MapGreen", {10, 0}}, {"MapBlue", {-20, 0}}}},
      {"equalise", Answer(499, 128, 30, 0), {"MAP_EQ=128,30"}, {{"MapEqual", {128, 30, 0}}}},
      {"equalise and mix", Answer(499, 128, 30, 50), {"MAP_EQ_EX=128,30,50"}, {{"MapEqualEx", {128, 30, 50}}}},
  };
  for (const TReplayCase& c : cases) RunAndReplay(doc, dialogs, file, opened, ColorBalanceCommand, c);

  // The picture's own means move as the values say.
  dialogs.QueueFilter(Answer(429, red, green + 10, blue - 20));
  ASSERT_TRUE(ColorBalanceCommand(doc));
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 2), ChannelMean(opened, 2), 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 1), ChannelMean(opened, 1) + 10, 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 0), ChannelMean(opened, 0) - 20, 1.5);
  ASSERT_TRUE(doc.Undo());
  // White balance 12, 0, -20 moves red up 12 and blue down 20 and leaves green.
  dialogs.QueueFilter(Answer(160, 12, 0, -20));
  ASSERT_TRUE(ColorBalanceCommand(doc));
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 2), ChannelMean(opened, 2) + 12, 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 1), ChannelMean(opened, 1), 1.5);
  EXPECT_NEAR(ChannelMean(doc.Bitmap(), 0), ChannelMean(opened, 0) - 20, 1.5);
  // The last filter dialog asked must be the colour-balance one.
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Filter).back().mode, fkColorBalance);
}

TEST_F(ColourRows, BalanceKeepsTheUsersDuplicate) {
  // Filled with 0x66 so any change to the duplicate shows in the byte comparison.
  TBitmap mine;
  mine.SetSize(5, 7);
  std::fill(mine.Store().Data.begin(), mine.Store().Data.end(), uint8_t{0x66});
  doc.Corrections.DuplicateBitmap.Assign(mine);
  // Confirmed (the mixing method works in the duplicate), cancelled, refused.
  for (const std::optional<TFilterDlgResult>& answer :
       {std::optional(Answer(499, 128, 30, 50)), std::optional<TFilterDlgResult>(), std::optional(Answer(160, 0, 0, 0))}) {
    // Method 160 goes in with no colour picked, so that answer is refused rather than applied.
    if (answer && answer->Method == 160) {
      TFilterDlgResult unpicked = *answer;
      unpicked.ColourPicked = false;
      dialogs.QueueFilter(unpicked);
    } else {
      dialogs.QueueFilter(answer);
    }
    ColorBalanceCommand(doc);
    EXPECT_EQ(doc.Corrections.DuplicateBitmap.Store().Data, mine.Store().Data);
    // Whatever the outcome, the document must not be left in script mode.
    EXPECT_FALSE(doc.ScriptRunning());
  }
}

TEST_F(ColourRows, WhiteBalanceWithoutAPickedColourSaysWhatToDo) {
  TFilterDlgResult unpicked = Answer(160, 0, 0, 0);
  unpicked.ColourPicked = false;
  dialogs.QueueFilter(unpicked);
  // Method 160 without a picked colour returns false and shows one message box, leaving picture,
  // undo and the modified flag alone.
  EXPECT_FALSE(ColorBalanceCommand(doc));
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
  EXPECT_FALSE(doc.UndoAvailable());
  EXPECT_FALSE(doc.Modified());
  const auto told = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].caption, "Color Balancing and Equalization");
  EXPECT_EQ(told[0].text, kWhiteBalanceNoColour);
}

TEST_F(ColourRows, AThrowInsideBalanceLeavesUndoCopiesWorking) {
  TBitmap mine;
  mine.SetSize(3, 3);
  doc.Corrections.DuplicateBitmap.Assign(mine);
  dialogs.SetStrict(true);  // no answer queued: the dialog throws while it is open
  EXPECT_THROW(ColorBalanceCommand(doc), EUnexpectedDialog);
  // After the throw, script mode is off and the duplicate is intact. A later edit still records
  // and undoes normally.
  EXPECT_FALSE(doc.ScriptRunning());
  EXPECT_EQ(doc.Corrections.DuplicateBitmap.Store().Data, mine.Store().Data);
  ASSERT_TRUE(NegativeCommand(doc));
  EXPECT_TRUE(doc.UndoAvailable());
  EXPECT_EQ(doc.RecordedCommands().back(), "NEGATIVE");
  ASSERT_TRUE(doc.Undo());
  EXPECT_EQ(doc.Bitmap().Store().Data, opened.Store().Data);
}

TEST_F(ColourRows, DialogsGetTheSuggestionsOfThePicture) {
  // One colour everywhere: each channel's lowest well-populated level is the colour, and
  // the saturation histogram has no run of four bins.
  doc.NewPicture(16, 16, 0x005A3C1E);  // red 30, green 60, blue 90
  dialogs.QueueFilter(std::nullopt);
  ColorTemperatureCommand(doc);
  dialogs.QueueFilter(std::nullopt);
  SaturationCommand(doc, true);
  const auto asked = dialogs.RecordsOf(TDialogKind::Filter);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].mode, fkColorTemperature);
  // The shifts are the negated levels in red, green, blue order: 30, 60, 90 give -30, -60, -90.
  EXPECT_EQ(asked[0].filter.SuggestedShifts, (std::array<int32_t, 3>{-30, -60, -90}));
  EXPECT_EQ(asked[1].mode, fkColorSaturation);
  EXPECT_EQ(asked[1].filter.StartItem, 2) << "the naturalizing button opens on Naturalize CCD";
  // No run is found, so the saturation levels stay at the full 0 to 255.
  EXPECT_EQ(asked[1].filter.SuggestedSatLevels, (std::array<int32_t, 2>{0, 255}));
}

TEST(SaturationBounds, FirstRunsOfFourFromEitherEnd) {
  // Fills each given bin range with the same count, 49 by default.
  const auto histogram = [](std::initializer_list<std::pair<int, int>> runs, uint32_t count = 49) {
    THistogram h{};
    for (const auto& [from, to] : runs)
      for (int i = from; i <= to; ++i) h[static_cast<size_t>(i)] = count;
    return h;
  };
  // The low bound is the first bin, searching up, that starts four bins each holding at least 49
  // counts. The high bound is found the same way searching down, with 254 raised to 255. Runs at
  // 251 to 254 and 0 to 3 are missed, so the bounds fall back to 0 and 255.
  const struct {
    const char* name;
    THistogram hist;
    TEndPoints bounds;
  } cases[] = {
      {"none", THistogram{}, {0, 255}},
      {"two runs", histogram({{10, 13}, {200, 203}}), {10, 203}},
      {"a run of three is not enough", histogram({{100, 102}}), {0, 255}},
      {"48 counts are not enough", histogram({{10, 13}}, 48), {0, 255}},
      {"254 becomes 255", histogram({{248, 254}}), {248, 255}},
      {"the low search stops at 250", histogram({{251, 254}}), {0, 255}},
      {"the high search stops at 4", histogram({{0, 3}}), {0, 255}},
  };
  for (const auto& c : cases) EXPECT_EQ(SaturationBounds(c.hist), c.bounds) << c.name;
}

TEST_F(ColourRows, RedEyeWorksInsideTheMarqueeOnly) {
  // Without a selection, RedEyeCommand returns false and shows one message box with help context
  // 440.
  const size_t recorded = doc.RecordedCommands().size();
  EXPECT_FALSE(RedEyeCommand(doc, false));
  const auto told = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].caption, "\"Red eye\" removal");
  EXPECT_EQ(told[0].text, "Please select (marquee) a region on your image.");
  EXPECT_EQ(told[0].helpContext, 440);
  EXPECT_FALSE(doc.Modified());

  // The inside test below treats TSelection as left, top, right, bottom, with right and bottom
  // excluded.
  const TSelection s{10, 5, 20, 9};
  doc.SetSelection(s);
  ASSERT_TRUE(RedEyeCommand(doc, true));
  EXPECT_TRUE(doc.Modified());
  // Nothing is recorded and the selection stays. Only red drops, and only inside; blue and green
  // stay everywhere.
  EXPECT_EQ(doc.RecordedCommands().size(), recorded) << "nothing recorded";
  EXPECT_EQ(doc.SelectionRect, s);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool inside = x >= 10 && x < 20 && y >= 5 && y < 9;
      const uint8_t* was = opened.ScanLine(y) + 3 * x;
      const uint8_t* now = doc.Bitmap().ScanLine(y) + 3 * x;
      EXPECT_EQ(now[0], was[0]);
      EXPECT_EQ(now[1], was[1]);
      if (inside) {
        EXPECT_LT(now[2], was[2]) << x << "," << y;
      } else {
        EXPECT_EQ(now[2], was[2]) << x << "," << y;
      }
    }
}

TEST(Artifacts, StrengthIsLimitedAndCoarserMeansFurther) {
  // Strength is clamped to 1 to 255: 0 matches 1 and 300 matches 255. Size and 24-bit format are
  // kept. Strength 1 moves no byte by more than 8, and 255 moves some further.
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
