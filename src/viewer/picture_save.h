// Saving the current picture: the Save-as formats and their writers, the extension a
// file gets, the disk check, the JPEG comment made from the Lab script, and the save
// itself. The window's "&Save as", the Lab's SAVE and kelvra-cli convert all write
// through SavePictureAs, so a picture saved with the same options gives the same bytes
// whichever front end saved it.
//
// Conventions:
// - A save that fails or is refused leaves the file on disk byte for byte as it was, and
//   the picture, its file name and its modified flag as they were.
// - Messages go through the dialogs interface with the texts the user knows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/picture_document.h"

namespace kelvra {

inline constexpr int kSaveHelpContext = 115;
inline constexpr std::string_view kSaveDialogTitle = "Save Image As";
inline constexpr std::string_view kTiffAdobeNote =
    "This TIFF deflate format should be used to export\nimages to Adobe PhotoShop and ImageReady.\n"
    "Many apps will NOT read this TIFF variant.";
inline constexpr std::string_view kIgnoreNoteCheck = "Ignore this dialog (for experts).";

// One entry of the Save-as filter list.
struct TSaveFormat {
  int Index;               // 1..12: the filter index and the "Save Format=" number
  const char* Filter;      // "BMP (Windows Bitmap)"
  const char* Extension;   // the default extension, lower case without the dot
  bool ProgressiveBox;     // progressive JPEG, interlaced PNG
  bool CompressionSlider;  // the JPEG compression setting
  const char* Writer;      // the format registry's writer
  bool Grey;               // one grey component, the picture first reduced to 256 greys
  int TiffCompression;     // the TIFF writer's kind (TTiffCompression); -1 for the others
  bool OneBitOnly;         // offered for 1-bit pictures only
};

// All twelve entries, in filter order.
const std::vector<TSaveFormat>& SaveFormats();
// The entries offered for a picture of that depth: twelve for 1 bit, nine otherwise.
std::vector<const TSaveFormat*> SaveFormatsFor(int depth);
// The entry of that index when it is offered for the depth; null otherwise.
const TSaveFormat* FindSaveFormat(int index, int depth);
// The remembered index when the depth offers it, else the first entry.
int SaveFilterIndex(int remembered, int depth);
// The first entry offered for the depth that writes that extension (any case, dot
// optional; "jpeg" and "tiff" count as their short forms); null when none does.
const TSaveFormat* SaveFormatForExtension(std::string_view extension, int depth);

// The file always gets the entry's extension: a typed extension other than it (in any
// case) is replaced, and a name without one gets it.
std::filesystem::path ForceSaveExtension(const std::filesystem::path& file, const TSaveFormat& format);

// The warning when free is known (above 0) and below needed; nothing otherwise.
std::optional<std::string> DiskSpaceRefusal(uint64_t needed, uint64_t free);

// The JPEG comment that carries a Lab script; the splice replaces one above 32000
// characters by its fixed text.
std::string LabJpegComment(std::string_view script);
// The comment a save into a JPEG entry carries: from the document's Lab hook, when it
// gives a script with at least one line.
std::optional<std::string> DocumentJpegComment(const TPictureDocument& document);

// What to write and how.
struct TSaveRequest {
  std::filesystem::path Target;  // the file, its extension already forced
  int Format = 5;                // the Save-as entry's index
  int32_t JpegSetting = 40;      // 1 (best) .. 255 (smallest); the low 8 bits reach the encoder
  bool Progressive = false;
  std::optional<std::string> Comment;  // JPEG entries only
  // A save run by a Lab script: the picture keeps its file name.
  bool FromLab = false;
  // The caller is done with the document (kelvra-cli): the picture moves out of it and the
  // writer spends it, so two copies are never held.
  bool SpendPicture = false;
  // Free bytes where the target's folder is; FreeBytes when unset.
  std::function<uint64_t(const std::filesystem::path& folder)> FreeSpace;
};

enum class TSaveOutcome { Saved, NoSpace, Failed };

// Writes the document's picture: the grey reduction on a copy for the grey JPEG entry,
// the disk check ("Insufficient disk space." ... "Save operation failed."), the entry's
// writer into a temporary file beside the target renamed over it. A failure shows
// "Write failure." with the format and the path; error (when given) gets the reason.
// On success the picture is unmodified and, outside a Lab script, becomes the file.
TSaveOutcome SavePictureAs(TPictureDocument& document, const TSaveRequest& request, std::string* error = nullptr);

// ---- The "&Save as" command ----

// What the command remembers for the run ("SaveDir" persists SaveFolder).
struct TSaveState {
  int FilterIndex = 1;
  int32_t Compression = -1;  // -1: take the JPEG settings record's at the next save
  bool Progressive = false;
  std::string SaveFolder;
  bool TiffNoteSilenced = false;
  std::filesystem::path ScriptFolder;  // where a Lab run's first save went
};

// The save dialog as the command prepares it.
struct TSaveDialogRequest {
  std::string Title{kSaveDialogTitle};
  std::vector<const TSaveFormat*> Formats;
  int FilterIndex = 1;
  std::string FileName;  // without extension
  std::string Folder;
  int32_t Compression = 40;
  bool Progressive = false;
  bool WizardEnabled = true;
  int HelpContext = kSaveHelpContext;
};

enum class TSaveDialogAction { Cancel, Save, Wizard, Recent };

struct TSaveDialogAnswer {
  TSaveDialogAction Action = TSaveDialogAction::Cancel;
  std::string Path;  // as typed, for Save
  int FilterIndex = 1;
  int32_t Compression = 40;
  bool Progressive = false;
};

// What the window does for the command.
class ISaveHost {
 public:
  virtual ~ISaveHost() = default;
  // Runs the save dialog; a change of its filter calls SaveDialogTypeChange.
  virtual TSaveDialogAnswer RunSaveDialog(const TSaveDialogRequest& request) = 0;
  // The advanced JPEG compression dialog.
  virtual void OpenCompressionDialog() = 0;
  virtual void AddRecentFolder(const std::string& folder) = 0;
  // The path in the bookmark edit; its folder is the dialog's second choice.
  virtual std::string BookmarkEditText() const = 0;
  // After a save outside a Lab script: the bookmarks and caption follow the new name.
  virtual void PictureSaved(const std::string& path) = 0;
};

// The default extension of the entry (for the dialog), and, when the entry is the Adobe
// deflate TIFF, its note, which a tick of its check box silences for the run.
std::string SaveDialogTypeChange(TSaveState& state, int index);

// The first folder of the dialog: SaveFolder, else the bookmark edit's file's folder, else
// the program folder, whichever exists first.
std::string InitialSaveFolder(const std::string& saveFolder, const std::string& bookmarkEdit,
                              const std::string& programFolder);

// How "&Save as" is called: from the menu, or by a Lab script's SAVE.
struct TSaveAsCall {
  bool FromLab = false;    // the picture keeps its name, the save folder stays
  std::string NameSuffix;  // after the proposed name (the SAVE line's argument)
  std::function<uint64_t(const std::filesystem::path&)> FreeSpace;  // FreeBytes when unset
  std::filesystem::path* Written = nullptr;  // set to the file written, when one was
};

// "&Save as" on the document: the dialog, the overwrite question, then SavePictureAs.
// True when the picture was written.
bool SaveAsCommand(TPictureDocument& document, TSaveState& state, ISaveHost& host, const TSaveAsCall& call = {});

// A Lab script's SAVE in the window. The run's first save is "&Save as" with the picture's
// name and the suffix; later saves take the folder, entry and options chosen there without
// a dialog, and replace an existing file only when the user says so. The picture keeps its
// name. False, with error, when nothing was written.
bool ScriptSaveCommand(TPictureDocument& document, TSaveState& state, ISaveHost& host, const std::string& suffix,
                       bool first, std::filesystem::path& written, std::string& error);

}  // namespace kelvra
