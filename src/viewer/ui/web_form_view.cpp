// TWebForm: fit and zoom modes, the zoom commands and the viewer's keys.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QToolBar>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QToolButton>

#include <vector>

#include "platform/dialogs.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/web_form.h"
#include "viewer/view_geometry.h"

namespace kelvra {
namespace {

// Qt's keys in the viewer key table's terms: letters and digits as their upper-case
// characters, the rest as the Windows key codes.
int32_t TableKey(const QKeyEvent& e) {
  const int k = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  if (keypad && k == Qt::Key_Plus) return vkAdd;
  if (keypad && k == Qt::Key_Minus) return vkSubtract;
  if (keypad && k == Qt::Key_Asterisk) return vkMultiply;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  switch (k) {
    case Qt::Key_Escape: return vkEscape;
    case Qt::Key_Space: return vkSpace;
    case Qt::Key_Left: return vkLeft;
    case Qt::Key_Up: return vkUp;
    case Qt::Key_Right: return vkRight;
    case Qt::Key_Down: return vkDown;
    case Qt::Key_F1: return vkF1;
    case Qt::Key_F6: return vkF6;
    default: return 0;
  }
}

}  // namespace

void TWebForm::ConnectViewCommands() {
  sky95_->SetStretch(true);
  sky95_->SetFastPaint(true);
  scrollBox_->viewport()->installEventFilter(this);
  sky95_->installEventFilter(this);
  Item("mnuFullScrn")->setEnabled(true);
  Item("mnuOptimizeWindow")->setEnabled(true);
  struct TAspectItem {
    const char* name;
    int32_t tag;
    bool resize;
  };
  for (const TAspectItem& a : {TAspectItem{"mnuAspect1", amOneToOne, false}, TAspectItem{"mnuAspectWidth", amFitWidth, true},
                               TAspectItem{"mnuAspectBest", amOneToOne, true}, TAspectItem{"mnuAspect43", amTV, true},
                               TAspectItem{"mnuAspect169", amWide, true}, TAspectItem{"mnuAspectCustom", amCustom, true}}) {
    const int32_t tag = a.tag;
    const bool resize = a.resize;
    Item(a.name)->setEnabled(true);
    connect(Item(a.name), &QAction::triggered, this, [this, tag, resize] { mnuAspectClick(tag, resize); });
  }
  Item("mnuAspect1")->setChecked(true);
  Item("mnuUpsampling")->setEnabled(true);
  connect(Item("mnuUpsampling"), &QAction::triggered, this, [this] {
    settings_.Upsampling = !settings_.Upsampling;
    UpdateCheckMarks();
    ChangeView();
  });
  connect(Item("mnuOptimizeWindow"), &QAction::triggered, this, [this] { mnuOptimizeWindowClick(); });
  connect(Item("mnuFullScrn"), &QAction::triggered, this, [this] { mnuFullScrnClick(); });
  for (const char* name : {"mnuFitWindow1", "mnuZoom1"}) Item(name)->setEnabled(true);
  connect(Item("mnuFitWindow1"), &QAction::triggered, this, [this] { mnuFitWindowClick(); });
  connect(Item("mnuZoom1"), &QAction::triggered, this, [this] { mnuZoomClick(); });
  connect(btnZoomUp_, &QToolButton::clicked, this, [this] { ApplyZoom(ZoomIn(ZoomPercent)); });
  connect(btnZoomDn_, &QToolButton::clicked, this, [this] { ApplyZoom(ZoomOut(ZoomPercent)); });
  // The slider's value is taken when it is let go, not while it is dragged.
  connect(zoomBar_, &QSlider::sliderReleased, this, [this] {
    if (auto zoom = ZoomFromSlider(zoomBar_->value(), settings_.FitToWindow ? 0 : ZoomPercent)) ApplyZoom(*zoom);
  });
  connect(zoomBar_, &QSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderMove) return;
    QMetaObject::invokeMethod(this, [this] {
      if (auto zoom = ZoomFromSlider(zoomBar_->value(), settings_.FitToWindow ? 0 : ZoomPercent)) ApplyZoom(*zoom);
    }, Qt::QueuedConnection);
  });
  for (QWidget* w : {static_cast<QWidget*>(btnZoomDn_), static_cast<QWidget*>(btnZoomUp_),
                     static_cast<QWidget*>(zoomBar_)})
    w->setEnabled(true);
}

void TWebForm::ChangeView() {
  const TBitmap& b = sky95_->Bitmap();
  const TViewSize picture{b.Width(), b.Height()};
  sky95_->SuspendPaint();
  if (settings_.FitToWindow) {
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize v = scrollBox_->viewport()->size();
    const TViewRect r = ResizeImageRect(picture, {v.width(), v.height()}, settings_.Upsampling, false);
    sky95_->resize(std::max(1, r.Width), std::max(1, r.Height));
    sky95_->setCursor(Qt::ArrowCursor);
    statusPanels_[1]->setText("Fit");
  } else {
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const TViewSize size = AutoZoomSize(picture, ZoomPercent);
    sky95_->resize(std::max(1, size.Width), std::max(1, size.Height));
    const QSize v = scrollBox_->viewport()->size();
    // The hand tool can drag a picture larger than the viewing area.
    const bool handScrollable = size.Width > v.width() || size.Height > v.height();
    sky95_->setCursor(handScrollable ? Qt::OpenHandCursor : Qt::ArrowCursor);
    statusPanels_[1]->setText(QString::fromStdString(ZoomStatusText(false, ZoomPercent)));
  }
  zoomBar_->blockSignals(true);
  zoomBar_->setValue(settings_.FitToWindow ? 100 : ZoomPercent);
  zoomBar_->blockSignals(false);
  Item("mnuFitWindow1")->setChecked(settings_.FitToWindow);
  Item("mnuZoom1")->setEnabled(!settings_.FitToWindow);
  sky95_->ResumePaint();
}

void TWebForm::ApplyZoom(int32_t zoom) {
  zoom = ClampZoom(zoom);
  QScrollBar* h = scrollBox_->horizontalScrollBar();
  QScrollBar* v = scrollBox_->verticalScrollBar();
  const TViewPoint oldPos{h->value(), v->value()};
  const TViewSize oldRange{sky95_->width(), sky95_->height()};
  settings_.FitToWindow = false;
  ZoomPercent = zoom;
  ChangeView();
  const QSize visible = scrollBox_->viewport()->size();
  const TViewPoint pos = ApplyZoomPosition(oldPos, oldRange, {sky95_->width(), sky95_->height()},
                                           {visible.width(), visible.height()}, zoom);
  h->setValue(pos.X);
  v->setValue(pos.Y);
}

void TWebForm::mnuFitWindowClick() {
  settings_.FitToWindow = !settings_.FitToWindow;
  if (settings_.FitToWindow) {
    ChangeView();
  } else {
    ApplyZoom(100);
  }
  UpdateCheckMarks();
}

void TWebForm::mnuZoomClick() {
  if (settings_.FitToWindow) return;
  const int32_t value = ShowValueDialog(vdZoom, ZoomPercent, 0);
  if (value == kValueCancelled) return;
  ApplyZoom(ZoomToValue(value));
}

bool TWebForm::PictureMouseEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::MiddleButton) {
        // The wheel button's assignment: 1 unmark, 3 fit mode (2, recycling, comes with the file commands).
        if (settings_.WheelButton == 1) mnuBookmarkUnmarkClick();
        if (settings_.WheelButton == 3) mnuFitWindowClick();
        return settings_.WheelButton == 1 || settings_.WheelButton == 3;
      }
      if (e->button() != Qt::LeftButton || settings_.FitToWindow) return false;
      const QPoint p = sky95_->mapFromGlobal(e->globalPosition().toPoint());
      dragStart_ = SnapToZoomGrid({p.x(), p.y()}, ZoomPercent, sky95_->Bitmap().Store().BitsPerPixel);
      dragging_ = true;
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!dragging_ || !(e->buttons() & Qt::LeftButton)) return false;
      const QPoint p = sky95_->mapFromGlobal(e->globalPosition().toPoint());
      const THandDrag d = HandDragMove(dragStart_, {p.x(), p.y()}, {sky95_->x(), sky95_->y()});
      dragStart_ = d.Start;
      scrollBox_->verticalScrollBar()->setValue(d.Scroll.Y);
      scrollBox_->horizontalScrollBar()->setValue(d.Scroll.X);
      return true;
    }
    case QEvent::MouseButtonRelease:
      if (!dragging_) return false;
      dragging_ = false;
      return true;
    case QEvent::Wheel: {
      // With wheel navigation on, the wheel steps through the bookmarks.
      if (settings_.MWheelMode == 0) return false;
      const int dy = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (dy < 0) btnNextImageClick();
      if (dy > 0) btnPrevImageClick();
      return dy != 0;
    }
    default: return false;
  }
}

void TWebForm::mnuFullScrnClick() {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize screenSize = s ? s->geometry().size() : QSize(1024, 768);
  hide();
  if (!fullScreen_.Active) {
    const QRect g = geometry();
    const TViewRect r = fullScreen_.Enter({g.left(), g.top(), g.width(), g.height()}, {screenSize.width(), screenSize.height()});
    const TFullScreenBars bars = FullScreenBars(settings_.MaxFullScreen, settings_.MaxFullScreenMenu);
    if (!bars.Menus) menuBar()->hide();
    if (!bars.ToolBar) panelTool_->hide();
    if (!bars.PathBox) panelHistory_->hide();
    if (!bars.ImagingBar) panelSide_->hide();
    statusBar()->hide();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(r.Left, r.Top, r.Width, r.Height);
    for (const char* name : {"mnuOptimizeWindow", "mnuAdjustViewport"})
      if (QAction* a = Item(name)) a->setEnabled(false);
  } else {
    const TViewRect r = fullScreen_.Leave();
    setWindowFlag(Qt::FramelessWindowHint, false);
    ApplyBars();
    setGeometry(r.Left, r.Top, r.Width, r.Height);
  }
  Item("mnuFullScrn")->setText(fullScreen_.Caption());
  show();
  ChangeView();
}

TViewChrome TWebForm::Chrome() const {
  TViewChrome c;
  const int menuH = menuBar()->isVisible() ? menuBar()->height() : 0;
  c.Client = {width(), height() - menuH};
  const QSize outer = frameGeometry().size();
  // The scroll box's own border counts with the frame: it is not viewing area either.
  const int box = 2 * scrollBox_->frameWidth();
  c.Frame = {outer.width() - c.Client.Width + box, outer.height() - c.Client.Height + box};
  c.MenuBar = menuBar()->isVisible();
  c.SideWidth = panelSide_->isVisible() ? panelSide_->width() : 0;
  c.ToolHeight = panelTool_->isVisible() ? panelTool_->height() : 0;
  c.HistoryHeight = panelHistory_->isVisible() ? panelHistory_->height() : 0;
  c.StatusHeight = statusBar()->isVisible() ? statusBar()->height() : 0;
  return c;
}

TWindowLimits TWebForm::Limits() const {
  TWindowLimits l;
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QSize area = s ? s->availableGeometry().size() : QSize(1024, 768);
  l.Screen = {area.width(), area.height()};
  l.MenuWidth = MenuWidthFor(QFontMetrics(menuBar()->font()).horizontalAdvance("wxwxwxwxwx"));
  std::vector<int32_t> buttons;
  for (QAction* a : toolBar1_->actions())
    if (QWidget* w = toolBar1_->widgetForAction(a); w && w->isVisible()) buttons.push_back(w->width());
  l.MinimumWidth = MinimumWindowWidth(l.MenuWidth, logicalDpiX(), !panelTool_->isVisible() || settings_.ScreenBar,
                                      buttons);
  return l;
}

void TWebForm::SetWindowSize(TViewSize outer, bool autoSize, bool autoCenter) {
  QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  const QRect area = s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
  TWindowMode mode;
  mode.Maximized = isMaximized();
  mode.Minimized = isMinimized();
  mode.Borderless = fullScreen_.Active;
  const QPoint at = frameGeometry().topLeft() - area.topLeft();
  const auto r = SetWindowSizeRect({at.x(), at.y()}, outer, {area.width(), area.height()}, autoSize, autoCenter, mode);
  if (!r) return;
  // Qt sizes the window without its frame.
  const QSize frame = frameGeometry().size() - size();
  move(area.left() + r->Left, area.top() + r->Top);
  resize(std::max(1, r->Width - frame.width()), std::max(1, r->Height - frame.height()));
}

void TWebForm::mnuOptimizeWindowClick() {
  const TViewSize outer = AdjustWindowSize({sky95_->width(), sky95_->height()}, Chrome(), Limits(),
                                           settings_.FitToWindow, fullScreen_.Active);
  if (settings_.FitToWindow) {
    const QSize frame = frameGeometry().size() - size();
    resize(std::max(1, outer.Width - frame.width()), std::max(1, outer.Height - frame.height()));
    return;
  }
  SetWindowSize(outer, true, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TWebForm::ResetAutoViewOptions() {
  AspectMode = amOneToOne;
  AspectResize = false;
  settings_.ViewGamma = 100;
  Item("mnuViewGamma")->setChecked(false);
  Modified = false;
  for (const char* name : {"mnuAspect1", "mnuAspectWidth", "mnuAspectBest", "mnuAspect43", "mnuAspect169", "mnuAspectCustom"})
    Item(name)->setChecked(std::string_view(name) == "mnuAspect1");
}

void TWebForm::mnuAspectClick(int32_t tag, bool resize) {
  if (CurrentFile == "Untitled" || CurrentFile == "*") {
    ResetAutoViewOptions();
    ShowMsgBox("", "", "Image is not linked to a filename. Setting cancelled.", mtWarning, mbOK, kAutomaticDefault, 0);
    return;
  }
  if (tag == amCustom) {
    const int32_t value = ShowValueDialog(vdAspect, settings_.CustomAspect, 0);
    if (value == kValueCancelled) return;  // the mode stays as it was
    settings_.CustomAspect = std::clamp(value, 300, 3000);
    Item("mnuAspectCustom")->setData(settings_.CustomAspect);
  }
  if (resize && PageCount > 1) {
    ShowMsgBox("", "", "Multipage documents cannot use this feature.", mtWarning, mbOK | mbHelp, kAutomaticDefault, 104);
    ResetAutoViewOptions();
    return;
  }
  if (resize && !settings_.ExpertViewMode) {
    const int answer = ShowMsgBox("", "View with automatic resizing",
                                  AspectPromptText(tag, resize) + "\n\n[Yes to All] avoids this dialog (for experts).",
                                  mtWarning, mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), 110);
    if (answer == mrYesToAll) settings_.ExpertViewMode = true;
    if (answer != mrYes && answer != mrYesToAll) {
      ResetAutoViewOptions();
      return;
    }
  }
  AspectMode = tag;
  AspectResize = resize;
  const char* names[] = {"mnuAspect1", "mnuAspectWidth", "mnuAspectBest", "mnuAspect43", "mnuAspect169", "mnuAspectCustom"};
  const char* chosen = !resize ? "mnuAspect1" : tag == amFitWidth ? "mnuAspectWidth" : tag == amOneToOne ? "mnuAspectBest"
                     : tag == amTV ? "mnuAspect43" : tag == amWide ? "mnuAspect169" : "mnuAspectCustom";
  for (const char* name : names) Item(name)->setChecked(std::string_view(name) == chosen);
  // Fit mode is left and the picture is opened again at the new aspect.
  settings_.FitToWindow = false;
  UpdateCheckMarks();
  if (Item("mnuReload")->isEnabled()) mnuReloadClick();
  else ChangeView();
}

void TWebForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The viewing area's own resize (event filter) re-fits the picture once the layout has run.
}

void TWebForm::keyPressEvent(QKeyEvent* event) {
  TKeyInput in;
  in.Key = TableKey(*event);
  in.Shift = event->modifiers() & Qt::ShiftModifier;
  in.Ctrl = event->modifiers() & Qt::ControlModifier;
  in.Alt = event->modifiers() & Qt::AltModifier;
  TKeyState state;
  state.HistoryFocused = QApplication::focusWidget() == history_->lineEdit();
  state.FullScreen = fullScreen_.Active;
  state.MenusHidden = fullScreen_.Active && !menuBar()->isVisible();
  state.MenuBar = settings_.MenuBar;
  state.FitToWindow = settings_.FitToWindow;
  state.HasBookmarks = Bookmarks.Count() > 0;
  const TKeyCommand c = ViewerKeyCommand(in, state);
  if (c.Name.empty() || in.Key == 0) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  const std::string name(c.Name);
  if (name == "Zoom") {
    ApplyZoom(c.Argument);
  } else if (name == "btnZoomUp") {
    ApplyZoom(ZoomIn(ZoomPercent));
  } else if (name == "btnZoomDn") {
    ApplyZoom(ZoomOut(ZoomPercent));
  } else if (name == "HistoryRestore") {
    UpdateHistoryEdit();
  } else if (name == "RecycleBookmark") {
    RecycleCurrentFile();
  } else if (QAction* a = Item(name); a && a->isEnabled()) {
    a->trigger();
  } else {
    QMainWindow::keyPressEvent(event);
    return;
  }
  event->accept();
}

}  // namespace kelvra
