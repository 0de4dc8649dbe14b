/*
 * Converts TFileRecord to and from its fixed 440-byte layout, and supplies the small time, size
 * and extension helpers that listings use. Each string sits at a fixed offset as a length byte
 * followed by its characters, and integers are stored little-endian. Bytes not written stay zero
 * because the output array starts zeroed. PackLocalTime and UnpackDosDate convert between local
 * time and the DOS date-time bit layout. TypeExtension and InTypeList classify names against
 * dotted type lists.
 */
#include "explorer/file_record.h"

#include <cstdio>

#include "platform/le_bytes.h"

namespace kelvra {

namespace {

// Each string slot takes 1 + N bytes. Name covers 0..255, Spare 256+17 ends at 273, CacheName
// 273+25 ends at 298, ExtraExt 298+13 ends at 311, TypeText 311+25 ends at 336, and SortPrefix
// takes 336..337. JpegMark ends at 372, so bytes 372..439 stay zero.
constexpr size_t kNameAt = 0, kSpareAt = 256, kCacheNameAt = 273, kExtraExtAt = 298, kTypeTextAt = 311,
                 kSortPrefixAt = 336, kStateAt = 338, kIconAt = 340, kSizeHighAt = 344, kSizeLowAt = 348,
                 kFileDateAt = 352, kTimeMsAt = 356, kThreadMarkAt = 360, kReserved362At = 362, kWidthAt = 364,
                 kHeightAt = 366, kBitsAt = 368, kJpegMarkAt = 370;

// Only Length characters are written; the rest of the slot keeps whatever the zeroed buffer held.
template <size_t N>
void PutString(std::span<uint8_t> b, size_t at, const TShortString<N>& s) {
  b[at] = s.Length;
  for (size_t i = 0; i < s.Length; ++i) b[at + 1 + i] = static_cast<uint8_t>(s.Chars[i]);
}

// A length byte larger than N is rejected. Otherwise a length of 30 in the 24-byte CacheName slot
// would read into the next field and overrun Chars.
template <size_t N>
bool GetString(std::span<const uint8_t> b, size_t at, TShortString<N>& s) {
  if (b[at] > N) return false;
  s.Length = b[at];
  for (size_t i = 0; i < s.Length; ++i) s.Chars[i] = static_cast<char>(b[at + 1 + i]);
  return true;
}

}  // namespace

std::string TFileRecord::FileName() const {
  std::string s(Name.View());
  s += ExtraExt.View();
  return s;
}

std::array<uint8_t, TFileRecord::kSize> TFileRecord::Serialize() const {
  // The value-initialised array makes every gap and trailing byte zero.
  std::array<uint8_t, kSize> out{};
  std::span<uint8_t> b(out);
  PutString(b, kNameAt, Name);
  PutString(b, kSpareAt, Spare);
  PutString(b, kCacheNameAt, CacheName);
  PutString(b, kExtraExtAt, ExtraExt);
  PutString(b, kTypeTextAt, TypeText);
  PutString(b, kSortPrefixAt, SortPrefix);
  // Signed fields are stored as their 16-bit two's-complement bits: rsDrive (-1) is written as
  // 0xFFFF and read back as -1.
  PutU16(b, kStateAt, static_cast<uint16_t>(State));
  PutU16(b, kIconAt, static_cast<uint16_t>(IconIndex));
  PutU32(b, kSizeHighAt, SizeHigh);
  PutU32(b, kSizeLowAt, SizeLow);
  PutU32(b, kFileDateAt, FileDate);
  PutU32(b, kTimeMsAt, FileTimeMs);
  PutU16(b, kThreadMarkAt, static_cast<uint16_t>(ThreadMark));
  PutU16(b, kReserved362At, static_cast<uint16_t>(Reserved362));
  PutU16(b, kWidthAt, PicWidth);
  PutU16(b, kHeightAt, PicHeight);
  PutU16(b, kBitsAt, PicBits);
  PutU16(b, kJpegMarkAt, static_cast<uint16_t>(JpegMark));
  return out;
}

std::optional<TFileRecord> TFileRecord::Deserialize(std::span<const uint8_t> b) {
  // The length is checked first because GetString, GetU16 and GetU32 index into the span directly
  // at fixed offsets.
  if (b.size() != kSize) return std::nullopt;
  TFileRecord r;
  // A single bad string length rejects the whole record.
  if (!GetString(b, kNameAt, r.Name) || !GetString(b, kSpareAt, r.Spare) || !GetString(b, kCacheNameAt, r.CacheName) ||
      !GetString(b, kExtraExtAt, r.ExtraExt) || !GetString(b, kTypeTextAt, r.TypeText) ||
      !GetString(b, kSortPrefixAt, r.SortPrefix))
    return std::nullopt;
  r.State = static_cast<int16_t>(GetU16(b, kStateAt));
  r.IconIndex = static_cast<int16_t>(GetU16(b, kIconAt));
  r.SizeHigh = GetU32(b, kSizeHighAt);
  r.SizeLow = GetU32(b, kSizeLowAt);
  r.FileDate = GetU32(b, kFileDateAt);
  r.FileTimeMs = GetU32(b, kTimeMsAt);
  r.ThreadMark = static_cast<int16_t>(GetU16(b, kThreadMarkAt));
  r.Reserved362 = static_cast<int16_t>(GetU16(b, kReserved362At));
  r.PicWidth = GetU16(b, kWidthAt);
  r.PicHeight = GetU16(b, kHeightAt);
  r.PicBits = GetU16(b, kBitsAt);
  r.JpegMark = static_cast<int16_t>(GetU16(b, kJpegMarkAt));
  return r;
}

// If localtime_r fails, the result is all zeros. MsOfDay is set before the year check, so a year
// outside 1980..2099 still gets its time of day while DosDate stays 0.
TPackedTime PackLocalTime(std::time_t seconds, uint32_t milliseconds) {
  std::tm t{};
  if (localtime_r(&seconds, &t) == nullptr) return {};
  TPackedTime p;
  // For example, 13:05:07 with 250 ms gives (46800+300+7)*1000+250 = 47107250. Taking the
  // remainder by 1000 stops extra milliseconds from adding whole seconds.
  p.MsOfDay = static_cast<uint32_t>((t.tm_hour * 3600 + t.tm_min * 60 + t.tm_sec) * 1000) + milliseconds % 1000;
  const int year = t.tm_year + 1900;
  if (year < 1980 || year > 2099) return p;
  // Bits 0-4 hold seconds/2, 5-10 minutes, 11-15 the hour, 16-20 the day, 21-24 the month and
  // 25-31 the years since 1980. Odd seconds are lost: 07 packs as 3 and unpacks as 6.
  p.DosDate = static_cast<uint32_t>(t.tm_sec / 2) | static_cast<uint32_t>(t.tm_min) << 5 |
              static_cast<uint32_t>(t.tm_hour) << 11 | static_cast<uint32_t>(t.tm_mday) << 16 |
              static_cast<uint32_t>(t.tm_mon + 1) << 21 | static_cast<uint32_t>(year - 1980) << 25;
  return p;
}

// This reverses PackLocalTime. std::tm counts years from 1900 (hence +80) and months from 0.
// tm_isdst -1 leaves daylight saving to mktime. A DosDate of 0 unpacks to tm_mon -1 and tm_mday 0.
std::tm UnpackDosDate(uint32_t d) {
  std::tm t{};
  t.tm_sec = static_cast<int>(d & 0x1F) * 2;
  t.tm_min = static_cast<int>((d >> 5) & 0x3F);
  t.tm_hour = static_cast<int>((d >> 11) & 0x1F);
  t.tm_mday = static_cast<int>((d >> 16) & 0x1F);
  t.tm_mon = static_cast<int>((d >> 21) & 0x0F) - 1;
  t.tm_year = static_cast<int>(d >> 25) + 80;
  t.tm_isdst = -1;
  return t;
}

// 1023 gives "1023" with no unit. 1536 gives 1 and (512*10)/1024 = 5, so "1.5 KB". Exactly 4 GiB
// takes the floating branch: "4096.00 MB".
std::string FileSizeText(uint64_t size) {
  constexpr uint64_t kKiB = 1024, kMiB = kKiB * 1024, kFourGiB = kMiB * 4096;
  char text[64];
  if (size < kKiB) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(size));
  } else if (size < kMiB) {
    std::snprintf(text, sizeof text, "%llu.%llu KB", static_cast<unsigned long long>(size / kKiB),
                  static_cast<unsigned long long>(size % kKiB * 10 / kKiB));
  } else if (size < kFourGiB) {
    std::snprintf(text, sizeof text, "%llu.%llu MB", static_cast<unsigned long long>(size / kMiB),
                  static_cast<unsigned long long>(size % kMiB * 10 / kMiB));
  } else {
    std::snprintf(text, sizeof text, "%.2f MB", static_cast<double>(size) / static_cast<double>(kMiB));
  }
  return text;
}

// The last dot counts, e.g. "photo.jpg" gives ".JPG". A dot at position 0 (".profile") or a dot
// followed by a '/' ("a.b/c") gives no extension. Only ASCII letters are upper-cased.
std::string TypeExtension(std::string_view name) {
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.find('/', dot) != std::string_view::npos) return {};
  std::string ext(name.substr(dot));
  for (char& c : ext)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return ext;
}

bool InTypeList(std::string_view upperExt, std::string_view list) {
  // At least a dot and one character are needed.
  if (upperExt.size() < 2) return false;
  // Whole entries only: ".JP" must not match inside ".JPG".
  auto named = [&](std::string_view in) {
    for (size_t at = in.find(upperExt); at != std::string_view::npos; at = in.find(upperExt, at + 1)) {
      const size_t end = at + upperExt.size();
      // Because the extension begins with a dot, a match can only start at an entry; requiring the
      // end or a '.' after it rules out a longer entry.
      if (end == in.size() || in[end] == '.') return true;
    }
    return false;
  };
  // Extensions of up to two letters must pass the guard list first: ".AU" goes on to be checked,
  // ".JP" is refused. ".MP4" (4 characters) skips the guard.
  if (upperExt.size() <= 3 && !named(kListShortTypeGuard)) return false;
  return named(list);
}

std::string DimensionText(std::string_view upperExt, int width, int height, int bits) {
  std::string s(upperExt);
  s += ' ' + std::to_string(width) + 'x' + std::to_string(height) + '(' + std::to_string(bits) + ')';
  return s;
}

}  // namespace kelvra
