#include "imaging/jpeg/jpeg_text.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "platform/atomic_file.h"
#include "platform/text_decode.h"

namespace kelvra {
namespace {

constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kSoi = 0xD8;
constexpr uint8_t kEoi = 0xD9;
constexpr uint8_t kApp0 = 0xE0;
constexpr uint8_t kApp1 = 0xE1;
constexpr uint8_t kCom = 0xFE;
constexpr uint8_t kTem = 0x01;
constexpr size_t kMaxReadComment = 32766;

uint16_t BigEndian16(std::span<const uint8_t> f, size_t at) { return static_cast<uint16_t>(f[at] << 8 | f[at + 1]); }

// The position of the next FF at or after p, or f.size().
size_t NextMarkerByte(std::span<const uint8_t> f, size_t p) {
  if (p >= f.size()) return f.size();
  const void* hit = std::memchr(f.data() + p, kMarker, f.size() - p);
  return hit ? static_cast<size_t>(static_cast<const uint8_t*>(hit) - f.data()) : f.size();
}

// The length field of the segment whose marker is at p, checked: at least 2 and the
// whole segment inside the file.
size_t SegmentLength(std::span<const uint8_t> f, size_t p) {
  if (f.size() - p < 4) throw EJpegTextError();
  const size_t length = BigEndian16(f, p + 2);
  if (length < 2 || length > f.size() - p - 2) throw EJpegTextError();
  return length;
}

// How a scan ended: at the first "Exif" block, at a comment length that ends it, or
// at the end of the bytes (where more bytes of the same file could have said more).
enum class TScanEnd { Exif, Quiet, DataEnd };

// The byte scan shared by the texts and the date: comments before the first "Exif"
// block go to comments (nullptr: skipped), the block to onExif.
template <typename OnExif>
TScanEnd ScanTexts(std::span<const uint8_t> f, std::string* comments, bool* commentFound, OnExif&& onExif) {
  size_t p = NextMarkerByte(f, 0);
  while (p + 1 < f.size()) {
    const uint8_t code = f[p + 1];
    if (code == kApp1 && IsExifMarkerAt(f, p)) {
      onExif(ExifBlockAt(f, p));
      return TScanEnd::Exif;
    }
    if (code == kCom) {
      if (f.size() - p < 4) throw EJpegTextError();
      const size_t length = BigEndian16(f, p + 2);
      if (length < 2 || length > kMaxReadComment) return TScanEnd::Quiet;
      if (length - 2 > f.size() - p - 4) throw EJpegTextError();
      if (comments) {
        const std::string_view text(reinterpret_cast<const char*>(f.data() + p + 4), length - 2);
        for (const std::string& line : SplitTextLines(text)) *comments += line + "\r\n";
        *commentFound = true;
      }
      // The comment's own bytes are text, not markers.
      p = NextMarkerByte(f, p + 2 + length);
      continue;
    }
    p = NextMarkerByte(f, p + 1);
  }
  return TScanEnd::DataEnd;
}

TScanEnd ScanInto(std::span<const uint8_t> f, TJpegText& text) {
  return ScanTexts(f, &text.Comments, &text.CommentFound, [&](const TTiffBlock& block) {
    text.ExifFound = true;
    text.ExifLines = ExifLines(block);
  });
}

// Camera files end the scan at their EXIF block near the start; only files whose start
// does not settle the texts are read whole.
constexpr size_t kTextFirstRead = 64 * 1024;

}  // namespace

std::string TJpegText::MemoText() const {
  std::string text;
  for (const std::string& line : ExifLines) text += line + "\r\n";
  return text + Comments;
}

bool IsJpegTextFile(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return ext == ".JPG" || ext == ".JPEG";
}

TJpegText ScanJpegText(std::span<const uint8_t> file) {
  TJpegText text;
  ScanInto(file, text);
  return text;
}

std::optional<TJpegText> ReadJpegText(const std::filesystem::path& file) {
  if (!IsJpegTextFile(file)) return std::nullopt;
  const std::vector<uint8_t> start = ReadFileStart(file, kTextFirstRead);
  if (start.size() < kTextFirstRead) return ScanJpegText(start);
  // The start settles the texts when its scan ends before its end without a read past it.
  try {
    TJpegText text;
    if (ScanInto(start, text) != TScanEnd::DataEnd) return text;
  } catch (const EJpegTextError&) {
  }
  return ScanJpegText(ReadWholeFile(file));
}

namespace {

// The date when the bytes settle it: an "Exif" block found and walked without a read
// outside them. A longer start of the same file then gives the same answer.
std::optional<std::string> SettledExifDate(std::span<const uint8_t> file) {
  std::optional<std::string> date;
  try {
    ScanTexts(file, nullptr, nullptr, [&](const TTiffBlock& block) { date = ExifDate(block); });
  } catch (const EJpegTextError&) {
    return std::nullopt;
  }
  return date;
}

// Most EXIF blocks sit in the first few kilobytes; the rest of the start is read only
// when those do not settle the date.
constexpr size_t kExifDateFirstRead = 16 * 1024;

}  // namespace

std::string ExifDateText(std::span<const uint8_t> file) { return SettledExifDate(file).value_or(std::string()); }

std::string ReadExifDate(const std::filesystem::path& file) {
  if (!IsJpegTextFile(file)) return {};
  try {
    const std::vector<uint8_t> first = ReadFileStart(file, kExifDateFirstRead);
    if (first.size() < kExifDateFirstRead) return ExifDateText(first);
    if (auto date = SettledExifDate(first)) return *date;
    return ExifDateText(ReadFileStart(file, kExifDateBytes));
  } catch (const std::exception&) {
    return {};
  }
}

size_t JfifJunkLength(std::span<const uint8_t> f) {
  if (f.size() < 14 || f[6] == 'J' || (f[0] == kMarker && f[1] == kSoi)) return 0;
  for (size_t a = 7; a + 7 <= f.size(); ++a)
    if (std::memcmp(&f[a], "JFIF", 4) == 0) return a - 6;
  return 0;
}

void SkipToJfif(std::vector<uint8_t>& buffer) {
  const size_t junk = JfifJunkLength(buffer);
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(junk));
}

std::string CommentTextOfMemo(std::string_view memo) {
  std::string text;
  for (const std::string& line : SplitTextLines(memo)) text += line + "\r\n";
  return text;
}

std::vector<uint8_t> InsertJpegComment(std::span<const uint8_t> f, std::string_view text) {
  if (text.size() > kMaxAddedComment) throw std::length_error("comment too large");
  size_t at = 0;
  if (f.size() >= 4 && f[0] == kMarker && f[1] == kSoi && f[2] == kMarker && f[3] == kApp0) {
    at = 2 + 2 + SegmentLength(f, 2);
  } else {
    const uint8_t soi[] = {kMarker, kSoi};
    const auto hit = std::search(f.begin(), f.end(), std::begin(soi), std::end(soi));
    if (hit == f.end()) throw EJpegTextError();
    at = static_cast<size_t>(hit - f.begin()) + 2;
  }
  const size_t length = text.size() + 2;
  std::vector<uint8_t> out;
  out.reserve(f.size() + length + 2);
  out.insert(out.end(), f.begin(), f.begin() + static_cast<ptrdiff_t>(at));
  out.insert(out.end(), {kMarker, kCom, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), f.begin() + static_cast<ptrdiff_t>(at), f.end());
  return out;
}

std::vector<uint8_t> StripJpegText(std::span<const uint8_t> f, TStripMode mode) {
  std::vector<uint8_t> out;
  out.reserve(f.size());
  auto copy = [&](size_t from, size_t to) { out.insert(out.end(), f.begin() + from, f.begin() + to); };
  size_t p = 0;
  while (p < f.size()) {
    if (f[p] != kMarker) {
      const size_t next = NextMarkerByte(f, p);
      copy(p, next);
      p = next;
      continue;
    }
    if (p + 1 == f.size()) {
      copy(p, p + 1);
      break;
    }
    const uint8_t code = f[p + 1];
    if (code == kEoi) {
      copy(p, p + 2);
      break;
    }
    // SOI and TEM are markers without a length.
    if (code == kSoi || code == kTem) {
      copy(p, p + 2);
      p += 2;
      continue;
    }
    const bool app = code >= 0xE0 && code <= 0xEF;
    const bool kept = (code >= 0xC0 && code <= 0xCF) || (code >= 0xDA && code <= 0xDF) || code == 0xF0 ||
                      (app && mode == TStripMode::CommentsOnly);
    const bool removed = code == kCom || (app && mode == TStripMode::AllExtraInfo);
    if (!kept && !removed) {
      // Stuffed bytes, restart markers and fill bytes inside the data pass unchanged.
      copy(p, p + 1);
      ++p;
      continue;
    }
    const size_t end = p + 2 + SegmentLength(f, p);
    if (kept) copy(p, end);
    p = end;
  }
  return out;
}

}  // namespace kelvra
