// Whether a path lies on a fixed local disk, or on a network share or a removable medium
// (USB, memory card) whose absence the user may want to treat differently.
#pragma once

#include <string>
#include <vector>

namespace kelvra {

struct TMountEntry {
  std::string MountPoint;
  std::string FsType;
  std::string Device;  // "major:minor" of the mounted file system
};

// The entries of /proc/self/mountinfo text, in its order; malformed lines are skipped.
std::vector<TMountEntry> ParseMountInfo(const std::string& text);

// True for file systems that reach another machine (nfs, cifs, smb3, sshfs, ...).
bool IsNetworkFsType(const std::string& fsType);

// One reading of the mount table, for asking about many paths.
class TVolumeKinds {
 public:
  TVolumeKinds();  // this process's mount table and /sys
  TVolumeKinds(std::vector<TMountEntry> mounts, std::string sysRoot);

  // False on a network file system or a block device that is removable or hangs off USB
  // or MMC; true otherwise, also when nothing is known. The path need not exist.
  bool IsFixedDisk(const std::string& path) const;

 private:
  bool IsRemovableBlockDevice(const std::string& device) const;

  std::vector<TMountEntry> mounts_;
  std::string sysRoot_;
};

bool IsFixedDiskPath(const std::string& path);

}  // namespace kelvra
