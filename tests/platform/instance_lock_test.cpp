/*
 * Tests the named lock files. GlobalAtomFile maps a name to a lock file path, TGlobalAtom tries to
 * hold that lock, and GlobalAtomExists reports whether anyone holds it. The checks cover the
 * escaping of names into file names, holding and releasing within one process, and a lock held by
 * a forked child that stays visible until the child exits without releasing it.
 */
#include "platform/instance_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "support/temp_home.h"
#include "test_util.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

TEST(GlobalAtom, NamesStayInsideTheLockFolder) {
  const fs::path runtime = test::TestHome() / "runtime";
  std::set<fs::path> files;
  for (const char* name : {"VOV running", "VOV_running", "VOV%20running", "../../etc/passwd", "a/b", "", ".", "..",
                           "line\nbreak", "\xC3\xA9"}) {
    // Every name, including path parts, empty, dot and control bytes, must land directly in the
    // runtime folder. The set catches two names sharing a file, such as "VOV running" and
    // "VOV%20running".
    const fs::path file = GlobalAtomFile(name);
    EXPECT_EQ(file.parent_path(), runtime) << name;
    EXPECT_TRUE(files.insert(file).second) << "two names share " << file;
  }
  EXPECT_EQ(GlobalAtomFile(kVovRunningAtom).filename(), "kelvra-atom-VOV%20running.lock");

  test::TEnvGuard noRuntime("XDG_RUNTIME_DIR", nullptr);
  // Without XDG_RUNTIME_DIR the file goes into the test home with the user id in its name. For
  // example, "a/b" with uid 1000 gives kelvra-1000-atom-a%2Fb.lock.
  EXPECT_EQ(GlobalAtomFile("a/b"),
            test::TestHome() / ("kelvra-" + std::to_string(getuid()) + "-atom-a%2Fb.lock"));
}

TEST(GlobalAtom, HeldUntilReleasedInThisProcess) {
  EXPECT_FALSE(GlobalAtomExists("local"));
  {
    TGlobalAtom atom("local");
    ASSERT_TRUE(atom.Held());
    EXPECT_TRUE(GlobalAtomExists("local"));
    EXPECT_FALSE(GlobalAtomExists("other"));
    TGlobalAtom second("local");
    // A second holder is refused even inside the same process.
    EXPECT_FALSE(second.Held());
    second.Release();  // releasing what was never held changes nothing
    EXPECT_TRUE(GlobalAtomExists("local"));
    atom.Release();
    EXPECT_FALSE(GlobalAtomExists("local"));
    // Release also removes the lock file from disk.
    EXPECT_FALSE(fs::exists(GlobalAtomFile("local")));
  }
  TGlobalAtom again("local");
  EXPECT_TRUE(again.Held());
}

TEST(GlobalAtom, AnotherProcessSeesItUntilTheHolderEnds) {
  int ready[2], finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    TGlobalAtom atom(kVovRunningAtom);
    const char ok = atom.Held() ? 'y' : 'n';
    if (write(ready[1], &ok, 1) != 1) _exit(2);
    char c;
    if (read(finish[0], &c, 1) < 0) _exit(2);
    // The process ends with the lock still taken; the parent then checks that the lock goes away
    // with the process.
    _exit(0);  // ends without releasing, as a crash would
  }
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  EXPECT_EQ(ok, 'y');
  EXPECT_TRUE(GlobalAtomExists(kVovRunningAtom));
  // A new attempt in the parent fails while the child holds the lock.
  EXPECT_FALSE(TGlobalAtom(kVovRunningAtom).Held());

  ASSERT_EQ(write(finish[1], "x", 1), 1);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  // Once the child has exited, the lock reads as free with no release call ever made.
  EXPECT_FALSE(GlobalAtomExists(kVovRunningAtom));
  TGlobalAtom mine(kVovRunningAtom);
  EXPECT_TRUE(mine.Held());
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

}  // namespace
}  // namespace kelvra
