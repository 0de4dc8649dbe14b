/*
 * Decides whether a path sits on a fixed local disk by reading the process's mount table once,
 * picking the mount whose point is the longest prefix of the resolved path, and then checking that
 * mount's file system type against a list of network types and its device number against sysfs.
 * ParseMountInfo turns mountinfo text into entries. TVolumeKinds holds those entries and the sysfs
 * root, so many paths can be asked about without reading the table again. The sysfs walk follows a
 * device's slaves a few levels down, so stacked devices built on removable media are caught too.
 * When something cannot be learned, the answer leans to "fixed".
 */
#include "platform/volume_kind.h"

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// mountinfo writes space, tab, newline and backslash in paths as \ooo.
std::string UnescapeOctal(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    // A backslash is decoded only when three more characters follow and they form an octal number
    // whose first digit is 0..3, so the value fits in a byte. For example, "\040" gives 0*64+4*8+0
    // = 32, a space. Anything else is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size()) {
      const char a = s[i + 1], b = s[i + 2], c = s[i + 3];
      if (a >= '0' && a <= '3' && b >= '0' && b <= '7' && c >= '0' && c <= '7') {
        out += static_cast<char>((a - '0') * 64 + (b - '0') * 8 + (c - '0'));
        i += 3;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

std::string ReadSmallFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string text;
  // Only the first line is kept, so the newline that ends a sysfs attribute is dropped and "1\n"
  // compares equal to "1". A missing file gives an empty string.
  std::getline(in, text);
  return text;
}

bool OnMountPoint(const std::string& path, const std::string& mountPoint) {
  // The root mount covers every absolute path. Any other mount point must be a prefix that ends at
  // a path boundary, so "/mnt/u" matches "/mnt/u/a" but not "/mnt/u2".
  if (mountPoint == "/") return !path.empty() && path[0] == '/';
  if (path.compare(0, mountPoint.size(), mountPoint) != 0) return false;
  return path.size() == mountPoint.size() || path[mountPoint.size()] == '/';
}

// A block device directory under /sys/devices: removable itself, on USB or MMC, or built
// on such a device (device mapper, md).
bool RemovableSysDevice(const fs::path& dir, const fs::path& sysRoot, int depth) {
  const std::string text = "/" + dir.lexically_relative(sysRoot).generic_string();
  // Any segment of the device path that starts with "usb" or "mmc" marks the device as removable.
  if (text.find("/usb") != std::string::npos || text.find("/mmc") != std::string::npos) return true;
  std::error_code ec;
  // A partition's removable flag lives in its parent disk's directory.
  const fs::path disk = fs::exists(dir / "partition", ec) ? dir.parent_path() : dir;
  if (ReadSmallFile(disk / "removable") == "1") return true;
  // The depth cap bounds the walk through chains of stacked devices.
  if (depth >= 4) return false;
  // With an error_code, a missing slaves directory just gives an empty loop instead of throwing.
  for (const auto& slave : fs::directory_iterator(disk / "slaves", ec)) {
    const fs::path real = fs::canonical(slave.path(), ec);
    if (!ec && RemovableSysDevice(real, sysRoot, depth + 1)) return true;
  }
  return false;
}

}  // namespace

std::vector<TMountEntry> ParseMountInfo(const std::string& text) {
  std::vector<TMountEntry> out;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::vector<std::string> f;
    for (std::string w; words >> w;) f.push_back(std::move(w));
    // id parent major:minor root mountpoint options [optional...] - fstype source ...
    size_t sep = 6;
    while (sep < f.size() && f[sep] != "-") ++sep;
    // The "-" search starts at the seventh field, because optional fields may sit between the
    // options and the separator. Lines with fewer than six fields, or with nothing after "-", are
    // skipped.
    if (f.size() < 6 || sep + 1 >= f.size()) continue;
    // For example, "36 35 98:0 /x /mnt/a\040b rw - ext3 /dev/sda rw" gives the mount point "/mnt/a
    // b", the type "ext3" and the device "98:0".
    out.push_back({UnescapeOctal(f[4]), f[sep + 1], f[2]});
  }
  return out;
}

bool IsNetworkFsType(const std::string& fsType) {
  static constexpr std::array<std::string_view, 20> kNetwork = {
      "nfs",      "nfs4",       "cifs",       "smb3",      "smbfs",       "ncpfs",         "afs",
      "coda",     "9p",         "ceph",       "davfs",     "sshfs",       "fuse.sshfs",    "fuse.rclone",
      "fuse.s3fs", "glusterfs", "fuse.glusterfs", "lustre", "fuse.davfs2", "fuse.gvfsd-fuse"};
  // Types must match exactly, so fuse types are listed with their "fuse." prefix.
  for (std::string_view t : kNetwork)
    if (fsType == t) return true;
  return false;
}

TVolumeKinds::TVolumeKinds() : sysRoot_("/sys") {
  std::ifstream in("/proc/self/mountinfo", std::ios::binary);
  std::ostringstream text;
  // If the file cannot be read, mounts_ stays empty and every path counts as fixed.
  text << in.rdbuf();
  mounts_ = ParseMountInfo(text.str());
}

TVolumeKinds::TVolumeKinds(std::vector<TMountEntry> mounts, std::string sysRoot)
    : mounts_(std::move(mounts)), sysRoot_(std::move(sysRoot)) {}

bool TVolumeKinds::IsRemovableBlockDevice(const std::string& device) const {
  std::error_code ec;
  // The root is resolved first, so that the relative path taken in RemovableSysDevice is measured
  // between two resolved paths.
  const fs::path root = fs::canonical(sysRoot_, ec);
  if (ec) return false;
  const fs::path real = fs::canonical(root / "dev" / "block" / device, ec);
  return !ec && RemovableSysDevice(real, root, 0);
}

bool TVolumeKinds::IsFixedDisk(const std::string& path) const {
  // An empty path, or one that cannot be made absolute, counts as fixed.
  if (path.empty()) return true;
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(path), ec);
  if (ec) return true;
  // Symbolic links in the part that exists lead to the volume that holds the file.
  const fs::path resolved = fs::weakly_canonical(p, ec);
  // If resolving fails, the lexically normalized absolute path is used instead.
  const std::string full = (ec ? p.lexically_normal() : resolved).generic_string();

  const TMountEntry* best = nullptr;
  // The ">=" lets a later entry of equal length win. In mountinfo order, that is the mount stacked
  // on top.
  for (const TMountEntry& m : mounts_)
    if (OnMountPoint(full, m.MountPoint) && (best == nullptr || m.MountPoint.size() >= best->MountPoint.size()))
      best = &m;
  if (best == nullptr) return true;
  if (IsNetworkFsType(best->FsType)) return false;
  return !IsRemovableBlockDevice(best->Device);
}

bool IsFixedDiskPath(const std::string& path) { return TVolumeKinds().IsFixedDisk(path); }

}  // namespace kelvra
