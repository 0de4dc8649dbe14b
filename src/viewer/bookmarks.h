// The bookmark list: picture paths in the user's order and the current position,
// and the picture-list (".vop") files it is stored in. Paths keep their case and
// compare exactly.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvra {

inline constexpr const char* kLatestBookmarksFile = "latest_bookmarks.vop";

using TFileExists = std::function<bool(const std::string& path)>;

class TBookmarks {
 public:
  std::vector<std::string> BookmarkList;
  int BookmarkIndex = 0;  // always inside the list, or 0

  int Count() const { return static_cast<int>(BookmarkList.size()); }
  // The entry at the index, nothing for an empty list.
  std::optional<std::string> Current() const;

  // Adds the current file as the current entry: appended to an empty list, put in
  // front while the index is 0, else inserted after the current entry; nothing when
  // the current entry already is that file.
  void UpdateHistory(const std::string& currentFile);

  // Next and previous wrap around; both do nothing (false) with fewer than 2 entries.
  bool StepNext();
  bool StepPrevious();
  // First and last; false for an empty list.
  bool GoFirst();
  bool GoLast();

  // Removes the current entry; the entry that takes its place, or nothing when the
  // list was empty or is now empty (the index is then 0).
  std::optional<std::string> RemoveCurrent();
  void Clear();

  // Sorted without regard to case (exact duplicates dropped), reversed for
  // descending; with more than one entry left, missing files are removed. Index 0.
  void Sort(bool descending, const TFileExists& exists);

  // Move Up / Move Dn: false (nothing done) with fewer than 2 entries. Down at the
  // last entry swaps it with the first and the index becomes 0.
  bool MoveUp();
  bool MoveDown();

  // Status panel 3.
  std::string CountText() const;
};

// ".." for none, "1 bookmark" for one, else "<index + 1> of <count>".
std::string BookmarkCountText(int count, int index);

// Picture-list files: one path per line, every line ending in CR LF. Reading accepts
// CR, LF and CR LF, takes lines as they stand (an empty line is an empty entry) and
// reads text that is not UTF-8 as Windows-1252. Both throw std::runtime_error.
std::vector<std::string> ReadPictureList(const std::filesystem::path& file);
std::string PictureListText(const std::vector<std::string>& list);
void WritePictureList(const std::filesystem::path& file, const std::vector<std::string>& list);

}  // namespace kelvra
