/*
 * Pins down the viewer's bookmark list and the picture-list file it is kept in. The tests set
 * TBookmarks' public BookmarkList and BookmarkIndex directly. They then drive the list through
 * UpdateHistory, stepping, removal, sorting and moving, and check both fields after each call.
 * WritePictureList and ReadPictureList are checked as a pair in a temporary directory: writing
 * ends every line with CR LF, and reading accepts any line end.
 */
#include "viewer/bookmarks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/atomic_file.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using List = std::vector<std::string>;

// At index 0, each open goes to the front, so three opens give c, b, a. After StepNext the index
// is 1, so d lands at 2 and becomes current.
TEST(Bookmarks, OpeningAddsInFrontAtIndexZeroElseAfterTheCurrentEntry) {
  TBookmarks b;
  for (const char* f : {"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}) b.UpdateHistory(f);
  EXPECT_EQ(b.BookmarkList, (List{"/p/c.jpg", "/p/b.jpg", "/p/a.jpg"}));
  EXPECT_EQ(b.BookmarkIndex, 0);

  ASSERT_TRUE(b.StepNext());
  EXPECT_EQ(b.Current(), "/p/b.jpg");
  b.UpdateHistory("/p/d.jpg");
  EXPECT_EQ(b.BookmarkList, (List{"/p/c.jpg", "/p/b.jpg", "/p/d.jpg", "/p/a.jpg"}));
  EXPECT_EQ(b.BookmarkIndex, 2);

  // The current file again adds nothing; another case is another file here.
  b.UpdateHistory("/p/d.jpg");
  EXPECT_EQ(b.Count(), 4);
  b.UpdateHistory("/p/D.jpg");
  EXPECT_EQ(b.Count(), 5);
  EXPECT_EQ(b.Current(), "/p/D.jpg");
}

// With three entries, next from 2 wraps to 0 and previous from 0 wraps to 2. With one entry or
// none, both calls return false and leave the index alone.
TEST(Bookmarks, NavigationWrapsAndNeedsTwoEntries) {
  struct Case {
    int count, index;
    bool next;
    bool moved;
    int expected;
  } cases[] = {
      {3, 2, true, true, 0},  {3, 0, false, true, 2}, {3, 1, true, true, 2},
      {1, 0, true, false, 0}, {1, 0, false, false, 0}, {0, 0, true, false, 0},
  };
  for (const Case& c : cases) {
    TBookmarks b;
    for (int i = 0; i < c.count; ++i) b.BookmarkList.push_back("f" + std::to_string(i));
    b.BookmarkIndex = c.index;
    EXPECT_EQ(c.next ? b.StepNext() : b.StepPrevious(), c.moved) << c.count << " " << c.index;
    EXPECT_EQ(b.BookmarkIndex, c.expected) << c.count << " " << c.index;
  }
  // GoFirst and GoLast return false on an empty list; GoLast on three entries lands on 2.
  TBookmarks b;
  EXPECT_FALSE(b.GoFirst());
  EXPECT_FALSE(b.GoLast());
  b.BookmarkList = {"a", "b", "c"};
  EXPECT_TRUE(b.GoLast());
  EXPECT_EQ(b.BookmarkIndex, 2);
}

// RemoveCurrent returns the entry that is now current. Removing c at index 2 leaves a, b with
// index 1 on b. Removing a at index 0 shows b, which slid into its place.
TEST(Bookmarks, RemovingTheCurrentEntryShowsTheOneThatTakesItsPlace) {
  TBookmarks b;
  b.BookmarkList = {"a", "b", "c"};
  b.BookmarkIndex = 2;
  EXPECT_EQ(b.RemoveCurrent(), "b");
  EXPECT_EQ(b.BookmarkIndex, 1);
  b.BookmarkIndex = 0;
  EXPECT_EQ(b.RemoveCurrent(), "b");
  EXPECT_EQ(b.BookmarkIndex, 0);
  EXPECT_EQ(b.RemoveCurrent(), std::nullopt);
  EXPECT_EQ(b.Count(), 0);
  // With nothing left, the count text falls back to two dots.
  EXPECT_EQ(b.CountText(), "..");
  EXPECT_EQ(b.RemoveCurrent(), std::nullopt);  // empty: nothing to remove
}

// The exists callback stands in for the file system. Every case starts at index 1, and Sort resets
// it to 0.
TEST(Bookmarks, SortOrdersWithoutCaseDropsExactDuplicatesAndMissingFiles) {
  const std::set<std::string> existing = {"a", "b", "c", "d", "a.jpg", "B.jpg", "b.jpg"};
  auto exists = [&](const std::string& p) { return existing.count(p) > 0; };
  struct Case {
    List before;
    bool descending;
    List after;
  } cases[] = {
      {{"c", "a", "b", "d"}, true, {"d", "c", "b", "a"}},
      {{"c", "a", "b", "d"}, false, {"a", "b", "c", "d"}},
      // Paths differing only in case are different files; exact repeats go.
      {{"B.jpg", "a.jpg", "b.jpg", "a.jpg"}, false, {"a.jpg", "B.jpg", "b.jpg"}},
      {{"gone", "a", "also-gone", "b"}, false, {"a", "b"}},
      // One entry left: not tested for existence.
      {{"gone", "gone"}, false, {"gone"}},
  };
  for (const Case& c : cases) {
    TBookmarks b;
    b.BookmarkList = c.before;
    b.BookmarkIndex = 1;
    b.Sort(c.descending, exists);
    EXPECT_EQ(b.BookmarkList, c.after);
    EXPECT_EQ(b.BookmarkIndex, 0);
  }
}

// At the last entry, MoveDown swaps it with the first, so a, b, c at index 2 becomes c, b, a at
// index 0. Elsewhere it swaps with the next entry and the index follows it.
TEST(Bookmarks, MoveUpAndDown) {
  TBookmarks b;
  b.BookmarkList = {"a", "b", "c"};
  b.BookmarkIndex = 2;
  ASSERT_TRUE(b.MoveDown());  // the last becomes the first
  EXPECT_EQ(b.BookmarkList, (List{"c", "b", "a"}));
  EXPECT_EQ(b.BookmarkIndex, 0);
  EXPECT_FALSE(b.MoveUp());  // already first
  ASSERT_TRUE(b.MoveDown());
  EXPECT_EQ(b.BookmarkList, (List{"b", "c", "a"}));
  EXPECT_EQ(b.BookmarkIndex, 1);
  ASSERT_TRUE(b.MoveUp());
  EXPECT_EQ(b.BookmarkList, (List{"c", "b", "a"}));
  EXPECT_EQ(b.BookmarkIndex, 0);
  TBookmarks one;
  one.BookmarkList = {"a"};
  EXPECT_FALSE(one.MoveDown());
}

// The index is zero-based, so index 2 of 5 reads as the third.
TEST(Bookmarks, CountText) {
  EXPECT_EQ(BookmarkCountText(0, 0), "..");
  EXPECT_EQ(BookmarkCountText(1, 0), "1 bookmark");
  EXPECT_EQ(BookmarkCountText(5, 2), "3 of 5");
}

// Empty entries survive the round trip, and the last line gets its CR LF too.
TEST(PictureList, WritesCrLfAfterEveryLine) {
  const auto dir = test::MakeTestDir("vop-write");
  WritePictureList(dir / "list.vop", {"/home/u/A.jpg", "", "/home/u/b c.png"});
  const std::vector<uint8_t> bytes = ReadWholeFile(dir / "list.vop");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "/home/u/A.jpg\r\n\r\n/home/u/b c.png\r\n");
  EXPECT_EQ(ReadPictureList(dir / "list.vop"), (List{"/home/u/A.jpg", "", "/home/u/b c.png"}));
}

// A final line end makes no empty entry, and an empty file gives an empty list.
TEST(PictureList, ReadsAnyLineEndAndOldCodePage) {
  const auto dir = test::MakeTestDir("vop-read");
  struct Case {
    std::string bytes;
    List entries;
  } cases[] = {
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\nb", {"a", "b"}},
      {"a\n\nb\r\n", {"a", "", "b"}},
      {"", {}},
      {"caf\xE9.jpg\r\n", {"caf\xC3\xA9.jpg"}},  // Windows-1252
      {"caf\xC3\xA9.jpg\r\n", {"caf\xC3\xA9.jpg"}},  // UTF-8 as it stands
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "l.vop", std::ios::binary) << c.bytes;
    EXPECT_EQ(ReadPictureList(dir / "l.vop"), c.entries) << c.bytes;
  }
  // A missing file throws rather than giving an empty list.
  EXPECT_THROW(ReadPictureList(dir / "missing.vop"), std::runtime_error);
}

}  // namespace
}  // namespace kelvra
