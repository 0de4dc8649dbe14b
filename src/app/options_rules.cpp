/*
 * Holds the options dialog's logic without its widgets. It maps page arguments and help contexts,
 * fills TOptionsValues from the viewer and explorer records, and works out which boxes are enabled
 * or visible. On Apply it writes the values back. ApplyOptions updates the records, then asks
 * IOptionsHost to make the windows follow. Viewer bars go through the host's toggle commands,
 * which flip the record themselves. The file is reopened when a setting affecting its decoding
 * changes, and the player and explorer are updated when their fields differ.
 */
#include "app/options_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/numeric.h"

namespace kelvra {

TOptionsPage OptionsPageFromArgument(int page) {
  switch (page) {
    case 1: return opGraphics;
    case 2: return opSlideshow;
    case 3: return opMultimedia;
    case 4: return opExplorer;
    default: return opViewer;
  }
}

// Explorer and Advanced use context 102; every other page uses 103.
int OptionsPageHelpContext(TOptionsPage page) { return page == opExplorer || page == opAdvanced ? 102 : 103; }

int ViewerOptionsPage(bool mediaPlaying, bool fullScreen, bool fullScreenKeepsMenus) {
  if (mediaPlaying) return opMultimedia;
  if (fullScreen && !fullScreenKeepsMenus) return opGraphics;
  return opViewer;
}

TOptionsValues OptionsFromRecords(const TVControls8900& r, const TEControls8900& e, bool saveProfile) {
  TOptionsValues v;
  v.Menus = r.MenuBar;
  v.ToolBar = r.ToolBar;
  v.PathBox = r.PathBox;
  v.ImagingBar = r.ImagingBar;
  v.StatusBar = r.StatusBar;
  v.MaxFullScreen = r.MaxFullScreen;
  v.MaxFullScreenMenu = r.MaxFullScreenMenu;
  v.BackgroundColor = r.BackgroundColor;
  v.ScreenBar = r.ScreenBar;
  v.AutoSize = r.AutoSize;
  v.AutoCenter = r.AutoCenter;
  // Only a stored 1 turns the wheel mode on; any other value reads as off.
  v.MWheelMode = r.MWheelMode == 1;
  // Stored indexes outside a radio group are pulled in: a WheelButton of 7 shows as 3, and -2
  // shows as 0.
  v.WheelButton = Clamp(r.WheelButton, 0, 3);
  v.PhotoCDStep = Clamp(r.PhotoCDStep, 0, kPhotoCDSteps - 1);
  v.FaxQuality = Clamp(r.FaxQuality, 0, kFaxQualities - 1);
  v.FastBMP = r.FastBMP;
  v.EffectsSpeed = Clamp(r.EffectsSpeed, 0, 3);
  v.TextPosition = Clamp(r.SlideTextPosition, 0, 2);
  v.FitScreen = r.FitScreen;
  v.FullScreenShow = r.FullScreenShow;
  v.MP3Jukebox = r.MP3Jukebox;
  v.SlideDelay = Clamp(r.SlideDelay, 0, kMaxSlideDelay);
  v.AmControls = r.AmControls;
  v.AmTracker = r.AmTracker;
  v.AmStatus = r.AmStatus;
  v.AmMaxFull = r.AmMaxFull;
  v.AmAutoPlay = r.AmAutoPlay;
  v.Volume = Clamp(r.MediaVolume, 0, 1000);
  v.FolderTree = e.FolderTree;
  v.ToolBarX = e.ToolBar;
  v.ButtonText = e.ButtonText;
  v.StatusBarX = e.StatusBar;
  // Style 1 is single-click and style 2 is single-click with underlines; any other value reads as
  // double-click.
  v.SingleClick = e.ClickStyle == 1 || e.ClickStyle == 2;
  v.UnderlineAll = e.ClickStyle == 2;
  v.ToolTips = e.ToolTips;
  // Only the stored value 240 means large thumbnails; ApplyOptions writes 240 or 0 back.
  v.LargeThumbs = e.LargeThumbs == 240;
  v.SmartRefresh = e.SmartRefresh;
  // Only the low seven bits count: a stored 0x80 reads as off.
  v.UseViewer = (e.UseViewer & 0x7F) != 0;
  v.EmbeddedThumbs = e.EmbeddedThumbs;
  v.HideOnClose = r.HideOnClose;
  v.ExpertViewMode = r.ExpertViewMode;
  v.ConfirmDeletions = e.ConfirmDeletions;
  v.RecentMode = r.RecentMode == 1;
  v.SaveProfile = saveProfile;
  v.Threads = Clamp(r.CoreThreads, 0, 7);
  return v;
}

// Without single-click the underline box is ignored: (false, true) gives 0.
int ClickStyleFromBoxes(bool singleClick, bool underline) { return !singleClick ? 0 : underline ? 2 : 1; }

std::string DelayLabel(int ms) {
  ms = std::max(ms, 0);
  // Tenths are truncated: 2550 gives "2.5s", 999 gives "0.9s", and a negative delay shows as
  // "0.0s".
  return "&Delay = " + std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + "s";
}

TOptionsControlStates ApplyOptionsRules(TOptionsValues& v, bool fullScreen) {
  TOptionsControlStates s;
  if (v.ScreenBar) {
    // Merged, the tool bar lives in the path box, whose box then stands for it.
    v.ToolBar = false;
    s.ToolBar.Visible = false;
    s.PathBoxCaption = "&Tool bar";
  }
  s.AutoCenter.Enabled = v.AutoSize;
  // Keeps the value consistent with the disabled box, so Apply never stores AutoCenter without
  // AutoSize.
  if (!v.AutoSize) v.AutoCenter = false;
  s.ButtonText.Enabled = v.ToolBarX;
  s.UnderlineAll.Enabled = v.SingleClick;
  s.AmTracker.Enabled = v.AmControls;
  if (fullScreen) {
    s.MaxFullScreen.Enabled = false;
    s.StatusBar.Enabled = false;
    if (v.MaxFullScreen) {
      // Full screen hides these bars now: switching them would show them over the picture.
      for (TControlState* c : {&s.Menus, &s.ToolBar, &s.ImagingBar, &s.PathBox, &s.ScreenBar}) c->Enabled = false;
    }
    if (v.AmMaxFull) {
      for (TControlState* c : {&s.AmControls, &s.AmTracker, &s.AmStatus, &s.AmMaxFull}) c->Enabled = false;
    }
  }
  // Worked out after the full-screen rules, so the box follows both MaxFullScreen's state and the
  // Menus tick.
  s.MaxFullScreenMenu.Enabled = s.MaxFullScreen.Enabled && v.Menus;
  return s;
}

int PlayerVolume(int volume) {
  // Volumes below 1 count as 1. Worked: 1000 gives 0, 500 gives Round(-693.15) = -693, and 1 gives
  // Round(-6907.76) = -6908. A volume above 1000 gives a positive value.
  return static_cast<int>(Round(1000.0 * std::log(std::max(volume, 1) / 1000.0)));
}

namespace {

bool IsPhotoCDExtension(std::string ext) {
  for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext == ".PCD";
}

}  // namespace

void ApplyOptions(const TOptionsValues& v, TOptionsRecords records, IOptionsHost& host) {
  TVControls8900& r = records.Viewer;
  TEControls8900& e = records.Explorer;

  // Viewer bars, each through the viewer's own command; the commands change the record.
  bool barsChanged = false;
  // The host's command flips the record's field, so later comparisons against r see the bar
  // already switched.
  auto toggle = [&](TViewerBar bar) {
    host.ToggleViewerBar(bar);
    barsChanged = true;
  };
  // When merging changes, the tool bar is switched before the screen bar. Its record then already
  // matches, so the ToolBar check below does not switch it a second time.
  if (v.ScreenBar != r.ScreenBar) {
    if (v.ToolBar != r.ToolBar) toggle(TViewerBar::ToolBar);
    toggle(TViewerBar::ScreenBar);
  }
  if (v.StatusBar != r.StatusBar) toggle(TViewerBar::StatusBar);
  if (v.Menus != r.MenuBar) toggle(TViewerBar::MenuBar);
  if (v.ToolBar != r.ToolBar) toggle(TViewerBar::ToolBar);
  if (v.ImagingBar != r.ImagingBar) toggle(TViewerBar::ImagingBar);
  if (v.PathBox != r.PathBox) toggle(TViewerBar::PathBox);

  r.RecentMode = v.RecentMode ? 1 : 0;
  r.MWheelMode = v.MWheelMode ? 1 : 0;
  r.FastBMP = v.FastBMP;
  r.WheelButton = v.WheelButton;
  r.CoreThreads = v.Threads;
  r.AutoSize = v.AutoSize;
  r.AutoCenter = v.AutoCenter;
  r.MaxFullScreen = v.MaxFullScreen;
  r.MaxFullScreenMenu = v.MaxFullScreenMenu;

  bool reopen = false;
  if (v.FaxQuality != r.FaxQuality) {
    r.FaxQuality = v.FaxQuality;
    // Fax quality matters only for a file of more than one page, and the Photo CD step only for
    // .PCD files (compared in uppercase). The file is reopened at most once, even when both
    // change.
    reopen = host.CurrentPageCount() > 1;
  }
  if (v.PhotoCDStep != r.PhotoCDStep) {
    r.PhotoCDStep = v.PhotoCDStep;
    reopen = reopen || IsPhotoCDExtension(host.CurrentExtension());
  }
  if (reopen) host.ReopenCurrentFile();

  r.EffectsSpeed = v.EffectsSpeed;
  r.SlideTextPosition = v.TextPosition;
  if (v.BackgroundColor != r.BackgroundColor) {
    r.BackgroundColor = v.BackgroundColor;
    host.SetViewerBackground(r.BackgroundColor);
  }
  r.FitScreen = v.FitScreen;
  r.FullScreenShow = v.FullScreenShow;
  r.MP3Jukebox = v.MP3Jukebox;
  r.SlideDelay = v.SlideDelay;

  // Compared before the record takes the new values, so the host is called only on a real change
  // and only while media plays.
  const bool playerBarsChanged = v.AmStatus != r.AmStatus || v.AmControls != r.AmControls || v.AmTracker != r.AmTracker;
  r.AmStatus = v.AmStatus;
  r.AmControls = v.AmControls;
  r.AmTracker = v.AmTracker;
  if (playerBarsChanged && host.MediaPlaying()) host.SetPlayerBars(r.AmStatus, r.AmControls, r.AmTracker);
  r.AmAutoPlay = v.AmAutoPlay;
  // A volume of 0 would have no logarithm: the least stored is 1.
  const int volume = std::max(v.Volume, 1);
  if (volume != r.MediaVolume) {
    r.MediaVolume = volume;
    if (host.MediaPlaying()) host.SetPlayerVolume(PlayerVolume(volume));
  }
  r.AmMaxFull = v.AmMaxFull;

  // The viewer is laid out once, after all bar toggles, rather than once per toggle.
  if (barsChanged) host.LayoutViewer();

  bool explorerChanged = v.FolderTree != e.FolderTree || v.StatusBarX != e.StatusBar || v.ToolBarX != e.ToolBar ||
                         v.ButtonText != e.ButtonText;
  e.FolderTree = v.FolderTree;
  e.StatusBar = v.StatusBarX;
  e.ToolBar = v.ToolBarX;
  e.ButtonText = v.ButtonText;
  e.ConfirmDeletions = v.ConfirmDeletions;
  // Tool tips and smart refresh need a refresh rather than a redo of the controls.
  bool refresh = v.ToolTips != e.ToolTips || v.SmartRefresh != e.SmartRefresh;
  e.ToolTips = v.ToolTips;
  e.LargeThumbs = v.LargeThumbs ? 240 : 0;
  records.SaveProfile = v.SaveProfile;
  e.UseViewer = v.UseViewer ? 1 : 0;
  e.SmartRefresh = v.SmartRefresh;
  // Compared with the record, not with the dialog's first look: an earlier Apply may
  // have changed it.
  const int clickStyle = ClickStyleFromBoxes(v.SingleClick, v.UnderlineAll);
  if (clickStyle != e.ClickStyle) {
    e.ClickStyle = clickStyle;
    explorerChanged = true;
  }
  if (explorerChanged) host.ApplyExplorerControls();
  // The controls are applied before the refresh when both are due.
  if (refresh) host.RefreshExplorer();

  r.HideOnClose = v.HideOnClose;
  r.ExpertViewMode = v.ExpertViewMode;
  e.EmbeddedThumbs = v.EmbeddedThumbs;
}

}  // namespace kelvra
