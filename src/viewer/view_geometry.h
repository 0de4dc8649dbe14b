// The viewer's geometry as plain functions: how large the picture is shown and where,
// where the scroll box and its positions stand, how the zoom steps, how large the
// window becomes, and which command a key gives. The window only applies the results.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kelvra {

struct TViewSize {
  int32_t Width = 0, Height = 0;
  friend bool operator==(const TViewSize&, const TViewSize&) = default;
};

struct TViewPoint {
  int32_t X = 0, Y = 0;
  friend bool operator==(const TViewPoint&, const TViewPoint&) = default;
};

struct TViewRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TViewRect&, const TViewRect&) = default;
};

inline constexpr int32_t kMinZoom = 25;
inline constexpr int32_t kMaxZoom = 800;
inline constexpr int32_t kZoomStep = 25;

// ---- Fitting ----

// w x h fitted into the box with its aspect kept, products through MulDiv. A picture
// without area, or an empty box, gives 0 x 0.
TViewSize ScaleToFit(TViewSize picture, TViewSize box);

// Each side limited to the area, then centred in it (offset = (area - size) div 2).
TViewRect CenterInArea(TViewSize size, TViewSize area);

// Where ResizeImage puts the picture control: fitted into the area; while a slideshow
// runs or without upsampled fit, a picture smaller than the area both ways keeps its size.
TViewRect ResizeImageRect(TViewSize picture, TViewSize area, bool upsampledFit, bool slideshow);

// ---- Zoom ----

// Trunc(side x zoom x 0.01) in floating point, for each side.
TViewSize AutoZoomSize(TViewSize picture, int32_t zoom);

struct TAutoZoomLayout {
  TViewRect Control;  // the picture control (scroll box coordinates)
  TViewSize Range;    // the scroll ranges; 0 x 0 in fit mode
};
// AutoZoom: in fit mode the zoomed size is placed as ResizeImage places; otherwise the
// control stands at 0,0 and the ranges are its size.
TAutoZoomLayout AutoZoomLayout(TViewSize picture, int32_t zoom, bool fitMode, TViewSize area);

enum class TViewCursor { Arrow, Hand };

struct TScrollBoxLayout {
  TViewRect Box;              // the scroll box (form client coordinates), bars included
  TViewSize Visible;          // the part of the picture the box shows
  bool ScrollBars = false;    // shown in zoom mode, hidden in fit mode
  bool HorzBar = false;       // the picture is wider than the area
  bool VertBar = false;       // the picture is taller than the area
  bool HandScrollable = false;
  TViewCursor Cursor = TViewCursor::Arrow;
  friend bool operator==(const TScrollBoxLayout&, const TScrollBoxLayout&) = default;
};
// LayoutScrollBox: the box takes the available area; in zoom mode a bar needed for the
// picture lies outside the area (the box grows by the bar's width), and at zoom 200 and
// more the shown part is trimmed to whole magnified pixels, the box moving right and down.
TScrollBoxLayout ScrollBoxLayout(TViewRect area, bool fitMode, TViewSize control, int32_t zoom,
                                 int32_t scrollBarWidth);

// ApplyZoom's scroll mapping: each position keeps its percentage of the range; at zoom
// 200 and more it stays within range - visible and falls on the zoom grid; never below 0.
// An empty old range counts as 0 %.
TViewPoint ApplyZoomPosition(TViewPoint oldPosition, TViewSize oldRange, TViewSize newRange,
                             TViewSize visible, int32_t zoom);

struct TZoomView {
  TAutoZoomLayout Zoomed;
  TScrollBoxLayout Layout;
  TViewPoint Position;
  std::string StatusText;  // status panel 1, "300%"
};
// The whole of ApplyZoom in zoom mode: AutoZoom, LayoutScrollBox and the new positions.
// The zoom is kept within 25..800.
TZoomView ApplyZoomView(TViewSize picture, int32_t zoom, TViewPoint oldPosition, TViewSize oldRange,
                        TViewRect area, int32_t scrollBarWidth);

// "Fit" in fit mode, else the zoom and "%".
std::string ZoomStatusText(bool fitMode, int32_t zoom);

int32_t ClampZoom(int32_t zoom);
// "+" and "-": one step of 25, nothing at the ends; the result stays within 25..800.
int32_t ZoomIn(int32_t zoom);
int32_t ZoomOut(int32_t zoom);
// The slider's value when it differs from the zoom (within 25..800), else nothing.
std::optional<int32_t> ZoomFromSlider(int32_t sliderValue, int32_t zoom);
// "&Zoom to": the dialog's value rounded down to a multiple of 25, within 25..800.
int32_t ZoomToValue(int32_t value);

// The available area: the client less the imaging bar (left), the tool bar panel and the
// path box (top) and the status bar (bottom); a hidden bar has size 0.
struct TViewChrome {
  TViewSize Client;            // the form's client area below the menu bar
  TViewSize Frame;             // the window's outer size less Client (border, caption, menu bar)
  bool MenuBar = true;         // the menu bar shows
  int32_t SideWidth = 0;       // PanelSide
  int32_t ToolHeight = 0;      // PanelTool
  int32_t HistoryHeight = 0;   // PanelHistory
  int32_t StatusHeight = 0;    // the status bar
};
TViewRect AvailableArea(const TViewChrome& chrome);

// ---- Zoom tool, zoom region, hand tool ----

// Round(picture size x point / control size) for each coordinate; 0 without a control.
TViewPoint ControlToPicture(TViewPoint point, TViewSize control, TViewSize picture);
// Both corners mapped as above (the rectangle normalised first).
TViewRect ControlRectToPicture(TViewRect rect, TViewSize control, TViewSize picture);

// The first zoom from 100 in steps of 25 at which the region (limited to the picture)
// reaches the area in either direction, at most 800.
int32_t RegionZoom(TViewSize region, TViewSize picture, TViewSize area);

// The grid a zoomed region is scrolled to: zoom div 100 for 8 bits and more, else 8.
int32_t RegionGrid(int32_t zoom, int bitsPerPixel);

// A region worth zooming to again: inside the picture with positive size.
bool RegionReusable(TViewRect region, TViewSize picture);

struct TZoomTarget {
  int32_t Zoom = 100;
  TViewPoint Scroll;   // scroll positions at that zoom
  TViewRect Region;    // picture coordinates; empty for a plain click
  bool ZoomedIn = false;  // a region was zoomed to; the next click returns to fit mode
  friend bool operator==(const TZoomTarget&, const TZoomTarget&) = default;
};

// Zoom to a region in picture coordinates: RegionZoom, then scroll to its top-left x
// zoom / 100, rounded down to RegionGrid.
TZoomTarget ZoomToRegion(TViewRect region, TViewSize picture, int bitsPerPixel, TViewSize area);

// A marquee counts for the zoom tool when it is larger than 16 x 16 screen pixels.
bool MarqueeZooms(TViewRect marquee);

// A zoom-tool click in fit mode (control coordinates): with a marquee that counts, zoom
// to its region; otherwise 100 % with the clicked picture point at the centre.
TZoomTarget ZoomToolClick(TViewPoint click, std::optional<TViewRect> marquee, TViewSize control,
                          TViewSize picture, int bitsPerPixel, TViewSize area);

// The hand tool's mouse-down point: down to a multiple of zoom div 100 when that is at
// least 2, then to a multiple of 8 for 1-bit pictures.
TViewPoint SnapToZoomGrid(TViewPoint point, int32_t zoom, int bitsPerPixel);

struct THandDrag {
  TViewPoint Start;   // the start point for the next move
  TViewPoint Scroll;  // the new scroll positions
  friend bool operator==(const THandDrag&, const THandDrag&) = default;
};
// One move of a hand-tool drag: controlPos is the control's left/top in the scroll box.
THandDrag HandDragMove(TViewPoint start, TViewPoint mouse, TViewPoint controlPos);

// ---- Aspect modes ----

// The tags of mnuAspect.
enum TAspectMode : int32_t { amOneToOne = 1, amTV = 4, amCustom = 8, amWide = 9, amFitWidth = 100 };

// The size each opened picture is resampled to (best fit is amOneToOne with aspectResize).
TViewSize AspectSize(TViewSize picture, int32_t aspectMode, bool aspectResize, int32_t customAspect,
                     TViewSize area);

// The text of the "View with automatic resizing" question, without the expert line.
std::string AspectPromptText(int32_t aspectMode, bool aspectResize);

// ---- Full screen and window sizes ----

// 0, 0, screen width - 1, screen height - 1.
TViewRect FullScreenBounds(TViewSize screen);

// Full screen remembers the window's bounds on entering and gives them back on leaving.
struct TFullScreen {
  bool Active = false;
  TViewRect Saved;
  // The full-screen bounds; entering again keeps the first remembered bounds.
  TViewRect Enter(TViewRect current, TViewSize screen);
  // The remembered bounds.
  TViewRect Leave();
  // The item's caption: "Normal window" while active, else "Full screen".
  const char* Caption() const { return Active ? "Normal window" : "Full screen"; }
};

struct TFullScreenBars {
  bool Menus = true, ToolBar = true, PathBox = true, ImagingBar = true, StatusBar = false;
  friend bool operator==(const TFullScreenBars&, const TFullScreenBars&) = default;
};
// Which bars stay in full screen: the status bar never; with "Max &Full screen" the
// menus only "with Men&us", and not the tool bar, path box or imaging bar.
TFullScreenBars FullScreenBars(bool maxFullScreen, bool withMenus);

// 54 x (width of "wxwxwxwxwx" div 10), at least 361.
int32_t MenuWidthFor(int32_t sampleTextWidth);
// MenuWidth x ppi / 96 with the tool bar hidden or merged, else 16 + the button widths.
int32_t MinimumWindowWidth(int32_t menuWidth, int32_t pixelsPerInch, bool toolBarHiddenOrMerged,
                           std::span<const int32_t> toolButtonWidths);

struct TWindowLimits {
  TViewSize Screen;
  int32_t MinimumWidth = 0;  // MinimumWindowWidth
  int32_t MenuWidth = 361;
};

// Content + frame + the visible bars, limited to the screen; then at least the minimum
// window width when applyMinimum, and at least MenuWidth with the menu bar.
TViewSize WindowSizeForContent(TViewSize content, const TViewChrome& chrome, const TWindowLimits& limits,
                               bool applyMinimum);
// "Adjust window": the minimum width applies outside fit mode and full screen.
TViewSize AdjustWindowSize(TViewSize control, const TViewChrome& chrome, const TWindowLimits& limits,
                           bool fitMode, bool fullScreen);
// The window following an opened picture (chkAutoSize, zoom mode).
TViewSize FollowPictureSize(TViewSize picture, const TViewChrome& chrome, const TWindowLimits& limits,
                            bool fullScreen);

struct TWindowMode {
  bool Maximized = false, Minimized = false, Borderless = false;
};
// SetWindowSize: nothing for a maximised, minimised or borderless window; otherwise the
// size at the current position, moved to fit on the screen (autoSize) or centred
// (autoCenter), never at negative coordinates.
std::optional<TViewRect> SetWindowSizeRect(TViewPoint position, TViewSize size, TViewSize screen,
                                           bool autoSize, bool autoCenter, TWindowMode mode);

// A normal window moved back inside the screen after a resize.
TViewRect KeepOnScreen(TViewRect window, TViewSize screen);

// "Custom Viewport": the largest viewing area on the screen, and the window size that
// gives a viewing area of the chosen size.
TViewSize LargestViewport(const TViewChrome& chrome, TViewSize screen);
TViewSize WindowSizeForViewport(TViewSize viewport, const TViewChrome& chrome);

// The file item of the menu bar in full screen with menus: roomChars is the screen width
// less the menu captions, in average characters. "Untitled WxH" for pictures without a
// file; "..." when 11 characters or fewer remain after 26 are kept back; else the edit's
// text (or the file name alone, or its end) and the size text, after "n of N" with two
// or more bookmarks, and " Fit" in fit mode.
std::string FullScreenFileCaption(int32_t roomChars, bool untitled, TViewSize picture, const std::string& editText,
                                  const std::string& sizeText, int32_t index, int32_t count, bool fitMode);

// ---- Keys ----

// Key codes: letters and digits are their upper-case characters, the rest these.
enum TViewKey : int32_t {
  vkEscape = 0x1B,
  vkSpace = 0x20,
  vkLeft = 0x25,
  vkUp = 0x26,
  vkRight = 0x27,
  vkDown = 0x28,
  vkMultiply = 0x6A,  // numeric keypad
  vkAdd = 0x6B,
  vkSubtract = 0x6D,
  vkF1 = 0x70,
  vkF6 = 0x75,
};

struct TKeyInput {
  int32_t Key = 0;
  bool Shift = false, Ctrl = false, Alt = false;
};

struct TKeyState {
  bool HistoryFocused = false;  // the bookmark edit has the focus
  bool SlideshowRunning = false;
  bool MediaPlaying = false;
  bool FullScreen = false;
  bool MenusHidden = false;     // full screen hid the menus
  bool MenuBar = true;          // the menu bar is switched on
  bool FitToWindow = true;
  bool HasBookmarks = false;
};

struct TKeyCommand {
  std::string_view Name;  // empty: the key does nothing
  int32_t Argument = 0;   // the zoom of "Zoom"
  friend bool operator==(const TKeyCommand&, const TKeyCommand&) = default;
};

// Conditions a row of the key table needs.
enum TKeyNeeds : uint32_t {
  knNone = 0,
  knTyping = 1,        // not while the bookmark edit has the focus
  knNoShow = 2,        // not during slideshows or media playback
  knHistoryFocus = 4,  // only while the bookmark edit has the focus
  knSlideshow = 8,
  knFullScreen = 16,
  knBookmarks = 32,
  knZoomMode = 64,
  knNoMenus = 128,     // full screen with hidden menus, or no menu bar
};

enum class TShiftRule { Any, Off, On };

struct TKeyRow {
  int32_t Key;
  bool Ctrl;
  TShiftRule Shift;
  uint32_t Needs;
  std::string_view Command;  // a menu item's name where one exists
  int32_t Argument;
};

// FormKeyDown as data, in the order of matching (the first row that applies wins).
std::span<const TKeyRow> ViewerKeyTable();
// The command of a key in that state; nothing with Alt held.
TKeyCommand ViewerKeyCommand(const TKeyInput& key, const TKeyState& state);

}  // namespace kelvra
