/*
 * Builds the names, key texts and file format of the thumbnail disk cache, and runs the commands
 * that act on its files. PrepareFolder must run before FileKey, ThumbPathFor or GetItemThumbPath,
 * since they read the volume id, the folder path within the volume and the folder cache it sets. A
 * file key's CRC and length give the ".rec" name inside the folder cache, while records without a
 * thumbnail of their own share an extension icon file in the root. Every cache file is a fixed 168
 * x 126 24-bit BMP, followed by a serialized record except for the special pictures, and readers
 * check its size and header before using it.
 */
#include "explorer/thumb_cache.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "explorer/thumb_maker.h"
#include "platform/atomic_file.h"
#include "platform/hex_text.h"
#include "platform/le_bytes.h"
#include "platform/numeric.h"
#include "platform/volume_id.h"

namespace fs = std::filesystem;

namespace kelvra {

namespace {

constexpr size_t kBmpHeaderSize = 54;
// With no row padding the pixel data is 504 x 126 = 63504 bytes, and 54 header bytes bring it to
// kThumbBmpSize, 63558.
constexpr size_t kThumbRowBytes = kThumbWidth * 3;  // 504, already a multiple of 4

// Folds byte by byte, passing each char to std::toupper as unsigned char so that bytes above 127
// never reach it as negative values.
std::string Upper(std::string_view text) {
  std::string s(text);
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// Folder caches and special pictures have this shape. Either letter case passes, so "0000000a"
// also matches.
bool IsHex8(const std::string& name) {
  return name.size() == 8 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
}

// The extension icon files are named by an upper-case extension without its dot.
bool IsExtensionIconName(const std::string& name) {
  // Names of 8 hex digits are refused here so that folder caches and special pictures are never
  // taken for icon files. Dots and lower-case letters are refused too, so no ".rec" file
  // qualifies.
  if (name.empty() || name.size() > 11 || IsHex8(name)) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
  });
}

// Checks exactly the fields EncodeThumbBmp writes: pixel offset 54, a 40-byte info header, width
// 168, a positive height 126 (bottom-up rows), one plane, 24 bits and compression 0. The file size
// field and the image size field are not compared.
bool HeaderIsThumb(std::span<const uint8_t> b) {
  if (b.size() < kBmpHeaderSize) return false;
  return b[0] == 'B' && b[1] == 'M' && GetU32(b, 10) == kBmpHeaderSize && GetU32(b, 14) == 40 &&
         GetI32(b, 18) == kThumbWidth && GetI32(b, 22) == kThumbHeight && GetU16(b, 26) == 1 &&
         GetU16(b, 28) == 24 && GetU32(b, 30) == 0;
}

// Returns at most count bytes, and fewer when the file is shorter. It returns empty when the size
// cannot be read or the file cannot be opened. fileSize is set even on those failures, so callers
// must compare it themselves.
std::vector<uint8_t> ReadPrefix(const fs::path& path, size_t count, uint64_t& fileSize) {
  std::error_code ec;
  fileSize = fs::file_size(path, ec);
  if (ec) return {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<uint8_t> b(count);
  in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(count));
  b.resize(static_cast<size_t>(in.gcount()));
  return b;
}

}  // namespace

// Doubles a small picture until one side reaches the box, then scales the longer side to the box.
// For example, 100 x 50 in 168 x 126 doubles once to 200 x 100, which gives 168 x MulDiv(100, 168,
// 200) = 168 x 84, and 50 x 100 becomes 100 x 200, which gives 63 x 126.
TFitSize FitToBox(int32_t w, int32_t h, int32_t boxW, int32_t boxH) {
  if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0) return {};
  int64_t ww = w, hh = h;
  while (ww < boxW && hh < boxH) ww *= 2, hh *= 2;
  // Pictures above 2^31 in a side are not met here: sizes come from 16-bit fields or
  // checked headers, but keep MulDiv's operands in range anyway.
  while (ww > INT32_MAX / 2 || hh > INT32_MAX / 2) ww /= 2, hh /= 2;
  const auto a = static_cast<int32_t>(ww), b = static_cast<int32_t>(hh);
  TFitSize f;
  // A square picture takes the else branch: 100 x 100 in 168 x 126 gives 126 x 126.
  if (b < a) {
    f.Width = boxW;
    f.Height = MulDiv(b, boxW, a);
  } else {
    f.Height = boxH;
    f.Width = MulDiv(a, boxH, b);
  }
  // These two clamps catch a side that still overflows after the first scaling. For example, 168 x
  // 150 first gives 168 x 150, then the height clamps to 126 and the width drops to about 141.
  if (f.Width > boxW) {
    f.Height = MulDiv(f.Height, boxW, f.Width);
    f.Width = boxW;
  }
  if (f.Height > boxH) {
    f.Width = MulDiv(f.Width, boxH, f.Height);
    f.Height = boxH;
  }
  return f;
}

uint32_t KeyCrc(std::string_view text) {
  // zlib inverts at both ends; undoing the final inversion leaves the register.
  uLong crc = crc32(0L, Z_NULL, 0);
  crc = crc32(crc, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
  return static_cast<uint32_t>(crc) ^ 0xFFFFFFFFu;
}

std::string CacheFileName(std::string_view keyText) {
  static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  // Only the low 15 bits of the length are kept. A 100-character key gives the digits 0, 3 and 4
  // (100 = 3 x 32 + 4), so every name is 8 + 3 + 4 = 15 characters long.
  const size_t n = keyText.size() & 0x7FFF;  // three base-32 digits
  std::string name = IntToHex(KeyCrc(keyText), 8);
  name += kDigits[(n >> 10) & 31];
  name += kDigits[(n >> 5) & 31];
  name += kDigits[n & 31];
  return name + ".rec";
}

std::string FolderCacheName(std::string_view folderKeyText) { return IntToHex(KeyCrc(folderKeyText), 8); }

// Upper-casing and the added slash make "/photos" and "/PHOTOS/" give the same key, and so the
// same folder cache.
std::string FolderKeyText(std::string_view volumeId, std::string_view folderInVolume) {
  std::string folder = Upper(folderInVolume);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return std::string(volumeId) + "\r\n" + folder + "\r\n";
}

// Size and modification time are part of the key, so a changed file gets a new cache name rather
// than reusing the old thumbnail.
std::string FileKeyText(std::string_view volumeId, std::string_view pathInVolume, const TFileRecord& record) {
  std::string t(volumeId);
  t += "\r\n";
  t += Upper(pathInVolume);
  t += "\r\n" + std::to_string(record.SizeLow) + "\r\n" + std::to_string(record.FileDate) + "\r\n" +
       std::to_string(record.FileTimeMs) + "\r\n";
  return t;
}

bool HasOwnThumb(const TFileRecord& record) {
  const std::string ext = TypeExtension(record.FileName());
  return InTypeList(ext, kListPictureTypes) || InTypeList(ext, kListSystemIconTypes);
}

// Each environment variable is used only when it starts with '/'. An empty or relative value moves
// on to the next choice.
fs::path ResolveCacheRoot(const std::string& cachePathSetting) {
  std::error_code ec;
  if (!cachePathSetting.empty() && fs::is_directory(cachePathSetting, ec)) return fs::path(cachePathSetting);
  auto absoluteEnv = [](const char* name) -> std::optional<fs::path> {
    const char* v = std::getenv(name);
    if (v && *v == '/') return fs::path(v);
    return std::nullopt;
  };
  if (auto home = absoluteEnv("KELVRA_HOME")) return *home / "thumbs";
  if (auto cache = absoluteEnv("XDG_CACHE_HOME")) return *cache / "kelvra" / "thumbs";
  if (auto home = absoluteEnv("HOME")) return *home / ".cache" / "kelvra" / "thumbs";
  return fs::temp_directory_path(ec) / "kelvra-thumbs";
}

// ---- Cache files -----------------------------------------------------------------

std::vector<uint8_t> EncodeThumbBmp(const TBitmap& thumb) {
  if (thumb.Width() != kThumbWidth || thumb.Height() != kThumbHeight)
    throw EInvalidGraphic("Thumbnail of the wrong size");
  TBitmap converted;
  // converted stays in scope to the end of the function, so src stays valid whichever bitmap
  // In24Bits returns.
  const TBitmap* src = &In24Bits(thumb, converted);
  // The buffer starts zero-filled, so the reserved bytes, compression, resolution and palette
  // counts stay 0. HeaderIsThumb requires compression 0.
  std::vector<uint8_t> b(kThumbBmpSize);
  std::span<uint8_t> s(b);
  b[0] = 'B', b[1] = 'M';
  PutU32(s, 2, kThumbBmpSize);
  PutU32(s, 10, kBmpHeaderSize);
  PutU32(s, 14, 40);
  PutI32(s, 18, kThumbWidth);
  PutI32(s, 22, kThumbHeight);
  PutU16(s, 26, 1);
  PutU16(s, 28, 24);
  // The image size field holds 504 x 126 = 63504.
  PutU32(s, 34, static_cast<uint32_t>(kThumbRowBytes * kThumbHeight));
  for (int y = 0; y < kThumbHeight; ++y) {
    // Rows are stored bottom-up, so file row y takes bitmap row 125 - y. DecodeThumbFile reverses
    // this.
    const uint8_t* row = src->ScanLine(kThumbHeight - 1 - y);
    std::copy(row, row + kThumbRowBytes, b.begin() + kBmpHeaderSize + y * kThumbRowBytes);
  }
  return b;
}

std::vector<uint8_t> EncodeThumbFile(const TFileRecord& record, const TBitmap& thumb) {
  std::vector<uint8_t> b = EncodeThumbBmp(thumb);
  const auto trailer = record.Serialize();
  b.insert(b.end(), trailer.begin(), trailer.end());
  return b;
}

bool DecodeThumbFile(std::span<const uint8_t> bytes, TFileRecord& record, TBitmap& thumb) {
  // The exact size is checked first, so the fixed offsets below are in range. record and thumb are
  // assigned only at the end, after every check has passed.
  if (bytes.size() != kThumbFileSize || !HeaderIsThumb(bytes)) return false;
  auto r = TFileRecord::Deserialize(bytes.subspan(kThumbBmpSize));
  if (!r) return false;
  TBitmap t;
  t.SetSize(kThumbWidth, kThumbHeight);
  for (int y = 0; y < kThumbHeight; ++y) {
    const uint8_t* row = bytes.data() + kBmpHeaderSize + y * kThumbRowBytes;
    std::copy(row, row + kThumbRowBytes, t.ScanLine(kThumbHeight - 1 - y));
  }
  record = *r;
  thumb = std::move(t);
  return true;
}

bool LoadThumbFile(TFileRecord& record, TBitmap& thumb, const fs::path& path) noexcept {
  try {
    uint64_t size = 0;
    // One byte more than expected is requested, so a file that grew after file_size was read
    // arrives too long and fails DecodeThumbFile's size check.
    auto bytes = ReadPrefix(path, kThumbFileSize + 1, size);
    if (size != kThumbFileSize) return false;
    return DecodeThumbFile(bytes, record, thumb);
  } catch (...) {
    return false;
  }
}

bool SaveThumbFile(const TFileRecord& record, const TBitmap& thumb, const fs::path& path) noexcept {
  try {
    // Any exception, including EInvalidGraphic for a bitmap of the wrong size or a failed write,
    // becomes false.
    WriteFileAtomically(path, EncodeThumbFile(record, thumb));
    return true;
  } catch (...) {
    return false;
  }
}

bool ReadThumbTrailer(const fs::path& path, TFileRecord& record) noexcept {
  try {
    // One open: the header to check, then the trailer.
    std::error_code ec;
    if (fs::file_size(path, ec) != kThumbFileSize || ec) return false;
    std::ifstream in(path, std::ios::binary);
    std::array<uint8_t, kBmpHeaderSize> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size()) || !HeaderIsThumb(head)) return false;
    // Skips the 63504 pixel bytes and reads the TFileRecord::kSize trailer bytes that start at
    // offset 63558.
    in.seekg(static_cast<std::streamoff>(kThumbBmpSize));
    std::array<uint8_t, TFileRecord::kSize> t{};
    in.read(reinterpret_cast<char*>(t.data()), t.size());
    if (in.gcount() != static_cast<std::streamsize>(t.size())) return false;
    auto r = TFileRecord::Deserialize(t);
    if (!r) return false;
    record = *r;
    return true;
  } catch (...) {
    return false;
  }
}

// ---- TThumbCache -------------------------------------------------------------------

TThumbCache::TThumbCache(fs::path root) : root_(std::move(root)) {
  std::error_code ec;
  // Errors are ignored here. PrepareFolder creates the folders again and throws if the folder
  // cache is still missing.
  fs::create_directories(root_, ec);
}

void TThumbCache::PrepareFolder(const std::string& folder) {
  const TVolumeId v = TVolumeIds().Query(folder);
  std::error_code ec;
  // Resolves links and dot segments where the path exists, so different spellings of one folder
  // map to one key. If this fails, the folder is used as given.
  const fs::path resolved = fs::weakly_canonical(folder, ec);
  PrepareFolder(folder, v.Id, PathInVolume(ec ? folder : resolved.string(), v.MountPoint));
}

void TThumbCache::PrepareFolder(const std::string& folder, std::string volumeId, std::string folderInVolume) {
  // The trailing slashes let FileKey append a file name directly to folderInVolume_.
  folder_ = WithSlash(folder);
  volumeId_ = std::move(volumeId);
  folderInVolume_ = WithSlash(std::move(folderInVolume));
  folderCache_ = root_ / FolderCacheName(FolderKeyText(volumeId_, folderInVolume_));
  std::error_code ec;
  fs::create_directories(folderCache_, ec);
  // create_directories' error code is ignored. Only whether the folder now exists decides whether
  // to throw.
  if (!fs::is_directory(folderCache_))
    throw std::runtime_error("Cannot create the thumbnail folder " + folderCache_.string());
  // The blank thumbnail is written once per root, and a failed save is ignored. ClearThumbCache
  // removes "_.rec" without its size check.
  const fs::path blank = root_ / "_.rec";
  if (!fs::exists(blank, ec)) {
    TBitmap white;
    BlankThumb(white);
    SaveThumbFile(TFileRecord{}, white, blank);
  }
}

std::string TThumbCache::FileKey(const TFileRecord& record) const {
  return FileKeyText(volumeId_, folderInVolume_ + record.FileName(), record);
}

fs::path TThumbCache::ThumbPathFor(const TFileRecord& record) const {
  // Such a record shares root/EXT with every other file of its extension.
  if (!HasOwnThumb(record)) return ExtensionIconPath(TypeExtension(record.FileName()));
  return folderCache_ / CacheFileName(FileKey(record));
}

fs::path TThumbCache::GetItemThumbPath(const TFileRecord& record) const {
  if (!record.CacheName.Empty()) {
    const std::string name(record.CacheName.View());
    // A name from a record is only a name: nothing that climbs out of the folder cache.
    if (name.find('/') == std::string::npos && name != "." && name != "..") {
      std::error_code ec;
      fs::path p = folderCache_ / name;
      if (fs::is_regular_file(p, ec)) return p;
    }
  }
  return ThumbPathFor(record);
}

// For example, k = 3 gives root/00000003, the names ClearThumbCache accepts for values 1 to 4 at
// kThumbBmpSize bytes.
fs::path TThumbCache::SpecialPicturePath(int k) const { return root_ / IntToHex(static_cast<uint32_t>(k), 8); }

fs::path TThumbCache::ExtensionIconPath(std::string_view extension) const {
  // For example, ".txt" gives TXT and "a/b" gives A_B. ".." becomes "." after the dot is stripped,
  // and like an empty extension it gives _NOEXT. Separators are replaced so the name stays one
  // component under root.
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string name = Upper(extension);
  for (char& c : name)
    if (c == '/' || c == '\\') c = '_';
  if (name.empty() || name == "." || name == "..") name = "_NOEXT";
  return root_ / name;
}

bool TThumbCache::WriteSpecialPicture(int k, const TBitmap& icon) const {
  try {
    TBitmap thumb;
    MakeIconThumb(icon, thumb);
    // Special pictures are plain BMPs without a trailer, so ReadThumbTrailer rejects them because
    // of their size.
    WriteFileAtomically(SpecialPicturePath(k), EncodeThumbBmp(thumb));
    return true;
  } catch (...) {
    return false;
  }
}

// ---- Commands ----------------------------------------------------------------------

size_t RedoThumbs(const TThumbCache& cache, TListing& listing, std::span<const size_t> positions) {
  // all must outlive the loop, because positions then views it.
  std::vector<size_t> all;
  if (positions.empty()) {
    all.resize(listing.Count());
    for (size_t i = 0; i < all.size(); ++i) all[i] = i;
    positions = all;
  }
  size_t removed = 0;
  for (size_t p : positions) {
    if (p >= listing.Count()) continue;
    TFileRecord& r = listing.At(p);
    if (r.State == rsFolder || r.State == rsDrive) continue;
    std::error_code ec;
    // Both the record's CacheName file and the computed path are removed. When they are the same
    // file, the second remove returns false, so it is not counted twice. For a record without its
    // own thumbnail, this deletes its extension's shared icon file.
    if (fs::remove(cache.GetItemThumbPath(r), ec)) ++removed;
    if (fs::remove(cache.ThumbPathFor(r), ec)) ++removed;
    // Clearing ThreadMark also removes a declined mark, so the thumbnail engine treats the record
    // as pending again and can hand a JPEG back to its workers.
    r.State = rsFile;
    r.ThreadMark = 0;
  }
  return removed;
}

size_t ClearThumbCache(const fs::path& root) {
  size_t removed = 0;
  std::error_code ec;
  // A missing or unreadable root leaves the loop empty, and 0 is returned.
  for (const auto& e : fs::directory_iterator(root, ec)) {
    const std::string name = e.path().filename().string();
    std::error_code ec2;
    // Links are excluded so that the target of a link is never emptied or deleted.
    const bool dir = e.is_directory(ec2) && !e.is_symlink(ec2);
    const bool file = e.is_regular_file(ec2) && !e.is_symlink(ec2);
    if (dir && IsHex8(name)) {
      // A folder cache holds only ".rec" files; anything else makes it the user's.
      bool ours = true;
      // The first pass only checks the folder. Nothing is deleted unless every entry is a plain
      // ".rec" file and the listing gave no error.
      for (const auto& f : fs::directory_iterator(e.path(), ec2))
        if (!f.is_regular_file(ec2) || f.is_symlink(ec2) || f.path().extension() != ".rec") ours = false;
      if (ours && !ec2) {
        for (const auto& f : fs::directory_iterator(e.path(), ec2))
          if (fs::remove(f.path(), ec2)) ++removed;
        // The folder itself counts as one removed entry.
        if (fs::remove(e.path(), ec2)) ++removed;
      }
      continue;
    }
    if (!file) continue;
    const uint64_t size = e.file_size(ec2);
    bool ours = false;
    // Three kinds qualify by name and size: any ".rec" file, a special picture 00000001 to
    // 00000004 of plain BMP size, and an extension icon file of full cache-file size.
    if (e.path().extension() == ".rec")
      ours = true;
    else if (IsHex8(name) && std::strtoul(name.c_str(), nullptr, 16) >= 1 && std::strtoul(name.c_str(), nullptr, 16) <= 4)
      ours = size == kThumbBmpSize;
    else if (IsExtensionIconName(name))
      ours = size == kThumbFileSize;
    if (ours) {
      // Only files that are thumbnails: a BMP header of the cache's own shape.
      uint64_t got = 0;
      auto head = ReadPrefix(e.path(), kBmpHeaderSize, got);
      // A ".rec" file other than "_.rec" must also be exactly 63998 bytes. A file shorter than the
      // header fails HeaderIsThumb.
      if (e.path().extension() == ".rec" && name != "_.rec" && got != kThumbFileSize) ours = false;
      if (!HeaderIsThumb(head)) ours = false;
    }
    if (ours && fs::remove(e.path(), ec2)) ++removed;
  }
  return removed;
}

TCacheInfo ThumbCacheInfo(const fs::path& root) {
  TCacheInfo info;
  info.Root = root.string();
  std::error_code ec;
  // Counts every regular file under root, including files the cache did not write. The walk stops
  // at the first iteration error and skips folders it may not read.
  for (auto it = fs::recursive_directory_iterator(root, fs::directory_options::skip_permission_denied, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::error_code ec2;
    if (it->is_regular_file(ec2)) {
      ++info.Files;
      info.Bytes += it->file_size(ec2);
    }
  }
  return info;
}

TCacheChange ChangeThumbCacheRoot(const fs::path& current, const fs::path& chosen, std::string_view tag) {
  TCacheChange c;
  // Starting from current means that a failure reports the old root.
  c.Root = current;
  std::error_code ec;
  bool written = false;
  if (fs::is_directory(chosen, ec)) {
    // For example, tag "ab" gives "!!!ab~_~ab.tst".
    const fs::path test = chosen / ("!!!" + std::string(tag) + "~_~" + std::string(tag) + ".tst");
    try {
      TBitmap white;
      BlankThumb(white);
      // The test uses the same WriteFileAtomically that cache files go through, so it tries the
      // same kind of write the cache will make.
      WriteFileAtomically(test, EncodeThumbBmp(white));
      written = true;
    } catch (...) {
    }
    // The test file is removed whether or not the write succeeded, and removal errors are ignored.
    fs::remove(test, ec);
  }
  if (!written) {
    c.Message = std::string(kCacheChangeFailed);
    return c;
  }
  c.Changed = true;
  c.Root = chosen;
  return c;
}

}  // namespace kelvra
