// bench_edit_cli FILE OP: opens FILE into the picture document at full size and runs
// one edit through the document's road, timing only the edit. run-peers-edit times the
// whole process beside ImageMagick, with OP "none" (open only) as the baseline.
// OPs: none, rotate90, rotate7.5, crop, undo (after an untimed crop), sequence.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "viewer/operations.h"
#include "viewer/picture_document.h"
#include "viewer/picture_loader.h"

namespace {

using namespace kelvra;

// The process's peak resident memory in bytes, or 0 when /proc does not say.
uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stoull(line.substr(6)) * 1024;  // kB
  return 0;
}

// Runs step, prints its time, returns it; false from the step fails the run.
bool Timed(const char* name, const std::function<bool()>& step, double& total) {
  const auto t0 = std::chrono::steady_clock::now();
  const bool ok = step();
  const auto t1 = std::chrono::steady_clock::now();
  if (!ok) {
    std::fprintf(stderr, "bench_edit_cli: %s failed\n", name);
    return false;
  }
  const double ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  total += ms;
  std::printf("%s ms=%.1f\n", name, ms);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_edit_cli FILE none|rotate90|rotate7.5|crop|undo|sequence\n");
    return 2;
  }
  const std::string path = argv[1], op = argv[2];
  InitPictureReaders();
  TPictureDocument doc;
  const TOpenResult opened = doc.Open(path, TOpenOptions{});
  if (!opened.ok()) {
    std::fprintf(stderr, "bench_edit_cli: cannot open %s %s\n", path.c_str(), opened.Error.c_str());
    return 1;
  }
  const int32_t w = doc.PictureWidth(), h = doc.PictureHeight();
  const uint64_t raw = uint64_t(w) * uint64_t(h) * 3;

  auto rotate90 = [&] { return doc.Rotate(kRotate90, false); };
  auto rotateFine = [&] { return doc.Rotate(750, true); };
  // The centre half of the picture as it is when the crop runs.
  auto crop = [&] {
    const int32_t cw = doc.PictureWidth(), ch = doc.PictureHeight();
    return doc.Crop({cw / 4, ch / 4, cw / 4 + cw / 2, ch / 4 + ch / 2});
  };
  auto undo = [&] { return doc.Undo(); };

  double total = 0;
  bool ok = true;
  if (op == "none") {
  } else if (op == "rotate90") {
    ok = Timed("rotate90", rotate90, total);
  } else if (op == "rotate7.5") {
    ok = Timed("rotate7.5", rotateFine, total);
  } else if (op == "crop") {
    ok = Timed("crop", crop, total);
  } else if (op == "undo") {
    ok = crop() && Timed("undo", undo, total);
  } else if (op == "sequence") {
    ok = Timed("rotate90", rotate90, total) && Timed("rotate7.5", rotateFine, total) && Timed("crop", crop, total) &&
         Timed("undo", undo, total);
    if (ok) std::printf("total ms=%.1f\n", total);
  } else {
    std::fprintf(stderr, "bench_edit_cli: unknown operation %s\n", op.c_str());
    return 2;
  }
  if (!ok) return 1;
  if (op != "sequence") std::printf("ms=%.1f\n", total);
  const uint64_t peak = PeakResidentBytes();
  std::printf("peak_rss=%llu raw=%llu ratio=%.2f\n", static_cast<unsigned long long>(peak),
              static_cast<unsigned long long>(raw), raw ? double(peak) / double(raw) : 0.0);
  return 0;
}
