// The commands of the "JPEG Text" window: reading a file's texts, adding the window's
// text to a file as a comment, and stripping comments or all extra info, with the
// ".bak" copy, the questions and the messages (through the dialogs interface). The
// window only shows what these leave and lends its file dialog.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "imaging/jpeg/jpeg_text.h"
#include "platform/window_bounds.h"

namespace kelvra {

inline constexpr int kJpegTextHelpContext = 600;

enum class TJpegTextCommand { Read, AddText, StripComments, StripAll };

// The file dialog's title for a command.
const char* ChooseJpegFileTitle(TJpegTextCommand command);
// The dialog's filter (Qt form) and default extension.
inline constexpr const char* kJpegFileFilter = "JPG (JPEG/JFIF) (*.jpg *.JPG *.jpeg *.JPEG)";
inline constexpr const char* kJpegFileDefaultExt = "jpg";

// How a command ended. BadMarkers: the message was shown and the window closes.
enum class TJpegTextEnd { Cancelled, Done, Failed, BadMarkers };

// The file with its extension replaced by ".bak".
std::filesystem::path BakName(const std::filesystem::path& file);

// LabelData: "Size: ", "Date: " and "View: " lines, each followed by "\n\r".
std::string JpegTextLabel(uint64_t size, const std::string& date, const std::string& view);

// Where the window goes at creation: the remembered bounds, or a default size centred
// when they do not fit the screen or are smaller than 64 pixels; centred in a direction
// in which it would reach past the screen's edge; never left of or above 0.
TWindowBounds CommentFormBounds(const TWindowBounds& saved, int screenWidth, int screenHeight);

class TJpegTextCommands {
 public:
  std::string JpegTextFile;  // the file last read or chosen
  std::string Caption = "JPEG Text";
  TJpegText Text;            // what Memo1 shows after a read
  std::string Label;         // LabelData

  // ChooseJpegFile: the path chosen for the command, "" when cancelled.
  std::function<std::string(TJpegTextCommand command)> ChooseFile;
  // For a file chosen in the dialog: its dimensions as the dialog's preview tells them
  // ("W x H (B bpp)"), or "".
  std::function<std::string(const std::string& file)> DescribeChosen;
  // The file's last-write time in the system's short date and time format.
  std::function<std::string(std::filesystem::file_time_type time)> ShortDate;
  // A JPEG was read: the file dialog starts in its folder next time.
  std::function<void(const std::string& folder)> FolderUsed;
  // A strip copies the file: the busy cursor on, then off before any message.
  std::function<void(bool busy)> Busy;

  // ShowJpegText: file, or else the one chosen. view is the "View: " text for a given
  // file (a chosen one is described by DescribeChosen).
  TJpegTextEnd Show(const std::string& file = {}, const std::string& view = {});
  // "&Add text": the window's text as a new comment in a chosen file.
  TJpegTextEnd AddText(std::string_view memo);
  // "&Comments only" and "&All extra info".
  TJpegTextEnd Strip(TStripMode mode);

 private:
  // MakeBakCopy of JpegTextFile; false when the command ends.
  bool MakeBakCopy();
  TJpegTextEnd BadMarkers();
};

}  // namespace kelvra
