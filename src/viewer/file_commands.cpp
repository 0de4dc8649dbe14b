/*
 * Carries out the viewer's copy, move, recycle and delete commands on the current file or on a
 * confirmed batch of bookmarked files. Each command stops the host's background work, picks its
 * files with ChosenFiles, asks whatever it must, and then runs one step per file through
 * RunOnFiles, which collects the files that succeeded and the failures. Failures are shown
 * together in one message, and the bookmark list is then updated from the files that went away.
 * TFileCommandState keeps the last destination folder and the "Yes to All" answers between calls.
 */
#include "viewer/file_commands.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/dialogs.h"
#include "platform/file_move.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// At most this many failures are named in one message.
constexpr size_t kListedFailures = 12;

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

bool IsFolder(const std::string& path) {
  std::error_code ec;
  // A path that cannot be checked counts as not a folder, because the error goes to ec; an empty
  // path is never a folder.
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

void ShowFailures(const std::vector<std::string>& failures) {
  if (failures.empty()) return;
  std::string text;
  // With 15 failures, the first 12 are listed one per line and a final "..." stands for the other
  // 3.
  for (size_t i = 0; i < failures.size() && i < kListedFailures; ++i) text += (i ? "\n" : "") + failures[i];
  if (failures.size() > kListedFailures) text += "\n...";
  ShowMsgBox("", "", text, mtError, mbOK, kAutomaticDefault, 0);
}

// The files the command works on: the current entry, or the list the user confirms in
// the list dialog (nothing when cancelled or fewer than 2 are left).
std::vector<std::string> ChosenFiles(const TBookmarks& bookmarks, bool batch, const char* caption) {
  if (!batch) {
    const std::optional<std::string> current = bookmarks.Current();
    return current ? std::vector<std::string>{*current} : std::vector<std::string>{};
  }
  std::vector<std::string> list = bookmarks.BookmarkList;
  // A negative result is a cancel; the dialog works on a copy of the list, so the bookmarks
  // themselves are not changed here.
  if (ShowListDialog(kBatchListMode, kBatchListHelp, caption, list) < 0) return {};
  // A file listed twice is worked on once.
  std::vector<std::string> unique;
  // Duplicates are dropped while keeping the order of first appearance.
  for (std::string& f : list)
    if (std::find(unique.begin(), unique.end(), f) == unique.end()) unique.push_back(std::move(f));
  // For example, a confirmed list of "a", "a" leaves one file, which is not a batch, so nothing is
  // returned.
  if (unique.size() < 2) return {};
  return unique;
}

// The bookmark list after the files in gone went away: a single file's entry leaves
// (the next takes its place), a whole batch clears the list, part of one removes only
// the entries of the files that went.
TBookmarkUpdate UpdateBookmarks(TBookmarks& bookmarks, bool batch, const std::vector<std::string>& chosen,
                                const std::vector<std::string>& gone) {
  if (gone.empty()) return TBookmarkUpdate::None;
  if (!batch) {
    bookmarks.RemoveCurrent();
    return TBookmarkUpdate::RemovedCurrent;
  }
  // The files that went are drawn from the chosen files with no duplicates, so equal sizes mean
  // every chosen file went.
  if (gone.size() == chosen.size()) {
    bookmarks.Clear();
    return TBookmarkUpdate::Cleared;
  }
  const std::optional<std::string> current = bookmarks.Current();
  const std::set<std::string> left(gone.begin(), gone.end());
  // Every entry that names a gone file is erased, including repeated entries of it in the list.
  std::erase_if(bookmarks.BookmarkList, [&](const std::string& e) { return left.count(e) != 0; });
  // The index follows its entry when it stayed, else stays where it was.
  int index = bookmarks.BookmarkIndex;
  if (current && !left.count(*current)) {
    const auto it = std::find(bookmarks.BookmarkList.begin(), bookmarks.BookmarkList.end(), *current);
    index = static_cast<int>(it - bookmarks.BookmarkList.begin());
  }
  // Clamping covers an index left past the end: for example, with 4 entries left and index 5 it
  // becomes 3; an empty list gets 0.
  bookmarks.BookmarkIndex = bookmarks.Count() == 0 ? 0 : std::clamp(index, 0, bookmarks.Count() - 1);
  return TBookmarkUpdate::RemovedSome;
}

// Yes, No, Yes to All (default No); true to go on. Yes to All sets silenced.
bool AskSilenceable(const std::string& caption, const std::string& text, bool& silenced) {
  const int answer =
      ShowMsgBox("", caption, text, mtConfirmation, mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), 0);
  if (answer == mrYesToAll) silenced = true;
  return answer == mrYes || answer == mrYesToAll;
}

bool AskPermanentDelete(const std::vector<std::string>& files, bool batch) {
  const std::string caption = batch ? "Delete " + std::to_string(files.size()) + " files." : "Delete";
  const std::string text = batch ? std::string("These files will be deleted permanently; they cannot be restored.")
                                 : FileName(files.front()) +
                                       "\n\nThis file will be deleted permanently; it cannot be restored.";
  return ShowMsgBox("", caption, text, mtWarning, mbYes | mbNo, ButtonIndex(mbNo), 0) == mrYes;
}

bool DeletePermanently(const std::string& file, std::string& error) {
  std::error_code ec;
  // symlink_status checks a link itself rather than its target, so a link is removed and not
  // followed; a failed lookup gives a status for which exists is false.
  const fs::file_status status = fs::symlink_status(fs::path(file), ec);
  if (!fs::exists(status)) {
    error = "\"" + file + "\" does not exist.";
    return false;
  }
  if (fs::is_directory(status)) {
    error = "\"" + file + "\" is a folder.";
    return false;
  }
  if (!fs::remove(fs::path(file), ec)) {
    error = "Cannot delete \"" + file + "\": " + ec.message();
    return false;
  }
  return true;
}

// Runs one step per file, with the status window for a batch; the files that went and
// the failures, each failure named with its file.
template <typename Step>
std::vector<std::string> RunOnFiles(const std::vector<std::string>& files, bool batch, const std::string& title,
                                    Step step, std::vector<std::string>& failures) {
  std::vector<std::string> done;
  if (batch) ShowStatusWindow(title);
  for (size_t i = 0; i < files.size(); ++i) {
    if (batch) {
      if (StatusCancel()) break;
      LabelText(FileName(files[i]));
      SetStatusProgress(0, static_cast<int>(i * 100 / files.size()));
    }
    std::string error;
    if (step(files[i], error))
      done.push_back(files[i]);
    else
      failures.push_back(files[i] + "\n" + error);
  }
  if (batch) CloseStatusWindow();
  return done;
}

}  // namespace

bool MoveIsBatch(const TMoveRequest& r) {
  // A batch comes from the batch item, or from the copy button with Ctrl held.
  return r.Source == TMoveSource::BatchItem || (r.Ctrl && r.Source == TMoveSource::CopyButton);
}

// A batch always moves; the copy button copies only without Shift and outside a batch.
bool MoveMoves(const TMoveRequest& r) { return r.Source == TMoveSource::MoveItem || r.Shift || MoveIsBatch(r); }

std::string MoveCaption(bool move, const std::vector<std::string>& files) {
  // With more than one file the caption counts the files.
  if (files.size() != 1) return "Move " + std::to_string(files.size()) + " files to";
  return std::string(move ? "Move" : "Copy") + " \"" + FileName(files.front()) + "\" to";
}

TFileCommandResult CopyOrMoveFiles(TFileCommandState& state, TBookmarks& bookmarks, const TMoveRequest& request,
                                   IFileCommandHost& host) {
  // Background work is stopped before any file is listed or touched.
  host.StopBackgroundWork();
  const bool batch = MoveIsBatch(request);
  const bool move = MoveMoves(request);
  const std::vector<std::string> files = ChosenFiles(bookmarks, batch, kBatchMoveCaption);
  if (files.empty()) return {};

  std::string folder = state.LastDestination;
  // The last destination is reused only while it is still a folder; otherwise the picker starts in
  // the folder of the current file, or of the first chosen file.
  if (!IsFolder(folder)) {
    const std::string& near = request.CurrentFile.empty() ? files.front() : request.CurrentFile;
    folder = fs::path(near).parent_path().string();
  }
  if (!PickFolder(move ? kPickMoveMode : kPickCopyMode, MoveCaption(move, files), folder)) return {};
  // The folder is remembered as soon as it is picked, even when every step then fails.
  state.LastDestination = folder;

  std::vector<std::string> failures;
  const auto step = [&](const std::string& file, std::string& error) {
    // Each file keeps its file name in the target folder; copying uses the no-replace copy.
    const fs::path target = fs::path(folder) / fs::path(file).filename();
    return move ? MovePath(fs::path(file), target, error) : CopyFileNoReplace(fs::path(file), target, error);
  };
  const std::vector<std::string> done = RunOnFiles(files, batch, "Moving files", step, failures);
  ShowFailures(failures);

  TFileCommandResult result;
  result.Done = !done.empty();
  // Only a move changes the bookmark list; a copy leaves it alone.
  if (move) result.Update = UpdateBookmarks(bookmarks, batch, files, done);
  if (result.Done) host.RefreshExplorer();
  return result;
}

TFileCommandResult RecycleOrDeleteFiles(TFileCommandState& state, TBookmarks& bookmarks, const TDeleteRequest& request,
                                        ITrash& trash, IFileCommandHost& host) {
  // A current entry is needed even for a batch.
  if (!bookmarks.Current()) return {};
  host.StopBackgroundWork();
  const bool batch = request.BatchItem || request.Ctrl;
  const std::vector<std::string> files = ChosenFiles(bookmarks, batch, kBatchRecycleCaption);
  if (files.empty()) return {};

  if (request.Shift) {
    // Nothing comes back from a permanent delete: it is always asked, whatever the settings.
    if (!AskPermanentDelete(files, batch)) return {};
  } else if (batch) {
    // The batch and single-file "Yes to All" answers are kept apart in the state, so silencing one
    // still leaves the other asking.
    if (request.ConfirmDeletions && !state.BatchRecycleSilenced &&
        !AskSilenceable("Recycle " + std::to_string(files.size()) + " files.", kYesToAllNote,
                        state.BatchRecycleSilenced))
      return {};
  } else if (request.ConfirmDeletions && !state.RecycleSilenced &&
             !AskSilenceable("Recycle", FileName(files.front()) + "\n\n" + kYesToAllNote, state.RecycleSilenced)) {
    return {};
  }

  std::vector<std::string> failures;
  const auto step = [&](const std::string& file, std::string& error) {
    return request.Shift ? DeletePermanently(file, error) : trash.MoveToTrash(fs::path(file), error);
  };
  const std::vector<std::string> done =
      RunOnFiles(files, batch, request.Shift ? "Deleting files" : "Recycling files", step, failures);
  ShowFailures(failures);

  TFileCommandResult result;
  result.Done = !done.empty();
  // The list is updated for both recycling and deleting; with nothing gone the update is None.
  result.Update = UpdateBookmarks(bookmarks, batch, files, done);
  // Unlike a move, only a batch refreshes the explorer here.
  if (result.Done && batch) host.RefreshExplorer();
  return result;
}

}  // namespace kelvra
