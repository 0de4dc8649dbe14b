/*
 * Connects the Lab interpreter to one picture document. A command row is an index into the
 * operation table, and running a row checks that the row is live and that its arguments pass
 * before the document applies it. File commands report failure through the error string, while
 * SaveScriptPicture turns save outcomes into exceptions. Save keeps the answers of a run's first
 * save in saveChosen_ and overwriteChosen_, so later saves repeat them until ForgetSaveChoice or a
 * refusal resets them.
 */
#include "viewer/lab_document_host.h"

#include <memory>

#include "imaging/formats/picture_formats.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "platform/dialogs.h"
#include "viewer/picture_save.h"

namespace kelvra {

namespace fs = std::filesystem;

void SaveScriptPicture(TPictureDocument& document, const fs::path& file, bool spend) {
  // The extension keeps its dot, so the error message drops the first character; with no extension
  // it stays empty.
  const std::string ext = file.extension().string();
  // The lookup takes the picture's depth along with the extension; nullptr means no writer fits
  // this pair.
  const TSaveFormat* format = SaveFormatForExtension(ext, document.PictureDepth());
  if (format == nullptr)
    throw std::runtime_error("Kelvra writes no \"" + (ext.empty() ? ext : ext.substr(1)) + "\" files");
  TSaveRequest request;
  request.Target = file;
  request.Format = format->Index;
  request.JpegSetting = kJpegSettingBatchDefault;
  request.Comment = DocumentJpegComment(document);
  request.FromLab = true;
  request.SpendPicture = spend;
  std::string why;
  // Every outcome ends the function: Saved returns, and the other two throw with the reason
  // SavePictureAs filled in.
  switch (SavePictureAs(document, request, &why)) {
    case TSaveOutcome::Saved: return;
    case TSaveOutcome::NoSpace: throw EInsufficientSpace(why);
    case TSaveOutcome::Failed: throw std::runtime_error(why);
  }
}

size_t TDocumentLabHost::CommandCount() const { return OperationTable().size(); }

std::string_view TDocumentLabHost::CommandKeyword(size_t row) const {
  const char* keyword = OperationTable()[row].LabKeyword;
  return keyword ? std::string_view(keyword) : std::string_view();
}

TLabControl TDocumentLabHost::CommandControl(size_t row) const { return OperationTable()[row].Control; }

TLabRunResult TDocumentLabHost::RunCommand(size_t row, const TLabArgs& args, std::string& error) {
  const TOperationCall call{&OperationTable()[row], args};
  // A row without a live operation reports Unavailable, and arguments failing the rule or size
  // condition report Skipped; in both cases Apply is never reached and the picture is not touched.
  if (!call.Def->Live()) return TLabRunResult::Unavailable;
  if (!call.ArgumentsAccepted(doc_.PictureWidth(), doc_.PictureHeight())) return TLabRunResult::Skipped;
  if (doc_.Apply(call, call.Def->LabKeyword)) return TLabRunResult::Ran;
  // A failure the document gave no message for still gets a reason in the script's report.
  error = doc_.LastError().empty() ? "the operation failed" : doc_.LastError();
  return TLabRunResult::Failed;
}

void TDocumentLabHost::ClearBuffers(bool keepDuplicate) {
  // The duplicate is the only picture a script parks in the document so far; the undo
  // copy is never touched.
  if (!keepDuplicate) doc_.Corrections.DuplicateBitmap = TBitmap();
}

void TDocumentLabHost::ProcessMessages() {
  if (OnProcessMessages) OnProcessMessages();
}

void TDocumentLabHost::Repaint() {
  if (OnRepaint) OnRepaint();
}

uint64_t TDocumentLabHost::TickCount() {
  // An injected Clock wins; otherwise the steady clock is used, which wall-clock changes cannot
  // move backwards.
  if (Clock) return Clock();
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

bool TDocumentLabHost::Reload(std::string& error) {
  const TOpenResult r = doc_.Reload(open_);
  if (!r.ok()) {
    error = r.Error.empty() ? "the picture's file cannot be opened" : r.Error;
    return false;
  }
  // Both opening paths call MakeTrueColor after success, so the script goes on with a picture
  // prepared the same way.
  doc_.MakeTrueColor();
  return true;
}

bool TDocumentLabHost::LoadKeepingName(const std::string& path, std::string& error) {
  const TOpenResult r = doc_.OpenKeepingName(path, open_);
  if (!r.ok()) {
    // Example: /a/b/c.png failing with an empty reason gives "c.png: not a picture".
    error = fs::path(path).filename().string() + ": " + (r.Error.empty() ? "not a picture" : r.Error);
    return false;
  }
  doc_.MakeTrueColor();
  return true;
}

bool TDocumentLabHost::StepBookmark(int direction, std::string& error) {
  if (OnStepBookmark) return OnStepBookmark(direction, error);
  error = "there is no bookmark list to step through";
  return false;
}

bool TDocumentLabHost::DeleteFile(const std::string& path, std::string& error) {
  // Without an injected trash, a fresh freedesktop trash is made for each call.
  if (Trash != nullptr) return Trash->MoveToTrash(path, error);
  TFreedesktopTrash trash;
  return trash.MoveToTrash(path, error);
}

bool TDocumentLabHost::Save(const std::string& suffix, std::string& error) {
  const std::string current = doc_.CurrentFile();
  if (current.empty()) {
    error = "the picture has no file, so there is no name to save under";
    return false;
  }
  if (WindowSave) {
    fs::path written;
    // first stays true until a save of this run succeeds; a failed or cancelled save clears
    // saveChosen_, so the next SAVE shows the dialog again.
    if (!WindowSave(suffix, !saveChosen_, written, error)) {
      saveChosen_ = false;
      if (error.empty()) error = "the save was cancelled";
      return false;
    }
    saveChosen_ = true;
    lastSaved_ = written;
    return true;
  }
  const fs::path source(current);
  const fs::path folder = SaveFolder.empty() ? source.parent_path() : SaveFolder;
  const std::string ext = SaveExtension.empty() ? source.extension().string() : SaveExtension;
  // Example: current /p/a.png, suffix _x, SaveExtension .jpg and no SaveFolder give /p/a_x.jpg.
  const fs::path target = folder / (source.stem().string() + suffix + ext);
  std::error_code ec;
  // An error while probing counts as the file not existing.
  if (fs::exists(target, ec) && !Overwrite) {
    if (!AskOverwrite) {
      error = target.string() + " exists (--overwrite replaces it)";
      return false;
    }
    // The first save of a run asks. No or Cancel returns false with error left empty and clears
    // saveChosen_, so the next save asks again. After Yes, later saves overwrite without asking.
    if (!saveChosen_) {
      const int answer = ShowMsgBox("", "Overwrite existing file", target.filename().string() + " exists.",
                                    mtConfirmation, mbYes | mbNo | mbCancel, ButtonIndex(mbCancel), 0);
      overwriteChosen_ = answer == mrYes;
      if (!overwriteChosen_) {
        saveChosen_ = false;
        return false;
      }
    } else if (!overwriteChosen_) {
      return false;
    }
  }
  try {
    // spend is left at false, since the run goes on with the document's picture.
    SaveScriptPicture(doc_, target);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  saveChosen_ = true;
  lastSaved_ = target;
  doc_.SetModified(false);
  return true;
}

std::optional<TLabRunReport> PerformLabScript(TPictureDocument& doc, const TLabEditor& editor, TDocumentLabHost& host,
                                              const TLabRunOptions& options) {
  if (editor.Lines().empty()) return std::nullopt;
  // Cleared first, so an Esc from an earlier run cannot stop this one.
  host.ClearStop();
  // The copy taken here is the one Undo restores after the run.
  if (!editor.NoBackup && !doc.AutoBackUp()) return std::nullopt;
  // The scope object lives until RunLabScript returns, so the whole run happens inside it.
  auto script = doc.ScriptScope(true);
  return RunLabScript(host, editor.Lines(), options);
}

void ActivateLabEditor(TPictureDocument& doc, TLabEditor& editor) {
  editor.Activate(doc.TakeRecordedCommands());
  // Both callbacks hold the editor by reference, so the editor must outlive the document's use of
  // them.
  doc.LabRecorder = [&editor](const std::string& line) { editor.AppendLine(line); };
  doc.LabCommentScript = [&editor] { return editor.CommentScript(); };
}

TScriptViewAnswer AskAboutViewSettings(int32_t viewGamma, bool autoResize, bool& yesToAll) {
  // Example: gamma 100 with resizing off returns Go without a dialog. Once yesToAll is set, every
  // later call also returns Go at once.
  if (yesToAll || (viewGamma == 100 && !autoResize)) return TScriptViewAnswer::Go;
  const std::string first = viewGamma != 100 ? "You have screen gamma enabled, which is cumulative;\n"
                                             : "You have an automatic resizing feature enabled;\n";
  const int answer = ShowMsgBox("", "", first + "it will affect batch image processing results.\nDisable?",
                                mtConfirmation, mbYes | mbNo | mbYesToAll, kAutomaticDefault, 0);
  switch (answer) {
    case mrYesToAll: yesToAll = true; return TScriptViewAnswer::DisableFirst;
    case mrYes: return TScriptViewAnswer::DisableFirst;
    case mrNo: return TScriptViewAnswer::Go;
    // Closing the box, or any answer not listed, cancels.
    default: return TScriptViewAnswer::Cancel;
  }
}

}  // namespace kelvra
