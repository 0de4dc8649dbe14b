/*
 * Runs the picture document: opening files and pages, untitled and blank pictures, the editing
 * frame with its one-level undo copy, the clipboard, the status text and observer notification. An
 * open decodes into a separate TOpenedPicture, and only Commit moves its bitmap, sizes and pages
 * into the document, so a failure before that leaves the document untouched. Each edit goes Apply,
 * then TakeBackup, RunOperation, ProcessDone and RecordLabCommand. TakeBackup sets undoTaken_ and
 * undoMoved_, and these tell RunOperation whether to build from the undo copy, work in place, or
 * work on a private copy. State changes end in Notify with a bit set of dcXxx values; quietMode_
 * silences the ones from SetStatus, StatusBusy and ProcessDone.
 */
#include "viewer/picture_document.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <span>
#include <utility>

#include "imaging/imglib/dib.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/le_bytes.h"
#include "platform/memory_status.h"
#include "platform/operation_context.h"
#include "viewer/edit_frame.h"

namespace kelvra {
namespace {

// Shared by the low-memory warning of MemoryRunningLow and the failure message of TakeBackup.
constexpr const char* kMemoryLowText =
    "Free memory is fragmented or running low.\nSelect Tools | Memory to clear and check buffers.\n";
constexpr const char* kClipboardFailedText = "Image may be too large for clipboard.\nFunction aborted.";

// Replaces b with a new 24-bit store of width by height, every pixel set to colour. For example,
// 0x00FF8000 gives the bytes FF, 80, 00 in each pixel: blue FF, green 80, red 00.
void FillBitmap(TBitmap& b, int32_t width, int32_t height, uint32_t colour) {
  PixelStore s;
  s.Allocate(width, height, 24);
  // Windows colour values are 0x00BBGGRR; rows hold blue, green, red.
  const uint8_t pixel[3] = {static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour)};
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = s.Row(y);
    for (int32_t x = 0; x < width; ++x) std::memcpy(row + 3 * x, pixel, 3);
  }
  b.AdoptStore(std::move(s));
}


void ShowError(const std::string& text) { ShowMsgBox("", "", text, mtError, mbOK, kAutomaticDefault, 0); }

}  // namespace

// None and any other kind give "", which the caption shows as no name.
std::string TPictureSource::Name() const {
  switch (Kind) {
    case TSourceKind::File: return Path;
    case TSourceKind::Untitled: return "Untitled";
    default: return {};
  }
}

// AvailableMemory starts as the system query; MemoryRunningLow treats an unset function as enough
// memory.
TPictureDocument::TPictureDocument() : AvailableMemory(AvailableMemoryBytes) {}
TPictureDocument::~TPictureDocument() = default;

const std::string& TPictureDocument::CurrentFile() const {
  // A function-local static, so the returned reference stays valid after the call even when there
  // is no file.
  static const std::string none;
  return source_.IsFile() ? source_.Path : none;
}

std::string TPictureDocument::CurrentExt() const { return UpperExtension(CurrentFile()); }

int16_t TPictureDocument::PictureDepth() const {
  // An empty bitmap reports 24, the depth a new picture would have.
  return bitmap_.Empty() ? int16_t{24} : ViewerDepth(bitmap_.Store().BitsPerPixel);
}

void TPictureDocument::SetModified(bool on) {
  // Observers hear dcSource only when the flag really changes.
  if (modified_ == on) return;
  modified_ = on;
  Notify(dcSource);
}

// ---- Opening ----

TOpenResult TPictureDocument::Open(const std::string& path, const TOpenOptions& options, const TOpenExtras& extras) {
  // A probe code of kProbeMedia means a sound or video file; any other negative code means no
  // picture was found. Both return before anything is decoded.
  const TProbeResult probe = ProbePicture(path, options);
  if (probe.Code == kProbeMedia) return {TOpenStatus::Media, {}, {}};
  if (probe.Code < 0) return {TOpenStatus::NotFound, {}, {}};
  // The decoded picture lives here until Commit; on every early return it is dropped with the
  // unique_ptr, and the document stays as it was.
  auto picture = std::make_unique<TOpenedPicture>();
  try {
    OpenPicture(path, probe, options, *picture);
    // An embedded-thumbnail request on a file without one fails, even though the file decoded.
    if (options.Embedded && !picture->EmbeddedFound) return {TOpenStatus::NoEmbedded, {}, {}};
    TBitmap& b = picture->Bitmap;
    // Aspect modes resample each single-page picture as it arrives.
    if (extras.AspectTarget && picture->PageCount <= 1 && !b.Empty()) {
      const std::optional<TViewSize> target = extras.AspectTarget({b.Width(), b.Height()});
      if (target && target->Width > 0 && target->Height > 0 &&
          (target->Width != b.Width() || target->Height != b.Height())) {
        // The opened picture's store moves into the imaging library; if either the wrap or the
        // resample gives an empty handle, the open fails with the library's status text.
        ImgHandle source = ImgFromPixels(b.TakeStore());
        ImgHandle resized = source ? ImgCopy(source, target->Width, target->Height, nullptr, kImgCopySmooth)
                                   : ImgHandle();
        if (!resized) return {TOpenStatus::Failed, ImgGetStatusText(), {}};
        b.AdoptStore(ImgTakePixels(resized));
      }
    }
    // The view gamma follows the user from picture to picture; it is not an edit.
    if (extras.ViewGamma != 100) DoGamma(b, extras.ViewGamma, Corrections.Maps);
  } catch (const std::exception& e) {
    // Any std::exception from the decode, the resample or the gamma becomes a Failed result
    // carrying its message.
    return {TOpenStatus::Failed, e.what(), {}};
  }
  // Reached only after every step succeeded; from here the document takes the new picture.
  Commit(*picture, path);
  // An embedded thumbnail is shown at its own size, so it does not count as a reduced decode of
  // the file.
  if (options.Embedded) reducedDecode_ = false;
  Notify(dcPicture | dcSource | dcUndo | dcPages);
  return {TOpenStatus::Opened, {}, picture->Damaged ? picture->Warning : std::string()};
}

void TPictureDocument::SetFileSource(const std::string& path) {
  // Reopening the same path keeps the older previous source. For example, opening a.png, then
  // b.png, then b.png again leaves a.png as the previous one.
  if (!(source_.IsFile() && source_.Path == path)) previousSource_ = source_;
  source_ = TPictureSource::FromFile(path);
}

void TPictureDocument::BecomeUntitled() {
  previousSource_ = source_;
  source_ = TPictureSource::Untitled();
  damaged_ = false;
  reducedDecode_ = false;
  reductionFactor_ = 1;
  // With no file behind it, the file size is the picture's own size.
  fileWidth_ = bitmap_.Width();
  fileHeight_ = bitmap_.Height();
  pictureShown_ = true;
  showingText_ = false;
  // ProcessDone marks the picture modified, so a new or pasted picture asks to be saved.
  ProcessDone();
  Notify(dcSource);
}

// Moves the decoded picture and its file data in field by field; the undo copy of the old picture
// is dropped, since it belongs to a different picture.
void TPictureDocument::Commit(TOpenedPicture& p, const std::string& path) {
  SetFileSource(path);
  bitmap_.AdoptStore(p.Bitmap.TakeStore());
  fileWidth_ = p.FileWidth;
  fileHeight_ = p.FileHeight;
  reducedDecode_ = p.ReducedDecode;
  reductionFactor_ = p.ReductionFactor;
  pageCount_ = p.PageCount;
  currentPage_ = p.CurrentPage;
  pages_ = std::move(p.Pages);
  pcdInfo_ = p.PcdInfo;
  pcdRightsFile_ = p.PcdRightsFile;
  pictureShown_ = true;
  showingText_ = false;
  damaged_ = p.Damaged;
  modified_ = false;
  ClearUndo();
}

TOpenResult TPictureDocument::Reload(const TOpenOptions& options, const TOpenExtras& extras) {
  if (!source_.IsFile()) return {TOpenStatus::NotFound, {}, {}};
  // A copy: Open reassigns source_, so it is not handed a reference into it.
  const std::string path = source_.Path;
  return Open(path, options, extras);
}

TOpenResult TPictureDocument::OpenKeepingName(const std::string& path, const TOpenOptions& options) {
  // Open replaces the source and previous source; both are put back only on success, because a
  // failed Open changed nothing.
  const TPictureSource keep = source_, before = previousSource_;
  TOpenResult r = Open(path, options);
  if (r.ok()) {
    source_ = keep;
    previousSource_ = before;
    Notify(dcSource);
  }
  return r;
}

bool TPictureDocument::ShowPage(int32_t page, const TOpenOptions& options, std::string* error) {
  if (!pages_ || pageCount_ < 2 || page < 0 || page >= pageCount_) return false;
  TOpenedPicture p;
  // LoadPicturePage works on a TOpenedPicture, so the open page handle is lent to one and taken
  // back whether the load throws or not.
  p.Pages = std::move(pages_);
  p.PageCount = pageCount_;
  try {
    LoadPicturePage(p, page, options);
  } catch (const std::exception& e) {
    pages_ = std::move(p.Pages);
    if (error) *error = e.what();
    return false;
  }
  pages_ = std::move(p.Pages);
  currentPage_ = page;
  bitmap_.AdoptStore(p.Bitmap.TakeStore());
  // A page is shown whole and unedited: not reduced, not modified, no undo.
  reducedDecode_ = false;
  modified_ = false;
  ClearUndo();
  Notify(dcPicture | dcPages | dcSource | dcUndo);
  return true;
}

void TPictureDocument::NewPicture(int32_t width, int32_t height, uint32_t colour) {
  // FillBitmap replaces the store, so the undo copy of the old picture is dropped next.
  FillBitmap(bitmap_, width, height, colour);
  ClearUndo();
  BecomeUntitled();
}

void TPictureDocument::ShowBlank(uint32_t colour) {
  FillBitmap(bitmap_, 32, 32, colour);
  // With pictureShown_ false, PictureReady and Apply refuse to work on the blank.
  pictureShown_ = false;
  Notify(dcPicture);
}

TBitmap TPictureDocument::TakeBitmap() {
  TBitmap taken = std::move(bitmap_);
  // Commands refuse to run from here on until a picture is opened or made again.
  pictureShown_ = false;
  ForgetPages();
  ClearUndo();
  Notify(dcPicture | dcUndo | dcPages);
  return taken;
}

void TPictureDocument::ShowText(const std::string& path) {
  SetFileSource(path);
  showingText_ = true;
  // The bitmap stays as it was; only the source, flags, pages and undo change.
  modified_ = false;
  ForgetPages();
  ClearUndo();
  Notify(dcSource | dcUndo | dcPages);
}

void TPictureDocument::Saved(const std::optional<std::string>& path) {
  modified_ = false;
  uint32_t changes = dcSource;
  if (path) {
    SetFileSource(*path);
    showingText_ = false;
    damaged_ = false;
    reducedDecode_ = false;
    reductionFactor_ = 1;
    fileWidth_ = bitmap_.Width();
    fileHeight_ = bitmap_.Height();
    // dcPages is sent only when there were pages to drop.
    if (pageCount_ > 0) changes |= dcPages;
    ForgetPages();
  }
  Notify(changes);
}

void TPictureDocument::ForgetPages() {
  pages_.reset();
  pageCount_ = 0;
  currentPage_ = 0;
}

// ---- The editing frame ----

bool TPictureDocument::MemoryRunningLow() {
  // The size the current picture would take at its depth, used as the amount the next copy of it
  // needs.
  const uint64_t needed = PictureBytes(bitmap_.Width(), bitmap_.Height(), PictureDepth());
  // Without an AvailableMemory function, actual equals needed, so memory never counts as low.
  const uint64_t actual = AvailableMemory ? AvailableMemory() : needed;
  if (actual >= needed) return false;
  ShowMsgBox("", "", std::string(kMemoryLowText) + "\nRequired=" + std::to_string(needed) +
                         " Actual=" + std::to_string(actual),
             mtWarning, mbOK, kAutomaticDefault, 0);
  return true;
}

void TPictureDocument::ClearUndo() {
  // Taking the store out and dropping it frees the undo copy.
  undo_.TakeStore();
  const bool was = undoAvailable_;
  undoAvailable_ = false;
  // dcUndo is sent only when undo was available before.
  if (was) Notify(dcUndo);
}

bool TPictureDocument::AutoBackUp() { return TakeBackup(false); }

bool TPictureDocument::TakeBackup(bool moveIn) {
  // Reset first, so RunOperation sees only what this command's backup did; an early return leaves
  // both false and the operation works on its own copy.
  undoTaken_ = undoMoved_ = false;
  // A step of another command, or a script that asked for no backups: nothing to keep.
  if (busy_ || (scriptRunning_ && noLabBackup_)) return true;
  SetOperationContext({});
  StatusBusy("Creating backup...");
  // The previous copy goes first, also when this backup then fails, so after a failed backup there
  // is no undo.
  ClearUndo();
  const bool low = MemoryRunningLow();
  bool copied = false;
  if (!low) {
    try {
      // An operation that builds a new picture reads the backup itself, so the picture
      // moves in rather than being copied.
      if (moveIn)
        undo_.AdoptStore(bitmap_.TakeStore());
      else
        undo_.Assign(bitmap_);
      copied = true;
    } catch (const std::exception&) {
      undo_.TakeStore();
    }
  }
  if (copied) {
    undoModified_ = modified_;
    undoAvailable_ = true;
    undoTaken_ = true;
    undoMoved_ = moveIn;
    SetStatus("Ready.");
    Notify(dcUndo);
    return true;
  }
  // A picture that could not be backed up for lack of memory is marked modified, so the message
  // below advises saving it.
  if (low) modified_ = true;
  SetStatus("Error.");
  std::string text = OperationContext() + "\nBackup failed. " + kMemoryLowText + "\n";
  if (modified_)
    text += "It is recommended that you save modifications\nto a file now; then close and restart application.";
  ShowMsgBox("", "", text, mtError, mbOK, kAutomaticDefault, 0);
  // Only a failed copy, not low memory, resets the imaging library.
  if (!low) RecoverBitmap();
  return false;
}

void TPictureDocument::RecoverBitmap() {
  // The working bitmap was never touched by the failed copy, so it is its own recovery
  // copy; the imaging library starts afresh around it.
  ForgetPages();
  // The imaging library shuts down and the picture readers start again; the working bitmap is
  // kept, and ProcessDone then marks it modified and drops its pages.
  ImgShutdown();
  InitPictureReaders();
  ProcessDone();
}

bool TPictureDocument::Undo() {
  if (!undoAvailable_) return false;
  SetStatus("Loading backup...");
  // The copy moves back without a new allocation; a store that will not take leaves the
  // current picture as it was.
  PixelStore restored = undo_.TakeStore();
  try {
    bitmap_.AdoptStore(std::move(restored));
  } catch (const std::exception&) {
    // The copy was already taken out of undo_, so undo stays unavailable after a failure.
    undoAvailable_ = false;
    SetStatus("Error.");
    ShowError("Undo failed.");
    Notify(dcUndo | dcStatus);
    return false;
  }
  undoAvailable_ = false;
  const bool wasModified = undoModified_;
  ProcessDone();
  // ProcessDone always sets modified_, so the flag saved with the backup is restored after it; in
  // the other order a restored unmodified picture would show as modified.
  modified_ = wasModified;
  Notify(dcUndo | dcSource);
  return true;
}

void TPictureDocument::ProcessDone() {
  ForgetPages();
  // An edited picture is a picture of its own size, no longer the file seen reduced.
  reducedDecode_ = false;
  reductionFactor_ = 1;
  // Every edit, undo and recovery goes through here, so each leaves the picture modified and
  // without pages.
  modified_ = true;
  statusText_ = "Ready.";
  busyText_.clear();
  if (!quietMode_) Notify(dcPicture | dcSource | dcStatus | dcPages);
}

void TPictureDocument::RecordLabCommand(const std::string& line) {
  // Lines from a running script are not recorded, nor are empty lines.
  if (line.empty() || scriptRunning_) return;
  if (LabRecorder)
    LabRecorder(line);
  else
    recorded_.push_back(line);
}

// Leaves the buffer empty, so later lines start a fresh list.
std::vector<std::string> TPictureDocument::TakeRecordedCommands() { return std::exchange(recorded_, {}); }

void TPictureDocument::MakeTrueColor() {
  // Only the pixel format changes and dcPicture is sent; the modified flag and the undo copy stay
  // as they were.
  if (bitmap_.Empty() || bitmap_.PixelFormat() == pf24bit) return;
  bitmap_.SetPixelFormat(pf24bit);
  Notify(dcPicture);
}

bool TPictureDocument::Apply(const TOperationCall& requested, const std::string& context, const TBitmap* other) {
  lastError_.clear();
  // A blank, an empty bitmap or a missing definition returns false with no message and no backup.
  if (requested.Def == nullptr || bitmap_.Empty() || !pictureShown_) return false;
  if (!requested.Def->Live()) {
    lastError_ = std::string(requested.Def->LabKeyword ? requested.Def->LabKeyword : requested.Def->Name) +
                 ": not available yet";
    return false;
  }
  // The arguments are checked against the current picture size; rejected arguments return false
  // without a backup and without a message.
  const std::optional<TOperationArgs> args = requested.CheckedArguments(bitmap_.Width(), bitmap_.Height());
  if (!args) return false;
  const TOperationCall call{requested.Def, *args};
  // The picture moves into the undo copy only when the operation builds a new picture and no
  // conversion is needed. For example, a Make operation marked Needs24 on an 8-bit picture gets a
  // copied backup, because the conversion must run on the working bitmap first.
  const bool convert = call.Def->Needs24 && bitmap_.PixelFormat() != pf24bit;
  if (!TakeBackup(call.Def->Make != nullptr && !convert)) return false;
  SetOperationContext(context);
  if (call.Def->BusyText != nullptr) StatusBusy(call.Def->BusyText);
  if (!RunOperation(call, TOperationEnv{BackgroundColor, other, &Corrections})) {
    SetStatus("Error.");
    if (!scriptRunning_) ShowError(context + "\n\n" + lastError_);
    return false;
  }
  ProcessDone();
  // A command run inside another one (busy_) is not recorded; only the outer command's line is.
  if (!busy_) RecordLabCommand(call.LabLine());
  return true;
}

bool TPictureDocument::RunOperation(const TOperationCall& call, const TOperationEnv& env) {
  const TOperationDef& d = *call.Def;
  const bool convert = d.Needs24 && bitmap_.PixelFormat() != pf24bit;
  try {
    // undoMoved_ is set only when d.Make exists (see Apply), so the call below has a function to
    // run.
    if (undoMoved_) {
      // The picture sits in the undo copy: the new one is built from there, and a
      // failure moves it back, so only two pictures are ever held.
      try {
        bitmap_.AdoptStore(d.Make(undo_.Store(), call.Args, env));
      } catch (...) {
        bitmap_.AdoptStore(undo_.TakeStore());
        // The store that was just moved back leaves undo_ with no picture, so undo is marked
        // unavailable.
        ClearUndo();
        throw;
      }
      return true;
    }
    if (undoTaken_) {
      // The undo copy equals the picture: work in place and copy it back on failure.
      try {
        if (convert) bitmap_.SetPixelFormat(pf24bit);
        if (d.Make != nullptr)
          bitmap_.AdoptStore(d.Make(bitmap_.Store(), call.Args, env));
        else
          d.Run(bitmap_, call.Args, env);
      } catch (...) {
        // The undo copy still holds the picture from before the conversion, so Assign restores
        // depth and pixels.
        bitmap_.Assign(undo_);
        throw;
      }
      return true;
    }
    // No backup: the operation runs on a copy that replaces the picture only when done.
    TBitmap work;
    // The picture is left untouched until the copy has been converted and processed.
    work.Assign(bitmap_);
    if (convert) work.SetPixelFormat(pf24bit);
    if (d.Make != nullptr)
      work.AdoptStore(d.Make(work.Store(), call.Args, env));
    else
      d.Run(work, call.Args, env);
    bitmap_.AdoptStore(work.TakeStore());
    return true;
  } catch (const std::bad_alloc&) {
    lastError_ = "Not enough memory.";
  } catch (const std::exception& e) {
    lastError_ = e.what();
  }
  return false;
}

bool TPictureDocument::Crop(TSelection region) {
  const TSelection r = ClipToPicture(region, bitmap_.Width(), bitmap_.Height());
  // An empty clipped region returns before the memory check, so nothing is shown.
  if (r.Empty()) return false;
  if (MemoryRunningLow()) return false;
  return Apply(MakeCall("Crop", {r.Left, r.Top, r.Width(), r.Height()}), "Crop");
}

bool TPictureDocument::Trim(TSelection region) {
  const TSelection r = ClipToPicture(region, bitmap_.Width(), bitmap_.Height());
  if (r.Empty() || bitmap_.Empty()) return false;
  // A selection of one colour has no border to trim: the picture stays as it is.
  if (TrimmedRegion(bitmap_.Store(), r).Empty()) return false;
  return Apply(MakeCall("Trim", {r.Left, r.Top, r.Width(), r.Height()}), "Trim");
}

bool TPictureDocument::Flip(bool vertical) {
  return Apply(MakeCall(vertical ? "FlipVertical" : "FlipHorizontal"), "Flip");
}

bool TPictureDocument::Rotate(int32_t clockwiseHundredths, bool fine) {
  // Brings any angle into 0..35999; for example -9000 gives (-9000 + 36000) % 36000 = 27000, and
  // 36000 gives 0, which returns false.
  const int32_t a = static_cast<int32_t>(((int64_t{clockwiseHundredths} % 36000) + 36000) % 36000);
  if (a == 0) return false;
  if (fine) return Apply(MakeCall("RotateFine", {a}), "Rotate");
  // Whole degrees, rounded down: 4550 hundredths records 45.
  return Apply(MakeCall("Rotate", {a / 100}), "Rotate");
}

bool TPictureDocument::CopyImage() { return CopyToClipboard(std::nullopt); }

bool TPictureDocument::CopyRegion(TSelection region) { return CopyToClipboard(region); }

bool TPictureDocument::CopyToClipboard(std::optional<TSelection> region) {
  if (bitmap_.Empty()) return false;
  // Cleared before the memory check, so a refusal for low memory still leaves the clipboard empty.
  Clipboard().Clear();
  if (MemoryRunningLow()) return false;
  bool ok = false;
  try {
    if (!region) {
      ok = Clipboard().SetPicture(imglib::PackDib(bitmap_.Store()));
    } else if (const TSelection r = ClipToPicture(*region, bitmap_.Width(), bitmap_.Height()); !r.Empty()) {
      ok = Clipboard().SetPicture(imglib::PackDib(kelvra::CopyRegion(bitmap_.Store(), r)));
    }
  } catch (const std::exception&) {
    ok = false;
  }
  // Both a region that clips to nothing and a failed set show the clipboard failure text.
  if (!ok) ShowError(kClipboardFailedText);
  return ok;
}

bool TPictureDocument::ClipboardHasPicture() const { return Clipboard().HasPicture(); }

namespace {

// The clipboard's picture through the shared BMP reader; nullopt when it holds none.
std::optional<PixelStore> ClipboardPicture() {
  std::optional<std::vector<uint8_t>> dib = Clipboard().GetPicture();
  if (!dib) return std::nullopt;
  try {
    // A clipboard picture that does not parse counts the same as no picture.
    return imglib::ParsePackedDib(std::move(*dib));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

bool TPictureDocument::PasteImage() {
  if (!Clipboard().HasPicture()) return false;
  // A modified picture is not replaced without asking.
  if (modified_ && AskDiscard && !AskDiscard()) return false;
  std::optional<PixelStore> pasted = ClipboardPicture();
  if (!pasted) return false;
  // The picture it replaces stays reachable through Undo.
  if (pictureShown_ && !bitmap_.Empty() && !AutoBackUp()) return false;
  try {
    bitmap_.AdoptStore(std::move(*pasted));
  } catch (const std::exception& e) {
    ShowError(e.what());
    return false;
  }
  // The pasted picture has no file: untitled, at its own size and marked modified.
  BecomeUntitled();
  return true;
}

bool TPictureDocument::PasteIntoSelection(TSelection region) {
  const TSelection r = ClipToPicture(region, bitmap_.Width(), bitmap_.Height());
  if (r.Empty()) return false;
  std::optional<PixelStore> pasted = ClipboardPicture();
  if (!pasted) return false;
  TBitmap other;
  // The clipboard picture is passed to Apply as other, and the PasteInto operation draws it; the
  // backup and recording happen there.
  other.AdoptStore(std::move(*pasted));
  return Apply(MakeCall("PasteInto", {r.Left, r.Top, r.Width(), r.Height()}), "Paste", &other);
}

void TPictureDocument::SetSelection(TSelection s) {
  SelectionRect = s;
  // The last selection is kept in step with the current one, and both are in picture coordinates.
  LastSelection = s;
  Notify(dcSelection);
}

// ---- Flags and status ----

void TPictureDocument::SetStatus(const std::string& text) {
  statusText_ = text;
  busyText_.clear();
  if (!quietMode_) Notify(dcStatus);
}

void TPictureDocument::StatusBusy(const std::string& text) {
  // The status shows the fixed busy text, and the step's own text is kept in busyText_.
  statusText_ = "Busy ...";
  busyText_ = text;
  if (!quietMode_) Notify(dcStatus);
}

int TPictureDocument::Subscribe(TObserver observer) {
  observers_.emplace_back(nextObserver_, std::move(observer));
  // Ids start at 1 and only grow, so an id is never given out twice.
  return nextObserver_++;
}

void TPictureDocument::Unsubscribe(int id) {
  // An unknown id removes nothing.
  std::erase_if(observers_, [id](const auto& o) { return o.first == id; });
}

void TPictureDocument::Notify(uint32_t changes) {
  // A copy: an observer may subscribe or leave while being told.
  const auto observers = observers_;
  // An observer removed during this call is still told this once, and one added during it is not.
  for (const auto& [id, observer] : observers) observer(changes);
}

}  // namespace kelvra
