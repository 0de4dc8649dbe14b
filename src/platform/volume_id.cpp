/*
 * Finds which mounted file system holds a path and names it by label and UUID, so the id survives
 * the medium being mounted elsewhere. Query canonicalizes the path and picks the longest matching
 * mount point. It then searches the links in /dev/disk/by-uuid and by-label for the block device
 * whose major:minor text equals that mount's Device. Without a UUID it falls back to the kernel's
 * statfs file system id, and any exception leaves Id empty.
 */
#include "platform/volume_id.h"

#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/hex_text.h"

namespace fs = std::filesystem;

namespace kelvra {

namespace {

// udev escapes characters of labels in link names as \xHH.
std::string UnescapeUdev(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // Needs four characters starting at i: the backslash, x and two hex digits; "My\x20Disk" gives
    // "My Disk".
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' && std::isxdigit(static_cast<unsigned char>(s[i + 2])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 3]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string DeviceText(dev_t d) { return std::to_string(major(d)) + ":" + std::to_string(minor(d)); }

// The name of the link in dir whose block device is the given "major:minor"; empty when none.
std::string LinkNameOf(const std::string& dir, const std::string& device) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    struct stat st {};
    // stat follows each link to its device node, whose st_rdev is compared as major:minor text; a
    // folder that cannot be opened yields no entries.
    if (::stat(e.path().c_str(), &st) == 0 && S_ISBLK(st.st_mode) && DeviceText(st.st_rdev) == device)
      return e.path().filename().string();
  }
  return {};
}

}  // namespace

std::string VolumeIdText(std::string_view label, std::string_view uuid) {
  std::string hex;
  for (char c : uuid) {
    if (c == '-') continue;
    // Digits stop at the first character that is neither a hex digit nor a dash.
    if (!std::isxdigit(static_cast<unsigned char>(c))) break;
    hex += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (hex.size() == 8) break;
  }
  // No digit at all gives an empty id, even with a label; fewer than 8 digits are padded with
  // leading zeros, so "ab" gives "000000AB", while "1234-abcd" gives "1234ABCD".
  if (hex.empty()) return {};
  while (hex.size() < 8) hex.insert(hex.begin(), '0');
  return std::string(label) + "." + hex;
}

std::string PathInVolume(std::string_view path, std::string_view mountPoint) {
  if (mountPoint.empty() || mountPoint == "/") return std::string(path);
  // "/media/xy" is not under "/media/x": the prefix matches, but the next character is not a
  // slash.
  if (path.substr(0, mountPoint.size()) != mountPoint) return std::string(path);
  if (path.size() == mountPoint.size()) return "/";
  if (path[mountPoint.size()] != '/') return std::string(path);
  return std::string(path.substr(mountPoint.size()));
}

const TMountEntry* MountOf(const std::vector<TMountEntry>& mounts, std::string_view path) {
  const TMountEntry* best = nullptr;
  for (const auto& m : mounts) {
    const std::string_view mp = m.MountPoint;
    const bool holds = mp == "/" || (path.substr(0, mp.size()) == mp && (path.size() == mp.size() || path[mp.size()] == '/'));
    // A later entry on the same point is mounted over the earlier one.
    if (holds && (!best || mp.size() >= best->MountPoint.size())) best = &m;
  }
  return best;
}

TVolumeIds::TVolumeIds() : devDisk_("/dev/disk") {
  std::ifstream in("/proc/self/mountinfo");
  std::stringstream text;
  text << in.rdbuf();
  mounts_ = ParseMountInfo(text.str());
}

TVolumeIds::TVolumeIds(std::vector<TMountEntry> mounts, std::string devDiskRoot)
    : mounts_(std::move(mounts)), devDisk_(std::move(devDiskRoot)) {}

TVolumeId TVolumeIds::Query(const std::string& path) const {
  TVolumeId v;
  try {
    std::error_code ec;
    fs::path resolved = fs::weakly_canonical(path, ec);
    const std::string p = ec ? path : resolved.string();
    // A trailing slash is cut so "/media/x/" matches the mount "/media/x"; "/" is left as it is.
    const TMountEntry* m = MountOf(mounts_, p.size() > 1 && p.back() == '/' ? p.substr(0, p.size() - 1) : p);
    if (m) v.MountPoint = m->MountPoint;
    if (m && !m->Device.empty()) {
      const std::string uuid = LinkNameOf(devDisk_ + "/by-uuid", m->Device);
      if (!uuid.empty()) {
        v.Id = VolumeIdText(UnescapeUdev(LinkNameOf(devDisk_ + "/by-label", m->Device)), uuid);
        if (!v.Id.empty()) return v;
      }
    }
    // No UUID (tmpfs, overlay, network): the file system id the kernel gives.
    // A path not (yet) there is asked of its nearest existing folder.
    struct statfs sf {};
    // Climbs to the parent folder until statfs succeeds or the root is reached.
    fs::path probe = p;
    while (::statfs(probe.c_str(), &sf) != 0 && probe.has_relative_path()) probe = probe.parent_path();
    if (::statfs(probe.c_str(), &sf) == 0) {
      uint32_t words[2];
      static_assert(sizeof(sf.f_fsid) == sizeof(words));
      std::memcpy(words, &sf.f_fsid, sizeof words);
      // The two 32-bit halves of the fsid are folded together by XOR and passed as hex text with
      // an empty label, so this id starts with a dot.
      v.Id = VolumeIdText("", IntToHex(words[0] ^ words[1], 8));
    }
  } catch (...) {
    // MountPoint may already be set at this point; only the id is cleared.
    v.Id.clear();
  }
  return v;
}

}  // namespace kelvra
