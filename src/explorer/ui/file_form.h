// TFileForm: the explorer window: caption, main menu, tool bars, the path box, the folder
// tree, the file list over the current folder's listing in four view styles, and the
// status bar, laid out from the explorer's settings record. The listing, its orders and
// the visited folders are core values; the window shows them and forwards commands.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "explorer/econtrols8900.h"
#include "explorer/explorer_open.h"
#include "explorer/folder_history.h"
#include "explorer/listing.h"
#include "explorer/listing_sort.h"
#include "explorer/thumb_engine.h"
#include "platform/qt/menu_builder.h"
#include "platform/window_bounds.h"

class QAbstractItemView;
class QAction;
class QComboBox;
class QLabel;
class QListView;
class QMenu;
class QModelIndex;
class QSlider;
class QSplitter;
class QStackedWidget;
class QToolBar;
class QTreeView;
class QTreeWidget;
class QTimer;
class QTreeWidgetItem;

namespace kelvra {

class TFileListModel;
class TGridDelegate;
class TThumbDelegate;

// The engine's host in the window: tasks from the workers arrive as queued calls on
// the UI thread; changed records are repainted; file icons come from the icon theme.
class TFileFormThumbHost : public IThumbHost {
 public:
  std::function<void(std::function<void()>)> PostTask;
  std::function<void(size_t)> Changed;
  std::function<bool(const std::string&, std::string_view, TBitmap&)> Icon;

  void Post(std::function<void()> task) override { PostTask(std::move(task)); }
  void RecordChanged(size_t recordIndex) override { Changed(recordIndex); }
  bool FileIcon(const std::string& path, std::string_view upperExt, TBitmap& icon) override {
    return Icon(path, upperExt, icon);
  }
};

// The message code of the window's deferred commands: even codes let pending events
// through and post code + 1; odd codes do the work.
inline constexpr int kExplorerCommand = 2135;

// Where the explorer opens: the saved bounds, unless the window would be narrower or
// lower than 64 pixels or reach beyond the screen; then three quarters of the screen's
// width and height, centred.
TWindowBounds PlaceExplorerWindow(const TWindowBounds& saved, int screenWidth, int screenHeight);

class TFileForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TFileForm(QWidget* parent = nullptr);
  ~TFileForm() override;

  // Menu items, tool buttons and menus by their object names (nullptr when unknown).
  QAction* Item(const std::string& name) const;
  QMenu* Menu(const std::string& name) const;

  // Bounds, bars, tree, view style, thumbnail size and list font from the record.
  void ApplySettings(const TEControls8900& settings);
  // The same fields back into the record (bounds in screen coordinates); the others stay.
  void StoreSettings(TEControls8900& settings) const;

  // The viewer switches the "&File", "&Edit", "&View" and "&Tools" menus off while it is
  // active, so that their keys reach the viewer.
  void SetMainMenusEnabled(bool on);

  // Shows help for a context number (0: the contents); set by the application.
  std::function<void(int)> HelpHandler;

  // The record that ApplyControls reads (the application's); nullptr: none.
  void BindControls(TEControls8900* record) { controls_ = record; }
  // Re-reads the bound record and applies its view style, click style, thumbnail size,
  // tool tips and list font (the Options dialog calls it after a change).
  void ApplyControls();

  // What the explorer hands to the viewer and the application.
  std::function<void(const std::string& path)> OpenInViewer;  // a picture, script, album, archive
  // Several pictures: the first opens, the others join the bookmark list, which is first
  // saved as the latest list and emptied when replace is set.
  std::function<void(const std::string& first, const std::vector<std::string>& more, bool replace)> OpenPictures;
  std::function<void(const std::string& path)> LoadBookmarks;  // a ".vop" picture list
  std::function<void()> ShowViewer;                            // when the window is closed
  std::function<QWidget*()> ViewerWindow;                      // for the tiling commands
  std::function<void(const std::string& folder)> AddRecentFolder;

  // The thumbnail cache: the "CachePath" setting (empty: the default root) and the
  // worker threads' option index (MultiCoreThreads, 0 = none). Stops thumbnailing.
  void SetThumbSettings(const std::string& cachePath, int multiCoreThreads);
  // Told the new root when "Cha&nge" moved the cache; the application stores it.
  std::function<void(const std::string& root)> CachePathChanged;

  // Background thumbnailing in the thumbnail view: one record per turn of the event
  // loop, JPEG files on the workers. Resume does nothing outside the thumbnail view,
  // while closing or once the listing is done; Stop shows the F5 hint when it ended a run.
  void Thumbnailing_Resume();
  void Thumbnailing_Stop(bool hint = true);
  bool ThumbnailingRunning() const { return thumbsRunning_; }
  bool ThumbnailingDone() const { return thumbsDone_; }
  // What the current run found and made; nullptr before the first run.
  const TThumbCounts* ThumbCounts() const;
  // The cache in use (made on first use; nullptr when its root cannot be made).
  TThumbCache* ThumbCache();
  // "Redo thumbs" and Tools | Cache | "&Info", "&Clear", "Cha&nge".
  void RedoThumbs();
  void CacheInfo();
  void CacheClear();
  void CacheChange();

  // Navigation: every road ends in LookBoxChange, which takes the path box's text.
  void ShowFolder(const std::string& folder, const std::string& selectName = {});
  void LookBoxChange(bool fromHistory = false);
  bool UpdateFiles();
  void btnNextClick(bool forward);
  void BtnUpClick();
  void btnRecentClick();
  void btnBookmarksClick();
  const std::string& CurrentFolder() const { return listing_.Folder; }
  TListing& Listing() { return listing_; }
  TFolderHistory& History() { return history_; }
  const TSortState& SortState() const { return sort_; }

  // Sorting: a menu order, or a click on a column of the details view.
  void UserSort(TSortOrder order);
  void HeaderClick(int column);
  void SetListStyle(int style);
  int ListStyle() const { return listStyle_; }

  // Opening the selected entries.
  void XLDblClick();
  // Selected display positions in list order.
  std::vector<size_t> SelectedPositions() const;
  void SelectPositions(const std::vector<size_t>& positions);
  void UpdateStatusBar();
  void ExplorerCommand(int code);

  QToolBar* ToolBar1() const { return toolBar1_; }
  QToolBar* ToolBar2() const { return toolBar2_; }
  QWidget* PanelTools() const { return panelTools_; }
  QComboBox* LookBox() const { return lookBox_; }
  QSlider* ThumbsBar() const { return thumbsBar_; }
  QWidget* PanelSide() const { return panelSide_; }
  QTreeWidget* Tree() const { return tree_; }
  QSplitter* HSplitter() const { return hSplitter_; }
  // The file list in the list, icon and thumbnail styles, and in the details style.
  QListView* XL() const { return xl_; }
  QTreeView* XLDetails() const { return details_; }
  QAbstractItemView* CurrentListView() const;
  TFileListModel* ListModel() const { return model_; }
  QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void customEvent(QEvent* event) override;

 private:
  void BuildMenus();
  void BuildBars();
  void BuildStatusBar();
  void ConnectCommands();
  void DropDown(QAction* button, QMenu* menu);
  void ShowToolBar(bool on);
  void ShowButtonText(bool on);
  void ShowStatusBar(bool on);
  void ShowFolderTree(bool on);
  void SetTreeWidth(int width);
  void SetThumbStep(int step);
  void ApplyViewFields(const TEControls8900& settings);
  void ConnectBrowseCommands();
  void ItemActivated(const QModelIndex& index, bool doubleClick);
  void TypeAhead(QChar letter);
  void SelectWhere(const std::function<bool(const TFileRecord&)>& wanted);
  void FindFilename();
  void OpenPlan(const TOpenPlan& plan);
  void NavigateTo(const std::string& folder, bool addToHistory);
  void PostCommand(int code);
  void UpdateNavigationButtons();
  void TreeInit();
  void TreeExpanding(QTreeWidgetItem* node);
  void SyncTree();
  void TileWith(TTileMode mode);
  void StatusMessageSolo(const QString& text);
  void ConnectThumbCommands();
  bool PrepareThumbFolder();
  void WriteSpecialPictures();
  void ThumbIdle();
  void ThumbProgress();
  void PostThumbTask(std::function<void()> task);
  void ThumbRecordChanged(size_t recordIndex);
  void DropThumbEngine();

  TMenuSet menus_;

  QToolBar* toolBar1_ = nullptr;
  QToolBar* toolBar2_ = nullptr;
  QWidget* panelTools_ = nullptr;
  QComboBox* lookBox_ = nullptr;
  QSlider* thumbsBar_ = nullptr;
  QWidget* panelSide_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QSplitter* hSplitter_ = nullptr;
  QStackedWidget* listStack_ = nullptr;
  QListView* xl_ = nullptr;
  QTreeView* details_ = nullptr;
  TFileListModel* model_ = nullptr;
  TThumbDelegate* delegate_ = nullptr;
  QLabel* statusPanels_[4] = {};

  int treeWidth_ = 200;  // kept while the tree is hidden
  int listStyle_ = 3;
  int clickStyle_ = 1;
  bool useViewerForMedia_ = false;
  TEControls8900* controls_ = nullptr;

  TListing listing_;
  TFolderHistory history_;
  TSortState sort_;
  bool busy_ = false;  // a listing, a sort or an open is running
  bool closing_ = false;
  std::string findText_;

  // Thumbnailing. The engine is made on first use and dropped (its workers joined) when
  // the window closes or the cache moves.
  std::string cachePath_;
  int multiCoreThreads_ = 0;
  bool embeddedThumbs_ = true;
  std::unique_ptr<TThumbCache> thumbCache_;
  std::unique_ptr<TFileFormThumbHost> thumbHost_;
  std::unique_ptr<TThumbEngine> thumbEngine_;
  QTimer* thumbTimer_ = nullptr;
  bool thumbsRunning_ = false;
  bool thumbsDone_ = false;
  int thumbPercent_ = -1;
};

}  // namespace kelvra
