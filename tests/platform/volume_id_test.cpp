/*
 * Checks how volume ids are formed from a label and a UUID, how a path is made relative to its
 * mount point, and how a path picks its mount. It also checks that TVolumeIds resolves a path
 * through a made-up folder of disk links, and falls back to a filesystem id when there is no UUID
 * link. The last two tests build their folders with MakeTestDir, so each run starts empty.
 */
#include "platform/volume_id.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_home.h"

namespace fs = std::filesystem;
using namespace kelvra;

TEST(VolumeId, IdTextFromLabelAndUuid) {
  struct Case {
    const char* label;
    const char* uuid;
    const char* id;
  };
  // The UUID loses its dashes and is upper-cased, so "1234-abcd" gives "CAMERA.1234ABCD". A long
  // UUID keeps only its first 8 hex digits, and "abc" is left-padded with zeros to "00000ABC". An
  // empty UUID, or one with non-hex characters such as "zz", gives an empty id even when there is
  // a label.
  for (const Case& c : {Case{"CAMERA", "1234-abcd", "CAMERA.1234ABCD"},
                        Case{"", "0b2f3c4d-1111-2222-3333-444455556666", ".0B2F3C4D"},
                        Case{"X", "abc", "X.00000ABC"}, Case{"X", "", ""}, Case{"X", "zz", ""}}) {
    EXPECT_EQ(VolumeIdText(c.label, c.uuid), c.id) << c.uuid;
  }
}

TEST(VolumeId, PathRelativeToMountPoint) {
  struct Case {
    const char* path;
    const char* mount;
    const char* inVolume;
  };
  // A mount only counts when it matches whole path components, so "/media/x" leaves "/media/xy/a"
  // untouched. A path equal to its mount becomes "/", and a mount of "/" or "" leaves the path as
  // it is.
  for (const Case& c : {Case{"/media/x/a/b/", "/media/x", "/a/b/"}, Case{"/media/x", "/media/x", "/"},
                        Case{"/media/xy/a", "/media/x", "/media/xy/a"}, Case{"/home/u/", "/", "/home/u/"},
                        Case{"/home/u/", "", "/home/u/"}}) {
    EXPECT_EQ(PathInVolume(c.path, c.mount), c.inVolume) << c.path;
  }
}

TEST(VolumeId, LongestWholeMountPointHoldsThePath) {
  // "/media/x" is listed twice so that the later entry (iso9660, 11:0) has to win, while
  // "/media/xz" falls back to "/".
  const std::vector<TMountEntry> mounts = {
      {"/", "ext4", "254:1"}, {"/media/x", "vfat", "8:1"}, {"/media/xy", "vfat", "8:2"}, {"/media/x", "iso9660", "11:0"}};
  struct Case {
    const char* path;
    const char* device;
  };
  for (const Case& c : {Case{"/media/x/a", "11:0"}, Case{"/media/xy/a", "8:2"}, Case{"/media/xz", "254:1"},
                        Case{"/media/x", "11:0"}, Case{"/etc", "254:1"}}) {
    const TMountEntry* m = MountOf(mounts, c.path);
    ASSERT_NE(m, nullptr) << c.path;
    EXPECT_EQ(m->Device, c.device) << c.path;
  }
  EXPECT_EQ(MountOf({}, "/a"), nullptr);
}

TEST(VolumeId, UuidAndLabelLinksOfTheMountedDevice) {
  // The links must point at a block device that exists, so the test is skipped on machines without
  // one.
  if (!fs::exists("/dev/loop0")) GTEST_SKIP() << "no block device to point links at";
  const fs::path dev = kelvra::test::MakeTestDir("dev-disk");
  fs::create_directories(dev / "by-uuid");
  fs::create_directories(dev / "by-label");
  fs::create_symlink("/dev/loop0", dev / "by-uuid" / "1234-ABCD");
  // The label link's name carries the escape "\x20", and the expected id shows it decoded to a
  // space.
  fs::create_symlink("/dev/loop0", dev / "by-label" / "MY\\x20DISC");
  // The second argument replaces the system's disk-link folder with the made-up one.
  const TVolumeIds ids({{"/", "overlay", "0:40"}, {"/media/disc", "vfat", "7:0"}}, dev.string());
  const TVolumeId v = ids.Query("/media/disc/photos/");
  EXPECT_EQ(v.Id, "MY DISC.1234ABCD");
  EXPECT_EQ(v.MountPoint, "/media/disc");
}

TEST(VolumeId, FileSystemIdWhenThereIsNoUuid) {
  const fs::path dev = kelvra::test::MakeTestDir("dev-empty");
  // The folder is empty, so no UUID link can match and the id is "." followed by 8 hex digits
  // taken from the filesystem.
  const TVolumeIds ids({{"/", "overlay", "0:40"}}, dev.string());
  const TVolumeId a = ids.Query(kelvra::test::TestHome().string());
  EXPECT_EQ(a.MountPoint, "/");
  ASSERT_EQ(a.Id.size(), 9u);  // "." and 8 hex digits
  EXPECT_EQ(a.Id[0], '.');
  // A path that does not exist is expected to get the same id as the existing folder it would sit
  // in.
  EXPECT_EQ(ids.Query((kelvra::test::TestHome() / "not-there").string()).Id, a.Id);
}
