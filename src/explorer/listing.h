// The listing of one folder as a value: every listed entry's record in one block, the
// display order over them (sorting moves only record numbers), the folder total and
// the comments of the folder's comment lists.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "explorer/file_record.h"

namespace kelvra {

// What the file system says of one directory entry. Stat fails for a dangling link or
// an entry that cannot be reached: such an entry is skipped, never the whole listing.
struct TDirEntryInfo {
  std::string Name;
  bool StatOk = false;
  bool Directory = false;
  uint64_t Size = 0;
  int64_t WriteSeconds = 0;  // since the epoch
  uint32_t WriteNanos = 0;
};

struct TListing {
  std::string Folder;  // the listed folder, ending in "/"
  std::vector<TFileRecord> Records;
  std::vector<uint32_t> DisplayOrder;
  uint64_t FolderTotal = 0;
  bool Readable = false;  // false when the folder could not be read
  // The comment lists, index for index: file names and their comments.
  std::vector<std::string> CommentNames, CommentTexts;
  std::unordered_map<std::string, size_t> CommentIndex;  // first line of each name

  size_t Count() const { return DisplayOrder.size(); }
  const TFileRecord& At(size_t position) const { return Records[DisplayOrder[position]]; }
  TFileRecord& At(size_t position) { return Records[DisplayOrder[position]]; }
  // Folder + Name + ExtraExt.
  std::string GetItemPath(const TFileRecord& r) const { return Folder + r.FileName(); }
  // The comment of a record; empty when none.
  std::string Comment(const TFileRecord& r) const;
  bool CommentsLoaded() const { return !CommentNames.empty(); }
  // The display position of a file name; nothing when not listed.
  std::optional<size_t> Find(std::string_view fileName) const;
};

// Whether an entry of that age is left for the next refresh: written in the last two
// seconds. A time in the future hides nothing.
bool WrittenJustNow(int64_t nowMs, int64_t writeMs);

// The record of one entry; nothing when it is not listed (unreadable, empty file or
// written just now). nowMs: milliseconds since the epoch.
std::optional<TFileRecord> MakeFileRecord(const TDirEntryInfo& entry, int64_t nowMs);

// The listing of entries already read; the display order is the entries' order.
TListing BuildListing(std::string folder, std::span<const TDirEntryInfo> entries, int64_t nowMs);

// Reads a folder ("." and ".." left out; links followed) and builds its listing, with
// the comment lists when the folder has them. Readable is false when the folder itself
// cannot be read; an entry that cannot be read is only left out.
TListing ListFolder(const std::string& folder, int64_t nowMs);
std::vector<TDirEntryInfo> ReadFolderEntries(const std::string& folder, bool foldersOnly, bool& readable);

// The current time in milliseconds since the epoch.
int64_t NowMs();

// Adds "/" unless the path ends in one.
std::string WithSlash(std::string path);

// The text of the "Type/Dimensions" column, computed when first needed and kept in the
// record: "Folder"; for a picture whose header can be read, its dimension text; else
// the upper-case extension.
std::string_view TypeTextOf(const TListing& listing, TFileRecord& record);

// "FILELIST.VOX" and "FILETEXT.VOX" of a folder; both empty when the first is missing
// or either cannot be read.
void LoadComments(TListing& listing);

}  // namespace kelvra
