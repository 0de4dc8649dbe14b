// The options dialog without its window: what each control shows (from the two
// settings records), how the boxes depend on one another, and what applying does to
// the records and, through a host, to the open windows.
#pragma once

#include <cstdint>
#include <string>

#include "explorer/econtrols8900.h"
#include "viewer/vcontrols8900.h"

namespace kelvra {

// The pages in the order of their tabs.
enum TOptionsPage { opViewer = 0, opGraphics, opSlideshow, opMultimedia, opExplorer, opAdvanced };
inline constexpr int kOptionsPageCount = 6;

// The page a call's page argument selects: 1 Graphics, 2 Slideshow, 3 Multimedia,
// 4 Explorer, anything else Viewer.
TOptionsPage OptionsPageFromArgument(int page);
// The help context of a page: 103 for the viewer's pages, 102 for Explorer and Advanced.
int OptionsPageHelpContext(TOptionsPage page);
// The page argument of the viewer's "&Options...": Multimedia while media plays, Graphics
// in full screen without the menus, else Viewer.
int ViewerOptionsPage(bool mediaPlaying, bool fullScreen, bool fullScreenKeepsMenus);

// ShowOptionsDialog's answers.
inline constexpr int kOptionsOk = 0;
inline constexpr int kOptionsCancelled = -999;

// The radio groups' ranges.
inline constexpr int kPhotoCDSteps = 7;
inline constexpr int kFaxQualities = 4;

// What the controls hold: one field per control.
struct TOptionsValues {
  // Viewer
  bool Menus = true, ToolBar = true, PathBox = true, ImagingBar = true, StatusBar = true;
  bool MaxFullScreen = false, MaxFullScreenMenu = true;
  uint32_t BackgroundColor = 0xFFFFFF;  // Windows RGB value
  bool ScreenBar = false, AutoSize = false, AutoCenter = false, MWheelMode = true;
  int WheelButton = 0;
  // Graphics
  int PhotoCDStep = 3, FaxQuality = 2;
  bool FastBMP = true;
  // Slideshow
  int EffectsSpeed = 1, TextPosition = 0;
  bool FitScreen = true, FullScreenShow = true, MP3Jukebox = false;
  int SlideDelay = 500;
  // Multimedia
  bool AmControls = true, AmTracker = true, AmStatus = true, AmMaxFull = true, AmAutoPlay = true;
  int Volume = 500;
  // Explorer
  bool FolderTree = false, ToolBarX = true, ButtonText = true, StatusBarX = true;
  bool SingleClick = true, UnderlineAll = false, ToolTips = true, LargeThumbs = false;
  bool SmartRefresh = true, UseViewer = false;
  // Advanced
  bool EmbeddedThumbs = true, HideOnClose = true, ExpertViewMode = false, ConfirmDeletions = true;
  bool RecentMode = true, SaveProfile = true;
  int Threads = 2;

  friend bool operator==(const TOptionsValues&, const TOptionsValues&) = default;
};

// Filling: every control takes its field. Out-of-range indexes are pulled into the
// ranges of their controls.
TOptionsValues OptionsFromRecords(const TVControls8900& viewer, const TEControls8900& explorer, bool saveProfile);

// Click style from the two boxes: 0 double-click, 1 single-click, 2 with underlined items.
int ClickStyleFromBoxes(bool singleClick, bool underline);

// "&Delay = 2.5s": whole seconds and tenths.
std::string DelayLabel(int milliseconds);

// How a control stands: enabled and visible, and the caption where it changes.
struct TControlState {
  bool Enabled = true;
  bool Visible = true;
  friend bool operator==(const TControlState&, const TControlState&) = default;
};

// The boxes whose state depends on others or on full screen.
struct TOptionsControlStates {
  TControlState Menus, ToolBar, PathBox, ImagingBar, StatusBar, MaxFullScreen, MaxFullScreenMenu, ScreenBar;
  TControlState AutoCenter;
  TControlState AmControls, AmTracker, AmStatus, AmMaxFull;
  TControlState ButtonText, UnderlineAll;
  std::string PathBoxCaption = "&Path box";
  friend bool operator==(const TOptionsControlStates&, const TOptionsControlStates&) = default;
};

// The dependency rules. values may be changed: merging unticks the tool bar box, and
// "Auto Si&ze" off unticks "Auto Ce&nter". Only the dialog's boxes change: the records
// change on Apply.
TOptionsControlStates ApplyOptionsRules(TOptionsValues& values, bool fullScreen);

// The viewer's bars that applying switches through the viewer's own commands.
enum class TViewerBar { MenuBar, ToolBar, StatusBar, ImagingBar, PathBox, ScreenBar };

// What applying asks of the open windows. The records are changed by ApplyOptions;
// the host makes the windows follow them.
class IOptionsHost {
 public:
  virtual ~IOptionsHost() = default;
  // The viewer's view command for the bar: it flips the record's field and shows the result.
  virtual void ToggleViewerBar(TViewerBar bar) = 0;
  virtual void LayoutViewer() = 0;
  virtual void SetViewerBackground(uint32_t windowsColor) = 0;
  // The current file, and its pages.
  virtual int CurrentPageCount() const = 0;
  virtual std::string CurrentExtension() const = 0;
  virtual void ReopenCurrentFile() = 0;
  // Media: a player plays now; its bars and volume.
  virtual bool MediaPlaying() const = 0;
  virtual void SetPlayerBars(bool status, bool controls, bool tracker) = 0;
  virtual void SetPlayerVolume(int volume) = 0;
  // The explorer shows its record again: bars, button text, folder tree, click style.
  virtual void ApplyExplorerControls() = 0;
  virtual void RefreshExplorer() = 0;
};

// The records the dialog edits, and the explorer's working "Save &profile" value.
struct TOptionsRecords {
  TVControls8900& Viewer;
  TEControls8900& Explorer;
  bool& SaveProfile;
};

// The player's volume property for a stored volume: Round(1000 x ln(volume / 1000)).
int PlayerVolume(int volume);

// "&Apply" and "Ok": the records take the values and the windows follow.
void ApplyOptions(const TOptionsValues& values, TOptionsRecords records, IOptionsHost& host);

}  // namespace kelvra
