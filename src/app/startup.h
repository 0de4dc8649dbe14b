// Start-up decisions that need no window: the command line and where the
// viewer window goes. The Qt side only measures the screen and applies them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/app_info.h"

namespace kelvra {

struct TCommandLineState {
  std::string CmdLineFile = "*";  // "*" when no existing file was named
  std::string Ext;                // upper-case extension with its dot
  bool JpegGiven = false;         // a JPEG was named and its header probed fine
  bool OpenPending = false;       // another file was named: open it after the window shows
};

// The parameters are re-joined with single blanks into one name (an unquoted
// name with blanks arrives in parts). probeJpeg is asked only for ".JPG"/".JPEG".
TCommandLineState ParseCommandLine(const std::vector<std::string>& params,
                                   const std::function<bool(const std::string&)>& probeJpeg);

// A slideshow delay above 4000 ms is stored as 500 at exit.
inline int StoredSlideDelay(int delay) { return delay > 4000 ? 500 : delay; }

}  // namespace kelvra
