// EXIF fields as the JPEG text window lists them: the TIFF structure inside an "Exif"
// APP1 segment, the two tag tables (first directory and EXIF sub-directory) and the
// text of a value. Only the first directory and its EXIF sub-directory are read.
//
// Every offset, count and length taken from the file is checked against the bytes;
// a read outside them throws EJpegTextError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

inline constexpr std::string_view kBadJpegMarkers = "File has bad JPEG markers.";

// A structure in the file that cannot be read as it claims; what() is kBadJpegMarkers.
class EJpegTextError : public std::runtime_error {
 public:
  EJpegTextError() : std::runtime_error(std::string(kBadJpegMarkers)) {}
};

// Longest ASCII value shown, in characters.
inline constexpr size_t kMaxExifAscii = 32761;

// Bytes of one unit of a TIFF field type: 1, 2, 4, or 8 for rationals, doubles and
// types no table names.
uint32_t ExifUnitSize(uint16_t type);

// Names of the shown tags; nullptr for a tag that gives no line.
const char* MainDirectoryTagName(uint16_t tag);
const char* ExifDirectoryTagName(uint16_t tag);

// The TIFF structure of an EXIF block: offsets count from Start inside Bytes (the
// whole file buffer).
struct TTiffBlock {
  std::span<const uint8_t> Bytes;
  size_t Start = 0;
  bool Little = false;

  // Numbers in the block's byte order at Start + offset; throw EJpegTextError when
  // they lie outside Bytes.
  uint16_t U16(uint64_t offset) const;
  uint32_t U32(uint64_t offset) const;
  // The bytes at Start + offset, checked.
  std::span<const uint8_t> At(uint64_t offset, uint64_t count) const;
};

struct TExifEntry {
  uint16_t Tag = 0;
  uint16_t Type = 0;
  uint32_t Count = 0;
  uint64_t Field = 0;  // offset of the 4-byte value field, from the TIFF start
};

// The value text of an entry (ASCII, the first rational, decimal, offset or hex).
std::string ExifValueText(const TTiffBlock& block, const TExifEntry& entry);

// Entries of 0x8769, 0x9101 and 0x927C, and values of type 7, never give a line.
bool ExifLineDropped(const TExifEntry& entry);

// The block whose "Exif" APP1 marker lies at position app1 of file (TIFF start
// app1 + 10); throws EJpegTextError when the header is outside the file.
TTiffBlock ExifBlockAt(std::span<const uint8_t> file, size_t app1);

// Whether the bytes at position p are FF E1 followed, after the length, by "Exif" and
// a zero byte.
bool IsExifMarkerAt(std::span<const uint8_t> file, size_t p);

enum class TExifDirectory { Main, Exif };

// Calls visit for every entry of the first directory and, at its first 0x8769 entry,
// for every entry of the EXIF sub-directory, in file order. visit returns false to
// stop the walk.
void WalkExifBlock(const TTiffBlock& block,
                   const std::function<bool(TExifDirectory directory, const TExifEntry& entry)>& visit);

// The lines the window shows for the block ("Name = value"), with the blank line and
// "Thumbnail detected" before a sub-directory compression entry.
std::vector<std::string> ExifLines(const TTiffBlock& block);

// "Taken = " with the EXIF sub-directory's DateTimeOriginal, else "Edited = " with the
// first directory's DateTime, else empty.
std::string ExifDate(const TTiffBlock& block);

}  // namespace kelvra
