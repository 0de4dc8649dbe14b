// EXIF fields as the JPEG text window lists them: value texts in both byte orders, the
// tags that never give a line, thumbnail detection, and blocks that lie about offsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exif_test_files.h"
#include "imaging/jpeg/exif_tags.h"
#include "imaging/jpeg/jpeg_text.h"

namespace kelvra {
namespace {

using test::TBytes;
using test::TTestEntry;

// The TIFF bytes are wrapped as a start marker, an EXIF segment and an end marker; ExifFound is
// checked before the lines are returned.
std::vector<std::string> LinesOf(const TBytes& tiff) {
  const TBytes file = test::Join({test::kSoi, test::ExifSegment(tiff), test::kEoi});
  const TJpegText text = ScanJpegText(file);
  EXPECT_TRUE(text.ExifFound);
  return text.ExifLines;
}

// little selects the byte order, entry gives the tag, type, count and value bytes, and
// inExifDirectory puts the entry in the sub-directory instead of the first directory.
struct TValueCase {
  const char* name;
  bool little;
  TTestEntry entry;
  bool inExifDirectory;
  std::string line;
};

TEST(ExifValues, EachTypeGivesItsText) {
  // Worked values: shorts 100, 0, 1, 0 read as one little-endian 32-bit number give 100 + 65536 =
  // 65636; a float with bytes 00 00 C8 42 prints as 42C80000; data over 4 bytes prints its offset
  // 0000001A (26 = 8 header + 2 count + 12 entry + 4 next link), which lies just past the
  // one-entry directory.
  const TValueCase cases[] = {
      {"short little-endian", true, {0x0112, 3, 1, {1, 0, 0, 0}}, false, "Orientation = 1"},
      {"short big-endian takes the first two bytes", false, {0x0112, 3, 1, {0, 6, 0, 0}}, false, "Orientation = 6"},
      {"short big-endian is unsigned", false, {0x0112, 3, 1, {0xFF, 0xFE}}, false, "Orientation = 65534"},
      {"long little-endian is signed", true, {0xA002, 4, 1, {0xFF, 0xFF, 0xFF, 0xFF}}, true, "ExifImageWidth = -1"},
      {"long big-endian", false, {0xA003, 4, 1, {0, 0, 0x01, 0x02}}, true, "ExifImageHeight = 258"},
      {"two shorts little-endian read as one number", true, {0x8827, 3, 2, {100, 0, 1, 0}}, true,
       "ISOSpeedRatings = 65636"},
      {"byte big-endian sits in the first byte", false, {0x0128, 1, 1, {5, 0, 0, 0}}, false, "ResolutionUnit = 5"},
      {"signed byte", true, {0x0128, 6, 1, {0xFE}}, false, "ResolutionUnit = -2"},
      {"signed long", false, {0x9204, 9, 1, {0xFF, 0xFF, 0xFF, 0xFE}}, true, "ExposureBiasValue = -2"},
      {"rational", true, {0x829D, 5, 1, {28, 0, 0, 0, 10, 0, 0, 0}}, true, "FNumber = 28/10"},
      {"rational big-endian", false, {0x011A, 5, 1, {0, 0, 0, 72, 0, 0, 0, 1}}, false, "XResolution = 72/1"},
      {"signed rational", false, {0x9204, 10, 1, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 3}}, true,
       "ExposureBiasValue = -1/3"},
      {"float is shown as hex", true, {0x011A, 11, 1, {0x00, 0x00, 0xC8, 0x42}}, false, "XResolution = 42C80000(Hex)"},
      {"unknown type of size 0 is hex", false, {0x0213, 0, 0, {0xAB, 0xCD, 0, 1}}, false,
       "YCbCrPositioning = ABCD0001(Hex)"},
      {"doubles are offset data", true, {0x013E, 12, 2, TBytes(16, 0)}, false,
       "WhitePoint = 0000001A [Offset data]"},
      {"shorts longer than 4 bytes are offset data", false, {0x0214, 3, 3, {0, 1, 0, 2, 0, 3}}, false,
       "ReferenceBlackWhite = 0000001A [Offset data]"},
      {"ascii in the field", true, {0x010F, 2, 3, {'A', 'B', 0, 'x'}}, false, "Make = AB"},
      {"ascii at its offset", false, {0x0110, 2, 9, test::Text(std::string_view("Camera X\0", 9))}, false,
       "Model = Camera X"},
      {"ascii stops at the first zero", true, {0x0131, 2, 8, test::Text(std::string_view("v1\0junk\0", 8))}, false,
       "Software = v1"},
      {"ascii with no zero byte", true, {0x8298, 2, 5, test::Text("(c) A")}, false, "Copyright = (c) A"},
  };
  for (const TValueCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The sub-directory form puts a 0x8769 entry in the first directory and c.entry in the second
    // list.
    const TBytes tiff = c.inExifDirectory ? test::TiffBytes(c.little, {{0x8769, 4, 1, {}}}, {c.entry})
                                          : test::TiffBytes(c.little, {c.entry});
    EXPECT_EQ(LinesOf(tiff), std::vector<std::string>{c.line});
  }
}

// Text of 40000 characters plus a terminating zero is cut to its first 32761 characters.
TEST(ExifValues, LongAsciiIsCutTo32761Characters) {
  std::string value(40000, 'x');
  value += '\0';
  const auto lines = LinesOf(test::TiffBytes(true, {{0x010E, 2, static_cast<uint32_t>(value.size()), test::Text(value)}}));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "ImageDescription = " + std::string(32761, 'x'));
}

TEST(ExifLines, DirectoryOrderDroppedTagsAndThumbnail) {
  const TBytes tiff = test::TiffBytes(
      false,
      {{0x010F, 2, 4, test::Text(std::string_view("Cam\0", 4))},
       {0x8769, 4, 1, {}},
       {0x9999, 3, 1, {0, 1}},  // not in the table
       {0x0201, 4, 1, {0, 0, 0x10, 0}}},
      {{0x9000, 7, 4, test::Text("0220")},
       {0x9003, 2, 20, test::Text(std::string_view("2004:01:11 22:45:15\0", 20))},
       {0x9101, 3, 1, {0, 1}},
       {0x927C, 7, 40, TBytes(40, 7)},
       {0x9286, 7, 12, TBytes(12, 0)},
       {0xA300, 7, 1, {3}},
       {0xA301, 7, 1, {1}},
       {0x0103, 3, 1, {0, 6}},
       {0xA001, 3, 1, {0, 1}}});
  // The 0x9999 entry, the sub-directory's type-7 entries and the 0x9101 entry give no line; a
  // blank line and "Thumbnail detected" come before the marked Compression line, and 0x0201, with
  // big-endian value 0x1000, prints as *JpegIFOffset = 4096 at the end.
  EXPECT_EQ(LinesOf(tiff), (std::vector<std::string>{"Make = Cam", "DateTimeOriginal = 2004:01:11 22:45:15", "",
                                                    "Thumbnail detected", "**Compression = 6", "ColorSpace = 1",
                                                    "*JpegIFOffset = 4096"}));
  // The same sub-directory tags with types other than 7 show under their names.
  const TBytes shown = test::TiffBytes(true, {{0x8769, 4, 1, {}}}, {{0xA301, 3, 1, {1, 0}}, {0x9000, 4, 1, {2, 0, 0, 0}}});
  // 0xA301 and 0x9000 with types 3 and 4 print under their names, unlike the type-7 entries above.
  EXPECT_EQ(LinesOf(shown), (std::vector<std::string>{"ScenicType = 1", "ExifVersion = 2"}));
}

// Offsets and counts that point outside the file.
TEST(ExifLines, BlocksThatLieAreBadMarkers) {
  // patched copies the bytes into a copy of tiff at offset at, leaving good unchanged.
  auto patched = [](TBytes tiff, size_t at, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), tiff.begin() + static_cast<ptrdiff_t>(at));
    return tiff;
  };
  // Each directory entry is 12 bytes: tag at +0, type at +2, count at +4 and value or offset at
  // +8, which is where the patch offsets below aim.
  const TBytes good = test::TiffBytes(false, {{0x010F, 2, 4, test::Text("Cam")}, {0x8769, 4, 1, {}}},
                                      {{0x829D, 5, 1, {0, 0, 0, 28, 0, 0, 0, 10}}});
  ASSERT_EQ(LinesOf(good).size(), 2u);
  // Layout: header 8, first directory at 8 (2 + 24 + 4), sub-directory at 38, its
  // rational at 56.
  struct TCase {
    const char* name;
    TBytes tiff;
  } const cases[] = {
      {"first directory beyond the end", patched(good, 4, {0, 0, 0x10, 0})},
      {"first directory offset 0xFFFFFFFF", patched(good, 4, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"entry count beyond the end", patched(good, 8, {0x40, 0})},
      {"sub-directory offset 0xFFFFFFFF", patched(good, 8 + 2 + 12 + 8, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"sub-directory entry count beyond the end", patched(good, 38, {0x7F, 0xFF})},
      {"rational offset beyond the end", patched(good, 38 + 2 + 8, {0, 0, 0x40, 0})},
      {"ascii offset beyond the end", patched(patched(good, 8 + 2 + 4, {0, 0, 0, 40}), 8 + 2 + 8, {0, 1, 0, 0})},
      {"header cut short", TBytes{'M', 'M', 0}},
      {"directory cut short", TBytes(good.begin(), good.begin() + 20)},
  };
  // Each damaged block must raise EJpegTextError with the bad-marker text, and ExifDateText
  // returns an empty string for the same file instead of throwing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBytes file = test::Join({test::kSoi, test::ExifSegment(c.tiff)});
    try {
      ScanJpegText(file);
      ADD_FAILURE() << "read without complaint";
    } catch (const EJpegTextError& e) {
      EXPECT_STREQ(e.what(), "File has bad JPEG markers.");
    }
    EXPECT_EQ(ExifDateText(file), "");
  }
}

TEST(ExifLines, HostileChainsEnd) {
  // A sub-directory offset pointing back at the first directory ends after one pass.
  TBytes tiff = test::TiffBytes(true, {{0x8769, 4, 1, {8, 0, 0, 0}}, {0x0112, 3, 1, {3, 0}}});
  EXPECT_EQ(LinesOf(tiff), std::vector<std::string>{"Orientation = 3"});
  // A first directory naming the sub-directory twice lists it once.
  tiff = test::TiffBytes(false, {{0x8769, 4, 1, {}}, {0x8769, 4, 1, {}}}, {{0xA001, 3, 1, {0, 1}}});
  EXPECT_EQ(LinesOf(tiff), std::vector<std::string>{"ColorSpace = 1"});
  // Thousands of entries all pointing at one long text stop growing the lines.
  const std::string longText(30000, 'a');
  // Each of the 2000 entries claims 30001 bytes of text; only the first carries the text in its
  // own data.
  std::vector<TTestEntry> many(2000, TTestEntry{0x010E, 2, 30001, {}});
  many[0].Value = test::Text(longText + '\0');
  tiff = test::TiffBytes(true, many);
  // Point every entry at the first one's text.
  for (size_t i = 1; i < many.size(); ++i)
    std::copy(tiff.begin() + 8 + 2 + 8, tiff.begin() + 8 + 2 + 12, tiff.begin() + 8 + 2 + 12 * i + 8);
  const auto lines = LinesOf(tiff);
  // Between 30 and 40 lines are returned instead of 2000, so the output stops growing once the
  // listed text gets this large.
  EXPECT_GE(lines.size(), 30u);
  EXPECT_LE(lines.size(), 40u);
}

}  // namespace
}  // namespace kelvra
