// The viewer window's menus as data: the main menu, the pop-up menu and the close
// menu, the shortcuts that come and go with the window, and the pop-up's rules.
// The window builds its menus from this table; docs list the disabled items from it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/menu_table.h"

namespace kelvra {

inline constexpr const char* kMainMenuPopup = "MainMenuPopup";
inline constexpr const char* kCloseMenu = "CloseMenu";

// Parents come before their children, and items appear in menu order.
std::span<const TMenuItemDef> ViewerMenuItems();
const TMenuItemDef* FindViewerMenuItem(std::string_view name);

// The items of the main menu and its sub-menus whose command is not there yet.
std::vector<const TMenuItemDef*> DisabledViewerMenuItems();

// Whether an item's command changes, copies, prints or passes on the picture's pixels, so
// that a photograph shown reduced from its file must first be decoded at full size: the
// items of Edit, Image, Lab and Enhance except those that only look, select or replace
// the picture, and "&Print".
bool UsesFullSizePicture(std::string_view item);

// The shortcuts that ShortCuts_Enable assigns and ShortCuts_Disable removes, so the
// explorer can use the same keys while the viewer is hidden.
struct TShortCutDef {
  const char* Name;
  const char* ShortCut;
};
std::span<const TShortCutDef> SwitchedShortCuts();
// The one entry of the table that stays assigned while the viewer is hidden.
inline constexpr const char* kKeptShortCutItem = "mnuBookmarksView";

// Where MainMenuPopup was opened.
enum class TPopupSource { MenuBar, Picture, MediaPlayer, ToolBar, StatusBar, BookmarkEdit };

struct TPopupContext {
  TPopupSource Source = TPopupSource::MenuBar;
  int BookmarkCount = 0;
  bool PageControlsActive = false;  // a multi-page file is shown
  bool FullScreen = false;
  bool FullScreenHidesBars = false;  // "Max Full screen" (chkMaxFullScreen)
  bool MediaPlaying = false;
  bool ClipboardHasBitmap = false;
  int PictureDepth = 24;  // bits per pixel of the current picture
  bool ToolBarMerged = false;  // the tool bar sits in the path box (chkScreenBar)
};

struct TMenuItemState {
  std::string Name;
  bool Visible = true;
  bool Enabled = true;   // before the item's own EnabledNow flag
  std::string Caption;   // the caption to show
};

// The visibility, enabling and captions that MainMenuPopup sets, for every item it
// touches: the pop-up's own items, the bar switches, the paste items and the depth
// commands (the last three are shared with the main menu).
std::vector<TMenuItemState> MainMenuPopupStates(const TPopupContext& context);

}  // namespace kelvra
