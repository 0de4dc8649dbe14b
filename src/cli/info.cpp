#include <cstdio>
#include <string>

#include "cli/commands.h"
#include "imaging/imglib/imglib.h"
#include "viewer/picture_loader.h"

namespace kelvra::cli {

void SetUp() { InitPictureReaders(); }

TOpenOptions CommandOpenOptions() {
  TOpenOptions open;
  open.FaxQuality = 0;
  return open;
}

namespace {

// The further pages of a multi-page file, one indented line each.
int PrintPages(ImgHandle& h, int32_t pages) {
  for (int32_t page = 2; page <= pages; ++page) {
    TImgInfo info;
    uint32_t flags = 0;
    if (!ImgSetPage(h, page) || !ImgGetInfoStruct(h, info, flags)) {
      std::fprintf(stderr, "  page %d: %s\n", page, ImgGetStatusText().c_str());
      return 1;
    }
    std::printf("  page %d: width=%d height=%d bits=%d\n", page, info.Width, info.Height, ImgDepth(info));
  }
  return 0;
}

}  // namespace

// Why a file gives no picture, in words.
std::string ProbeFailure(const std::string& file, const TProbeResult& probe) {
  switch (probe.Code) {
    case kProbeText: return "a text file, not a picture";
    case kProbeMetafile: return "metafiles are not supported here";
    case kProbeMedia: return "a media file, not a picture";
    default: break;
  }
  if (DecoderForExtension(UpperExtension(file)) == TDecoder::None) return "not a picture type (unknown extension)";
  // The format's reader says what is wrong with it.
  return probe.Error.empty() ? "the file could not be read as its type says" : probe.Error;
}

int RunInfo(const std::vector<std::string>& args) {
  bool check = false;
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--check")
      check = true;
    else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "kelvra-cli info: unknown option %s\n", a.c_str());
      files.clear();
      break;
    } else
      files.push_back(a);
  }
  if (files.empty()) {
    std::fputs("usage: kelvra-cli info [--check] FILE...\n", stderr);
    return 2;
  }
  int rc = 0;
  for (const auto& file : files) {
    // The viewer's probe and decoder table, so both agree on every file. The probe
    // reads headers only.
    const TProbeResult probe = ProbePicture(file);
    if (probe.Code != kProbePicture) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), ProbeFailure(file, probe).c_str());
      rc = 1;
      continue;
    }
    if (check) {
      // Decoded as convert decodes it, so what info calls readable convert can write.
      TOpenedPicture opened;
      try {
        OpenPicture(file, probe, CommandOpenOptions(), opened);
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), e.what());
        rc = 1;
        continue;
      }
      if (opened.Damaged) std::fprintf(stderr, "%s: %s\n", file.c_str(), opened.Warning.c_str());
    }
    std::printf("%s width=%d height=%d bits=%d pages=%d format=%s\n", file.c_str(), probe.Width, probe.Height,
                probe.Depth, probe.PageCount, probe.Format.c_str());
    if (probe.PageCount > 1) {
      ImgHandle h = ImgOpenSolo(file, 0);
      if (!h || PrintPages(h, probe.PageCount) != 0) rc = 1;
    }
  }
  return rc;
}

}  // namespace kelvra::cli
