#include "explorer/thumb_cache.h"

#include <stdexcept>

namespace kelvra {

namespace {
[[noreturn]] void NotYet() { throw std::logic_error("not built yet"); }
}  // namespace

TFitSize FitToBox(int32_t, int32_t, int32_t, int32_t) { NotYet(); }
uint32_t KeyCrc(std::string_view) { NotYet(); }
std::string CacheFileName(std::string_view) { NotYet(); }
std::string FolderCacheName(std::string_view) { NotYet(); }
std::string FolderKeyText(std::string_view, std::string_view) { NotYet(); }
std::string FileKeyText(std::string_view, std::string_view, const TFileRecord&) { NotYet(); }
bool HasOwnThumb(const TFileRecord&) { NotYet(); }
std::filesystem::path ResolveCacheRoot(const std::string&) { NotYet(); }
std::vector<uint8_t> EncodeThumbFile(const TFileRecord&, const TBitmap&) { NotYet(); }
bool DecodeThumbFile(std::span<const uint8_t>, TFileRecord&, TBitmap&) { NotYet(); }
std::vector<uint8_t> EncodeThumbBmp(const TBitmap&) { NotYet(); }
bool LoadThumbFile(TFileRecord&, TBitmap&, const std::filesystem::path&) noexcept { return false; }
bool SaveThumbFile(const TFileRecord&, const TBitmap&, const std::filesystem::path&) noexcept { return false; }
bool ReadThumbTrailer(const std::filesystem::path&, TFileRecord&) noexcept { return false; }

TThumbCache::TThumbCache(std::filesystem::path root) : root_(std::move(root)) {}
void TThumbCache::PrepareFolder(const std::string&) { NotYet(); }
void TThumbCache::PrepareFolder(const std::string&, std::string, std::string) { NotYet(); }
std::string TThumbCache::FileKey(const TFileRecord&) const { NotYet(); }
std::filesystem::path TThumbCache::ThumbPathFor(const TFileRecord&) const { NotYet(); }
std::filesystem::path TThumbCache::GetItemThumbPath(const TFileRecord&) const { NotYet(); }
std::filesystem::path TThumbCache::SpecialPicturePath(int) const { NotYet(); }
std::filesystem::path TThumbCache::ExtensionIconPath(std::string_view) const { NotYet(); }
bool TThumbCache::WriteSpecialPicture(int, const TBitmap&) const { NotYet(); }

size_t RedoThumbs(const TThumbCache&, TListing&, std::span<const size_t>) { NotYet(); }
size_t ClearThumbCache(const std::filesystem::path&) { NotYet(); }
TCacheInfo ThumbCacheInfo(const std::filesystem::path&) { NotYet(); }
TCacheChange ChangeThumbCacheRoot(const std::filesystem::path&, const std::filesystem::path&, std::string_view) {
  NotYet();
}

}  // namespace kelvra
