/*
 * Tests TFolderHistory and the explorer's open planning. TFolderHistory keeps visited folders with
 * a current position: Visit appends, Step moves back or forward with wrap-around while dropping
 * folders that fail an existence check, and Save/Load store the entries as CRLF lines. PlanOpen
 * turns selected positions of a listing built by BuildListing into a TOpenPlan of folder,
 * pictures, bookmarks and desktop openings. The last test checks the thumbnail size steps and
 * TileWindows.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "explorer/explorer_open.h"
#include "explorer/folder_history.h"
#include "support/temp_home.h"

namespace kelvra {
namespace {

using V = std::vector<std::string>;

// Builds a history by calling Visit for each folder in turn, so each case starts from what Visit
// keeps, not from the raw list.
TFolderHistory Visited(const V& folders) {
  TFolderHistory h;
  for (const std::string& f : folders) h.Visit(f);
  return h;
}

TEST(FolderHistory, RepeatsAndLimit) {
  // Visit skips only a folder equal to the last entry: /a/ /a/ /b/ /a/ /a/ keeps three entries,
  // and the position lands on the last of them, index 2.
  TFolderHistory h = Visited({"/a/", "/a/", "/b/", "/a/", "/a/"});
  EXPECT_EQ(h.Entries(), (V{"/a/", "/b/", "/a/"}));
  EXPECT_EQ(h.Position(), 2u);

  TFolderHistory full;
  // 256 visits fill the history, so the 257th drops the oldest entry, /f0/, and the size stays
  // 256.
  for (int i = 0; i < 256; ++i) full.Visit("/f" + std::to_string(i) + "/");
  full.Visit("/new/");
  ASSERT_EQ(full.Entries().size(), 256u);
  EXPECT_EQ(full.Entries().front(), "/f1/");
  EXPECT_EQ(full.Entries().back(), "/new/");
}

TEST(FolderHistory, BackAndNextWrapAndSkipGoneFolders) {
  struct Case {
    const char* name;
    V visited;
    std::set<std::string> gone;
    bool forward;
    std::string current;
    std::optional<std::string> expected;
    V left;
  } cases[] = {
      {"back one", {"/a/", "/b/", "/c/"}, {}, false, "/c/", "/b/", {"/a/", "/b/", "/c/"}},
      {"next wraps to the first", {"/a/", "/b/", "/c/"}, {}, true, "/c/", "/a/", {"/a/", "/b/", "/c/"}},
      {"back over gone folders", {"/a/", "/b/", "/c/", "/d/"}, {"/c/", "/b/"}, false, "/d/", "/a/", {"/a/", "/d/"}},
      {"next over a gone first entry", {"/a/", "/b/", "/c/"}, {"/a/"}, true, "/c/", "/b/", {"/b/", "/c/"}},
      {"the current folder is dropped", {"/x/", "/a/", "/x/"}, {}, true, "/x/", "/a/", {"/a/", "/x/"}},
      {"all gone stops", {"/a/", "/b/", "/c/"}, {"/a/", "/b/"}, false, "/c/", std::nullopt, {"/c/"}},
      {"one entry does nothing", {"/a/"}, {"/a/"}, true, "/a/", std::nullopt, {"/a/"}},
      {"gone entries and the current one", {"/c/", "/a/", "/c/"}, {"/a/"}, true, "/c/", std::nullopt, {"/c/"}},
  };
  // Step drops the entries it passes that fail exists, and entries equal to current; it returns
  // the folder it lands on, or nullopt when none is left. For example, going back from /d/ with
  // /c/ and /b/ gone returns /a/ and leaves /a/ /d/.
  for (Case& c : cases) {
    TFolderHistory h = Visited(c.visited);
    const auto exists = [&](const std::string& f) { return c.gone.count(f) == 0; };
    EXPECT_EQ(h.Step(c.forward, c.current, exists), c.expected) << c.name;
    EXPECT_EQ(h.Entries(), c.left) << c.name;
  }
}

TEST(FolderHistory, BackFromTheFirstEntryWrapsToTheLast) {
  TFolderHistory h = Visited({"/a/", "/b/", "/c/"});
  // From position 0 a backward step wraps to the last entry, and Position follows to 2.
  h.SetPosition(0);
  EXPECT_EQ(h.Step(false, "/a/", [](const std::string&) { return true; }), "/c/");
  EXPECT_EQ(h.Position(), 2u);
}

TEST(FolderHistory, SaveAndLoad) {
  const auto dir = test::MakeTestDir("history");
  const TFolderHistory h = Visited({"/home/Ann/Pictures/", "/media/usb/"});
  h.Save(dir / kHistoryFile);
  std::ifstream in(dir / kHistoryFile, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // Each entry is written as one line ending in CR LF, in visiting order.
  EXPECT_EQ(text, "/home/Ann/Pictures/\r\n/media/usb/\r\n");
  TFolderHistory back;
  back.Load(dir / kHistoryFile);
  EXPECT_EQ(back.Entries(), h.Entries());
  // Loading a file that does not exist clears the history rather than keeping the earlier entries.
  back.Load(dir / "missing.txt");
  EXPECT_TRUE(back.Entries().empty());
}

// Names without a dot become folders and the rest become 10-byte files, all under /p, and
// BuildListing gets a fixed current time.
TListing Listing(const V& names) {
  std::vector<TDirEntryInfo> entries;
  for (const std::string& n : names) {
    TDirEntryInfo e;
    e.Name = n;
    e.StatOk = true;
    e.Directory = n.find('.') == std::string::npos;
    e.Size = 10;
    entries.push_back(e);
  }
  return BuildListing("/p", entries, 100'000'000);
}

// Sets only the one string member named by the pointer to member, so each case states which field
// PlanOpen must fill.
TOpenPlan Plan(std::string TOpenPlan::*field, std::string path) {
  TOpenPlan p;
  p.*field = std::move(path);
  return p;
}

TOpenPlan DesktopPlan(std::string path) {
  TOpenPlan p;
  p.Desktop.push_back(std::move(path));
  return p;
}

TEST(OpenPlan, OneItem) {
  const TListing l = Listing({"sub", "a.jpg", "list.VOP", "notes.txt", "thumbs.db", "run.bip", "clip.mp3", "b.wmv"});
  struct Case {
    size_t position;
    bool media;
    TOpenPlan expected;
  } cases[] = {
      {0, false, Plan(&TOpenPlan::Folder, "/p/sub/")},
      {1, false, Plan(&TOpenPlan::First, "/p/a.jpg")},
      {2, false, Plan(&TOpenPlan::Bookmarks, "/p/list.VOP")},
      {3, false, DesktopPlan("/p/notes.txt")},
      {4, false, TOpenPlan{}},
      {5, false, Plan(&TOpenPlan::First, "/p/run.bip")},
      {6, false, DesktopPlan("/p/clip.mp3")},
      {6, true, Plan(&TOpenPlan::First, "/p/clip.mp3")},
      {7, true, DesktopPlan("/p/b.wmv")},
  };
  // A folder opens as Folder with a trailing slash, a picture or .bip as First, and .VOP as
  // Bookmarks. Other files go to Desktop, and thumbs.db yields an empty plan. With media on, .mp3
  // becomes First, while .wmv still goes to Desktop.
  for (const Case& c : cases) EXPECT_EQ(PlanOpen(l, {c.position}, c.media), c.expected) << c.position;
}

TEST(OpenPlan, SeveralItems) {
  const TListing l = Listing({"a.txt", "b.jpg", "sub", "c.png", "d.doc", "e.pdf", "f.odt"});
  // With a.txt, b.jpg, sub and c.png selected, the first picture becomes First, later pictures
  // become MorePictures, and a.txt goes to Desktop.
  const TOpenPlan p = PlanOpen(l, {0, 1, 2, 3}, false);
  EXPECT_EQ(p.First, "/p/b.jpg");
  EXPECT_EQ(p.MorePictures, V{"/p/c.png"});
  EXPECT_TRUE(p.ReplaceBookmarks);
  EXPECT_EQ(p.Desktop, V{"/p/a.txt"});
  EXPECT_FALSE(p.AskBeforeDesktop);
  // Four desktop files (a.txt, d.doc, e.pdf, f.odt) set AskBeforeDesktop, where one alone did not;
  // a selection of pictures only leaves ReplaceBookmarks off.
  EXPECT_TRUE(PlanOpen(l, {0, 4, 5, 6}, false).AskBeforeDesktop);
  EXPECT_FALSE(PlanOpen(Listing({"b.jpg", "c.png"}), {0, 1}, false).ReplaceBookmarks);
}

TEST(ExplorerLayout, ThumbnailSizesAndTiling) {
  // Each height is three quarters of its width (132 x 0.75 = 99), and step 0 gives the step-8
  // size.
  EXPECT_EQ(ThumbnailSize(1), std::make_pair(64, 48));
  EXPECT_EQ(ThumbnailSize(5), std::make_pair(132, 99));
  EXPECT_EQ(ThumbnailSize(8), std::make_pair(168, 126));
  EXPECT_EQ(ThumbnailSize(0), std::make_pair(168, 126));
  const TWindowBounds area{0, 0, 1200, 800};
  // ViewerLeft and ExplorerLeft split the 1200-wide area into two 600-wide halves and swap which
  // bounds come first; OverlapRight gives two 800-wide windows overlapping by 400.
  EXPECT_EQ(TileWindows(TTileMode::ViewerLeft, area),
            (TTiledBounds{{0, 0, 600, 800}, {600, 0, 1200, 800}}));
  EXPECT_EQ(TileWindows(TTileMode::ExplorerLeft, area),
            (TTiledBounds{{600, 0, 1200, 800}, {0, 0, 600, 800}}));
  EXPECT_EQ(TileWindows(TTileMode::OverlapRight, area),
            (TTiledBounds{{0, 0, 800, 800}, {400, 0, 1200, 800}}));
}

}  // namespace
}  // namespace kelvra
