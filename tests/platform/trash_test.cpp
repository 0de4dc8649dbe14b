/*
 * Tests moving items into a freedesktop-style trash, and the move and copy helpers. TrashTest
 * gives each test its own folder with a TFreedesktopTrash rooted at its Trash subfolder.
 * MoveToTrash puts the item under files/ and writes a matching .trashinfo under info/ holding the
 * percent-encoded absolute path and the deletion time. A taken name gets a number, and a refused
 * or failed move leaves the item in place. The FileMove tests check that MovePath, CopyThenRemove
 * and CopyFileNoReplace never replace a destination, and that they leave neither a partial copy
 * nor a temporary file.
 */
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "platform/atomic_file.h"
#include "platform/file_move.h"
#include "platform/run_program.h"
#include "support/temp_home.h"
#include "test_util.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

using test::ReadText;
using test::WriteText;

class TrashTest : public testing::Test {
 protected:
  void SetUp() override {
    // Naming the folder after the running test keeps the fixtures' files apart.
    root_ = test::MakeTestDir(testing::UnitTest::GetInstance()->current_test_info()->name());
    trash_ = std::make_unique<TFreedesktopTrash>(root_ / "Trash");
  }
  bool Trash(const fs::path& item) {
    // Cleared before each call, so error_ holds only the latest failure message.
    error_.clear();
    return trash_->MoveToTrash(item, error_);
  }
  fs::path Files() const { return root_ / "Trash" / "files"; }
  // The info file is the trashed name plus .trashinfo; for example, photo.2.jpg gets
  // photo.2.jpg.trashinfo.
  fs::path Info(const std::string& name) const { return root_ / "Trash" / "info" / (name + ".trashinfo"); }

  fs::path root_;
  std::unique_ptr<TFreedesktopTrash> trash_;
  std::string error_;
};

TEST_F(TrashTest, FileGoesToFilesWithItsInfo) {
  fs::create_directories(root_ / "my pics");
  const fs::path file = root_ / "my pics" / "Ünder 100%.jpg";
  WriteText(file, "jpeg bytes");
  ASSERT_TRUE(Trash(file)) << error_;
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ReadText(Files() / "Ünder 100%.jpg"), "jpeg bytes");
  const std::string info = ReadText(Info("Ünder 100%.jpg"));
  // canonical resolves root_, so the expected path matches the absolute path the trash records.
  const std::string path = TrashInfoPath((fs::canonical(root_) / "my pics" / "Ünder 100%.jpg").string());
  // A space becomes %20, % becomes %25, and each non-ASCII byte is encoded on its own.
  EXPECT_TRUE(path.ends_with("/my%20pics/%C3%9Cnder%20100%25.jpg")) << path;
  // The whole file must match: the header, the Path line and a DeletionDate of the form
  // YYYY-MM-DDTHH:MM:SS, each ending in a newline.
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + path +
                                                "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST_F(TrashTest, FolderGoesWithItsContents) {
  fs::create_directories(root_ / "album" / "sub");
  WriteText(root_ / "album" / "sub" / "a.png", "png");
  // A trailing separator names the same folder.
  ASSERT_TRUE(Trash(root_ / "album" / "")) << error_;
  EXPECT_FALSE(fs::exists(root_ / "album"));
  EXPECT_EQ(ReadText(Files() / "album" / "sub" / "a.png"), "png");
  EXPECT_TRUE(fs::exists(Info("album")));
}

TEST_F(TrashTest, TakenNamesGetANumber) {
  struct Case { fs::path item; bool folder; const char* trashedAs; };
  // The number goes before the last extension (photo.2.jpg) or after a name with none (README.2,
  // album.2). A leading dot is not an extension, so .hidden becomes .hidden.2.
  const Case cases[] = {
      {"d1/photo.jpg", false, "photo.jpg"},   {"d2/photo.jpg", false, "photo.2.jpg"},
      {"d3/photo.jpg", false, "photo.3.jpg"}, {"d1/album", true, "album"},
      {"d2/album", true, "album.2"},          {"d1/README", false, "README"},
      {"d2/README", false, "README.2"},       {"d1/.hidden", false, ".hidden"},
      {"d2/.hidden", false, ".hidden.2"},     {"d1/orphan.txt", false, "orphan.2.txt"},
  };
  // A file left in files/ without an info file still holds its name.
  fs::create_directories(Files());
  // orphan.txt sits in files/ with no info file, so d1/orphan.txt must be trashed as orphan.2.txt.
  WriteText(Files() / "orphan.txt", "old");
  for (const auto& c : cases) {
    const fs::path item = root_ / c.item;
    fs::create_directories(c.folder ? item : item.parent_path());
    if (!c.folder) WriteText(item, c.item.string());
    ASSERT_TRUE(Trash(item)) << c.item << ": " << error_;
    EXPECT_TRUE(fs::exists(Files() / c.trashedAs)) << c.item;
    // TrashInfoPath of the relative c.item is searched as a substring, since the stored path is
    // absolute.
    EXPECT_NE(ReadText(Info(c.trashedAs)).find(TrashInfoPath(c.item.string())), std::string::npos) << c.item;
    if (!c.folder) {
      EXPECT_EQ(ReadText(Files() / c.trashedAs), c.item.string());
    }
  }
  EXPECT_EQ(ReadText(Files() / "orphan.txt"), "old");
}

TEST_F(TrashTest, LinkIsTrashedNotItsTarget) {
  WriteText(root_ / "target.jpg", "t");
  fs::create_symlink(root_ / "target.jpg", root_ / "link.jpg");
  ASSERT_TRUE(Trash(root_ / "link.jpg")) << error_;
  // The link itself lands in files/ and its target keeps its content.
  EXPECT_TRUE(fs::is_symlink(Files() / "link.jpg"));
  EXPECT_EQ(ReadText(root_ / "target.jpg"), "t");
}

TEST_F(TrashTest, RelativePathIsStoredAbsolute) {
  WriteText(root_ / "rel.jpg", "r");
  const fs::path old = fs::current_path();
  // The working directory is process-wide, so it is restored before the assertion that could end
  // the test.
  fs::current_path(root_);
  const bool ok = Trash("rel.jpg");
  fs::current_path(old);
  ASSERT_TRUE(ok) << error_;
  EXPECT_NE(ReadText(Info("rel.jpg")).find("Path=" + TrashInfoPath(fs::canonical(root_).string()) + "/rel.jpg\n"),
            std::string::npos);
}

TEST_F(TrashTest, FailuresLeaveEverythingInPlace) {
  EXPECT_FALSE(Trash(root_ / "missing.jpg"));
  // The error message quotes the full path of the missing item.
  EXPECT_EQ(error_, "\"" + (root_ / "missing.jpg").string() + "\" does not exist.");
  // The trash itself, and a folder holding it, cannot go into the trash.
  fs::create_directories(Files());
  // Trashing the trash, or root_ that holds it, is refused. files/ survives, and no info/ folder
  // is made along the way.
  EXPECT_FALSE(Trash(root_ / "Trash"));
  EXPECT_FALSE(Trash(root_));
  EXPECT_TRUE(fs::is_directory(Files()));
  EXPECT_FALSE(fs::exists(root_ / "Trash" / "info"));
  // A trash folder that cannot be made.
  WriteText(root_ / "blocked", "file");
  WriteText(root_ / "item.jpg", "i");
  // The trash's parent is a regular file, so the trash folder cannot be created and the item must
  // stay.
  TFreedesktopTrash blocked(root_ / "blocked" / "Trash");
  std::string error;
  EXPECT_FALSE(blocked.MoveToTrash(root_ / "item.jpg", error));
  EXPECT_FALSE(error.empty());
  EXPECT_TRUE(fs::exists(root_ / "item.jpg"));
}

TEST(Trash, DefaultIsTheHomeTrash) {
  // The default trash is Trash under the data folder, which here is the test home's data.
  EXPECT_EQ(TFreedesktopTrash().TrashDir(), test::TestHome() / "data" / "Trash");
}

TEST(Trash, InfoPathEncoding) {
  struct Case { const char* in; const char* out; };
  const Case cases[] = {{"/a/b.jpg", "/a/b.jpg"},
                        {"/a b/c%d", "/a%20b/c%25d"},
                        {"/x/\xC3\xA9\n#?", "/x/%C3%A9%0A%23%3F"},
                        {"/A-Z_0.9~", "/A-Z_0.9~"}};
  // Letters, digits, '-', '_', '.', '~' and '/' pass through unchanged; any other byte becomes %
  // and two uppercase hex digits, so a newline gives %0A.
  for (const auto& c : cases) EXPECT_EQ(TrashInfoPath(c.in), c.out) << c.in;
}

TEST(FileMove, NeverReplacesTheDestination) {
  const fs::path dir = test::MakeTestDir("move_noreplace");
  WriteText(dir / "a", "A");
  WriteText(dir / "b", "B");
  fs::create_directories(dir / "folder");
  std::string error;
  // Moving onto an existing file fails with a message naming the destination, and an existing
  // folder is refused too.
  EXPECT_FALSE(MovePath(dir / "a", dir / "b", error));
  EXPECT_EQ(error, "\"" + (dir / "b").string() + "\" already exists.");
  EXPECT_FALSE(MovePath(dir / "a", dir / "folder", error));
  EXPECT_FALSE(CopyThenRemove(dir / "a", dir / "b", error));
  EXPECT_EQ(ReadText(dir / "a"), "A");
  EXPECT_EQ(ReadText(dir / "b"), "B");
  // A free name succeeds, and the source is gone afterwards.
  EXPECT_TRUE(MovePath(dir / "a", dir / "c", error)) << error;
  EXPECT_EQ(ReadText(dir / "c"), "A");
  EXPECT_FALSE(fs::exists(dir / "a"));
}

// The copy used between file systems, run directly since tests have only one.
TEST(FileMove, CopyThenRemoveMovesAWholeTree) {
  const fs::path dir = test::MakeTestDir("move_copy");
  fs::create_directories(dir / "src" / "deep" / "er");
  // The bytes 0 and 0xFF check that the content is copied as binary.
  WriteText(dir / "src" / "deep" / "er" / "f.bin", std::string("\0\xFF", 2));
  fs::create_symlink("deep/er/f.bin", dir / "src" / "link");
  std::string error;
  ASSERT_TRUE(CopyThenRemove(dir / "src", dir / "dst", error)) << error;
  EXPECT_FALSE(fs::exists(dir / "src"));
  EXPECT_EQ(ReadText(dir / "dst" / "deep" / "er" / "f.bin"), std::string("\0\xFF", 2));
  // The symlink is copied as a link with its relative target text, not followed.
  EXPECT_EQ(fs::read_symlink(dir / "dst" / "link"), "deep/er/f.bin");

  // A copy that fails part-way leaves the source and no half copy.
  fs::create_directories(dir / "src2");
  WriteText(dir / "src2" / "ok", "1");
  fs::create_symlink("x", dir / "src2" / "dangling");
  // The dangling link and the FIFO give the copy entries it may fail on. The expected result is an
  // intact source and no dst2 at all.
  mkfifo((dir / "src2" / "pipe").c_str(), 0600);
  EXPECT_FALSE(CopyThenRemove(dir / "src2", dir / "dst2", error));
  EXPECT_TRUE(fs::exists(dir / "src2" / "ok"));
  EXPECT_FALSE(fs::exists(dir / "dst2"));
}

TEST(FileMove, CopyNeverReplacesAndLeavesNoHalfFile) {
  const fs::path dir = test::MakeTestDir("copy_noreplace");
  WriteText(dir / "a.jpg", std::string("A\0B", 3));
  WriteText(dir / "b.jpg", "B");
  fs::create_directories(dir / "to");
  std::string error;
  EXPECT_FALSE(CopyFileNoReplace(dir / "a.jpg", dir / "b.jpg", error));
  EXPECT_EQ(error, "\"" + (dir / "b.jpg").string() + "\" already exists.");
  EXPECT_EQ(ReadText(dir / "b.jpg"), "B");
  // A missing source and a missing destination folder fail as well.
  EXPECT_FALSE(CopyFileNoReplace(dir / "missing.jpg", dir / "to" / "m.jpg", error));
  EXPECT_FALSE(CopyFileNoReplace(dir / "a.jpg", dir / "none" / "a.jpg", error));
  ASSERT_TRUE(CopyFileNoReplace(dir / "a.jpg", dir / "to" / "a.jpg", error)) << error;
  // The embedded zero byte survives, and the source stays unchanged.
  EXPECT_EQ(ReadText(dir / "to" / "a.jpg"), std::string("A\0B", 3));
  EXPECT_EQ(ReadText(dir / "a.jpg"), std::string("A\0B", 3));
  // Only the copy is left in the folder: no temporary file from any of the attempts.
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir / "to")) names.push_back(e.path().filename().string());
  // Only a.jpg is in to/, so none of the failed attempts left a temporary file.
  EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
}

// A move whose original cannot be removed leaves the original and no copy. The folder is
// made immutable for that, which needs chattr on a file system that keeps the flag.
TEST(FileMove, AMoveThatCannotRemoveTheOriginalTakesItsCopyBack) {
  const fs::path dir = test::MakeTestDir("move_stuck");
  fs::create_directories(dir / "held");
  WriteText(dir / "held" / "a.jpg", "A");
  // chattr +i needs privilege and a file system that keeps the flag; without them the test is
  // skipped.
  if (RunProgram({"chattr", "+i", (dir / "held").string()}) != 0) GTEST_SKIP() << "no immutable folders here";
  struct Release {
    fs::path folder;
    // The destructor clears the flag even when an expectation fails, so the folder can be removed
    // afterwards.
    ~Release() { RunProgram({"chattr", "-i", folder.string()}); }
  } release{dir / "held"};
  std::string error;
  // The copy to b.jpg succeeds, but the original cannot be removed from the immutable folder, so
  // the expected result has b.jpg gone again.
  EXPECT_FALSE(CopyThenRemove(dir / "held" / "a.jpg", dir / "b.jpg", error));
  // rfind with position 0 equal to 0 checks that the error starts with this text.
  EXPECT_EQ(error.rfind("Cannot remove \"" + (dir / "held" / "a.jpg").string() + "\"", 0), 0u) << error;
  EXPECT_EQ(ReadText(dir / "held" / "a.jpg"), "A");
  EXPECT_FALSE(fs::exists(dir / "b.jpg"));
}

}  // namespace
}  // namespace kelvra
