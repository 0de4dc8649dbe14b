/*
 * Turns the shown picture into desktop wallpaper. SetWallpaper checks the picture and picks a
 * route: the portal when it reports itself available, otherwise gsettings after a probe. It then
 * fits the picture to the screen at 24 bits, saves it as a BMP in the program folder and hands
 * that file's URI to the chosen route. ClearWallpaper uses gsettings only and writes an empty URI.
 * Every external command goes through Run, so a runner set in TWallpaperRoutes replaces
 * RunProgram, and every failure ends in a message box and a false return.
 */
#include "viewer/wallpaper.h"

#include <stdexcept>

#include "imaging/formats/picture_formats.h"
#include "imaging/imglib/imglib.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/hex_text.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// The GSettings schema that the probe and every set command address.
constexpr char kSchema[] = "org.gnome.desktop.background";

// Uses the runner in routes when one is set, else RunProgram; callers treat an exit status of 0 as
// success.
int Run(TWallpaperRoutes& routes, const std::vector<std::string>& argv) {
  return routes.Run ? routes.Run(argv) : RunProgram(argv);
}

// gsettings counts as usable only when reading picture-uri exits with 0; any other status means no
// gsettings route.
bool GsettingsAvailable(TWallpaperRoutes& routes) { return Run(routes, GsettingsProbeCommand()) == 0; }

// A GVariant string: the URI holds no quote or backslash, percent-encoding saw to that.
std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// Runs the commands in order and stops only when one of the first kGsettingsRequiredCommands
// fails. With 2 required out of 3, a failed picture-uri returns false at once, while a failed
// picture-uri-dark still returns true.
bool RunGsettings(TWallpaperRoutes& routes, const std::string& uri) {
  const auto commands = GsettingsWallpaperCommands(uri);
  for (size_t i = 0; i < commands.size(); ++i)
    if (Run(routes, commands[i]) != 0 && i < kGsettingsRequiredCommands) return false;
  return true;
}

}  // namespace

// The bounds are strict: 128 × 500 is refused and 129 × 129 is accepted.
bool WallpaperSizeAccepted(int32_t width, int32_t height) { return width > 128 && height > 128; }

// Scales a copy of the picture to the size ScaleToFit gives, after turning the copy into 24 bits.
// An empty fit throws before any work is done, and a null handle after either ImgCopy throws with
// the library's status text.
PixelStore WallpaperPicture(const PixelStore& picture, TViewSize screen) {
  const TViewSize fit = ScaleToFit({picture.Width, picture.Height}, screen);
  if (fit.Width <= 0 || fit.Height <= 0) throw std::invalid_argument("No screen to fit the wallpaper to");
  TBitmap wide;
  wide.AdoptStore(PixelStore(picture));
  wide.SetPixelFormat(pf24bit);
  ImgHandle handle = ImgFromPixels(wide.TakeStore());
  // A picture turned on its side is shrunk in two steps, through twice the size.
  if (fit.Width == picture.Height && fit.Height < picture.Width)
    handle = ImgCopy(handle, fit.Width * 2, fit.Height * 2, nullptr, kImgCopySmooth);
  // Runs only when a handle is left, so a failed first step falls through to the throw below
  // instead of copying a null handle.
  if (handle) handle = ImgCopy(handle, fit.Width, fit.Height, nullptr, kImgCopySmooth);
  if (!handle) throw std::runtime_error(ImgGetStatusText());
  return ImgPixels(handle);
}

// The name is fixed, so each new wallpaper overwrites the last file in that folder.
fs::path WallpaperFile() { return ProgramFolder() / kWallpaperFileName; }

// Percent-encoding turns a space into %20 and leaves no quote or backslash, which Quoted relies
// on.
std::string FileUri(const fs::path& file) { return "file://" + PercentEncode(file.string(), "/-_.~"); }

std::vector<std::string> GsettingsProbeCommand() { return {"gsettings", "get", kSchema, "picture-uri"}; }

// With an empty uri, both picture keys become '' and picture-options becomes 'none'; otherwise the
// options are 'scaled'. The required keys come first because RunGsettings counts them by position.
std::vector<std::vector<std::string>> GsettingsWallpaperCommands(const std::string& uri) {
  const std::string value = Quoted(uri);
  return {
      {"gsettings", "set", kSchema, "picture-uri", value},
      {"gsettings", "set", kSchema, "picture-options", Quoted(uri.empty() ? "none" : "scaled")},
      // Desktops before the dark style know no such key.
      {"gsettings", "set", kSchema, "picture-uri-dark", value},
  };
}

// Returns false without a message when the bitmap is empty, not shown or too small. Messages
// appear only for a missing route, a failed fit or save, or a refused set. The file is written
// before any route is used, and only the portal can add error text under the failure message.
bool SetWallpaper(const TPictureDocument& document, TViewSize screen, TWallpaperRoutes& routes) {
  const TBitmap& b = document.Bitmap();
  if (b.Empty() || !document.PictureShown() || !WallpaperSizeAccepted(b.Width(), b.Height())) return false;
  // The portal wins whenever it reports Available, and then gsettings is not probed at all.
  const bool portal = routes.Portal != nullptr && routes.Portal->Available();
  if (!portal && !GsettingsAvailable(routes)) {
    ShowMsgBox("", "", kNoWallpaperRoute, mtWarning, mbOK, kAutomaticDefault, 0);
    return false;
  }
  const fs::path file = WallpaperFile();
  try {
    TBitmap wallpaper;
    wallpaper.AdoptStore(WallpaperPicture(b.Store(), screen));
    // The wallpaper bitmap is moved into the save, so the document's own bitmap is only read.
    SavePicture(*FindPictureWriter("bmp"), file, std::move(wallpaper));
  } catch (const std::exception& e) {
    ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
    return false;
  }
  std::string error;
  const std::string uri = FileUri(file);
  const bool set = portal ? routes.Portal->SetWallpaperUri(uri, error) : RunGsettings(routes, uri);
  if (!set) {
    ShowMsgBox("", "", error.empty() ? std::string(kWallpaperFailed) : std::string(kWallpaperFailed) + "\n\n" + error,
               mtError, mbOK, kAutomaticDefault, 0);
    return false;
  }
  return true;
}

// Probes gsettings even when a portal is present, then runs the clearing commands with an empty
// uri.
bool ClearWallpaper(TWallpaperRoutes& routes) {
  // The portal can only show a picture, so clearing needs the setting itself.
  if (!GsettingsAvailable(routes)) {
    ShowMsgBox("", "", kNoWallpaperRoute, mtWarning, mbOK, kAutomaticDefault, 0);
    return false;
  }
  if (!RunGsettings(routes, "")) {
    ShowMsgBox("", "", kWallpaperFailed, mtError, mbOK, kAutomaticDefault, 0);
    return false;
  }
  return true;
}

}  // namespace kelvra
