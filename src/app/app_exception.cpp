/*
 * Turns an uncaught exception's message into a report of what the caller should show and do. JPEG
 * messages and WMF or EMF files get a picture warning. The exact message "unspecified error" gets
 * a media warning. Everything else becomes a fatal report, which offers Ignore while an album or
 * lab script is open. Nothing is shown here; the caller acts on the returned TExceptionReport.
 */
#include "app/app_exception.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "platform/dialogs.h"

namespace kelvra {

namespace {

std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

// ext is expected uppercase with its dot, as ".MP3". The size guard rejects "" and ".", which find
// would otherwise match at the first dot of the list.
bool IsMediaExtension(const std::string& ext) {
  static const std::string kMedia =
      ".WAV.MP2.MP3.MPA.MID.AU.SND.WMA.RMI.APE.FLAC.M4A.OGG.AVI.MPG.M1V.MPE.MPEG.MPV.M2V.WMV.ASF.QT.MOV.RM.MKV.MP4";
  if (ext.size() < 2) return false;
  // The extension must match a whole entry: followed by a dot or the end.
  for (size_t at = kMedia.find(ext); at != std::string::npos; at = kMedia.find(ext, at + 1)) {
    const size_t end = at + ext.size();
    if (end == kMedia.size() || kMedia[end] == '.') return true;
  }
  return false;
}

}  // namespace

TExceptionReport BuildExceptionReport(const std::string& message, bool decodeFailure, const std::string& currentFile,
                                      bool albumOrLabOpen, const std::string& operationContext) {
  TExceptionReport r;
  const std::filesystem::path file(currentFile);
  // Uppercased so that the checks below ignore case; the extension keeps its leading dot.
  const std::string ext = Upper(file.extension().string());
  if (Lower(message).find("jpeg") != std::string::npos || ext == ".WMF" || ext == ".EMF") {
    r.Action = TExceptionAction::PictureWarning;
    // A failed save or encode still warns but keeps the picture.
    r.DropPicture = decodeFailure;
    r.Text = message + "\n" + "Filename:" + file.filename().string() + "\n" + "Location:" +
             file.parent_path().string();
    r.DlgType = mtWarning;
    r.Buttons = mbOK;
    r.DefaultButton = kAutomaticDefault;
    return r;
  }
  // Exact, case-sensitive comparison.
  if (message == "unspecified error") {
    r.Action = TExceptionAction::NotPlayable;
    r.DropPicture = true;
    // For a file that is not media, Text stays empty, so nothing is shown, but the bookmark is
    // still dropped.
    if (IsMediaExtension(ext)) {
      r.Text = file.filename().string() + " could not be played." + "\n" +
               "An updated CODEC may be required or file is corrupted; see FAQ.";
      r.DlgType = mtWarning;
      r.Buttons = mbOK;
      r.DefaultButton = kAutomaticDefault;
    }
    return r;
  }
  r.Action = TExceptionAction::Fatal;
  r.Text = "Unexpected exception.  Please report following error.\n";
  if (albumOrLabOpen) {
    r.Text += std::string("\n") + "Click [Ignore] button to exit this dialog and save" + "\n" +
              "changes to your Slide Album or Lab Script commands." + "\n" +
              "After saving, close then reactivate application." + "\n\n";
  }
  r.Text += operationContext + "\n" + message;
  r.DlgType = mtError;
  r.Buttons = albumOrLabOpen ? (mbOK | mbIgnore) : mbOK;
  // With Ignore offered it is the default button, so Enter keeps the run alive for saving.
  r.DefaultButton = albumOrLabOpen ? ButtonIndex(mbIgnore) : kAutomaticDefault;
  return r;
}

}  // namespace kelvra
