// kelvra-cli convert: writes JPEG files from any picture imglib opens, through the
// batch conversion's encoder and completion routine, and BMP, PCX, TGA, PNG and TIFF
// files through the codecs' writers.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "imaging/bitmap.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/core_encode.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_reader.h"

namespace kelvra::cli {

namespace {

constexpr const char* kConvertUsage =
    "usage: kelvra-cli convert --to jpg|bmp|pcx|tga|png|tif [--quality N] [--progressive] [--out DIR] "
    "[--overwrite] FILE...\n"
    "  N: JPEG compression setting, 1 (best) .. 255 (smallest), default 48\n"
    "  --progressive: progressive JPEG, interlaced PNG\n";

void SaveCodec(const std::filesystem::path& file, TBitmap& picture, const char* codec) {
  // TGA holds 8 or 24 bits: smaller palettes are written as true colour.
  if (std::string(codec) == "TGA" && picture.PixelFormat() != pf8bit) picture.SetPixelFormat(pf24bit);
  SavePictureFile(file, picture, codec);
}

// The writers of --to, by lower-case extension; JPEG goes through the batch encoder.
struct TTarget {
  const char* ext;
  const char* outExt;
  void (*save)(const std::filesystem::path& file, TBitmap& picture, bool progressive);  // nullptr for JPEG
};
constexpr TTarget kTargets[] = {
    {"jpg", ".jpg", nullptr},
    {"jpeg", ".jpg", nullptr},
    {"bmp", ".bmp", [](const std::filesystem::path& f, TBitmap& p, bool) { SaveCodec(f, p, "BMP"); }},
    {"pcx", ".pcx", [](const std::filesystem::path& f, TBitmap& p, bool) { SaveCodec(f, p, "PCX"); }},
    {"tga", ".tga", [](const std::filesystem::path& f, TBitmap& p, bool) { SaveCodec(f, p, "TGA"); }},
    {"png", ".png", [](const std::filesystem::path& f, TBitmap& p, bool progressive) { SavePngFile(f, p, progressive); }},
    {"tif", ".tif", [](const std::filesystem::path& f, TBitmap& p, bool) { SaveTiffFile(f, p); }},
    {"tiff", ".tif", [](const std::filesystem::path& f, TBitmap& p, bool) { SaveTiffFile(f, p); }},
};

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "kelvra-cli convert: %s\n", why.c_str());
  std::fputs(kConvertUsage, stderr);
  return 2;
}

bool ParseInt(const std::string& text, long& value) {
  if (text.empty() || text.size() > 9) return false;
  size_t used = 0;
  try {
    value = std::stol(text, &used);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size();
}

}  // namespace

int RunConvert(const std::vector<std::string>& args) {
  std::string format;
  long quality = kJpegSettingBatchDefault;
  bool progressive = false, overwrite = false;
  std::filesystem::path outDir;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--to") {
      if (!hasValue) return Usage("--to needs a format");
      format = args[++i];
    } else if (a == "--quality") {
      if (!hasValue || !ParseInt(args[i + 1], quality)) return Usage("--quality needs a number");
      ++i;
    } else if (a == "--out") {
      if (!hasValue) return Usage("--out needs a folder");
      outDir = args[++i];
    } else if (a == "--progressive") {
      progressive = true;
    } else if (a == "--overwrite") {
      overwrite = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else {
      files.push_back(a);
    }
  }
  std::transform(format.begin(), format.end(), format.begin(), [](unsigned char c) { return std::tolower(c); });
  const TTarget* target = nullptr;
  for (const auto& t : kTargets)
    if (format == t.ext) target = &t;
  if (target == nullptr) return Usage("--to takes jpg, bmp, pcx, tga, png or tif");
  const std::string outExt = target->outExt;
  if (files.empty()) return Usage("no files");
  if (!outDir.empty() && !std::filesystem::is_directory(outDir))
    return Usage("no folder " + outDir.string());

  TJpegSettings record;
  record.CompressionSetting = ClampCompressionSetting(static_cast<int32_t>(std::clamp(quality, -1000L, 1000L)));
  record.Progressive = progressive;

  int rc = 0;
  for (const auto& file : files) {
    const std::filesystem::path source(file);
    std::filesystem::path folder = outDir.empty() ? source.parent_path() : outDir;
    if (folder.empty()) folder = ".";
    const std::string name = source.stem().string() + outExt;
    const std::filesystem::path output = folder / name;
    if (!overwrite && std::filesystem::exists(output)) {
      std::fprintf(stderr, "%s: %s exists (--overwrite replaces it)\n", file.c_str(), output.c_str());
      rc = 1;
      continue;
    }
    ImgHandle h = ImgOpenSolo(file, 0);
    if (!h) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), ImgGetStatusText().c_str());
      rc = 1;
      continue;
    }
    TBitmap picture;
    picture.AdoptStore(PixelStore(ImgPixels(h)));
    h.reset();
    if (target->save != nullptr) {
      try {
        target->save(output, picture, progressive);
        std::printf("%s -> %s\n", file.c_str(), output.c_str());
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        rc = 1;
      }
      continue;
    }
    const TBatchEncodeOutcome outcome = EncodeBatchFile(record, picture, folder, name, std::nullopt, 2);
    if (outcome.Result == TBatchEncodeResult::Written) {
      std::printf("%s -> %s\n", file.c_str(), output.c_str());
      continue;
    }
    rc = 1;
    if (outcome.Result == TBatchEncodeResult::InsufficientSpace) break;  // warned already; the batch stops
    std::fprintf(stderr, "%s: %s\n", file.c_str(), outcome.Message.c_str());
  }
  return rc;
}

}  // namespace kelvra::cli
