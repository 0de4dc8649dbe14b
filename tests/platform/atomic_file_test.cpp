/*
 * Checks that whole-file writes through TAtomicFile and WriteFileAtomically never show a
 * half-written target. The tests cover content that appears only at Commit with the old permission
 * bits kept, a child process killed in mid-write, a write cut short by a file size limit, an
 * object dropped without a commit, and a target in a missing folder. After each one the folder
 * listing must hold only the target, which proves no temporary file was left behind.
 */
#include "platform/atomic_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "platform/test_util.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Lists the entry names in a folder; the tests compare this set with just the target's name.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// Probes whether the folder's file system accepts an unnamed file opened with O_TMPFILE; the
// killed-writer test is skipped when this returns false.
bool FolderTakesUnnamedFiles(const fs::path& dir) {
  const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

TEST(AtomicFile, ANewFileAppearsWholeAndAReplacedOneKeepsItsPermissions) {
  const fs::path dir = test::MakeTestDir("atomic");
  const fs::path target = dir / "notes.txt";
  WriteFileAtomically(target, std::string_view("first"));
  EXPECT_EQ(test::ReadText(target), "first");
  ::chmod(target.c_str(), 0640);
  {
    TAtomicFile file(target);
    file.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("sec"), 3));
    // Two writes build up the new content "second" before anything is committed.
    file.Write(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>("ond"), 3));
    EXPECT_EQ(test::ReadText(target), "first");  // nothing shows before the commit
    file.Commit();
  }
  EXPECT_EQ(test::ReadText(target), "second");
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
  // bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Names(dir), std::set<std::string>{"notes.txt"});
}

// A process killed while writing leaves the old file and nothing else.
TEST(AtomicFile, AKilledWriterLeavesNoStrayFile) {
  const fs::path dir = test::MakeTestDir("atomic-killed");
  if (!FolderTakesUnnamedFiles(dir)) GTEST_SKIP() << "the test folder's file system refuses unnamed files";
  const fs::path target = dir / "photo.jpg";
  WriteFileAtomically(target, std::string_view("old contents"));
  // The child writes part of a new file and then dies at once; the parent then inspects the
  // folder.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TAtomicFile file(target);
    const std::vector<uint8_t> half(100000, 0x5A);
    file.Write(half);
    // SIGKILL cannot be caught, so no destructor or cleanup runs in the child.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Confirms that the child ended by a signal and not by returning, so the write really was
  // interrupted.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(test::ReadText(target), "old contents");
  EXPECT_EQ(Names(dir), std::set<std::string>{"photo.jpg"});
}

// Writes that fail half-way or never start: the target is as it was, the folder clean,
// and the message names the file.
TEST(AtomicFile, AFailedWriteLeavesTheTargetAndTheFolderAsTheyWere) {
  const fs::path dir = test::MakeTestDir("atomic-fail");
  const fs::path target = dir / "keep.bin";
  WriteFileAtomically(target, std::string_view("old contents"));
  const std::vector<uint8_t> big(200000, 0x11);
  // With SIGXFSZ ignored, going past the size limit makes the write fail with an error instead of
  // killing the test process.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit small = old;
  // A 65536-byte limit is below the 200000 bytes written, so the write fails part way through.
  small.rlim_cur = 65536;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  try {
    WriteFileAtomically(target, big);
    ADD_FAILURE() << "the write went through";
  } catch (const EFileWriteError& e) {
    // The error message must contain the target's path.
    EXPECT_NE(std::string(e.what()).find(target.string()), std::string::npos) << e.what();
  }
  // Restores the old limit so the later writes in this test are not cut short.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(test::ReadText(target), "old contents");
  EXPECT_EQ(Names(dir), std::set<std::string>{"keep.bin"});

  // Discarded without a commit: the same.
  { TAtomicFile(target).Write(big); }
  EXPECT_EQ(test::ReadText(target), "old contents");
  EXPECT_EQ(Names(dir), std::set<std::string>{"keep.bin"});

  // The parent folder does not exist, so the write must throw instead of creating anything.
  EXPECT_THROW(WriteFileAtomically(dir / "missing" / "x.bin", big), EFileWriteError);
}

}  // namespace
}  // namespace kelvra
