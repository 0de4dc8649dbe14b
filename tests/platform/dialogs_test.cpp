/*
 * Tests the dialog layer in three parts. First are the pure helpers, which map button bits to
 * indices and modal results, pick default and cancel answers, and cut text to a number of UTF-8
 * characters. Second is TNonInteractiveDialogs, which writes message boxes to an error stream and
 * answers every question with its default or Cancel. Third is TScriptedDialogs, which hands out
 * queued answers in order, falls back to Enter or Cancel when its queue is empty, records each
 * call, and in strict mode throws EUnexpectedDialog instead. Free functions such as ShowMsgBox
 * reach whatever Dialogs() returns, which a TDialogsScope replaces for its lifetime.
 */
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace kelvra {
namespace {

using List = std::vector<std::string>;

TEST(Dialogs, ButtonTableAndRoles) {
  struct Button { uint32_t bit; int result; };
  // Each button bit is mapped to its index and then to a result. The table expects mrNone for Help
  // and 666 for OkToAll.
  const Button table[] = {{mbYes, mrYes},       {mbNo, mrNo},         {mbOK, mrOk},           {mbCancel, mrCancel},
                          {mbAbort, mrAbort},   {mbRetry, mrRetry},   {mbIgnore, mrIgnore},   {mbAll, mrAll},
                          {mbNoToAll, mrNoToAll}, {mbYesToAll, mrYesToAll}, {mbHelp, mrNone}, {mbOkToAll, 666}};
  for (const auto& b : table) EXPECT_EQ(ButtonResult(ButtonIndex(b.bit)), b.result) << b.bit;
  // mbOkToAll has index 12, the last valid one; 13, -1 and kAutomaticDefault all give -1.
  EXPECT_EQ(ButtonIndex(mbOkToAll), 12);
  EXPECT_EQ(ButtonResult(kAutomaticDefault), -1);
  EXPECT_EQ(ButtonResult(13), -1);
  EXPECT_EQ(ButtonResult(-1), -1);

  struct Role { uint32_t buttons; int automatic; int cancel; };
  // AutomaticDefault prefers OK, then Yes, then Retry, even when Retry is absent, as with mbAbort
  // alone or no buttons. CancelResult prefers Cancel, then No, and otherwise gives mrOk; so Abort,
  // Retry and Ignore give mrOk.
  const Role roles[] = {
      {mbYes | mbNo | mbOK | mbCancel, ButtonIndex(mbOK), mrCancel},
      {mbYes | mbNo | mbYesToAll, ButtonIndex(mbYes), mrNo},
      {mbOK | mbCancel | mbHelp, ButtonIndex(mbOK), mrCancel},
      {mbAbort | mbRetry | mbIgnore, ButtonIndex(mbRetry), mrOk},
      {mbYes | mbCancel, ButtonIndex(mbYes), mrCancel},
      {mbAbort, ButtonIndex(mbRetry), mrOk},
      {0, ButtonIndex(mbRetry), mrOk},
  };
  for (const auto& r : roles) {
    EXPECT_EQ(AutomaticDefault(r.buttons), r.automatic) << r.buttons;
    EXPECT_EQ(CancelResult(r.buttons), r.cancel) << r.buttons;
  }
}

TEST(Dialogs, DefaultResultIsThePresentDefaultButton) {
  struct Case { uint32_t buttons; int defaultButton; int result; };
  // A default button that is present decides. Otherwise the automatic default decides if it is
  // present. Failing that, the first present button in table order that has a result decides, and
  // Help is skipped. With nothing usable left, the answer is mrCancel.
  const Case cases[] = {
      {mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), mrNo},
      {mbYes | mbNo | mbCancel | mbHelp, ButtonIndex(mbYes), mrYes},
      {mbOK | mbCancel, ButtonIndex(mbCancel), mrCancel},
      {mbOK | mbCancel, kAutomaticDefault, mrOk},
      {mbYes | mbNo, kAutomaticDefault, mrYes},
      {mbAbort | mbRetry | mbIgnore, kAutomaticDefault, mrRetry},
      {mbOK | mbOkToAll, ButtonIndex(mbOkToAll), mrOkToAll},
      // The default names no present button: the first one present decides.
      {mbAbort, kAutomaticDefault, mrAbort},
      {mbHelp | mbIgnore, ButtonIndex(mbHelp), mrIgnore},
      {mbNo | mbCancel, ButtonIndex(mbYes), mrNo},
      {mbCancel, 99, mrCancel},
      {0, kAutomaticDefault, mrCancel},
      {mbHelp, ButtonIndex(mbHelp), mrCancel},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultResult(c.buttons, c.defaultButton), c.result) << c.buttons;
}

TEST(Dialogs, LimitCharsCountsCharactersNotBytes) {
  // The limit counts UTF-8 characters, and multi-byte sequences are kept whole.
  EXPECT_EQ(LimitChars("abc", 2), "ab");
  EXPECT_EQ(LimitChars("abc", 3), "abc");
  // The two-byte sequence and "t" make two characters, so three bytes are kept.
  EXPECT_EQ(LimitChars("\xC3\xA9t\xC3\xA9", 2), "\xC3\xA9t");
  EXPECT_EQ(LimitChars("\xE5\x86\x99\xE7\x9C\x9F", 1), "\xE5\x86\x99");
  // 300 one-byte characters are cut to 255 bytes, so kInputMaxChars is 255.
  EXPECT_EQ(LimitChars(std::string(300, 'x'), kInputMaxChars).size(), 255u);
  EXPECT_EQ(LimitChars("", 0), "");
}

TEST(NonInteractiveDialogs, ReportsOnTheErrorStreamAndTakesDefaults) {
  std::ostringstream err;
  TNonInteractiveDialogs dialogs(err);
  // Each message box returns its default button, or the automatic default when none is named.
  EXPECT_EQ(dialogs.ShowMsgBox("", "Bad file", "Cannot read.", mtError, mbAbort, kAutomaticDefault, 0), mrAbort);
  EXPECT_EQ(dialogs.ShowMsgBox("Ignore this dialog (for experts).", "", "Careful", mtWarning, mbOK | mbCancel,
                               ButtonIndex(mbCancel), 0),
            mrCancel);
  EXPECT_EQ(dialogs.ShowMsgBox("", "Folder size(s) calculated", "12 MB", mtInformation, mbOK, kAutomaticDefault, 0),
            mrOk);
  EXPECT_EQ(dialogs.ShowMsgBox("", "Recycle folder", "x\n\n[Yes to All] avoids this dialog (for experts).",
                               mtConfirmation, mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), 0),
            mrNo);
  EXPECT_EQ(dialogs.ShowMsgBox("", "", "Done", mtCustom, mbOK, kAutomaticDefault, 0), mrOk);
  // The line format depends on the type. An error writes "caption: text". A warning with no
  // caption writes "Warning: text". Information and confirmation write "info: caption: text". A
  // custom box with no caption falls back to a fixed program title.
  EXPECT_EQ(err.str(),
            "Bad file: Cannot read.\n"
            "Warning: Careful\n"
            "info: Folder size(s) calculated: 12 MB\n"
            "info: Recycle folder: x\n\n[Yes to All] avoids this dialog (for experts).\n"
            "info: Zo Ridevad Explorer: Done\n");

  std::string value = "keep";
  // Questions get the Cancel answer, and the caller's values are left untouched.
  EXPECT_FALSE(dialogs.InputQueryEx("Enter", "prompt", value, 220, 300, 650));
  EXPECT_EQ(value, "keep");
  List list = {"a", "b"};
  std::vector<int> flags = {1, 0};
  EXPECT_EQ(dialogs.ShowListDialog(0, 300, "Effects", list, &flags), -1);
  EXPECT_EQ(list, (List{"a", "b"}));
  std::string folder = "/start";
  EXPECT_FALSE(dialogs.PickFolder(0, "Pick", folder));
  EXPECT_EQ(folder, "/start");
  dialogs.ShowStatusWindow("Working");
  // The status window never reports a cancel here.
  EXPECT_FALSE(dialogs.StatusCancel());
}

TEST(ScriptedDialogs, AnswersInOrderAndRecordsEveryCall) {
  TScriptedDialogs dialogs;
  dialogs.QueueMsgBoxResult(mrYesToAll);
  // A result can carry kCheckBoxTicked ORed in, and it is returned exactly as queued.
  dialogs.QueueMsgBoxResult(mrOk | kCheckBoxTicked);
  dialogs.QueueInput("pic");
  dialogs.QueueInput(std::nullopt);
  dialogs.QueueInput(std::string(300, 'x'));

  EXPECT_EQ(dialogs.ShowMsgBox("", "Recycle folder", "name\n\n[Yes to All] avoids this dialog (for experts).",
                               mtConfirmation, mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), 0),
            mrYesToAll);
  EXPECT_EQ(dialogs.ShowMsgBox("Ignore this dialog (for experts).", "Add EXIF datestamps", "Populate comments?",
                               mtConfirmation, mbOK | mbCancel | mbHelp, kAutomaticDefault, 600),
            mrOk | kCheckBoxTicked);
  std::string prefix;
  EXPECT_TRUE(dialogs.InputQueryEx("Enter filename prefix for image sequence.", "e.g.", prefix, 220, 300, 650));
  EXPECT_EQ(prefix, "pic");
  EXPECT_FALSE(dialogs.InputQueryEx("Again", "p", prefix, 1, 2, 3));
  EXPECT_EQ(prefix, "pic");
  EXPECT_TRUE(dialogs.InputQueryEx("Long", "p", prefix, 1, 2, 3));
  EXPECT_EQ(prefix, std::string(255, 'x'));
  // True once every queued answer has been consumed.
  EXPECT_TRUE(dialogs.AllAnswersUsed());

  // Nothing queued: Enter on a message box, Cancel elsewhere.
  EXPECT_EQ(dialogs.ShowMsgBox("", "Q", "?", mtConfirmation, mbYes | mbNo, ButtonIndex(mbNo), 0), mrNo);
  EXPECT_EQ(dialogs.ShowMsgBox("", "Q", "?", mtConfirmation, mbOK | mbCancel, kAutomaticDefault, 0), mrOk);
  std::string v = "x";
  EXPECT_FALSE(dialogs.InputQueryEx("I", "p", v, 0, 0, 0));

  const auto& records = dialogs.Records();
  // Four message boxes and four inputs, including the unqueued ones.
  ASSERT_EQ(records.size(), 8u);
  const TDialogRecord& first = records[0];
  EXPECT_EQ(first.kind, TDialogKind::MsgBox);
  EXPECT_EQ(first.caption, "Recycle folder");
  EXPECT_EQ(first.text, "name\n\n[Yes to All] avoids this dialog (for experts).");
  EXPECT_EQ(first.dlgType, mtConfirmation);
  EXPECT_EQ(first.buttons, mbYes | mbNo | mbYesToAll);
  // The default is stored as the index passed in, and ButtonIndex(mbNo) is 1.
  EXPECT_EQ(first.defaultButton, 1);
  EXPECT_EQ(first.result, mrYesToAll);
  EXPECT_EQ(records[1].checkText, "Ignore this dialog (for experts).");
  EXPECT_EQ(records[1].helpContext, 600);
  const TDialogRecord& input = records[2];
  EXPECT_EQ(input.kind, TDialogKind::Input);
  EXPECT_EQ(input.caption, "Enter filename prefix for image sequence.");
  EXPECT_EQ(input.text, "e.g.");
  // The record keeps the value as it was at call time, not the answer; records[3] therefore holds
  // "pic", the value going into the second call.
  EXPECT_EQ(input.value, "");
  EXPECT_EQ(input.width, 220);
  EXPECT_EQ(input.height, 300);
  EXPECT_EQ(input.helpContext, 650);
  // An input record holds 1 when it was answered and 0 when it was cancelled.
  EXPECT_EQ(input.result, 1);
  EXPECT_EQ(records[3].value, "pic");
  EXPECT_EQ(records[3].result, 0);
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::Input).size(), 4u);
}

TEST(ScriptedDialogs, ListsAndFolders) {
  TScriptedDialogs dialogs;
  // A list answer is the returned index plus an optional replacement list and optional new flags.
  dialogs.QueueListResult(0, List{"b"});
  dialogs.QueueListResult(-1, List{"ignored"});
  // A nullopt list leaves the list alone while the flags are still replaced.
  dialogs.QueueListResult(0, std::nullopt, std::vector<int>{0, 1});
  dialogs.QueuePickFolder("/dest");
  dialogs.QueuePickFolder(std::nullopt);

  List list = {"a", "b"};
  EXPECT_EQ(dialogs.ShowListDialog(200, 650, "Batch Source Files to be Renamed", list), 0);
  EXPECT_EQ(list, List{"b"});
  EXPECT_EQ(dialogs.ShowListDialog(200, 650, "Again", list), -1);
  EXPECT_EQ(list, List{"b"});  // Cancel leaves the list alone
  std::vector<int> flags = {1, 0};
  List effects = {"Fade", "Wipe"};
  EXPECT_EQ(dialogs.ShowListDialog(0, 300, "Effects", effects, &flags), 0);
  EXPECT_EQ(flags, (std::vector<int>{0, 1}));
  // An unqueued list dialog returns -1.
  EXPECT_EQ(dialogs.ShowListDialog(1, 0, "Unqueued", effects), -1);

  std::string folder = "/start";
  EXPECT_TRUE(dialogs.PickFolder(1, "Copy to", folder));
  EXPECT_EQ(folder, "/dest");
  // A nullopt folder answer returns false and keeps the folder that was passed in.
  EXPECT_FALSE(dialogs.PickFolder(2, "Move to", folder));
  EXPECT_EQ(folder, "/dest");
  EXPECT_FALSE(dialogs.PickFolder(0, "Unqueued", folder));

  const auto lists = dialogs.RecordsOf(TDialogKind::List);
  ASSERT_EQ(lists.size(), 4u);
  EXPECT_EQ(lists[0].caption, "Batch Source Files to be Renamed");
  EXPECT_EQ(lists[0].mode, 200);
  EXPECT_EQ(lists[0].helpContext, 650);
  // The record keeps the items as they were before the answer replaced them.
  EXPECT_EQ(lists[0].items, (List{"a", "b"}));
  const auto pickers = dialogs.RecordsOf(TDialogKind::PickFolder);
  ASSERT_EQ(pickers.size(), 3u);
  // A folder-picker record holds the starting folder and has the mode in its mode field.
  EXPECT_EQ(pickers[0].value, "/start");
  EXPECT_EQ(pickers[1].mode, 2);
  EXPECT_EQ(pickers[1].caption, "Move to");
}

TEST(ScriptedDialogs, StatusWindowAndItsCancelFlag) {
  TScriptedDialogs dialogs;
  dialogs.QueueStatusCancel(false);
  dialogs.QueueStatusCancel(true);
  dialogs.QueueStatusCancel(false);
  dialogs.ShowStatusWindow("Comparing slides ... ");
  EXPECT_TRUE(dialogs.StatusWindowOpen());
  dialogs.LabelText("One moment ...", "Records:");
  dialogs.SetStatusProgress(0, 40);
  int loops = 0;
  while (!dialogs.StatusCancel()) ++loops;
  EXPECT_EQ(loops, 1);
  EXPECT_TRUE(dialogs.StatusCancel());  // stays set, although the queue said false
  dialogs.CloseStatusWindow();
  EXPECT_FALSE(dialogs.StatusWindowOpen());
  dialogs.ShowStatusWindow("Next");
  EXPECT_FALSE(dialogs.StatusCancel());  // a new window starts with the flag clear
  EXPECT_EQ(dialogs.StatusCancelPolls(), 4);

  const auto& r = dialogs.Records();
  // There are five records: show, label, progress, close and the second show. Polling the cancel
  // flag adds no record.
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].kind, TDialogKind::StatusShow);
  EXPECT_EQ(r[0].caption, "Comparing slides ... ");
  EXPECT_EQ(r[1].kind, TDialogKind::StatusLabel);
  EXPECT_EQ(r[1].text, "One moment ...");
  // The two labels are stored as items, and a missing second label is recorded as empty.
  EXPECT_EQ(r[1].items, (List{"Records:", ""}));
  EXPECT_EQ(r[2].kind, TDialogKind::StatusProgress);
  EXPECT_EQ(r[2].mode, 0);
  // The progress record holds its first argument in mode and its second in result.
  EXPECT_EQ(r[2].result, 40);
  EXPECT_EQ(r[3].kind, TDialogKind::StatusClose);
}

TEST(ScriptedDialogs, StrictModeRefusesUnqueuedQuestions) {
  TScriptedDialogs dialogs;
  dialogs.SetStrict(true);
  // A notice with one button (and Help) needs no answer.
  EXPECT_EQ(dialogs.ShowMsgBox("", "Error", "Create folder failed.", mtError, mbOK | mbHelp, kAutomaticDefault, 0),
            mrOk);
  EXPECT_THROW(dialogs.ShowMsgBox("", "Q", "Sure?", mtConfirmation, mbYes | mbNo, 0, 0), EUnexpectedDialog);
  std::string v;
  EXPECT_THROW(dialogs.InputQueryEx("Name", "p", v, 0, 0, 0), EUnexpectedDialog);
  List list = {"a"};
  EXPECT_THROW(dialogs.ShowListDialog(200, 0, "L", list), EUnexpectedDialog);
  EXPECT_THROW(dialogs.PickFolder(0, "F", v), EUnexpectedDialog);
  // Five records: the notice plus the four refused calls.
  EXPECT_EQ(dialogs.Records().size(), 5u);  // recorded before refusing
  try {
    dialogs.ShowMsgBox("", "Lab Script is active.", "Perform?", mtConfirmation, mbYes | mbNo, 0, 650);
    FAIL();
  } catch (const EUnexpectedDialog& e) {
    // The message has the form: Unexpected message box "caption": text.
    EXPECT_STREQ(e.what(), "Unexpected message box \"Lab Script is active.\": Perform?");
  }
  dialogs.QueueMsgBoxResult(mrNo);
  // A queued answer is still accepted in strict mode.
  EXPECT_EQ(dialogs.ShowMsgBox("", "Q", "Sure?", mtConfirmation, mbYes | mbNo, 0, 0), mrNo);
}

TEST(ScriptedDialogs, ValueDialogsAnswerAndRecord) {
  TScriptedDialogs dialogs;
  dialogs.QueueValue(1334);
  dialogs.QueueValue(std::nullopt);
  dialogs.QueueValue(std::nullopt);
  dialogs.QueueValue(kValueAuto);
  dialogs.QueueScrollValue(12);
  dialogs.QueueScrollValue(std::nullopt);
  TScrollValueSetup wait;
  wait.Min = 0, wait.Max = 28800, wait.Start = 0, wait.LargeStep = 30, wait.SmallStep = 1;
  wait.Presets = {1, 3, 5, 10, 15, 30};
  wait.ShowPresets = true;

  // The arguments are the kind, the initial value and the help context, and a queued number is
  // returned as it is.
  EXPECT_EQ(dialogs.ShowValueDialog(vdAspect, 1000, 110), 1334);
  EXPECT_EQ(dialogs.ShowValueDialog(vdGammaCumulative, 100, 0), static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(dialogs.ShowValueDialog(vdRotate, 90, 0), 0);  // rotation cancels with 0
  EXPECT_EQ(dialogs.ShowValueDialog(vdPickColorAuto, 0x80000005, 0), static_cast<int32_t>(0x88FFFFFFu));
  EXPECT_EQ(dialogs.ShowScrollValueDialog("Slide wait (seconds)", "", "", wait), 12);
  // A queued nullopt gives -999 from the scroll dialog, while an empty queue gives
  // kScrollValueCancelled.
  EXPECT_EQ(dialogs.ShowScrollValueDialog("Insert CD Track", "", "", {}), -999);
  EXPECT_TRUE(dialogs.AllAnswersUsed());
  // With nothing queued, the fine rotation answers 0 and the zoom answers kValueCancelled.
  EXPECT_EQ(dialogs.ShowValueDialog(vdRotateFine, 5, 0), 0);  // nothing queued: Cancel
  EXPECT_EQ(dialogs.ShowValueDialog(vdZoom, 100, 0), kValueCancelled);
  EXPECT_EQ(dialogs.ShowScrollValueDialog("Again", "", "", wait), kScrollValueCancelled);

  const auto values = dialogs.RecordsOf(TDialogKind::Value);
  ASSERT_EQ(values.size(), 6u);
  // The aspect dialog is recorded with mode 600.
  EXPECT_EQ(values[0].mode, 600);
  EXPECT_EQ(values[0].initial, 1000);
  EXPECT_EQ(values[0].helpContext, 110);
  EXPECT_EQ(values[0].result, 1334);
  EXPECT_EQ(values[3].initial, static_cast<int32_t>(0x80000005u));
  EXPECT_EQ(values[5].result, kValueCancelled);
  const auto scrolls = dialogs.RecordsOf(TDialogKind::ScrollValue);
  ASSERT_EQ(scrolls.size(), 3u);
  EXPECT_EQ(scrolls[0].caption, "Slide wait (seconds)");
  // The two scroll labels are stored as items, and the whole setup is kept so it can be compared.
  EXPECT_EQ(scrolls[0].items, (List{"", ""}));
  EXPECT_EQ(scrolls[0].setup, wait);
  EXPECT_EQ(scrolls[0].result, 12);
  EXPECT_EQ(scrolls[1].result, -999);

  std::ostringstream err;
  TNonInteractiveDialogs quiet(err);
  EXPECT_EQ(quiet.ShowValueDialog(vdGamma, 100, 0), kValueCancelled);
  EXPECT_EQ(quiet.ShowValueDialog(vdRotateFine, 100, 0), 0);
  // The non-interactive dialogs return -999 for a scroll value and write nothing to the stream for
  // either kind of value dialog.
  EXPECT_EQ(quiet.ShowScrollValueDialog("t", "a", "b", wait), -999);
  EXPECT_EQ(err.str(), "");

  dialogs.SetStrict(true);
  EXPECT_THROW(dialogs.ShowValueDialog(vdZoom, 100, 0), EUnexpectedDialog);
  EXPECT_THROW(dialogs.ShowScrollValueDialog("Match tolerance", "strict", "relaxed", wait), EUnexpectedDialog);
  dialogs.QueueScrollValue(500);
  // No scope is active yet, so the free function reaches the non-interactive dialogs and gets
  // -999; once the scope below is in place, the queued 500 is returned.
  EXPECT_EQ(ShowScrollValueDialog("Match tolerance", "strict", "relaxed", wait), -999)
      << "the free function goes to the installed implementation, not this one";
  TDialogsScope scope(dialogs);
  EXPECT_EQ(ShowScrollValueDialog("Match tolerance", "strict", "relaxed", wait), 500);
  dialogs.QueueValue(std::nullopt);
  EXPECT_EQ(ShowValueDialog(vdAspect, 1000, 0), kValueCancelled);
}

TEST(Dialogs, FreeFunctionsReachTheInstalledImplementation) {
  // Outside any scope, Dialogs() is the non-interactive implementation.
  EXPECT_NE(dynamic_cast<TNonInteractiveDialogs*>(&Dialogs()), nullptr);
  TScriptedDialogs scripted;
  {
    TDialogsScope scope(scripted);
    scripted.QueueMsgBoxResult(mrIgnore);
    scripted.QueueInput("x");
    scripted.QueueListResult(3);
    scripted.QueuePickFolder("/f");
    scripted.QueueStatusCancel(true);
    // The first argument of a message box is the check-box text, which is recorded as checkText.
    EXPECT_EQ(ShowMsgBox("c", "cap", "t", mtWarning, mbAbort | mbIgnore, 4, 7), mrIgnore);
    std::string v;
    EXPECT_TRUE(InputQueryEx("cap", "p", v, 1, 2, 3));
    List l = {"a"};
    EXPECT_EQ(ShowListDialog(410, 300, "Bookmarked Files", l), 3);
    EXPECT_TRUE(PickFolder(0, "F", v));
    ShowStatusWindow("S");
    LabelText("L", "A", "B");
    SetStatusProgress(1, 99);
    EXPECT_TRUE(StatusCancel());
    CloseStatusWindow();
    EXPECT_TRUE(scripted.AllAnswersUsed());
    // There are eight records: message, input, list, folder, then status show, label, progress and
    // close. Polling the cancel flag adds none.
    EXPECT_EQ(scripted.Records().size(), 8u);
    EXPECT_EQ(scripted.Records()[0].checkText, "c");
    EXPECT_EQ(scripted.Records()[5].items, (List{"A", "B"}));
    EXPECT_EQ(scripted.Records()[6].mode, 1);
  }
  EXPECT_NE(dynamic_cast<TNonInteractiveDialogs*>(&Dialogs()), nullptr);
}

TEST(ScriptedDialogs, GridDialogAnswersAndRecords) {
  TScriptedDialogs dialogs;
  TQuadRequest request;
  request.Width = 100, request.Height = 80, request.Columns = 3, request.Rows = 2, request.Column = 1;
  request.ThumbnailWidth = 1, request.ThumbnailHeight = 1, request.Thumbnail = {1, 2, 3};
  // Cancelled is false, and the remaining four values are the chosen grid.
  const TQuadResult chosen{false, 4, 4, 3, 2};
  dialogs.QueueQuad(chosen);
  dialogs.QueueQuad(std::nullopt);

  EXPECT_EQ(dialogs.ShowQuadDialog(request), chosen);
  // A nullopt answer, and also an empty queue, come back with Cancelled set.
  EXPECT_TRUE(dialogs.ShowQuadDialog(request).Cancelled);
  EXPECT_TRUE(dialogs.AllAnswersUsed());
  EXPECT_TRUE(dialogs.ShowQuadDialog(request).Cancelled);  // nothing queued: Cancel

  const auto quads = dialogs.RecordsOf(TDialogKind::Quad);
  ASSERT_EQ(quads.size(), 3u);
  EXPECT_EQ(quads[0].quad, request);
  EXPECT_EQ(quads[0].quadResult, chosen);
  // A grid record holds 1 when it was answered and 0 when it was cancelled.
  EXPECT_EQ(quads[0].result, 1);
  EXPECT_EQ(quads[1].result, 0);

  std::ostringstream err;
  TNonInteractiveDialogs quiet(err);
  EXPECT_TRUE(quiet.ShowQuadDialog(request).Cancelled);
  EXPECT_EQ(err.str(), "");

  dialogs.SetStrict(true);
  EXPECT_THROW(dialogs.ShowQuadDialog(request), EUnexpectedDialog);
  TDialogsScope scope(dialogs);
  dialogs.QueueQuad(chosen);
  EXPECT_EQ(ShowQuadDialog(request), chosen);
}

TEST(ScriptedDialogs, FilterDialogAnswersAndRecords) {
  TScriptedDialogs dialogs;
  TFilterDlgParam param;
  param.Kind = fkColorTemperature;
  param.SuggestedShifts = {-3, -5, 0};
  TFilterDlgResult answer;
  answer.Method = 110;
  // The chained assignment sets both Count and Value1 to -3.
  answer.Count = answer.Value1 = -3;
  dialogs.QueueFilter(answer);
  EXPECT_EQ(dialogs.ShowFilterDialog("cap", "lo", "hi", param), answer);
  EXPECT_TRUE(dialogs.ShowFilterDialog("", "", "", param).Cancelled()) << "nothing queued: Cancel";
  const auto asked = dialogs.RecordsOf(TDialogKind::Filter);
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].caption, "cap");
  // The two labels are stored as items, and the filter kind is stored as the mode.
  EXPECT_EQ(asked[0].items, (std::vector<std::string>{"lo", "hi"}));
  EXPECT_EQ(asked[0].filter, param);
  EXPECT_EQ(asked[0].mode, fkColorTemperature);
  EXPECT_EQ(asked[1].result, 0);
  EXPECT_TRUE(dialogs.AllAnswersUsed());

  dialogs.SetStrict(true);
  EXPECT_THROW(dialogs.ShowFilterDialog("", "", "", param), EUnexpectedDialog);
  std::ostringstream err;
  TNonInteractiveDialogs quiet(err);
  // The non-interactive answer marks its cancellation through Count.
  EXPECT_EQ(quiet.ShowFilterDialog("", "", "", param).Count, kFilterDlgCancelled);
}

TEST(FilterDialog, EachKindOffersItsMethods) {
  // Each kind lists its method codes in order; colour balance lists 499 twice, and random noise
  // offers one method whose code is the kind constant itself.
  const struct {
    int32_t kind;
    std::vector<int32_t> methods;
  } kinds[] = {
      {fkColorBalance, {160, 499, 499, 429}},
      {fkColorTemperature, {170, 110, 113, 120, 104, 100, 102}},
      {fkColorSaturation, {135, 414, 243, 242, 241, 244, 246}},
      {fkPosterize, {251, 400, 401, 402, 403}},
      {fkRandomNoise, {fkRandomNoise}},
  };
  for (const auto& k : kinds) {
    TFilterDlgParam p;
    p.Kind = k.kind;
    std::vector<int32_t> got;
    for (const TFilterMethod& m : FilterMethods(p)) got.push_back(m.Method);
    EXPECT_EQ(got, k.methods) << k.kind;
  }
}

TEST(FilterDialog, MethodsStartFromTheSuggestions) {
  TFilterDlgParam sat;
  sat.Kind = fkColorSaturation;
  sat.SuggestedSatLevels = {12, 240};
  const TFilterMethod levels = FilterMethods(sat)[0];
  EXPECT_EQ(levels.Sliders[0].Position, 12);
  // The suggested saturation levels set the first two slider positions, and the third keeps its
  // own start of 100.
  EXPECT_EQ(levels.Sliders[1].Position, 240);
  EXPECT_EQ(levels.Sliders[2].Position, 100);

  TFilterDlgParam tint;
  tint.Kind = fkColorTemperature;
  tint.SuggestedShifts = {-3, -400, 0};  // out of the slider's range: held at its end
  const TFilterMethod brightness = FilterMethods(tint)[1];
  EXPECT_EQ(brightness.Sliders[0].Position, -3);
  EXPECT_EQ(brightness.Sliders[1].Position, -255);

  TFilterDlgParam noise;
  noise.Kind = fkRandomNoise;
  noise.Groups.fill(TFilterSlider{0, 255, 16, 16, 1, "0 (none)", "100 (max)"});
  // For noise, the slider groups from the parameter become the method's sliders unchanged.
  EXPECT_EQ(FilterMethods(noise)[0].Sliders, noise.Groups);

  // Where the start item counts.
  const struct {
    int32_t kind, start;
    size_t item;
  } starts[] = {{fkColorSaturation, 2, 2}, {fkColorSaturation, 40, 6}, {fkColorSaturation, -1, 0},
                {fkPosterize, 2, 0}, {fkColorBalance, 3, 3}};
  for (const auto& c : starts) {
    TFilterDlgParam p;
    p.Kind = c.kind;
    p.StartItem = c.start;
    EXPECT_EQ(FilterStartItem(p, FilterMethods(p).size()), c.item) << c.kind << " " << c.start;
  }
}

TEST(FilterDialog, AnswersOfTheMethods) {
  const struct {
    const char* name;
    int32_t method;
    std::array<int32_t, 3> positions, starts;
    TFilterDlgResult expected;
  } cases[] = {
      {"plain values", 170, {10, -20, 30}, {0, 0, 0}, {170, 10, 10, -20, 30, 0, 0}},
      {"middle below low", 400, {200, 100, 255}, {0, 128, 255}, {400, 200, 96, 100, 255, 0, 0}},
      {"low not below 0", 401, {3, 2, 255}, {0, 128, 255}, {401, 3, 0, 2, 255, 0, 0}},
      {"high below middle", 402, {0, 253, 100}, {0, 128, 255}, {402, 0, 0, 253, 255, 0, 0}},
      {"relative offsets", 414, {110, 60, 0}, {100, 64, 0}, {414, 110, 110, 60, 0, 10, -4}},
      {"bits", 251, {4, 128, 255}, {3, 128, 255}, {251, 4, 4, 128, 255, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(FilterDlgAnswer(c.method, c.positions, c.starts), c.expected) << c.name;

  // The picked colour (200, 100, 50) made gray 255 + brightness.
  const TFilterDlgResult wb = WhiteBalanceAnswer(-5, 0x003264C8u);
  EXPECT_EQ(wb.Method, 160);
  EXPECT_TRUE(wb.ColourPicked);
  // Each value is (255 + brightness) minus the matching channel, taking the channels in the order
  // the comment above lists them: 250 - 200 = 50, 250 - 100 = 150 and 250 - 50 = 200.
  EXPECT_EQ((std::array<int32_t, 3>{wb.Value1, wb.Value2, wb.Value3}), (std::array<int32_t, 3>{50, 150, 200}));
}

}  // namespace
}  // namespace kelvra
