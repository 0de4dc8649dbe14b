/*
 * Runs the four JPEG text commands. Show reads a file's texts and builds the size/date/view label.
 * AddText and Strip change the file's bytes, first copying the original to a ".bak" file, and
 * replace it with WriteFileAtomically. Each caller-supplied callback (ChooseFile, FolderUsed,
 * DescribeChosen, ShortDate, Busy) is tested before it is called; a missing ChooseFile behaves
 * like a cancelled dialog. JpegTextFile must be set before MakeBakCopy, which reads it. Any read
 * or parse failure ends in the bad-markers message.
 */
#include "imaging/jpeg/jpeg_text_commands.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/dialogs.h"

namespace kelvra {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCouldNotBackUp = "Could not create backup.  Aborting.";
constexpr const char* kCouldNotWrite = "Could create destination file.  Aborting.";

std::string LowerAscii(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

std::string DefaultShortDate(fs::file_time_type time) {
  const auto system = std::chrono::file_clock::to_sys(time);
  // The file time is converted to system time, cut to whole seconds and shown in local time as the
  // locale's date plus hours:minutes.
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(system));
  std::tm local{};
  localtime_r(&t, &local);
  char text[64];
  // strftime returns 0 when the text does not fit, which gives an empty string.
  return std::string(text, std::strftime(text, sizeof text, "%x %H:%M", &local));
}

void Message(const std::string& text, int type, uint32_t buttons) {
  ShowMsgBox("", "", text, type, buttons, kAutomaticDefault, 0);
}

}  // namespace

const char* ChooseJpegFileTitle(TJpegTextCommand command) {
  switch (command) {
    case TJpegTextCommand::Read: return "Select file to read EXIF info and JPEG comments.";
    case TJpegTextCommand::AddText: return "Select file to insert JPEG comments. (Original will be copied to *.bak.)";
    case TJpegTextCommand::StripComments:
      return "Select file to remove JPEG comments. (Original will be copied to *.bak.)";
    case TJpegTextCommand::StripAll: return "Select file to remove ALL extra info. (Original will be copied to *.bak.)";
  }
  return "";
}

fs::path BakName(const fs::path& file) {
  fs::path bak = file;
  // For example, "pics/a.jpg" becomes "pics/a.bak"; a name without an extension gets ".bak"
  // appended.
  return bak.replace_extension(".bak");
}

std::string JpegTextLabel(uint64_t size, const std::string& date, const std::string& view) {
  return "Size: " + std::to_string(size) + " bytes\n\rDate: " + date + "\n\rView: " + view + "\n\r";
}

TWindowBounds CommentFormBounds(const TWindowBounds& saved, int screenWidth, int screenHeight) {
  int width = saved.Right - saved.Left, height = saved.Bottom - saved.Top;
  // A negative saved origin is moved to 0 before the size checks.
  int left = std::max(saved.Left, 0), top = std::max(saved.Top, 0);
  // Sizes beyond the screen or under 64 are replaced by a centred window, a quarter of the screen
  // on screens of at least 1280x960 and 320x240 otherwise. For example, saved width 20 on
  // 1920x1080 gives 480x270 at (720, 405).
  if (width > screenWidth || height > screenHeight || width < 64 || height < 64) {
    width = screenWidth > 1279 ? screenWidth / 4 : 320;
    height = screenHeight > 959 ? screenHeight / 4 : 240;
    left = (screenWidth - width) / 2;
    top = (screenHeight - height) / 2;
  }
  // A window that runs off the right or bottom edge is centred on that axis rather than pushed
  // back inside.
  if (left + width > screenWidth) left = (screenWidth - width) / 2;
  if (top + height > screenHeight) top = (screenHeight - height) / 2;
  left = std::max(left, 0);
  top = std::max(top, 0);
  return {left, top, left + width, top + height};
}

TJpegTextEnd TJpegTextCommands::BadMarkers() {
  Message(std::string(kBadJpegMarkers), mtError, mbAbort);
  return TJpegTextEnd::BadMarkers;
}

bool TJpegTextCommands::MakeBakCopy() {
  const fs::path file = JpegTextFile, bak = BakName(file);
  std::error_code ec;
  // A ".bak" picture would be its own backup.
  if (bak == file) {
    Message(kCouldNotBackUp, mtError, mbAbort);
    return false;
  }
  // An error while checking counts as no backup existing. Declining the overwrite cancels without
  // a message.
  if (fs::exists(bak, ec) &&
      ShowMsgBox("", "", bak.string() + " exists.\nOrignal file is copied to *.bak.\nOverwrite *.bak file?", mtWarning,
                 mbYes | mbNo, kAutomaticDefault, 0) != mrYes)
    return false;
  try {
    // Written beside and renamed over, so a failed copy leaves the old backup whole.
    WriteFileAtomically(bak, ReadWholeFile(file));
  } catch (const std::exception&) {
    Message(kCouldNotBackUp, mtError, mbAbort);
    return false;
  }
  return true;
}

TJpegTextEnd TJpegTextCommands::Show(const std::string& given, const std::string& view) {
  std::string file = given;
  // Only a file picked through the dialog gets its view text from DescribeChosen; a given file
  // uses the view passed in.
  const bool chosen = file.empty();
  if (chosen) {
    file = ChooseFile ? ChooseFile(TJpegTextCommand::Read) : std::string();
    if (file.empty()) return TJpegTextEnd::Cancelled;
  }
  JpegTextFile = file;
  uint64_t size = 0;
  fs::file_time_type written;
  try {
    // Only .jpg and .jpeg files are scanned; any other file still gets a size and date label.
    if (IsJpegTextFile(file)) {
      if (FolderUsed) FolderUsed(fs::path(file).parent_path().string());
      Text = {};
      Caption = LowerAscii(file);
      // The extension was checked just above, so ReadJpegText returns a value here.
      Text = *ReadJpegText(file);
    }
    // A missing or unreadable file throws here, and that is also reported as bad markers.
    size = fs::file_size(file);
    written = fs::last_write_time(file);
  } catch (const std::exception&) {
    Text = {};
    return BadMarkers();
  }
  const std::string viewText = chosen ? (DescribeChosen ? DescribeChosen(file) : std::string()) : view;
  Label = JpegTextLabel(size, ShortDate ? ShortDate(written) : DefaultShortDate(written), viewText);
  return TJpegTextEnd::Done;
}

TJpegTextEnd TJpegTextCommands::AddText(std::string_view memo) {
  const std::string text = CommentTextOfMemo(memo);
  // The limit applies after CR LF is added to each line. For example, 1000 lines of 31 characters
  // become 33000 bytes and are refused.
  if (text.size() > kMaxAddedComment) {
    Message("Comment too large (maximum 32000 characters).", mtWarning, mbOK);
    return TJpegTextEnd::Cancelled;
  }
  const std::string file = ChooseFile ? ChooseFile(TJpegTextCommand::AddText) : std::string();
  if (file.empty()) return TJpegTextEnd::Cancelled;
  JpegTextFile = file;
  // The backup comes first; if it fails or its overwrite is declined, the command cancels and the
  // file is left unchanged.
  if (!MakeBakCopy()) return TJpegTextEnd::Cancelled;
  Caption = file;
  std::vector<uint8_t> out;
  try {
    std::vector<uint8_t> buffer = ReadWholeFile(file);
    // Junk before the JFIF header is dropped, so the rewritten file no longer contains it.
    SkipToJfif(buffer);
    out = InsertJpegComment(buffer, text);
  } catch (const std::exception&) {
    return BadMarkers();
  }
  try {
    WriteFileAtomically(file, out);
  } catch (const std::exception&) {
    Message(kCouldNotWrite, mtError, mbAbort);
    return TJpegTextEnd::Failed;
  }
  return TJpegTextEnd::Done;
}

TJpegTextEnd TJpegTextCommands::Strip(TStripMode mode) {
  const bool comments = mode == TStripMode::CommentsOnly;
  const std::string file =
      ChooseFile ? ChooseFile(comments ? TJpegTextCommand::StripComments : TJpegTextCommand::StripAll) : std::string();
  if (file.empty()) return TJpegTextEnd::Cancelled;
  JpegTextFile = file;
  std::vector<uint8_t> buffer, out;
  // Busy is turned off on both the failure path and the success path, before any message is shown.
  if (Busy) Busy(true);
  try {
    buffer = ReadWholeFile(file);
    SkipToJfif(buffer);
    out = StripJpegText(buffer, mode);
  } catch (const std::exception&) {
    if (Busy) Busy(false);
    return BadMarkers();
  }
  if (Busy) Busy(false);
  // The comparison is against the buffer after the junk was dropped, so junk alone does not count
  // as a change. Bytes after the end-of-image marker do count.
  if (out.size() == buffer.size()) {
    Message(comments ? "No Comments found.\nFile unchanged." : "No extra info found.\nFile unchanged.", mtInformation,
            mbOK);
    return TJpegTextEnd::Done;
  }
  // A backup is made only when there is something to write.
  if (!MakeBakCopy()) return TJpegTextEnd::Cancelled;
  try {
    WriteFileAtomically(file, out);
  } catch (const std::exception&) {
    Message(kCouldNotWrite, mtError, mbAbort);
    return TJpegTextEnd::Failed;
  }
  // The removed count also includes any bytes that followed the end-of-image marker.
  Message(std::string(comments ? "Comments removed:" : "Extra info removed:") +
              std::to_string(buffer.size() - out.size()) + " bytes",
          mtInformation, mbOK);
  return TJpegTextEnd::Done;
}

}  // namespace kelvra
