// bench_resize_cli: the smooth resampling of ImgCopy on a photograph.
//   time FILE.ppm WIDTH HEIGHT RUNS OUT.ppm   best of RUNS of one ImgCopy to WIDTH x HEIGHT and
//                                             of the resample command (through twice the size
//                                             when reducing); prints "imgcopy ms" and
//                                             "command ms" and writes ImgCopy's picture
//   psnr SOURCE.ppm CANDIDATE.ppm KERNEL      PSNR (dB) of the candidate against a resize of
//                                             the source in doubles: "lanczos3" (widened by the
//                                             factor when reducing) or "box" (area averaging)
// Driven by run-peers-resize. PPM files are binary, 8 bits.
#include <algorithm>
#include <chrono>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/imglib/imglib.h"
#include "viewer/resize_commands.h"

namespace {

using namespace kelvra;

// The next number of a PPM header, past blanks and "#" comments (libvips writes one).
bool HeaderNumber(std::istream& in, int& value) {
  // Skips blanks and whole "#" lines before each number, so a comment may sit between any two
  // header fields; a "#" line is consumed up to and including its newline.
  for (int c = in.peek(); c != EOF; c = in.peek()) {
    if (c == '#') {
      std::string comment;
      std::getline(in, comment);
    } else if (std::isspace(c)) {
      in.get();
    } else {
      break;
    }
  }
  // Formatted extraction reads the digits; a non-number or the end of the file fails the stream,
  // and false comes back.
  return static_cast<bool>(in >> value);
}

// Reads the header field by field through HeaderNumber, so comments are accepted. Returns false on
// a magic other than "P6", a maximum other than 255, a non-positive size or a short row.
bool ReadPpm(const char* path, PixelStore& p) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  int width = 0, height = 0, maxValue = 0;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6' || !HeaderNumber(in, width) ||
      !HeaderNumber(in, height) || !HeaderNumber(in, maxValue) || maxValue != 255 || width <= 0 || height <= 0)
    return false;
  // Drops the single blank that ends the header; the pixel bytes begin right after it.
  in.get();
  p.Allocate(width, height, 24);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  for (int y = 0; y < height; ++y) {
    if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(row.size()))) return false;
    uint8_t* out = p.Row(y);
    // Swaps bytes 0 and 2 of each pixel, turning the file's RGB into the store's BGR order.
    for (int x = 0; x < width; ++x) out[3 * x] = row[3 * x + 2], out[3 * x + 1] = row[3 * x + 1], out[3 * x + 2] = row[3 * x];
  }
  return true;
}

bool WritePpm(const char* path, const PixelStore& p) {
  std::ofstream out(path, std::ios::binary);
  // The header is written in one fixed layout with no comments, which this file's own ReadPpm
  // accepts.
  out << "P6\n" << p.Width << " " << p.Height << "\n255\n";
  std::vector<uint8_t> row(static_cast<size_t>(p.Width) * 3);
  for (int y = 0; y < p.Height; ++y) {
    const uint8_t* in = p.Row(y);
    // Swaps back from BGR to RGB. The result reflects the stream state after every row has been
    // written.
    for (int x = 0; x < p.Width; ++x) row[3 * x] = in[3 * x + 2], row[3 * x + 1] = in[3 * x + 1], row[3 * x + 2] = in[3 * x];
    out.write(reinterpret_cast<const char*>(row.data()), static_cast<std::streamsize>(row.size()));
  }
  return static_cast<bool>(out);
}

double Lanczos3(double t) {
  t = std::fabs(t);
  // Returns the limit at t = 0, where the formula below would divide zero by zero.
  if (t < 1e-12) return 1;
  if (t >= 3) return 0;
  const double pt = M_PI * t;
  // sinc(t)·sinc(t/3) folded into one expression: sin(πt)/(πt) times 3·sin(πt/3)/(πt).
  return 3 * std::sin(pt) * std::sin(pt / 3) / (pt * pt);
}

// Per output position: first source index and normalised weights.
struct Axis {
  // First[i] is the source index of W[i][0]. It may be negative or past the last pixel; Reference
  // clamps it.
  std::vector<int> First;
  std::vector<std::vector<double>> W;
};

// Area averaging: output i covers [i s, (i + 1) s) of the source.
Axis BoxAxis(int src, int dst) {
  Axis a;
  const double scale = static_cast<double>(src) / dst;
  for (int i = 0; i < dst; ++i) {
    const double lo = i * scale, hi = (i + 1) * scale;
    const int first = static_cast<int>(std::floor(lo));
    std::vector<double> w;
    // Each weight is the overlap of source pixel j with [lo, hi), divided by scale. Example: src
    // 10, dst 4 gives scale 2.5; output 1 covers [2.5, 5), with weights 0.2, 0.4 and 0.4 for j =
    // 2, 3 and 4.
    for (int j = first; j < hi; ++j) w.push_back((std::min<double>(hi, j + 1) - std::max<double>(lo, j)) / scale);
    a.First.push_back(first);
    a.W.push_back(std::move(w));
  }
  return a;
}

Axis MakeAxis(int src, int dst, bool box) {
  if (box) return BoxAxis(src, dst);
  Axis a;
  // When reducing, widen equals the factor, so the kernel spans 3·factor source pixels on each
  // side. When enlarging it stays 1.
  const double scale = static_cast<double>(src) / dst, widen = std::max(scale, 1.0);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * scale - 0.5;
    // Example: scale 2 gives centre 0.5 for output 0, so taps run from −6 to 7, fourteen in all.
    const int lo = static_cast<int>(std::floor(centre - 3 * widen)), hi = static_cast<int>(std::ceil(centre + 3 * widen));
    std::vector<double> w;
    double sum = 0;
    for (int j = lo; j <= hi; ++j) {
      const double v = Lanczos3((j - centre) / widen);
      w.push_back(v);
      sum += v;
    }
    // Normalising makes each row of weights sum to 1, so flat areas keep their value.
    for (double& v : w) v /= sum;
    a.First.push_back(lo);
    a.W.push_back(std::move(w));
  }
  return a;
}

// The reference in doubles, edges clamped.
std::vector<double> Reference(const PixelStore& s, int w, int h, bool box) {
  // The resize is separable. A horizontal pass fills mid (source height × w), then a vertical pass
  // combines its rows. Channels stay in stored BGR order, and Lanczos overshoot is left unclamped.
  const Axis ax = MakeAxis(s.Width, w, box), ay = MakeAxis(s.Height, h, box);
  std::vector<double> mid(static_cast<size_t>(s.Height) * w * 3);
  for (int y = 0; y < s.Height; ++y) {
    const uint8_t* in = s.Row(y);
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c) {
        double acc = 0;
        for (size_t k = 0; k < ax.W[x].size(); ++k) {
          const int j = std::clamp(ax.First[x] + static_cast<int>(k), 0, s.Width - 1);
          acc += ax.W[x][k] * in[3 * j + c];
        }
        mid[(static_cast<size_t>(y) * w + x) * 3 + c] = acc;
      }
  }
  std::vector<double> out(static_cast<size_t>(h) * w * 3);
  for (int y = 0; y < h; ++y)
    for (size_t k = 0; k < ay.W[y].size(); ++k) {
      const int j = std::clamp(ay.First[y] + static_cast<int>(k), 0, s.Height - 1);
      const double wk = ay.W[y][k];
      const double* row = &mid[static_cast<size_t>(j) * w * 3];
      double* o = &out[static_cast<size_t>(y) * w * 3];
      // Adds each weighted mid row into out, which the vector constructor zero-filled.
      for (size_t i = 0; i < static_cast<size_t>(w) * 3; ++i) o[i] += wk * row[i];
    }
  return out;
}

template <typename F>
double BestMs(int runs, F run) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    run();
    best = std::min(best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  PixelStore source;
  if (mode == "time" && argc == 7) {
    if (!ReadPpm(argv[2], source)) return std::fprintf(stderr, "bench_resize_cli: %s is no 8-bit PPM\n", argv[2]), 1;
    // A RUNS value below 1, or one that is not a number, still gives one run.
    const int w = std::atoi(argv[3]), h = std::atoi(argv[4]), runs = std::max(1, std::atoi(argv[5]));
    const ImgHandle handle = ImgFromPixels(source);
    ImgHandle last;
    // last keeps the final run's result, so only that copy is checked and written.
    const double copyMs = BestMs(runs, [&] { last = ImgCopy(handle, w, h, nullptr, kImgCopySmooth); });
    if (!last) return std::fprintf(stderr, "bench_resize_cli: %s\n", ImgGetStatusText().c_str()), 1;
    // The command's result is discarded; only its time is wanted.
    const double commandMs = BestMs(runs, [&] { (void)ResizePixels(TResizeKind::Resample, source, w, h); });
    std::printf("imgcopy %.1f\ncommand %.1f\n", copyMs, commandMs);
    return WritePpm(argv[6], ImgPixels(last)) ? 0 : 1;
  }
  if (mode == "psnr" && argc == 5) {
    PixelStore candidate;
    if (!ReadPpm(argv[2], source) || !ReadPpm(argv[3], candidate)) return std::fprintf(stderr, "bench_resize_cli: bad PPM\n"), 1;
    // Any kernel word other than "box" selects Lanczos3.
    const std::vector<double> ref = Reference(source, candidate.Width, candidate.Height, std::string(argv[4]) == "box");
    double se = 0;
    for (int y = 0; y < candidate.Height; ++y) {
      const uint8_t* c = candidate.Row(y);
      for (int i = 0; i < candidate.Width * 3; ++i) {
        // Stored BGR against the reference's BGR (the same order as the source store).
        const double r = std::clamp(ref[static_cast<size_t>(y) * candidate.Width * 3 + i], 0.0, 255.0);
        se += (c[i] - r) * (c[i] - r);
      }
    }
    const double mse = se / (static_cast<double>(candidate.Width) * candidate.Height * 3);
    // Flooring the MSE at 1e-12 makes identical pictures print about 168.13 dB instead of
    // infinity.
    std::printf("%.2f\n", 10 * std::log10(255.0 * 255.0 / std::max(mse, 1e-12)));
    return 0;
  }
  std::fprintf(stderr, "usage: bench_resize_cli time FILE.ppm WIDTH HEIGHT RUNS OUT.ppm | psnr SOURCE.ppm CANDIDATE.ppm lanczos3|box\n");
  // Exit code 2 marks bad usage; 1 marks a failure in either mode.
  return 2;
}
