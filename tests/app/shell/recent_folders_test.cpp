/*
 * Tests how a link to a visited folder is named and how such links are placed in the program's
 * "recent" folder under the home named by KELVRA_HOME. The name tests feed folder strings to
 * RecentLinkName and compare the result with a name or with nullopt. The fixture gives each case
 * its own directory and sets KELVRA_HOME to dir_/home, so AddToAppRecent writes only there. Each
 * link test checks the returned TRecentResult and then the links found on disk.
 */
#include "app/shell/recent_folders.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/folders.h"
#include "platform/test_util.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// The cases pin the naming rules: the last component, then " in " and its parent. Colons become
// spaces, trailing slashes are ignored, and the root is called "Root".
TEST(RecentLinkName, NamesFolderAndParent) {
  // own24 plus " in " plus parent100 is 24 + 4 + 100 = 128 characters, the longest name that still
  // carries its parent; parent101 makes 129, so the folder's own name stands alone.
  const std::string own24(24, 'o'), parent100(100, 'p'), parent101(101, 'p');
  std::string accented62;
  for (int i = 0; i < 62; ++i) accented62 += "\xC3\xA9";  // 62 characters in 124 bytes
  const struct {
    std::string folder;
    std::string name;
  } cases[] = {
      {"/", "Root"},
      {"//", "Root"},
      {"/home", "home in Root"},
      {"/home/user/Photos", "Photos in user"},
      {"/home/user/Photos/", "Photos in user"},
      {"/home/user/Photos///", "Photos in user"},
      {"/mnt/c:d/2024:05", "2024 05 in c d"},
      {"/x/" + parent100 + "/" + own24, own24 + " in " + parent100},  // exactly 128
      {"/x/" + parent101 + "/" + own24, own24},                        // 129: the folder alone
      {"/x/" + accented62 + "/" + accented62, accented62 + " in " + accented62},  // counted in characters
      {"/a/.", ". in a"},
  };
  // Streaming the folder into the failure message shows which case failed.
  for (const auto& c : cases) EXPECT_EQ(RecentLinkName(c.folder), c.name) << c.folder;
}

TEST(RecentLinkName, RefusesNamesThatLeaveTheRecentFolder) {
  // With a 130-character parent, 1 + 4 + 130 is over 128, so the name would be "." or ".." alone,
  // and those would point at the recent folder itself or at its parent.
  const std::string parent130(130, 'p');
  for (const std::string& folder : {"/x/" + parent130 + "/..", "/x/" + parent130 + "/.", std::string("relative/dir"),
                                   std::string("")})
    EXPECT_EQ(RecentLinkName(folder), std::nullopt) << folder;
}

class AddToAppRecentTest : public ::testing::Test {
 protected:
  // dir_ is named after the running test, so no two cases share a tree. home_ is built after dir_
  // because members initialize in declaration order and dir_ is declared first.
  AddToAppRecentTest()
      : dir_(test::MakeTestDir(::testing::UnitTest::GetInstance()->current_test_info()->name())),
        home_("KELVRA_HOME", (dir_ / "home").c_str()) {}

  // Creates the folder and any missing parents, then returns its full path.
  fs::path MakeFolder(const fs::path& relative) {
    fs::create_directories(dir_ / relative);
    return dir_ / relative;
  }
  // Where links are expected: the recent folder under the home that home_ sets.
  fs::path Recent() const { return dir_ / "home" / "recent"; }

  fs::path dir_;
  test::TEnvGuard home_;
};

TEST_F(AddToAppRecentTest, NothingWhileASlideshowRunsOrLoggingIsOff) {
  const fs::path photos = MakeFolder("a/Photos");
  // Either flag blocks the link on its own: a running slideshow, or logging of visited folders
  // turned off.
  EXPECT_EQ(AddToAppRecent(photos, {.SlideshowRunning = true, .LogVisitedFolders = true}), TRecentResult::Skipped);
  EXPECT_EQ(AddToAppRecent(photos, {.SlideshowRunning = false, .LogVisitedFolders = false}), TRecentResult::Skipped);
  EXPECT_FALSE(fs::exists(Recent()));
}

TEST_F(AddToAppRecentTest, MakesALinkToTheFolder) {
  const fs::path photos = MakeFolder("a/Photos");
  std::ofstream(photos / "pic.jpg") << "x";
  // The trailing slash does not change the name, and the default options allow the link.
  EXPECT_EQ(AddToAppRecent(photos.string() + "/", {}), TRecentResult::Made);
  const fs::path link = Recent() / "Photos in a";
  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), photos);
  // Reading through the link reaches the folder's file, so the link points at the folder itself.
  EXPECT_TRUE(fs::exists(link / "pic.jpg"));
  // Exactly one entry, so nothing besides the link was created.
  EXPECT_EQ(std::distance(fs::directory_iterator(Recent()), fs::directory_iterator()), 1);
}

TEST_F(AddToAppRecentTest, AnExistingNameStays) {
  const fs::path first = MakeFolder("one/a/Photos");
  const fs::path second = MakeFolder("two/a/Photos");
  ASSERT_EQ(AddToAppRecent(first, {}), TRecentResult::Made);
  // A second folder with the same name gets Exists and does not replace the first link.
  EXPECT_EQ(AddToAppRecent(second, {}), TRecentResult::Exists);
  EXPECT_EQ(fs::read_symlink(Recent() / "Photos in a"), first);

  // A link whose folder is gone still holds its name.
  fs::remove_all(first);
  // The check is made on the name alone, so a dangling link still blocks the name.
  EXPECT_EQ(AddToAppRecent(second, {}), TRecentResult::Exists);
  EXPECT_EQ(fs::read_symlink(Recent() / "Photos in a"), first);
  EXPECT_EQ(std::distance(fs::directory_iterator(Recent()), fs::directory_iterator()), 1);
}

TEST_F(AddToAppRecentTest, RelativeFoldersAndDotsResolveToTheRealFolder) {
  const fs::path photos = MakeFolder("b/Photos");
  MakeFolder("b/other");
  const fs::path cwd = fs::current_path();
  // The relative path resolves against the working directory. That directory is restored before
  // any assertion, so a failing check cannot leave it changed.
  fs::current_path(dir_);
  const TRecentResult r = AddToAppRecent("b/other/../Photos/.", {});
  fs::current_path(cwd);
  EXPECT_EQ(r, TRecentResult::Made);
  // The link holds the resolved absolute path, not the "..", "." form that was passed in.
  EXPECT_EQ(fs::read_symlink(Recent() / "Photos in b"), photos);
}

TEST_F(AddToAppRecentTest, FailsWhenTheRecentFolderCannotBeMade) {
  // A regular file at the home path means no recent folder can be created beneath it.
  std::ofstream(dir_ / "home") << "a file where the program folder should be";
  EXPECT_EQ(AddToAppRecent(MakeFolder("c/Photos"), {}), TRecentResult::Failed);
}

}  // namespace
}  // namespace kelvra
