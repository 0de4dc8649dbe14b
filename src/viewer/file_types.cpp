/*
 * Registers this program as the opener of picture file types, and takes that back again. Setting
 * merges the chosen types into the desktop entry in the user's applications folder, then runs
 * xdg-mime to make that entry their default. Removing drops the types from the entry, deletes the
 * entry once it names none, and strips its id from the matching mimeapps.list lines.
 * AssociationsCommand drives both from the list dialog. On a change it offers, for each kept
 * caption, the other programs that AppsForTypes finds, and hands the chosen one to xdg-mime. The
 * text helpers read and rebuild these files line by line and accept CRLF endings.
 */
#include "viewer/file_types.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <system_error>

#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// A missing file gives empty text, which the parsers below read as "no types". Otherwise the whole
// file is read with a cap of 1 << 20 = 1,048,576 bytes passed to ReadWholeFile.
std::string ReadText(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  const std::vector<uint8_t> bytes = ReadWholeFile(file, 1 << 20);
  return std::string(bytes.begin(), bytes.end());
}

// Empty items are dropped, so "a;;b;" gives {"a", "b"}, and a trailing semicolon adds nothing.
std::vector<std::string> SplitList(const std::string& value) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(value);
  while (std::getline(in, item, ';'))
    if (!item.empty()) out.push_back(item);
  return out;
}

// Every item gets its own trailing ';', in the desktop-entry list style: {"a", "b"} gives "a;b;",
// and an empty list gives "".
std::string JoinList(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& i : items) out += i + ";";
  return out;
}

// An empty runner falls back to RunProgram. A supplied one receives the same argv and decides the
// exit status.
int Run(const TProgramRunner& run, const std::vector<std::string>& argv) { return run ? run(argv) : RunProgram(argv); }

bool Contains(const std::vector<std::string>& list, const std::string& item) {
  return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

// Built once on first use. Its order is the list dialog's order and the order of MimeTypesOf's
// output. The .VOV entry has no types, so choosing it registers nothing.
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

// Walks the table rather than the captions. The output follows table order whatever order the
// captions come in, and a caption given twice still adds its types once.
std::vector<std::string> MimeTypesOf(const std::vector<std::string>& captions) {
  std::vector<std::string> out;
  for (const TFileTypeEntry& e : FileTypeEntries())
    if (Contains(captions, e.Caption)) out.insert(out.end(), e.MimeTypes.begin(), e.MimeTypes.end());
  return out;
}

fs::path ApplicationsFolder() { return XdgDataHome() / "applications"; }

fs::path MimeAppsFile() { return XdgConfigHome() / "mimeapps.list"; }

// The MimeType line is rebuilt with JoinList, so it always ends in ';'. With no types it is a bare
// "MimeType=".
std::string DesktopFileText(const std::vector<std::string>& mimeTypes) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kelvra\n"
         "GenericName=Picture Viewer\n"
         "Comment=View, edit and organise pictures\n"
         "Exec=kelvra %f\n"
         "Icon=org.kelvra.Kelvra\n"
         "Terminal=false\n"
         "Categories=Graphics;Viewer;\n"
         "MimeType=" + JoinList(mimeTypes) + "\n";
}

// Takes the first line that starts exactly with "MimeType=", in any group. A trailing '\r' is
// stripped first so CRLF files parse. No such line gives an empty list.
std::vector<std::string> DesktopFileMimeTypes(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("MimeType=", 0) == 0) return SplitList(line.substr(9));
  }
  return {};
}

// For example {"xdg-mime", "default", "org.kelvra.Kelvra.desktop", "image/png"} when one type is
// given.
std::vector<std::string> XdgMimeDefaultCommand(const std::string& desktopId, const std::vector<std::string>& mimeTypes) {
  std::vector<std::string> argv = {"xdg-mime", "default", desktopId};
  argv.insert(argv.end(), mimeTypes.begin(), mimeTypes.end());
  return argv;
}

// Tracks the current group header and edits only lines under [Default Applications] or [Added
// Associations] whose key is exactly one of the types.
// "image/png=org.kelvra.Kelvra.desktop;eog.desktop;" becomes "image/png=eog.desktop;". A line
// naming only this program is dropped. A rewritten line keeps its '\r'.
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
  // getline loses whether the text ended in a newline, and every kept line gets "\n" appended.
  // When the input had no final newline, the last appended one is taken off again.
  if (!text.empty() && text.back() != '\n' && !out.empty()) out.pop_back();
  return out;
}

// An empty request returns true without reading, writing or running anything. Types already on the
// entry stay, so registrations add up. Exceptions from reading or writing become the error text.
// xdg-mime is then given only the requested types.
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
  const int status = Run(run, XdgMimeDefaultCommand(kDesktopFileName, mimeTypes));
  if (status != 0) {
    // kProgramNotStarted tells a failed start apart from a nonzero exit of xdg-mime itself.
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
    // An unreadable or missing entry also yields no types and lands here. The remove error is
    // checked and thrown so it reaches the caller's error text.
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

// The user's folder comes first, so in AppsForTypes its entries shadow system entries with the
// same id. An unset or empty XDG_DATA_DIRS falls back to /usr/local/share then /usr/share.
std::vector<fs::path> ApplicationFolders() {
  std::vector<fs::path> out = {ApplicationsFolder()};
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  const std::string list = dirs != nullptr && *dirs != 0 ? dirs : "/usr/local/share:/usr/share";
  std::istringstream in(list);
  std::string dir;
  // Relative entries are ignored, as the XDG rules say.
  while (std::getline(in, dir, ':'))
    if (!dir.empty() && dir.front() == '/') out.push_back(fs::path(dir) / "applications");
  return out;
}

namespace {

// The keys of a desktop entry's main group that say what it opens.
struct TEntryKeys {
  std::string Name;
  std::vector<std::string> MimeTypes;
  bool Hidden = false;
  bool Application = false;
};

// Reads keys only inside the [Desktop Entry] group, so action groups further down are ignored. The
// matches are exact: a localised "Name[de]=" is not "Name=", and "Hidden = true" is not
// recognised. A later Name= overwrites an earlier one.
TEntryKeys ReadEntryKeys(const std::string& text) {
  TEntryKeys keys;
  std::istringstream in(text);
  std::string line;
  bool main = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line.front() == '[') {
      main = line == "[Desktop Entry]";
      continue;
    }
    if (!main) continue;
    if (line.rfind("Name=", 0) == 0) keys.Name = line.substr(5);
    else if (line.rfind("MimeType=", 0) == 0) keys.MimeTypes = SplitList(line.substr(9));
    else if (line == "Hidden=true") keys.Hidden = true;
    else if (line == "Type=Application") keys.Application = true;
  }
  return keys;
}

}  // namespace

std::vector<TDesktopApp> AppsForTypes(const std::vector<std::string>& mimeTypes, const std::vector<fs::path>& folders) {
  std::vector<TDesktopApp> apps;
  // Seeding with this program's own id keeps its entry out of the result in every folder.
  std::set<std::string> seen = {kDesktopFileName};
  for (const fs::path& folder : folders) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".desktop") files.push_back(it->path());
    // Sorting gives a fixed order within a folder. A folder that cannot be listed stops its loop
    // quietly and adds nothing.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
      const std::string id = file.filename().string();
      // The id is claimed before the file is read. A first entry that is hidden, unreadable or for
      // other types therefore still hides later entries of that id.
      if (!seen.insert(id).second) continue;
      TEntryKeys keys;
      try {
        // Desktop entries are small; anything large is not one.
        keys = ReadEntryKeys(ReadText(file));
      } catch (const std::exception&) {
        continue;
      }
      const bool opens = std::any_of(keys.MimeTypes.begin(), keys.MimeTypes.end(),
                                     [&](const std::string& t) { return Contains(mimeTypes, t); });
      if (keys.Application && !keys.Hidden && opens) apps.push_back({id, keys.Name.empty() ? id : keys.Name});
    }
  }
  // The stable sort keeps folder and file-name order among programs with equal names. A program
  // with no Name shows its id.
  std::stable_sort(apps.begin(), apps.end(), [](const TDesktopApp& a, const TDesktopApp& b) { return a.Name < b.Name; });
  return apps;
}

std::string SelectAppCaption(const std::string& entryCaption) {
  // The entry's key is its first four characters, ".JPG".
  return "Select Associated App for " + entryCaption.substr(std::min<size_t>(1, entryCaption.size()), 3) + " file";
}

void AssociationsCommand(bool change, const TProgramRunner& run, const std::vector<fs::path>& appFolders) {
  std::vector<std::string> list = FileTypeCaptions();
  const std::string caption = std::string(change ? "Change" : "Set") + " File Associations";
  // The dialog edits list in place to the kept captions. A negative result is a cancel, and an
  // empty list leaves nothing to do.
  if (ShowListDialog(kFileTypesListMode, kFileTypesHelp, caption, list) < 0 || list.empty()) return;
  std::string error;
  if (!change) {
    if (!SetFileTypes(MimeTypesOf(list), run, error)) ShowMsgBox("", "", error, mtError, mbOK, kAutomaticDefault, 0);
    return;
  }
  // On a change the types are taken back first. If that fails, no other program is offered.
  if (!RemoveFileTypes(MimeTypesOf(list), error)) {
    ShowMsgBox("", "", error, mtError, mbOK, kAutomaticDefault, 0);
    return;
  }
  for (const std::string& entry : list) {
    const std::vector<std::string> types = MimeTypesOf({entry});
    if (types.empty()) continue;
    const std::vector<TDesktopApp> apps = AppsForTypes(types, appFolders);
    if (apps.empty()) {
      // entry.substr(0, 4) is the extension with its dot, ".JPG" for ".JPG (JPEG images)".
      ShowMsgBox("", "", "No other program on this desktop opens " + entry.substr(0, 4) + " files.", mtInformation, mbOK,
                 kAutomaticDefault, 0);
      continue;
    }
    std::vector<std::string> names;
    for (const TDesktopApp& a : apps) names.push_back(a.Name);
    const int chosen = ShowListDialog(kChooseAppListMode, kFileTypesHelp, SelectAppCaption(entry), names);
    // A cancel, or an index outside the offered programs, skips this entry and moves on to the
    // next.
    if (chosen < 0 || chosen >= static_cast<int>(apps.size())) continue;
    if (Run(run, XdgMimeDefaultCommand(apps[static_cast<size_t>(chosen)].Id, types)) != 0)
      ShowMsgBox("", "", "xdg-mime did not take the file types.", mtError, mbOK, kAutomaticDefault, 0);
  }
}

}  // namespace kelvra
