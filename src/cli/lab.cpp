// kelvra-cli lab: runs a Lab script on each file through the picture document, as the
// window's "&Perform script" does, and writes what the script leaves behind.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "imaging/formats/picture_formats.h"
#include "lab/lab_files.h"
#include "platform/large_buffer.h"
#include "viewer/lab_document_host.h"

namespace kelvra::cli {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLabUsage =
    "usage: kelvra-cli lab SCRIPT.bip [--out DIR] [--to EXT] [--overwrite] [--passes N] FILE...\n"
    "  --out DIR: where results and the script's SAVE files go (default: beside each file)\n"
    "  --to EXT: the format of what is written (default: each file's own)\n"
    "  --overwrite: replace files that exist (never done otherwise)\n"
    "  --passes N: the most passes a LOOP makes on one file, default 1\n"
    "Questions take their default answer: \"Abort batch processing?\" is answered Yes.\n";

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "kelvra-cli lab: %s\n", why.c_str());
  std::fputs(kLabUsage, stderr);
  return 2;
}

std::string Lower(std::string s) {
  // Each byte goes through unsigned char before tolower, so bytes above 127 are never passed as
  // negative values.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Keeps the progress line apart from what else goes to the terminal.
class TProgress {
 public:
  // The line is drawn only for more than one file and only when stderr is a terminal, so
  // redirected output gets no escape codes.
  TProgress(size_t total) : on_(total > 1 && isatty(STDERR_FILENO)), total_(total) {}
  // The destructor clears any line still shown when RunLab returns, including after the
  // batch-stopping break.
  ~TProgress() { Clear(); }
  void Show(size_t index, const std::string& file) {
    // "\r" returns to the line start and "\033[K" erases it, so each file overwrites the last; the
    // count shown is one-based.
    if (on_) std::fprintf(stderr, "\r\033[K[%zu/%zu] %s", index + 1, total_, file.c_str());
  }
  void Clear() {
    if (on_) std::fputs("\r\033[K", stderr);
  }

 private:
  bool on_;
  size_t total_;
};

}  // namespace

int RunLab(const std::vector<std::string>& args) {
  std::string script, format;
  bool overwrite = false;
  int passes = 1;
  fs::path outDir;
  std::vector<std::string> files;
  // The first argument that is not an option is the script and every later one is a file, so
  // options may come before or between them.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "--out") {
      if (!hasValue) return Usage("--out needs a folder");
      outDir = args[++i];
    } else if (a == "--to") {
      if (!hasValue) return Usage("--to needs a format");
      format = Lower(args[++i]);
      // "PNG" and ".png" are accepted alike: the text is lowercased and one leading dot removed.
      if (!format.empty() && format[0] == '.') format.erase(0, 1);
    } else if (a == "--passes") {
      if (!hasValue) return Usage("--passes needs a number");
      const std::string& n = args[++i];
      // At most six digits keeps std::stoi inside int range, and the all-digit test excludes signs
      // and blanks; "0" fails the lower bound.
      if (n.empty() || n.size() > 6 || !std::all_of(n.begin(), n.end(), ::isdigit) || std::stoi(n) < 1)
        return Usage("--passes takes a number from 1");
      passes = std::stoi(n);
    } else if (a == "--overwrite") {
      overwrite = true;
    } else if (a.size() > 1 && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (script.empty()) {
      script = a;
    } else {
      files.push_back(a);
    }
  }
  if (script.empty()) return Usage("no script");
  if (files.empty()) return Usage("no files");
  // An unknown --to format is refused before the script is read or any file is opened.
  if (!format.empty() && FindPictureWriter(format) == nullptr) return Usage("Kelvra writes no \"" + format + "\" files");
  if (!outDir.empty() && !fs::is_directory(outDir)) return Usage("no folder " + outDir.string());
  std::vector<std::string> lines;
  std::string error;
  // The script is read once, and its lines are reused for every file.
  if (!ReadLabScriptFile(script, lines, error)) {
    std::fprintf(stderr, "kelvra-cli lab: %s\n", error.c_str());
    return 2;
  }

  // Full size, as batch conversion opens: no reduced JPEG decode, no view gamma or aspect.
  const TOpenOptions open = CommandOpenOptions();
  TProgress progress(files.size());
  int rc = 0;
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string& file = files[i];
    progress.Show(i, file);
    // fail clears the progress line first, so the message starts on an empty line.
    auto fail = [&](const std::string& why) {
      progress.Clear();
      std::fprintf(stderr, "%s: %s\n", file.c_str(), why.c_str());
      rc = 1;
    };
    const fs::path source(file);
    const std::string ext = format.empty() ? Lower(source.extension().string()) : "." + format;
    // A file with no extension gives an empty ext, which the size test catches since "." alone
    // names no format.
    if (ext.size() < 2 || FindPictureWriter(ext.substr(1)) == nullptr) {
      fail("Kelvra writes no \"" + ext + "\" files (--to chooses a format)");
      continue;
    }
    TPictureDocument document;
    const TOpenResult opened = document.Open(file, open);
    if (!opened.ok()) {
      fail(opened.Status == TOpenStatus::Failed ? opened.Error : ProbeFailure(file, ProbePicture(file, open)));
      continue;
    }
    TDocumentLabHost host(document, open);
    host.SaveFolder = outDir;
    // SaveExtension is left empty when --to is absent.
    host.SaveExtension = format.empty() ? std::string() : ext;
    host.Overwrite = overwrite;
    TLabRunReport report;
    {
      // The braces end this scope before the report is examined, so whatever ScriptScope holds is
      // released first.
      auto running = document.ScriptScope(true);
      report = RunLabScript(host, lines, {.MaxPasses = passes});
    }
    // A failing script line stops this file only; the batch goes on.
    if (report.End == TLabEnd::Failed) {
      fail("line " + std::to_string(report.Line) + ": " + report.Error);
      continue;
    }
    // Reaching the pass limit is only a warning, and the file is still written below.
    if (report.End == TLabEnd::PassLimit) {
      progress.Clear();
      std::fprintf(stderr, "%s: LOOP ended after %d passes (--passes N allows more)\n", file.c_str(), report.Passes);
    }
    // A script that saved through the host is not written again; the host's last saved path is
    // reported instead.
    if (report.Saved) {
      progress.Clear();
      std::printf("%s -> %s\n", file.c_str(), host.LastSaved().c_str());
      continue;
    }
    fs::path folder = outDir.empty() ? source.parent_path() : outDir;
    if (folder.empty()) folder = ".";
    // Otherwise the result goes beside the source or into --out, named from the stem and ext.
    const fs::path output = folder / (source.stem().string() + ext);
    std::error_code ec;
    // The error_code form keeps an unreadable path from throwing; it then counts as not existing.
    if (!overwrite && fs::exists(output, ec)) {
      fail(output.string() + " exists (--overwrite replaces it)");
      continue;
    }
    const bool last = i + 1 == files.size();
    try {
      // The last picture is spent by its writer; the others' buffers serve the next file.
      SaveScriptPicture(document, output, last);
      // A throw from the save skips this line, so a buffer is kept only after a successful write.
      if (!last) KeepSpareBuffer(document.TakeBitmap().TakeStore().Data);
    } catch (const EInsufficientSpace&) {
      rc = 1;
      // No message is printed here, since the space warning was already given.
      break;  // warned already; the batch stops
    } catch (const std::exception& e) {
      fail(e.what());
      continue;
    }
    progress.Clear();
    std::printf("%s -> %s\n", file.c_str(), output.c_str());
  }
  return rc;
}

}  // namespace kelvra::cli
