// The Photo CD information text and the rights file: exact texts, hostile names,
// and a disc laid out in a test folder.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "imaging/pcd/pcd_info.h"
#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

// Copies the text into a zero-filled array of N chars, cutting it at N with no terminator; shorter
// text leaves NULs after it. Field<20>("Color negative") holds 14 letters and 6 NULs, while
// Field<16>("FilmScanner 2000") fills all 16 and ends with no NUL.
template <size_t N>
std::array<char, N> Field(std::string_view text) {
  std::array<char, N> f{};
  std::memcpy(f.data(), text.data(), std::min(text.size(), N));
  return f;
}

// The product type carries trailing spaces that the expected texts never show, so every case also
// checks that they are trimmed.
TPcdImageInfo Record(uint8_t version) {
  TPcdImageInfo info;
  info.Version = version;
  info.MediaType = Field<20>("Color negative");
  info.ProductType = Field<20>("080/11 SPD 0100     ");
  info.Scanner = Field<16>("FilmScanner 2000");
  info.Photofinisher = Field<60>("Corner Lab");
  return info;
}

TEST(PcdInfoText, FollowsTheImportLayout) {
  TPcdImageInfo unsetFinisher = Record(1);
  // Every byte 0xFF: the expected text drops the Photofinisher line altogether rather than
  // printing those bytes.
  unsetFinisher.Photofinisher.fill(static_cast<char>(0xFF));
  TPcdImageInfo latin1 = Record(8);
  // The byte 0xE9 alone is not valid UTF-8, so the expected text shows it re-encoded as the two
  // bytes C3 A9.
  latin1.Photofinisher = Field<60>("Caf\xE9 Foto");
  TPcdImageInfo blank = Record(0);
  // An all-NUL media type leaves "Media Type: " followed directly by the product type, with no
  // extra space.
  blank.MediaType = {};
  struct Case {
    const char* Name;
    int32_t W, H;
    TPcdAttributes Attributes;
    TPcdImageInfo Info;
    bool Rights;
    const char* Text;
  };
  // Orientation is Landscape only when W > H, so 100 x 100 is Portrait. Any nonzero first
  // attribute gives Encrypted: Yes and any nonzero second gives Watermark: Yes. Versions 0, 1, 2
  // and 8 print the three text fields, version 9 leaves them out, and Rights appends the question
  // with no newline after it.
  const Case cases[] = {
      {"landscape with every field", 768, 512, {0, 0}, Record(1), false,
       "Orientation: Landscape\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: No\n"
       "Media Type: Color negative 080/11 SPD 0100\nScanner: FilmScanner 2000\nPhotofinisher: Corner Lab\n"},
      {"portrait, flags and rights", 512, 768, {1, 7}, Record(2), true,
       "Orientation: Portrait\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: Yes   Watermark: Yes\n"
       "Media Type: Color negative 080/11 SPD 0100\nScanner: FilmScanner 2000\nPhotofinisher: Corner Lab\n"
       "\nRead Copyright file?"},
      {"square counts as portrait", 100, 100, {0, 1}, Record(1), false,
       "Orientation: Portrait\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: Yes\n"
       "Media Type: Color negative 080/11 SPD 0100\nScanner: FilmScanner 2000\nPhotofinisher: Corner Lab\n"},
      {"version 9 leaves the fields out", 768, 512, {0, 0}, Record(9), true,
       "Orientation: Landscape\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: No\n\nRead Copyright file?"},
      {"unset photofinisher", 768, 512, {0, 0}, unsetFinisher, false,
       "Orientation: Landscape\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: No\n"
       "Media Type: Color negative 080/11 SPD 0100\nScanner: FilmScanner 2000\n"},
      {"non-UTF-8 text read as Windows-1252", 768, 512, {0, 0}, latin1, false,
       "Orientation: Landscape\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: No\n"
       "Media Type: Color negative 080/11 SPD 0100\nScanner: FilmScanner 2000\nPhotofinisher: Caf\xC3\xA9 Foto\n"},
      {"blank media type", 768, 512, {0, 0}, blank, false,
       "Orientation: Landscape\n\nMaximum res: 2 x 768\nAllowed res: 1 x 384\nCurrent res: 0 x 192\n"
       "\nEncrypted: No   Watermark: No\n"
       "Media Type: 080/11 SPD 0100\nScanner: FilmScanner 2000\nPhotofinisher: Corner Lab\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The three resolution pairs are the same in every case and print as "first x second", so they
    // never depend on W and H.
    EXPECT_EQ(PcdInfoText(c.W, c.H, {2, 768}, {1, 384}, {0, 192}, c.Attributes, c.Info, c.Rights), c.Text);
  }
}

TEST(PcdRightsFileName, KeepsPlainNamesAndRefusesTheRest) {
  struct Case {
    std::string Field;  // may hold NULs
    const char* Name;
  };
  using namespace std::string_literals;
  // Cases: a ";1" suffix is dropped, but a ';' elsewhere is kept. Spaces and NULs are trimmed only
  // at the ends, so text after a NUL is refused. Dots-only names, "..", slashes, backslashes,
  // control bytes and bytes of 0x7F and up are refused. A full 30-byte field with no terminator is
  // accepted.
  const Case cases[] = {
      {"RIGHTS.TXT", "RIGHTS.TXT"},
      {"RIGHTS.TXT;1", "RIGHTS.TXT"},
      {"  NOTICE.TXT  \0\0\0"s, "NOTICE.TXT"},
      {"A;B", "A;B"},
      {"", ""},
      {"      ", ""},
      {std::string(30, '\xFF'), ""},
      {"..", ""},
      {".", ""},
      {"..;1", ""},
      {"../../etc/passwd", ""},
      {"..\\..\\BOOT.INI", ""},
      {"/etc/passwd", ""},
      {"SUB/RIGHTS.TXT", ""},
      {"A..B", ""},
      {"RIGHTS.TXT\0../../x"s, ""},
      {"RIGHTS.TXT\0\0\0 \0"s, "RIGHTS.TXT"},
      {"TAB\tNAME", ""},
      {"NEW\nLINE", ""},
      {"CAF\xC9.TXT", ""},
      {"DEL\x7F", ""},
      {std::string(30, 'A'), "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Field);
    // Each case's string is passed by its size, so embedded NULs reach the field, and the 30-byte
    // cases fill it exactly.
    const std::array<char, 30> field = Field<30>(c.Field);
    EXPECT_EQ(PcdRightsFileName(field), c.Name);
  }
}

TEST(PcdRightsFilePath, FindsTheFileOnTheDiscAndNothingOutsideIt) {
  namespace fs = std::filesystem;
  const fs::path disc = test::MakeTestDir("pcd_disc");
  // The picture sits in PHOTO_CD/IMAGES and the expected results are found in the sibling
  // PHOTO_CD/RIGHTS folder.
  fs::create_directories(disc / "PHOTO_CD" / "IMAGES");
  fs::create_directories(disc / "PHOTO_CD" / "RIGHTS");
  const fs::path picture = disc / "PHOTO_CD" / "IMAGES" / "IMG0001.PCD";
  WriteFileAtomically(picture, std::string_view("x"));
  // The mixed-case name on disk checks that lookup ignores case while the returned path keeps the
  // disk's spelling.
  WriteFileAtomically(disc / "PHOTO_CD" / "RIGHTS" / "Rights.Txt", std::string_view("rights"));
  WriteFileAtomically(disc / "secret.txt", std::string_view("outside"));
  // The link lies inside RIGHTS but points outside the disc folder. The loop below expects it to
  // be refused, as it expects the subfolder FOLDER to be.
  fs::create_symlink(disc / "secret.txt", disc / "PHOTO_CD" / "RIGHTS" / "LINK.TXT");
  fs::create_directories(disc / "PHOTO_CD" / "RIGHTS" / "FOLDER");

  // Found whatever the case of the name in the record; the path keeps the real case.
  EXPECT_EQ(PcdRightsFilePath(picture, Field<30>("RIGHTS.TXT;1")), disc / "PHOTO_CD" / "RIGHTS" / "Rights.Txt");
  EXPECT_EQ(PcdRightsFilePath(picture, Field<30>("rights.txt")), disc / "PHOTO_CD" / "RIGHTS" / "Rights.Txt");
  for (const char* refused : {"MISSING.TXT", "LINK.TXT", "FOLDER", "../../secret.txt", "..", ""}) {
    SCOPED_TRACE(refused);
    EXPECT_TRUE(PcdRightsFilePath(picture, Field<30>(refused)).empty());
  }
  // A picture copied away from any disc has no rights folder to look in.
  const fs::path loose = test::MakeTestDir("pcd_loose") / "img0001.pcd";
  WriteFileAtomically(loose, std::string_view("x"));
  EXPECT_TRUE(PcdRightsFilePath(loose, Field<30>("RIGHTS.TXT")).empty());
}

}  // namespace
}  // namespace kelvra
