// kelvra-cli convert: opens each picture as the viewer does and writes it through the
// viewer's own save (SavePictureAs), with the entry of the Save-as list that --to or
// --format names.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "viewer/picture_document.h"
#include "viewer/picture_loader.h"
#include "platform/large_buffer.h"
#include "viewer/picture_save.h"

namespace kelvra::cli {

namespace {

constexpr const char* kConvertUsage =
    "usage: kelvra-cli convert --to jpg|bmp|pcx|tga|png|tif | --format N [--quality N] [--progressive] [--page N] "
    "[--out DIR] [--overwrite] FILE...\n"
    "  --format N: the entry of the viewer's Save-as list, 1..12 (10..12 for 1-bit pictures only)\n"
    "  --quality N: JPEG compression setting, 1 (best) .. 255 (smallest), default 48\n"
    "  --progressive: progressive JPEG, interlaced PNG\n"
    "  --page N: the page of a multi-page file (TIFF, DCX) to write, default 1\n";

// "jpg, bmp, pcx, tga, png or tif": each extension of the Save-as list once.
std::string WriterNames() {
  std::vector<std::string> extensions;
  for (const TSaveFormat& f : SaveFormats())
    if (std::find(extensions.begin(), extensions.end(), f.Extension) == extensions.end())
      extensions.push_back(f.Extension);
  std::string names;
  for (size_t i = 0; i < extensions.size(); ++i) {
    // The separator before the last name is " or " and ", " before the others, so jpg, bmp, png
    // join as "jpg, bmp or png".
    if (i > 0) names += i + 1 == extensions.size() ? " or " : ", ";
    names += extensions[i];
  }
  return names;
}

// Exit code 2 marks a usage error, kept apart from 1 for files that failed.
int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "kelvra-cli convert: %s\n", why.c_str());
  std::fputs(kConvertUsage, stderr);
  return 2;
}

bool ParseInt(const std::string& text, long& value) {
  // Texts over nine characters are refused before std::stol. A trailing non-digit leaves used
  // short of the size, so "12x" fails, and stol's own exceptions for no digits are caught.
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
  long page = 1, formatIndex = 0;
  bool progressive = false, overwrite = false;
  std::filesystem::path outDir;
  std::vector<std::string> files;
  // Each option that takes a value checks hasValue first, so the last argument is never read past.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--to") {
      if (!hasValue) return Usage("--to needs a format");
      format = args[++i];
    } else if (a == "--quality") {
      // ParseInt writes quality before the range test, so an out-of-range number fails on the
      // second check.
      if (!hasValue || !ParseInt(args[i + 1], quality)) return Usage("--quality needs a number");
      if (quality < 1 || quality > 255) return Usage("--quality takes 1..255");
      ++i;
    } else if (a == "--format") {
      // formatIndex stays 0 when --format is absent, which later selects the --to lookup.
      if (!hasValue || !ParseInt(args[i + 1], formatIndex) || formatIndex < 1 ||
          formatIndex > static_cast<long>(SaveFormats().size()))
        return Usage("--format takes 1.." + std::to_string(SaveFormats().size()));
      ++i;
    } else if (a == "--page") {
      if (!hasValue || !ParseInt(args[i + 1], page) || page < 1) return Usage("--page needs a page number from 1");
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
  if (formatIndex != 0 && !format.empty()) return Usage("--to and --format choose the same thing: give one");
  // Every depth is offered the first nine entries, which hold every extension.
  const TSaveFormat* chosen = formatIndex != 0 ? &SaveFormats()[static_cast<size_t>(formatIndex - 1)]
                                               : SaveFormatForExtension(format, 24);
  // An unrecognised --to name gives null, and the usage then lists the extensions that are
  // offered.
  if (chosen == nullptr) return Usage("--to takes " + WriterNames());
  // The output keeps the source stem and takes the chosen extension: photo.png with jpg becomes
  // photo.jpg.
  const std::string outExt = std::string(".") + chosen->Extension;
  if (files.empty()) return Usage("no files");
  // The folder is checked once before any file, so a missing folder stops the run with nothing
  // written.
  if (!outDir.empty() && !std::filesystem::is_directory(outDir))
    return Usage("no folder " + outDir.string());

  TOpenOptions open = CommandOpenOptions();
  // A damaged file is still written; the warning names it.
  std::string current;
  // The lambda captures current by reference, so each warning names the file being opened; current
  // must be set before Open.
  open.Warn = [&current](const std::string& warning) {
    std::fprintf(stderr, "%s: %s\n", current.c_str(), warning.c_str());
  };

  int rc = 0;
  for (const auto& file : files) {
    const std::filesystem::path source(file);
    std::filesystem::path folder = outDir.empty() ? source.parent_path() : outDir;
    // A bare name such as "a.png" has an empty parent path, so its output goes to the current
    // folder.
    if (folder.empty()) folder = ".";
    const std::string name = source.stem().string() + outExt;
    const std::filesystem::path output = folder / name;
    // The existence test runs before opening, so a file that would be skipped is never decoded.
    if (!overwrite && std::filesystem::exists(output)) {
      std::fprintf(stderr, "%s: %s exists (--overwrite replaces it)\n", file.c_str(), output.c_str());
      rc = 1;
      continue;
    }
    // The picture document the viewer holds, without its window.
    TPictureDocument document;
    current = file;
    const TOpenResult opened = document.Open(file, open);
    if (!opened.ok()) {
      // Failed carries the reader's own message; any other status that is not ok is explained by
      // probing the file again.
      const std::string why = opened.Status == TOpenStatus::Failed ? opened.Error
                                                                    : ProbeFailure(file, ProbePicture(file, open));
      std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
      rc = 1;
      continue;
    }
    // A document reporting zero pages counts as one page.
    const int32_t pages = std::max(document.PageCount(), 1);
    if (page > pages) {
      std::fprintf(stderr, "%s: no page %ld (it has %d)\n", file.c_str(), page, pages);
      rc = 1;
      continue;
    }
    std::string pageError;
    // Open already shows page 1, and later pages are selected by zero-based index, so --page 3
    // asks for index 2.
    if (page > 1 && !document.ShowPage(static_cast<int32_t>(page - 1), open, &pageError)) {
      std::fprintf(stderr, "%s: page %ld: %s\n", file.c_str(), page,
                   pageError.empty() ? "it cannot be read" : pageError.c_str());
      rc = 1;
      continue;
    }
    TSaveRequest request;
    request.Target = output;
    request.Format = chosen->Index;
    request.JpegSetting = static_cast<int32_t>(quality);
    request.Progressive = progressive;
    // The last picture is not needed after this: the writer may spend it. Before that,
    // each picture's buffer, kept whole, serves the next one (no fresh pages to fault in).
    const bool last = &file == &files.back();
    request.SpendPicture = last;
    std::string why;
    const TSaveOutcome outcome = SavePictureAs(document, request, &why);
    // This runs whatever the outcome, so even a failed save hands its buffer on.
    if (!last) KeepSpareBuffer(document.TakeBitmap().TakeStore().Data);
    if (outcome == TSaveOutcome::Saved) {
      std::printf("%s -> %s\n", file.c_str(), output.c_str());
      // The page note goes to stderr, so stdout keeps exactly one "source -> output" line per
      // written file.
      if (pages > 1)
        std::fprintf(stderr, "%s: %d pages; wrote page %ld (--page N chooses another)\n", file.c_str(), pages, page);
      continue;
    }
    rc = 1;
    if (outcome == TSaveOutcome::NoSpace) break;  // warned already; the batch stops
    std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
  }
  // Returns 1 if any file was skipped or failed and 0 otherwise; usage errors already returned 2.
  return rc;
}

}  // namespace kelvra::cli
