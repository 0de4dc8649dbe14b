/*
 * Builds the information text the viewer shows for a Photo CD picture and finds the disc's rights
 * file. PcdInfoText joins fixed-format lines and reads the info record's character fields up to
 * their first NUL. PcdRightsFileName reduces the rights field to one plain name or refuses it.
 * PcdRightsFilePath climbs from the picture's folder to a photo_cd/rights folder, matching names
 * without regard to ASCII case, and then uses canonical paths to check that the match stays inside
 * that folder.
 */
#include "imaging/pcd/pcd_info.h"

#include <algorithm>
#include <system_error>

#include "platform/text_decode.h"

namespace kelvra {
namespace {

// Records of this version or higher get no media, scanner or photofinisher lines.
constexpr uint8_t kInfoFieldsBelowVersion = 9;
constexpr unsigned char kUnsetField = 0xFF;

// A field without a NUL is taken over its whole fixed length.
std::string_view UpToNul(std::span<const char> field) {
  const auto end = std::find(field.begin(), field.end(), '\0');
  return {field.data(), static_cast<size_t>(end - field.begin())};
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string FieldText(std::span<const char> field) {
  std::string_view s = UpToNul(field);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return DecodeOutsideText(s);
}

// With "Current res: " and {1, 2} this gives "Current res: 1 x 2" and a newline.
std::string ResolutionLine(const char* label, const TPcdResolutionLine& line) {
  return std::string(label) + std::to_string(line.Step) + " x " + std::to_string(line.Value) + "\n";
}

const char* YesNo(uint8_t flag) { return flag ? "Yes" : "No"; }

bool SameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // Folds only A to Z; any other byte, non-ASCII included, must match exactly.
           auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// The entry of dir named name: the exact name first, else one that differs only in case.
std::filesystem::path FindEntryNoCase(const std::filesystem::path& dir, std::string_view name) {
  std::error_code ec;
  const std::filesystem::path exact = dir / std::string(name);
  // symlink_status does not follow the entry, so a link with exactly this name is returned even
  // when its target is missing, and callers check what it leads to. Otherwise the first entry in
  // iteration order that matches without case wins, and an unreadable folder gives an empty path.
  if (std::filesystem::exists(std::filesystem::symlink_status(exact, ec))) return exact;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (SameNoCase(it->path().filename().string(), name)) return it->path();
  return {};
}

bool IsDirectory(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

}  // namespace

std::string PcdInfoText(int32_t width, int32_t height, const TPcdResolutionLine& maximum,
                        const TPcdResolutionLine& allowed, const TPcdResolutionLine& current,
                        const TPcdAttributes& attributes, const TPcdImageInfo& info, bool hasRightsFile) {
  std::string text = "Orientation: ";
  // A square picture counts as portrait.
  text += width > height ? "Landscape" : "Portrait";
  text += "\n\n";
  text += ResolutionLine("Maximum res: ", maximum);
  text += ResolutionLine("Allowed res: ", allowed);
  text += ResolutionLine("Current res: ", current);
  text += "\nEncrypted: ";
  text += YesNo(attributes.Encrypted);
  text += "   Watermark: ";
  text += YesNo(attributes.Watermark);
  text += "\n";
  if (info.Version < kInfoFieldsBelowVersion) {
    const std::string media = FieldText(info.MediaType), product = FieldText(info.ProductType);
    // The space goes in only when both media and product are non-empty.
    text += "Media Type: " + media + (media.empty() || product.empty() ? "" : " ") + product + "\n";
    text += "Scanner: " + FieldText(info.Scanner) + "\n";
    if (static_cast<unsigned char>(info.Photofinisher[0]) != kUnsetField)
      text += "Photofinisher: " + FieldText(info.Photofinisher) + "\n";
  }
  if (hasRightsFile) text += "\nRead Copyright file?";
  return text;
}

std::string PcdRightsFileName(std::span<const char> field) {
  const std::string_view raw = UpToNul(field);
  // A NUL ends the name; anything but padding after it means the field is not one name.
  for (size_t i = raw.size(); i < field.size(); ++i)
    if (field[i] != '\0' && field[i] != ' ') return {};
  std::string_view name = TrimBlanks(raw);
  // A ";" followed only by digits is dropped, so "RIGHTS.TXT;1" gives "RIGHTS.TXT", while "A;" and
  // "A;1x" keep the semicolon as part of the name.
  const size_t semicolon = name.rfind(';');
  if (semicolon != std::string_view::npos && semicolon + 1 < name.size() &&
      std::all_of(name.begin() + static_cast<std::ptrdiff_t>(semicolon) + 1, name.end(),
                  [](char c) { return c >= '0' && c <= '9'; }))
    name = TrimBlanks(name.substr(0, semicolon));
  if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return {};
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F || c == '/' || c == '\\') return {};
  }
  return std::string(name);
}

std::filesystem::path PcdRightsFilePath(const std::filesystem::path& picture, std::span<const char> field) {
  const std::string name = PcdRightsFileName(field);
  if (name.empty()) return {};
  std::error_code ec;
  std::filesystem::path photoCd;
  for (std::filesystem::path dir = std::filesystem::absolute(picture, ec).parent_path(); !ec && !dir.empty();
       dir = dir.parent_path()) {
    const std::filesystem::path candidate = FindEntryNoCase(dir, "photo_cd");
    if (IsDirectory(candidate)) {
      photoCd = candidate;
      break;
    }
    // The root is its own parent, so without this test the loop would keep revisiting it.
    if (dir == dir.root_path()) break;
  }
  if (photoCd.empty()) return {};
  const std::filesystem::path rights = FindEntryNoCase(photoCd, "rights");
  if (!IsDirectory(rights)) return {};
  const std::filesystem::path file = FindEntryNoCase(rights, name);
  if (file.empty()) return {};
  // A link on the disc must not lead out of the rights folder.
  const std::filesystem::path realFile = std::filesystem::canonical(file, ec);
  if (ec) return {};
  const std::filesystem::path realRights = std::filesystem::canonical(rights, ec);
  if (ec || realFile.parent_path() != realRights || !std::filesystem::is_regular_file(realFile, ec)) return {};
  return file;
}

}  // namespace kelvra
