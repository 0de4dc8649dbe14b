// TWebForm: the viewer window. It owns the menus, the bars, the path box, the status
// bar and the picture area; the settings record it shows lives with the application.
#pragma once

#include <QMainWindow>
#include <QPoint>

#include <functional>
#include <map>
#include <string>

#include "platform/qt/menu_builder.h"
#include "viewer/vcontrols8900.h"
#include "viewer/viewer_menus.h"

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QScrollArea;
class QSlider;
class QToolBar;
class QToolButton;

namespace kelvra {

class TPix;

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

  // Until the bookmark list, pages and media exist, the pop-up rules read these.
  void SetBookmarkCount(int count) { bookmarkCount_ = count; }
  void SetPageControlsActive(bool on) { pageControlsActive_ = on; }
  void SetMediaPlaying(bool on) { mediaPlaying_ = on; }

  TPix* Sky95() const { return sky95_; }
  QScrollArea* ScrollBox() const { return scrollBox_; }
  QWidget* PanelTool() const { return panelTool_; }
  QWidget* PanelHistory() const { return panelHistory_; }
  QWidget* PanelSide() const { return panelSide_; }
  QToolBar* ToolBar1() const { return toolBar1_; }
  QToolBar* ToolBar2() const { return toolBar2_; }
  QToolBar* SideBar() const { return sideBar_; }
  QComboBox* History() const { return history_; }
  QSlider* ZoomBar() const { return zoomBar_; }
  QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

  // Shows the blank 32 x 32 picture.
  void ShowBlankPicture();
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

  TVControls8900& settings_;
  TMenuSet menus_;

  TPix* sky95_ = nullptr;
  QScrollArea* scrollBox_ = nullptr;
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

  int bookmarkCount_ = 0;
  bool pageControlsActive_ = false;
  bool mediaPlaying_ = false;
};

}  // namespace kelvra
