// TLabEditor: what the Lab script window holds and decides, without the window. The
// window (lab/ui) shows the text in its memo and forwards every command here.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/window_bounds.h"

namespace kelvra {

inline constexpr const char* kLabFileFilter = "BIP (Batch Image Processor)|*.bip";
inline constexpr int kLabHelpContext = 450;

class TLabEditor {
 public:
  // ---- The text ----
  const std::vector<std::string>& Lines() const { return lines_; }
  std::string Text() const;  // the lines joined by "\n"
  // The user's edit in the memo.
  void SetText(const std::string& text);
  // A recorded line; the window appends it to its memo.
  void AppendLine(const std::string& line);
  // Told when the text changed from here (not by SetText): recording, New, Open.
  std::function<void()> TextReplaced;
  std::function<void(const std::string& line)> LineAppended;
  // "&Save" and "&Perform" are enabled once the text changed.
  bool Changed() const { return changed_; }

  // ---- The window's life ----
  // The window has been shown at least once this run: recording goes to it from then on.
  bool Active() const { return active_; }
  // First showing: an empty memo takes the lines recorded so far.
  void Activate(std::vector<std::string> recorded);
  std::string Caption() const;  // "Lab Script" or "Lab Script - NAME"

  // ---- Commands ----
  // "&New": asks "Clear Lab commands?"; anything but No clears. True when cleared.
  bool New();
  // "&Open" of the chosen file. A file that cannot be read keeps the text and says why.
  bool Open(const std::string& path);
  // "&Save" to the chosen file; a failed write says the drive or folder cannot be reached.
  bool Save(const std::string& path);
  // The two options; each says what it now does.
  void ToggleNoBackup();
  void ToggleComments();
  bool NoBackup = false;   // "No &Undo (faster)"
  bool Comments = false;   // "Add commands as &JPEG comment"
  std::string ScriptFolder;  // where the file dialogs start
  std::string ScriptName;    // the last script file's name

  // The script a JPEG save carries as its comment: "" unless the window is active, the
  // option is on and the script has a line.
  std::string CommentScript() const;

 private:
  std::vector<std::string> lines_;
  bool changed_ = false;
  bool active_ = false;
};

// Where the script dialogs start: the folder of the last script, else "bipfiles" below
// the program's folder, else the program's folder.
std::string LabScriptFolder(const TLabEditor& editor);

// Where the editor window opens: 320 x 480 at the top left when never placed (Left -1),
// right of the main window when the screen has more than 320 pixels there; saved bounds
// kept on the screen, and a window under 64 pixels either way made half the screen wide
// and three quarters of it high.
TWindowBounds LabEditorBounds(const TWindowBounds& saved, int screenWidth, int screenHeight, int mainRight);

}  // namespace kelvra
