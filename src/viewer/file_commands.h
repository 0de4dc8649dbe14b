// The viewer's file commands on the bookmarked files: copy and move to a chosen folder,
// recycle and permanent delete, with their questions and what they do to the bookmark
// list. Questions go through the dialogs interface; the window only says which item
// ran with which keys held and shows the entry the command leaves current.
//
// Conventions:
// - Nothing is ever replaced at the destination; a move across file systems copies,
//   then removes the original.
// - A failed or refused operation leaves its file where it was and its bookmark entry
//   in the list; only files that really went away leave the list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/trash.h"
#include "viewer/bookmarks.h"

namespace kelvra {

// Lasts for the run.
struct TFileCommandState {
  std::string LastDestination;        // the last copy or move destination
  bool RecycleSilenced = false;       // "Yes to All" to the single recycle question
  bool BatchRecycleSilenced = false;  // ... and to the batch one
};

// What the commands need from around them; the window implements it.
class IFileCommandHost {
 public:
  virtual ~IFileCommandHost() = default;
  // Thumbnailing, the folder monitor and media playback stop before files move.
  virtual void StopBackgroundWork() = 0;
  // The explorer shows the change (when it is shown).
  virtual void RefreshExplorer() = 0;
};

enum class TBookmarkUpdate {
  None,            // the list is as it was
  RemovedCurrent,  // the current entry left; the one now at its place is current
  Cleared,         // every listed file went away in a batch
  RemovedSome,     // a batch ended part-way: the entries of the files that went left
};

struct TFileCommandResult {
  bool Done = false;  // at least one file was copied, moved or deleted
  TBookmarkUpdate Update = TBookmarkUpdate::None;
};

// What started a copy or move.
enum class TMoveSource {
  CopyItem,    // "Cop&y to" (also the Y key)
  MoveItem,    // "&Move to" (also the M key)
  BatchItem,   // the bookmark menu's "&Move"
  CopyButton,  // the tool button "Copy/move"
};

struct TMoveRequest {
  TMoveSource Source = TMoveSource::CopyItem;
  bool Shift = false;
  bool Ctrl = false;
  std::string CurrentFile;  // the picture's file: its folder is the first destination offered
};

// Batch for the batch item, or Ctrl held on the button; "Cop&y to" and "&Move to" never.
bool MoveIsBatch(const TMoveRequest& request);
// Move for "&Move to", Shift held, or a batch; otherwise copy.
bool MoveMoves(const TMoveRequest& request);

// The folder picker's caption: Copy "name" to, Move "name" to, Move 3 files to.
std::string MoveCaption(bool move, const std::vector<std::string>& files);

// The list dialog and folder picker modes, help context and captions of these commands.
inline constexpr int kBatchListMode = 200;
inline constexpr int kBatchListHelp = 650;
inline constexpr int kPickCopyMode = 1;
inline constexpr int kPickMoveMode = 2;
inline constexpr char kBatchMoveCaption[] = "Batch Source Files to be Moved";
inline constexpr char kBatchRecycleCaption[] = "Batch Source Files to be Recycled";
inline constexpr char kYesToAllNote[] = "[Yes to All] avoids this dialog (for experts).";

// mnuFMoveClick: the current entry's file (or, as a batch, the listed files) copied or
// moved into a folder the user picks.
TFileCommandResult CopyOrMoveFiles(TFileCommandState& state, TBookmarks& bookmarks, const TMoveRequest& request,
                                   IFileCommandHost& host);

struct TDeleteRequest {
  bool BatchItem = false;  // the bookmark menu's "&Delete"
  bool Shift = false;      // delete permanently instead of recycling
  bool Ctrl = false;       // batch
  bool ConfirmDeletions = true;
};

// mnuDeleteClick: the current entry's file (or, as a batch, the listed files) to the
// trash, or deleted for good with Shift. A permanent delete is always confirmed.
TFileCommandResult RecycleOrDeleteFiles(TFileCommandState& state, TBookmarks& bookmarks, const TDeleteRequest& request,
                                        ITrash& trash, IFileCommandHost& host);

}  // namespace kelvra
