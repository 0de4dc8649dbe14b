// The Lab interpreter's host over the picture document: what the window and kelvra-cli
// both hand the interpreter, so a script does the same in either.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "lab/lab_editor.h"
#include "lab/lab_host.h"
#include "lab/lab_interpreter.h"
#include "platform/trash.h"
#include "viewer/picture_document.h"

namespace kelvra {

// Writes the document's picture in the format its extension names through the one save
// (beside the target, then renamed over it); the picture keeps its name. Every picture a
// script leaves behind is written here. spend: the caller is done with the picture.
// Throws with the reason on failure (EInsufficientSpace when the disk is full).
void SaveScriptPicture(TPictureDocument& document, const std::filesystem::path& file, bool spend = false);

class TDocumentLabHost : public ILabHost {
 public:
  TDocumentLabHost(TPictureDocument& document, TOpenOptions open) : doc_(document), open_(std::move(open)) {}

  size_t CommandCount() const override;
  std::string_view CommandKeyword(size_t row) const override;
  TLabControl CommandControl(size_t row) const override;
  TLabRunResult RunCommand(size_t row, const TLabArgs& args, std::string& error) override;

  void ProcessMessages() override;
  bool StopRequested() override { return stop_; }
  void SetStatus(const std::string& text) override { doc_.SetStatus(text); }
  void MakeTrueColor() override { doc_.MakeTrueColor(); }
  void Repaint() override;
  uint64_t TickCount() override;

  std::string CurrentFile() const override { return doc_.CurrentFile(); }
  void ClearModified() override { doc_.SetModified(false); }
  bool Reload(std::string& error) override;
  bool LoadKeepingName(const std::string& path, std::string& error) override;
  bool StepBookmark(int direction, std::string& error) override;
  bool DeleteFile(const std::string& path, std::string& error) override;
  bool Save(const std::string& suffix, std::string& error) override;
  void ForgetSaveChoice() override { saveChosen_ = false; }
  // The document parks no pictures for scripts yet: there is nothing besides the undo
  // copy, which a run keeps.
  void ClearBuffers(bool keepDuplicate) override;

  // How RELOAD and LOADFILE open files from now on.
  void SetOpenOptions(TOpenOptions open) { open_ = std::move(open); }
  // Esc or a click on the picture during a run; a new run starts without it.
  void RequestStop() { stop_ = true; }
  void ClearStop() { stop_ = false; }

  // ---- What the front end supplies ----
  std::function<void()> OnProcessMessages;
  std::function<void()> OnRepaint;
  // NEXT and PREVIOUS; without it they fail (no bookmark list).
  std::function<bool(int direction, std::string& error)> OnStepBookmark;
  std::function<uint64_t()> Clock;  // milliseconds; the steady clock when unset
  ITrash* Trash = nullptr;          // the freedesktop trash when unset
  // Where SAVE writes: the picture's folder and its own format unless set (".jpg").
  std::filesystem::path SaveFolder;
  std::string SaveExtension;
  // An existing file is replaced: always, or after the overwrite question of the first
  // save of a run (AskOverwrite), else never.
  bool Overwrite = false;
  bool AskOverwrite = false;
  // The last file a SAVE wrote.
  const std::filesystem::path& LastSaved() const { return lastSaved_; }
  // The window's SAVE: the "&Save as" command in its script form. first: the run's first
  // save, which shows the dialog; later ones take the choice made there. Sets written to
  // the file, or error; false when nothing was written (a cancel ends the run).
  std::function<bool(const std::string& suffix, bool first, std::filesystem::path& written, std::string& error)>
      WindowSave;

 private:
  TPictureDocument& doc_;
  TOpenOptions open_;
  bool stop_ = false;
  bool saveChosen_ = false;
  bool overwriteChosen_ = false;
  std::filesystem::path lastSaved_;
};

// "&Perform": runs the editor's script on the document. Nothing happens for an empty
// script or when the undo copy (skipped with the no-undo option) cannot be taken. The
// operations inside take no undo copies, ask nothing and record nothing.
std::optional<TLabRunReport> PerformLabScript(TPictureDocument& document, const TLabEditor& editor,
                                              TDocumentLabHost& host, const TLabRunOptions& options = {});

// The first showing of the Lab editor takes the lines recorded so far; from then on the
// document records into the editor.
void ActivateLabEditor(TPictureDocument& document, TLabEditor& editor);

// What "&Perform script" does about a view setting that would change what a script sees.
enum class TScriptViewAnswer { Go, DisableFirst, Cancel };
// Asks when the view gamma is not 100 or pictures are resized as they open, unless the
// user answered Yes to All before (yesToAll, kept for the run).
TScriptViewAnswer AskAboutViewSettings(int32_t viewGamma, bool autoResize, bool& yesToAll);

}  // namespace kelvra
