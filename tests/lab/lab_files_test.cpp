/*
 * Checks the Lab file helpers as plain functions over paths and bytes: resolving a LOADFILE
 * argument against the current picture, vetting SAVE suffixes, and writing and reading script
 * files. In each table an empty expectation means the call must refuse and report an error.
 */
#include "lab/lab_files.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

TEST(LabFiles, LoadFileNamesStayInThePicturesFolder) {
  // A star stands for the current file's name without its extension, and any result must land in
  // the current file's folder; an empty argument or an empty current file is refused.
  struct Case {
    const char* current;
    const char* argument;
    const char* path;  // "" when refused
  } cases[] = {
      {"/d/pic.jpg", "*_b.jpg", "/d/pic_b.jpg"},
      {"/d/pic.jpeg", "*_b.jpg", "/d/pic_b.jpg"},
      {"/d/pic.tiff", "*.png", "/d/pic.png"},
      {"/d/pic", "*_b.jpg", "/d/pic_b.jpg"},
      {"/d/pic.jpg", "other.png", "/d/other.png"},
      {"/d/pic.jpg", "/d/other.png", "/d/other.png"},
      {"/d/pic.jpg", "./other.png", "/d/other.png"},
      {"/d/pic.jpg", "../other.png", ""},
      {"/d/pic.jpg", "sub/other.png", ""},
      {"/d/pic.jpg", "/etc/passwd", ""},
      {"/d/pic.jpg", "*/../../x.jpg", ""},
      {"/d/pic.jpg", "", ""},
      {"", "other.png", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.current) + " " + c.argument);
    std::string path, error;
    const bool ok = LoadFilePath(c.current, c.argument, path, error);
    EXPECT_EQ(ok, *c.path != 0);
    if (ok) {
      EXPECT_EQ(path, c.path);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(LabFiles, SaveSuffixes) {
  // Dots, spaces and brackets are allowed; any slash, backslash or a bare .. is refused.
  for (const char* good : {"", "_b", " (copy)", "_2024.01"}) EXPECT_TRUE(SaveSuffixAllowed(good)) << good;
  for (const char* bad : {"/x", "_b/../../x", "..", "\\x"}) EXPECT_FALSE(SaveSuffixAllowed(bad)) << bad;
}

TEST(LabFiles, ScriptFilesReadAnyLineEndAndRefuseWhatIsNoScript) {
  const fs::path dir = test::MakeTestDir("lab-scripts");
  const std::vector<std::string> lines = {"AUTO_GAMMA", "SAVE=_b", "", "ROTATE=90"};
  std::string error;
  ASSERT_TRUE(WriteLabScriptFile((dir / "a.bip").string(), lines, error)) << error;
  // Binary mode keeps the CR bytes so the exact line endings can be compared.
  std::ifstream in(dir / "a.bip", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every line, the blank one and the last included, is written with CRLF.
  EXPECT_EQ(bytes, "AUTO_GAMMA\r\nSAVE=_b\r\n\r\nROTATE=90\r\n");

  // CR-only and LF-only files give the same four lines, a final break adds no empty line, a lone
  // high byte comes back re-encoded as two bytes, and a zero byte or one byte over the limit is
  // refused.
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // empty: refused
    const char* error;
  } cases[] = {
      {"lf.bip", "AUTO_GAMMA\nSAVE=_b\n\nROTATE=90", lines, ""},
      {"cr.bip", "AUTO_GAMMA\rSAVE=_b\r\rROTATE=90\r", lines, ""},
      {"1252.bip", "PROMPTSTRING=caf\xE9\r\n", {"PROMPTSTRING=caf\xC3\xA9"}, ""},
      {"binary.bip", std::string("AUTO\0GAMMA", 10), {}, "binary.bip is not a text file."},
      {"huge.bip", std::string(kLabScriptMaxBytes + 1, 'A'), {}, "huge.bip is too large for a Lab script."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(dir / c.name, std::ios::binary) << c.bytes;
    std::vector<std::string> got;
    // Success cases expect an empty error, so a message left by the case before must not carry
    // over.
    error.clear();
    const bool ok = ReadLabScriptFile((dir / c.name).string(), got, error);
    EXPECT_EQ(ok, !c.lines.empty());
    if (ok) {
      EXPECT_EQ(got, c.lines);
    }
    EXPECT_EQ(error, c.error);
  }
  std::vector<std::string> got;
  EXPECT_FALSE(ReadLabScriptFile((dir / "none.bip").string(), got, error));
  EXPECT_EQ(error, "Cannot read none.bip.");
}

}  // namespace
}  // namespace kelvra
