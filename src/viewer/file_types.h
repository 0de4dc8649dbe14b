// Registering the program for picture file types: a desktop entry in the user's
// applications folder that names the types, made their default with xdg-mime, and taken
// back again for the types the user gives away. Nothing outside the user's own
// applications folder and mimeapps.list is touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/run_program.h"

namespace kelvra {

struct TFileTypeEntry {
  const char* Caption;                  // the list dialog's entry
  std::vector<const char*> MimeTypes;   // none: the desktop knows no type for it
};
const std::vector<TFileTypeEntry>& FileTypeEntries();
std::vector<std::string> FileTypeCaptions();
// The types of the entries named by captions (unknown captions give nothing), in the
// table's order.
std::vector<std::string> MimeTypesOf(const std::vector<std::string>& captions);

// The installed entry's id, so the user's entry takes its place instead of adding a
// second one to the menus.
inline constexpr char kDesktopFileName[] = "org.kelvra.Kelvra.desktop";
inline constexpr int kFileTypesListMode = 200;
inline constexpr int kFileTypesHelp = 888;
inline constexpr int kChooseAppListMode = 1;  // one choice

// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/mimeapps.list.
std::filesystem::path ApplicationsFolder();
std::filesystem::path MimeAppsFile();

// The desktop entry's text; it starts the program with "kelvra %f".
std::string DesktopFileText(const std::vector<std::string>& mimeTypes);
// The types on a desktop entry's MimeType= line.
std::vector<std::string> DesktopFileMimeTypes(const std::string& text);
// "xdg-mime default", the desktop entry's id and the types.
std::vector<std::string> XdgMimeDefaultCommand(const std::string& desktopId, const std::vector<std::string>& mimeTypes);
// mimeapps.list text with kelvra.desktop taken out of the entries for those types (an
// entry left empty goes); everything else stays as written.
std::string MimeAppsWithout(const std::string& text, const std::vector<std::string>& mimeTypes);

// Adds the types to the desktop entry and makes it their default. False with error.
bool SetFileTypes(const std::vector<std::string>& mimeTypes, const TProgramRunner& run, std::string& error);
// Takes the types back: off the desktop entry (which goes when none is left) and out of
// the defaults in mimeapps.list.
bool RemoveFileTypes(const std::vector<std::string>& mimeTypes, std::string& error);

// A program the desktop knows: its desktop entry's id ("org.gnome.eog.desktop") and name.
struct TDesktopApp {
  std::string Id;
  std::string Name;
  friend bool operator==(const TDesktopApp&, const TDesktopApp&) = default;
};
// $XDG_DATA_HOME/applications, then the applications folder of each $XDG_DATA_DIRS entry.
std::vector<std::filesystem::path> ApplicationFolders();
// The programs whose desktop entries (directly in the folders; the first entry of an id
// counts) name one of the types, hidden entries and this program's own left out, by name.
std::vector<TDesktopApp> AppsForTypes(const std::vector<std::string>& mimeTypes,
                                      const std::vector<std::filesystem::path>& folders);
// The choice's caption: "Select Associated App for " + JPG + " file" (the entry's
// extension without the dot).
std::string SelectAppCaption(const std::string& entryCaption);

// mnuAssociationsClick: the list dialog ("Set File Associations" or "Change File
// Associations"). Set registers the kept types for this program. Change takes them back
// from it and, per kept entry, makes the program chosen from the ones in appFolders that
// open it their default. Messages go through the dialogs interface.
void AssociationsCommand(bool change, const TProgramRunner& run,
                         const std::vector<std::filesystem::path>& appFolders = ApplicationFolders());

}  // namespace kelvra
