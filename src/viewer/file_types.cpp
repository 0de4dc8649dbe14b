#include "viewer/file_types.h"

#include <algorithm>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  const std::vector<uint8_t> bytes = ReadWholeFile(file, 1 << 20);
  return std::string(bytes.begin(), bytes.end());
}

std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(value);
  while (std::getline(in, item, ';'))
    if (!item.empty()) out.push_back(item);
  return out;
}

std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += i + ";";
  return out;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

const std::vector<TFileTypeEntry>& FileTypeEntries() {
  static const std::vector<TFileTypeEntry> entries = {
      {".VOV (Vo Slideshow)", {}},
      {".BMP and .DIB (Windows Bitmaps)", {"image/bmp", "image/x-bmp", "image/x-ms-bmp"}},
      {".DCX (Intel DCX Fax)", {"image/x-dcx"}},
      {".JPG (JPEG images)", {"image/jpeg"}},
      {".PCD (Kodak Photo-CD)", {"image/x-photo-cd"}},
      {".PCX (ZSoft Paintbrush)", {"image/vnd.zbrush.pcx", "image/x-pcx"}},
      {".PNG (Portable Network Graphics)", {"image/png"}},
      {".PSD (Adobe Photoshop)", {"image/vnd.adobe.photoshop", "image/x-psd"}},
      {".TGA (Targa Truevision)", {"image/x-tga", "image/x-targa"}},
      {".TIF (Tagged Image File Format)", {"image/tiff"}},
      {".WMF and .EMF (Windows MetaFile)", {"image/wmf", "image/x-wmf", "image/emf", "image/x-emf"}},
  };
  return entries;
}

std::vector<std::string> FileTypeCaptions() {
  std::vector<std::string> out;
  for (const TFileTypeEntry& e : FileTypeEntries()) out.push_back(e.Caption);
  return out;
}

std::vector<std::string> MimeTypesOf(const std::vector<std::string>& captions) {
  std::vector<std::string> out;
  for (const TFileTypeEntry& e : FileTypeEntries())
    if (Contains(captions, e.Caption)) out.insert(out.end(), e.MimeTypes.begin(), e.MimeTypes.end());
  return out;
}

fs::path ApplicationsFolder() { return XdgDataHome() / "applications"; }

fs::path MimeAppsFile() { return XdgConfigHome() / "mimeapps.list"; }

std::string DesktopFileText(const std::vector<std::string>& mimeTypes) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kelvra\n"
         "GenericName=Picture Viewer\n"
         "Comment=View, edit and organise pictures\n"
         "Exec=kelvra %f\n"
         "Icon=kelvra\n"
         "Terminal=false\n"
         "Categories=Graphics;Viewer;\n"
         "MimeType=" + JoinList(mimeTypes) + "\n";
}

std::vector<std::string> DesktopFileMimeTypes(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("MimeType=", 0) == 0) return SplitList(line.substr(9));
  }
  return {};
}

std::vector<std::string> XdgMimeDefaultCommand(const std::vector<std::string>& mimeTypes) {
  std::vector<std::string> argv = {"xdg-mime", "default", kDesktopFileName};
  argv.insert(argv.end(), mimeTypes.begin(), mimeTypes.end());
  return argv;
}

std::string MimeAppsWithout(const std::string& text, const std::vector<std::string>& mimeTypes) {
  std::istringstream in(text);
  std::string line, out, section;
  while (std::getline(in, line)) {
    const bool cr = !line.empty() && line.back() == '\r';
    const std::string bare = cr ? line.substr(0, line.size() - 1) : line;
    if (!bare.empty() && bare.front() == '[') section = bare;
    const size_t eq = bare.find('=');
    if ((section == "[Default Applications]" || section == "[Added Associations]") && eq != std::string::npos &&
        Contains(mimeTypes, bare.substr(0, eq))) {
      std::vector<std::string> apps = SplitList(bare.substr(eq + 1));
      if (Contains(apps, kDesktopFileName)) {
        std::erase(apps, std::string(kDesktopFileName));
        if (apps.empty()) continue;
        out += bare.substr(0, eq + 1) + JoinList(apps) + (cr ? "\r" : "") + "\n";
        continue;
      }
    }
    out += line + "\n";
  }
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

bool SetFileTypes(const std::vector<std::string>& mimeTypes, const TProgramRunner& run, std::string& error) {
  if (mimeTypes.empty()) return true;
  const fs::path file = ApplicationsFolder() / kDesktopFileName;
  try {
    std::vector<std::string> types = DesktopFileMimeTypes(ReadText(file));
    for (const std::string& t : mimeTypes)
      if (!Contains(types, t)) types.push_back(t);
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    WriteFileAtomically(file, DesktopFileText(types));
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  const int status = run ? run(XdgMimeDefaultCommand(mimeTypes)) : RunProgram(XdgMimeDefaultCommand(mimeTypes));
  if (status != 0) {
    error = status == kProgramNotStarted ? "xdg-mime could not be started." : "xdg-mime did not take the file types.";
    return false;
  }
  return true;
}

bool RemoveFileTypes(const std::vector<std::string>& mimeTypes, std::string& error) {
  const fs::path file = ApplicationsFolder() / kDesktopFileName;
  try {
    std::vector<std::string> types = DesktopFileMimeTypes(ReadText(file));
    std::erase_if(types, [&](const std::string& t) { return Contains(mimeTypes, t); });
    std::error_code ec;
    if (types.empty()) {
      fs::remove(file, ec);
      if (ec) throw std::runtime_error("Cannot remove \"" + file.string() + "\": " + ec.message());
    } else {
      WriteFileAtomically(file, DesktopFileText(types));
    }
    const std::string apps = ReadText(MimeAppsFile());
    const std::string kept = MimeAppsWithout(apps, mimeTypes);
    if (kept != apps) WriteFileAtomically(MimeAppsFile(), kept);
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
  return true;
}

void AssociationsCommand(bool change, const TProgramRunner& run) {
  std::vector<std::string> list = FileTypeCaptions();
  const std::string caption = std::string(change ? "Change" : "Set") + " File Associations";
  if (ShowListDialog(kFileTypesListMode, kFileTypesHelp, caption, list) < 0 || list.empty()) return;
  const std::vector<std::string> types = MimeTypesOf(list);
  std::string error;
  const bool ok = change ? RemoveFileTypes(types, error) : SetFileTypes(types, run, error);
  if (!ok) ShowMsgBox("", "", error, mtError, mbOK, kAutomaticDefault, 0);
}

}  // namespace kelvra
