// TWebForm: the viewer window. It owns the menus, the bars, the path box, the status
// bar and the picture area; the settings record it shows lives with the application.
#pragma once

#include <QMainWindow>
#include <QPoint>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/qt/menu_builder.h"
#include "lab/lab_editor.h"
#include "viewer/bookmarks.h"
#include "viewer/depth_commands.h"
#include "viewer/file_commands.h"
#include "viewer/lab_document_host.h"
#include "viewer/picture_document.h"
#include "viewer/picture_loader.h"
#include "viewer/picture_save.h"
#include "viewer/selection.h"
#include "viewer/vcontrols8900.h"
#include "viewer/view_geometry.h"
#include "viewer/viewer_menus.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPrinter;
class QScrollArea;
class QSlider;
class QTextEdit;
class QToolBar;
class QTimer;
class QToolButton;

namespace kelvra {

class TBatchForm;
class TCommentForm;
class TCompareForm;
class TPix;
class TScrollBox;

class TWebForm : public QMainWindow {
  Q_OBJECT
 public:
  // settings must outlive the window; the bar switches change it in place.
  explicit TWebForm(TVControls8900& settings, QWidget* parent = nullptr);
  ~TWebForm() override;

  // Menu items and menus by their object names (nullptr when unknown).
  QAction* Item(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;
  QMenu* MainMenuPopup() const { return Menu(kMainMenuPopup); }
  QMenu* CloseMenu() const { return Menu(kCloseMenu); }

  // Bars, check marks and colours from the record; then the bar rules.
  void ApplySettings();
  // The window's bounds (screen coordinates) and bar switches back into the record.
  void StoreSettings();
  // Shows and hides the bars by the record and lays out the path box.
  void ApplyBars();
  // Places the window from the record's viewer bounds (RestoreWindowBounds).
  void RestoreBounds();

  void ShortCuts_Enable();
  void ShortCuts_Disable();

  // What MainMenuPopup decides from, as the window knows it now.
  TPopupContext PopupContext(TPopupSource source) const;
  // Applies the pop-up's rules to the items (also run when a top menu opens).
  void UpdateMenuStates(const TPopupContext& context);
  // Runs the rules for that control and opens MainMenuPopup at the point.
  void PopupMainMenu(TPopupSource source, const QPoint& globalPos);
  void PopupCloseMenu(const QPoint& globalPos);

  // Shows help for a context number (0: the contents).
  void ShowHelp(int context);
  // Set by the application; without it help pages open on the desktop.
  std::function<void(int)> HelpHandler;

  // Asked before the window closes (FormCloseQuery); false refuses the close.
  std::function<bool()> CloseQuery;

  // Until media exist, the pop-up rules read this.
  void SetMediaPlaying(bool on) { mediaPlaying_ = on; }

  // ---- The current picture ----
  // The picture document: the current picture and every change to it. The window only
  // shows what it holds.
  TPictureDocument& Document() { return document_; }
  const TPictureDocument& Document() const { return document_; }

  // The Open command: the Open dialog, then the first chosen file.
  void BtnOpenClick();
  // Files chosen in the Open dialog: all but the first go to the bookmark list, the
  // first is opened.
  void OpenChosenFiles(const std::vector<std::string>& files);
  // Opens path by its type; true when a picture (or text) is shown. A failure is said
  // in a message and leaves the shown picture and its name as they were.
  bool BtnOpenEx(const std::string& path);
  // A file handed over from outside (command line, explorer).
  void DragOpen(const std::string& path);
  // Files dropped on the window.
  void DropFiles(const std::vector<std::string>& files);
  void mnuReloadClick();
  void mnuEmbeddedClick();
  void mnuScaleJPEGClick();
  // Tags: 1 next, -1 previous, 0 first, 999 last.
  void mnuPageChange(int tag);
  void mnuNewClick();
  void mnuImageInfoClick();
  void UpdateCaption();
  QTextEdit* RichEdit() const { return richEdit_; }

  // ---- The editing frame ----
  void mnuUndoClick();
  // Crop (crop true) or copy the selection.
  void mnuCopyMaskClick(bool crop);
  void mnuTrim1Click();
  void mnuCopyClick();
  void mnuCopyViewportClick();
  void mnuPasteClick();
  void mnuPasteMask1Click();
  // The grid presets: 0 select, 1 copy, 2 paste.
  void mnuPreset_Region(int mode);
  void mnuMirrorVertClick(bool vertical);
  // Clockwise hundredths; ask: "&Normal" asks the angle; fine: the fine mode.
  void mnuRotateClick(int32_t angle, bool ask, bool fine);

  // ---- Saving ----
  TSaveState SaveState;  // its SaveFolder is "SaveDir"
  void mnuSaveClick();
  // "Advanced JPEG Compression" on the current picture.
  void mnuCompressClick();
  // After a save under a new name: the bookmarks and the caption follow it.
  void PictureSaved(const std::string& path);
  // A Lab script's SAVE (ScriptSaveCommand through this window's dialog).
  bool ScriptSave(const std::string& suffix, bool first, std::filesystem::path& written, std::string& error);
  // ---- Automatic corrections ----
  // An Auto Fix menu item or side-bar button by its name, with the satisfaction prompt.
  void mnuAutoFixClick(const char* item);
  // The Conform commands of the "&Advanced" submenu, "&Zero map" and "C&enter".
  void mnuConformDataClick(const char* item);
  bool AutoFixPromptOff = false;  // the "Auto &Fix" switch: no more prompts this run
  // ---- Neighbourhood filters ----
  // "&Details / Sharpen", "&Clean / Soften", "De&Pixelate (CCD)" and "De&Screen" by item name.
  void mnuFilterClick(const char* item);

  // ---- The view ----
  int32_t ZoomPercent = 100;  // 25..800
  // Fit mode: the picture fitted into the viewing area; zoom mode: at ZoomPercent, scrolled.
  void ChangeView();
  // Leaves fit mode and shows the picture at the zoom, keeping the scroll position.
  void ApplyZoom(int32_t zoom);
  void mnuFitWindowClick();
  void mnuZoomClick();
  // Full screen on or off: one pixel short of the screen, the old bounds restored.
  void mnuFullScrnClick();
  bool InFullScreen() const { return fullScreen_.Active; }
  // Aspect modes: tag 1 (plain or, with resize, best fit), 4, 9, 100, 8 (custom).
  int32_t AspectMode = amOneToOne;
  bool AspectResize = false;
  void mnuAspectClick(int32_t tag, bool resize);
  void ResetAutoViewOptions();
  // "&Gamma": the view gamma, applied now and after every later open.
  void mnuViewGammaClick();
  // "Adjust window": the window sized to the picture control and the visible bars.
  void mnuOptimizeWindowClick();
  // "Custom Viewport": the window sized so the viewing area has the chosen size.
  void mnuAdjustViewportClick();
  // The window's outer size set at its place, moved onto the screen (autoSize) or centred.
  void SetWindowSize(TViewSize outer, bool autoSize, bool autoCenter);
  TViewChrome Chrome() const;
  TWindowLimits Limits() const;

  // ---- Mouse tools and the selection ----
  enum class TMouseTool { Hand, Select, Zoom };
  TMouseTool MouseTool() const { return mouseTool_; }
  // Puts the tool's button down; the hand tool clears the marquee.
  void SelectMouseTool(TMouseTool tool);
  // The buttons' own clicks.
  void chkHandToolClick();
  void chkSelectToolClick();
  void btnZoomToolClick();
  // A click of the zoom tool at a point of the picture control.
  void Sky95Click(TViewPoint point);
  void mnuZoomRegionClick();
  // The marquee command; selectAll takes the whole picture without asking.
  void mnuRegion1Click(bool selectAll = false);
  bool MarqueeShown = false;
  TSelection MarqueeRect;  // control coordinates; the picture's are the document's
  // The selection shown as the marquee (DisplaySelection).
  void ShowSelection();

  // ---- Bookmarks ----
  TBookmarks Bookmarks;
  void UpdateHistory(bool fromOpen);
  void UpdateHistoryEdit();
  void HistoryControls();
  void HistoryChangeUpdate();
  void btnNextImageClick();
  void btnPrevImageClick();
  void mnuFirstImageClick(bool last);
  void HistoryClick();
  // Enter in the path box.
  void HistoryKeyPress();
  void mnuBookmarkUnmarkClick();
  void mnuHistoryClearClick();
  void mnuHistorySortClick(bool descending);
  void mnuBookmarkUpClick(bool down);
  // Without a file the Load Bookmarks dialog asks for one.
  void mnuHistoryLoadClick(const std::string& file = {});
  void mnuHistorySaveClick();
  void mnuBookmarksViewClick();
  void btnExploreClick();
  // Key D: the current bookmarked file to the trash, then the entry that takes its place.
  void RecycleCurrentFile();
  // After the current entry left the list: opens the entry now at its place (next), or
  // shows the blank picture when none is left.
  void ShowEntryInPlace(const std::optional<std::string>& next);
  // "latest_bookmarks.vop" in the program folder, at exit.
  void SaveLatestBookmarks();

  // Set by the application.
  std::function<bool()> AskCloseNow;                            // the unsaved-changes question
  std::function<void(const std::string& folder)> ExploreFolder;  // the explorer shows that folder
  std::function<void(const std::string& folder)> AddRecentFolder;
  std::function<void(const std::string& file)> PlaySlideList;   // ".VOV"
  std::function<void(const std::string& file)> OpenArchive;     // ".ZIP"
  std::function<bool()> ConfirmDeletions;  // the explorer's "confirm deletions" (on when unset)

  // ---- File commands, wallpaper, file types and colour depth ----
  // "Cop&y to", "&Move to", the batch "&Move" and the keys Y and M.
  void mnuFMoveClick(TMoveSource source);
  // "[Recyle]", "&Delete" and the batch "&Delete"; Shift deletes for good, Ctrl makes a batch.
  void mnuDeleteClick(bool batchItem);
  void mnuWallpaperSet1Click();
  void mnuWallpaperClear1Click();
  void mnuAssociationsClick(bool change);
  // "&Promote to" 24, 8 or 4 bits; "Red&uce to" and the poster items.
  void mnuPromoteClick(int bits);
  void mnuReduceClick(TReduceItem item);
  std::function<void()> StopBackgroundWork;  // the explorer's thumbnailing and monitor, media
  std::function<void()> RefreshExplorer;     // the explorer shows the files as they are now
  TFileCommandState FileCommands;            // the run's last destination and silenced questions
  // Settings of the run the opening reads.
  TOpenOptions OpenOptions() const;

  TPix* Sky95() const { return sky95_; }
  QScrollArea* ScrollBox() const;
  QWidget* PanelTool() const { return panelTool_; }
  QWidget* PanelHistory() const { return panelHistory_; }
  QWidget* PanelSide() const { return panelSide_; }
  QToolBar* ToolBar1() const { return toolBar1_; }
  QToolBar* ToolBar2() const { return toolBar2_; }
  QToolBar* SideBar() const { return sideBar_; }
  QComboBox* History() const { return history_; }
  QSlider* ZoomBar() const { return zoomBar_; }
  QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

  // ---- The Lab ----
  // "&Edit script": the "Lab Script" window, made on first use and then only shown.
  void mnuBatchEditor1Click();
  // "&Perform script" (F9): the view-settings question, then the editor's "&Perform".
  void mnuPerformBatch1Click();
  // The editor's "&Perform": the script runs on the picture; Esc or a click on it stops.
  void PerformScript();
  TLabEditor& LabEditor() { return labEditor_; }
  // Told when a run ends (the application's one-shot then says "Lab done.").
  std::function<void()> LabRunEnded;
  TBatchForm* BatchForm() const { return batchForm_; }

  // ---- JPEG text ----
  // "E&XIF/ Comments": the "JPEG Text" window on the current JPEG file (else a chosen one).
  void mnuJpegTextClick();
  // The window, made on first use and placed from the record's bounds.
  TCommentForm* CommentForm();
  // ---- Printing ----
  // "&Print": the setup window, then the picture in memory on the page.
  void mnuPrintClick();
  // The printer of the run (the PDF file when the system has no printer).
  QPrinter& Printer();

  // ---- Comparisons ----
  // The "Comparisons" window, made on first use and then only shown and hidden.
  TCompareForm* CompareForm();
  // ---- Options ----
  // "&Options..." (Alt+O): the shortcuts are off while the dialog is open.
  void mnuOptionsClick();
  // Set by the application: shows the options dialog for this window.
  std::function<void()> ShowOptions;
  // What applying options asks of the viewer: a bar switched through its view command
  // (the item's name), the background taken from the record, the view laid out again.
  void ToggleBarItem(const char* item);
  void ApplyBackground();
  bool MediaPlaying() const { return mediaPlaying_; }

  // Shows the blank 32 x 32 picture.
  void ShowBlankPicture();
  // The status bar's first panel; the document's status texts land here too.
  void SetStatusText(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildMenus();
  void BuildBars();
  void BuildStatusBar();
  void ConnectCommands();
  void BarSwitch(bool TVControls8900::*field, bool on);
  void LayoutPathBox();
  void UpdateCheckMarks();
  void ConnectOpenCommands();
  void ConnectBookmarkCommands();
  // What the window shows follows the document.
  void DocumentChanged(uint32_t changes);
  void ConnectEditCommands();
  void ConnectSaveCommands();
  void ConnectFileCommands();
  // The list and the picture after a file command changed the bookmarks.
  void FileCommandDone(const TFileCommandResult& result);
  void ConnectEnhanceCommands();
  void ConnectColourCommands();
  int32_t artifactsStrength_ = 48;  // the last strength of "Add &Artifacts", for the run
  void UpdateEnhanceItems();
  void ConnectFilterCommands();
  void UpdateFilterItems();
  // The edit items and buttons that depend on the picture, the selection and undo.
  void UpdateEditItems();
  // The open options and extras of the viewer's settings now.
  TOpenExtras OpenExtras() const;
  // After a successful open: status, view, caption, bookmarks.
  void PictureOpened(bool jpeg, int64_t elapsedMs);
  void ShowText(const std::string& path);
  void ShowPictureArea();
  void ShowSizeText();
  bool AskDiscard();
  void PagesVisible(bool on);
  void MultiPageDisable();
  void ConnectViewCommands();
  // The hand tool, the wheel and the middle button on the picture; true when handled.
  bool PictureMouseEvent(QEvent* event);
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // The picture is its file decoded reduced, unedited: a new decode may replace it.
  bool ShownReducedFromFile() const;
  // A JPEG shown reduced is decoded again at full size (false when it is not).
  bool DecodeAtFullSize();
  // Decodes the current file again, reduced for that area (0 x 0: full size), keeping
  // the marquee and the remembered regions on the same part of the picture.
  bool RedecodeFor(int32_t areaWidth, int32_t areaHeight);
  // Every command that works on the pixels starts from the file's full size, so an edit
  // saved over a photograph never makes it smaller (Half JPEG mode included).
  void ConnectFullSizeDecode();
  // Fit mode: a picture decoded too small for the grown viewing area is decoded again.
  void RefitDecode();
  // A key of the viewer's key table; false when the table has nothing for it.
  bool ViewerKey(QKeyEvent* event);
  // Ctrl with the wheel: one zoom step in or out, the picture point under the pointer kept.
  void WheelZoom(const QPoint& atViewport, bool in);
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void ConnectLabCommands();
  void ConnectResizeCommands();
  void ConnectExifCommands();
  TCommentForm* commentForm_ = nullptr;
  void ConnectPrintCommands();
  void ConnectCompareCommands();
  TCompareForm* compareForm_ = nullptr;
  std::unique_ptr<QPrinter> printer_;
  QString defaultPdfName_;  // the PDF name the print chose itself
  void ConnectOptionsCommands();
  TLabEditor labEditor_;
  TBatchForm* batchForm_ = nullptr;
  std::unique_ptr<TDocumentLabHost> labHost_;
  bool scriptViewYesToAll_ = false;

  TVControls8900& settings_;
  TMenuSet menus_;
  TPictureDocument document_;

  TPix* sky95_ = nullptr;
  TScrollBox* scrollBox_ = nullptr;
  QWidget* panelTool_ = nullptr;
  QWidget* panelHistory_ = nullptr;
  QWidget* panelSide_ = nullptr;
  QToolBar* toolBar1_ = nullptr;
  QToolBar* toolBar2_ = nullptr;
  QToolBar* sideBar_ = nullptr;
  QComboBox* history_ = nullptr;
  QSlider* zoomBar_ = nullptr;
  QToolButton* btnZoomDn_ = nullptr;
  QToolButton* btnZoomUp_ = nullptr;
  QLabel* statusPanels_[4] = {};
  QTextEdit* richEdit_ = nullptr;
  QAction* btnPageNext_ = nullptr;

  bool pageControlsActive_ = false;
  bool busyCursor_ = false;  // the document's busy state shows the wait cursor
  QTimer* refitTimer_ = nullptr;  // waits for the viewing area to settle
  bool mediaPlaying_ = false;
  bool firstOpenDone_ = false;
  bool embeddedSilenced_ = false;
  bool unmarkSilenced_ = false;
  std::string openFolder_;
  TFullScreen fullScreen_;
  TViewPoint dragStart_;
  bool dragging_ = false;
  TMouseTool mouseTool_ = TMouseTool::Hand;
  bool marqueeDragging_ = false;
  TViewPoint marqueeStart_;
  TSelection draggedMarquee_;
  bool zoomToolZoomed_ = false;
  bool skipNextResize_ = false;  // the first resize after an open
  TSelectionView SelectionView() const;
  // The scroll positions of the scroll box, within their ranges.
  void ScrollTo(TViewPoint position);
  void UpdateToolCursor();
  void TrimScrollBox();
  // The screen the window is on (the primary one before it shows): whole, and without
  // the desktop's panels.
  QRect ScreenGeometry() const;
  QRect AvailableGeometry() const;
  // Aspect and gamma need a picture with a file; otherwise the view options are reset.
  bool RefuseUntitled();
  // Back to the whole picture after zooming with the zoom tool.
  void ZoomToolBackToFit();
  // The marquee drawn from MarqueeRect.
  void DrawMarquee();
};

}  // namespace kelvra
