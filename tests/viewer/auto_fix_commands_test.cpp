/*
 * Runs the automatic correction commands on a TPictureDocument and checks what each one does.
 * Checks cover the script lines it records, exact undo, the "satisfied?" prompt and its opt-out
 * box, and when Shift opens the manual dialog. Further checks cover behaviour inside a script, the
 * change of indexed pictures to 24 bits, and carrying conform statistics to another picture. The
 * fixture saves a synthetic photo, reopens it, and keeps a copy in opened. TDialogsScope sends
 * every dialog to TScriptedDialogs, which records each one and answers from a queue.
 */
#include "viewer/auto_fix_commands.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "enhance/auto_levels.h"
#include "imaging/codecs/codec_registry.h"
#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// A small photograph-like picture: dull, narrow ramps with a colour cast, and enough
// pixels per level for the histogram end points, so every correction has work to do.
TBitmap Photo() {
  TBitmap b;
  b.SetSize(64, 48);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      // Blue runs from 40 to 71, green from 60 to 107 and red from 80 to 134. Each blue level
      // covers 2 columns x 48 rows = 96 pixels.
      p[0] = static_cast<uint8_t>(40 + x / 2);
      p[1] = static_cast<uint8_t>(60 + y);
      p[2] = static_cast<uint8_t>(80 + x / 2 + y / 2);
    }
  return b;
}

// Compares the raw pixel bytes and the width.
bool SamePixels(const TBitmap& a, const TBitmap& b) { return a.Store().Data == b.Store().Data && a.Width() == b.Width(); }

class AutoFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitPictureReaders();
    Open(Photo());
  }
  // Saving and reopening gives an unmodified document with a fresh undo history; opened keeps the
  // loaded pixels for comparing after undo.
  void Open(const TBitmap& b, const char* format = "BMP") {
    const fs::path file = dir / "photo.bmp";
    SavePictureFile(file, b, format);
    ASSERT_TRUE(doc.Open(file.string(), {}).ok());
    opened.Assign(doc.Bitmap());
  }

  // Each fixture instance gets an emptied folder.
  const fs::path dir = test::MakeTestDir("autofix");
  TScriptedDialogs dialogs;
  // The scope is declared after dialogs, so it is destroyed first, while the dialogs object still
  // exists.
  TDialogsScope dialogsScope{dialogs};
  TPictureDocument doc;
  TBitmap opened;
};

TEST_F(AutoFixTest, EveryCommandRecordsItsLinesAndUndoesExactly) {
  for (const TAutoFixCommand& c : AutoFixCommands()) {
    SCOPED_TRACE(c.Item);
    Open(Photo());
    // Recorded lines build up across opens, so only those added after this count belong to the
    // command.
    const size_t before = doc.RecordedCommands().size();
    bool promptOff = true;
    ASSERT_EQ(RunAutoFixCommand(doc, c.Item, promptOff), TAutoFixResult::Kept);
    EXPECT_TRUE(doc.Modified());
    EXPECT_EQ(doc.StatusText(), "Ready.");
    EXPECT_FALSE(SamePixels(doc.Bitmap(), opened)) << "the picture changed";

    std::vector<std::string> lines(doc.RecordedCommands().begin() + static_cast<long>(before),
                                   doc.RecordedCommands().end());
    std::vector<std::string> expected;
    // Each command records its operation's keyword, if it has one, and then its non-null extra
    // lines. For example, btnBoostSaturation gives AUTO_SATURATE and GAMMA_SATURATION=116.
    if (const char* keyword = FindOperation(c.Operation)->LabKeyword) expected.push_back(keyword);
    for (const char* extra : c.ExtraLines)
      if (extra != nullptr) expected.push_back(extra);
    EXPECT_EQ(lines, expected);

    ASSERT_TRUE(doc.Undo());
    EXPECT_TRUE(SamePixels(doc.Bitmap(), opened));
    // Undo must restore both the pixels and the unmodified state.
    EXPECT_FALSE(doc.Modified());
  }
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty()) << "the prompt was switched off";
}

TEST_F(AutoFixTest, RecordedLinesOfTheMenu) {
  struct Case {
    const char* item;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"mnuAutoGamma", {"AUTO_GAMMA"}},
      {"mnuAutoFlash", {"AUTO_FLASH"}},
      {"mnuAutoWhite", {"AUTO_WHITE"}},
      {"mnuAutoReference", {"AUTO_REFERENCE"}},
      {"btnBoostSaturation", {"AUTO_SATURATE", "GAMMA_SATURATION=116"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    Open(Photo());
    const size_t before = doc.RecordedCommands().size();
    bool promptOff = true;
    RunAutoFixCommand(doc, c.item, promptOff);
    EXPECT_EQ(std::vector<std::string>(doc.RecordedCommands().begin() + static_cast<long>(before),
                                       doc.RecordedCommands().end()),
              c.lines);
  }
}

TEST_F(AutoFixTest, SatisfactionPrompt) {
  struct Case {
    const char* name;
    int answer;
    bool modifiedBefore;
    TAutoFixResult result;
    bool promptOffAfter;
  };
  // The answer value combines the button pressed with kCheckBoxTicked when the opt-out box is
  // ticked.
  const Case cases[] = {
      {"yes keeps the correction", mrYes, false, TAutoFixResult::Kept, false},
      {"no puts the picture back unmodified", mrNo, false, TAutoFixResult::Undone, false},
      {"no keeps an earlier edit's modified flag", mrNo, true, TAutoFixResult::Undone, false},
      {"a ticked box switches the prompt off", mrYes | kCheckBoxTicked, false, TAutoFixResult::Kept, true},
      {"ticked and no undoes and switches off", mrNo | kCheckBoxTicked, false, TAutoFixResult::Undone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(Photo());
    if (c.modifiedBefore) {
      // An earlier edit makes the document modified before the correction runs.
      ASSERT_TRUE(doc.Flip(true));
    }
    TBitmap start;
    start.Assign(doc.Bitmap());
    dialogs.ClearRecords();
    dialogs.QueueMsgBoxResult(c.answer);
    // The prompt is on, so one message box must appear; a ticked box is expected to set promptOff.
    bool promptOff = false;
    EXPECT_EQ(RunAutoFixCommand(doc, "mnuAutoContrast", promptOff), c.result);
    EXPECT_EQ(promptOff, c.promptOffAfter);

    const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, kSatisfactionText);
    EXPECT_EQ(boxes[0].checkText, "Ignore this dialog (for experts).");
    EXPECT_EQ(boxes[0].dlgType, mtWarning);
    EXPECT_EQ(boxes[0].buttons, mbYes | mbNo);

    const bool undone = c.result == TAutoFixResult::Undone;
    EXPECT_EQ(SamePixels(doc.Bitmap(), start), undone);
    EXPECT_EQ(doc.Modified(), undone ? c.modifiedBefore : true);
    // After No, the test expects no undo step, even when the flip came first.
    EXPECT_EQ(doc.UndoAvailable(), !undone);
  }

  // Once switched off, no command asks again for the rest of the run.
  dialogs.ClearRecords();
  // Once the prompt is off, every command keeps its result without asking.
  bool promptOff = true;
  for (const char* item : {"mnuAutoGamma", "mnuAutoWhite", "btnBoostSaturation"})
    EXPECT_EQ(RunAutoFixCommand(doc, item, promptOff), TAutoFixResult::Kept);
  EXPECT_TRUE(dialogs.Records().empty());
}

TEST(AutoFixShift, OpensTheManualDialogOnlyForItsCommandsAndOnlyOnceItExists) {
  struct Case {
    const char* item;
    bool shift, available, opens;
  };
  // Shift opens the manual dialog only for contrast, gamma, flash and saturation, and only when
  // that dialog is available.
  const Case cases[] = {
      {"mnuAutoContrast", true, true, true},    {"mnuAutoContrast", false, true, false},
      {"mnuAutoContrast", true, false, false},  {"mnuAutoGamma", true, true, true},
      {"mnuAutoFlash", true, true, true},       {"btnBoostSaturation", true, true, true},
      {"mnuAutoLighting", true, true, false},   {"mnuAutoWhite", true, true, false},
      {"mnuAutoReference", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(OpensManualAtOnce(*FindAutoFixCommand(c.item), c.shift, c.available), c.opens);
  }
}

TEST_F(AutoFixTest, ScriptAsksAndRecordsNothingAndCommandsNeedAPicture) {
  {
    // While the script scope is alive, the command neither prompts nor records, even with the
    // prompt on. Leaving the braces ends the script.
    auto script = doc.ScriptScope(false);
    bool promptOff = false;
    EXPECT_EQ(RunAutoFixCommand(doc, "mnuAutoBalance", promptOff), TAutoFixResult::Kept);
  }
  EXPECT_TRUE(dialogs.Records().empty());
  EXPECT_TRUE(doc.RecordedCommands().empty());
  EXPECT_FALSE(doc.ScriptRunning());

  bool promptOff = false;
  // An unknown item and a document with no picture both give NotRun without showing any dialog.
  EXPECT_EQ(RunAutoFixCommand(doc, "mnuUnknown", promptOff), TAutoFixResult::NotRun);
  TPictureDocument empty;
  EXPECT_EQ(RunAutoFixCommand(empty, "mnuAutoGamma", promptOff), TAutoFixResult::NotRun);
  EXPECT_FALSE(ConformInfo(empty));
  EXPECT_TRUE(dialogs.Records().empty());
}

TEST_F(AutoFixTest, IndexedPictureBecomesTwentyFourBits) {
  TBitmap grey;
  grey.SetSize(20, 10);
  grey.SetPixelFormat(pf8bit);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 20; ++x) grey.ScanLine(y)[x] = static_cast<uint8_t>(10 * x);
  Open(grey);
  // The reopened file must be indexed, so that the conversion to 24 bits can be seen.
  ASSERT_NE(doc.PictureDepth(), 24);
  bool promptOff = true;
  ASSERT_EQ(RunAutoFixCommand(doc, "mnuAutoGamma", promptOff), TAutoFixResult::Kept);
  EXPECT_EQ(doc.PictureDepth(), 24);
  ASSERT_TRUE(doc.Undo());
  EXPECT_NE(doc.PictureDepth(), 24);
}

TEST_F(AutoFixTest, ConformCommandsCarryStatisticsToAnotherPicture) {
  // Measuring conform data stores statistics in the document but makes no edit and no undo step.
  ASSERT_TRUE(GetConformData(doc));
  EXPECT_TRUE(doc.Corrections.ConformTaken);
  EXPECT_FALSE(doc.Modified()) << "measuring is not an edit";
  EXPECT_FALSE(doc.UndoAvailable());
  const TConformData taken = doc.Corrections.ConformData;
  ASSERT_TRUE(ConformInfo(doc));
  const std::vector<std::string> recorded = doc.RecordedCommands();
  // GET_CONFORM_DATA is followed by five lines starting with ">". The first carries the red mean
  // and deviation, and the last the saturation.
  ASSERT_EQ(recorded.size(), 6u);
  EXPECT_EQ(recorded[0], "GET_CONFORM_DATA");
  EXPECT_EQ(recorded[1], ">CONFORM_RED=" + std::to_string(taken.RedMean) + "," + std::to_string(taken.RedDeviation));
  EXPECT_EQ(recorded[5].rfind(">CONFORM_SAT=", 0), 0u);

  // A darker copy takes the first picture's means.
  TBitmap darker = Photo();
  // Halving every byte darkens all three channels.
  for (uint8_t& v : darker.Store().Data) v = static_cast<uint8_t>(v / 2);
  Open(darker);
  ASSERT_TRUE(doc.Apply(MakeCall("UseConformData"), "Conform"));
  EXPECT_EQ(doc.RecordedCommands().back(), "USE_CONFORM_DATA");
  TCorrectionState measure;
  const TConformData after = MeasureConformData(doc.Bitmap(), measure);
  // Using the stored data is expected to bring each channel's mean within 2 levels of the first
  // picture's.
  EXPECT_NEAR(after.RedMean, taken.RedMean, 2);
  EXPECT_NEAR(after.GreenMean, taken.GreenMean, 2);
  EXPECT_NEAR(after.BlueMean, taken.BlueMean, 2);

  // Each remaining conform command must record its own line when applied.
  for (const auto& [name, line] : {std::pair{"ConformSaturation", "USE_CONFORM_SAT_DATA"}, std::pair{"ZeroMap", "ZEROMAP"},
                                  std::pair{"Center", "CENTER"}}) {
    ASSERT_TRUE(doc.Apply(MakeCall(name), name));
    EXPECT_EQ(doc.RecordedCommands().back(), line);
  }
}

}  // namespace
}  // namespace kelvra
