/*
 * Tests the thumbnail cache. KeyCrc and CacheFileName turn CRLF key texts into .rec names, and
 * TThumbCache::PrepareFolder picks a per-folder cache directory under a root from a volume label
 * and a path. Each .rec file is a 168x126 24-bit bottom-up BMP followed by the 440-byte
 * TFileRecord trailer, and the encode, decode, load, save and trailer readers check that layout
 * strictly. The cache commands clear, change, count and redo cache files, and every test calls
 * PrepareFolder before asking the cache for paths.
 */
#include "explorer/thumb_cache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "explorer/thumb_maker.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"
#include "thumb_test_support.h"

namespace fs = std::filesystem;
using namespace kelvra;
using kelvra::test::MakeTestDir;
using kelvra::test::ReadBytes;
using kelvra::test::WriteBytes;

namespace {

// Sets only the name and the ExtraExt extension, so size and dates stay at their defaults.
TFileRecord Named(const char* name, const char* ext) {
  TFileRecord r;
  r.Name.Assign(name);
  r.ExtraExt.Assign(ext);
  return r;
}

}  // namespace

TEST(ThumbKeys, CrcHasNoFinalInversion) {
  // The register starts at all ones and is not inverted at the end, so XOR with 0xFFFFFFFF gives
  // the usual CRC-32, and an empty key leaves the start value.
  EXPECT_EQ(KeyCrc("123456789"), 0x340BC6D9u);
  EXPECT_EQ(KeyCrc("123456789") ^ 0xFFFFFFFFu, 0xCBF43926u);  // the standard CRC-32
  EXPECT_EQ(KeyCrc(""), 0xFFFFFFFFu);
}

TEST(ThumbKeys, CacheNameIsCrcThenLengthInBase32) {
  struct Case {
    size_t length;
    const char* digits;
  };
  // The name is the CRC as eight upper-case hex digits, then the key length as three base-32
  // digits 0-9A-V: 300 = 9 x 32 + 12 gives 09C, and 1024 gives 100.
  for (const Case& c : {Case{0, "000"}, Case{31, "00V"}, Case{32, "010"}, Case{300, "09C"}, Case{1024, "100"}}) {
    const std::string key(c.length, 'k');
    char crc[9];
    std::snprintf(crc, sizeof crc, "%08X", KeyCrc(key));
    EXPECT_EQ(CacheFileName(key), std::string(crc) + c.digits + ".rec") << c.length;
  }
}

TEST(ThumbKeys, KeyTextsUseCrLfAndUpperCasePaths) {
  // A folder key is the volume label, then the upper-cased path with a trailing slash, each on a
  // CR LF line; an empty label still gives its empty line.
  EXPECT_EQ(FolderKeyText("DISK.1234ABCD", "/Photos/2024"), "DISK.1234ABCD\r\n/PHOTOS/2024/\r\n");
  EXPECT_EQ(FolderKeyText("", "/a/"), "\r\n/A/\r\n");
  TFileRecord r = Named("Cat", ".jpg");
  r.SizeLow = 123456;
  r.FileDate = 0x5A2B3C4D;
  r.FileTimeMs = 43200000;
  // A file key adds the size low half, the packed date and the time of day in milliseconds as
  // decimal lines, so a change to any of them changes the name.
  EXPECT_EQ(FileKeyText(".0000ABCD", "/pics/Cat.jpg", r),
            ".0000ABCD\r\n/PICS/CAT.JPG\r\n123456\r\n" + std::to_string(0x5A2B3C4Du) + "\r\n43200000\r\n");
}

TEST(ThumbKeys, ChangedFileGetsAnotherNameAndTextFilesShareOne) {
  TThumbCache cache(MakeTestDir("keys-root"));
  cache.PrepareFolder("/pics/", "V.00000001", "/pics/");
  TFileRecord a = Named("a", ".jpg");
  a.SizeLow = 10;
  a.FileDate = 100;
  TFileRecord touched = a;
  touched.FileTimeMs = 2;
  TFileRecord grown = a;
  grown.SizeLow = 11;
  EXPECT_NE(cache.ThumbPathFor(a), cache.ThumbPathFor(touched));
  EXPECT_NE(cache.ThumbPathFor(a), cache.ThumbPathFor(grown));
  EXPECT_EQ(cache.ThumbPathFor(a).parent_path(), cache.FolderCache());

  const TFileRecord t1 = Named("one", ".txt"), exe = Named("tool", ".exe");
  TFileRecord t2 = Named("two", ".TXT");
  t2.SizeLow = 99;
  // Text files share one file, TXT, directly under the root, whatever the case of their extension;
  // .exe still gets a path inside the folder cache.
  EXPECT_EQ(cache.ThumbPathFor(t1), cache.Root() / "TXT");
  EXPECT_EQ(cache.ThumbPathFor(t2), cache.Root() / "TXT");
  EXPECT_EQ(cache.ThumbPathFor(exe).parent_path(), cache.FolderCache());  // its own icon
}

TEST(ThumbKeys, SameFolderOnAnotherVolumeGetsAnotherCache) {
  const fs::path root = MakeTestDir("volumes-root");
  TThumbCache a(root), b(root), c(root);
  a.PrepareFolder("/media/cd/photos/", "DISC.11112222", "/photos/");
  b.PrepareFolder("/mnt/other/photos/", "DISC.11112222", "/photos/");  // mounted elsewhere
  c.PrepareFolder("/media/cd/photos/", "DISC.33334444", "/photos/");   // another disc
  // The folder cache follows the label and the path given after it, not the mount point: a and b
  // match, and c with another label does not. Its name has eight characters, and the directory is
  // created.
  EXPECT_EQ(a.FolderCache(), b.FolderCache());
  EXPECT_NE(a.FolderCache(), c.FolderCache());
  EXPECT_EQ(a.FolderCache().filename().string().size(), 8u);
  EXPECT_TRUE(fs::is_directory(a.FolderCache()));
}

TEST(FitToBox, Cases) {
  struct Case {
    int w, h;
    TFitSize fit;
  };
  const Case cases[] = {
      {640, 480, {165, 124}},  {4000, 3000, {165, 124}}, {3000, 2000, {166, 111}}, {1000, 1000, {124, 124}},
      {20, 10, {166, 83}},     {10, 20, {62, 124}},      {0, 0, {0, 0}},           {1, 1, {124, 124}},
      {65535, 1, {166, 0}},
  };
  // Scales into 166x124 keeping the aspect, with rounding: 3000x2000 gives 166x111, 640x480 gives
  // 165x124, 1x1 is enlarged to 124x124, and 65535x1 rounds its height to 0.
  for (const Case& c : cases) EXPECT_EQ(FitToBox(c.w, c.h, 166, 124), c.fit) << c.w << " x " << c.h;
}

TEST(ThumbFile, LayoutIsBmpThenTrailer) {
  TBitmap thumb;
  BlankThumb(thumb);
  thumb.ScanLine(0)[0] = 1;     // top-left blue
  thumb.ScanLine(125)[2] = 7;   // bottom-left red
  TFileRecord r;
  r.Name.Assign("x");
  r.PicWidth = 4000, r.PicHeight = 3000, r.PicBits = 24;
  const auto bytes = EncodeThumbFile(r, thumb);
  // 63998 bytes are the 63558-byte BMP plus the 440-byte trailer; the BMP is a 54-byte header and
  // 126 rows of 504 bytes (168 x 3, already a multiple of four).
  ASSERT_EQ(bytes.size(), 63998u);
  ASSERT_EQ(kThumbBmpSize, 63558u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(GetU32(bytes, 2), 63558u);
  EXPECT_EQ(GetI32(bytes, 18), 168);
  EXPECT_EQ(GetI32(bytes, 22), 126);  // positive: bottom-up
  EXPECT_EQ(GetU16(bytes, 28), 24);
  EXPECT_EQ(bytes[54 + 2], 7);                // first stored row is the bottom one
  EXPECT_EQ(bytes[54 + 125 * 504], 1);        // last stored row is the top one
  // The trailer starts right after the BMP and reads back as the record passed in.
  const auto trailer = TFileRecord::Deserialize(std::span(bytes).subspan(63558));
  ASSERT_TRUE(trailer);
  EXPECT_EQ(*trailer, r);

  TFileRecord back;
  TBitmap pixels;
  ASSERT_TRUE(DecodeThumbFile(bytes, back, pixels));
  EXPECT_EQ(back, r);
  EXPECT_EQ(pixels.ScanLine(0)[0], 1);
  EXPECT_EQ(pixels.ScanLine(125)[2], 7);
}

TEST(ThumbFile, BadFilesAreRefused) {
  TBitmap thumb;
  BlankThumb(thumb);
  TFileRecord r;
  const auto good = EncodeThumbFile(r, thumb);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  // Each case changes one thing the decoder checks: size, width, row direction, bit depth,
  // compression, magic or a string length in the trailer.
  cases.push_back({"short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  auto longer = good;
  longer.push_back(0);
  cases.push_back({"long", longer});
  auto wide = good;
  PutI32(wide, 18, 169);
  cases.push_back({"width", wide});
  auto topDown = good;
  PutI32(topDown, 22, -126);
  cases.push_back({"top-down", topDown});
  auto grey = good;
  PutU16(grey, 28, 8);
  cases.push_back({"bits", grey});
  auto packed = good;
  PutU32(packed, 30, 1);
  cases.push_back({"compressed", packed});
  auto notBmp = good;
  notBmp[0] = 'X';
  cases.push_back({"magic", notBmp});
  auto badTrailer = good;
  badTrailer[63558 + 256 + 17] = 200;  // CacheName's length byte, beyond its 24 bytes
  cases.push_back({"trailer", badTrailer});
  for (const auto& c : cases) {
    TFileRecord out;
    out.Name.Assign("untouched");
    TBitmap pixels;
    EXPECT_FALSE(DecodeThumbFile(c.bytes, out, pixels)) << c.what;
    // A refused file leaves the output record as it was.
    EXPECT_EQ(out.Name.View(), "untouched") << c.what;
    const fs::path p = MakeTestDir(std::string("bad-") + c.what) / "x.rec";
    WriteBytes(p, c.bytes);
    // The file readers refuse the same bytes when they come from disk.
    EXPECT_FALSE(LoadThumbFile(out, pixels, p)) << c.what;
    EXPECT_FALSE(ReadThumbTrailer(p, out)) << c.what;
  }
  EXPECT_FALSE(LoadThumbFile(r, thumb, "/nonexistent/x.rec"));
}

TEST(ThumbFile, SaveAndTrailerRead) {
  const fs::path dir = MakeTestDir("save");
  TBitmap thumb;
  BlankThumb(thumb);
  TFileRecord r;
  r.PicWidth = 640, r.PicHeight = 480, r.PicBits = 24;
  ASSERT_TRUE(SaveThumbFile(r, thumb, dir / "a.rec"));
  TFileRecord t;
  ASSERT_TRUE(ReadThumbTrailer(dir / "a.rec", t));
  EXPECT_EQ(t.PicWidth, 640);
  EXPECT_EQ(t.PicHeight, 480);
  // A folder that is not there: false, nothing thrown, nothing left.
  EXPECT_FALSE(SaveThumbFile(r, thumb, dir / "missing" / "a.rec"));
  TBitmap small;
  small.SetSize(10, 10);
  // A bitmap that is not 168x126 is refused before any file is created.
  EXPECT_FALSE(SaveThumbFile(r, small, dir / "b.rec"));
  EXPECT_FALSE(fs::exists(dir / "b.rec"));
}

TEST(ThumbCacheRoot, SettingThenKelvraHome) {
  const fs::path chosen = MakeTestDir("chosen-root");
  // An existing chosen folder is used as given; an empty or missing one falls back to thumbs under
  // KELVRA_HOME.
  EXPECT_EQ(ResolveCacheRoot(chosen.string()), chosen);
  const fs::path home = std::getenv("KELVRA_HOME");
  EXPECT_EQ(ResolveCacheRoot(""), home / "thumbs");
  EXPECT_EQ(ResolveCacheRoot((chosen / "gone").string()), home / "thumbs");
}

TEST(ThumbCacheRoot, PrepareWritesBlankRecordAndSpecialPictures) {
  TThumbCache cache(MakeTestDir("prepare") / "root");
  cache.PrepareFolder("/some/where/", "L.00000001", "/some/where/");
  TFileRecord r;
  TBitmap b;
  // PrepareFolder writes the blank record _.rec at the root, and it loads like any thumbnail.
  ASSERT_TRUE(LoadThumbFile(r, b, cache.Root() / "_.rec"));
  EXPECT_EQ(b.ScanLine(60)[3 * 80], 255);
  // Special pictures sit at the root, named by their number as eight digits with leading zeros.
  EXPECT_EQ(cache.SpecialPicturePath(3), cache.Root() / "00000003");
  TBitmap icon;
  WarningIcon(icon);
  ASSERT_TRUE(cache.WriteSpecialPicture(4, icon));
  // A special picture is a bare BMP with no trailer, exactly kThumbBmpSize bytes.
  EXPECT_EQ(fs::file_size(cache.Root() / "00000004"), kThumbBmpSize);
}

TEST(ThumbCacheCommands, ClearSparesForeignFiles) {
  const fs::path root = MakeTestDir("clear");
  TThumbCache cache(root);
  cache.PrepareFolder("/x/", "V.00000001", "/x/");
  TBitmap thumb, icon;
  BlankThumb(thumb);
  GenericFileIcon(icon);
  ASSERT_TRUE(SaveThumbFile(TFileRecord{}, thumb, cache.FolderCache() / "0123ABCD09C.rec"));
  ASSERT_TRUE(SaveThumbFile(TFileRecord{}, thumb, root / "TXT"));
  ASSERT_TRUE(cache.WriteSpecialPicture(1, icon));
  // What the user keeps in a folder chosen as the cache root.
  WriteBytes(root / "notes.txt", std::vector<uint8_t>{'h', 'i'});
  WriteBytes(root / "README", std::vector<uint8_t>{'h', 'i'});
  fs::create_directory(root / "ABCDEF12");
  WriteBytes(root / "ABCDEF12" / "photo.jpg", std::vector<uint8_t>{1, 2, 3});
  fs::create_directory(root / "holiday");
  WriteBytes(root / "00000002", std::vector<uint8_t>{1});

  // Removed are the folder cache, TXT, _.rec and the special picture the cache wrote. Kept are
  // plain user files, an eight-character folder holding a .jpg, and a one-byte file named like a
  // special picture.
  EXPECT_GE(ClearThumbCache(root), 5u);
  EXPECT_FALSE(fs::exists(cache.FolderCache()));
  EXPECT_FALSE(fs::exists(root / "TXT"));
  EXPECT_FALSE(fs::exists(root / "_.rec"));
  EXPECT_FALSE(fs::exists(root / "00000001"));
  for (const char* kept : {"notes.txt", "README", "ABCDEF12/photo.jpg", "holiday", "00000002"})
    EXPECT_TRUE(fs::exists(root / kept)) << kept;
}

TEST(ThumbCacheCommands, ChangeKeepsRootWhenFolderCannotBeWritten) {
  const fs::path current = MakeTestDir("change-current");
  const fs::path base = MakeTestDir("change");
  WriteBytes(base / "plain-file", std::vector<uint8_t>{1});
  // A folder under a regular file can be neither made nor written, also as root.
  for (const fs::path& bad : {base / "plain-file" / "sub", base / "missing"}) {
    // On failure the current root is kept and the message comes back in the result rather than
    // being thrown.
    const TCacheChange c = ChangeThumbCacheRoot(current, bad, "0A1B2C3D");
    EXPECT_FALSE(c.Changed) << bad;
    EXPECT_EQ(c.Root, current);
    EXPECT_EQ(c.Message, "Cannot write thumbs to selected folder.\nChange aborted.");
  }
  const fs::path good = base / "new-root";
  fs::create_directory(good);
  const TCacheChange c = ChangeThumbCacheRoot(current, good, "0A1B2C3D");
  EXPECT_TRUE(c.Changed);
  EXPECT_EQ(c.Root, good);
  EXPECT_TRUE(c.Message.empty());
  EXPECT_TRUE(fs::is_empty(good));  // the test file "!!!0A1B2C3D~_~0A1B2C3D.tst" is gone again
}

TEST(ThumbCacheCommands, InfoCountsFilesAndBytes) {
  const fs::path root = MakeTestDir("info");
  TThumbCache cache(root);
  cache.PrepareFolder("/y/", "V.00000002", "/y/");
  TBitmap thumb;
  BlankThumb(thumb);
  ASSERT_TRUE(SaveThumbFile(TFileRecord{}, thumb, cache.FolderCache() / "A.rec"));
  const TCacheInfo info = ThumbCacheInfo(root);
  EXPECT_EQ(info.Root, root.string());
  EXPECT_EQ(info.Files, 2u);  // _.rec and A.rec
  // Bytes counts each full thumbnail file, two of kThumbFileSize.
  EXPECT_EQ(info.Bytes, 2 * kThumbFileSize);
}

TEST(ThumbCacheCommands, RedoDeletesTheGivenItemsAndMarksThemPending) {
  const fs::path root = MakeTestDir("redo");
  TThumbCache cache(root);
  cache.PrepareFolder("/z/", "V.00000003", "/z/");
  TListing l;
  l.Folder = "/z/";
  for (const char* n : {"a", "b"}) {
    TFileRecord r = Named(n, ".jpg");
    r.State = rsThumbPresent;
    l.Records.push_back(r);
    l.DisplayOrder.push_back(static_cast<uint32_t>(l.DisplayOrder.size()));
  }
  TBitmap thumb;
  BlankThumb(thumb);
  for (const auto& r : l.Records) ASSERT_TRUE(SaveThumbFile(r, thumb, cache.ThumbPathFor(r)));
  const size_t one[] = {1};
  // Positions go through DisplayOrder, here the identity, so 1 is b. Its file is deleted and its
  // State is set back to rsFile, while a keeps its file and rsThumbPresent.
  EXPECT_EQ(RedoThumbs(cache, l, one), 1u);
  EXPECT_TRUE(fs::exists(cache.ThumbPathFor(l.Records[0])));
  EXPECT_FALSE(fs::exists(cache.ThumbPathFor(l.Records[1])));
  EXPECT_EQ(l.Records[0].State, rsThumbPresent);
  EXPECT_EQ(l.Records[1].State, rsFile);
  // With no positions given, a, the remaining present thumbnail, is redone as well; b, already
  // rsFile, is not counted.
  EXPECT_EQ(RedoThumbs(cache, l, {}), 1u);
  EXPECT_EQ(l.Records[0].State, rsFile);
}

TEST(ThumbCachePaths, CacheNameFromRecordStaysInsideFolderCache) {
  TThumbCache cache(MakeTestDir("names"));
  cache.PrepareFolder("/w/", "V.00000004", "/w/");
  TFileRecord r = Named("a", ".jpg");
  TBitmap thumb;
  BlankThumb(thumb);
  ASSERT_TRUE(SaveThumbFile(r, thumb, cache.FolderCache() / "OLDNAME.rec"));
  r.CacheName.Assign("OLDNAME.rec");
  // A stored CacheName is used when that file exists in the folder cache.
  EXPECT_EQ(cache.GetItemThumbPath(r), cache.FolderCache() / "OLDNAME.rec");
  r.CacheName.Assign("../_.rec");
  // A name that leaves the folder cache, or whose file does not exist, is ignored, and the path
  // from ThumbPathFor is used instead.
  EXPECT_EQ(cache.GetItemThumbPath(r), cache.ThumbPathFor(r));
  r.CacheName.Assign("GONE.rec");
  EXPECT_EQ(cache.GetItemThumbPath(r), cache.ThumbPathFor(r));
}
