/*
 * Builds the Save-as format table and writes the document's picture through the registry writer an
 * entry names. SavePictureAs makes its checks in order (a picture to save, the entry offered for
 * the depth, a writer, disk space for what will be written) before writing anything, and reports
 * through status text, a message box and the optional error string. SaveAsCommand loops over the
 * host's dialog until a save, cancel or wizard, and keeps the chosen entry, compression and
 * progressive flag in TSaveState. ScriptSaveCommand's first call runs that command and records the
 * folder in TSaveState::ScriptFolder; later calls reuse the folder, entry and options without a
 * dialog.
 */
#include "viewer/picture_save.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <system_error>

#include "imaging/convert/color_depth.h"
#include "imaging/formats/picture_formats.h"
#include "imaging/imglib/imglib.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "imaging/tiff/tiff_graphic.h"
#include "platform/app_info.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "viewer/picture_loader.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
  std::string s(text);
  // Lower-cases byte by byte through unsigned char, so non-ASCII bytes pass unchanged in the "C"
  // locale.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The grey entry's reduction: "256 grays (dither)" at the method dialog's preset.
void ReduceToGreys(TBitmap& picture) {
  // A failed reduction throws with imglib's status text, which SavePictureAs reports as a write
  // failure.
  if (!ReduceBitmapColors(picture, 256, ReductionMethodCode(256, 2, true))) throw std::runtime_error(ImgGetStatusText());
}

}  // namespace

const std::vector<TSaveFormat>& SaveFormats() {
  // Built once and never changed, so the pointers SaveFormatsFor hands out stay valid; each Index
  // equals its position plus one, which SaveDialogTypeChange relies on, and the three OneBitOnly
  // entries come last.
  static const std::vector<TSaveFormat> formats = {
      {1, "BMP (Windows Bitmap)", "bmp", false, false, "BMP", false, -1, false},
      {2, "PCX (Zsoft Paintbrush)", "pcx", false, false, "PCX", false, -1, false},
      {3, "PNG (Portable Network Graphics)", "png", true, false, "PNG", false, -1, false},
      {4, "JPG (JPEG 8-bit gray)", "jpg", true, true, "JPEG", true, -1, false},
      {5, "JPG (JPEG 24-bit color)", "jpg", true, true, "JPEG", false, -1, false},
      {6, "TGA (Uncompressed Targa)", "tga", false, false, "TGA", false, -1, false},
      {7, "TIF (Uncompressed TIFF)", "tif", false, false, "TIFF", false, tcNone, false},
      {8, "TIF (Deflated TIFF)", "tif", false, false, "TIFF", false, tcZLib, false},
      {9, "TIF (Deflated Adobe TIFF)", "tif", false, false, "TIFF", false, tcZLibAdobe, false},
      {10, "TIF (Fax-Group3 TIFF)", "tif", false, false, "TIFF", false, tcFaxGroup3_1D, true},
      {11, "TIF (Fax-Group4 TIFF)", "tif", false, false, "TIFF", false, tcFaxGroup4, true},
      {12, "TIF (Packbits TIFF)", "tif", false, false, "TIFF", false, tcPackbits, true},
  };
  return formats;
}

// Depth 1 gets all twelve entries; any other depth gets the first nine, so their positions still
// match their indexes.
std::vector<const TSaveFormat*> SaveFormatsFor(int depth) {
  std::vector<const TSaveFormat*> offered;
  for (const TSaveFormat& f : SaveFormats())
    if (!f.OneBitOnly || depth == 1) offered.push_back(&f);
  return offered;
}

// For example index 11, the Group 4 fax TIFF, gives null for a 24-bit picture.
const TSaveFormat* FindSaveFormat(int index, int depth) {
  for (const TSaveFormat* f : SaveFormatsFor(depth))
    if (f->Index == index) return f;
  return nullptr;
}

// The fallback, entry 1 (BMP), is offered at every depth, so the result is always a valid index.
int SaveFilterIndex(int remembered, int depth) { return FindSaveFormat(remembered, depth) ? remembered : 1; }

const TSaveFormat* SaveFormatForExtension(std::string_view extension, int depth) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string ext = Lower(extension);
  if (ext == "jpeg") ext = "jpg";
  // "JPEG" becomes "jpg", skips the grey entry 4 and finds entry 5; "tif" finds the first TIFF
  // entry, the uncompressed one.
  if (ext == "tiff") ext = "tif";
  // The colour JPEG is the usual one; grey is asked for by its entry.
  for (const TSaveFormat* f : SaveFormatsFor(depth))
    if (ext == f->Extension && !f->Grey) return f;
  return nullptr;
}

fs::path ForceSaveExtension(const fs::path& file, const TSaveFormat& format) {
  const std::string wanted = std::string(".") + format.Extension;
  // A matching extension keeps its case: "a.JPG" stays as it is, "a.jpeg" becomes "a.jpg", "a"
  // becomes "a.jpg", and only the last extension is replaced, so "a.b.png" becomes "a.b.jpg".
  if (Lower(file.extension().string()) == wanted) return file;
  fs::path forced = file;
  forced.replace_extension(wanted);
  return forced;
}

std::optional<std::string> DiskSpaceRefusal(uint64_t needed, uint64_t free) {
  // A free count of 0 is taken as unknown and never refuses.
  if (free == 0 || free >= needed) return std::nullopt;
  // Sizes are whole KiB rounded down: needing 3,000,000 bytes with 1,000,000 free shows 2929 Kb
  // required and 976 Kb free.
  return "Insufficient disk space.\nReq.: " + std::to_string(needed / 1024) + " Kb\nFree: " +
         std::to_string(free / 1024) + " Kb\n\nSave operation failed.";
}

std::string LabJpegComment(std::string_view script) {
  return std::string("Encoder: ") + kCaption + " (" + kMakerWebAddress + ")\n\nLab Commands:\n\n" + std::string(script);
}

std::optional<std::string> DocumentJpegComment(const TPictureDocument& document) {
  // A document without the hook, or whose hook gives an empty script, gets no comment.
  if (!document.LabCommentScript) return std::nullopt;
  const std::string script = document.LabCommentScript();
  if (script.empty()) return std::nullopt;
  return LabJpegComment(script);
}

TSaveOutcome SavePictureAs(TPictureDocument& document, const TSaveRequest& request, std::string* error) {
  // Every failure except the disk refusal leaves through here, so error is set and Failed returned
  // together.
  const auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return TSaveOutcome::Failed;
  };
  if (document.Bitmap().Empty()) return fail("There is no picture to save.");
  const int depth = document.PictureDepth();
  const TSaveFormat* format = FindSaveFormat(request.Format, depth);
  if (!format)
    return fail("Save format " + std::to_string(request.Format) + " is not offered for " + std::to_string(depth) +
                "-bit pictures.");
  const TPictureWriter* writer = FindPictureWriter(format->Extension);
  if (!writer) return fail(std::string("No writer for ") + format->Extension);

  // An 8-bit picture chosen for the grey entry is written without reduction.
  const bool reduce = format->Grey && depth != 8;
  fs::path folder = request.Target.parent_path();
  if (folder.empty()) folder = ".";
  // What is written: the grey entry writes the picture reduced to 8 bits.
  const uint64_t needed = PictureBytes(document.PictureWidth(), document.PictureHeight(), reduce ? 8 : depth);
  // The request's hook, when set, replaces FreeBytes.
  const uint64_t free = request.FreeSpace ? request.FreeSpace(folder) : FreeBytes(folder);
  if (const auto refusal = DiskSpaceRefusal(needed, free)) {
    ShowMsgBox("", "", *refusal, mtWarning, mbOK, kAutomaticDefault, 0);
    if (error) *error = *refusal;
    // The disk refusal has its own outcome, so SaveAsCommand can tell it from a write failure.
    return TSaveOutcome::NoSpace;
  }

  TWriteOptions options;
  // Only the low 8 bits are kept, so a setting of 300 reaches the encoder as 44.
  options.JpegSetting = request.JpegSetting & 0xFF;
  // Progressive writing applies only to entries that offer the box.
  options.Progressive = request.Progressive && format->ProgressiveBox;
  options.Grey = format->Grey;
  options.TiffCompression = format->TiffCompression;
  // Only writers that take a setting get the comment.
  if (writer->TakesSetting) options.Comment = request.Comment;

  document.StatusBusy("Saving " + request.Target.filename().string() + " ...");
  try {
    if (request.SpendPicture) {
      // The document gives up its bitmap before the write, so two copies are never held at once.
      TBitmap picture = document.TakeBitmap();
      if (reduce) ReduceToGreys(picture);
      SavePicture(*writer, request.Target, std::move(picture), options);
    } else if (reduce) {
      // The shown picture stays as it is; only what is written is grey.
      TBitmap grey;
      grey.Assign(document.Bitmap());
      ReduceToGreys(grey);
      SavePicture(*writer, request.Target, std::move(grey), options);
    } else {
      SavePicture(*writer, request.Target, document.Bitmap(), options);
    }
  } catch (const std::exception& e) {
    // The document is marked saved only after the write returns, so a throw leaves its name and
    // modified flag untouched.
    document.SetStatus("Error.");
    ShowMsgBox("", "", "Write failure.\nSave Format=" + std::to_string(format->Index) + "\n" + request.Target.string(),
               mtError, mbOK, kAutomaticDefault, 0);
    return fail(e.what());
  }
  // A Lab save passes no path, so the picture keeps its file name.
  document.Saved(request.FromLab ? std::nullopt : std::optional<std::string>(request.Target.string()));
  document.SetStatus("Ready.");
  return TSaveOutcome::Saved;
}

// ---- The "&Save as" command ----

std::string SaveDialogTypeChange(TSaveState& state, int index) {
  const auto& formats = SaveFormats();
  // An index outside the table gives the first entry's extension, "bmp".
  if (index < 1 || index > static_cast<int>(formats.size())) return formats.front().Extension;
  // The note appears each time the Adobe deflate entry is picked, until its check box is ticked
  // during one showing.
  if (formats[index - 1].TiffCompression == tcZLibAdobe && !state.TiffNoteSilenced) {
    const int r = ShowMsgBox(std::string(kIgnoreNoteCheck), "", std::string(kTiffAdobeNote), mtInformation, mbOK,
                             kAutomaticDefault, 0);
    // The answer is a bit set; only the check box bit is tested here.
    if (r & kCheckBoxTicked) state.TiffNoteSilenced = true;
  }
  return formats[index - 1].Extension;
}

std::string InitialSaveFolder(const std::string& saveFolder, const std::string& bookmarkEdit,
                              const std::string& programFolder) {
  std::error_code ec;
  // Each folder test uses an error_code, so an unreadable path falls through to the next choice
  // instead of throwing.
  if (!saveFolder.empty() && fs::is_directory(saveFolder, ec)) return saveFolder;
  const fs::path edit(bookmarkEdit);
  if (!bookmarkEdit.empty() && edit.has_parent_path() && fs::is_directory(edit.parent_path(), ec))
    return edit.parent_path().string();
  return programFolder;
}

bool SaveAsCommand(TPictureDocument& document, TSaveState& state, ISaveHost& host, const TSaveAsCall& call) {
  if (document.Bitmap().Empty()) return false;
  // -1 means not yet chosen, so the JPEG settings record's compression is taken once.
  if (state.Compression == -1) state.Compression = InitializeJpegWizard().CompressionSetting;
  // The comment is built once, before the dialog, for every attempt of this command.
  const std::optional<std::string> comment = DocumentJpegComment(document);

  const int depth = document.PictureDepth();
  TSaveDialogRequest dialog;
  dialog.Formats = SaveFormatsFor(depth);
  dialog.FilterIndex = SaveFilterIndex(state.FilterIndex, depth);
  dialog.FileName =
      (document.Source().IsFile() ? fs::path(document.CurrentFile()).stem().string() : "Untitled") + call.NameSuffix;
  dialog.Folder = InitialSaveFolder(state.SaveFolder, host.BookmarkEditText(), ProgramFolder().string());
  for (;;) {
    dialog.Compression = state.Compression;
    dialog.Progressive = state.Progressive;
    const TSaveDialogAnswer answer = host.RunSaveDialog(dialog);
    // The answer's choices are kept before its action is checked, so even a cancelled dialog
    // remembers the filter, compression and progressive flag.
    state.FilterIndex = SaveFilterIndex(answer.FilterIndex, depth);
    state.Compression = answer.Compression;
    state.Progressive = answer.Progressive;
    dialog.FilterIndex = state.FilterIndex;
    if (answer.Action == TSaveDialogAction::Cancel) return false;
    if (answer.Action == TSaveDialogAction::Wizard) {
      host.OpenCompressionDialog();
      // The compression dialog replaces this save; nothing is written.
      return false;
    }
    if (answer.Action == TSaveDialogAction::Recent) {
      std::error_code ec;
      fs::create_directories(RecentFolder(), ec);
      dialog.Folder = RecentFolder().string();
      // Reopens the dialog in the recent folder, created first if missing.
      continue;
    }
    // The chosen compression becomes the JPEG settings record's for later saves.
    InitializeJpegWizard().CompressionSetting = answer.Compression;
    // FilterIndex went through SaveFilterIndex above, so this lookup always finds an offered
    // entry.
    const TSaveFormat& format = *FindSaveFormat(state.FilterIndex, depth);
    const fs::path target = ForceSaveExtension(answer.Path, format);
    std::error_code ec;
    if (fs::exists(target, ec)) {
      const int r = ShowMsgBox("", "Overwrite existing file", target.string() + " exists.", mtConfirmation,
                               mbYes | mbNo | mbCancel, ButtonIndex(mbCancel), 0);
      // No reopens the dialog on the forced name and folder; Cancel or closing the box ends the
      // command.
      if (r == mrNo) {
        dialog.FileName = target.stem().string();
        dialog.Folder = target.parent_path().string();
        continue;
      }
      if (r != mrYes) return false;
    }
    // The folder joins the recent list before the save, whether or not the write succeeds.
    host.AddRecentFolder(target.parent_path().string());
    TSaveRequest request;
    request.Target = target;
    request.Format = format.Index;
    request.JpegSetting = answer.Compression;
    request.Progressive = answer.Progressive;
    request.Comment = comment;
    request.FromLab = call.FromLab;
    request.FreeSpace = call.FreeSpace;
    const TSaveOutcome outcome = SavePictureAs(document, request);
    // A disk refusal returns before SaveFolder changes; a write failure still updates SaveFolder
    // outside a Lab run.
    if (outcome == TSaveOutcome::NoSpace) return false;
    if (!call.FromLab) state.SaveFolder = target.parent_path().string();
    if (outcome != TSaveOutcome::Saved) return false;
    // Written and PictureSaved are reached only after a successful save.
    if (call.Written) *call.Written = target;
    if (!call.FromLab) host.PictureSaved(target.string());
    return true;
  }
}

bool ScriptSaveCommand(TPictureDocument& document, TSaveState& state, ISaveHost& host, const std::string& suffix,
                       bool first, fs::path& written, std::string& error) {
  if (first) {
    TSaveAsCall call;
    call.FromLab = true;
    call.NameSuffix = suffix;
    call.Written = &written;
    if (!SaveAsCommand(document, state, host, call)) return false;
    // Later saves in the run go to this folder without a dialog.
    state.ScriptFolder = written.parent_path();
    return true;
  }
  // SaveFilterIndex keeps the entry offered for the current depth, falling back to BMP, so format
  // is never null.
  const TSaveFormat* format = FindSaveFormat(SaveFilterIndex(state.FilterIndex, document.PictureDepth()),
                                             document.PictureDepth());
  const std::string stem = document.Source().IsFile() ? fs::path(document.CurrentFile()).stem().string() : "Untitled";
  // The name is the picture's stem plus the SAVE suffix, in the first save's folder, with the
  // entry's extension forced.
  const fs::path target = ForceSaveExtension(state.ScriptFolder / (stem + suffix), *format);
  std::error_code ec;
  // The question defaults to No, and anything but Yes leaves the existing file and fails the SAVE
  // with an error.
  if (fs::exists(target, ec) &&
      ShowMsgBox("", "Overwrite existing file", target.string() + " exists.", mtConfirmation, mbYes | mbNo,
                 ButtonIndex(mbNo), 0) != mrYes) {
    error = target.string() + " exists";
    return false;
  }
  TSaveRequest request;
  request.Target = target;
  request.Format = format->Index;
  // Compression and the progressive flag are those the first save's dialog left in state.
  request.JpegSetting = state.Compression;
  request.Progressive = state.Progressive;
  // The comment is rebuilt for each save, so it follows the script as it stands now.
  request.Comment = DocumentJpegComment(document);
  request.FromLab = true;
  // No FreeSpace hook is set, so FreeBytes decides the disk check; written changes only after a
  // successful save.
  if (SavePictureAs(document, request, &error) != TSaveOutcome::Saved) return false;
  written = target;
  return true;
}

}  // namespace kelvra
