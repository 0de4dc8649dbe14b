/*
 * Tests FormCloseQuery and CloseNow, which decide from a TCloseState whether the window may close.
 * They ask their questions through scripted dialogs: TDialogsScope routes message boxes to
 * TScriptedDialogs, whose queued results answer in order and whose records keep each caption,
 * text, type and buttons. RecordingHost logs every window request the close makes. The script and
 * album questions come before the picture question. A No shows the matching window and refuses the
 * close, and the tests check the state flags the answers change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/close_query.h"
#include "platform/dialogs.h"

namespace kelvra {
namespace {

// Logs each host call as a short label, so a test can compare the exact sequence.
struct RecordingHost : ICloseHost {
  std::vector<std::string> calls;
  void RequestSlideshowStop() override { calls.push_back("stop slideshow"); }
  void PopupCloseMenu() override { calls.push_back("close menu"); }
  void ShowViewer() override { calls.push_back("viewer"); }
  void ShowScriptWindow() override { calls.push_back("script"); }
  void ShowAlbumWindow() override { calls.push_back("album"); }
  void OpenAlbumEditor() override { calls.push_back("album editor"); }
};

// The tail of every discard question, appended to each expected text.
const std::string kNote = "\n\n[Yes to All] avoids this dialog (for experts).";

class CloseQueryTest : public ::testing::Test {
 protected:
  TScriptedDialogs dialogs;
  // The scope is declared after the dialogs it refers to, so it is built after them and destroyed
  // before them.
  TDialogsScope scope{dialogs};
  RecordingHost host;
  TCloseState state;

  // Joins the caption and text of each message box with "|", in the order they were asked.
  std::vector<std::string> Questions() const {
    std::vector<std::string> out;
    for (const auto& r : dialogs.RecordsOf(TDialogKind::MsgBox)) out.push_back(r.caption + "|" + r.text);
    return out;
  }
};

// A default state has PromptOnClose set: the close menu pops up, false comes back and no dialog is
// shown.
TEST_F(CloseQueryTest, PromptOnCloseOpensTheCloseMenuAndNothingCloses) {
  EXPECT_FALSE(FormCloseQuery(state, host));
  EXPECT_EQ(host.calls, std::vector<std::string>{"close menu"});
  EXPECT_TRUE(dialogs.Records().empty());
}

// A running slideshow is checked first; only the stop request is made and the close is refused.
TEST_F(CloseQueryTest, ARunningSlideshowStopsFirstAndTheCloseWaits) {
  state.SlideshowRunning = true;
  state.PromptOnClose = false;
  EXPECT_FALSE(FormCloseQuery(state, host));
  EXPECT_EQ(host.calls, std::vector<std::string>{"stop slideshow"});
}

// The member pointers set one flag on each fresh state. VovRunMode, ExitChosen or a hidden viewer
// each let the close through with no dialog and no host call while nothing is modified.
TEST_F(CloseQueryTest, ClosesWithoutQuestionsWhenNothingIsUnsaved) {
  for (auto set : {&TCloseState::VovRunMode, &TCloseState::ExitChosen}) {
    TCloseState s;
    s.*set = true;
    EXPECT_TRUE(FormCloseQuery(s, host));
  }
  TCloseState hidden;
  hidden.ViewerVisible = false;
  EXPECT_TRUE(FormCloseQuery(hidden, host));
  EXPECT_TRUE(dialogs.Records().empty());
  EXPECT_TRUE(host.calls.empty());
}

// No is the default button. Yes clears PictureModified and closes; No keeps it and shows the
// viewer; Yes to All closes and also sets DiscardQuestionSilenced.
TEST_F(CloseQueryTest, ModifiedPictureIsAskedAboutEvenAfterExit) {
  struct Case { int answer; bool closes; bool modifiedAfter; bool silenced; };
  for (const auto& c : {Case{mrYes, true, false, false}, Case{mrNo, false, true, false},
                        Case{mrYesToAll, true, false, true}}) {
    TCloseState s;
    s.ExitChosen = true;
    s.PictureModified = true;
    dialogs.ClearRecords();
    dialogs.QueueMsgBoxResult(c.answer);
    host.calls.clear();
    state = s;
    EXPECT_EQ(FormCloseQuery(state, host), c.closes) << c.answer;
    ASSERT_EQ(Questions(), std::vector<std::string>{"Exit Kelvra 8.9|Discard modified image?" + kNote});
    const auto rec = dialogs.RecordsOf(TDialogKind::MsgBox)[0];
    EXPECT_EQ(rec.dlgType, mtConfirmation);
    EXPECT_EQ(rec.buttons, mbYes | mbNo | mbYesToAll);
    EXPECT_EQ(rec.defaultButton, ButtonIndex(mbNo));
    EXPECT_EQ(state.PictureModified, c.modifiedAfter);
    EXPECT_EQ(state.DiscardQuestionSilenced, c.silenced);
    if (!c.closes) {
      EXPECT_EQ(host.calls, std::vector<std::string>{"viewer"});
    }
  }
  // Once silenced, the question is not asked again in this run.
  state.PictureModified = true;
  dialogs.ClearRecords();
  EXPECT_TRUE(FormCloseQuery(state, host));
  EXPECT_TRUE(dialogs.Records().empty());
}

// Yes to All on the script question does not silence the picture question. A No there keeps the
// picture modified and refuses the close, and ExitChosen is still set afterwards.
TEST_F(CloseQueryTest, ScriptQuestionYesToAllStillAsksAboutTheModifiedPicture) {
  state.PromptOnClose = false;
  state.ScriptLines = 5;
  state.PictureModified = true;
  dialogs.QueueMsgBoxResult(mrYesToAll);
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_FALSE(FormCloseQuery(state, host));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Exit Kelvra 8.9|Discard image processing script?" + kNote,
                                                   "Exit Kelvra 8.9|Discard modified image?" + kNote}));
  EXPECT_TRUE(state.PictureModified);
  EXPECT_TRUE(state.ExitChosen);
}

// A script of 4 lines closes without a question, while 12 lines are asked about. Answering No
// shows the viewer first and then the script window.
TEST_F(CloseQueryTest, ScriptQuestionNoShowsTheScriptAndShortScriptsAreNotAsked) {
  state.PromptOnClose = false;
  state.ScriptLines = 4;
  EXPECT_TRUE(FormCloseQuery(state, host));
  EXPECT_TRUE(dialogs.Records().empty());

  state.ScriptLines = 12;
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_FALSE(FormCloseQuery(state, host));
  EXPECT_EQ(host.calls, (std::vector<std::string>{"viewer", "script"}));
}

TEST_F(CloseQueryTest, AlbumAndPictureAreEachAskedAbout) {
  state.ExitChosen = true;
  state.AlbumModified = true;
  state.AlbumHasItems = true;
  state.PictureModified = true;
  dialogs.QueueMsgBoxResult(mrYes);
  dialogs.QueueMsgBoxResult(mrYes);
  EXPECT_TRUE(FormCloseQuery(state, host));
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Exit Kelvra 8.9|Discard Slide Album contents?" + kNote,
                                                   "Exit Kelvra 8.9|Discard modified image?" + kNote}));
}

// CloseNow with false: a refused album shows the album window when it has items, otherwise the
// viewer and then the album editor.
TEST_F(CloseQueryTest, RefusedAlbumShowsTheAlbumOrItsEditor) {
  struct Case { bool hasItems; std::vector<std::string> calls; };
  for (const auto& c : {Case{true, {"album"}}, Case{false, {"viewer", "album editor"}}}) {
    TCloseState s;
    s.AlbumModified = true;
    s.AlbumHasItems = c.hasItems;
    host.calls.clear();
    dialogs.QueueMsgBoxResult(mrNo);
    EXPECT_FALSE(CloseNow(s, host, false));
    EXPECT_EQ(host.calls, c.calls);
  }
}

// A critical process refuses the close even with ExitChosen set, showing one warning with OK only.
TEST_F(CloseQueryTest, CriticalProcessRefusesWithAWarning) {
  state.ExitChosen = true;
  state.CriticalProcess = true;
  EXPECT_FALSE(FormCloseQuery(state, host));
  const auto recs = dialogs.RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(recs.size(), 1u);
  EXPECT_EQ(recs[0].text, "A critical process is being executed.\nCancel the process to proceed.");
  EXPECT_EQ(recs[0].dlgType, mtWarning);
  EXPECT_EQ(recs[0].buttons, mbOK);
}

// CloseNow with true asks only about the picture, under its own caption, and leaves AlbumModified
// untouched.
TEST_F(CloseQueryTest, ExploreButtonAsksAboutThePictureOnly) {
  state.AlbumModified = true;
  state.PictureModified = true;
  dialogs.QueueMsgBoxResult(mrYes);
  EXPECT_TRUE(CloseNow(state, host, true));
  EXPECT_EQ(Questions(), std::vector<std::string>{"Lose unsaved changes.|Discard modified image?" + kNote});
  EXPECT_TRUE(state.AlbumModified);
  EXPECT_FALSE(state.PictureModified);
}

// FatalError skips every question, even with a modified picture.
TEST_F(CloseQueryTest, FatalErrorClosesWithoutQuestions) {
  state.FatalError = true;
  state.PictureModified = true;
  EXPECT_TRUE(FormCloseQuery(state, host));
  EXPECT_TRUE(dialogs.Records().empty());
}

}  // namespace
}  // namespace kelvra
