/*
 * Drives the Lab script editor's memo, file and option calls while scripted dialogs answer each
 * message box from a queue and record its text, so tests check both the editor's state and the
 * last message shown. A table test pins where the editor window is placed on a 1280 by 800 screen.
 */
#include "lab/lab_editor.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

class LabEditor : public ::testing::Test {
 protected:
  std::string LastMessage() const { return dialogs.Records().empty() ? "" : dialogs.Records().back().text; }
  TScriptedDialogs dialogs;
  // Declared after dialogs because members are built in declaration order, so the scripted dialogs
  // exist before the scope that sends message boxes to them.
  TDialogsScope scope{dialogs};
  TLabEditor editor;
};

TEST_F(LabEditor, TheFirstShowingTakesTheRecordedLinesOnlyIntoAnEmptyMemo) {
  editor.Activate({"ROTATE=90", "FLIP_VERTICAL"});
  EXPECT_TRUE(editor.Active());
  EXPECT_EQ(editor.Text(), "ROTATE=90\nFLIP_VERTICAL");
  EXPECT_TRUE(editor.Changed());
  editor.Activate({"CROP_EX=1,2,3,4"});  // shown again: the memo is the recorder now
  EXPECT_EQ(editor.Lines().size(), 2u);

  TLabEditor typed;
  // A CRLF break splits like a plain newline, and text typed before the first showing is kept over
  // the recorded line.
  typed.SetText("AUTO_GAMMA\r\nSAVE");
  typed.Activate({"ROTATE=90"});
  EXPECT_EQ(typed.Lines(), (std::vector<std::string>{"AUTO_GAMMA", "SAVE"}));
}

TEST_F(LabEditor, NewClearsUnlessTheAnswerIsNo) {
  editor.SetText("ROTATE=90");
  // Only a No answer keeps the text; the Cancel queued below still clears it.
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_FALSE(editor.New());
  EXPECT_EQ(editor.Text(), "ROTATE=90");
  EXPECT_EQ(LastMessage(), "Clear Lab commands?");
  dialogs.QueueMsgBoxResult(mrCancel);
  EXPECT_TRUE(editor.New());
  EXPECT_TRUE(editor.Lines().empty());
}

TEST_F(LabEditor, OpenAndSaveKeepTheTextOnFailure) {
  const auto dir = test::MakeTestDir("lab-editor");
  editor.SetText("ROTATE=90\nSAVE=_r");
  ASSERT_TRUE(editor.Save((dir / "turn.bip").string()));
  EXPECT_EQ(editor.Caption(), "Lab Script - turn.bip");

  std::ofstream(dir / "photo.bip", std::ios::binary) << std::string("\xFF\xD8\xFF\x00\x10JFIF", 9);
  EXPECT_FALSE(editor.Open((dir / "photo.bip").string()));
  EXPECT_EQ(LastMessage(), "photo.bip is not a text file.");
  EXPECT_EQ(editor.Text(), "ROTATE=90\nSAVE=_r");

  TLabEditor other;
  int replaced = 0;
  // Counts the notifications, so one successful Open must raise exactly one.
  other.TextReplaced = [&] { ++replaced; };
  ASSERT_TRUE(other.Open((dir / "turn.bip").string()));
  EXPECT_EQ(other.Text(), "ROTATE=90\nSAVE=_r");
  EXPECT_EQ(other.ScriptFolder, dir.string());
  EXPECT_EQ(replaced, 1);

  EXPECT_FALSE(editor.Save((dir / "no-such-folder" / "x.bip").string()));
  EXPECT_EQ(LastMessage(), "Cannot access drive/folder.\nCheck device or security settings.\nSave aborted.");
}

TEST_F(LabEditor, OptionsSayWhatTheyDoAndTheCommentFollowsThem) {
  struct Step {
    void (TLabEditor::*toggle)();
    const char* message;
  } steps[] = {
      {&TLabEditor::ToggleNoBackup, "Image backup before lab processing disabled for faster operation."},
      {&TLabEditor::ToggleNoBackup, "Image backup before lab processing enabled."},
      {&TLabEditor::ToggleComments, "Lab commands will be added to JPEG file as comments for future reference."},
  };
  // NoBackup is toggled twice, so it ends where it started, and each toggle reports the new state.
  for (const Step& s : steps) {
    (editor.*s.toggle)();
    EXPECT_EQ(LastMessage(), s.message);
  }
  EXPECT_FALSE(editor.NoBackup);
  EXPECT_TRUE(editor.Comments);
  EXPECT_EQ(editor.CommentScript(), "");  // never shown: no comment
  editor.Activate({});
  EXPECT_EQ(editor.CommentScript(), "");  // no lines: no comment
  editor.SetText("AUTO_GAMMA\nROTATE=90");
  // With comments on and lines present, every line ends in a newline, the last one included.
  EXPECT_EQ(editor.CommentScript(), "AUTO_GAMMA\nROTATE=90\n");
  editor.ToggleComments();
  EXPECT_EQ(LastMessage(), "Additional JPEG comments disabled.");
  EXPECT_EQ(editor.CommentScript(), "");
}

TEST(LabEditorBounds, PlacesTheWindowOnTheScreen) {
  // Rectangles are left, top, right, bottom; a window never placed has left -1 and goes 320 by 480
  // beside the main window when 900 plus 320 fits within 1280, else at the left edge.
  struct Case {
    const char* name;
    TWindowBounds saved;
    int mainRight;
    TWindowBounds placed;
  } cases[] = {
      {"never placed, room on the right", {-1, 0, 0, 0}, 900, {900, 0, 1220, 480}},
      {"never placed, no room", {-1, 0, 0, 0}, 1000, {0, 0, 320, 480}},
      {"saved inside", {100, 50, 500, 650}, 900, {100, 50, 500, 650}},
      {"saved past the edges", {-20, -5, 1400, 900}, 900, {0, 0, 1280, 800}},
      {"too narrow", {100, 50, 150, 650}, 900, {100, 50, 740, 650}},
      {"too low near the corner", {1200, 780, 1270, 790}, 900, {640, 200, 1280, 800}},
  };
  // A 50-wide window grows to 640 wide; the 70 by 10 one near the corner grows to 640 by 600 and
  // slides back so its edges meet 1280 and 800, giving 640,200.
  for (const Case& c : cases) EXPECT_EQ(LabEditorBounds(c.saved, 1280, 800, c.mainRight), c.placed) << c.name;
}

}  // namespace
}  // namespace kelvra
