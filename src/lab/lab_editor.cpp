/*
 * Keeps the Lab script's lines and options apart from its window. The commands change lines_ and
 * changed_ and then call TextReplaced or LineAppended so the window can update its memo. SetText,
 * the memo's own edit path, makes no callback. Recorded lines enter only through Activate on the
 * first showing, and CommentScript returns nothing until that has happened. The two free functions
 * choose where the script dialogs start and where the editor window opens.
 */
#include "lab/lab_editor.h"

#include <algorithm>
#include <filesystem>

#include "lab/lab_files.h"
#include "platform/app_info.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/text_decode.h"

namespace kelvra {
namespace {

// An information box with only OK, under the Lab help context.
void Say(const char* text) { ShowMsgBox("", "", text, mtInformation, mbOK, kAutomaticDefault, kLabHelpContext); }

}  // namespace

std::string TLabEditor::Text() const {
  std::string text;
  // There is no trailing newline, and no lines give "".
  for (size_t i = 0; i < lines_.size(); ++i) text += (i ? "\n" : "") + lines_[i];
  return text;
}

void TLabEditor::SetText(const std::string& text) {
  lines_ = SplitTextLines(text);
  // The text counts as changed on every call, even when it is the same as before.
  changed_ = true;
}

void TLabEditor::AppendLine(const std::string& line) {
  lines_.push_back(line);
  changed_ = true;
  // The hook lets the window append one line instead of reloading the whole memo.
  if (LineAppended) LineAppended(line);
}

void TLabEditor::Activate(std::vector<std::string> recorded) {
  // Only the first activation, and only with an empty editor, takes the recorded lines; active_ is
  // set in every case.
  if (!active_ && lines_.empty() && !recorded.empty()) {
    lines_ = std::move(recorded);
    changed_ = true;
    if (TextReplaced) TextReplaced();
  }
  active_ = true;
}

std::string TLabEditor::Caption() const {
  return ScriptName.empty() ? "Lab Script" : "Lab Script - " + ScriptName;
}

bool TLabEditor::New() {
  if (ShowMsgBox("", "", "Clear Lab commands?", mtConfirmation, mbYes | mbNo, kAutomaticDefault, kLabHelpContext) ==
      mrNo)
    return false;
  lines_.clear();
  changed_ = true;
  if (TextReplaced) TextReplaced();
  return true;
}

bool TLabEditor::Open(const std::string& path) {
  std::vector<std::string> lines;
  std::string error;
  // On a failed read the lines, ScriptFolder and ScriptName are left as they were.
  if (!ReadLabScriptFile(path, lines, error)) {
    ShowMsgBox("", "", error, mtError, mbOK, kAutomaticDefault, kLabHelpContext);
    return false;
  }
  lines_ = std::move(lines);
  changed_ = true;
  const std::filesystem::path p(path);
  ScriptFolder = p.parent_path().string();
  ScriptName = p.filename().string();
  if (TextReplaced) TextReplaced();
  return true;
}

bool TLabEditor::Save(const std::string& path) {
  std::string error;
  // The error text from the write is not shown, only the fixed message; changed_ is not reset by a
  // successful save.
  if (!WriteLabScriptFile(path, lines_, error)) {
    ShowMsgBox("", "", "Cannot access drive/folder.\nCheck device or security settings.\nSave aborted.", mtError, mbOK,
               kAutomaticDefault, kLabHelpContext);
    return false;
  }
  const std::filesystem::path p(path);
  ScriptFolder = p.parent_path().string();
  ScriptName = p.filename().string();
  return true;
}

void TLabEditor::ToggleNoBackup() {
  NoBackup = !NoBackup;
  Say(NoBackup ? "Image backup before lab processing disabled for faster operation."
               : "Image backup before lab processing enabled.");
}

void TLabEditor::ToggleComments() {
  Comments = !Comments;
  Say(Comments ? "Lab commands will be added to JPEG file as comments for future reference."
               : "Additional JPEG comments disabled.");
}

std::string TLabEditor::CommentScript() const {
  if (!active_ || !Comments || lines_.empty()) return {};
  std::string text;
  // Every line ends with "\n", unlike Text: "a" and "b" give "a\nb\n".
  for (const std::string& line : lines_) text += line + "\n";
  return text;
}

std::string LabScriptFolder(const TLabEditor& editor) {
  std::error_code ec;
  // The error_code overload makes a missing or unreadable folder yield false instead of throwing.
  if (!editor.ScriptFolder.empty() && std::filesystem::is_directory(editor.ScriptFolder, ec)) return editor.ScriptFolder;
  const std::filesystem::path scripts = ProgramFolder() / "bipfiles";
  return (std::filesystem::is_directory(scripts, ec) ? scripts : ProgramFolder()).string();
}

TWindowBounds LabEditorBounds(const TWindowBounds& saved, int screenWidth, int screenHeight, int mainRight) {
  if (saved.Left == -1) {
    // With a 1920-pixel screen and the main window's right edge at 1200, there are 720 pixels
    // free, so the result is {1200, 0, 1520, 480}.
    if (screenWidth - mainRight > 320) return {mainRight, 0, mainRight + 320, 480};
    return {0, 0, 320, 480};
  }
  // The bounds are clamped to the screen: {-10, 20, 2000, 900} on 1920 x 1080 becomes {0, 20,
  // 1920, 900}.
  TWindowBounds b{std::max(saved.Left, 0), std::max(saved.Top, 0), std::min(saved.Right, screenWidth),
                  std::min(saved.Bottom, screenHeight)};
  if (b.Right - b.Left < 64 || b.Bottom - b.Top < 64) {
    const int w = screenWidth / 2, h = screenHeight * 3 / 4;
    // On 1920 x 1080 the size becomes 960 x 810, and Left and Top are capped at 960 and 270 so
    // that the enlarged window still fits.
    b.Left = std::min(b.Left, screenWidth - w);
    b.Top = std::min(b.Top, screenHeight - h);
    b.Right = b.Left + w;
    b.Bottom = b.Top + h;
  }
  return b;
}

}  // namespace kelvra
