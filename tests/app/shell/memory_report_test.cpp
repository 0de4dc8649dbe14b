/*
 * Tests the memory report. ParseMemInfo turns meminfo text into byte counts in TMemoryFigures, and
 * MemoryUtilization and MemoryReportText turn those figures, together with the display and system
 * details, into the report lines. The kernel-release and os-release helpers build the system-name
 * line. Most cases use fixed text, but some tests also read the running system, so they need a
 * Linux host with a readable meminfo.
 */
#include "app/shell/memory_report.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/temp_home.h"

namespace kelvra {
namespace {

// Meminfo values are in kB; multiplying by this gives the bytes that TMemoryFigures holds.
constexpr uint64_t kKb = 1024;

// The start of a real /proc/meminfo, with the figures of the report test below.
constexpr const char* kMemInfo =
    "MemTotal:        8388608 kB\n"
    "MemFree:          123456 kB\n"
    "MemAvailable:    2097664 kB\n"
    "Buffers:          204800 kB\n"
    "Cached:          3000000 kB\n"
    "SwapCached:            0 kB\n"
    "HugePages_Total:       0\n"
    "SwapTotal:       1048576 kB\n"
    "SwapFree:        1048575 kB\n"
    "Hugepagesize:       2048 kB\n";

TEST(MemoryReport, ParsesMemInfo) {
  const auto m = ParseMemInfo(kMemInfo);
  ASSERT_TRUE(m);
  // Only MemTotal, MemAvailable, SwapTotal and SwapFree are kept, in that order; MemFree, Buffers
  // and Cached play no part.
  EXPECT_EQ(*m, (TMemoryFigures{8388608 * kKb, 2097664 * kKb, 1048576 * kKb, 1048575 * kKb}));
}

// Utilization is (8388608 - 2097664) / 8388608 = 6290944 / 8388608 = 0.7499, shown as 74. Total
// virtual memory is 8192 + 1024 = 9216 Mb, and free virtual memory is (2097664 + 1048575) kB =
// 3146239 kB, or 3072.49 Mb.
TEST(MemoryReport, TextHasTheLinesInOrderWithTruncatedMegabytes) {
  TMemoryReportInput in;
  in.Memory = *ParseMemInfo(kMemInfo);
  in.SystemName = "Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)";
  in.DisplayWidth = 1920;
  in.DisplayHeight = 1080;
  in.DisplayBitsPerPixel = 24;
  in.BookmarkCount = 12;
  // 2048.5, 1023.99 and 3072.49 Mb are truncated, never rounded up or given an extra Mb;
  // 74.99 % used is 74.
  const std::string head =
      "Memory Utilization: 74 (100=max)\n"
      "Total Physical Memory: 8192 Mb\n"
      "Total Paged Memory: 1024 Mb\n"
      "Free Paged Memory: 1023 Mb\n"
      "Total Virtual Memory: 9216 Mb\n"
      "Free Virtual Memory: 3072 Mb\n"
      "Largest Free Block: 2048\n"
      "\n"
      "Windows version: Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)\n"
      "Display: 1920 x 1080 (24 bpp)";
  EXPECT_EQ(MemoryReportText(in), head + "\n\nViewer bookmarks: 12 items");
  // FromExplorer drops the trailing bookmarks line together with the blank line before it.
  in.FromExplorer = true;
  EXPECT_EQ(MemoryReportText(in), head);
}

TEST(MemoryReport, UtilizationStaysInRange) {
  constexpr uint64_t kMax = UINT64_MAX / 1024 * 1024;  // the largest figure the parser gives
  const struct {
    TMemoryFigures m;
    int percent;
  } cases[] = {
      {{0, 0, 0, 0}, 0},
      {{1000, 2000, 0, 0}, 0},  // more available than total
      {{1000, 1000, 0, 0}, 0},
      {{1000, 0, 0, 0}, 100},
      {{1000, 1, 0, 0}, 99},
      {{kMax, 0, 0, 0}, 100},
      {{kMax, kMax / 2, 0, 0}, 50},
  };
  // A zero total gives 0, not a division fault. More available than total gives 0, not a negative
  // value. One byte available of 1000 is 99.9, truncated to 99. The kMax rows check that the
  // product does not overflow.
  for (const auto& c : cases) EXPECT_EQ(MemoryUtilization(c.m), c.percent) << c.m.MemTotal << " " << c.m.MemAvailable;

  // Virtual memory adds up without wrapping around.
  TMemoryReportInput in;
  in.Memory = {kMax, kMax, kMax, kMax};
  const std::string t = MemoryReportText(in);
  // Two kMax figures would wrap when added; the expected text shows the sum held at UINT64_MAX
  // before it is turned into Mb.
  EXPECT_NE(t.find("Total Virtual Memory: " + std::to_string(UINT64_MAX >> 20) + " Mb\n"), std::string::npos) << t;
}

// MemTotal must be present, read in full and followed by "kB", or the whole parse fails. 2^54 kB
// overflows once multiplied by 1024, while 2^54 - 1 still fits. Other keys that cannot be read
// stay 0 without failing. The first readable occurrence of a key wins, and tabs and CR LF endings
// are accepted.
TEST(MemoryReport, HostileMemInfoIsSafe) {
  const struct {
    const char* text;
    std::optional<TMemoryFigures> figures;
  } cases[] = {
      {"", std::nullopt},
      {"MemTotal:", std::nullopt},
      {"MemTotal: kB", std::nullopt},
      {"MemTotal: 12ab kB", std::nullopt},
      {"MemTotal: -5 kB", std::nullopt},
      {"MemTotal: 4096", std::nullopt},  // no unit
      {"MemTotal: 99999999999999999999999 kB", std::nullopt},
      {"MemTotal: 18014398509481984 kB", std::nullopt},  // 2^54 kB: bytes overflow 64 bits
      {"MemTotalX: 4096 kB\nSwapTotal: 4096 kB", std::nullopt},
      {"no colon here\n\n\nMemTotal: 4096 kB", TMemoryFigures{4096 * kKb, 0, 0, 0}},
      {"MemTotal:\t4096 kB\r\nMemFree: 1024 kB\r\n", TMemoryFigures{4096 * kKb, 1024 * kKb, 0, 0}},
      {"MemTotal: 4096 kB\nMemTotal: 8 kB\nMemAvailable: 2048 kB\nMemFree: 1 kB",
       TMemoryFigures{4096 * kKb, 2048 * kKb, 0, 0}},
      {"MemTotal: 4096 kB\nSwapTotal: lots\nSwapFree: 7 kB", TMemoryFigures{4096 * kKb, 0, 0, 7 * kKb}},
      {"MemTotal: 18014398509481983 kB", TMemoryFigures{18014398509481983 * kKb, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseMemInfo(c.text), c.figures) << c.text;

  // An unreadable line does not hide a readable one of the same key.
  const std::string withNul("MemTotal: 40\0 kB\nMemTotal: 64 kB", 32);
  EXPECT_EQ(ParseMemInfo(withNul), (TMemoryFigures{64 * kKb, 0, 0, 0}));
}

TEST(MemoryReport, ReadsTheFile) {
  const auto dir = test::MakeTestDir("meminfo");
  {
    // Written in binary mode so that the file bytes match kMemInfo exactly. The block closes the
    // stream before the file is read.
    std::ofstream out(dir / "meminfo", std::ios::binary);
    out << kMemInfo;
  }
  EXPECT_EQ(ReadMemInfo(dir / "meminfo"), ParseMemInfo(kMemInfo));
  EXPECT_EQ(ReadMemInfo(dir / "missing"), std::nullopt);

  // The running system's own figures.
  const auto own = ReadMemInfo();
  ASSERT_TRUE(own);
  EXPECT_GT(own->MemTotal, 0u);
  EXPECT_LE(own->MemAvailable, own->MemTotal);
}

TEST(MemoryReport, KernelRelease) {
  const struct {
    const char* release;
    int major, minor;
  } cases[] = {
      {"6.1.0-18-amd64", 6, 1}, {"5.15.0", 5, 15}, {"4.19-rc2", 4, 19}, {"6", 6, 0},
      {"", 0, 0},               {"abc", 0, 0},     {".7", 0, 7},
  };
  for (const auto& c : cases) {
    // The release is read as leading major.minor numbers: text after them such as "-rc2" is
    // ignored, a missing part is 0, and ".7" gives 0.7.
    const TKernelVersion v = ParseKernelRelease(c.release);
    EXPECT_EQ(v.Major, c.major) << c.release;
    EXPECT_EQ(v.Minor, c.minor) << c.release;
  }
  EXPECT_GT(KernelVersion().Major, 0);
}

TEST(MemoryReport, SystemNameFromKernelAndOsRelease) {
  const struct {
    const char* name;
    std::optional<std::string> osRelease;
    const char* text;
  } cases[] = {
      {"double quotes", "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\n",
       "Linux 6.1.0-18-amd64, Debian GNU/Linux 12 (bookworm)"},
      {"single quotes", "ID=arch\nPRETTY_NAME='Arch Linux'\n", "Linux 6.1.0-18-amd64, Arch Linux"},
      {"unquoted", "PRETTY_NAME=Gentoo\n", "Linux 6.1.0-18-amd64, Gentoo"},
      {"escapes and CR LF", "PRETTY_NAME=\"My \\\"Own\\\" \\$Linux\"\r\n", "Linux 6.1.0-18-amd64, My \"Own\" $Linux"},
      {"comment and lookalike keys", "#PRETTY_NAME=\"No\"\nXPRETTY_NAME=No\n PRETTY_NAME=\"Fedora Linux 39\"\n",
       "Linux 6.1.0-18-amd64, Fedora Linux 39"},
      {"NAME without PRETTY_NAME", "NAME=\"Alpine Linux\"\nVERSION_ID=3.19\n", "Linux 6.1.0-18-amd64, Alpine Linux"},
      {"empty PRETTY_NAME", "PRETTY_NAME=\"\"\n", "Linux 6.1.0-18-amd64"},
      {"no os-release", std::nullopt, "Linux 6.1.0-18-amd64"},
      {"empty os-release", "", "Linux 6.1.0-18-amd64"},
  };
  // The name is the kernel name and release, then ", " and PRETTY_NAME, or NAME when PRETTY_NAME
  // is absent. Quotes are removed and backslash escapes resolved. Comment lines and longer keys
  // ending in the same name are skipped, and a leading space before the key is allowed. An empty
  // or missing value adds nothing.
  for (const auto& c : cases) EXPECT_EQ(SystemNameText("Linux", "6.1.0-18-amd64", c.osRelease), c.text) << c.name;
  // With an empty kernel name and release, only the pretty name remains, without a separator.
  EXPECT_EQ(SystemNameText("", "", "PRETTY_NAME=\"Debian\""), "Debian");
}

TEST(MemoryReport, OsReleaseFromEtcElseUsrLib) {
  const auto dir = test::MakeTestDir("os-release");
  std::ofstream(dir / "etc") << "PRETTY_NAME=\"From etc\"\n";
  std::ofstream(dir / "lib") << "PRETTY_NAME=\"From lib\"\n";
  // The first path is preferred, the second is used only when the first is missing, and nullopt
  // means neither could be read.
  EXPECT_EQ(ReadOsRelease(dir / "etc", dir / "lib"), "PRETTY_NAME=\"From etc\"\n");
  EXPECT_EQ(ReadOsRelease(dir / "missing", dir / "lib"), "PRETTY_NAME=\"From lib\"\n");
  EXPECT_EQ(ReadOsRelease(dir / "missing", dir / "missing too"), std::nullopt);

  // The running system's own line starts with the kernel's name.
  const TMemoryReportInput system = SystemMemoryReportInput();
  EXPECT_GT(system.Memory.MemTotal, 0u);
  // The running system's name line must start with "Linux ".
  EXPECT_EQ(system.SystemName.rfind("Linux ", 0), 0u) << system.SystemName;
}

}  // namespace
}  // namespace kelvra
