// The JPEG text scan (EXIF lines and comments), the EXIF date, the junk in front of a
// JFIF header, and the two edits of a file's bytes: a comment added and the strips.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "exif_test_files.h"
#include "imaging/jpeg/jpeg_text.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using test::Comment;
using test::Join;
using test::kEoi;
using test::kSoi;
using test::Segment;
using test::TBytes;
using test::Text;

// Checks the JPEG text functions on byte buffers built with the test helpers and on fixture files.
// The scan turns a file into EXIF lines and comments, and the date readers pick a taken or edited
// time. SkipToJfif drops junk in front of a JFIF header, and the insert and strip functions return
// edited copies of a file's bytes. The file readers read the start of a file first, and the
// long-file tests check that what they return equals a scan of the whole bytes. Malformed segment
// lengths are expected to throw EJpegTextError rather than return partial results.
const std::filesystem::path kFixtures = std::filesystem::path(KELVRA_FIXTURES) / "jpeg";

TBytes CameraExif(std::string_view date = "2004:01:11 22:45:15") {
  // The date is NUL-terminated, and the entry's count is the string size including that NUL: 19
  // characters plus 1 gives 20.
  const std::string value = std::string(date) + '\0';
  return test::ExifSegment(test::TiffBytes(true, {{0x0112, 3, 1, {1, 0}}, {0x8769, 4, 1, {}}},
                                           {{0x9003, 2, static_cast<uint32_t>(value.size()), Text(value)}}));
}

TEST(JpegTextScan, WhatTheWindowShows) {
  struct TCase {
    const char* name;
    TBytes file;
    std::string memo;
    bool found;
  } const cases[] = {
      {"one-line comment", Join({kSoi, test::Jfif(), Comment("hello"), test::PictureBody(), kEoi}), "hello\r\n", true},
      {"line ends of every kind", Join({kSoi, Comment("ab\rcd"), Comment("e\nf\r\ng\r\n"), kEoi}),
       "ab\r\ncd\r\ne\r\nf\r\ng\r\n", true},
      {"an empty comment counts", Join({kSoi, Comment(""), kEoi}), "", true},
      {"neither EXIF nor comments", Join({kSoi, test::Jfif(), test::PictureBody(), kEoi}), "", false},
      {"EXIF first, comment after it unread", Join({kSoi, CameraExif(), Comment("later"), test::PictureBody(), kEoi}),
       "Orientation = 1\r\nDateTimeOriginal = 2004:01:11 22:45:15\r\n", true},
      {"comment before EXIF, then the EXIF lines first",
       Join({kSoi, Comment("first"), CameraExif(), Comment("later"), kEoi}),
       "Orientation = 1\r\nDateTimeOriginal = 2004:01:11 22:45:15\r\nfirst\r\n", true},
      {"APP1 that is not EXIF is passed over",
       Join({kSoi, Segment(0xE1, Text("http://ns.adobe.com/xap/1.0/\0<x/>")), Comment("c"), kEoi}), "c\r\n", true},
      {"a comment length of 0 ends the scan quietly",
       Join({kSoi, Comment("kept"), TBytes{0xFF, 0xFE, 0, 0}, Comment("unread"), kEoi}), "kept\r\n", true},
      {"a comment length of 1 ends the scan quietly", Join({kSoi, TBytes{0xFF, 0xFE, 0, 1}, Comment("unread")}), "",
       false},
      {"a comment length above 32766 ends the scan", Join({kSoi, TBytes{0xFF, 0xFE, 0x7F, 0xFF}, TBytes(40000, 'x')}),
       "", false},
      {"FF FE inside a comment is text", Join({kSoi, Comment(std::string_view("a\xFF\xFE\x00\x05xyz", 8)), kEoi}),
       std::string("a\xFF\xFE\x00\x05xyz\r\n", 10), true},
  };
  // Line ends of any kind become CR LF, and each comment gets a CR LF after it. EXIF lines always
  // come before comments, and a comment after the EXIF block is not read. Comment lengths of 0 or
  // 1, or above 32766, end the scan without an error. Bytes inside a comment are text even when
  // they look like a marker.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TJpegText text = ScanJpegText(c.file);
    EXPECT_EQ(text.MemoText(), c.memo);
    // An empty comment still counts as found, so Found can be true while the memo is empty.
    EXPECT_EQ(text.Found(), c.found);
  }
}

TEST(JpegTextScan, CommentPastTheEndIsBadMarkers) {
  // One comment claims 10 bytes with only 3 following; the other has its length cut off after one
  // byte. Both throw.
  for (const TBytes& file : {Join({kSoi, TBytes{0xFF, 0xFE, 0, 10}, Text("abc")}), Join({kSoi, TBytes{0xFF, 0xFE, 0}})}) {
    EXPECT_THROW(ScanJpegText(file), EJpegTextError);
  }
}

TEST(JpegTextScan, CameraFilesInBothByteOrders) {
  struct TCase {
    const char* file;
    std::vector<std::string> some;
    std::string date;
  } const cases[] = {
      {"exif-camera-le.jpg",
       {"Make = Samsung Techwin", "FNumber = 320/100", "ExifImageWidth = 1600", "DateTimeOriginal = 2004:01:11 22:45:15"},
       "Taken = 2004:01:11 22:45:15"},
      {"camera-exif-40x80.jpg", {"Orientation = 2", "XResolution = 72/1", "ColorSpace = 65535"},
       "Edited = 2012:11:04 05:42:32"},
      {"exif-written-by-exiv2.jpg",
       {"Make = Kelvra Test", "Model = Fixture One", "Orientation = 6", "ExposureTime = 1/125", "FNumber = 28/10",
        "ISOSpeedRatings = 400", "DateTimeOriginal = 2024:05:06 07:08:09"},
       "Taken = 2024:05:06 07:08:09"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const auto text = ReadJpegText(kFixtures / c.file);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->ExifFound);
    for (const std::string& line : c.some)
      EXPECT_NE(std::find(text->ExifLines.begin(), text->ExifLines.end(), line), text->ExifLines.end()) << line;
    for (const std::string& line : text->ExifLines) {
      // rfind with position 0 is a starts-with test. "ExifOffset " keeps its trailing space, so
      // only lines whose name is exactly ExifOffset are excluded.
      for (const char* never : {"ExifVersion", "UserComment", "MakerNote", "FileSource", "ExifOffset ", "ComponentConfiguration"})
        EXPECT_NE(line.rfind(never, 0), 0u) << line;
    }
    // A file with DateTimeOriginal reports "Taken"; one with only the modify time reports
    // "Edited".
    EXPECT_EQ(ReadExifDate(kFixtures / c.file), c.date);
  }
}

// Long files: the start settles camera files; the rest is read when it does not.
TEST(JpegTextScan, LongFilesGiveWhatTheirWholeBytesGive) {
  const std::filesystem::path dir = test::MakeTestDir("jpeg-text-long");
  // 200,000 bytes of filler push later segments far behind the part of the file read first.
  const TBytes data(200000, 0x11);
  struct TCase {
    const char* name;
    TBytes file;
    std::string memo;
  } const cases[] = {
      {"comment far behind the start", Join({kSoi, Segment(0xE2, TBytes(65000, 0)), Segment(0xE2, TBytes(65000, 0)),
                                             Comment("far"), data, kEoi}),
       "far\r\n"},
      {"EXIF block across the first read",
       Join({kSoi, Segment(0xE2, TBytes(65500, 0)), CameraExif(), data, kEoi}),
       "Orientation = 1\r\nDateTimeOriginal = 2004:01:11 22:45:15\r\n"},
      {"EXIF first, then a comment cut short", Join({kSoi, CameraExif(), data, TBytes{0xFF, 0xFE, 0x20, 0}}),
       "Orientation = 1\r\nDateTimeOriginal = 2004:01:11 22:45:15\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomically(dir / "long.jpg", c.file);
    const auto text = ReadJpegText(dir / "long.jpg");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->MemoText(), c.memo);
    // The reader's result must equal a scan of the whole bytes, whether the start alone settled it
    // or the rest had to be read.
    EXPECT_EQ(text->MemoText(), ScanJpegText(c.file).MemoText());
  }
  // A comment cut short far behind the start is found once the whole file is read.
  WriteFileAtomically(dir / "cut.jpg", Join({kSoi, data, TBytes{0xFF, 0xFE, 0x20, 0}}));
  // The cut-short comment lies beyond the first read, so the error shows only once the whole file
  // is read.
  EXPECT_THROW(ReadJpegText(dir / "cut.jpg"), EJpegTextError);
}

TEST(ExifDate, TakenElseEditedElseEmpty) {
  // 19 characters plus the NUL give the count of 20 used in the entries.
  const std::string edited = std::string("2001:02:03 04:05:06") + '\0';
  const std::string taken = std::string("1999:12:31 23:59:59") + '\0';
  const std::vector<test::TTestEntry> both{{0x0132, 2, 20, Text(edited)}, {0x8769, 4, 1, {}}};
  struct TCase {
    const char* name;
    TBytes file;
    std::string date;
  } const cases[] = {
      {"taken wins", Join({kSoi, test::ExifSegment(test::TiffBytes(false, both, {{0x9003, 2, 20, Text(taken)}}))}),
       "Taken = 1999:12:31 23:59:59"},
      {"edited alone", Join({kSoi, test::ExifSegment(test::TiffBytes(true, {{0x0132, 2, 20, Text(edited)}}))}),
       "Edited = 2001:02:03 04:05:06"},
      {"digitized is not taken",
       Join({kSoi, test::ExifSegment(test::TiffBytes(true, {{0x8769, 4, 1, {}}}, {{0x9004, 2, 20, Text(taken)}}))}),
       ""},
      {"no EXIF", Join({kSoi, Comment("2001:02:03"), kEoi}), ""},
      {"hostile block", Join({kSoi, test::ExifSegment({'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0xFF})}), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // DateTimeOriginal beats the modify time and the digitized time is ignored. A date inside a
    // comment does not count, and an IFD offset past the block gives an empty string instead of
    // throwing.
    EXPECT_EQ(ExifDateText(c.file), c.date);
  }
}

TEST(ExifDate, ReadsOnlyTheStartOfJpegFiles) {
  const std::filesystem::path dir = test::MakeTestDir("exif-date");
  // An EXIF block behind 200 KB of other segments lies outside what is read.
  TBytes padding;
  // Four 50,000-byte segments, each with its 4-byte header, put the EXIF block about 200 KB in.
  for (int i = 0; i < 4; ++i) padding = Join({padding, Segment(0xE2, TBytes(50000, 0))});
  const TBytes near = Join({kSoi, CameraExif("2020:01:01 00:00:00"), kEoi});
  const TBytes far = Join({kSoi, padding, CameraExif("2020:01:01 00:00:00"), kEoi});
  const TBytes middle = Join({kSoi, Segment(0xE2, TBytes(40000, 0)), CameraExif("2020:01:01 00:00:00"), kEoi});
  // A block that begins in the first kilobytes and ends far beyond them.
  const TBytes straddling = Join({kSoi, Segment(0xE2, TBytes(16300, 0)), CameraExif("2020:01:01 00:00:00"), kEoi});
  struct TCase {
    const char* name;
    const TBytes& bytes;
    std::string date;
  } const cases[] = {
      {"near.JPEG", near, "Taken = 2020:01:01 00:00:00"},
      {"near.png", near, ""},
      {"far.jpg", far, ""},
      {"middle.jpg", middle, "Taken = 2020:01:01 00:00:00"},
      {"straddling.jpg", straddling, "Taken = 2020:01:01 00:00:00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileAtomically(dir / c.name, c.bytes);
    // The extension is checked case-insensitively, so ".JPEG" is read and ".png" gives an empty
    // date. The "far" block lies outside what is read, but the blocks at about 40 KB and about 16
    // KB are found.
    EXPECT_EQ(ReadExifDate(dir / c.name), c.date);
  }
  // On the whole bytes the far block is found, which shows that only the file reader limits how
  // much is read.
  EXPECT_EQ(ExifDateText(far), "Taken = 2020:01:01 00:00:00");
  EXPECT_EQ(ReadExifDate(dir / "missing.jpg"), "");
  // A file without a JPEG extension yields no text at all.
  EXPECT_FALSE(ReadJpegText(dir / "near.png"));
}

TEST(SkipToJfif, DropsJunkInFrontOfJfifOnly) {
  const TBytes jfif = Join({kSoi, test::Jfif(), test::PictureBody(), kEoi});
  // A camera file whose thumbnail carries its own JFIF header.
  const TBytes thumbnail = Join({kSoi, test::Jfif(), kEoi});
  const TBytes camera = Join({kSoi, Segment(0xE1, Join({Text(std::string_view("Exif\0\0", 6)), thumbnail})), kEoi});
  struct TCase {
    const char* name;
    TBytes file;
    size_t junk;
  } const cases[] = {
      {"20 bytes of junk", Join({TBytes(20, 0x55), jfif}), 20},
      {"a JFIF file", jfif, 0},
      {"camera file keeps SOI and EXIF", camera, 0},
      {"no JFIF anywhere", Join({TBytes(20, 0x55), kSoi, kEoi}), 0},
      {"too short", TBytes{0, 0, 0, 0, 0, 0, 0, 'J', 'F', 'I', 'F', 0, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only junk directly before an SOI that starts a JFIF header counts. A JFIF header inside a
    // thumbnail, a file with no JFIF, and a buffer too short to hold one all give 0.
    EXPECT_EQ(JfifJunkLength(c.file), c.junk);
    TBytes buffer = c.file;
    SkipToJfif(buffer);
    // SkipToJfif removes exactly the junk length from the front and keeps the rest.
    EXPECT_EQ(buffer, TBytes(c.file.begin() + static_cast<ptrdiff_t>(c.junk), c.file.end()));
  }
}

TEST(AddComment, GoesAfterApp0ElseAfterSoi) {
  const TBytes body = Join({test::PictureBody(), kEoi});
  const TBytes exif = CameraExif();
  struct TCase {
    const char* name;
    TBytes file, expected;
  } const cases[] = {
      {"JFIF", Join({kSoi, test::Jfif(), body}), Join({kSoi, test::Jfif(), Comment("hi\r\n"), body})},
      {"EXIF first", Join({kSoi, exif, body}), Join({kSoi, Comment("hi\r\n"), exif, body})},
      {"EXIF first, JFIF after it", Join({kSoi, exif, test::Jfif(), body}),
       Join({kSoi, Comment("hi\r\n"), exif, test::Jfif(), body})},
      {"junk before SOI", Join({TBytes{1, 2, 3}, kSoi, body}), Join({TBytes{1, 2, 3}, kSoi, Comment("hi\r\n"), body})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The comment goes after a leading JFIF APP0, otherwise right after SOI, even when a JFIF
    // header follows the EXIF block. Bytes before SOI are kept.
    EXPECT_EQ(InsertJpegComment(c.file, "hi\r\n"), c.expected);
    // What was added is read back.
    EXPECT_NE(ScanJpegText(InsertJpegComment(c.file, "hi\r\n")).Comments.find("hi\r\n"), std::string::npos);
  }
  // No SOI, and an APP0 whose length runs past the end, both throw instead of inserting.
  EXPECT_THROW(InsertJpegComment(Text("no markers here"), "x"), EJpegTextError);
  EXPECT_THROW(InsertJpegComment(TBytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x40, 1, 2}, "x"), EJpegTextError);
  // The window's lines go in with CR LF after each.
  EXPECT_EQ(CommentTextOfMemo("one\ntwo"), "one\r\ntwo\r\n");
  EXPECT_EQ(CommentTextOfMemo(""), "");
}

TEST(Strip, BothModesByteExact) {
  const TBytes exif = CameraExif();
  const TBytes app2 = Segment(0xE2, Text("ICC_PROFILE"));
  const TBytes file = Join({kSoi, test::Jfif(), exif, Comment("one"), app2, TBytes{0xFF, 0x01}, test::PictureBody(),
                            Comment("two"), kEoi, Text("trailing")});
  const TBytes commentsOnly =
      Join({kSoi, test::Jfif(), exif, app2, TBytes{0xFF, 0x01}, test::PictureBody(), kEoi});
  const TBytes allExtra = Join({kSoi, TBytes{0xFF, 0x01}, test::PictureBody(), kEoi});
  // CommentsOnly removes every comment segment, before and after the picture data, plus the bytes
  // after EOI.
  EXPECT_EQ(StripJpegText(file, TStripMode::CommentsOnly), commentsOnly);
  // AllExtraInfo also removes the JFIF, EXIF and APP2 segments but keeps the standalone two-byte
  // marker.
  EXPECT_EQ(StripJpegText(file, TStripMode::AllExtraInfo), allExtra);
  // Nothing to remove: the same bytes.
  EXPECT_EQ(StripJpegText(commentsOnly, TStripMode::CommentsOnly), commentsOnly);
  // When there is nothing to remove, the output equals the input.
  EXPECT_EQ(StripJpegText(allExtra, TStripMode::AllExtraInfo), allExtra);
  // A file cut short inside its data keeps every byte.
  const TBytes cut(allExtra.begin(), allExtra.end() - 3);
  // A file cut 3 bytes short, so that it has no EOI, comes back unchanged rather than throwing.
  EXPECT_EQ(StripJpegText(cut, TStripMode::AllExtraInfo), cut);
}

TEST(Strip, SegmentLengthsThatLieAreBadMarkers) {
  struct TCase {
    const char* name;
    TBytes file;
  } const cases[] = {
      {"comment past the end", Join({kSoi, TBytes{0xFF, 0xFE, 0x10, 0}, Text("abc")})},
      {"kept table past the end", Join({kSoi, TBytes{0xFF, 0xDB, 0, 70}, TBytes(10, 1)})},
      {"length below 2", Join({kSoi, TBytes{0xFF, 0xC4, 0, 1}, TBytes(10, 1), kEoi})},
      {"length cut off", Join({kSoi, TBytes{0xFF, 0xE0, 0}})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each bad length throws in both modes: a removed comment, a kept table, a length under 2, and
    // a length cut off.
    for (TStripMode mode : {TStripMode::CommentsOnly, TStripMode::AllExtraInfo})
      EXPECT_THROW(StripJpegText(c.file, mode), EJpegTextError);
  }
}

}  // namespace
}  // namespace kelvra
