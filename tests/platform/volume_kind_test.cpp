/*
 * Checks three things: parsing of mountinfo text into mount point, type and device; the list of
 * network filesystem types; and TVolumeKinds::IsFixedDisk. The fixture builds a made-up /sys tree.
 * Its disk folders carry a "removable" file, its partition folders a "partition" file, and
 * dev/block holds links named by device number to those folders. Device-mapper volumes list the
 * partitions under them in "slaves". IsFixedDisk is then asked about paths beneath a list of
 * mounts whose devices point into that tree.
 */
#include "platform/volume_kind.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

TEST(VolumeKind, ParseMountInfoReadsMountPointTypeAndDevice) {
  // The device is the third field, the mount point the fifth, and the type is the first field
  // after "-". "\040" is the octal escape for a space. "broken line" and the "/short" line have no
  // "-" part, so only 3 entries survive.
  const std::string text =
      "22 27 0:21 / /sys rw,relatime - sysfs sysfs rw\n"
      "36 35 98:0 /mnt1 /media/My\\040Stick rw,noatime master:1 shared:7 - vfat /dev/sdb1 rw\n"
      "40 27 0:50 / /net/home rw - nfs4 server:/home rw,vers=4.2\n"
      "broken line\n"
      "41 27 8:1 / /short rw\n";
  const std::vector<TMountEntry> m = ParseMountInfo(text);
  ASSERT_EQ(m.size(), 3u);
  EXPECT_EQ(m[0].MountPoint, "/sys");
  EXPECT_EQ(m[1].MountPoint, "/media/My Stick");
  EXPECT_EQ(m[1].FsType, "vfat");
  EXPECT_EQ(m[1].Device, "98:0");
  EXPECT_EQ(m[2].FsType, "nfs4");
  EXPECT_EQ(m[2].Device, "0:50");
}

TEST(VolumeKind, NetworkFileSystems) {
  // Plain "fuse" is not a network type, while "fuse.sshfs" is.
  for (const char* t : {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"}) EXPECT_TRUE(IsNetworkFsType(t)) << t;
  for (const char* t : {"ext4", "btrfs", "vfat", "tmpfs", "fuse", "overlay", ""}) EXPECT_FALSE(IsNetworkFsType(t)) << t;
}

// A made-up /sys with a SATA disk, a USB stick, a memory card, a floppy that says it is
// removable, an encrypted volume on the stick and a logical volume on the SATA disk.
class VolumeKindSys : public ::testing::Test {
 protected:
  // sda sits under an ATA path and sdb under a USB path, and both say they are not removable.
  // mmcblk0 sits under an MMC host, and fd0 is the only disk whose removable flag is 1.
  void SetUp() override {
    sys = test::MakeTestDir("volume_sys");
    const fs::path sda = Disk("devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "0");
    const fs::path sdb = Disk("devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/block/sdb", "0");
    const fs::path mmc = Disk("devices/platform/soc/mmc_host/mmc0/mmc0:0001/block/mmcblk0", "0");
    const fs::path fd0 = Disk("devices/platform/floppy.0/block/fd0", "1");
    const fs::path dm0 = Disk("devices/virtual/block/dm-0", "0");
    const fs::path dm1 = Disk("devices/virtual/block/dm-1", "0");
    Link("8:1", Partition(sda, "sda1"));
    Link("8:17", Partition(sdb, "sdb1"));
    Link("179:1", Partition(mmc, "mmcblk0p1"));
    Link("2:0", fd0);
    Link("253:0", dm0);
    Link("253:1", dm1);
    fs::create_directories(dm0 / "slaves");
    // dm-0 rests on a partition of the USB stick, while dm-1 rests on the SATA partition. The test
    // expects the crypt mount to count as not fixed and the lvm mount as fixed.
    fs::create_directory_symlink(Partition(sdb, "sdb2"), dm0 / "slaves" / "sdb2");
    fs::create_directories(dm1 / "slaves");
    fs::create_directory_symlink(sda / "sda1", dm1 / "slaves" / "sda1");
  }

  fs::path Disk(const std::string& rel, const char* removable) {
    const fs::path d = sys / rel;
    fs::create_directories(d);
    std::ofstream(d / "removable") << removable << "\n";
    return d;
  }
  static fs::path Partition(const fs::path& disk, const std::string& name) {
    fs::create_directories(disk / name);
    // Each partition is a subfolder of its disk, as in real sysfs, and is marked by a "partition"
    // file holding 1.
    std::ofstream(disk / name / "partition") << "1\n";
    return disk / name;
  }
  void Link(const std::string& dev, const fs::path& target) {
    fs::create_directories(sys / "dev" / "block");
    // Each link is named "major:minor", so a mount's device field leads straight to its device
    // folder.
    fs::create_directory_symlink(target, sys / "dev" / "block" / dev);
  }

  fs::path sys;
};

TEST_F(VolumeKindSys, FixedDiskByMountAndDevice) {
  // Every mount sits under "/kelvra-vk". Paths outside them fall back to "/" on 8:1, the SATA
  // partition.
  const TVolumeKinds kinds(
      {
          {"/", "ext4", "8:1"},
          {"/kelvra-vk/usb", "vfat", "8:17"},
          {"/kelvra-vk/card", "exfat", "179:1"},
          {"/kelvra-vk/floppy", "vfat", "2:0"},
          {"/kelvra-vk/crypt", "ext4", "253:0"},
          {"/kelvra-vk/lvm", "ext4", "253:1"},
          {"/kelvra-vk/net", "nfs4", "0:50"},
          {"/kelvra-vk/net/local", "ext4", "8:1"},
          {"/kelvra-vk/ssh", "fuse.sshfs", "0:51"},
          {"/kelvra-vk/ram", "tmpfs", "0:30"},
          {"/kelvra-vk/gone", "ext4", "99:9"},
      },
      sys.string());
  const struct {
    const char* path;
    bool fixed;
  } cases[] = {
      {"/kelvra-vk/data/a.jpg", true},        {"/kelvra-vk/usb/pics/a.jpg", false},
      {"/kelvra-vk/usb", false},              {"/kelvra-vk/usbother/a.jpg", true},  // not inside /usb
      {"/kelvra-vk/card/DCIM/a.jpg", false},  {"/kelvra-vk/floppy/a.bmp", false},
      {"/kelvra-vk/crypt/a.jpg", false},      {"/kelvra-vk/lvm/a.jpg", true},
      {"/kelvra-vk/net/a.jpg", false},        {"/kelvra-vk/net/local/a.jpg", true},
      {"/kelvra-vk/ssh/a.jpg", false},        {"/kelvra-vk/ram/a.jpg", true},
      {"/kelvra-vk/gone/a.jpg", true},        // a device /sys does not know
      {"/kelvra-vk/usb/../data/a.jpg", true},
  };
  for (const auto& c : cases) EXPECT_EQ(kinds.IsFixedDisk(c.path), c.fixed) << c.path;
}

TEST_F(VolumeKindSys, LaterMountOnTheSamePointWins) {
  // The same point is mounted twice. The later cifs entry hides the ext4 one, so the path is
  // expected to count as not fixed.
  const TVolumeKinds kinds({{"/", "ext4", "8:1"}, {"/kelvra-vk/m", "ext4", "8:1"}, {"/kelvra-vk/m", "cifs", "0:60"}},
                           sys.string());
  EXPECT_FALSE(kinds.IsFixedDisk("/kelvra-vk/m/a.jpg"));
}

}  // namespace
}  // namespace kelvra
