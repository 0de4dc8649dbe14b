/*
 * Tests the settings store, which keeps sections of typed values (binary, string and 32-bit
 * integer) in a text file shaped like a .reg export. Values are written through a TSettingsStore,
 * then read back through a reopened store or through ParseSettingsText. The tests check the exact
 * file text, type checks on read, merging with writes from another instance, skipping of damaged
 * lines, and that a failed write throws EFileWriteError while memory and file keep their old
 * state. A seeded mangling loop checks that any parsed text formats and reparses to the same data.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <random>

#include "platform/atomic_file.h"
#include "platform/settings_names.h"
#include "support/temp_home.h"
#include "test_util.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

std::vector<uint8_t> AllBytes() {
  std::vector<uint8_t> v;
  // The bytes run from 255 down to 0, so every byte value appears exactly once.
  for (int i = 0; i < 256; ++i) v.push_back(static_cast<uint8_t>(255 - i));
  return v;
}

TEST(SettingsStore, EveryTypeRoundTripsThroughTheFile) {
  const fs::path file = test::MakeTestDir("settings_roundtrip") / "settings.reg";
  // Includes an empty value, and bytes 0x0A and 0x0D that could be mistaken for line ends.
  const std::vector<std::vector<uint8_t>> binaries = {{}, {0x00}, {0xFF, 0x00, 0x0A, 0x0D}, AllBytes()};
  // The strings cover quotes, backslashes, real line breaks, a literal backslash-n, non-ASCII
  // text, and text shaped like a section header or a hex value.
  const std::vector<std::string> strings = {
      "",
      "/home/ann/Pictures",
      "say \"cheese\"",
      "C:\\dir\\",
      "\\n is not a line break",
      "two\nlines\r\nand a CR\r",
      "Grüße, 写真 ✓",
      " [not a section] ",
      "\"=hex:00",
  };
  // Integers cover zero, the top bit alone and all 32 bits set.
  const std::vector<uint32_t> integers = {0, 42, 0x80000000u, 0xFFFFFFFFu};
  {
    TSettingsStore store(file);
    for (size_t i = 0; i < binaries.size(); ++i) store.WriteBinary(kRegistryKey, "b" + std::to_string(i), binaries[i]);
    for (size_t i = 0; i < strings.size(); ++i) store.WriteString(kRegistryKey, "s" + std::to_string(i), strings[i]);
    for (size_t i = 0; i < integers.size(); ++i) store.WriteInteger(kRegistryKey, "i" + std::to_string(i), integers[i]);
    // Names are escaped like strings.
    store.WriteString(kRegistryKey, "odd \"name\"\\", "x");
  }
  // The first store is destroyed before this one opens, so the values must come from the file, not
  // from memory.
  const TSettingsStore reopened(file);
  for (size_t i = 0; i < binaries.size(); ++i)
    EXPECT_EQ(reopened.ReadBinary(kRegistryKey, "b" + std::to_string(i)), binaries[i]) << i;
  for (size_t i = 0; i < strings.size(); ++i)
    EXPECT_EQ(reopened.ReadString(kRegistryKey, "s" + std::to_string(i)), strings[i]) << i;
  for (size_t i = 0; i < integers.size(); ++i)
    EXPECT_EQ(reopened.ReadInteger(kRegistryKey, "i" + std::to_string(i)), integers[i]) << i;
  EXPECT_EQ(reopened.ReadString(kRegistryKey, "odd \"name\"\\"), "x");
}

TEST(SettingsStore, FileLooksLikeARegistryExport) {
  const fs::path file = test::MakeTestDir("settings_format") / "settings.reg";
  TSettingsStore store(file);
  store.WriteBinary(kRegistryKey, regvalue::kJPGwiz1, std::vector<uint8_t>{0x01, 0x00, 0xAB});
  store.WriteString(kRegistryKey, regvalue::kExploreDir, "/a \"b\"\\c\nd");
  store.WriteInteger("Other\\Key", "Count", 42);
  // In the expected text the sections come in name order and are separated by a blank line, and
  // values come in name order too. A dword has 8 lowercase hex digits (42 becomes 0000002a),
  // binary is comma-separated lowercase hex, and strings escape quote, backslash and newline.
  EXPECT_EQ(ReadText(file),
            "[Other\\Key]\n"
            "\"Count\"=dword:0000002a\n"
            "\n"
            "[Software\\Quintara\\KELVRA]\n"
            "\"ExploreDir\"=\"/a \\\"b\\\"\\\\c\\nd\"\n"
            "\"JPGwiz1\"=hex:01,00,ab\n");
}

TEST(SettingsStore, TypesAndLengthsAreReportedExactly) {
  const fs::path file = test::MakeTestDir("settings_types") / "settings.reg";
  TSettingsStore store(file);
  // A record written by an older or damaged run: shorter than the 168 bytes expected.
  store.WriteBinary(kRegistryKey, regvalue::kVControls8900, std::vector<uint8_t>(100, 7));
  store.WriteString(kRegistryKey, regvalue::kOpenDir, "1234");
  store.WriteInteger(kRegistryKey, regvalue::kSelFX01, 5);

  // The short record comes back at its stored 100 bytes, neither padded nor refused.
  EXPECT_EQ(store.ReadBinary(kRegistryKey, regvalue::kVControls8900)->size(), 100u);
  // Each read checks the stored type: a value of another type reads as empty, even though it
  // exists.
  EXPECT_FALSE(store.ReadString(kRegistryKey, regvalue::kVControls8900));
  EXPECT_FALSE(store.ReadInteger(kRegistryKey, regvalue::kOpenDir));
  EXPECT_FALSE(store.ReadBinary(kRegistryKey, regvalue::kSelFX01));
  EXPECT_TRUE(store.ValueExists(kRegistryKey, regvalue::kSelFX01));
  EXPECT_FALSE(store.ValueExists(kRegistryKey, regvalue::kSaveDir));
  EXPECT_FALSE(store.ValueExists("Software\\Quintara", regvalue::kOpenDir));

  // Overwriting changes the type.
  store.WriteString(kRegistryKey, regvalue::kSelFX01, "now text");
  // A fresh store built from the file shows that the string replaced the integer on disk.
  EXPECT_FALSE(TSettingsStore(file).ReadInteger(kRegistryKey, regvalue::kSelFX01));
  EXPECT_EQ(TSettingsStore(file).ReadString(kRegistryKey, regvalue::kSelFX01), "now text");
}

TEST(SettingsStore, DeleteRemovesTheValueAndEmptySections) {
  const fs::path file = test::MakeTestDir("settings_delete") / "settings.reg";
  TSettingsStore store(file);
  store.WriteString("A", "x", "1");
  store.WriteString("B", "y", "2");
  store.DeleteValue("A", "x");
  store.DeleteValue("B", "missing");
  EXPECT_FALSE(store.ValueExists("A", "x"));
  // Deleting a missing value changes nothing, and section A leaves the file once its last value is
  // deleted.
  EXPECT_EQ(ReadText(file), "[B]\n\"y\"=\"2\"\n");
}

TEST(SettingsStore, WritesKeepValuesOfAnotherInstance) {
  const fs::path file = test::MakeTestDir("settings_merge") / "settings.reg";
  TSettingsStore first(file);
  TSettingsStore second(file);
  first.WriteString(kRegistryKey, regvalue::kOpenDir, "/one");
  // second was opened before first wrote, so this write must keep /one from the file instead of
  // writing back its own older copy.
  second.WriteString(kRegistryKey, regvalue::kSaveDir, "/two");
  const TSettingsStore third(file);
  EXPECT_EQ(third.ReadString(kRegistryKey, regvalue::kOpenDir), "/one");
  EXPECT_EQ(third.ReadString(kRegistryKey, regvalue::kSaveDir), "/two");
}

TEST(SettingsStore, HostileLinesAreSkipped) {
  const fs::path file = test::MakeTestDir("settings_hostile") / "settings.reg";
  // The text starts with a UTF-8 byte order mark, mixes CRLF, bare CR and LF line ends, and has no
  // final line end.
  WriteText(file,
            "\xEF\xBB\xBF"
            "\"BeforeAnySection\"=dword:00000001\r\n"
            "; a comment\r\n"
            "[Software\\Quintara\\KELVRA]\r\n"
            "\"Good1\"=hex:00,FF,7f\r\n"
            "\"BadHex1\"=hex:00,,01\r\n"
            "\"BadHex2\"=hex:100\r\n"
            "\"BadHex3\"=hex:0g\r\n"
            "\"BadHex4\"=hex:01,\r\n"
            "\"BadDword1\"=dword:123456789\r\n"
            "\"BadDword2\"=dword:\r\n"
            "\"BadDword3\"=dword:-1\r\n"
            "\"Unterminated\"=\"abc\r\n"
            "\"Trailing\"=\"abc\" junk\r\n"
            "\"EndsInBackslash\"=\"abc\\\r\n"
            "\"NoEquals\" \"abc\"\r\n"
            "\"Other\"=hex(2):41,00\r\n"
            "\"Deleted\"=-\r\n"
            "\"UnclosedName=\"x\"\r\n"
            "NoQuotes=\"x\"\r\n"
            "[]\r\n"
            "\"InEmptySection\"=\"x\"\r\n"
            "[Software\\Quintara\\KELVRA]\r"
            "  \"Good2\" = \"tab\there\"  \r"
            "\"Good3\"=dword:2A\n"
            "\"Good4\"=\"\\q stays\"");
  // Hex must be complete two-digit pairs with no empty slot or trailing comma. dword:2A is
  // accepted, while nine digits, no digits or a sign are refused. The hex(2) and =- lines are
  // skipped as well.
  const TSettingsStore store(file);
  EXPECT_EQ(store.ReadBinary(kRegistryKey, "Good1"), (std::vector<uint8_t>{0x00, 0xFF, 0x7F}));
  // Spaces around the name, around the equals sign and after the closing quote are dropped; the
  // tab inside the quotes stays.
  EXPECT_EQ(store.ReadString(kRegistryKey, "Good2"), "tab\there");
  EXPECT_EQ(store.ReadInteger(kRegistryKey, "Good3"), 42u);
  // An unknown escape keeps its backslash.
  EXPECT_EQ(store.ReadString(kRegistryKey, "Good4"), "\\q stays");
  const TSettingsData data = ParseSettingsText(ReadText(file));
  ASSERT_EQ(data.size(), 1u);
  // Only Good1 to Good4 are left, and all in one section: the repeated header reopens the same
  // section, and values before any header or under [] are dropped.
  EXPECT_EQ(data.begin()->second.size(), 4u) << FormatSettingsText(data);
}

// Any text parses without failing, and what it yields survives a write and a re-read.
TEST(SettingsStore, MangledFilesParseToStableData) {
  TSettingsData sample;
  sample[std::string(kRegistryKey)]["a"] = std::vector<uint8_t>{0, 1, 2, 0xFF};
  sample[std::string(kRegistryKey)]["b\"\\"] = std::string("x\\\"\n\ry");
  sample["K2"]["c"] = uint32_t{0xDEADBEEF};
  const std::string base = FormatSettingsText(sample);
  // The sample must parse back exactly before it is mangled, or the loop below would test nothing
  // useful.
  ASSERT_EQ(ParseSettingsText(base), sample);

  // The fixed seed makes the 2000 mangled texts the same on every run.
  std::mt19937 rng(12345);
  const std::string alphabet = "\"\\[]=,:\r\n hexdword0F";
  for (int round = 0; round < 2000; ++round) {
    std::string text = base;
    // Each round makes 1 to 4 edits. An edit replaces a character with one from the syntax-heavy
    // alphabet, erases 1 to 3 characters, or inserts a random byte.
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % text.size();
      switch (rng() % 3) {
        case 0: text[at] = alphabet[rng() % alphabet.size()]; break;
        case 1: text.erase(at, 1 + rng() % 3); break;
        default: text.insert(at, 1, static_cast<char>(rng() % 256));
      }
      // Keeping the text non-empty stops rng() % text.size() from dividing by zero on the next
      // edit.
      if (text.empty()) text = "x";
    }
    const TSettingsData parsed = ParseSettingsText(text);
    // Only stability is checked, parse(format(x)) == x for whatever x the mangled text gave, not
    // agreement with the sample.
    ASSERT_EQ(ParseSettingsText(FormatSettingsText(parsed)), parsed) << text;
  }
}

TEST(SettingsStore, FailedWriteThrowsAndKeepsTheOldState) {
  const fs::path dir = test::MakeTestDir("settings_fail");
  struct Case {
    const char* what;
    fs::path file;
    std::function<void()> breakIt;
  };
  // Each case breaks the target after a good write: the file becomes a folder, or its parent
  // folder becomes a file.
  const Case cases[] = {
      {"target becomes a folder", dir / "a.reg",
       [&] {
         fs::remove(dir / "a.reg");
         fs::create_directory(dir / "a.reg");
       }},
      {"folder becomes a file", dir / "sub" / "b.reg",
       [&] {
         fs::remove_all(dir / "sub");
         WriteText(dir / "sub", "not a folder");
       }},
  };
  for (const auto& c : cases) {
    fs::create_directories(c.file.parent_path());
    TSettingsStore store(c.file);
    store.WriteString(kRegistryKey, "kept", "old");
    c.breakIt();
    EXPECT_THROW(store.WriteString(kRegistryKey, "kept", "new"), EFileWriteError) << c.what;
    // After the throw the in-memory value is still the old one.
    EXPECT_EQ(store.ReadString(kRegistryKey, "kept"), "old") << c.what;
  }

  // The old file stays byte for byte when the new one cannot be written out: a file size
  // limit makes the write fail even for root, which file modes would not.
  const fs::path file = dir / "c.reg";
  TSettingsStore store(file);
  store.WriteString(kRegistryKey, "kept", "old");
  const std::string before = ReadText(file);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
  // makes the write fail with an error instead.
  const auto oldHandler = signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // The limit allows only 16 bytes beyond the current file, far less than 4096 bytes written as
  // hex.
  small.rlim_cur = before.size() + 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(store.WriteBinary(kRegistryKey, "big", std::vector<uint8_t>(4096, 1)), EFileWriteError);
  // The limit and handler are put back before the remaining checks, so later file writes are not
  // cut short.
  setrlimit(RLIMIT_FSIZE, &saved);
  signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ReadText(file), before);
  EXPECT_FALSE(store.ValueExists(kRegistryKey, "big"));
  size_t entries = 0;
  // Counts leftover files whose names start with ".c.reg", the prefix the test expects for the
  // store's temporary file.
  for (const auto& e : fs::directory_iterator(dir)) entries += e.path().filename().string().starts_with(".c.reg") ? 1 : 0;
  EXPECT_EQ(entries, 0u) << "temporary file left behind";
}

TEST(SettingsStore, BadKeysAndNamesAreRefused) {
  TSettingsStore store(test::MakeTestDir("settings_badkey") / "settings.reg");
  // An empty key, and a key or name holding a line break, are refused with invalid_argument before
  // anything is written.
  EXPECT_THROW(store.WriteString("", "n", "v"), std::invalid_argument);
  EXPECT_THROW(store.WriteString("a\nb", "n", "v"), std::invalid_argument);
  EXPECT_THROW(store.WriteInteger(kRegistryKey, "n\r", 1), std::invalid_argument);
}

TEST(SettingsStore, ProcessStoreLivesInTheConfigFolder) {
  // The default file lies under the test home's home folder.
  EXPECT_EQ(TSettingsStore::DefaultFile(), test::TestHome() / "home" / "settings.reg");
  Settings().WriteString(kRegistryKey, regvalue::kCachePath, "/cache");
  // Settings() returns the same object on every call.
  EXPECT_EQ(&Settings(), &Settings());
  // A separate store on the default file sees the value, so the process store has written it to
  // disk.
  EXPECT_EQ(TSettingsStore(TSettingsStore::DefaultFile()).ReadString(kRegistryKey, regvalue::kCachePath), "/cache");
}

}  // namespace
}  // namespace kelvra
