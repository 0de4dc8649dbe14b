/*
 * Tests the copy, move, recycle and delete commands on real files, with scripted dialogs in strict
 * mode and a trash folder inside the test directory. Each command takes the shared state, the
 * bookmarks and a request, and may ask questions and pick a folder. It must stop background work
 * through the host once per call and report how it changed the bookmarks. The file state, the
 * bookmark list and index, the dialog captions and the use of every queued answer are checked
 * after each case. State carried between calls, such as Yes to All and the last destination, is
 * checked across repeated runs.
 */
#include "viewer/file_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "platform/dialogs.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Counts calls so the tests can require exactly one StopBackgroundWork per command.
struct TRecordingHost : IFileCommandHost {
  int Stops = 0, Refreshes = 0;
  void StopBackgroundWork() override { ++Stops; }
  void RefreshExplorer() override { ++Refreshes; }
};

// Errors are swallowed through ec, so a folder that does not exist gives an empty, sorted list.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// src/ holds a.jpg, b.jpg and c.jpg (each holding its own name), bookmarked in that
// order with b current; dst/ is the destination the picker answers.
class FileCommandsTest : public ::testing::Test {
 protected:
  // Every case gets a fresh folder, bookmarks, state, trash and dialogs. Answers and state
  // therefore never leak from one case into the next.
  void Prepare(const std::string& name) {
    dir = test::MakeTestDir("files_" + name);
    fs::create_directories(dir / "src");
    fs::create_directories(dir / "dst");
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) std::ofstream(dir / "src" / f) << f;
    bookmarks = TBookmarks();
    state = {};
    bookmarks.BookmarkList = {Src("a.jpg"), Src("b.jpg"), Src("c.jpg")};
    bookmarks.BookmarkIndex = 1;
    trash.emplace(dir / "Trash");
    dialogs.emplace();
    // In strict mode an unqueued question fails the test rather than getting a default answer.
    dialogs->SetStrict(true);
  }
  std::string Src(const char* name) const { return (dir / "src" / name).string(); }
  std::vector<std::string> MsgCaptions() const {
    std::vector<std::string> out;
    for (const auto& r : dialogs->RecordsOf(TDialogKind::MsgBox)) out.push_back(r.caption);
    return out;
  }

  fs::path dir;
  TBookmarks bookmarks;
  std::optional<TFreedesktopTrash> trash;
  std::optional<TScriptedDialogs> dialogs;
  TRecordingHost host;
  TFileCommandState state;
};

using Files = std::vector<std::string>;

TEST_F(FileCommandsTest, SingleFileCommandsAndTheBookmarks) {
  enum Op { Copy, Move, Delete };
  struct Case {
    const char* Name;
    Op Kind;
    TMoveSource From;
    bool Shift, Confirm;
    std::vector<int> Answers;  // message box answers, in order
    bool Pick;                 // the picker answers dst/ (else Cancel)
    const char* Blocker;       // a file already in dst/ ("" none)
    bool BrokenTrash;
    // After:
    Files InSource, Destination, Trashed;
    Files List;
    int Index;
    TBookmarkUpdate Update;
    Files Captions;  // message boxes shown
  };
  const Files all = {"a.jpg", "b.jpg", "c.jpg"};
  const Files ac = {"a.jpg", "c.jpg"};
  // After b is removed the index stays 1, so c becomes current. A blocked name leaves both copies
  // alone and shows a box with an empty caption.
  const Case cases[] = {
      {"copy", Copy, TMoveSource::CopyItem, false, true, {}, true, "", false, all, {"b.jpg"}, {}, all, 1,
       TBookmarkUpdate::None, {}},
      {"copy cancelled", Copy, TMoveSource::CopyItem, false, true, {}, false, "", false, all, {}, {}, all, 1,
       TBookmarkUpdate::None, {}},
      {"copy onto a file of that name", Copy, TMoveSource::CopyItem, false, true, {}, true, "b.jpg", false, all,
       {"b.jpg"}, {}, all, 1, TBookmarkUpdate::None, {""}},
      {"move", Move, TMoveSource::MoveItem, false, true, {}, true, "", false, ac, {"b.jpg"}, {}, ac, 1,
       TBookmarkUpdate::RemovedCurrent, {}},
      {"copy with shift moves", Copy, TMoveSource::CopyItem, true, true, {}, true, "", false, ac, {"b.jpg"}, {}, ac, 1,
       TBookmarkUpdate::RemovedCurrent, {}},
      {"move onto a file of that name", Move, TMoveSource::MoveItem, false, true, {}, true, "b.jpg", false, all,
       {"b.jpg"}, {}, all, 1, TBookmarkUpdate::None, {""}},
      {"recycle", Delete, TMoveSource::CopyItem, false, true, {mrYes}, false, "", false, ac, {}, {"b.jpg"}, ac, 1,
       TBookmarkUpdate::RemovedCurrent, {"Recycle"}},
      {"recycle refused", Delete, TMoveSource::CopyItem, false, true, {mrNo}, false, "", false, all, {}, {}, all, 1,
       TBookmarkUpdate::None, {"Recycle"}},
      {"recycle without confirmations", Delete, TMoveSource::CopyItem, false, false, {}, false, "", false, ac, {},
       {"b.jpg"}, ac, 1, TBookmarkUpdate::RemovedCurrent, {}},
      {"recycle into a broken trash", Delete, TMoveSource::CopyItem, false, true, {mrYes}, false, "", true, all, {},
       {}, all, 1, TBookmarkUpdate::None, {"Recycle", ""}},
      {"permanent delete asks even without confirmations", Delete, TMoveSource::CopyItem, true, false, {mrYes}, false,
       "", false, ac, {}, {}, ac, 1, TBookmarkUpdate::RemovedCurrent, {"Delete"}},
      {"permanent delete refused", Delete, TMoveSource::CopyItem, true, true, {mrNo}, false, "", false, all, {}, {},
       all, 1, TBookmarkUpdate::None, {"Delete"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case's position in the array names its folder, so no two cases share files.
    Prepare(std::to_string(&c - cases));
    if (*c.Blocker) std::ofstream(dir / "dst" / c.Blocker) << "theirs";
    if (c.BrokenTrash) {
      // A plain file sits where the trash's parent folder would be, so the trash cannot create its
      // folders and recycling must fail.
      std::ofstream(dir / "blocked") << "a file where the trash's folder should be";
      trash.emplace(dir / "blocked" / "Trash");
    }
    TDialogsScope scope(*dialogs);
    for (int a : c.Answers) dialogs->QueueMsgBoxResult(a);
    // Only copy and move reach the folder picker, and an empty optional means Cancel.
    if (c.Kind != Delete) dialogs->QueuePickFolder(c.Pick ? std::optional((dir / "dst").string()) : std::nullopt);

    TFileCommandResult r;
    if (c.Kind == Delete) {
      TDeleteRequest request;
      request.Shift = c.Shift;
      request.ConfirmDeletions = c.Confirm;
      r = RecycleOrDeleteFiles(state, bookmarks, request, *trash, host);
    } else {
      TMoveRequest request;
      request.Source = c.From;
      request.Shift = c.Shift;
      request.CurrentFile = Src("b.jpg");
      r = CopyOrMoveFiles(state, bookmarks, request, host);
    }

    EXPECT_EQ(Names(dir / "src"), c.InSource);
    EXPECT_EQ(Names(dir / "dst"), c.Destination);
    EXPECT_EQ(Names(dir / "Trash" / "files"), c.Trashed);
    if (*c.Blocker) {
      EXPECT_EQ(Read(dir / "dst" / c.Blocker), "theirs");
    } else if (c.Destination == Files{"b.jpg"}) {
      EXPECT_EQ(Read(dir / "dst" / "b.jpg"), "b.jpg");
    }
    Files list;
    for (const std::string& e : bookmarks.BookmarkList) list.push_back(fs::path(e).filename().string());
    EXPECT_EQ(list, c.List);
    EXPECT_EQ(bookmarks.BookmarkIndex, c.Index);
    EXPECT_EQ(r.Update, c.Update);
    EXPECT_EQ(MsgCaptions(), c.Captions);
    // Every queued answer must be consumed, so a question that was expected but skipped fails too.
    EXPECT_TRUE(dialogs->AllAnswersUsed());
    EXPECT_EQ(host.Stops, 1);
    if (c.Kind != Delete) {
      const auto picks = dialogs->RecordsOf(TDialogKind::PickFolder);
      ASSERT_EQ(picks.size(), 1u);
      const bool moves = c.Kind == Move || c.Shift;
      EXPECT_EQ(picks[0].caption, std::string(moves ? "Move" : "Copy") + " \"b.jpg\" to");
      EXPECT_EQ(picks[0].mode, moves ? kPickMoveMode : kPickCopyMode);
      // The picker opens on the current picture's folder when no earlier destination applies.
      EXPECT_EQ(picks[0].value, (dir / "src").string());  // the picture's folder first
    }
    // The counter is reset so the next case's check again means exactly one call.
    host = {};
  }
}

TEST_F(FileCommandsTest, TheRecycleQuestionTextAndYesToAllForTheRestOfTheRun) {
  Prepare("yes_to_all");
  TDialogsScope scope(*dialogs);
  // Yes to All is remembered in state, so later single recycles in this run go without a question.
  dialogs->QueueMsgBoxResult(mrYesToAll);
  TDeleteRequest request;
  ASSERT_EQ(RecycleOrDeleteFiles(state, bookmarks, request, *trash, host).Update, TBookmarkUpdate::RemovedCurrent);
  const auto asked = dialogs->RecordsOf(TDialogKind::MsgBox);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].text, "b.jpg\n\n[Yes to All] avoids this dialog (for experts).");
  EXPECT_EQ(asked[0].buttons, mbYes | mbNo | mbYesToAll);
  // No is the default button, so pressing Enter does not recycle.
  EXPECT_EQ(asked[0].defaultButton, ButtonIndex(mbNo));
  // Now c is current: it goes without a question (strict dialogs would throw).
  EXPECT_EQ(RecycleOrDeleteFiles(state, bookmarks, request, *trash, host).Update, TBookmarkUpdate::RemovedCurrent);
  EXPECT_EQ(Names(dir / "Trash" / "files"), (Files{"b.jpg", "c.jpg"}));
  EXPECT_EQ(bookmarks.BookmarkList, Files{Src("a.jpg")});
  // A permanent delete still asks.
  dialogs->QueueMsgBoxResult(mrNo);
  // Shift turns the command into a permanent delete, which still asks despite the earlier Yes to
  // All.
  request.Shift = true;
  EXPECT_EQ(RecycleOrDeleteFiles(state, bookmarks, request, *trash, host).Update, TBookmarkUpdate::None);
  EXPECT_TRUE(fs::exists(Src("a.jpg")));
}

TEST_F(FileCommandsTest, YesToAllOnTheBatchQuestionSilencesOnlyThatOne) {
  Prepare("batch_yes_to_all");
  TDialogsScope scope(*dialogs);
  TDeleteRequest batch;
  batch.BatchItem = true;
  dialogs->QueueListResult(0, Files{Src("a.jpg"), Src("b.jpg")});
  dialogs->QueueMsgBoxResult(mrYesToAll);
  // A batch empties the bookmarks, so the result is Cleared and not RemovedCurrent.
  ASSERT_EQ(RecycleOrDeleteFiles(state, bookmarks, batch, *trash, host).Update, TBookmarkUpdate::Cleared);
  for (const char* f : {"c.jpg", "d.jpg"}) {
    std::ofstream(dir / "src" / f) << f;
    bookmarks.BookmarkList.push_back(Src(f));
  }
  // The next batch goes without its question (strict dialogs would throw) ...
  dialogs->QueueListResult(0, Files{Src("c.jpg"), Src("d.jpg")});
  ASSERT_EQ(RecycleOrDeleteFiles(state, bookmarks, batch, *trash, host).Update, TBookmarkUpdate::Cleared);
  EXPECT_EQ(Names(dir / "Trash" / "files"), (Files{"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
  // ... while a single file is still asked about.
  std::ofstream(dir / "src" / "e.jpg") << "e";
  bookmarks.BookmarkList = {Src("e.jpg")};
  dialogs->QueueMsgBoxResult(mrNo);
  EXPECT_EQ(RecycleOrDeleteFiles(state, bookmarks, TDeleteRequest{}, *trash, host).Update, TBookmarkUpdate::None);
  // Only two boxes appear, the first batch question and the last single one, so Yes to All
  // silenced only the batch question.
  EXPECT_EQ(MsgCaptions(), (Files{"Recycle 2 files.", "Recycle"}));
  EXPECT_TRUE(dialogs->AllAnswersUsed());
}

// Checks that the picker starts at the last destination while that folder exists and falls back to
// the picture's folder once it is gone.
TEST_F(FileCommandsTest, TheLastDestinationIsOfferedAgainWhileItExists) {
  Prepare("last_destination");
  TDialogsScope scope(*dialogs);
  TMoveRequest request;
  request.CurrentFile = Src("b.jpg");
  dialogs->QueuePickFolder((dir / "dst").string());
  CopyOrMoveFiles(state, bookmarks, request, host);
  dialogs->QueuePickFolder(std::nullopt);
  CopyOrMoveFiles(state, bookmarks, request, host);
  fs::remove_all(dir / "dst");
  dialogs->QueuePickFolder(std::nullopt);
  CopyOrMoveFiles(state, bookmarks, request, host);
  const auto picks = dialogs->RecordsOf(TDialogKind::PickFolder);
  ASSERT_EQ(picks.size(), 3u);
  // The second pick opens at dst even though it was cancelled; the earlier successful choice is
  // still remembered.
  EXPECT_EQ(picks[1].value, (dir / "dst").string());
  EXPECT_EQ(picks[2].value, (dir / "src").string());
}

TEST_F(FileCommandsTest, BatchCommandsConfirmTheListThenClearOrTrimTheBookmarks) {
  struct Case {
    const char* Name;
    bool Delete, Shift;
    std::optional<Files> Listed;  // what the list dialog hands back; none: Cancel
    std::vector<int> Answers;
    const char* Blocker;  // a file already in dst/
    Files Source, List;
    TBookmarkUpdate Update;
    Files Captions;
  };
  const Files all = {"a.jpg", "b.jpg", "c.jpg"};
  const Case cases[] = {
      {"move all", false, false, all, {}, "", {}, {}, TBookmarkUpdate::Cleared, {}},
      {"move, one name taken", false, false, all, {}, "c.jpg", {"c.jpg"}, {"c.jpg"}, TBookmarkUpdate::RemovedSome,
       {""}},
      {"list cancelled", false, false, std::nullopt, {}, "", all, all, TBookmarkUpdate::None, {}},
      {"one file left", false, false, Files{"a.jpg"}, {}, "", all, all, TBookmarkUpdate::None, {}},
      {"one file listed twice", false, false, Files{"a.jpg", "a.jpg"}, {}, "", all, all, TBookmarkUpdate::None, {}},
      {"a repeat is moved once", false, false, Files{"a.jpg", "b.jpg", "a.jpg", "c.jpg"}, {}, "", {}, {},
       TBookmarkUpdate::Cleared, {}},
      {"recycle all", true, false, all, {mrYes}, "", {}, {}, TBookmarkUpdate::Cleared, {"Recycle 3 files."}},
      {"recycle refused", true, false, all, {mrNo}, "", all, all, TBookmarkUpdate::None, {"Recycle 3 files."}},
      {"delete two for good", true, true, Files{"a.jpg", "c.jpg"}, {mrYes}, "", {"b.jpg"}, {}, TBookmarkUpdate::Cleared,
       {"Delete 2 files."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Prepare("batch" + std::to_string(&c - cases));
    if (*c.Blocker) std::ofstream(dir / "dst" / c.Blocker) << "theirs";
    TDialogsScope scope(*dialogs);
    if (c.Listed) {
      Files full;
      for (const std::string& n : *c.Listed) full.push_back(Src(n.c_str()));
      dialogs->QueueListResult(0, full);
    } else {
      dialogs->QueueListResult(-1);
    }
    for (int a : c.Answers) dialogs->QueueMsgBoxResult(a);
    // The picker is reached only when at least two distinct files are listed. The twice-listed
    // a.jpg counts once, so its case stops before the picker.
    const bool reachesPicker = !c.Delete && c.Listed && std::set<std::string>(c.Listed->begin(), c.Listed->end()).size() >= 2;
    if (reachesPicker) dialogs->QueuePickFolder((dir / "dst").string());

    TFileCommandResult r;
    if (c.Delete) {
      TDeleteRequest request;
      request.BatchItem = true;
      request.Shift = c.Shift;
      r = RecycleOrDeleteFiles(state, bookmarks, request, *trash, host);
    } else {
      TMoveRequest request;
      request.Source = TMoveSource::BatchItem;
      r = CopyOrMoveFiles(state, bookmarks, request, host);
    }
    EXPECT_EQ(Names(dir / "src"), c.Source);
    Files list;
    for (const std::string& e : bookmarks.BookmarkList) list.push_back(fs::path(e).filename().string());
    EXPECT_EQ(list, c.List);
    EXPECT_GE(bookmarks.BookmarkIndex, 0);
    // Whatever the case, the index stays within the list, and it is 0 when the list is empty.
    EXPECT_LE(bookmarks.BookmarkIndex, std::max(0, bookmarks.Count() - 1));
    EXPECT_EQ(r.Update, c.Update);
    EXPECT_EQ(MsgCaptions(), c.Captions);
    EXPECT_TRUE(dialogs->AllAnswersUsed());
    const auto lists = dialogs->RecordsOf(TDialogKind::List);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(lists[0].caption, c.Delete ? "Batch Source Files to be Recycled" : "Batch Source Files to be Moved");
    EXPECT_EQ(lists[0].mode, 200);
    if (reachesPicker) {
      // Four listed names with one repeat give "Move 3 files to", so the caption counts distinct
      // files.
      EXPECT_EQ(dialogs->RecordsOf(TDialogKind::PickFolder)[0].caption, "Move 3 files to");
    }
    if (*c.Blocker) {
      EXPECT_EQ(Read(dir / "dst" / c.Blocker), "theirs");
    }
  }
}

TEST(FileCommandRules, WhichItemsMoveAndWhichRunAsABatch) {
  struct Case {
    TMoveSource Source;
    bool Shift, Ctrl, Batch, Move;
  };
  // Shift turns Copy into a move. Ctrl only matters on the copy button, where it makes a batch
  // move, and the batch item always moves.
  const Case cases[] = {
      {TMoveSource::CopyItem, false, false, false, false},  {TMoveSource::CopyItem, true, false, false, true},
      {TMoveSource::CopyItem, false, true, false, false},   {TMoveSource::MoveItem, false, false, false, true},
      {TMoveSource::MoveItem, false, true, false, true},    {TMoveSource::BatchItem, false, false, true, true},
      {TMoveSource::CopyButton, false, false, false, false}, {TMoveSource::CopyButton, false, true, true, true},
  };
  for (const Case& c : cases) {
    // The fields are source, Shift, Ctrl and an empty current file, which these rules do not read.
    const TMoveRequest r{c.Source, c.Shift, c.Ctrl, {}};
    EXPECT_EQ(MoveIsBatch(r), c.Batch) << static_cast<int>(c.Source) << c.Shift << c.Ctrl;
    EXPECT_EQ(MoveMoves(r), c.Move) << static_cast<int>(c.Source) << c.Shift << c.Ctrl;
  }
}

}  // namespace
}  // namespace kelvra
