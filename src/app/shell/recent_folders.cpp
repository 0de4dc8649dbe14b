/*
 * Names and makes the links of the recent folder. RecentLinkName derives a link name from an
 * absolute folder path. AddToAppRecent checks the program's state, normalizes the folder and
 * checks the recent folder, then creates the link unless the name is already taken.
 */
#include "app/shell/recent_folders.h"

#include <algorithm>
#include <system_error>

#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// Characters, not bytes: UTF-8 continuation bytes do not count.
size_t CharacterCount(const std::string& s) {
  // Counts every byte not of the form 10xxxxxx, so a two-byte "é" counts once against
  // kMaxRecentNameLength.
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// A lone "/" is kept, so the root stays the root.
std::string WithoutTrailingSeparators(std::string s) {
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

std::optional<std::string> RecentLinkName(const fs::path& folder) {
  if (!folder.is_absolute()) return std::nullopt;
  const fs::path p = WithoutTrailingSeparators(folder.string());
  std::string name;
  if (p == "/") {
    name = kRootDisplayName;
  } else {
    const std::string own = p.filename().string();
    const fs::path parent = p.parent_path();
    // Example: "/srv/media/photos" gives "photos in media", and "/srv" gives "srv in Root".
    name = own + " in " + (parent == "/" ? std::string(kRootDisplayName) : parent.filename().string());
    if (CharacterCount(name) > kMaxRecentNameLength) name = own;
  }
  std::replace(name.begin(), name.end(), ':', ' ');
  // A path component never holds "/", but a bare "." or ".." would name the folder itself
  // or its parent.
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

TRecentResult AddToAppRecent(const fs::path& folder, const TRecentState& state) {
  // The checks that need no file system come first, so a skipped call touches nothing on disk.
  if (state.SlideshowRunning || !state.LogVisitedFolders || folder.empty()) return TRecentResult::Skipped;
  std::error_code ec;
  const fs::path absolute = fs::absolute(folder, ec);
  if (ec) return TRecentResult::Failed;
  // Normalizing "a/b/." yields "a/b/", so the separators are stripped again afterwards.
  const fs::path target = WithoutTrailingSeparators(absolute.lexically_normal().string());

  const fs::path recent = RecentFolder();
  if (!fs::is_directory(recent, ec)) return TRecentResult::Failed;
  const auto name = RecentLinkName(target);
  if (!name) return TRecentResult::Skipped;

  const fs::path link = recent / *name;
  // symlink_status: a link whose folder is gone still holds the name.
  if (fs::symlink_status(link, ec).type() != fs::file_type::not_found && !ec) return TRecentResult::Exists;
  fs::create_directory_symlink(target, link, ec);
  // A link made by someone else between the check and this call is reported as Exists, not Failed.
  if (ec == std::errc::file_exists) return TRecentResult::Exists;
  return ec ? TRecentResult::Failed : TRecentResult::Made;
}

}  // namespace kelvra
