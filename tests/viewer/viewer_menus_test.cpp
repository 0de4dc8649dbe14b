/*
 * Tests for the viewer's menu table and for the rules that decide each pop-up item's state. The
 * table tests walk ViewerMenuItems() in order and look items up by name through
 * FindViewerMenuItem. They pin the tree shape, captions, shortcuts, the switched-shortcut list,
 * the disabled list and which commands act on the full-size picture. The pop-up tests build a
 * TPopupContext, call MainMenuPopupStates and read the returned TMenuItemState list by item name.
 * No state is shared between tests, so each context starts from TPopupContext's defaults.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "viewer/viewer_menus.h"

namespace kelvra {
namespace {

// Table order is the order of the bar, so only entries whose parent is kMainMenu are collected.
// The expected list has nine captions, including the trailing ".".
TEST(ViewerMenus, NineTopItemsInOrder) {
  std::vector<std::string> captions;
  for (const auto& d : ViewerMenuItems())
    if (std::string(d.Parent) == kMainMenu) captions.push_back(d.Caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"&File", "&Edit", "&View", "&Image", "&Lab", "E&nhance", "&Tools",
                                                "&Help", "."}));
}

// The window builds the menus in one pass, so a parent must come before its children;
// names are looked up, so they must be unique.
TEST(ViewerMenus, TreeIsWellFormed) {
  // The three roots are seeded because items name them as parents without defining them. Walking
  // the table once then checks that every parent was defined earlier.
  std::set<std::string> seen{kMainMenu, kMainMenuPopup, kCloseMenu};
  for (const auto& d : ViewerMenuItems()) {
    EXPECT_TRUE(seen.count(d.Parent)) << d.Name << " comes before its parent " << d.Parent;
    EXPECT_TRUE(seen.insert(d.Name).second) << "duplicate name " << d.Name;
    // An empty SameAs skips the check. Otherwise the item stands for another one, which must
    // exist, be built earlier and not be a submenu.
    if (*d.SameAs) {
      const TMenuItemDef* target = FindViewerMenuItem(d.SameAs);
      ASSERT_NE(target, nullptr) << d.Name;
      EXPECT_TRUE(seen.count(d.SameAs)) << d.Name << " stands for an item built after it";
      EXPECT_NE(target->Kind, TMenuKind::Submenu) << d.Name;
    }
  }
}

// Captions are compared exactly, spacing and brackets included, and an empty key means the item
// must have no shortcut.
TEST(ViewerMenus, ItemsKeepTheirNamesCaptionsAndKeys) {
  struct Case {
    const char* name;
    const char* caption;
    const char* parent;
    const char* key;
  };
  const Case cases[] = {
      {"mnuQuit", "&Exit Kelvra 8.9", "mnuFile", ""},
      {"mnuScaleJPEG", "&Half JPEG  mode", "mnuView", ""},
      {"mnuRecycle", "[Recyle]", "mnuFile", "Del"},
      {"mnuCopyViewport", "&Viewport", "mnuCopyMenu", "Ctrl+Shift+C"},
      {"mnuPaste", "&Image", "mnuPasteMenu", "Ctrl+V"},
      {"mnuEmpty", "&Empty", "mnuPasteMenu", ""},
      {"mnuPromote", "&Promote to", "mnuImage", ""},
      {"mnuPromote241", "16&M colors", "mnuPromote", ""},
      {"mnuReduce", "Red&uce to", "mnuImage", ""},
      {"mnu4poster", "1&6 colors (poster)", "mnuReduce", ""},
      {"mnuNegative", "&Negative", "mnuExperiment", ""},
      {"mnuNextImage1", "&Next", "HomeImage1", "PgDown"},
      {"mnuHistoryClear", "&Clear", "mnuBookmarks", "Alt+End"},
      {"mnuBookmarksView", "&View", "mnuBookmarks", "Ctrl+B"},
      {"mnuOptionsV", "&Options...", "mnuView", "Alt+O"},
      {"mnuOptionsP", "Options...", kMainMenuPopup, ""},
      {"mnuMemory", "Memo&ry", "mnuTools", ""},
      {"mnuPathBox", "&Path box", "mnuView", ""},
      {"mnuHideViewer", "&Hide Viewer", kCloseMenu, ""},
      {"mnuPromptOnClose", "&Prompt on Close", kCloseMenu, ""},
  };
  // ASSERT rather than EXPECT, because the lines below dereference d and a missing item must end
  // this test first.
  for (const Case& c : cases) {
    const TMenuItemDef* d = FindViewerMenuItem(c.name);
    ASSERT_NE(d, nullptr) << c.name;
    EXPECT_STREQ(d->Caption, c.caption) << c.name;
    EXPECT_STREQ(d->Parent, c.parent) << c.name;
    EXPECT_STREQ(d->ShortCut, c.key) << c.name;
  }
}

TEST(ViewerMenus, SwitchedShortCutsMatchTheirItems) {
  // The list must hold exactly 19 entries. Each entry's shortcut must equal the shortcut its item
  // carries in the table, and kKeptShortCutItem must be one of them.
  ASSERT_EQ(SwitchedShortCuts().size(), 19u);
  bool kept = false;
  for (const auto& s : SwitchedShortCuts()) {
    const TMenuItemDef* d = FindViewerMenuItem(s.Name);
    ASSERT_NE(d, nullptr) << s.Name;
    EXPECT_STREQ(d->ShortCut, s.ShortCut) << s.Name;
    kept |= std::string(s.Name) == kKeptShortCutItem;
  }
  EXPECT_TRUE(kept);
  EXPECT_STREQ(FindViewerMenuItem(kKeptShortCutItem)->ShortCut, "Ctrl+B");
}

// Every listed item must start disabled and be a command rather than a separator. The name checks
// pin a few items on each side of the line.
TEST(ViewerMenus, DisabledListHoldsOnlyMainMenuCommands) {
  const auto disabled = DisabledViewerMenuItems();
  std::set<std::string> names;
  for (const auto* d : disabled) {
    EXPECT_FALSE(d->EnabledNow);
    EXPECT_NE(d->Kind, TMenuKind::Separator);
    names.insert(d->Name);
  }
  EXPECT_TRUE(names.count("mnuBatchJPG1"));
  EXPECT_FALSE(names.count("mnuPrint"));
  EXPECT_TRUE(names.count("mnuFixUnderExposure"));
  EXPECT_FALSE(names.count("mnuSave"));
  EXPECT_FALSE(names.count("mnuAutoGamma"));
  EXPECT_FALSE(names.count("mnuQuit"));
  EXPECT_FALSE(names.count("mnuToolBar"));
  EXPECT_FALSE(names.count("mnuOpenP"));  // pop-up items stand for main menu items
}

// The cases include a name with no table entry, which must give false rather than fail.
TEST(ViewerMenus, ItemsThatWorkOnTheFilesPixels) {
  const std::pair<const char*, bool> cases[] = {
      {"mnuRotate90", true},       {"mnuCrop", true},         {"mnuCopyImage", true},
      {"mnuPreset_Region2", true}, {"mnuAutoGamma", true},    {"mnuNegative", true},
      {"mnuPerformBatch1", true},  {"mnuResample", true},     {"mnuPrint", true},
      {"mnuUndo", false},          {"mnuSelectall", false},   {"mnuPaste", false},
      {"mnuImageInfo", false},     {"mnuBatchEditor1", false}, {"mnuFitWindow1", false},
      {"mnuNextImage1", false},    {"mnuSave", false},        {"mnuRotate", false},
      {"N9", false},               {"mnuNoSuchItem", false},
  };
  for (const auto& [item, works] : cases) EXPECT_EQ(UsesFullSizePicture(item), works) << item;
}

// ---- MainMenuPopup rules ----

TMenuItemState StateOf(const std::vector<TMenuItemState>& states, const std::string& name) {
  // A linear search by name; the first match wins.
  for (const auto& s : states)
    if (s.Name == name) return s;
  // On a miss the failure is recorded without stopping, and a default-constructed state is
  // returned so the caller's checks still run.
  ADD_FAILURE() << "no state for " << name;
  return {};
}

// Keeps only visible states whose table item has kMainMenuPopup as parent. Main-menu items
// reported alongside are left out, and so are names with no table entry.
std::set<std::string> VisiblePopupItems(const TPopupContext& c) {
  std::set<std::string> out;
  for (const auto& s : MainMenuPopupStates(c)) {
    const TMenuItemDef* d = FindViewerMenuItem(s.Name);
    if (s.Visible && d && std::string(d->Parent) == kMainMenuPopup) out.insert(s.Name);
  }
  return out;
}

TEST(MainMenuPopup, ItemsShownPerControl) {
  const std::set<std::string> bars = {"mnuToolBarP", "mnuStatusBarP", "mnuMenuBarP", "mnuImagingBarP", "mnuPathBoxP"};
  // Takes its first set by value and returns the union, so shared sets such as pictureAlways stay
  // unchanged.
  auto with = [](std::set<std::string> a, const std::set<std::string>& b) {
    a.insert(b.begin(), b.end());
    return a;
  };
  const std::set<std::string> pictureAlways = {"mnuOpenP", "mnuFullScrnP", "mnuFitWindowP", "mnuZoomP", "mnuDeleteP",
                                               "mnuOptionsP"};
  struct Case {
    const char* what;
    TPopupContext context;
    std::set<std::string> visible;
  };
  // Sets only Source and BookmarkCount; every other field keeps its TPopupContext default.
  auto ctx = [](TPopupSource source, int bookmarks) {
    TPopupContext c;
    c.Source = source;
    c.BookmarkCount = bookmarks;
    return c;
  };
  // Page controls with one bookmark and with none, to show that mnuPageP needs a bookmark as well
  // as active page controls.
  TPopupContext paged = ctx(TPopupSource::Picture, 1);
  paged.PageControlsActive = true;
  TPopupContext pagedNoBookmark = ctx(TPopupSource::Picture, 0);
  pagedNoBookmark.PageControlsActive = true;
  TPopupContext full = ctx(TPopupSource::Picture, 0);
  full.FullScreen = true;
  // Copied from full so that FullScreenHidesBars is the only difference between the two
  // full-screen cases.
  TPopupContext fullHidden = full;
  fullHidden.FullScreenHidesBars = true;
  TPopupContext merged = ctx(TPopupSource::ToolBar, 3);
  merged.ToolBarMerged = true;

  // Bookmark counts step through thresholds. One bookmark adds Edit and Unmark, and two add
  // HomeImage and Slideshow. A merged tool bar drops mnuToolBarP, and full screen adds the bar
  // items unless the bars are hidden.
  const Case cases[] = {
      {"tool bar", ctx(TPopupSource::ToolBar, 5), bars},
      {"status bar", ctx(TPopupSource::StatusBar, 0), bars},
      {"tool bar merged", merged, {"mnuStatusBarP", "mnuMenuBarP", "mnuImagingBarP", "mnuPathBoxP"}},
      {"picture, no bookmarks", ctx(TPopupSource::Picture, 0), pictureAlways},
      {"picture, one bookmark", ctx(TPopupSource::Picture, 1),
       with(pictureAlways, {"mnuEditP", "mnuUnmarkP"})},
      {"picture, two bookmarks", ctx(TPopupSource::Picture, 2),
       with(pictureAlways, {"mnuEditP", "mnuUnmarkP", "HomeImage", "mnuSlideshowP"})},
      {"picture, pages", paged, with(pictureAlways, {"mnuEditP", "mnuUnmarkP", "mnuPageP"})},
      {"picture, pages without bookmark", pagedNoBookmark, pictureAlways},
      {"full screen keeps bars", full, with(pictureAlways, bars)},
      {"full screen hides bars", fullHidden, pictureAlways},
      {"media player", ctx(TPopupSource::MediaPlayer, 2),
       {"mnuOpenP", "mnuFullScrnP", "mnuFitWindowP", "mnuZoomP", "mnuOptionsP", "mnuUnmarkP", "HomeImage",
        "mnuSlideshowP", "mnuAV_Play", "mnuAV_Stop"}},
      {"bookmark edit", ctx(TPopupSource::BookmarkEdit, 1), {"mnuClearP", "mnuSortP"}},
      {"bookmark edit, empty list", ctx(TPopupSource::BookmarkEdit, 0), {}},
  };
  for (const Case& c : cases) EXPECT_EQ(VisiblePopupItems(c.context), c.visible) << c.what;
}

// With the source set to MediaPlayer, Stop is shown but enabled only while MediaPlaying is true.
TEST(MainMenuPopup, StopOnlyWhileMediaPlays) {
  TPopupContext c;
  c.Source = TPopupSource::MediaPlayer;
  EXPECT_FALSE(StateOf(MainMenuPopupStates(c), "mnuAV_Stop").Enabled);
  c.MediaPlaying = true;
  EXPECT_TRUE(StateOf(MainMenuPopupStates(c), "mnuAV_Stop").Enabled);
}

// Both sources must agree. A merged tool bar hides mnuToolBar and renames the path box items in
// the main menu and in the pop-up alike.
TEST(MainMenuPopup, MergedToolBarRenamesPathBoxEverywhere) {
  for (TPopupSource source : {TPopupSource::MenuBar, TPopupSource::ToolBar}) {
    TPopupContext c;
    c.Source = source;
    c.ToolBarMerged = true;
    const auto states = MainMenuPopupStates(c);
    EXPECT_FALSE(StateOf(states, "mnuToolBar").Visible);
    EXPECT_EQ(StateOf(states, "mnuPathBox").Caption, "&Tool bar");
    EXPECT_EQ(StateOf(states, "mnuPathBoxP").Caption, "&Tool bar");
    c.ToolBarMerged = false;
    const auto plain = MainMenuPopupStates(c);
    EXPECT_TRUE(StateOf(plain, "mnuToolBar").Visible);
    EXPECT_EQ(StateOf(plain, "mnuPathBox").Caption, "&Path box");
  }
}

// All seven paste items, including the submenu, are enabled exactly when ClipboardHasBitmap is
// true, whatever the source.
TEST(MainMenuPopup, PasteNeedsABitmapOnTheClipboard) {
  for (TPopupSource source : {TPopupSource::MenuBar, TPopupSource::Picture, TPopupSource::BookmarkEdit}) {
    for (bool bitmap : {false, true}) {
      TPopupContext c;
      c.Source = source;
      c.ClipboardHasBitmap = bitmap;
      const auto states = MainMenuPopupStates(c);
      for (const char* name : {"mnuPasteMenu", "mnuPaste", "mnuEmpty", "mnuPasteP", "mnuPastePImage",
                               "mnuPastePEmpty", "mnuEmptyP"})
        EXPECT_EQ(StateOf(states, name).Enabled, bitmap) << name;
    }
  }
}

TEST(MainMenuPopup, DepthCommandsFollowPictureDepth) {
  const char* names[] = {"mnuNegative", "mnuPromote", "mnuPromote241", "mnuPromote81", "mnuPromote41",
                         "mnuReduce",   "mnu8bpp1",   "mnu8poster",    "mnu4bpp1",     "mnu4poster"};
  struct Case {
    int depth;
    // visible[i] lines up with names[i]. For example, at 8 bits the picture can still be promoted
    // to 16M colors but not to 256 or 16, and only the 4-bit reductions are offered.
    bool visible[10];
  };
  const Case cases[] = {
      //       Neg    Prom   16M    256    16     Red    8dith  8post  4dith  4post
      {1, {true, true, true, true, true, false, false, false, false, false}},
      {4, {false, true, true, true, false, true, false, false, false, false}},
      {8, {true, true, true, false, false, true, false, false, true, true}},
      {24, {true, false, false, false, false, true, true, true, true, true}},
  };
  // Only PictureDepth is set, so the Source default decides which items the rules consider.
  for (const Case& c : cases) {
    TPopupContext context;
    context.PictureDepth = c.depth;
    const auto states = MainMenuPopupStates(context);
    for (int i = 0; i < 10; ++i)
      EXPECT_EQ(StateOf(states, names[i]).Visible, c.visible[i]) << names[i] << " at " << c.depth << " bits";
  }
}

}  // namespace
}  // namespace kelvra
