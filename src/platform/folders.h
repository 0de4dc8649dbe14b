// Where the program keeps its files, and the tag of the run that names its temporary files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kelvra {

class EFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The XDG base folders; a relative value in the environment is ignored, as the XDG rules say.
std::filesystem::path XdgDataHome();    // $XDG_DATA_HOME, else ~/.local/share
std::filesystem::path XdgConfigHome();  // $XDG_CONFIG_HOME, else ~/.config
std::optional<std::filesystem::path> XdgRuntimeDir();  // $XDG_RUNTIME_DIR when set
std::filesystem::path SystemTempDir();  // $TMPDIR, else /tmp

// The folders below are created when asked for. A folder that cannot be created is
// still returned: the file operation that needs it reports the error.

// The user's data folder that stands in for the program folder: $KELVRA_HOME, else
// $XDG_DATA_HOME/kelvra.
std::filesystem::path ProgramFolder();
std::filesystem::path DataFolder();    // ProgramFolder()/data
std::filesystem::path RecentFolder();  // ProgramFolder()/recent
// Settings: $KELVRA_HOME, else $XDG_CONFIG_HOME/kelvra.
std::filesystem::path ConfigFolder();
// Read-only resources such as the help pages: $KELVRA_RESOURCES, else the install's
// share/kelvra beside the executable when it holds help/, else the source tree.
std::filesystem::path ResourceFolder();

// The private temporary folder of the run (mode 0700), made at first use under
// SystemTempDir() and removed with its contents when the process exits normally.
// Throws EFolderError when it cannot be made.
std::filesystem::path TempFolder();
// Removes it now (shut-down); a later TempFolder() makes a new one.
void RemoveTempFolder();

// "_" + 8 upper-case hex digits of a random number in 0..0x0FFFFFFF + 4 hex digits of
// the window id; the same for the whole run.
const std::string& RunTag();
// The 8 random hex digits of RunTag().
std::string_view RunTagRandom();
// Stands in for the application window handle: the low 16 bits of the process id.
uint32_t RunWindowId();
// A temporary file name of the run: the random digits of RunTag(), the window id as
// 8 hex digits, then suffix ("vo_process.bmp" gives "0A1B2C3D00001234vo_process.bmp").
std::string RunTempFileName(std::string_view suffix);

}  // namespace kelvra
