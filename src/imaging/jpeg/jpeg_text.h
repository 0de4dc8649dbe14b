// The texts a JPEG file carries beside its picture: the EXIF lines and comments the
// "JPEG Text" window lists, the EXIF date, and the two edits of a file's bytes (a
// comment added; comments, or all application segments and comments, stripped). The
// picture is never decoded. A structure that cannot be read as it claims throws
// EJpegTextError ("File has bad JPEG markers.").
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/jpeg/exif_tags.h"

namespace kelvra {

struct TJpegText {
  std::vector<std::string> ExifLines;
  std::string Comments;  // every comment's lines, each followed by CR LF
  bool ExifFound = false;
  bool CommentFound = false;

  bool Found() const { return ExifFound || CommentFound; }
  // What the window shows: the EXIF lines, each followed by CR LF, then the comments.
  std::string MemoText() const;
};

// Only ".jpg" and ".jpeg" files (any case) have texts to read.
bool IsJpegTextFile(const std::filesystem::path& file);

// Scans every position of the file: comments (FF FE) are collected until the first
// "Exif" APP1 block, whose fields end the scan. A comment length below 2 or above
// 32766 ends the scan quietly.
TJpegText ScanJpegText(std::span<const uint8_t> file);

// ScanJpegText of the whole file; nothing for other extensions. A file that cannot be
// read throws std::runtime_error.
std::optional<TJpegText> ReadJpegText(const std::filesystem::path& file);

// How much of a file the EXIF date is looked for in.
inline constexpr size_t kExifDateBytes = 128 * 1024;

// "Taken = " or "Edited = " and the date text of the first "Exif" block, or empty
// (also for any fault of the block).
std::string ExifDateText(std::span<const uint8_t> file);
// ExifDateText of the file's first kExifDateBytes; empty for other extensions and on
// any error.
std::string ReadExifDate(const std::filesystem::path& file);

// The junk in front of a JFIF header: the bytes to drop so the data begins 6 bytes
// before "JFIF". 0 for files that begin with FF D8 (camera files keep their SOI and
// EXIF), whose byte 6 is "J", that are shorter than 14 bytes or hold no "JFIF".
size_t JfifJunkLength(std::span<const uint8_t> file);
void SkipToJfif(std::vector<uint8_t>& buffer);

// The most bytes a comment the window adds may have.
inline constexpr size_t kMaxAddedComment = 32000;

// The window's text as it goes into the file: its lines, each followed by CR LF.
std::string CommentTextOfMemo(std::string_view memo);

// The file with a comment segment holding text: after the APP0 segment that follows
// SOI, or else right after the first FF D8. text has at most kMaxAddedComment bytes.
std::vector<uint8_t> InsertJpegComment(std::span<const uint8_t> file, std::string_view text);

enum class TStripMode { AllExtraInfo, CommentsOnly };

// The file without its comments (and, for AllExtraInfo, without APP0 to APP15) and
// without anything after the end-of-image marker. SOI, tables, frame and scan headers
// and the compressed data pass unchanged.
std::vector<uint8_t> StripJpegText(std::span<const uint8_t> file, TStripMode mode);

}  // namespace kelvra
