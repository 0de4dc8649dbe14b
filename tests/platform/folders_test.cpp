/*
 * Tests for the folder helpers. Each test sets environment variables through TEnvGuard, calls
 * ProgramFolder, ConfigFolder, DataFolder, ResourceFolder or TempFolder, and compares the returned
 * paths and the folders made on disk. Guards sit in nested blocks so that an inner setting is
 * restored before the next case reads the environment. The temp-folder tests fork through InChild,
 * so the parent can see what a child's normal exit, with its static destructors, does to the
 * folder. The last tests pin the fixed text shape of the run tag and how IntToHex pads.
 */
#include "platform/folders.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>

#include "platform/hex_text.h"
#include "support/temp_home.h"
#include "test_util.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;
using test::TEnvGuard;

TEST(Folders, ProgramAndConfigFoldersFollowTheEnvironment) {
  const fs::path dir = test::MakeTestDir("folders_env");
  const std::string home = (dir / "home").string();
  const std::string data = (dir / "data").string();
  const std::string config = (dir / "config").string();
  {
    // With KELVRA_HOME set, the program and config folders are that folder itself. The test
    // expects data and recent to exist below it after these calls.
    TEnvGuard k("KELVRA_HOME", (dir / "kh").c_str());
    EXPECT_EQ(ProgramFolder(), dir / "kh");
    EXPECT_EQ(ConfigFolder(), dir / "kh");
    EXPECT_EQ(DataFolder(), dir / "kh" / "data");
    EXPECT_EQ(RecentFolder(), dir / "kh" / "recent");
    EXPECT_TRUE(fs::is_directory(dir / "kh" / "data"));
    EXPECT_TRUE(fs::is_directory(dir / "kh" / "recent"));
  }
  // KELVRA_HOME stays cleared for the rest of the test; otherwise it would still take precedence
  // over the XDG variables and HOME checked below.
  TEnvGuard k("KELVRA_HOME", nullptr);
  TEnvGuard h("HOME", home.c_str());
  {
    TEnvGuard d("XDG_DATA_HOME", data.c_str());
    TEnvGuard c("XDG_CONFIG_HOME", config.c_str());
    EXPECT_EQ(ProgramFolder(), dir / "data" / "kelvra");
    EXPECT_EQ(ConfigFolder(), dir / "config" / "kelvra");
    EXPECT_TRUE(fs::is_directory(dir / "data" / "kelvra"));
  }
  // Unset and relative values fall back to the home folder.
  TEnvGuard d("XDG_DATA_HOME", "relative/data");
  TEnvGuard c("XDG_CONFIG_HOME", nullptr);
  // A relative XDG_DATA_HOME is handled like an unset one, so both folders fall back to HOME: data
  // under .local/share and config under .config.
  EXPECT_EQ(ProgramFolder(), dir / "home" / ".local" / "share" / "kelvra");
  EXPECT_EQ(ConfigFolder(), dir / "home" / ".config" / "kelvra");
  EXPECT_EQ(XdgDataHome(), dir / "home" / ".local" / "share");
}

TEST(Folders, ResourcesComeFromTheEnvironmentOrTheSourceTree) {
  {
    TEnvGuard r("KELVRA_RESOURCES", "/opt/kelvra-res");
    EXPECT_EQ(ResourceFolder(), "/opt/kelvra-res");
  }
  TEnvGuard r("KELVRA_RESOURCES", nullptr);
  // The test binary is not installed, so the source tree with its help/ folder is used.
  EXPECT_TRUE(fs::is_directory(ResourceFolder() / "help")) << ResourceFolder();
  // This checks for the source tree root, since folders.h sits there under src/platform.
  EXPECT_TRUE(fs::exists(ResourceFolder() / "src" / "platform" / "folders.h")) << ResourceFolder();
}

TEST(Folders, TempFolderIsPrivateAndRemovedWithItsContents) {
  const fs::path temp = TempFolder();
  EXPECT_EQ(temp.parent_path(), test::TestHome());  // the test main points TMPDIR there
  // A second call returns the same path, so the folder is made once and then reused.
  EXPECT_EQ(TempFolder(), temp);
  struct stat st {};
  ASSERT_EQ(stat(temp.c_str(), &st), 0);
  // Only the permission bits are compared: owner read, write and search, and nothing for group or
  // others.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  fs::create_directories(temp / "sub");
  std::ofstream(temp / "sub" / "f.bmp") << "x";
  // Removal must take the nested sub/f.bmp with it; the next TempFolder call then makes a fresh
  // folder under a different name.
  RemoveTempFolder();
  EXPECT_FALSE(fs::exists(temp));
  const fs::path again = TempFolder();
  EXPECT_NE(again, temp);
  EXPECT_TRUE(fs::is_directory(again));
}

// Runs body in a child that ends with a normal exit(); returns the line the child wrote.
std::string InChild(const std::function<std::string()>& body) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  // In the child (pid 0) the read end is closed and the body's line goes to the write end; the
  // parent reads it back.
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const std::string line = body();
    // _exit(2) skips destructors, and the parent's status check then reports the failed write.
    if (write(fds[1], line.data(), line.size()) < 0) _exit(2);
    close(fds[1]);
    std::exit(0);  // runs static destructors, as a normal end of the program does
  }
  close(fds[1]);
  std::string out;
  char buf[256];
  // Reads until the child's write end is closed, giving 0, or until an error, giving -1, appending
  // each chunk as it arrives.
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // Fails if the child was killed or exited nonzero, including through the _exit(2) path.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return out;
}

TEST(Folders, TempFolderGoesAwayAtExitButOnlyInTheProcessThatMadeIt) {
  const fs::path childTemp = InChild([] {
    const fs::path t = TempFolder();
    std::ofstream(t / "left.tmp") << "x";
    return t.string();
  });
  ASSERT_FALSE(childTemp.empty());
  // The child's folder is gone after its std::exit, so cleanup runs at a normal process end.
  EXPECT_FALSE(fs::exists(childTemp));

  // A child that ends, whether it used a temporary folder of its own or not.
  const fs::path mine = TempFolder();
  InChild([] { return TempFolder().string(); });
  InChild([] { return std::string(); });
  // The parent's folder survives both children's exits, including the child that never made a
  // folder of its own.
  EXPECT_TRUE(fs::is_directory(mine));
}

TEST(Folders, RunTagHasItsFixedShape) {
  const std::string tag = RunTag();
  // The shape is an underscore, a '0' and seven more hex digits (together RunTagRandom's 8
  // characters), then four hex digits of the window id.
  ASSERT_TRUE(std::regex_match(tag, std::regex("_0[0-9A-F]{7}[0-9A-F]{4}"))) << tag;
  EXPECT_EQ(RunTag(), tag);
  EXPECT_EQ(RunTagRandom(), tag.substr(1, 8));
  // The window id is the low 16 bits of the pid. For example, pid 70000 (0x11170) gives 0x1170.
  EXPECT_EQ(RunWindowId(), static_cast<uint32_t>(getpid()) & 0xFFFF);
  EXPECT_EQ(tag.substr(9), IntToHex(RunWindowId(), 4));
  // A temporary file name is the 8-character random part, the window id widened to 8 hex digits,
  // and then the given name.
  EXPECT_EQ(RunTempFileName("vo_process.bmp"), tag.substr(1, 8) + IntToHex(RunWindowId(), 8) + "vo_process.bmp");
}

TEST(Folders, IntToHexPadsButNeverCuts) {
  struct Case { uint64_t value; int digits; const char* text; };
  // 0x12345 with 4 digits keeps all five digits, and 0 with 0 digits still prints "0".
  const Case cases[] = {{0, 8, "00000000"}, {0xABC, 4, "0ABC"},       {0x12345, 4, "12345"},
                        {0, 0, "0"},        {0xFFFFFFFF, 8, "FFFFFFFF"}, {0x0FFFFFFF, 8, "0FFFFFFF"}};
  for (const auto& c : cases) EXPECT_EQ(IntToHex(c.value, c.digits), c.text) << c.value;
}

}  // namespace
}  // namespace kelvra
