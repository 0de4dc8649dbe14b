// bench_jpeg_cli IN OP [OUT]: one JPEG operation as a whole process, so run-peers-jpeg
// can set it beside djpeg and cjpeg. OP is decode1 or decode8 (IN a JPEG, decoded at
// 1/1 or 1/8 into a working bitmap) or encode48 (IN a BMP, encoded at setting 48 into OUT).
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "imaging/bitmap.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_image.h"
#include "platform/atomic_file.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvra;
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_jpeg_cli IN decode1|decode8|encode48 [OUT]\n");
    return 2;
  }
  const std::string op = argv[2];
  try {
    const auto t0 = Clock::now();
    if (op == "decode1" || op == "decode8") {
      TJPEGImage jpeg;
      jpeg.OpenFile(argv[1]);
      jpeg.Scale = op == "decode8" ? 3 : 0;
      TBitmap bitmap;
      const auto t1 = Clock::now();
      if (!jpeg.DecodeToBitmap(bitmap)) return 1;
      std::fprintf(stderr, "  read %.1f ms  %s %.1f ms (%dx%d)\n", Ms(t0, t1), op.c_str(), Ms(t1, Clock::now()),
                   bitmap.Width(), bitmap.Height());
      return 0;
    }
    if (op == "encode48" && argc == 4) {
      ImgInit();
      ImgHandle h = ImgOpenSolo(argv[1], 0);
      if (!h) return 1;
      TJPEGImage jpeg;
      PixelStore store = ImgPixels(h);
      jpeg.SourceBitmap().AdoptStore(std::move(store));
      const auto t1 = Clock::now();
      jpeg.EncodeBitmap(false, true, 0, 48, true);
      const auto t2 = Clock::now();
      WriteFileAtomically(argv[3], std::span<const uint8_t>(jpeg.Data()));
      std::fprintf(stderr, "  read %.1f ms  encode48 %.1f ms  write %.1f ms\n", Ms(t0, t1), Ms(t1, t2),
                   Ms(t2, Clock::now()));
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_jpeg_cli: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "bench_jpeg_cli: unknown operation %s\n", op.c_str());
  return 2;
}
