// kelvra-cli exif: the window's lines for each file, --date one line per file, and a
// file changed by the comment command still read by another program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli_run.h"
#include "imaging/jpeg/jpeg_text.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
// Fixture JPEGs come from the folder named by the KELVRA_FIXTURES macro.
const fs::path kFixtures = fs::path(KELVRA_FIXTURES) / "jpeg";

TEST(CliExif, PrintsTheWindowLines) {
  const auto r = test::RunCli("exif " + test::Quoted((kFixtures / "exif-written-by-exiv2.jpg").string()));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // With one file the output is just the "Name = value" lines, with no path header, and stderr
  // stays empty.
  EXPECT_EQ(r.out,
            "Make = Kelvra Test\nModel = Fixture One\nOrientation = 6\nDateTime = 2024:06:01 10:00:00\n"
            "ExposureTime = 1/125\nFNumber = 28/10\nISOSpeedRatings = 400\nDateTimeOriginal = 2024:05:06 07:08:09\n");
  EXPECT_EQ(r.err, "");
}

TEST(CliExif, SeveralFilesFailuresAndDates) {
  const fs::path dir = test::MakeTestDir("cli-exif");
  WriteFileAtomically(dir / "bad.jpg", std::string("\xFF\xD8\xFF\xFE\x40\x00zz", 8));
  WriteFileAtomically(dir / "note.txt", std::string("text"));
  const std::string le = test::Quoted((kFixtures / "exif-camera-le.jpg").string());
  const std::string be = test::Quoted((kFixtures / "camera-exif-40x80.jpg").string());
  const std::string bad = test::Quoted((dir / "bad.jpg").string());
  const std::string txt = test::Quoted((dir / "note.txt").string());

  // Readable files each get a "path:" line and their tags, in the order given, separated by a
  // blank line. The file with bad markers and the text file each get an error on stderr while the
  // others still print, and those failures make the exit code 1.
  auto r = test::RunCli("exif " + be + " " + bad + " " + txt + " " + le);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out.rfind((kFixtures / "camera-exif-40x80.jpg").string() + ":\nOrientation = 2\n", 0), 0u) << r.out;
  EXPECT_NE(r.out.find("\n\n" + (kFixtures / "exif-camera-le.jpg").string() + ":\nImageDescription = SAMSUNG"),
            std::string::npos);
  EXPECT_NE(r.err.find((dir / "bad.jpg").string() + ": File has bad JPEG markers."), std::string::npos) << r.err;
  EXPECT_NE(r.err.find((dir / "note.txt").string() + ": not a JPEG file"), std::string::npos) << r.err;

  // --date prints a dated line per readable file, each followed by a blank line. It passes over
  // the unreadable ones without an error and exits 0.
  r = test::RunCli("exif --date " + le + " " + txt + " " + be + " " + bad);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Taken = 2004:01:11 22:45:15\n\nEdited = 2012:11:04 05:42:32\n\n");

  // No files or an unknown option is a usage error, exit 2.
  EXPECT_EQ(test::RunCli("exif").exitCode, 2);
  EXPECT_EQ(test::RunCli("exif --bogus " + le).exitCode, 2);
}

// Another program still reads the EXIF block of a file the comment went into.
TEST(CliExif, ExifSurvivesAnAddedComment) {
  // The check needs exiv2 at a fixed path and is skipped without it.
  if (!fs::exists("/usr/bin/exiv2")) GTEST_SKIP() << "exiv2 is not installed";
  const fs::path dir = test::MakeTestDir("cli-exif-exiv2");
  const fs::path file = dir / "with comment.jpg";
  WriteFileAtomically(file, InsertJpegComment(ReadWholeFile(kFixtures / "exif-written-by-exiv2.jpg"), "a note\r\n"));
  const std::string out = (dir / "exiv2.txt").string();
  // exiv2 prints just the two values. Its stderr goes into the same file, so any complaint breaks
  // the comparison.
  ASSERT_EQ(std::system(("/usr/bin/exiv2 -q -K Exif.Photo.DateTimeOriginal -K Exif.Image.Make -Pv " +
                         test::Quoted(file.string()) + " >" + test::Quoted(out) + " 2>&1")
                            .c_str()),
            0);
  std::string printed;
  for (uint8_t b : ReadWholeFile(out)) printed += static_cast<char>(b);
  EXPECT_EQ(printed, "Kelvra Test\n2024:05:06 07:08:09\n");
  const auto r = test::RunCli("exif " + test::Quoted(file.string()));
  // kelvra-cli shows the comment right after the EXIF lines, and the carriage return of its "\r\n"
  // ending is not printed.
  EXPECT_NE(r.out.find("DateTimeOriginal = 2024:05:06 07:08:09\na note\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace kelvra
