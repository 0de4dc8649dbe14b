// TPictureDocument: the current picture of the viewer and the one road of every change
// to it. It owns the working bitmap and everything known about the picture (its file,
// pages, modified flag), the one-level undo copy, the selection in picture coordinates,
// the channel maps and the flags of a running script. The window, the Lab interpreter
// and kelvra-cli all drive this object; none of them holds picture state of its own.
//
// Conventions:
// - Commands commit only on success: a failed open, page change, undo or operation
//   leaves the picture, its name and its flags as they were.
// - Questions and messages go through the dialogs interface (platform/dialogs.h), so
//   tests answer them with the scripted dialogs and kelvra-cli with defaults.
// - Observers are told what changed after each command (a bit set of TDocumentChange).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "enhance/correction_state.h"
#include "imaging/bitmap.h"
#include "imaging/imglib/imglib.h"
#include "viewer/operations.h"
#include "viewer/picture_loader.h"
#include "viewer/quad_grid.h"
#include "viewer/selection.h"
#include "viewer/view_geometry.h"

namespace kelvra {

// Where the picture came from.
enum class TSourceKind { None, File, Untitled };

struct TPictureSource {
  TSourceKind Kind = TSourceKind::None;
  std::string Path;  // only for File

  static TPictureSource FromFile(std::string path) { return {TSourceKind::File, std::move(path)}; }
  static TPictureSource Untitled() { return {TSourceKind::Untitled, {}}; }
  bool IsFile() const { return Kind == TSourceKind::File; }
  bool IsNone() const { return Kind == TSourceKind::None; }
  bool IsUntitled() const { return Kind == TSourceKind::Untitled; }
  // The name the caption and the status show: the path, "Untitled", or "" for none.
  std::string Name() const;
  friend bool operator==(const TPictureSource&, const TPictureSource&) = default;
};

enum TDocumentChange : uint32_t {
  dcPicture = 1,     // pixels, size or depth
  dcSource = 2,      // the file, its name or the modified flag
  dcStatus = 4,      // the status text or the busy state
  dcUndo = 8,        // whether undo is available
  dcSelection = 16,  // the selection in picture coordinates
  dcPages = 32,      // page count or current page
};

// How an open ended.
enum class TOpenStatus {
  Opened,
  Media,       // a sound or video file: not a picture
  NotFound,    // the probe found no picture (missing, damaged, unknown kind)
  Failed,      // the decoder refused the file; Error says why
  NoEmbedded,  // an embedded thumbnail was asked for and there is none
};

struct TOpenResult {
  TOpenStatus Status = TOpenStatus::Failed;
  std::string Error;
  std::string Warning;  // opened, but damaged: what the status bar says
  bool ok() const { return Status == TOpenStatus::Opened; }
};

// What the viewer does to every picture it opens, beyond decoding it.
struct TOpenExtras {
  int32_t ViewGamma = 100;  // hundredths; not an edit, so the picture stays unmodified
  // The size an aspect mode resamples a single-page picture to (none: keep its size).
  std::function<std::optional<TViewSize>(TViewSize picture)> AspectTarget;
};

class TPictureDocument {
 public:
  TPictureDocument();
  ~TPictureDocument();
  TPictureDocument(const TPictureDocument&) = delete;
  TPictureDocument& operator=(const TPictureDocument&) = delete;

  // ---- The picture ----
  const TBitmap& Bitmap() const { return bitmap_; }
  const TPictureSource& Source() const { return source_; }
  const TPictureSource& PreviousSource() const { return previousSource_; }
  // The path of a picture with a file, else "".
  const std::string& CurrentFile() const;
  std::string CurrentExt() const;  // upper case with the dot, "" without a file
  int32_t PictureWidth() const { return bitmap_.Width(); }
  int32_t PictureHeight() const { return bitmap_.Height(); }
  int16_t PictureDepth() const;  // 1, 4, 8 or 24
  int32_t FileWidth() const { return fileWidth_; }
  int32_t FileHeight() const { return fileHeight_; }
  bool ReducedDecode() const { return reducedDecode_; }
  int32_t ReductionFactor() const { return reductionFactor_; }
  int32_t PageCount() const { return pageCount_; }
  int32_t CurrentPage() const { return currentPage_; }  // from 0
  bool PictureShown() const { return pictureShown_; }
  bool Modified() const { return modified_; }
  void SetModified(bool on);
  const std::string& PcdInfo() const { return pcdInfo_; }
  const std::string& PcdRightsFile() const { return pcdRightsFile_; }
  // Only part of the file could be read (the rest is filled grey).
  bool Damaged() const { return damaged_; }
  // A text file shown in the text view: the source is the file, the bitmap unchanged.
  bool ShowingText() const { return showingText_; }
  // A picture shown that commands can work on (not a blank, not a text file).
  bool PictureReady() const { return pictureShown_ && !bitmap_.Empty() && !showingText_; }

  // ---- Opening ----
  // Probes and decodes path; on success it becomes the current picture (unmodified,
  // no undo, no pages unless the file has them). Nothing changes on failure.
  TOpenResult Open(const std::string& path, const TOpenOptions& options, const TOpenExtras& extras = {});
  // The current file again.
  TOpenResult Reload(const TOpenOptions& options, const TOpenExtras& extras = {});
  // Opens path as the picture but keeps the current name on it (a script's LOADFILE:
  // a later save writes under the name the picture had).
  TOpenResult OpenKeepingName(const std::string& path, const TOpenOptions& options);
  // Page n (from 0) of a multi-page file; false with error when it cannot be shown.
  bool ShowPage(int32_t page, const TOpenOptions& options, std::string* error = nullptr);
  // A new untitled picture filled with colour (0x00BBGGRR).
  void NewPicture(int32_t width, int32_t height, uint32_t colour);
  // The blank 32 x 32 picture in the colour (0x00BBGGRR); the source stays.
  void ShowBlank(uint32_t colour);
  // A text file shown instead of a picture.
  void ShowText(const std::string& path);
  // Moves the picture out for a caller done with the document, such as a converter that
  // writes it once: no copy is made. The document is left with no picture shown.
  TBitmap TakeBitmap();
  // Drops the pages of a multi-page file (after an edit the picture is one page).
  void ForgetPages();
  // After the picture was written: unmodified and, given a path, that file (one page,
  // at the size it has now).
  void Saved(const std::optional<std::string>& path);

  // ---- The editing frame ----
  // The one road: backup, 24 bits where needed, the operation, ProcessDone, the Lab line.
  // context names the step for error reports. False when it did not run or failed.
  // other: the picture a paste draws.
  bool Apply(const TOperationCall& call, const std::string& context, const TBitmap* other = nullptr);
  // Why the last operation failed ("" when it did not).
  const std::string& LastError() const { return lastError_; }
  // Memory check and undo copy before an edit; false means the edit must not run.
  bool AutoBackUp();
  bool UndoAvailable() const { return undoAvailable_; }
  // Restores the undo copy (one level): pixels, depth and palette.
  bool Undo();
  // After any change: status "Ready.", modified, pages gone, observers told.
  void ProcessDone();
  // Appends a Lab line to the recorder, or to the run's recorded lines when none listens.
  void RecordLabCommand(const std::string& line);
  const std::vector<std::string>& RecordedCommands() const { return recorded_; }
  // Hands the run's recorded lines over (to the Lab editor when it first opens).
  std::vector<std::string> TakeRecordedCommands();
  // The Lab editor's recorder, once it exists.
  std::function<void(const std::string&)> LabRecorder;
  // The Lab editor's script while its JPEG comment option is on ("" otherwise): saves into
  // JPEG carry it as their comment.
  std::function<std::string()> LabCommentScript;
  // True when the picture's memory cannot be provided (a warning is shown).
  bool MemoryRunningLow();
  // Bytes the system can give now; tests replace it.
  std::function<uint64_t()> AvailableMemory;
  // Resets the imaging library around the picture after a failed backup.
  void RecoverBitmap();

  // Commands of the editing frame on a rectangle in picture coordinates.
  bool Crop(TSelection region);
  bool Trim(TSelection region);
  bool Flip(bool vertical);
  // Clockwise hundredths of a degree; fine records "ROTATE_FINE=" (else "ROTATE=" in
  // whole degrees).
  bool Rotate(int32_t clockwiseHundredths, bool fine);
  // The clipboard: the whole picture, or a region (a selection, a grid cell, the viewport).
  bool CopyImage();
  bool CopyRegion(TSelection region);
  // The clipboard's picture becomes an untitled picture (after the unsaved question).
  bool PasteImage();
  // The clipboard's picture drawn at the region's top-left corner, cut to the region.
  bool PasteIntoSelection(TSelection region);
  bool ClipboardHasPicture() const;
  // Asked before a paste replaces a modified picture; none set means yes.
  std::function<bool()> AskDiscard;

  // ---- The selection (picture coordinates) ----
  TSelection SelectionRect;
  TSelection LastSelection;
  TViewRect LastZoomRegion;
  TQuadChoice GridChoice;  // the grid presets' last choice, for the run
  void SetSelection(TSelection s);

  // The picture in 24 bits; not an edit (the modified flag and undo stay).
  void MakeTrueColor();

  // ---- Shared with the operations ----
  // The channel maps, histograms, Param1..Param3, the conform data and the duplicate
  // picture the corrections share for the run.
  TCorrectionState Corrections;
  uint32_t BackgroundColor = 0;  // 0x00BBGGRR

  // ---- Flags ----
  bool ScriptRunning() const { return scriptRunning_; }
  bool QuietMode() const { return quietMode_; }
  bool Busy() const { return busy_; }
  bool NoLabBackup() const { return noLabBackup_; }
  // Set for a scope and put back when it ends, also by an exception.
  class TFlagScope {
   public:
    TFlagScope(bool& flag, bool on) : flag_(flag), old_(flag) { flag_ = on; }
    ~TFlagScope() { flag_ = old_; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

   private:
    bool& flag_;
    bool old_;
  };
  struct TScriptScope {
    TScriptScope(bool& running, bool& noBackup, bool noBackupOn) : Running(running, true), NoBackup(noBackup, noBackupOn) {}
    TFlagScope Running, NoBackup;
  };
  // A script runs: no questions, no recording and, with noBackup, no undo copies.
  [[nodiscard]] TScriptScope ScriptScope(bool noBackup) { return TScriptScope(scriptRunning_, noLabBackup_, noBackup); }
  [[nodiscard]] TFlagScope QuietScope() { return TFlagScope(quietMode_, true); }
  [[nodiscard]] TFlagScope BusyScope() { return TFlagScope(busy_, true); }

  // ---- Status ----
  const std::string& StatusText() const { return statusText_; }
  const std::string& BusyText() const { return busyText_; }
  void SetStatus(const std::string& text);
  // "Busy ..." with the step's text beside it.
  void StatusBusy(const std::string& text);

  // ---- Observers ----
  using TObserver = std::function<void(uint32_t changes)>;
  int Subscribe(TObserver observer);
  void Unsubscribe(int id);

 private:
  void Notify(uint32_t changes);
  void ClearUndo();
  void Commit(TOpenedPicture& picture, const std::string& path);
  // The source becomes the file; the one before it is remembered unless it is the same.
  void SetFileSource(const std::string& path);
  // The bitmap now holds a picture without a file (new or pasted).
  void BecomeUntitled();
  // The whole picture (no region) or a region of it, with the design's failure text.
  bool CopyToClipboard(std::optional<TSelection> region);
  bool RunOperation(const TOperationCall& call, const TOperationEnv& env);
  // AutoBackUp; moveIn hands the picture itself to the undo copy (for an operation that
  // builds a new picture from it).
  bool TakeBackup(bool moveIn);

  TBitmap bitmap_;
  TPictureSource source_;
  TPictureSource previousSource_;
  int32_t fileWidth_ = 0, fileHeight_ = 0;
  bool reducedDecode_ = false;
  int32_t reductionFactor_ = 1;
  int32_t pageCount_ = 0, currentPage_ = 0;
  ImgHandle pages_;
  bool pictureShown_ = false;
  bool modified_ = false;
  bool showingText_ = false;
  bool damaged_ = false;
  std::string pcdInfo_, pcdRightsFile_;

  TBitmap undo_;
  bool undoAvailable_ = false;
  bool undoModified_ = false;
  bool undoTaken_ = false;  // by the AutoBackUp of the command under way
  bool undoMoved_ = false;  // ... holding the picture itself, the working bitmap empty
  std::string lastError_;

  std::vector<std::string> recorded_;
  bool scriptRunning_ = false, noLabBackup_ = false, quietMode_ = false, busy_ = false;
  std::string statusText_, busyText_;

  std::vector<std::pair<int, TObserver>> observers_;
  int nextObserver_ = 1;
};

}  // namespace kelvra
