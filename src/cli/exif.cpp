// kelvra-cli exif: the lines the "JPEG Text" window shows for each file, or with
// --date the EXIF date text alone, one line per file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "cli/commands.h"
#include "imaging/jpeg/jpeg_text.h"
#include "platform/text_decode.h"

namespace kelvra::cli {

int RunExif(const std::vector<std::string>& args) {
  bool date = false;
  std::vector<std::string> files;
  for (const auto& a : args) {
    if (a == "--date") {
      date = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "kelvra-cli exif: unknown option %s\n", a.c_str());
      return 2;
    } else {
      files.push_back(a);
    }
  }
  if (files.empty()) {
    std::fputs("usage: kelvra-cli exif [--date] FILE...\n", stderr);
    return 2;
  }
  int status = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    if (date) {
      // One line per file even when it has no date, so lines follow the arguments.
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) {
        std::fprintf(stderr, "kelvra-cli exif: %s: no such file\n", file.c_str());
        status = 1;
      }
      std::printf("%s\n", ReadExifDate(file).c_str());
      continue;
    }
    std::optional<TJpegText> text;
    try {
      text = ReadJpegText(file);
    } catch (const EJpegTextError& e) {
      std::fprintf(stderr, "kelvra-cli exif: %s: %s\n", file.c_str(), e.what());
      status = 1;
      continue;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "kelvra-cli exif: %s\n", e.what());
      status = 1;
      continue;
    }
    if (!text) {
      std::fprintf(stderr, "kelvra-cli exif: %s: not a JPEG file (.jpg or .jpeg)\n", file.c_str());
      status = 1;
      continue;
    }
    if (files.size() > 1) std::printf("%s%s:\n", i > 0 ? "\n" : "", file.c_str());
    for (const std::string& line : SplitTextLines(DecodeOutsideText(text->MemoText())))
      std::printf("%s\n", line.c_str());
  }
  return status;
}

}  // namespace kelvra::cli
