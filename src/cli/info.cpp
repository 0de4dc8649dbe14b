#include <cstdio>

#include "cli/commands.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_reader.h"
#include "imaging/png/png_reader.h"
#include "imaging/tiff/tiff_reader.h"

namespace kelvra::cli {

void SetUp() {
  ImgInit();
  RegisterCodecReaders();
  RegisterJpegReader();
  RegisterPngReader();
  RegisterTiffReader();
}

namespace {

// The further pages of a multi-page file, one indented line each.
int PrintPages(ImgHandle& h, int32_t pages) {
  for (int32_t page = 2; page <= pages; ++page) {
    TImgInfo info;
    uint32_t flags = 0;
    if (!ImgSetPage(h, page) || !ImgGetInfoStruct(h, info, flags)) {
      std::printf("  page %d: %s\n", page, ImgGetStatusText().c_str());
      return 1;
    }
    std::printf("  page %d: width=%d height=%d bits=%d\n", page, info.Width, info.Height, ImgDepth(info));
  }
  return 0;
}

}  // namespace

int RunInfo(const std::vector<std::string>& args) {
  if (args.empty()) {
    std::fputs("usage: kelvra-cli info FILE...\n", stderr);
    return 2;
  }
  int rc = 0;
  for (const auto& file : args) {
    ImgHandle h = ImgOpenSolo(file, 0);
    TImgInfo info;
    uint32_t flags = 0;
    int32_t pages = 0;
    if (!h || !ImgGetInfoStruct(h, info, flags) || !ImgPageCount(h, pages)) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), ImgGetStatusText().c_str());
      rc = 1;
      continue;
    }
    std::printf("%s width=%d height=%d bits=%d pages=%d format=%s\n", file.c_str(), info.Width,
                info.Height, ImgDepth(info), pages, ImgFormatName(h).c_str());
    if (PrintPages(h, pages) != 0) rc = 1;
  }
  return rc;
}

}  // namespace kelvra::cli
