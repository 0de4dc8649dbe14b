/*
 * Runs Lab scripts against a host that logs each request and answers by fixed rules, while
 * scripted dialogs answer each message box from a queue. Tests compare how a run ended, its
 * passes, failing line and error with the host log and the questions asked. The order of the
 * host's command rows decides which lines act before a trace question and which after.
 */
#include "lab/lab_interpreter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// A command table with every control command and a few image rows around PROMPT, and a
// log of everything the interpreter asked of its host.
class FakeHost : public ILabHost {
 public:
  // Rows with None are run through RunCommand, as the run entries in the log show; the other rows
  // are acted on by the interpreter through the host's own calls.
  struct Row {
    const char* keyword;
    TLabControl control;
  };
  std::vector<Row> rows = {
      {"EARLY", TLabControl::None},
      {"BENCHMARK_START", TLabControl::BenchmarkStart},
      {"BENCHMARK_END", TLabControl::BenchmarkEnd},
      {"RELOAD", TLabControl::Reload},
      {"NOMODIFYFLAG", TLabControl::NoModifyFlag},
      {"NEXT", TLabControl::Next},
      {"PREVIOUS", TLabControl::Previous},
      {"PROMPT", TLabControl::Prompt},
      {"TRACE", TLabControl::Trace},
      {"PROMPTSTRING", TLabControl::PromptString},
      {"LOADFILE", TLabControl::LoadFile},
      {"PROMPT_NOT_FILESTRING", TLabControl::PromptNotFileString},
      {"PROMPT_HAS_FILESTRING", TLabControl::PromptHasFileString},
      {"DELETE", TLabControl::Delete},
      {"LOOP", TLabControl::Loop},
      {"SAVE", TLabControl::Save},
      {"CLEARBUFFERS", TLabControl::ClearBuffers},
      {"LATE", TLabControl::None},
      {"BROKEN", TLabControl::None},
      {"SOON", TLabControl::None},
      {"PICKY", TLabControl::None},
      {"TRUECOLOR", TLabControl::TrueColor},
      {"REFRESH", TLabControl::Refresh},
  };
  std::vector<std::string> log;
  std::string file = "/photos/Holiday_01.jpg";
  // With 7, polls one to seven return false and every later poll returns true.
  int stopAfterPolls = -1;  // StopRequested turns true after this many polls
  int polls = 0;
  uint64_t now = 0, tick = 0;  // the clock moves by tick at each reading
  bool saveFails = false;

  size_t CommandCount() const override { return rows.size(); }
  std::string_view CommandKeyword(size_t row) const override { return rows[row].keyword; }
  TLabControl CommandControl(size_t row) const override { return rows[row].control; }
  // SOON is never logged and reports Unavailable; PICKY runs only when its first number is 1 and
  // is otherwise Skipped with no log entry; BROKEN logs its run before failing.
  TLabRunResult RunCommand(size_t row, const TLabArgs& a, std::string& error) override {
    const std::string k = rows[row].keyword;
    if (k == "SOON") return TLabRunResult::Unavailable;
    if (k == "PICKY" && a[0] != 1) return TLabRunResult::Skipped;
    log.push_back("run " + k + " " + std::to_string(a[0]) + "," + std::to_string(a[1]) + "," +
                  std::to_string(a[2]) + "," + std::to_string(a[3]));
    if (k == "BROKEN") {
      error = "disk on fire";
      return TLabRunResult::Failed;
    }
    return TLabRunResult::Ran;
  }
  void ProcessMessages() override {}
  bool StopRequested() override { return stopAfterPolls >= 0 && ++polls > stopAfterPolls; }
  void SetStatus(const std::string& text) override { log.push_back("status " + text); }
  void MakeTrueColor() override {}
  void Repaint() override { log.push_back("repaint"); }
  // Each reading adds tick first, so with tick 1350 the readings are 1350, 2700 and so on.
  uint64_t TickCount() override { return now += tick; }
  std::string CurrentFile() const override { return file; }
  void ClearModified() override { log.push_back("unmodified"); }
  bool Reload(std::string&) override {
    log.push_back("reload");
    return true;
  }
  bool LoadKeepingName(const std::string& path, std::string&) override {
    log.push_back("load " + path);
    return true;
  }
  bool StepBookmark(int direction, std::string& error) override {
    if (direction < 0) {
      error = "at the first bookmark";
      return false;
    }
    log.push_back("next");
    return true;
  }
  bool DeleteFile(const std::string& path, std::string&) override {
    log.push_back("delete " + path);
    return true;
  }
  bool Save(const std::string& suffix, std::string& error) override {
    if (saveFails) {
      error = "read-only folder";
      return false;
    }
    log.push_back("save [" + suffix + "]");
    return true;
  }
  void ForgetSaveChoice() override { log.push_back("forget save"); }
  void ClearBuffers(bool keepDuplicate) override { log.push_back(keepDuplicate ? "clear but duplicate" : "clear all"); }
};

class Interpreter : public ::testing::Test {
 protected:
  // The questions asked, in order.
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& r : dialogs.RecordsOf(TDialogKind::MsgBox)) texts.push_back(r.text);
    return texts;
  }
  // The log without the run's frame (the buffers emptied first, the repaint at the end).
  std::vector<std::string> Steps() const {
    // Needs at least three log entries: the frame's first entry and last two are stripped, so a
    // run that logged nothing else yields an empty list.
    std::vector<std::string> steps(host.log.begin() + 1, host.log.end() - 2);
    EXPECT_EQ(host.log.front(), "clear all");
    EXPECT_EQ(host.log[host.log.size() - 2], "clear but duplicate");
    EXPECT_EQ(host.log.back(), "repaint");
    return steps;
  }

  FakeHost host;
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
};

using Texts = std::vector<std::string>;

TEST_F(Interpreter, EveryLineRunsTheRowsItNamesWithItsArguments) {
  // Lower case and hex match, but a blank before the equals sign or at the start changes the
  // keyword so no row matches; NOTHING matches no row, and PICKY=2 is skipped without ending the
  // run.
  const auto r = RunLabScript(host, {"EARLY=1,2", "late=$10", "LATE =3", " EARLY", "NOTHING", "PICKY=2", "PICKY=1",
                                     "EARLY=1,2,3,4"});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  EXPECT_EQ(r.Passes, 1);
  EXPECT_EQ(Steps(), (Texts{"run EARLY 1,2,0,0", "run LATE 16,0,0,0", "run PICKY 1,0,0,0", "run EARLY 1,2,3,4"}));
  EXPECT_TRUE(Questions().empty());
}

TEST_F(Interpreter, TraceAsksAtThePositionOfPrompt) {
  // Four answers are queued though three questions come: LATE=1 runs before TRACE without one, and
  // each later line, even the unmatched note shown upper-cased with its blanks, is asked about and
  // adds a repaint.
  for (int i = 0; i < 4; ++i) dialogs.QueueMsgBoxResult(mrNo);
  const auto r = RunLabScript(host, {"LATE=1", "TRACE", "EARLY=2", "LATE=3", "  note"});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  // EARLY sits before PROMPT in the table, so it runs before the question; LATE after.
  EXPECT_EQ(Steps(), (Texts{"run LATE 1,0,0,0", "run EARLY 2,0,0,0", "repaint", "repaint", "run LATE 3,0,0,0",
                            "repaint"}));
  EXPECT_EQ(Questions(), (Texts{"EARLY\n\nAbort batch processing?", "LATE\n\nAbort batch processing?",
                                "  NOTE\n\nAbort batch processing?"}));
  const auto box = dialogs.RecordsOf(TDialogKind::MsgBox)[0];
  EXPECT_EQ(box.dlgType, mtWarning);
  EXPECT_EQ(box.buttons, mbYes | mbNo);
}

TEST_F(Interpreter, PromptInALoopAsksUntilYes) {
  // Each No lets LATE run and the loop start over; the third answer, Yes, ends the run as Answered
  // before LATE, after which the save choice is forgotten.
  dialogs.QueueMsgBoxResult(mrNo);
  dialogs.QueueMsgBoxResult(mrNo);
  dialogs.QueueMsgBoxResult(mrYes);
  const auto r = RunLabScript(host, {"LOOP", "EARLY", "PROMPT", "LATE"});
  EXPECT_EQ(r.End, TLabEnd::Answered);
  EXPECT_EQ(r.Passes, 3);
  EXPECT_EQ(Steps(), (Texts{"run EARLY 0,0,0,0", "repaint", "run LATE 0,0,0,0", "run EARLY 0,0,0,0", "repaint",
                            "run LATE 0,0,0,0", "run EARLY 0,0,0,0", "repaint", "forget save"}));
  EXPECT_EQ(Questions(), Texts(3, "Abort batch processing?"));
}

TEST_F(Interpreter, ALoopEndsAtAStopOrAtItsBound) {
  // The expected counts fit two polls per pass: the eighth poll, the first to return true, falls
  // in pass four before EARLY runs, so EARLY ran three times; a stop logs Aborting and forgets the
  // save choice before the frame closes.
  host.stopAfterPolls = 7;
  auto r = RunLabScript(host, {"LOOP", "EARLY"});
  EXPECT_EQ(r.End, TLabEnd::Stopped);
  EXPECT_EQ(r.Passes, 4);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "run EARLY 0,0,0,0"), 3);
  EXPECT_EQ(host.log[host.log.size() - 4], "status Aborting.");
  EXPECT_EQ(host.log[host.log.size() - 3], "forget save");

  host.log.clear();
  host.stopAfterPolls = -1;
  // Without a stop, MaxPasses caps the loop and each of the five passes runs EARLY.
  r = RunLabScript(host, {"LOOP", "EARLY"}, {.MaxPasses = 5});
  EXPECT_EQ(r.End, TLabEnd::PassLimit);
  EXPECT_EQ(r.Passes, 5);
  EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "run EARLY 0,0,0,0"), 5);
}

TEST_F(Interpreter, AFailedOrUnavailableLineStopsTheRunNamingItsKeyword) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {{"BROKEN=1", "BROKEN: disk on fire"}, {"SOON", "SOON: not available yet"},
               {"PREVIOUS", "PREVIOUS: at the first bookmark"}, {"SAVE=/../x", "SAVE: the suffix \"/../x\" would leave the picture's folder"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    host.log.clear();
    // Line is 1-based, so the failing line is 3 in every script; the error starts with the
    // keyword, LATE never runs and Aborting is logged.
    const auto r = RunLabScript(host, {"LOOP", "EARLY", c.line, "LATE"});
    EXPECT_EQ(r.End, TLabEnd::Failed);
    EXPECT_EQ(r.Error, c.error);
    EXPECT_EQ(r.Line, 3u);
    EXPECT_EQ(r.Passes, 1);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "run LATE 0,0,0,0"), 0);
    EXPECT_NE(std::find(host.log.begin(), host.log.end(), "status Aborting."), host.log.end());
  }
}

TEST_F(Interpreter, FileNameQuestions) {
  // The file name is matched without its folder and ignoring case, so DAY is found in
  // Holiday_01.jpg and nothing is asked; a Yes answer ends the run as Answered before LATE.
  struct Case {
    const char* line;
    const char* question;  // "" when none is asked
  } cases[] = {
      {"PROMPT_NOT_FILESTRING=beach", "Holiday_01.jpg does not contain \"beach\"\nAbort?"},
      {"PROMPT_NOT_FILESTRING=DAY", ""},
      {"PROMPT_HAS_FILESTRING=holiday", "Holiday_01.jpg contains \"holiday\"\nAbort?"},
      {"PROMPT_HAS_FILESTRING=beach", ""},
      {"PROMPTSTRING=Crop looks right?", "Crop looks right?\nAbort batch processing?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    dialogs.ClearRecords();
    host.log.clear();
    dialogs.QueueMsgBoxResult(mrYes);
    const auto r = RunLabScript(host, {c.line, "LATE"});
    if (*c.question == 0) {
      EXPECT_TRUE(Questions().empty());
      EXPECT_EQ(r.End, TLabEnd::Finished);
      EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "run LATE 0,0,0,0"), 1);
      // When no question was asked the queued Yes is still waiting; drawing it here proves it went
      // unused and empties the queue for the next case.
      EXPECT_EQ(ShowMsgBox("", "", "drain", mtWarning, mbYes | mbNo, kAutomaticDefault, 0), mrYes);
    } else {
      EXPECT_EQ(Questions(), Texts{c.question});
      EXPECT_EQ(r.End, TLabEnd::Answered);
      EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "run LATE 0,0,0,0"), 0);
    }
  }
  // No goes on.
  dialogs.QueueMsgBoxResult(mrNo);
  EXPECT_EQ(RunLabScript(host, {"PROMPTSTRING=x", "LATE"}).End, TLabEnd::Finished);
}

TEST_F(Interpreter, FileCommands) {
  const auto dir = test::MakeTestDir("lab-files");
  host.file = (dir / "pic.jpeg").string();
  // Both files must exist: the picture for DELETE and the starred LOADFILE target, whose star
  // takes pic from pic.jpeg.
  std::ofstream(host.file) << "x";
  std::ofstream(dir / "pic_b.jpg") << "x";
  // The missing LOADFILE target leaves no entry yet the run finishes; SAVE alone passes an empty
  // suffix, the lower-case save keeps the case of _Fixed, and DELETE removes the current file.
  const auto r = RunLabScript(host, {"RELOAD", "NOMODIFYFLAG", "LOADFILE=*_b.jpg", "LOADFILE=missing.jpg", "NEXT",
                                     "SAVE", "save=_Fixed", "DELETE"});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  EXPECT_TRUE(r.Saved);
  EXPECT_EQ(Steps(), (Texts{"unmodified", "reload", "unmodified", "unmodified", "load " + (dir / "pic_b.jpg").string(),
                            "unmodified", "next", "save []", "save [_Fixed]", "delete " + host.file}));
  // A file gone before DELETE is passed over.
  host.log.clear();
  host.file = (dir / "gone.jpg").string();
  EXPECT_EQ(RunLabScript(host, {"DELETE"}).End, TLabEnd::Finished);
  EXPECT_EQ(Steps(), Texts{});
}

TEST_F(Interpreter, LoadFileOutsideThePicturesFolderIsRefused) {
  // Unlike a missing file, a name outside the picture's folder ends the run as Failed.
  const auto r = RunLabScript(host, {"LOADFILE=../secret.jpg", "LATE"});
  EXPECT_EQ(r.End, TLabEnd::Failed);
  EXPECT_EQ(r.Error, "LOADFILE: \"../secret.jpg\" is not a file in the picture's folder");
}

TEST_F(Interpreter, BenchmarkAndBuffers) {
  host.tick = 1350;
  // CLEARBUFFERS inside the script logs a clear all of its own, apart from the run's frame.
  const auto r = RunLabScript(host, {"BENCHMARK_START", "CLEARBUFFERS", "TRUECOLOR", "REFRESH", "BENCHMARK_END"});
  EXPECT_EQ(r.End, TLabEnd::Finished);
  EXPECT_EQ(Steps(), (Texts{"clear all", "repaint", "repaint"}));
  // The benchmark result is an information box, not a warning, yet it is recorded with the
  // questions.
  EXPECT_EQ(Questions(), Texts{"Done: 1.2s"});
  EXPECT_EQ(dialogs.RecordsOf(TDialogKind::MsgBox)[0].dlgType, mtInformation);

  struct Case {
    uint64_t ms;
    const char* text;
  } cases[] = {{0, "Done: 0.0s"}, {150, "Done: 0.1s"}, {200, "Done: 0.2s"}, {250, "Done: 0.1s"}, {1999, "Done: 1.8s"},
               {61234, "Done: 61.1s"}};
  for (const Case& c : cases) EXPECT_EQ(BenchmarkText(c.ms), c.text) << c.ms;
}

}  // namespace
}  // namespace kelvra
