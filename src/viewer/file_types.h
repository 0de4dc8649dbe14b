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

inline constexpr char kDesktopFileName[] = "kelvra.desktop";
inline constexpr int kFileTypesListMode = 200;
inline constexpr int kFileTypesHelp = 888;

// $XDG_DATA_HOME/applications and $XDG_CONFIG_HOME/mimeapps.list.
std::filesystem::path ApplicationsFolder();
std::filesystem::path MimeAppsFile();

// The desktop entry's text; it starts the program with "kelvra %f".
std::string DesktopFileText(const std::vector<std::string>& mimeTypes);
// The types on a desktop entry's MimeType= line.
std::vector<std::string> DesktopFileMimeTypes(const std::string& text);
// "xdg-mime default kelvra.desktop" and the types.
std::vector<std::string> XdgMimeDefaultCommand(const std::vector<std::string>& mimeTypes);
// mimeapps.list text with kelvra.desktop taken out of the entries for those types (an
// entry left empty goes); everything else stays as written.
std::string MimeAppsWithout(const std::string& text, const std::vector<std::string>& mimeTypes);

// Adds the types to the desktop entry and makes it their default. False with error.
bool SetFileTypes(const std::vector<std::string>& mimeTypes, const TProgramRunner& run, std::string& error);
// Takes the types back: off the desktop entry (which goes when none is left) and out of
// the defaults in mimeapps.list.
bool RemoveFileTypes(const std::vector<std::string>& mimeTypes, std::string& error);

// mnuAssociationsClick: the list dialog ("Set File Associations" or "Change File
// Associations"), then Set registers the kept types and Change gives them back to the
// desktop's other programs. Messages go through the dialogs interface.
void AssociationsCommand(bool change, const TProgramRunner& run);

}  // namespace kelvra
