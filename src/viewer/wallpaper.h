// The desktop wallpaper: the current picture fitted to the screen, written as a BMP file
// in the user's data folder and handed to the desktop's own setting, through the
// freedesktop wallpaper portal or, without it, GNOME's settings through gsettings. The
// current picture, its modified flag and its undo copy are never touched.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "imaging/pixel_store.h"
#include "platform/run_program.h"
#include "viewer/picture_document.h"
#include "viewer/view_geometry.h"

namespace kelvra {

// The freedesktop portal's wallpaper interface; the Qt side gives it over D-Bus.
class IWallpaperPortal {
 public:
  virtual ~IWallpaperPortal() = default;
  virtual bool Available() = 0;
  // Asks the desktop to show the file at uri; false with error when the call failed.
  virtual bool SetWallpaperUri(const std::string& uri, std::string& error) = 0;
};

// The ways to the desktop's setting. Without a portal (nullptr) only gsettings is tried.
struct TWallpaperRoutes {
  IWallpaperPortal* Portal = nullptr;
  TProgramRunner Run;  // runs gsettings; RunProgram when empty
};

inline constexpr char kWallpaperFileName[] = "VO_Wallpaper.Bmp";
inline constexpr char kNoWallpaperRoute[] =
    "The desktop wallpaper cannot be changed here:\nneither the desktop portal nor gsettings is available.";
inline constexpr char kWallpaperFailed[] = "The desktop did not take the wallpaper.";

// Only pictures larger than 128 pixels both ways become wallpaper.
bool WallpaperSizeAccepted(int32_t width, int32_t height);
// The picture at 24 bits, fitted into the screen with its aspect kept.
PixelStore WallpaperPicture(const PixelStore& picture, TViewSize screen);
// The data folder's "VO_Wallpaper.Bmp".
std::filesystem::path WallpaperFile();
// "file://" and the path with every byte but letters, digits and "/-_.~" as %XX.
std::string FileUri(const std::filesystem::path& file);

// gsettings' argument vectors: the check that the desktop's setting exists, and the
// settings that show the file (or, with an empty uri, no picture). A vector whose
// failure is harmless (a key older desktops lack) comes after the ones that matter.
std::vector<std::string> GsettingsProbeCommand();
std::vector<std::vector<std::string>> GsettingsWallpaperCommands(const std::string& uri);
inline constexpr size_t kGsettingsRequiredCommands = 2;

// mnuWallpaperSet1Click and mnuWallpaperClear1Click. Messages go through the dialogs
// interface; false when nothing was set.
bool SetWallpaper(const TPictureDocument& document, TViewSize screen, TWallpaperRoutes& routes);
bool ClearWallpaper(TWallpaperRoutes& routes);

}  // namespace kelvra
