// The thumbnail disk cache: one folder cache per listed folder under the cache root,
// one ".rec" file per thumbnail (a 168 x 126 24-bit BMP followed by the 440-byte
// TFileRecord trailer), named from a key of the file's volume, path, size and time.
// Cache files come from disk and are checked before use; a bad one counts as missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "explorer/file_record.h"
#include "explorer/listing.h"
#include "imaging/bitmap.h"

namespace kelvra {

inline constexpr int kThumbWidth = 168, kThumbHeight = 126;
inline constexpr int kThumbInnerWidth = 166, kThumbInnerHeight = 124;
// A complete BMP of 168 x 126 x 24 bits: 54 header bytes + 126 rows of 504 bytes.
inline constexpr size_t kThumbBmpSize = 63558;
inline constexpr size_t kThumbFileSize = kThumbBmpSize + TFileRecord::kSize;  // 63998

struct TFitSize {
  int32_t Width = 0, Height = 0;
  friend bool operator==(const TFitSize&, const TFitSize&) = default;
};
// The size of a w x h picture shown in a box with its aspect kept; smaller pictures
// are enlarged. 0 x 0 (or any size <= 0) gives 0 x 0.
TFitSize FitToBox(int32_t w, int32_t h, int32_t boxW, int32_t boxH);

// Reflected CRC-32 (0xEDB88320), start 0xFFFFFFFF, no final inversion.
uint32_t KeyCrc(std::string_view text);
// 8 upper-case hex digits of the key's CRC, its length as 3 base-32 digits, ".rec".
std::string CacheFileName(std::string_view keyText);
// The folder cache's name: 8 upper-case hex digits of the folder key's CRC.
std::string FolderCacheName(std::string_view folderKeyText);

// Key texts, lines ended by CR LF. pathInVolume: the absolute path relative to its
// mount point (PathInVolume); it is upper-cased here for the key only.
std::string FolderKeyText(std::string_view volumeId, std::string_view folderInVolume);
std::string FileKeyText(std::string_view volumeId, std::string_view pathInVolume, const TFileRecord& record);

// Whether a record gets a cache file of its own (pictures, ".LNK.EXE.ICO.CUR") rather
// than the icon file shared by its extension.
bool HasOwnThumb(const TFileRecord& record);

// The cache root: cachePathSetting when it names an existing folder; else
// $KELVRA_HOME/thumbs when KELVRA_HOME is set (tests, portable runs); else
// $XDG_CACHE_HOME/kelvra/thumbs (~/.cache/kelvra/thumbs). Not created here.
std::filesystem::path ResolveCacheRoot(const std::string& cachePathSetting);

// ---- Cache files -----------------------------------------------------------------

// The bytes of a cache file: the BMP of a 168 x 126 bitmap (converted to 24 bits when
// needed) and the record. Throws EInvalidGraphic when the bitmap has another size.
std::vector<uint8_t> EncodeThumbFile(const TFileRecord& record, const TBitmap& thumb);
// Checks the bytes (size 63998, BMP header of 168 x 126 x 24 bottom-up uncompressed,
// a trailer whose string lengths fit) and reads them; false leaves both untouched.
bool DecodeThumbFile(std::span<const uint8_t> bytes, TFileRecord& record, TBitmap& thumb);
// A plain 168 x 126 x 24 BMP (the special pictures, no trailer).
std::vector<uint8_t> EncodeThumbBmp(const TBitmap& thumb);

// Never throw. Save writes beside the target and renames, so a cache file is either
// whole or absent.
bool LoadThumbFile(TFileRecord& record, TBitmap& thumb, const std::filesystem::path& path) noexcept;
bool SaveThumbFile(const TFileRecord& record, const TBitmap& thumb, const std::filesystem::path& path) noexcept;
// The trailer alone (one seek and one read), after checking the file's size and BMP
// header; false when the file is missing or bad.
bool ReadThumbTrailer(const std::filesystem::path& path, TFileRecord& record) noexcept;

// ---- One cache root and the folder being listed ----------------------------------

class TThumbCache {
 public:
  // The root is created when missing (and again by PrepareFolder).
  explicit TThumbCache(std::filesystem::path root);

  const std::filesystem::path& Root() const { return root_; }

  // PrepareCacheFolder: the folder's volume id and key, both folders created when
  // missing, "_.rec" written when absent. Throws std::runtime_error when the folder
  // cache cannot be made.
  void PrepareFolder(const std::string& folder);
  // Sets the volume id and the folder's path within its volume directly (tests).
  void PrepareFolder(const std::string& folder, std::string volumeId, std::string folderInVolume);

  const std::string& Folder() const { return folder_; }  // ends in "/"
  const std::string& VolumeId() const { return volumeId_; }
  const std::filesystem::path& FolderCache() const { return folderCache_; }

  // The file key of a record of the prepared folder.
  std::string FileKey(const TFileRecord& record) const;
  // Where the record's thumbnail is made and looked for: the file-key name in the
  // folder cache, or the extension's shared icon file in the root.
  std::filesystem::path ThumbPathFor(const TFileRecord& record) const;
  // GetItemThumbPath: the record's CacheName in the folder cache when that file
  // exists, else ThumbPathFor.
  std::filesystem::path GetItemThumbPath(const TFileRecord& record) const;
  // The special pictures 00000001 .. 00000004 (k = 1..4).
  std::filesystem::path SpecialPicturePath(int k) const;
  // The shared icon file of an extension (".TXT" or "TXT" gives root/TXT).
  std::filesystem::path ExtensionIconPath(std::string_view extension) const;

  // Writes a special picture: the icon drawn as MakeIconThumb does. False on failure.
  bool WriteSpecialPicture(int k, const TBitmap& icon) const;

 private:
  std::filesystem::path root_, folderCache_;
  std::string folder_, volumeId_, folderInVolume_;
};

// ---- Cache commands ----------------------------------------------------------------

// Redo thumbs: deletes the cache files of the given display positions (all when
// empty); the records go back to pending. Returns the number of files deleted.
size_t RedoThumbs(const TThumbCache& cache, TListing& listing, std::span<const size_t> positions);

// Clear: deletes only what the cache itself writes in root: folder caches (8 hex
// digits holding only ".rec" files), "*.rec", the special pictures and the extension
// icon files. Anything else is left. Returns the number of entries removed.
size_t ClearThumbCache(const std::filesystem::path& root);

struct TCacheInfo {
  std::string Root;
  uint64_t Files = 0;
  uint64_t Bytes = 0;
};
TCacheInfo ThumbCacheInfo(const std::filesystem::path& root);

inline constexpr std::string_view kCacheChangeFailed = "Cannot write thumbs to selected folder.\nChange aborted.";
struct TCacheChange {
  bool Changed = false;           // the chosen folder is the new root
  std::filesystem::path Root;     // the root in force afterwards
  std::string Message;            // kCacheChangeFailed when the test write failed
};
// Change: a test file "!!!" + tag + "~_~" + tag + ".tst" written into chosen and
// deleted; a folder that is missing or cannot be written keeps the current root.
// tag: RunTagRandom() in the program.
TCacheChange ChangeThumbCacheRoot(const std::filesystem::path& current, const std::filesystem::path& chosen,
                                  std::string_view tag);

}  // namespace kelvra
