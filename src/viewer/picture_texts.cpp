/*
 * Builds the texts the viewer shows about the current picture: load time, size, page, caption and
 * the information box. Each function stands alone except PictureInfoText. PictureInfoText reads
 * the file's modification time with stat, its size through std::filesystem and its CRC through
 * FileCrcText, so it touches the disk and throws when the file cannot be read.
 */
#include "viewer/picture_texts.h"

#include <zlib.h>

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "platform/app_info.h"

namespace kelvra {

namespace fs = std::filesystem;

std::string LoadedText(int64_t ms) {
  // Example: 1250 ms becomes 1150 and shows "Loaded 1.1s"; 150 ms is left as it is and shows
  // "Loaded 0.1s"; a negative time shows "Loaded 0.0s".
  if (ms > 200) ms -= 100;
  if (ms < 0) ms = 0;
  return "Loaded " + std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + "s";
}

std::string SizeText(int32_t width, int32_t height, int depth) {
  return std::to_string(width) + "x" + std::to_string(height) + "(" + std::to_string(depth) + ")";
}

std::string ReducedSizeText(int32_t fileWidth, int32_t fileHeight, int depth, int32_t factor) {
  return SizeText(fileWidth, fileHeight, depth) + " [1:" + std::to_string(factor) + "]";
}

std::string PageText(int32_t page, int32_t count) {
  return "Page " + std::to_string(page + 1) + " of " + std::to_string(count);
}

std::string CaptionText(const std::string& file) {
  return fs::path(file).filename().string() + " - " + kCaption;
}

std::string FileCrcText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + file.string());
  // zlib inverts at both ends; undoing the final inversion leaves the register.
  uLong crc = crc32(0L, Z_NULL, 0);
  std::vector<char> block(2048);
  // The last short read sets eof, but gcount still holds the bytes it got, so they are hashed
  // before the loop ends.
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const auto got = in.gcount();
    if (got > 0) crc = crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(got));
  }
  // Only bad() counts as a failure, because reaching the end of the file also sets the fail bit.
  if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
  char text[9];
  // The mask keeps the text to 8 digits where unsigned long is wider than 32 bits.
  std::snprintf(text, sizeof text, "%08lX", static_cast<unsigned long>(~crc & 0xFFFFFFFFul));
  return text;
}

std::string PictureInfoText(const TPictureInfo& info) {
  std::string t = info.SizeText + "\n";
  if (!info.Jpeg) {
    t += "Name: " + info.File.filename().string() + "\n";
    t += "Path: " + info.File.parent_path().string() + "\n";
  }
  std::error_code ec;
  struct stat st {};
  // A failed stat or file_size only leaves out the Date or Size line, while an unreadable file
  // makes FileCrcText throw.
  if (::stat(info.File.c_str(), &st) == 0) {
    std::tm local{};
    localtime_r(&st.st_mtime, &local);
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S", &local);
    t += std::string("Date: ") + date + "\n";
  }
  const auto size = fs::file_size(info.File, ec);
  if (!ec) t += "Size: " + std::to_string(size) + " bytes\n";
  t += "CRC: " + FileCrcText(info.File) + "\n";
  if (info.Pages > 1) t += "Pages: " + std::to_string(info.Pages) + "\n";
  t += "Uses: " + std::to_string(info.UsesBytes) + " bytes\n";
  t += "Video: " + std::to_string(info.ScreenDepth) + " bpp";
  return t;
}

}  // namespace kelvra
