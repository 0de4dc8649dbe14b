// TCompareForm: the "Comparisons" window. Two panes side by side, each a picture control
// in a scroll box; the pictures, their titles and the rules are TCompareModel's, the
// window lays them out and forwards its menus.
#pragma once

#include <QMainWindow>

#include <functional>
#include <map>
#include <string>

#include "viewer/compare_layout.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;

namespace kelvra {

class TPictureDocument;
class TPix;

class TCompareForm : public QMainWindow {
  Q_OBJECT
 public:
  // viewer: the document the panes send to and take from; it outlives the window.
  explicit TCompareForm(TPictureDocument& viewer, QWidget* parent = nullptr);

  TCompareModel& Model() { return model_; }
  QAction* Item(const std::string& name) const;
  TPix* PixA() const { return pixA_; }
  TPix* PixB() const { return pixB_; }
  QScrollArea* ScrollBox1() const { return scrollBox1_; }
  QScrollArea* ScrollBox2() const { return scrollBox2_; }
  QWidget* PanelA() const { return panelA_; }
  QLabel* StatusPanel(int index) const { return statusPanels_[index]; }

  // The viewer's picture into a pane; the window shows.
  void SendFromViewer(TPaneSide side);
  void mnuPasteClick(TPaneSide side);
  void mnuCopyClick(TPaneSide side);
  void mnuSendClick(TPaneSide side);
  void mnuNewClick();
  void mnuFitToWindowCClick();
  // Both panes after any change, then the status texts.
  void LayoutPanes();
  // The items that depend on the clipboard and the panes.
  void UpdateItems();

  std::function<void(int)> HelpHandler;
  std::function<void()> ShowViewer;    // the viewer shown and enabled again
  std::function<void()> ShowExplorer;
  std::function<void()> MinimizeApplication;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildMenus();
  void LayoutPane(TPix* pix, QScrollArea* box, TPaneSide side);
  void SplitPanels();
  // Scrolling one pane moves the other when the rule allows.
  void Follow(QScrollArea* from, QScrollArea* to);

  TPictureDocument& viewer_;
  TCompareModel model_;
  std::map<std::string, QAction*> items_;
  QWidget* panelA_ = nullptr;
  QWidget* panelB_ = nullptr;
  QScrollArea* scrollBox1_ = nullptr;
  QScrollArea* scrollBox2_ = nullptr;
  TPix* pixA_ = nullptr;
  TPix* pixB_ = nullptr;
  QLabel* statusPanels_[2] = {};
  bool following_ = false;
};

}  // namespace kelvra
