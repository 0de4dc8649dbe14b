/*
 * Tests the explorer listing. BuildListing turns TDirEntryInfo entries into TFileRecord rows, each
 * serialized as a fixed 440-byte record that holds a DOS-packed local time and a 64-bit size split
 * in two halves. ListFolder does the same for a real folder. SortListing and TSortState order the
 * rows, comments come from a FILELIST.VOX/FILETEXT.VOX pair matched line by line, and TypeTextOf
 * keeps its computed type texts in the listing. LocalZone fixes TZ for a test's scope so that
 * packed times are predictable.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "explorer/file_record.h"
#include "explorer/listing.h"
#include "explorer/listing_sort.h"
#include "platform/le_bytes.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Local time in a zone without daylight saving, so that the packed fields are known.
class LocalZone {
 public:
  // Saves any existing TZ before replacing it; tzset makes the C library reread the variable so
  // that local conversions follow the new zone.
  explicit LocalZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  // Restores the saved zone, or unsets TZ when none was saved, so later tests see the process
  // default again.
  ~LocalZone() {
    if (old_.empty())
      unsetenv("TZ");
    else
      setenv("TZ", old_.c_str(), 1);
    tzset();
  }

 private:
  std::string old_;
};

// 2024-03-05 14:07:09 UTC.
constexpr int64_t kKnownUtc = 1709647629;
// One day after the known instant, in milliseconds, so entries written at kKnownUtc are old enough
// to be listed.
constexpr int64_t kNow = (kKnownUtc + 86400) * 1000;
constexpr uint64_t kGiB = uint64_t{1} << 30;

// StatOk marks the entry as readable; only the unreadable case in WhatIsListed leaves it unset.
TDirEntryInfo Entry(std::string name, bool folder, uint64_t size, int64_t seconds, uint32_t nanos = 0) {
  TDirEntryInfo e;
  e.Name = std::move(name);
  e.StatOk = true;
  e.Directory = folder;
  e.Size = size;
  e.WriteSeconds = seconds;
  e.WriteNanos = nanos;
  return e;
}

TEST(FileRecord, FolderBytes) {
  // CET-1 is one hour ahead of UTC with no daylight rule, so 14:07:09 UTC becomes 15:07:09 local.
  LocalZone zone("CET-1");
  const TDirEntryInfo e = Entry("Photos", true, 4096, kKnownUtc, 250'000'000);
  // The folder path gains a trailing slash when it is stored in Folder.
  const TListing l = BuildListing("/pics", std::span(&e, 1), kNow);
  ASSERT_EQ(l.Count(), 1u);
  EXPECT_EQ(l.Folder, "/pics/");
  const auto bytes = l.At(0).Serialize();
  std::span<const uint8_t> b(bytes);
  // Byte 0 holds the name's length, and the characters follow it.
  EXPECT_EQ(b[0], 6);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&b[1]), 6), "Photos");
  EXPECT_EQ(b[336], 1);  // the folders-first prefix " "
  EXPECT_EQ(b[337], 0x20);
  EXPECT_EQ(GetU16(b, 338), 0);  // State: folder
  EXPECT_EQ(GetU32(b, 344), 0u);
  EXPECT_EQ(GetU32(b, 348), 0u);  // folders carry no size
  // 15:07:09.250 local: seconds/2 = 4, minutes 7, hours 15, day 5, month 3, year 2024 - 1980.
  EXPECT_EQ(GetU32(b, 352), 4u | 7u << 5 | 15u << 11 | 5u << 16 | 3u << 21 | 44u << 25);
  // 15:07:09 is 54429 seconds; times 1000, plus the 250 ms from the nanoseconds, gives 54429250.
  EXPECT_EQ(GetU32(b, 356), (15u * 3600 + 7 * 60 + 9) * 1000 + 250);
  // These offsets are length bytes of string fields that a folder leaves empty.
  for (size_t at : {256, 273, 298, 311}) EXPECT_EQ(b[at], 0) << "empty string at " << at;
  for (size_t at = 340; at < 344; ++at) EXPECT_EQ(b[at], 0) << at;
  for (size_t at = 360; at < 440; ++at) EXPECT_EQ(b[at], 0) << at;
  // Deserializing the same bytes gives back an equal record.
  EXPECT_EQ(TFileRecord::Deserialize(b), l.At(0));
}

TEST(FileRecord, LargeFileAndJpegBytes) {
  LocalZone zone("UTC0");
  const TDirEntryInfo entries[] = {Entry("big.JPEG", false, 5 * kGiB + 7, kKnownUtc),
                                   Entry("four.bin", false, 4 * kGiB, kKnownUtc)};
  const TListing l = BuildListing("/x/", entries, kNow);
  ASSERT_EQ(l.Count(), 2u) << "a file of exactly 4 GiB has a low size half of 0 and is listed";
  const auto bytes = l.At(0).Serialize();
  std::span<const uint8_t> b(bytes);
  EXPECT_EQ(GetU16(b, 338), 1);
  // 5 GiB + 7 splits into SizeHigh 1 at offset 344 and SizeLow 1 GiB + 7 at offset 348.
  EXPECT_EQ(GetU32(b, 344), 1u);
  EXPECT_EQ(GetU32(b, 348), kGiB + 7);
  EXPECT_EQ(GetU16(b, 370), 128);  // JPEG mark
  EXPECT_EQ(b[336], 0);
  // FolderTotal adds the full 64-bit sizes: 5 GiB + 7 plus 4 GiB.
  EXPECT_EQ(l.FolderTotal, 9 * kGiB + 7);
  EXPECT_EQ(l.At(1).SizeHigh, 1u);
  EXPECT_EQ(l.At(1).SizeLow, 0u);
  EXPECT_EQ(l.At(1).JpegMark, 0);
}

TEST(FileRecord, RefusesMalformedBytes) {
  TFileRecord r;
  r.Name.Assign("a.jpg");
  auto bytes = r.Serialize();
  // A buffer one byte short of the 440-byte record is refused.
  EXPECT_FALSE(TFileRecord::Deserialize(std::span(bytes).first(439)));
  bytes[298] = 13;  // longer than the 12 characters of ExtraExt
  EXPECT_FALSE(TFileRecord::Deserialize(bytes));
}

TEST(FileRecord, LongNameIsCutAtACharacterBoundary) {
  TShortString<4> s;
  s.Assign("ab\xC3\xA9z");  // "abéz": the 4-byte cut would split "é"
  EXPECT_EQ(s.View(), "ab\xC3\xA9");
  // Here the four-byte cut would end inside é, so the string backs off to three bytes.
  s.Assign("abc\xC3\xA9");
  EXPECT_EQ(s.View(), "abc");
}

TEST(FileRecord, DatesOutsideTheDosRangeAreZero) {
  LocalZone zone("UTC0");
  struct Case {
    const char* name;
    int64_t seconds;
    uint32_t dosDate;
  } cases[] = {
      {"1979-12-31 23:59:58", 315532798, 0},
      {"1980-01-01 00:00:00", 315532800, 1u << 16 | 1u << 21},
      {"2099-12-31 23:59:58", 4102444798, 29u | 59u << 5 | 23u << 11 | 31u << 16 | 12u << 21 | 119u << 25},
      {"2100-01-01 00:00:00", 4102444800, 0},
  };
  // The packed date holds halved seconds, minutes, hours, day, month and years since 1980 in bit
  // fields; times before 1980 or after 2099 give 0.
  for (const Case& c : cases) EXPECT_EQ(PackLocalTime(c.seconds, 0).DosDate, c.dosDate) << c.name;
  // Unpacking doubles the halved seconds, so 9 seconds packed as 4 come back as 8, and tm_year
  // counts from 1900.
  const std::tm t = UnpackDosDate(4u | 7u << 5 | 15u << 11 | 5u << 16 | 3u << 21 | 44u << 25);
  EXPECT_EQ(t.tm_year, 124);
  EXPECT_EQ(t.tm_mon, 2);
  EXPECT_EQ(t.tm_mday, 5);
  EXPECT_EQ(t.tm_hour, 15);
  EXPECT_EQ(t.tm_min, 7);
  EXPECT_EQ(t.tm_sec, 8);
}

TEST(FileRecord, SizeTexts) {
  const std::pair<uint64_t, const char*> cases[] = {
      {0, "0"},
      {1023, "1023"},
      {1024, "1.0 KB"},
      {1536, "1.5 KB"},
      {1048575, "1023.9 KB"},
      {1572864, "1.5 MB"},
      {3 * kGiB, "3072.0 MB"},
      {4 * kGiB - 1, "4095.9 MB"},
      {4 * kGiB, "4096.00 MB"},
      {5 * kGiB, "5120.00 MB"},
  };
  // Below 1024 the plain byte count is shown, below 1 MiB a KB value, and then an MB value, each
  // with one decimal; from 4 GiB the MB value gets two decimals. 1048575 shows as 1023.9, so the
  // decimal is cut, not rounded.
  for (const auto& [size, text] : cases) EXPECT_EQ(FileSizeText(size), text) << size;
}

TEST(FileRecord, TypeLists) {
  struct Case {
    const char* ext;
    std::string_view list;
    bool in;
  } cases[] = {
      {".JPG", kListPictureTypes, true},   {".TIF", kListPictureTypes, true},  {".TIFF", kListPictureTypes, false},
      {".AU", kListMediaTypes, true},      {".QT", kListWebTypes, true},       {".PS", kListPictureTypes, false},
      {".G", kListPictureTypes, false},    {".PEG", kListPictureTypes, false},  {".WMF", kListViewerTypes, true},
      {".WMF", kListPictureTypes, false},  {"", kListPictureTypes, false},     {".", kListPictureTypes, false},
  };
  // Only whole extensions match: .TIFF, .PEG and .G are refused although .JPG and .TIF are
  // accepted, and an empty string or a bare dot never matches.
  for (const Case& c : cases) EXPECT_EQ(InTypeList(c.ext, c.list), c.in) << c.ext;
  // TypeExtension takes the upper-cased text from the last dot on; a name whose only dot is its
  // first character has no extension.
  EXPECT_EQ(TypeExtension("photo.final.jpeg"), ".JPEG");
  EXPECT_EQ(TypeExtension(".hidden"), "");
  EXPECT_EQ(TypeExtension("noext"), "");
  EXPECT_EQ(DimensionText(".JPG", 1024, 768, 24), ".JPG 1024x768(24)");
}

// Empty files and entries written in the last two seconds wait for the next refresh;
// an entry that cannot be read is left out alone.
TEST(Listing, WhatIsListed) {
  // Seconds of the fixed now. Entries one second old (recent.txt and the folder recent) wait,
  // while two-seconds.txt at exactly two and the future file are listed.
  const int64_t nowS = kNow / 1000;
  TDirEntryInfo unreadable;
  unreadable.Name = "gone";
  const TDirEntryInfo entries[] = {
      Entry("old.txt", false, 10, nowS - 60),
      Entry("empty.txt", false, 0, nowS - 60),
      Entry("recent.txt", false, 10, nowS - 1),
      Entry("recent", true, 0, nowS - 1),
      Entry("two-seconds.txt", false, 10, nowS - 2),
      Entry("future.txt", false, 10, nowS + 3600),
      unreadable,
      Entry("sub", true, 0, nowS - 60),
  };
  const TListing l = BuildListing("/f", entries, kNow);
  std::vector<std::string> names;
  for (size_t i = 0; i < l.Count(); ++i) names.push_back(l.At(i).FileName());
  EXPECT_EQ(names, (std::vector<std::string>{"old.txt", "two-seconds.txt", "future.txt", "sub"}));
  // FolderTotal sums only listed files: three of 10 bytes each.
  EXPECT_EQ(l.FolderTotal, 30u);
}

TEST(Listing, RealFolderWithDanglingLinkAndSparseFile) {
  const fs::path dir = test::MakeTestDir("listing_real");
  std::ofstream(dir / "a.txt") << "hello";
  fs::create_directory(dir / "Sub");
  fs::create_symlink(dir / "missing", dir / "dangling");
  fs::create_directory_symlink(dir / "Sub", dir / "link-to-sub");
  {
    const int fd = ::open((dir / "huge.raw").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    // ftruncate makes a sparse 4 GiB file without writing data, so the size above 32 bits is
    // checked on a real disk.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(4 * kGiB)), 0);
    ::close(fd);
  }
  // A now ten seconds ahead keeps the freshly made files out of the two-second wait.
  const int64_t later = NowMs() + 10'000;
  TListing l = ListFolder(dir.string(), later);
  ASSERT_TRUE(l.Readable);
  SortListing(l, {TSortKey::Name, false});
  std::vector<std::string> names;
  for (size_t i = 0; i < l.Count(); ++i) names.push_back(l.At(i).FileName());
  // The dangling link is left out and the link to a directory lists as a folder. Folders come
  // before files, and link-to-sub before Sub shows that the name order ignores case.
  EXPECT_EQ(names, (std::vector<std::string>{"link-to-sub", "Sub", "a.txt", "huge.raw"}));
  EXPECT_EQ(l.At(3).Size(), 4 * kGiB);
  EXPECT_EQ(l.GetItemPath(l.At(2)), (dir / "a.txt").string());
  // Five bytes of hello plus the 4 GiB file.
  EXPECT_EQ(l.FolderTotal, 4 * kGiB + 5);

  // A folder that does not exist gives an unreadable, empty listing rather than an error.
  const TListing none = ListFolder((dir / "nothing-here").string(), later);
  EXPECT_FALSE(none.Readable);
  EXPECT_EQ(none.Count(), 0u);
}

TEST(Listing, Comments) {
  const fs::path dir = test::MakeTestDir("listing_comments");
  std::ofstream(dir / "a.jpg") << "x";
  std::ofstream(dir / "b.jpg") << "x";
  // FILELIST.VOX names files line by line, and FILETEXT.VOX holds each one's comment on the same
  // line number.
  std::ofstream(dir / "FILELIST.VOX") << "b.jpg\r\na.jpg\r\n";
  std::ofstream(dir / "FILETEXT.VOX") << "the bay\r\nan attic\r\n";
  TListing l = ListFolder(dir.string(), NowMs() + 10'000);
  ASSERT_TRUE(l.CommentsLoaded());
  const auto a = l.Find("a.jpg"), b = l.Find("b.jpg");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(l.Comment(l.At(*a)), "an attic");
  EXPECT_EQ(l.Comment(l.At(*b)), "the bay");
  // By comment, an attic sorts before the bay.
  SortListing(l, {TSortKey::Comment, false});
  EXPECT_LT(*l.Find("a.jpg"), *l.Find("b.jpg"));
  EXPECT_LT(*l.Find("FILELIST.VOX"), *l.Find("a.jpg")) << "no comment sorts first";

  fs::remove(dir / "FILELIST.VOX");
  // Without FILELIST.VOX, reloading leaves no comments loaded, and each comment reads as empty.
  LoadComments(l);
  EXPECT_FALSE(l.CommentsLoaded());
  EXPECT_EQ(l.Comment(l.At(0)), "");
}

TEST(Listing, TypeTextsAreComputedOnceAndKept) {
  const fs::path dir = test::MakeTestDir("listing_types");
  fs::copy_file(fs::path(KELVRA_FIXTURES) / "jpeg" / "camera-exif-40x80.jpg", dir / "cam.jpg");
  std::ofstream(dir / "broken.png") << "not a png at all";
  std::ofstream(dir / "notes.txt") << "x";
  std::ofstream(dir / "README") << "x";
  fs::create_directory(dir / "sub");
  TListing l = ListFolder(dir.string(), NowMs() + 10'000);
  const std::pair<const char*, const char*> cases[] = {
      {"cam.jpg", ".JPG 40x80(24)"}, {"broken.png", ".PNG"}, {"notes.txt", ".TXT"}, {"README", ""}, {"sub", "Folder"}};
  // A readable picture shows its extension and dimensions, while an unreadable one and other files
  // show only the extension. A name without one shows nothing, and a folder shows Folder.
  for (const auto& [name, text] : cases) {
    const auto at = l.Find(name);
    ASSERT_TRUE(at) << name;
    EXPECT_EQ(TypeTextOf(l, l.At(*at)), text) << name;
  }
  // Kept: the header is not read again.
  fs::remove(dir / "cam.jpg");
  EXPECT_EQ(TypeTextOf(l, l.At(*l.Find("cam.jpg"))), ".JPG 40x80(24)");
}

// Takes the listing by value, so each order starts from the same unsorted rows.
std::vector<std::string> Sorted(TListing l, TSortOrder order) {
  SortListing(l, order);
  std::vector<std::string> names;
  for (size_t i = 0; i < l.Count(); ++i) names.push_back(l.At(i).FileName());
  return names;
}

TEST(ListingSort, Orders) {
  LocalZone zone("UTC0");
  const int64_t t2020 = 1577836800, t2050 = 2524608000;  // 2050 sets the top bit of the DOS date
  const TDirEntryInfo entries[] = {
      Entry("zeta", true, 0, t2020 + 50),
      Entry("Beach 10.jpg", false, 5 * kGiB, t2020 + 10),
      Entry("beach 9.png", false, 700, t2050),
      Entry("alpha", true, 0, t2020 + 40),
      Entry("Apple.txt", false, 4 * kGiB - 1, t2020 + 20),
      Entry("crab 2.jpg", false, 3, t2020),
  };
  // Now is 100 seconds after the 2050 entry, so all six entries are listed.
  const TListing l = BuildListing("/s", entries, t2050 * 1000 + 100'000);
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    TSortOrder order;
    V expected;
  } cases[] = {
      {"name +", {TSortKey::Name, false}, V{"alpha", "zeta", "Apple.txt", "Beach 10.jpg", "beach 9.png", "crab 2.jpg"}},
      {"name -", {TSortKey::Name, true}, V{"crab 2.jpg", "beach 9.png", "Beach 10.jpg", "Apple.txt", "zeta", "alpha"}},
      {"size +", {TSortKey::Size, false}, V{"zeta", "alpha", "crab 2.jpg", "beach 9.png", "Apple.txt", "Beach 10.jpg"}},
      {"size -", {TSortKey::Size, true}, V{"Beach 10.jpg", "Apple.txt", "beach 9.png", "crab 2.jpg", "zeta", "alpha"}},
      {"date +", {TSortKey::Date, false}, V{"crab 2.jpg", "Beach 10.jpg", "Apple.txt", "alpha", "zeta", "beach 9.png"}},
      {"date -", {TSortKey::Date, true}, V{"beach 9.png", "zeta", "alpha", "Apple.txt", "Beach 10.jpg", "crab 2.jpg"}},
      {"type", {TSortKey::Type, false}, V{"alpha", "zeta", "Beach 10.jpg", "crab 2.jpg", "beach 9.png", "Apple.txt"}},
      {"family", {TSortKey::Family, false}, V{"crab 2.jpg", "beach 9.png", "Beach 10.jpg", "alpha", "Apple.txt", "zeta"}},
  };
  // Name puts folders first, then compares text without regard to case, so Beach 10 precedes beach
  // 9. Size treats folders as 0 and keeps their input order on ties. Date mixes folders and files,
  // and the 2050 entry, whose packed date has its top bit set, still sorts last. Family compares
  // FamilyTail with numbers by value, so the tails with 2, 9 and 10 come first.
  for (const Case& c : cases) EXPECT_EQ(Sorted(l, c.order), c.expected) << c.name;
}

TEST(ListingSort, FamilyTailAndNumbers) {
  // FamilyTail keeps the name from the space before its trailing number; a name without one is
  // kept whole.
  EXPECT_EQ(FamilyTail("Trip to Rome 12.jpg"), " 12.jpg");
  EXPECT_EQ(FamilyTail("plain.jpg"), "plain.jpg");
  // With numbers on, digit runs compare by value and leading zeros are ignored, so 007 sorts
  // before 10. With them off, 9 sorts after 10 as text, and ABC equals abc.
  EXPECT_LT(CollationKey("img 9", true), CollationKey("img 10", true));
  EXPECT_LT(CollationKey("img 007", true), CollationKey("img 10", true));
  EXPECT_GT(CollationKey("img 9", false), CollationKey("img 10", false));
  EXPECT_EQ(CollationKey("ABC", false), CollationKey("abc", false));
}

TEST(ListingSort, HeaderClicks) {
  using K = TSortKey;
  TSortState s;
  s.Choose({K::Name, false});
  struct Step {
    int column;
    TSortOrder expected;
  } steps[] = {
      {0, {K::Name, true}},  {0, {K::Name, false}}, {1, {K::Size, true}},    {1, {K::Size, false}},
      {2, {K::Date, false}}, {2, {K::Date, true}},  {2, {K::Date, false}},   {3, {K::Type, false}},
      {3, {K::Type, true}},  {4, {K::Comment, false}}, {4, {K::Comment, true}},
  };
  // Columns 0 to 4 are Name, Size, Date, Type and Comment. A click on the current column flips the
  // direction; a new column starts descending for Size and ascending for Date, Type and Comment.
  for (size_t i = 0; i < std::size(steps); ++i) EXPECT_EQ(s.HeaderClick(steps[i].column), steps[i].expected) << i;
  // After a "-" menu entry the next name click sorts ascending.
  s.Choose({K::Name, true});
  EXPECT_EQ(s.HeaderClick(0), (TSortOrder{K::Name, false}));
}

}  // namespace
}  // namespace kelvra
