// bench_imglib_cli IN.bmp OP OUT.bmp: opens IN with ImgOpenSolo, runs OP
// (resize25, rotate90 or rotate7.5), writes OUT as a BMP and prints the
// milliseconds of each step, so run-peers can set them beside other tools.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "imaging/imglib/imglib.h"

namespace {

using Clock = std::chrono::steady_clock;

// Elapsed milliseconds from a to b, as a double so fractions survive.
double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Little-endian, lowest byte first: 0x12345678 is written as 78 56 34 12, matching the BMP
// headers' byte order.
void Put32(std::ofstream& out, uint32_t v) {
  const char b[4] = {char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
  out.write(b, 4);
}
void Put16(std::ofstream& out, uint16_t v) {
  const char b[2] = {char(v), char(v >> 8)};
  out.write(b, 2);
}

// The store already has the DIB row layout: header, palette, rows as they are.
bool WriteBmp(const kelvra::PixelStore& p, const char* path) {
  std::ofstream out(path, std::ios::binary);
  const uint32_t table = static_cast<uint32_t>(p.Palette.size()) * 4;
  const uint32_t offset = 14 + 40 + table;
  out.write("BM", 2);
  Put32(out, offset + static_cast<uint32_t>(p.Data.size()));
  // The two reserved 16-bit fields of the file header, written together as one zero.
  Put32(out, 0);
  Put32(out, offset);
  Put32(out, 40);
  Put32(out, static_cast<uint32_t>(p.Width));
  // A positive height, so readers take the rows as stored bottom-up.
  Put32(out, static_cast<uint32_t>(p.Height));
  Put16(out, 1);
  Put16(out, static_cast<uint16_t>(p.BitsPerPixel));
  // Compression 0 (BI_RGB) means the pixel bytes are uncompressed.
  Put32(out, 0);
  Put32(out, static_cast<uint32_t>(p.Data.size()));
  Put32(out, static_cast<uint32_t>(p.XPelsPerMeter));
  Put32(out, static_cast<uint32_t>(p.YPelsPerMeter));
  // Colours used equals the palette size; 0 for a store without a palette. The important-colours
  // count after it is 0.
  Put32(out, static_cast<uint32_t>(p.Palette.size()));
  Put32(out, 0);
  out.write(reinterpret_cast<const char*>(p.Palette.data()), table);
  out.write(reinterpret_cast<const char*>(p.Data.data()), static_cast<std::streamsize>(p.Data.size()));
  // The stream's state after all writes also reports a file that could not be opened.
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_imglib_cli IN.bmp resize25|rotate90|rotate7.5 OUT.bmp\n");
    return 2;
  }
  const std::string op = argv[2];
  // Timing starts before the open, so the open interval includes reading and decoding the file.
  const auto t0 = Clock::now();
  kelvra::ImgHandle in = kelvra::ImgOpenSolo(argv[1], 0);
  if (!in) {
    std::fprintf(stderr, "%s: %s\n", argv[1], kelvra::ImgGetStatusText().c_str());
    return 1;
  }
  const auto t1 = Clock::now();
  kelvra::ImgHandle out;
  const kelvra::PixelStore& p = kelvra::ImgPixels(in);
  if (op == "resize25")
    out = kelvra::ImgCopy(in, (p.Width + 2) / 4, (p.Height + 2) / 4, nullptr, kelvra::kImgCopySmooth);
  else if (op == "rotate90")
    out = kelvra::ImgRotate(in, 9000, 0x00FFFFFF);
  else if (op == "rotate7.5")
    out = kelvra::ImgRotate(in, 750, 0x00FFFFFF);
  else {
    std::fprintf(stderr, "unknown operation %s\n", op.c_str());
    return 2;
  }
  // A null handle means the operation failed; the status text carries the reason.
  if (!out) {
    std::fprintf(stderr, "%s: %s\n", op.c_str(), kelvra::ImgGetStatusText().c_str());
    return 1;
  }
  const auto t2 = Clock::now();
  if (!WriteBmp(kelvra::ImgPixels(out), argv[3])) {
    std::fprintf(stderr, "cannot write %s\n", argv[3]);
    return 1;
  }
  const auto t3 = Clock::now();
  // Three separate intervals (open, operation, write), so one slow stage shows on its own.
  std::printf("open %.1f ms  %s %.1f ms  write %.1f ms\n", Ms(t0, t1), op.c_str(), Ms(t1, t2), Ms(t2, t3));
  return 0;
}
