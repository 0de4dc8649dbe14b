#include <cstdio>

#include "cli/commands.h"
#include "imaging/codecs/codec_registry.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_reader.h"

namespace kelvra::cli {

void SetUp() {
  ImgInit();
  RegisterCodecReaders();
  RegisterJpegReader();
}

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
  }
  return rc;
}

}  // namespace kelvra::cli
