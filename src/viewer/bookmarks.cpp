/*
 * Keeps the bookmark list and its index in step: each edit or move either leaves the index inside
 * the list or sets it to 0, next and previous wrap, and Move Down at the end swaps the last entry
 * with the first. Sort orders the list without regard to case, drops adjacent exact duplicates and
 * filters out missing files through a caller-given test. Picture-list files are read with a size
 * cap and decoded into lines, and written atomically with CR LF after every line.
 */
#include "viewer/bookmarks.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/text_decode.h"

namespace kelvra {
namespace {

// Without regard to case; ties broken exactly so equal paths end up side by side.
bool CaselessLess(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    // Bytes are compared after tolower, and each is cast to unsigned char first, because tolower
    // is undefined for negative values.
    const int ca = std::tolower(static_cast<unsigned char>(a[i]));
    const int cb = std::tolower(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb;
  }
  // When one string is a caseless prefix of the other, the shorter one sorts first; strings that
  // differ only in case compare as equal.
  if (a.size() != b.size()) return a.size() < b.size();
  return false;
}

}  // namespace

std::optional<std::string> TBookmarks::Current() const {
  if (BookmarkIndex < 0 || BookmarkIndex >= Count()) return std::nullopt;
  return BookmarkList[static_cast<size_t>(BookmarkIndex)];
}

void TBookmarks::UpdateHistory(const std::string& currentFile) {
  if (BookmarkList.empty()) {
    BookmarkList.push_back(currentFile);
    BookmarkIndex = 0;
    return;
  }
  // A stray index is pulled back to 0 before it is used.
  if (BookmarkIndex < 0 || BookmarkIndex >= Count()) BookmarkIndex = 0;
  if (BookmarkList[static_cast<size_t>(BookmarkIndex)] == currentFile) return;
  // At index 0 the new file goes in front and stays current: [x,y] with z added becomes [z,x,y],
  // still at index 0. At index 1, [x,y,w] becomes [x,y,z,w] at index 2.
  if (BookmarkIndex == 0) {
    BookmarkList.insert(BookmarkList.begin(), currentFile);
  } else {
    BookmarkList.insert(BookmarkList.begin() + BookmarkIndex + 1, currentFile);
    ++BookmarkIndex;
  }
}

bool TBookmarks::StepNext() {
  if (Count() < 2) return false;
  // For example, with 3 entries, index 2 steps to 0.
  BookmarkIndex = BookmarkIndex + 1 >= Count() ? 0 : BookmarkIndex + 1;
  return true;
}

bool TBookmarks::StepPrevious() {
  if (Count() < 2) return false;
  BookmarkIndex = BookmarkIndex - 1 < 0 ? Count() - 1 : BookmarkIndex - 1;
  return true;
}

bool TBookmarks::GoFirst() {
  if (BookmarkList.empty()) return false;
  BookmarkIndex = 0;
  return true;
}

bool TBookmarks::GoLast() {
  if (BookmarkList.empty()) return false;
  BookmarkIndex = Count() - 1;
  return true;
}

std::optional<std::string> TBookmarks::RemoveCurrent() {
  // An index outside the list removes nothing and is reset to 0.
  if (BookmarkIndex < 0 || BookmarkIndex >= Count()) {
    BookmarkIndex = 0;
    return std::nullopt;
  }
  BookmarkList.erase(BookmarkList.begin() + BookmarkIndex);
  // After the erase, the same index names the following entry. At the end it moves back: [a,b,c]
  // at index 2 becomes [a,b] at index 1.
  if (Count() <= 1)
    BookmarkIndex = 0;
  else if (BookmarkIndex >= Count())
    BookmarkIndex = Count() - 1;
  return Current();
}

void TBookmarks::Clear() {
  BookmarkList.clear();
  BookmarkIndex = 0;
}

void TBookmarks::Sort(bool descending, const TFileExists& exists) {
  std::sort(BookmarkList.begin(), BookmarkList.end(), CaselessLess);
  // unique drops only neighbouring exact copies, which the caseless sort has brought together.
  BookmarkList.erase(std::unique(BookmarkList.begin(), BookmarkList.end()), BookmarkList.end());
  BookmarkIndex = 0;
  // With one entry or none, the existence check is skipped.
  if (Count() <= 1) return;
  if (descending) std::reverse(BookmarkList.begin(), BookmarkList.end());
  // The loop runs backwards so that each erase shifts only entries already checked.
  for (int i = Count() - 1; i >= 0; --i)
    if (!exists(BookmarkList[static_cast<size_t>(i)])) BookmarkList.erase(BookmarkList.begin() + i);
}

bool TBookmarks::MoveUp() {
  if (Count() < 2) return false;
  // Unlike Move Down, Up does not wrap at the first entry.
  if (BookmarkIndex <= 0 || BookmarkIndex >= Count()) return false;
  std::swap(BookmarkList[static_cast<size_t>(BookmarkIndex)], BookmarkList[static_cast<size_t>(BookmarkIndex - 1)]);
  --BookmarkIndex;
  return true;
}

bool TBookmarks::MoveDown() {
  if (Count() < 2) return false;
  if (BookmarkIndex < 0 || BookmarkIndex >= Count()) return false;
  if (BookmarkIndex == Count() - 1) {
    std::swap(BookmarkList.front(), BookmarkList.back());
    BookmarkIndex = 0;
  } else {
    std::swap(BookmarkList[static_cast<size_t>(BookmarkIndex)], BookmarkList[static_cast<size_t>(BookmarkIndex + 1)]);
    ++BookmarkIndex;
  }
  return true;
}

std::string TBookmarks::CountText() const { return BookmarkCountText(Count(), BookmarkIndex); }

std::string BookmarkCountText(int count, int index) {
  // For example, a count of 5 at index 2 gives "3 of 5".
  if (count <= 0) return "..";
  if (count == 1) return "1 bookmark";
  return std::to_string(index + 1) + " of " + std::to_string(count);
}

std::vector<std::string> ReadPictureList(const std::filesystem::path& file) {
  // A list of a million paths stays far below this.
  constexpr uint64_t kMaxListBytes = uint64_t{256} << 20;
  const std::vector<uint8_t> bytes = ReadWholeFile(file, kMaxListBytes);
  const std::string text = DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  return SplitTextLines(text);
}

std::string PictureListText(const std::vector<std::string>& list) {
  std::string text;
  for (const std::string& line : list) {
    text += line;
    // The last line ends in CR LF too, so the written text always has one CR LF per entry.
    text += "\r\n";
  }
  return text;
}

void WritePictureList(const std::filesystem::path& file, const std::vector<std::string>& list) {
  WriteFileAtomically(file, PictureListText(list));
}

}  // namespace kelvra
