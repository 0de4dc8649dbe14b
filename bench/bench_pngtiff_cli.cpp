// bench_pngtiff_cli IN OP [OUT]: one PNG or TIFF operation as a whole process, so
// run-peers-pngtiff can set it beside ImageMagick. OP is decode-png or decode-tiff (IN
// decoded into a picture), or encode-png or encode-tiff (IN a BMP, written to OUT as a
// non-interlaced PNG at CompressionLevel 1, or as a ZLib TIFF).
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "imaging/imglib/imglib.h"
#include "imaging/png/png_graphic.h"
#include "imaging/tiff/tiff_graphic.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// Times encoding into memory and the write beside the target separately; prepare sets
// the writer's options once the picture is in place.
template <typename Graphic, typename Prepare>
void Encode(const kelvra::PixelStore& pixels, const char* out, Clock::time_point t0, Prepare prepare) {
  using namespace kelvra;
  TDibGraphic source;
  source.AdoptStore(PixelStore(pixels), dfTrueColor);
  Graphic graphic;
  graphic.Assign(&source);
  prepare(graphic);
  const auto t1 = Clock::now();
  TMemoryStream stream;
  graphic.SaveToStream(stream);
  const auto t2 = Clock::now();
  TFileStream file(out, TFileMode::fmCreate);
  file.WriteExact(stream.Bytes());
  file.Commit();
  std::fprintf(stderr, "  read %.1f ms  encode %.1f ms  write %.1f ms  (%zu bytes)\n", Ms(t0, t1), Ms(t1, t2),
               Ms(t2, Clock::now()), stream.Bytes().size());
}

}  // namespace

int main(int argc, char** argv) {
  using namespace kelvra;
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_pngtiff_cli IN decode-png|decode-tiff|encode-png|encode-tiff [OUT]\n");
    return 2;
  }
  const std::string op = argv[2];
  try {
    const auto t0 = Clock::now();
    if (op == "decode-png" || op == "decode-tiff") {
      std::unique_ptr<TDibGraphic> graphic;
      if (op == "decode-png")
        graphic = std::make_unique<TPngGraphic>();
      else
        graphic = std::make_unique<TTiffGraphic>();
      graphic->LoadFromFile(argv[1]);
      std::fprintf(stderr, "  %s %.1f ms (%dx%d)\n", op.c_str(), Ms(t0, Clock::now()), graphic->Width(),
                   graphic->Height());
      return 0;
    }
    if ((op == "encode-png" || op == "encode-tiff") && argc == 4) {
      ImgInit();
      ImgHandle h = ImgOpenSolo(argv[1], 0);
      if (!h || ImgPixels(h).BitsPerPixel != 24) return 1;
      if (op == "encode-png") {
        Encode<TPngGraphic>(ImgPixels(h), argv[3], t0, [](TPngGraphic& png) {
          png.Interlaced = false;
          png.CompressionLevel = 1;
        });
      } else {
        Encode<TTiffGraphic>(ImgPixels(h), argv[3], t0, [](TTiffGraphic& tiff) { tiff.SetCompression(tcZLib); });
      }
      return 0;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_pngtiff_cli: %s\n", e.what());
    return 1;
  }
  std::fprintf(stderr, "bench_pngtiff_cli: unknown operation %s\n", op.c_str());
  return 2;
}
