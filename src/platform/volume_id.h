// The identity of the file system a path lies on, for keys that must survive a
// medium being mounted somewhere else: a label and an 8-hex-digit id, and the mount
// point, so that a path can be given relative to its volume.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/volume_kind.h"

namespace kelvra {

struct TVolumeId {
  // "LABEL.1234ABCD": the file system's label (may be empty), ".", then 8 upper-case
  // hex digits of its UUID (the first 8 hex digits; a FAT serial "1234-ABCD" gives
  // 1234ABCD), or of its statfs fsid when it has no UUID. Empty when nothing is known.
  std::string Id;
  std::string MountPoint;  // without a trailing "/" except for "/"
};

// The id line of a label and a UUID text; the dashes of the UUID are left out.
std::string VolumeIdText(std::string_view label, std::string_view uuid);

// The path relative to its mount point, starting with "/" ("/media/x/a/b" on
// "/media/x" gives "/a/b"); the path as it is when mountPoint is "/" or not its prefix.
std::string PathInVolume(std::string_view path, std::string_view mountPoint);

// The mount entry holding an absolute path: the longest mount point that is a whole
// prefix of it; null when none.
const TMountEntry* MountOf(const std::vector<TMountEntry>& mounts, std::string_view path);

// One reading of the mount table and of /dev/disk/by-uuid and by-label, for asking
// about many folders.
class TVolumeIds {
 public:
  TVolumeIds();  // this process's mount table and /dev/disk
  TVolumeIds(std::vector<TMountEntry> mounts, std::string devDiskRoot);

  // The volume of an absolute path (resolved through links when it exists). Never throws.
  TVolumeId Query(const std::string& path) const;

 private:
  std::vector<TMountEntry> mounts_;
  std::string devDisk_;
};

}  // namespace kelvra
