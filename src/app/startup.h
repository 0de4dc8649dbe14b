// Start-up decisions that need no window: the command line and where the
// viewer window goes. The Qt side only measures the screen and applies them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app_info.h"
#include "viewer/vcontrols8900.h"

namespace kelvra {

struct TCommandLineState {
  std::string CmdLineFile = "*";  // "*" when no existing file was named
  std::string Ext;                // upper-case extension with its dot
  bool JpegGiven = false;         // a JPEG was named and its header probed fine
  bool OpenPending = false;       // another file was named: open it after the window shows
  std::vector<std::string> MoreFiles;  // further files named: they join the bookmarks
};

// The parameters re-joined with single blanks name one file when it exists (an
// unquoted name with blanks arrives in parts). Otherwise each parameter is a name of
// its own, as a launcher sends several selected files: the existing ones are taken in
// order, the first opened and the rest in MoreFiles; missing ones are left out.
// probeJpeg is asked only for a first file ending in ".JPG"/".JPEG".
TCommandLineState ParseCommandLine(const std::vector<std::string>& params,
                                   const std::function<bool(const std::string&)>& probeJpeg);

// The message of a first run (caption kWelcomeCaption, help context 103).
inline constexpr const char* kWelcomeCaption = "Thank you for choosing Kelvra.";
inline constexpr int kWelcomeHelpContext = 103;
// thumbnailFolder: the thumbnail cache, the folder that virus scanning slows.
std::string WelcomeText(const std::string& thumbnailFolder);

// The files of this run that shut-down deletes when they exist: the autosaved
// album and picture list with their linked files, named with the run tag.
std::vector<std::string> RunFilesToDelete(const std::string& programFolder, const std::string& dataFolder,
                                          const std::string& runTag);

// A slideshow delay outside 0..kMaxSlideDelay is stored as 500 at exit; any delay the
// options can set is stored as it is, so it survives the restart.
inline int StoredSlideDelay(int delay) { return delay < 0 || delay > kMaxSlideDelay ? 500 : delay; }

}  // namespace kelvra
