/*
 * Handles start-up work that needs no window: which files the command line names and how the first
 * is to be opened, the welcome text, and the names of a run's files to delete.
 */
#include "app/startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace kelvra {

namespace fs = std::filesystem;

namespace {

bool IsFile(const std::string& name) {
  std::error_code ec;
  return fs::is_regular_file(name, ec);
}

std::string AbsoluteName(const std::string& name) {
  std::error_code ec;
  const std::string absolute = fs::absolute(name, ec).lexically_normal().string();
  // If making the name absolute fails, the name is kept as given.
  return ec ? name : absolute;
}

}  // namespace

TCommandLineState ParseCommandLine(const std::vector<std::string>& params,
                                   const std::function<bool(const std::string&)>& probeJpeg) {
  TCommandLineState s;
  if (params.empty()) return s;
  // The arguments are joined with blanks first, so a file name with spaces that arrived split
  // across several arguments is still found. Only when the joined text is not a file are the
  // arguments tried one by one. A single argument that is not a file names nothing.
  std::string joined;
  for (const auto& p : params) {
    if (!joined.empty()) joined += ' ';
    joined += p;
  }
  std::vector<std::string> files;
  if (IsFile(joined)) {
    files.push_back(joined);
  } else if (params.size() > 1) {
    for (const auto& p : params)
      if (IsFile(p)) files.push_back(p);
  }
  if (files.empty()) return s;
  // The first file is the one opened; the rest are kept in order as absolute, normalized names.
  s.CmdLineFile = AbsoluteName(files.front());
  for (size_t i = 1; i < files.size(); ++i) s.MoreFiles.push_back(AbsoluteName(files[i]));
  s.Ext = fs::path(s.CmdLineFile).extension().string();
  // The extension is uppercased, so ".jpg" and ".Jpeg" match alike.
  std::transform(s.Ext.begin(), s.Ext.end(), s.Ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (s.Ext != ".JPEG" && s.Ext != ".JPG")
    s.OpenPending = true;
  else
    s.JpegGiven = probeJpeg && probeJpeg(s.CmdLineFile);
  return s;
}

std::string WelcomeText(const std::string& thumbnailFolder) {
  return std::string(
             "This is the default setup with TWO main windows. Double-click a fil\n"
             "in right window (Explorer) to view an image in left window (Viewer).\n\n"
             "To resize thumbnails in \"Explorer\" window, set Thumbnail slider to\n"
             "desired position. For fastest thumbnail creation, exclude this folder\n"
             "from automatic (e.g., \"Auto Protect\") anti-virus scanning:\n\n") +
         thumbnailFolder + "\n\n" + "Select Tools | Cache | Change to specify an different thumbnail folder." + "\n" +
         "For other options, select View | Options or press [alt-O].";
}

std::vector<std::string> RunFilesToDelete(const std::string& programFolder, const std::string& dataFolder,
                                          const std::string& runTag) {
  const fs::path program(programFolder);
  const fs::path data(dataFolder);
  std::vector<std::string> files;
  // Eight names in all. One is in the program folder, made of kCaption, the run tag and ".avc".
  // The other seven are in the data folder, one per extension, each made of the run tag alone.
  files.push_back((program / (std::string(kCaption) + runTag + ".avc")).string());
  for (const char* ext : {"._d_", "._v_", "._n_", "._r_", "._c_", ".vop", ".dir"})
    files.push_back((data / (runTag + ext)).string());
  return files;
}

}  // namespace kelvra
