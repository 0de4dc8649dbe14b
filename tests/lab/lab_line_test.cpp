/*
 * Pins how one Lab line splits into an upper-cased keyword, the text after the first equals sign
 * and up to four 32-bit numbers, and how a single number is read. A line whose numbers do not all
 * parse gets an empty keyword and no numbers, while its text is kept.
 */
#include "lab/lab_line.h"

#include <gtest/gtest.h>

namespace kelvra {
namespace {

TEST(LabLine, SplitsKeywordTextAndNumbersAsTyped) {
  // Blanks stay in the keyword, so BRIGHTNESS with a trailing blank differs from BRIGHTNESS;
  // blanks may follow a comma but not precede one or end the line. Without an equals sign SAVE and
  // AUTOSAVE take the typed line as text, and string commands keep their text's case and any later
  // equals signs or commas.
  struct Case {
    const char* name;
    const char* line;
    TLabLine expected;
  } cases[] = {
      {"plain numbers", "BRIGHTNESS=10,-20,30", {"BRIGHTNESS", "10,-20,30", {10, -20, 30, 0}}},
      {"blank before =", "BRIGHTNESS =10,20,30", {"BRIGHTNESS ", "10,20,30", {10, 20, 30, 0}}},
      {"blank after a comma", "BRIGHTNESS=10, 20,  30", {"BRIGHTNESS", "10, 20,  30", {10, 20, 30, 0}}},
      {"blank before a comma", "BRIGHTNESS=10 ,20,30", {"", "10 ,20,30", {}}},
      {"trailing blank", "BRIGHTNESS=10,20,30 ", {"", "10,20,30 ", {}}},
      {"fourth argument", "CROP_EX=1,2,3,4", {"CROP_EX", "1,2,3,4", {1, 2, 3, 4}}},
      {"fifth argument", "CROP_EX=1,2,3,4,5", {"", "1,2,3,4,5", {}}},
      {"hex", "BORDER=$1E,2,$ff", {"BORDER", "$1E,2,$ff", {30, 2, 255, 0}}},
      {"hex bit pattern", "BORDER=$FFFFFFFF", {"BORDER", "$FFFFFFFF", {-1, 0, 0, 0}}},
      {"empty parts", "GAMMA=,5", {"GAMMA", ",5", {0, 5, 0, 0}}},
      {"lower case", "rotate=90", {"ROTATE", "90", {90, 0, 0, 0}}},
      {"no arguments", "auto_gamma", {"AUTO_GAMMA", "", {}}},
      {"leading blank", " ROTATE=90", {" ROTATE", "90", {90, 0, 0, 0}}},
      {"beyond 32 bits", "ROTATE=2147483648", {"", "2147483648", {}}},
      {"= first", "=5", {"=5", "", {}}},
      {"comment", "> mean 128", {"> MEAN 128", "", {}}},
      {"autosave is a string command", "autosave", {"AUTOSAVE", "autosave", {}}},
      {"save alone", "SAVE", {"SAVE", "SAVE", {}}},
      {"save suffix keeps its case", "save=_Fixed", {"SAVE", "_Fixed", {}}},
      {"string text after the first =", "PROMPTSTRING=a=b, c", {"PROMPTSTRING", "a=b, c", {}}},
      {"loadfile", "LoadFile=*_b.jpg", {"LOADFILE", "*_b.jpg", {}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TLabLine got = ParseLabLine(c.line);
    EXPECT_EQ(got.Keyword, c.expected.Keyword);
    EXPECT_EQ(got.Text, c.expected.Text);
    EXPECT_EQ(got.Args, c.expected.Args);
  }
}

TEST(LabLine, Numbers) {
  // A $ marks hex of at most eight digits read as a 32-bit pattern, a sign may come before either
  // form, and a trailing blank, a bare $ or an empty text fail.
  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  } cases[] = {
      {"0", true, 0},           {"-255", true, -255},       {"+7", true, 7},
      {"$7FFFFFFF", true, INT32_MAX}, {"-2147483648", true, INT32_MIN}, {"2147483648", false, 0},
      {"$123456789", false, 0}, {"12a", false, 0},          {"", false, 0},
      {"$", false, 0},          {"1 ", false, 0},           {"-$10", true, -16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int32_t v = 0;
    EXPECT_EQ(ParseLabNumber(c.text, v), c.ok);
    if (c.ok) {
      EXPECT_EQ(v, c.value);
    }
  }
}

}  // namespace
}  // namespace kelvra
