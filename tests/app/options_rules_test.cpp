/*
 * Tests the options dialog's logic without widgets. OptionsFromRecords fills TOptionsValues from
 * the viewer and explorer records. ApplyOptionsRules works out which controls are shown, enabled
 * or forced, and may change values. ApplyOptions writes the values back into the records and asks
 * an IOptionsHost for the window changes that follow. Apply runs that last step against a
 * TFakeOptionsHost bound to the copied viewer record, so bar toggles flip that record and every
 * host request is logged. The tests compare the records, the save flag and that log.
 */
#include "app/options_rules.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/options_fake_host.h"

namespace kelvra {
namespace {

using test::TFakeOptionsHost;


// The records after the values were applied to r and e.
struct TApplied {
  // The fake host flips this record in place, so after applying it shows both the written values
  // and any bar toggles.
  TVControls8900 viewer;
  TEControls8900 explorer;
  // Starts true; after applying it holds what ApplyOptions left in the save flag.
  bool saveProfile = true;
  std::vector<std::string> log;
};

// Copies r and e into the result first, so the caller's records stay as they were. setUp lets a
// test set pages, extension or playback on the host before applying.
TApplied Apply(const TOptionsValues& values, TVControls8900 r = {}, TEControls8900 e = {},
               const std::function<void(TFakeOptionsHost&)>& setUp = {}) {
  TApplied out{r, e, true, {}};
  TFakeOptionsHost host(out.viewer);
  if (setUp) setUp(host);
  ApplyOptions(values, {out.viewer, out.explorer, out.saveProfile}, host);
  out.log = host.Log;
  return out;
}

TEST(OptionsMapping, EveryControlCarriesItsFieldThereAndBack) {
  // Each case changes one setting away from its default; the dialog must show the change,
  // and applying what it shows to fresh records must give exactly that setting back.
  using V = TVControls8900;
  using E = TEControls8900;
  struct Case {
    const char* control;
    std::function<void(V&, E&)> set;
  };
  // chkAutoCenter sets AutoSize too, because the rules untick auto centre whenever auto size is
  // off.
  const Case cases[] = {
      {"chkMenubar", [](V& v, E&) { v.MenuBar = false; }},
      {"chkToolbar", [](V& v, E&) { v.ToolBar = false; }},
      {"chkPathBox", [](V& v, E&) { v.PathBox = false; }},
      {"chkSideBar", [](V& v, E&) { v.ImagingBar = false; }},
      {"chkStatusbar", [](V& v, E&) { v.StatusBar = false; }},
      {"chkMaxFullScreen", [](V& v, E&) { v.MaxFullScreen = true; }},
      {"chkMaxFullScreenMenu", [](V& v, E&) { v.MaxFullScreenMenu = false; }},
      {"PanelBackground", [](V& v, E&) { v.BackgroundColor = 0x808080; }},
      {"chkScreenBar", [](V& v, E&) { v.ScreenBar = true; }},
      {"chkAutoSize", [](V& v, E&) { v.AutoSize = true; }},
      {"chkAutoCenter", [](V& v, E&) { v.AutoSize = v.AutoCenter = true; }},
      {"chkMWheelMode", [](V& v, E&) { v.MWheelMode = 0; }},
      {"MButtonBox", [](V& v, E&) { v.WheelButton = 3; }},
      {"grpPhotoCD", [](V& v, E&) { v.PhotoCDStep = 6; }},
      {"grpFaxQuality", [](V& v, E&) { v.FaxQuality = 0; }},
      {"chkFastBMP", [](V& v, E&) { v.FastBMP = false; }},
      {"grpSpeed", [](V& v, E&) { v.EffectsSpeed = 3; }},
      {"grpText", [](V& v, E&) { v.SlideTextPosition = 2; }},
      {"chkFitScreen", [](V& v, E&) { v.FitScreen = false; }},
      {"chkFullScreen", [](V& v, E&) { v.FullScreenShow = false; }},
      {"chkMP3jukebox", [](V& v, E&) { v.MP3Jukebox = true; }},
      {"ScrollBarDelay", [](V& v, E&) { v.SlideDelay = 9000; }},
      {"chk_amControls", [](V& v, E&) { v.AmControls = false; }},
      {"chk_amTracker", [](V& v, E&) { v.AmTracker = false; }},
      {"chk_amStatus", [](V& v, E&) { v.AmStatus = false; }},
      {"chk_amMaxFull", [](V& v, E&) { v.AmMaxFull = false; }},
      {"chk_amAutoPlay", [](V& v, E&) { v.AmAutoPlay = false; }},
      {"TrackVolume", [](V& v, E&) { v.MediaVolume = 1000; }},
      {"chkFolderTreeX", [](V&, E& e) { e.FolderTree = true; }},
      {"chkToolbarX", [](V&, E& e) { e.ToolBar = false; }},
      {"chkWin98styleX", [](V&, E& e) { e.ButtonText = false; }},
      {"chkStatusbarX", [](V&, E& e) { e.StatusBar = false; }},
      {"chkSingleClick", [](V&, E& e) { e.ClickStyle = 0; }},
      {"chkUnderlineAll", [](V&, E& e) { e.ClickStyle = 2; }},
      {"chkShowToolTips", [](V&, E& e) { e.ToolTips = false; }},
      {"chkLargeThumbs", [](V&, E& e) { e.LargeThumbs = 240; }},
      {"chkSmartRefresh", [](V&, E& e) { e.SmartRefresh = false; }},
      {"chkUseViewer", [](V&, E& e) { e.UseViewer = 1; }},
      {"chkEmbeddedThumbs", [](V&, E& e) { e.EmbeddedThumbs = false; }},
      {"chkHideOnClose", [](V& v, E&) { v.HideOnClose = false; }},
      {"chkExpertViewMode", [](V& v, E&) { v.ExpertViewMode = true; }},
      {"chkConfirmDeletions", [](V&, E& e) { e.ConfirmDeletions = false; }},
      {"chkRecentMode", [](V& v, E&) { v.RecentMode = 0; }},
      {"PriorityBox", [](V& v, E&) { v.CoreThreads = 7; }},
  };
  // The values shown for default records. Each case must differ from these, or its control is not
  // showing its field.
  const TOptionsValues plain = OptionsFromRecords({}, {}, true);
  for (const Case& c : cases) {
    V wantV;
    E wantE;
    c.set(wantV, wantE);
    const TOptionsValues shown = OptionsFromRecords(wantV, wantE, true);
    EXPECT_NE(shown, plain) << c.control << " does not show its setting";
    // Applies to fresh default records, so any other field that applying changes shows up as a
    // mismatch.
    const TApplied got = Apply(shown);
    EXPECT_EQ(got.viewer, wantV) << c.control;
    EXPECT_EQ(got.explorer, wantE) << c.control;
  }
  // "Save &profile" is a working value of the run, not a record field.
  TOptionsValues off = plain;
  off.SaveProfile = false;
  // The third argument is the run's save-profile value, copied straight into the dialog's values.
  EXPECT_FALSE(OptionsFromRecords({}, {}, false).SaveProfile);
  EXPECT_FALSE(Apply(off).saveProfile);
}

// Stored values outside a control's range are pulled in when the dialog is filled. A Photo-CD step
// of 9 becomes 6 and -2 becomes 0. Speed 12 becomes 3, text position -1 becomes 0, and an hour's
// delay becomes kMaxSlideDelay. MWheelMode 1 ticks the box. LargeThumbs ticks only at 240.
// ClickStyle splits into two boxes. A UseViewer of 0x80 reads as 0.
TEST(OptionsMapping, FillingPullsStoredValuesIntoTheControlsRanges) {
  struct Case {
    const char* what;
    std::function<void(TVControls8900&, TEControls8900&)> set;
    std::function<int(const TOptionsValues&)> get;
    int expected;
  };
  const Case cases[] = {
      {"Photo-CD step above the radio group", [](auto& v, auto&) { v.PhotoCDStep = 9; },
       [](const auto& o) { return o.PhotoCDStep; }, 6},
      {"Photo-CD step below it", [](auto& v, auto&) { v.PhotoCDStep = -2; }, [](const auto& o) { return o.PhotoCDStep; },
       0},
      {"Photo-CD step inside", [](auto& v, auto&) { v.PhotoCDStep = 4; }, [](const auto& o) { return o.PhotoCDStep; }, 4},
      {"effects speed", [](auto& v, auto&) { v.EffectsSpeed = 12; }, [](const auto& o) { return o.EffectsSpeed; }, 3},
      {"text position", [](auto& v, auto&) { v.SlideTextPosition = -1; }, [](const auto& o) { return o.TextPosition; },
       0},
      {"delay beyond the slider", [](auto& v, auto&) { v.SlideDelay = 3600000; },
       [](const auto& o) { return o.SlideDelay; }, kMaxSlideDelay},
      {"wheel navigation 1 ticks the box", [](auto& v, auto&) { v.MWheelMode = 1; },
       [](const auto& o) { return int(o.MWheelMode); }, 1},
      {"wheel navigation 0 leaves it", [](auto& v, auto&) { v.MWheelMode = 0; },
       [](const auto& o) { return int(o.MWheelMode); }, 0},
      {"large thumbs only for 240", [](auto&, auto& e) { e.LargeThumbs = 120; },
       [](const auto& o) { return int(o.LargeThumbs); }, 0},
      {"click style 1: single, no underline", [](auto&, auto& e) { e.ClickStyle = 1; },
       [](const auto& o) { return o.SingleClick * 10 + o.UnderlineAll; }, 10},
      {"click style 2: both", [](auto&, auto& e) { e.ClickStyle = 2; },
       [](const auto& o) { return o.SingleClick * 10 + o.UnderlineAll; }, 11},
      {"click style 0: neither", [](auto&, auto& e) { e.ClickStyle = 0; },
       [](const auto& o) { return o.SingleClick * 10 + o.UnderlineAll; }, 0},
      {"viewer plays multimedia, high bit ignored", [](auto&, auto& e) { e.UseViewer = 0x80; },
       [](const auto& o) { return int(o.UseViewer); }, 0},
  };
  for (const Case& c : cases) {
    TVControls8900 v;
    TEControls8900 e;
    c.set(v, e);
    EXPECT_EQ(c.get(OptionsFromRecords(v, e, true)), c.expected) << c.what;
  }
}

// ApplyOptionsRules returns the control states and may also change the values in place. Each case
// lists only its differences from the plain states, and both the states and the values are
// compared afterwards.
TEST(OptionsRules, DependentBoxesFollowTheirBoxesAndFullScreen) {
  using S = TOptionsControlStates;
  using O = TOptionsValues;
  struct Case {
    const char* what;
    std::function<void(O&)> set;
    bool fullScreen;
    // Changes from the plain states: everything enabled but "Auto Ce&nter" (auto size
    // is off by default), nothing forced.
    std::function<void(S&, O&)> expect;
  };
  // Merging the tool bar into the path box unticks and hides the tool bar box and relabels the
  // path box as the tool bar.
  const Case cases[] = {
      {"all free outside full screen", [](O&) {}, false, [](S&, O&) {}},
      {"merging hides and unticks the tool bar box; the path box stands for it",
       [](O& o) { o.ScreenBar = true; }, false,
       [](S& s, O& o) {
         o.ToolBar = false;
         s.ToolBar.Visible = false;
         s.PathBoxCaption = "&Tool bar";
       }},
      {"no menus: no \"with Menus\"", [](O& o) { o.Menus = false; }, false,
       [](S& s, O&) { s.MaxFullScreenMenu.Enabled = false; }},
      {"no auto size: auto centre off and unticked", [](O& o) { o.AutoCenter = true; }, false,
       [](S&, O& o) { o.AutoCenter = false; }},
      {"auto size keeps auto centre", [](O& o) { o.AutoSize = o.AutoCenter = true; }, false,
       [](S& s, O&) { s.AutoCenter.Enabled = true; }},
      {"no explorer tool bar: no button text", [](O& o) { o.ToolBarX = false; }, false,
       [](S& s, O&) { s.ButtonText.Enabled = false; }},
      {"double-click: no underline", [](O& o) { o.SingleClick = false; }, false,
       [](S& s, O&) { s.UnderlineAll.Enabled = false; }},
      {"no player controls: no track bar", [](O& o) { o.AmControls = false; }, false,
       [](S& s, O&) { s.AmTracker.Enabled = false; }},
      {"full screen keeping the bars", [](O& o) { o.AmMaxFull = false; }, true,
       [](S& s, O&) {
         s.MaxFullScreen.Enabled = s.StatusBar.Enabled = false;
         s.MaxFullScreenMenu.Enabled = false;
       }},
      {"full screen hiding every bar", [](O& o) { o.MaxFullScreen = true; o.AmMaxFull = false; }, true,
       [](S& s, O&) {
         for (TControlState* c : {&s.Menus, &s.ToolBar, &s.PathBox, &s.ImagingBar, &s.StatusBar, &s.MaxFullScreen,
                                  &s.MaxFullScreenMenu, &s.ScreenBar})
           c->Enabled = false;
       }},
      {"full screen with the player's bars hidden", [](O&) {}, true,
       [](S& s, O&) {
         s.MaxFullScreen.Enabled = s.StatusBar.Enabled = s.MaxFullScreenMenu.Enabled = false;
         for (TControlState* c : {&s.AmControls, &s.AmTracker, &s.AmStatus, &s.AmMaxFull}) c->Enabled = false;
       }},
  };
  for (const Case& c : cases) {
    O values;
    c.set(values);
    O expectedValues = values;
    S expected;
    // Auto size is off in default values, so the baseline has the auto centre box disabled.
    expected.AutoCenter.Enabled = false;
    c.expect(expected, expectedValues);
    EXPECT_EQ(ApplyOptionsRules(values, c.fullScreen), expected) << c.what;
    EXPECT_EQ(values, expectedValues) << c.what;
  }
}

// Underline counts only with single click. Double click gives 0 whatever the underline box says,
// single gives 1, and single with underline gives 2.
TEST(OptionsRules, ClickStyleFromTheTwoBoxes) {
  struct Case {
    bool single, underline;
    int style;
  };
  for (const Case& c : {Case{false, false, 0}, Case{false, true, 0}, Case{true, false, 1}, Case{true, true, 2}})
    EXPECT_EQ(ClickStyleFromBoxes(c.single, c.underline), c.style) << c.single << c.underline;
}

TEST(OptionsRules, ClickStyleReachesTheExplorerWheneverItDiffersFromTheRecord) {
  // Opened at 1, applied 2, then back to 1 in the same dialog: both reach the explorer.
  TVControls8900 v;
  TEControls8900 e;
  e.ClickStyle = 1;
  // Opened at style 1, the dialog shows single click without underline; ticking underline makes
  // style 2.
  TOptionsValues o = OptionsFromRecords(v, e, true);
  o.UnderlineAll = true;
  const TApplied first = Apply(o, v, e);
  EXPECT_EQ(first.explorer.ClickStyle, 2);
  // Only ApplyExplorerControls is requested, because the style differs from the stored record.
  EXPECT_EQ(first.log, (std::vector<std::string>{"explorer controls"}));
  o.UnderlineAll = false;
  const TApplied second = Apply(o, first.viewer, first.explorer);
  EXPECT_EQ(second.explorer.ClickStyle, 1);
  EXPECT_EQ(second.log, (std::vector<std::string>{"explorer controls"}));
  // Unchanged: the explorer is left alone.
  EXPECT_TRUE(Apply(o, second.viewer, second.explorer).log.empty());
}

// Tenths are cut, not rounded: 999 ms shows 0.9s, and kMaxSlideDelay shows 60.0s.
TEST(OptionsRules, DelayLabelShowsSecondsAndTenths) {
  struct Case {
    int ms;
    const char* label;
  };
  for (const Case& c : {Case{2500, "&Delay = 2.5s"}, Case{0, "&Delay = 0.0s"}, Case{999, "&Delay = 0.9s"},
                        Case{100, "&Delay = 0.1s"}, Case{kMaxSlideDelay, "&Delay = 60.0s"}})
    EXPECT_EQ(DelayLabel(c.ms), c.label) << c.ms;
}

// Arguments 1 to 4 pick the graphics, slideshow, multimedia and explorer pages; anything else,
// negative or too large, gives the viewer page. The help context is 102 for the explorer and
// advanced pages and 103 otherwise. ViewerOptionsPage picks multimedia (3) whenever media is
// shown, graphics (1) for full screen without menus, and the viewer page (0) otherwise.
TEST(OptionsPages, PageArgumentHelpAndTheViewersChoice) {
  struct PageCase {
    int argument;
    TOptionsPage page;
    int help;
  };
  for (const PageCase& c : {PageCase{-1, opViewer, 103}, PageCase{0, opViewer, 103}, PageCase{1, opGraphics, 103},
                            PageCase{2, opSlideshow, 103}, PageCase{3, opMultimedia, 103},
                            PageCase{4, opExplorer, 102}, PageCase{5, opViewer, 103}, PageCase{99, opViewer, 103}}) {
    EXPECT_EQ(OptionsPageFromArgument(c.argument), c.page) << c.argument;
    EXPECT_EQ(OptionsPageHelpContext(OptionsPageFromArgument(c.argument)), c.help) << c.argument;
  }
  EXPECT_EQ(OptionsPageHelpContext(opAdvanced), 102);
  struct ViewerCase {
    bool media, full, keepsMenus;
    int page;
  };
  for (const ViewerCase& c : {ViewerCase{true, true, false, 3}, ViewerCase{true, false, true, 3},
                              ViewerCase{false, true, false, 1}, ViewerCase{false, true, true, 0},
                              ViewerCase{false, false, false, 0}})
    EXPECT_EQ(ViewerOptionsPage(c.media, c.full, c.keepsMenus), c.page) << c.media << c.full << c.keepsMenus;
}

// ApplyOptionsRules runs first, as in the dialog, so the tool bar box is already unticked. When
// the tool bar was shown it is toggled off before the merge, and in both cases the record ends
// with ScreenBar on and ToolBar off.
TEST(OptionsApply, MergingMovesTheToolBarWithoutASecondSwitch) {
  struct Case {
    const char* what;
    bool toolBarShown;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"tool bar hidden: only the merge", false, {"toggle merge", "layout"}},
      {"tool bar shown: its box was unticked by the merge, so it goes first",
       true, {"toggle tool bar", "toggle merge", "layout"}},
  };
  for (const Case& c : cases) {
    TVControls8900 v;
    v.ToolBar = c.toolBarShown;
    TOptionsValues o = OptionsFromRecords(v, {}, true);
    o.ScreenBar = true;
    ApplyOptionsRules(o, false);
    const TApplied got = Apply(o, v);
    EXPECT_EQ(got.log, c.log) << c.what;
    EXPECT_TRUE(got.viewer.ScreenBar) << c.what;
    EXPECT_FALSE(got.viewer.ToolBar) << c.what;
  }
}

// Bars toggle in a fixed order, status bar, menu bar and then path box, and a single layout
// follows all of them.
TEST(OptionsApply, BarsSwitchInOrderAndTheViewerIsLaidOutOnce) {
  TOptionsValues o = OptionsFromRecords({}, {}, true);
  o.Menus = o.StatusBar = o.PathBox = false;
  const TApplied got = Apply(o);
  EXPECT_EQ(got.log, (std::vector<std::string>{"toggle status bar", "toggle menu bar", "toggle path box", "layout"}));
  // Values taken unchanged from the records cause no host call at all.
  EXPECT_TRUE(Apply(OptionsFromRecords({}, {}, true)).log.empty());
}

// A reopen is requested only when a changed setting shapes the current file. Fax quality counts
// for files of more than one page. The Photo-CD step counts for a .PCD in either case. Two reasons
// together still give one reopen.
TEST(OptionsApply, FaxQualityAndPhotoCDStepReopenOnlyTheFilesTheyShape) {
  struct Case {
    const char* what;
    int pages;
    const char* ext;
    bool fax, pcd;
    bool reopen;
  };
  const Case cases[] = {
      {"fax quality with a multi-page file", 3, ".TIF", true, false, true},
      {"fax quality with one page", 1, ".TIF", true, false, false},
      {"Photo-CD step with a Photo CD shown", 1, ".PCD", false, true, true},
      {"Photo-CD step, lower-case extension", 1, ".pcd", false, true, true},
      {"Photo-CD step with another file", 1, ".JPG", false, true, false},
      {"both with a multi-page Photo CD: one reopen", 2, ".PCD", true, true, true},
      {"nothing changed", 3, ".PCD", false, false, false},
  };
  for (const Case& c : cases) {
    TOptionsValues o = OptionsFromRecords({}, {}, true);
    if (c.fax) o.FaxQuality = 0;
    if (c.pcd) o.PhotoCDStep = 5;
    const TApplied got = Apply(o, {}, {}, [&](TFakeOptionsHost& h) {
      h.Pages = c.pages;
      h.Ext = c.ext;
    });
    EXPECT_EQ(got.log, c.reopen ? std::vector<std::string>{"reopen"} : std::vector<std::string>{}) << c.what;
    // The setting is stored either way.
    EXPECT_EQ(got.viewer.FaxQuality, c.fax ? 0 : 2) << c.what;
    EXPECT_EQ(got.viewer.PhotoCDStep, c.pcd ? 5 : 3) << c.what;
  }
}

// A volume of 0 is stored as 1. A changed volume reaches only a playing player, converted by
// PlayerVolume: 1000 gives 0, 500 gives -693 and 250 gives -1386, so each halving takes 693 off.
// An unchanged volume sends nothing.
TEST(OptionsApply, VolumeAndPlayerBars) {
  struct Case {
    const char* what;
    int volume;
    bool playing;
    int stored;
    std::vector<std::string> log;
  };
  const Case cases[] = {
      {"0 is stored as 1", 0, false, 1, {}},
      {"full volume to a playing player", 1000, true, 1000, {"player volume 0"}},
      {"half volume", 250, true, 250, {"player volume -1386"}},
      {"unchanged: the player is left alone", 500, true, 500, {}},
  };
  for (const Case& c : cases) {
    TOptionsValues o = OptionsFromRecords({}, {}, true);
    o.Volume = c.volume;
    const TApplied got = Apply(o, {}, {}, [&](TFakeOptionsHost& h) { h.Playing = c.playing; });
    EXPECT_EQ(got.viewer.MediaVolume, c.stored) << c.what;
    EXPECT_EQ(got.log, c.log) << c.what;
  }
  EXPECT_EQ(PlayerVolume(500), -693);
  EXPECT_EQ(PlayerVolume(1000), 0);

  // Player bars are sent only while playing, as the status, controls and tracker flags in that
  // order; turning the tracker off gives 110.
  TOptionsValues o = OptionsFromRecords({}, {}, true);
  o.AmTracker = false;
  EXPECT_TRUE(Apply(o).log.empty());
  EXPECT_EQ(Apply(o, {}, {}, [](TFakeOptionsHost& h) { h.Playing = true; }).log,
            (std::vector<std::string>{"player bars 110"}));
}

// A new background is sent as a plain number, so 0x808080 appears as 8421504, and the tooltip
// change asks for an explorer refresh. Applying again to the updated records asks for nothing.
TEST(OptionsApply, BackgroundAndExplorerRefreshOnlyWhenChanged) {
  TOptionsValues o = OptionsFromRecords({}, {}, true);
  o.BackgroundColor = 0x808080;
  o.ToolTips = false;
  const TApplied got = Apply(o);
  EXPECT_EQ(got.log, (std::vector<std::string>{"background 8421504", "explorer refresh"}));
  EXPECT_TRUE(Apply(o, got.viewer, got.explorer).log.empty());
}

}  // namespace
}  // namespace kelvra
