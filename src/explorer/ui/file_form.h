// TFileForm: the explorer window's shell: caption, main menu, tool bars, path box,
// folder tree panel, the file list area and the status bar, laid out from the explorer's
// settings record. The listing itself comes with the explorer's browsing.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

#include "platform/qt/menu_builder.h"
#include "explorer/econtrols8900.h"
#include "platform/window_bounds.h"

class QAction;
class QComboBox;
class QLabel;
class QListWidget;
class QMenu;
class QSlider;
class QSplitter;
class QToolBar;
class QTreeWidget;

namespace kelvra {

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
  // The record that the options edit, set by the application; ApplyControls shows its
  // bars, button text and folder tree again after it changed.
  TEControls8900* Controls = nullptr;
  void ApplyControls();

  // The viewer switches the "&File", "&Edit", "&View" and "&Tools" menus off while it is
  // active, so that their keys reach the viewer.
  void SetMainMenusEnabled(bool on);

  // Shows help for a context number (0: the contents); set by the application.
  std::function<void(int)> HelpHandler;

  QToolBar* ToolBar1() const { return toolBar1_; }
  QToolBar* ToolBar2() const { return toolBar2_; }
  QWidget* PanelTools() const { return panelTools_; }
  QComboBox* LookBox() const { return lookBox_; }
  QSlider* ThumbsBar() const { return thumbsBar_; }
  QWidget* PanelSide() const { return panelSide_; }
  QTreeWidget* Tree() const { return tree_; }
  QSplitter* HSplitter() const { return hSplitter_; }
  QListWidget* XL() const { return xl_; }
  QLabel* ListNote() const { return listNote_; }
  QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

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
  void SetListStyle(int style);

  TMenuSet menus_;

  QToolBar* toolBar1_ = nullptr;
  QToolBar* toolBar2_ = nullptr;
  QWidget* panelTools_ = nullptr;
  QComboBox* lookBox_ = nullptr;
  QSlider* thumbsBar_ = nullptr;
  QWidget* panelSide_ = nullptr;
  QTreeWidget* tree_ = nullptr;
  QSplitter* hSplitter_ = nullptr;
  QListWidget* xl_ = nullptr;
  QLabel* listNote_ = nullptr;
  QLabel* statusPanels_[4] = {};

  int treeWidth_ = 200;  // kept while the tree is hidden
  int listStyle_ = 3;
};

}  // namespace kelvra
