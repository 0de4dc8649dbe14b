// The "recent" folder: symbolic links to folders the user worked in, one per folder,
// named after the folder and its parent.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace kelvra {

// What AddToAppRecent reads from the running program.
struct TRecentState {
  bool SlideshowRunning = false;
  bool LogVisitedFolders = true;  // "&Log visited folders" (chkRecentMode)
};

enum class TRecentResult {
  Skipped,  // a slideshow runs, logging is off, or the folder gives no usable name
  Made,     // a new link was made
  Exists,   // a link of that name was there already and stays as it is
  Failed,   // the recent folder or the link could not be made
};

// The name "/" is shown under, alone or as a parent.
inline constexpr const char* kRootDisplayName = "Root";
// A longer "<folder> in <parent>" name falls back to the folder's own name.
inline constexpr size_t kMaxRecentNameLength = 128;

// The link's name for an absolute folder, taken as given (no trailing separator):
// "<name> in <parent's name>", the root shown as kRootDisplayName, every ":" made a blank.
// Nothing when the result could not stay inside the recent folder ("", "." or "..").
std::optional<std::string> RecentLinkName(const std::filesystem::path& folder);

// Adds a link to folder in RecentFolder(), unless one of that name exists. A relative
// folder is taken from the current directory; "." and ".." parts are resolved by text.
TRecentResult AddToAppRecent(const std::filesystem::path& folder, const TRecentState& state);

}  // namespace kelvra
