// The comment splice: a COM segment put right after the first segment (APP0) of an
// encoded JPEG stream.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra {

// Longest comment written as it is; longer ones are replaced by kLongCommentText.
inline constexpr size_t kMaxSplicedComment = 32000;
extern const std::string_view kLongCommentText;

// The text that goes into the segment: up to the first zero byte, or the fixed text.
std::string SplicedCommentText(std::string_view comment);

// The stream with FF FE, the 16-bit big-endian length (text + 2) and the text inserted
// after the first segment; nothing when the stream does not start with SOI and a
// complete first segment.
std::optional<std::vector<uint8_t>> SpliceJpegComment(std::span<const uint8_t> stream, std::string_view comment);

}  // namespace kelvra
