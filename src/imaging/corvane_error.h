// The picture library's exception and the texts it reports.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvra {

class ECorvaneError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Message texts; %s and %d are filled by FormatCorvaneMessage.
inline constexpr std::string_view kInvalidImageFormat = "Invalid image format";
inline constexpr std::string_view kCreateDibSectionFailed = "CreateDibSection failed";
inline constexpr std::string_view kDimensionsNeedNewImage = "Dimensions must be changed with NewImage";
inline constexpr std::string_view kImportNewBitmapFailed = "ImportNewBitmap failed";
inline constexpr std::string_view kGetDibFailed = "GetDIB failed";
inline constexpr std::string_view kUnsupportedCompression = "Unsupported compression";
inline constexpr std::string_view kUnsupportedBitCount = "Unsupported bit count";
inline constexpr std::string_view kNoPalette = "The image does not have a palette";
inline constexpr std::string_view kUnknownClipboardFormat = "Unknown clipboard format, %d";
inline constexpr std::string_view kCreateBitmapFailed = "CopyBitmap: CreateBitmap failed";
inline constexpr std::string_view kCannotAssign = "Cannot assign a %s to a %s";
inline constexpr std::string_view kNoMultipleImages = "The %s format does not support multiple images";
inline constexpr std::string_view kInvalidBitmap = "Invalid bitmap";
inline constexpr std::string_view kMethodNotImplemented = "Method %s not implemented for %s class";

// Replaces each %s or %d of pattern, in order, by the next argument; "%%" gives "%".
std::string FormatCorvaneMessage(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace kelvra
