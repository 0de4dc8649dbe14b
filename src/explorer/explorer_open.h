// What opening the selected entries of a listing does, decided without a window: the
// window carries the plan out (viewer, bookmark list, desktop opener).
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "explorer/listing.h"
#include "platform/window_bounds.h"

namespace kelvra {

enum class TOpenKind {
  Folder,     // navigate into it
  Picture,    // the viewer
  Viewer,     // Lab scripts, slide lists and archives: the viewer hands them on
  Bookmarks,  // a ".vop" picture list becomes the viewer's bookmark list
  Desktop,    // the desktop's associated program
  Nothing,    // ".DB" files
};

// useViewerForMedia: "Use &Viewer to play multimedia" (never for .WMV or .WMA).
TOpenKind OpenKindFor(const TFileRecord& record, bool useViewerForMedia);

// More non-picture files than this are handed to the desktop opener only after a question.
inline constexpr size_t kAskBeforeDesktopFiles = 3;

struct TOpenPlan {
  std::string Folder;                     // navigate here (one folder selected)
  std::string Bookmarks;                  // a picture list to load
  std::string First;                      // the first picture (or viewer file) to open
  std::vector<std::string> MorePictures;  // appended to the bookmark list
  bool ReplaceBookmarks = false;          // save the list as latest and empty it first
  std::vector<std::string> Desktop;       // handed to the desktop opener, in order
  bool AskBeforeDesktop = false;
  friend bool operator==(const TOpenPlan&, const TOpenPlan&) = default;
};

// positions: the selected display positions in list order.
TOpenPlan PlanOpen(const TListing& listing, const std::vector<size_t>& positions, bool useViewerForMedia);

// Thumbnail display size of a ThumbsBar position (1..8; any other value is 8).
std::pair<int, int> ThumbnailSize(int step);

// The window tiling commands.
enum class TTileMode { ViewerLeft, ExplorerLeft, OverlapRight, OverlapLeft };
struct TTiledBounds {
  TWindowBounds Viewer, Explorer;
  friend bool operator==(const TTiledBounds&, const TTiledBounds&) = default;
};
// area: the screen's available rectangle. Side by side halves; overlapped: each window
// two thirds wide, the named window (the explorer) on the named side and in front.
TTiledBounds TileWindows(TTileMode mode, const TWindowBounds& area);

}  // namespace kelvra
