// What the Lab interpreter needs from the program around it. The interpreter sits
// below the viewer, so it never sees the picture document: the document (through an
// adapter in the viewer) answers these calls, in the window and in kelvra-cli alike.
//
// Conventions:
// - The command table is the viewer's operation table, seen row by row through the
//   host: its keywords in dispatch order, which rows are control commands, and a call
//   that runs an image row (its argument rule applied by the row itself).
// - Calls that can fail return false and say why in `error`, in words for the user.
// - Questions go through the dialogs interface (platform/dialogs.h), not through here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kelvra {

using TLabArgs = std::array<int32_t, 4>;  // A1..A4, 0 when absent

// The commands the interpreter runs itself rather than handing to an image operation.
enum class TLabControl : uint8_t {
  None,  // an image command (or one not available yet)
  BenchmarkStart,
  BenchmarkEnd,
  Reload,
  NoModifyFlag,
  Next,
  Previous,
  Prompt,
  Trace,
  PromptString,
  LoadFile,
  PromptNotFileString,
  PromptHasFileString,
  Delete,
  Loop,
  Save,
  ClearBuffers,
  TrueColor,
  Refresh,
};

// What running one image row did.
enum class TLabRunResult {
  Ran,
  Skipped,      // arguments outside what the row needs: the line does nothing
  Failed,       // the operation failed; error says why
  Unavailable,  // the row exists but its operation does not yet
};

class ILabHost {
 public:
  virtual ~ILabHost() = default;

  // ---- The command table, in dispatch order ----
  virtual size_t CommandCount() const = 0;
  virtual std::string_view CommandKeyword(size_t row) const = 0;
  virtual TLabControl CommandControl(size_t row) const = 0;
  virtual TLabRunResult RunCommand(size_t row, const TLabArgs& args, std::string& error) = 0;

  // ---- Between lines ----
  // Lets pending input through, so Esc or a click on the picture can ask for a stop.
  virtual void ProcessMessages() = 0;
  virtual bool StopRequested() = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // The picture in 24 bits (every line starts from there).
  virtual void MakeTrueColor() = 0;
  // Shows the picture as it is now and updates the caption.
  virtual void Repaint() = 0;
  // Milliseconds from any fixed start.
  virtual uint64_t TickCount() = 0;

  // ---- The picture and its file ----
  virtual std::string CurrentFile() const = 0;  // "" without a file
  virtual void ClearModified() = 0;
  virtual bool Reload(std::string& error) = 0;
  // Opens path as the picture but keeps the current file's name on it, so a later save
  // writes under that name.
  virtual bool LoadKeepingName(const std::string& path, std::string& error) = 0;
  // Steps through the bookmark list (+1 next, -1 previous).
  virtual bool StepBookmark(int direction, std::string& error) = 0;
  // Moves the file to the trash.
  virtual bool DeleteFile(const std::string& path, std::string& error) = 0;
  // The script form of Save As: the current name without its extension plus suffix.
  // The first save of a run makes the choices (format, overwriting); later saves reuse
  // them until ForgetSaveChoice. A cancel by the user returns false with an empty error.
  virtual bool Save(const std::string& suffix, std::string& error) = 0;
  virtual void ForgetSaveChoice() = 0;
  // Empties the pictures a script may have parked (scratch, backup, recovery copy and,
  // unless keepDuplicate, the duplicate); never the undo copy.
  virtual void ClearBuffers(bool keepDuplicate) = 0;
};

}  // namespace kelvra
