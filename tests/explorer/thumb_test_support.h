// Pictures and folders for the thumbnail tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/jpeg/jpeg_codec.h"

namespace kelvra::test {

// A 24-bit picture whose pixels vary, so scaled decodes differ from blank ones.
inline TBitmap PatternPicture(int32_t w, int32_t h) {
  TBitmap b;
  b.SetSize(w, h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = b.ScanLine(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x * 7 + y);
      p[1] = static_cast<uint8_t>(y * 5);
      p[2] = static_cast<uint8_t>((x ^ y) * 3);
    }
  return b;
}

inline std::vector<uint8_t> JpegBytes(int32_t w, int32_t h, bool grey = false, int setting = 10) {
  TJpegEncodeOptions o;
  o.Grayscale = grey;
  o.Setting = setting;
  return EncodeJpegBitmap(PatternPicture(w, h), o);
}

inline void WriteBytes(const std::filesystem::path& p, std::span<const uint8_t> bytes) {
  std::ofstream out(p, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Listings leave out files written in the last two seconds: date them an hour back.
inline void Age(const std::filesystem::path& p, int hours = 1) {
  std::filesystem::last_write_time(p, std::filesystem::file_time_type::clock::now() - std::chrono::hours(hours));
}

inline void WriteAged(const std::filesystem::path& p, std::span<const uint8_t> bytes) {
  WriteBytes(p, bytes);
  Age(p);
}

}  // namespace kelvra::test
