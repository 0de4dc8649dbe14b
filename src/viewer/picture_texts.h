// The texts the viewer shows about the current picture: status panels, caption and
// the picture information box.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace kelvra {

// "Loaded 1.2s": whole seconds and tenths; 100 ms come off a time above 200 ms.
std::string LoadedText(int64_t milliseconds);
// Status panel 2: "640x480(24)"; a reduced JPEG shows the file's size and " [1:4]".
std::string SizeText(int32_t width, int32_t height, int depth);
std::string ReducedSizeText(int32_t fileWidth, int32_t fileHeight, int depth, int32_t factor);
// "Page 2 of 3" for the 0-based page 1.
std::string PageText(int32_t page, int32_t count);
// "<file name> - Kelvra 8.9".
std::string CaptionText(const std::string& file);

// The CRC-32 register over the file (start 0xFFFFFFFF, reflected 0xEDB88320, no final
// inversion) as 8 upper-case hex digits. Throws std::runtime_error when unreadable.
std::string FileCrcText(const std::filesystem::path& file);

struct TPictureInfo {
  std::string SizeText;
  std::filesystem::path File;
  bool Jpeg = false;       // the JPEG text window shows name and path itself
  int32_t Pages = 1;
  uint64_t UsesBytes = 0;  // the working bitmap's bytes
  int ScreenDepth = 24;
};
// The information box text; reads the file's time, size and CRC.
std::string PictureInfoText(const TPictureInfo& info);

}  // namespace kelvra
