/*
 * Turns a folder on disk into a TListing. ReadFolderEntries stats each name relative to the opened
 * directory, MakeFileRecord filters and converts each entry, and BuildListing collects the kept
 * records with the display order equal to the read order. ListFolder chains these steps and then
 * loads the folder's comment lists. TypeTextOf fills a record's type column when first asked,
 * opening a picture header only for picture types, and caches the text in the record.
 */
#include "explorer/listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string_view>

#include "imaging/formats/picture_formats.h"
#include "platform/atomic_file.h"
#include "platform/text_decode.h"

namespace kelvra {

namespace {

constexpr int64_t kRecentMs = 2000;
constexpr size_t kReserveRecords = 2048;
constexpr uint64_t kMaxCommentFile = 16u << 20;

}  // namespace

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::string WithSlash(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

// An age of 1999 ms hides the entry, 2000 ms shows it, and a negative age (a future time) shows
// it.
bool WrittenJustNow(int64_t nowMs, int64_t writeMs) {
  const int64_t age = nowMs - writeMs;
  return age >= 0 && age < kRecentMs;
}

std::optional<TFileRecord> MakeFileRecord(const TDirEntryInfo& e, int64_t nowMs) {
  if (!e.StatOk) return std::nullopt;
  // Empty files are dropped, but empty folders are kept.
  if (!e.Directory && e.Size == 0) return std::nullopt;
  // For example, 1000 s with 500000000 ns gives 1000500 ms.
  const int64_t writeMs = e.WriteSeconds * 1000 + e.WriteNanos / 1000000;
  if (WrittenJustNow(nowMs, writeMs)) return std::nullopt;

  TFileRecord r;
  r.Name.Assign(e.Name);
  const TPackedTime t = PackLocalTime(static_cast<std::time_t>(e.WriteSeconds), e.WriteNanos / 1000000);
  r.FileDate = t.DosDate;
  r.FileTimeMs = t.MsOfDay;
  if (e.Directory) {
    r.State = rsFolder;
    r.SortPrefix.Assign(" ");
    return r;
  }
  r.State = rsFile;
  r.SetSize(e.Size);
  if (InTypeList(TypeExtension(e.Name), kListJpegTypes)) r.JpegMark = 128;
  return r;
}

TListing BuildListing(std::string folder, std::span<const TDirEntryInfo> entries, int64_t nowMs) {
  TListing l;
  l.Folder = WithSlash(std::move(folder));
  l.Readable = true;
  // The record block is reserved for at least 2048 entries.
  l.Records.reserve(std::max(kReserveRecords, entries.size()));
  l.DisplayOrder.reserve(entries.size());
  for (const TDirEntryInfo& e : entries) {
    // A name the record cannot hold whole could not be reached through it.
    if (e.Name.size() > 255) continue;
    std::optional<TFileRecord> r = MakeFileRecord(e, nowMs);
    if (!r) continue;
    // Folders add nothing to the total, because SetSize is called only for files.
    l.FolderTotal += r->Size();
    // The index is taken before push_back, so it equals the new record's position in Records.
    l.DisplayOrder.push_back(static_cast<uint32_t>(l.Records.size()));
    l.Records.push_back(*r);
  }
  return l;
}

std::vector<TDirEntryInfo> ReadFolderEntries(const std::string& folder, bool foldersOnly, bool& readable) {
  std::vector<TDirEntryInfo> out;
  // Readable stays false unless opendir succeeds.
  readable = false;
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return out;
  readable = true;
  const int fd = dirfd(dir);
  while (const dirent* d = readdir(dir)) {
    const char* n = d->d_name;
    if (std::strcmp(n, ".") == 0 || std::strcmp(n, "..") == 0) continue;
    // Entries that are clearly not folders are skipped before any stat. Links and unknown types
    // still need a stat, since they may lead to a folder.
    if (foldersOnly && d->d_type != DT_DIR && d->d_type != DT_LNK && d->d_type != DT_UNKNOWN) continue;
    TDirEntryInfo e;
    e.Name = n;
    struct stat st {};
    // A flags value of 0 follows symbolic links. A link to a folder therefore lists as a folder,
    // and a dangling link leaves StatOk false.
    if (fstatat(fd, n, &st, 0) == 0) {
      e.StatOk = true;
      e.Directory = S_ISDIR(st.st_mode);
      e.Size = static_cast<uint64_t>(st.st_size);
      e.WriteSeconds = st.st_mtim.tv_sec;
      e.WriteNanos = static_cast<uint32_t>(st.st_mtim.tv_nsec);
    }
    // This check decides for links and unknown types once the stat result is known.
    if (foldersOnly && !(e.StatOk && e.Directory)) continue;
    out.push_back(std::move(e));
  }
  closedir(dir);
  return out;
}

TListing ListFolder(const std::string& folder, int64_t nowMs) {
  bool readable = false;
  const std::vector<TDirEntryInfo> entries = ReadFolderEntries(folder, false, readable);
  // BuildListing sets Readable to true, so the real read result must be assigned after it.
  TListing l = BuildListing(folder, entries, nowMs);
  l.Readable = readable;
  LoadComments(l);
  return l;
}

std::string TListing::Comment(const TFileRecord& r) const {
  const auto it = CommentIndex.find(r.FileName());
  // A name whose line number lies past the end of FILETEXT.VOX has no comment.
  if (it == CommentIndex.end() || it->second >= CommentTexts.size()) return {};
  return CommentTexts[it->second];
}

// This is a linear search, and it returns a display position, not a record index.
std::optional<size_t> TListing::Find(std::string_view fileName) const {
  for (size_t i = 0; i < DisplayOrder.size(); ++i)
    if (At(i).FileName() == fileName) return i;
  return std::nullopt;
}

std::string_view TypeTextOf(const TListing& l, TFileRecord& r) {
  // The cached text comes back as is. An entry with no extension caches empty text, so each call
  // repeats the lookup.
  if (!r.TypeText.Empty()) return r.TypeText.View();
  if (r.State == rsDrive) return {};
  if (r.IsFolder()) {
    r.TypeText.Assign("Folder");
    return r.TypeText.View();
  }
  const std::string ext = TypeExtension(r.FileName());
  if (InTypeList(ext, kListPictureTypes)) {
    if (const ImgReader* reader = FindPictureReader(ext)) {
      try {
        const ImgHeader h = ReadPictureHeader(*reader, l.GetItemPath(r), {});
        // A header with zero width or height falls through to the plain extension.
        if (h.Width > 0 && h.Height > 0) {
          r.TypeText.Assign(DimensionText(ext, h.Width, h.Height, h.Depth));
          return r.TypeText.View();
        }
      } catch (const std::exception&) {
        // A picture whose header cannot be read shows its extension.
      }
    }
  }
  r.TypeText.Assign(ext);
  return r.TypeText.View();
}

void LoadComments(TListing& l) {
  // The lists are cleared first, so a folder without FILELIST.VOX shows no stale comments.
  l.CommentNames.clear();
  l.CommentTexts.clear();
  l.CommentIndex.clear();
  std::error_code ec;
  const std::filesystem::path names = std::filesystem::path(l.Folder) / "FILELIST.VOX";
  if (!std::filesystem::is_regular_file(names, ec)) return;
  try {
    auto text = [](const std::filesystem::path& f) {
      const std::vector<uint8_t> bytes = ReadWholeFile(f, kMaxCommentFile);
      return SplitTextLines(
          DecodeOutsideText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
    };
    // Both files are read into locals before any assignment, and any exception clears all three
    // fields.
    std::vector<std::string> n = text(names);
    std::vector<std::string> t = text(std::filesystem::path(l.Folder) / "FILETEXT.VOX");
    l.CommentNames = std::move(n);
    l.CommentTexts = std::move(t);
    // emplace does not overwrite, so a name listed twice keeps its first line.
    for (size_t i = 0; i < l.CommentNames.size(); ++i) l.CommentIndex.emplace(l.CommentNames[i], i);
  } catch (const std::exception&) {
    l.CommentNames.clear();
    l.CommentTexts.clear();
    l.CommentIndex.clear();
  }
}

}  // namespace kelvra
