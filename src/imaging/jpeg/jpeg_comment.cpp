/*
 * Inserts a JPEG comment segment (marker FF FE) right after the first segment that follows SOI and
 * copies the rest unchanged. The comment text stops at its first NUL, and text longer than
 * kMaxSplicedComment is replaced whole by kLongCommentText. A stream that does not open with SOI
 * and a segment that fits gives nullopt.
 */
#include "imaging/jpeg/jpeg_comment.h"

namespace kelvra {

const std::string_view kLongCommentText = "Encoded with Zo Ridevad - https://www.kelvra.org/";

std::string SplicedCommentText(std::string_view comment) {
  const size_t zero = comment.find('\0');
  if (zero != std::string_view::npos) comment = comment.substr(0, zero);
  if (comment.size() > kMaxSplicedComment) return std::string(kLongCommentText);
  return std::string(comment);
}

std::optional<std::vector<uint8_t>> SpliceJpegComment(std::span<const uint8_t> stream, std::string_view comment) {
  // SOI, then a marker whose length field (bytes 4-5) covers at least itself.
  if (stream.size() < 6 || stream[0] != 0xFF || stream[1] != 0xD8 || stream[2] != 0xFF) return std::nullopt;
  // The length counts its own two bytes but not the marker, so with SOI the first segment ends at
  // length + 4: a length of 16 ends at byte 20.
  const size_t length = (static_cast<size_t>(stream[4]) << 8) | stream[5];
  if (length < 2 || length + 4 > stream.size()) return std::nullopt;

  const std::string text = SplicedCommentText(comment);
  // The comment's length field also counts itself: 10 characters give 12.
  const size_t segment = text.size() + 2;
  std::vector<uint8_t> out;
  out.reserve(stream.size() + segment + 2);
  out.insert(out.end(), stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(length + 4));
  out.push_back(0xFF);
  out.push_back(0xFE);
  out.push_back(static_cast<uint8_t>(segment >> 8));
  out.push_back(static_cast<uint8_t>(segment & 0xFF));
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), stream.begin() + static_cast<std::ptrdiff_t>(length + 4), stream.end());
  return out;
}

}  // namespace kelvra
