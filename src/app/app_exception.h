// What the application does with an error nothing else caught (AppException).
#pragma once

#include <cstdint>
#include <string>

namespace kelvra {

enum class TExceptionAction {
  PictureWarning,  // warn; for a decoding failure also drop the bookmark and blank the picture
  NotPlayable,     // warn about media when the file is media; drop the bookmark
  Fatal,           // report and end the run (unless Ignore lets the user save first)
};

struct TExceptionReport {
  TExceptionAction Action = TExceptionAction::Fatal;
  bool DropPicture = false;  // remove the bookmark entry and show the blank picture
  std::string Text;          // empty: nothing to show
  int DlgType = 0;
  uint32_t Buttons = 0;
  int DefaultButton = 0;
};

// message: the exception's text; decodeFailure: the picture would not decode
// (only then is the picture dropped, never for a failed save or encode).
TExceptionReport BuildExceptionReport(const std::string& message, bool decodeFailure, const std::string& currentFile,
                                      bool albumOrLabOpen, const std::string& operationContext);

}  // namespace kelvra
