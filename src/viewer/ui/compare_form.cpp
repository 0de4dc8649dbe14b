/*
 * A window with two side-by-side panes, A on the left and B on the right, each a scroll area
 * holding a TPix that shows one of the model's pane bitmaps. Menu actions call into model_ for
 * paste, copy, sending to or from the viewer document, New and the fit toggle. When the model
 * reports a change, the affected TPix is told and LayoutPanes runs again: it halves the central
 * widget, sizes each control from ComparePaneLayout, refreshes both status texts and re-enables
 * the menu items. Scrolling one pane moves the other when the model says to scroll together;
 * following_ keeps the two scroll bars from feeding each other. Closing or minimizing hides the
 * window and brings the viewer back.
 */
#include "viewer/ui/compare_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QWindowStateChangeEvent>

#include "platform/clipboard.h"
#include "viewer/picture_document.h"
#include "viewer/ui/pix.h"

namespace kelvra {

TCompareForm::TCompareForm(TPictureDocument& viewer, QWidget* parent) : QMainWindow(parent), viewer_(viewer) {
  setObjectName("CompareForm");
  setWindowTitle("Comparisons");
  setMinimumSize(kCompareMinWidth, kCompareMinHeight);

  auto* central = new QWidget(this);
  setCentralWidget(central);
  // Builds one pane: a panel holding a white, non-resizing scroll area whose widget is a 64 x 64
  // TPix. The area and the control come back through the reference parameters.
  const auto pane = [&](const char* panel, const char* box, const char* pix, QScrollArea*& area, TPix*& control) {
    auto* p = new QWidget(central);
    p->setObjectName(panel);
    area = new QScrollArea(p);
    area->setObjectName(box);
    area->setBackgroundRole(QPalette::Base);
    QPalette white = area->palette();
    white.setColor(QPalette::Base, Qt::white);
    area->setPalette(white);
    area->setWidgetResizable(false);
    control = new TPix;
    control->setObjectName(pix);
    control->resize(64, 64);
    area->setWidget(control);
    return p;
  };
  panelA_ = pane("PanelA", "ScrollBox1", "PixA", scrollBox1_, pixA_);
  panelB_ = pane("PanelB", "ScrollBox2", "PixB", scrollBox2_, pixB_);
  // The controls hold pointers to the model's pane bitmaps, so later changes to those bitmaps only
  // show after BitmapChanged.
  pixA_->ShowBitmap(&model_.Pane(TPaneSide::A));
  pixB_->ShowBitmap(&model_.Pane(TPaneSide::B));

  for (int i = 0; i < 2; ++i) {
    statusPanels_[i] = new QLabel(this);
    statusPanels_[i]->setFrameShape(QFrame::Panel);
    statusPanels_[i]->setFrameShadow(QFrame::Sunken);
  }
  statusBar()->setObjectName("StatusBarC");
  statusBar()->addWidget(statusPanels_[0]);
  // The right status panel takes the remaining width (stretch 1); the left one gets a fixed width
  // in SplitPanels.
  statusBar()->addWidget(statusPanels_[1], 1);

  BuildMenus();

  // Both directions are connected. Follow's following_ guard stops the second pane's valueChanged
  // from echoing back to the first.
  for (auto [from, to] : {std::pair{scrollBox1_, scrollBox2_}, std::pair{scrollBox2_, scrollBox1_}}) {
    connect(from->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this, from, to] { Follow(from, to); });
    connect(from->verticalScrollBar(), &QScrollBar::valueChanged, this, [this, from, to] { Follow(from, to); });
  }

  // With no primary screen, a 1280 x 900 area is assumed. CompareWindowBounds gives the rectangle
  // relative to the available area, which is then offset by the area's origin.
  const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->availableGeometry()
                                                         : QRect(0, 0, 1280, 900);
  const TPaneRect b = CompareWindowBounds(screen.width(), screen.height());
  setGeometry(screen.x() + b.Left, screen.y() + b.Top, b.Width, b.Height);
  LayoutPanes();
}

// Returns null for any name BuildMenus never registered.
QAction* TCompareForm::Item(const std::string& name) const {
  const auto it = items_.find(name);
  return it == items_.end() ? nullptr : it->second;
}

void TCompareForm::BuildMenus() {
  // Gives each action its object name, optional shortcut and handler, and stores it in items_
  // under that name so that UpdateItems and Item can reach it.
  const auto add = [this](QMenu* menu, const char* name, const char* text, auto handler, const char* keys = "") {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    if (*keys) a->setShortcut(QKeySequence(keys));
    connect(a, &QAction::triggered, this, handler);
    items_[name] = a;
    return a;
  };
  QMenuBar* bar = menuBar();
  // New, Close and Help sit directly on the menu bar, so they are registered by hand rather than
  // through add.
  QAction* newItem = bar->addAction("&New");
  newItem->setObjectName("mnuNewC");
  items_["mnuNewC"] = newItem;
  connect(newItem, &QAction::triggered, this, [this] { mnuNewClick(); });

  QMenu* edit = bar->addMenu("&Edit");
  QMenu* copy = edit->addMenu("&Copy");
  add(copy, "mnuCopyA", "&Left pane (A)", [this] { mnuCopyClick(TPaneSide::A); });
  add(copy, "mnuCopyB", "&Right pane (B)", [this] { mnuCopyClick(TPaneSide::B); });
  QMenu* paste = edit->addMenu("&Paste");
  add(paste, "mnuPasteA", "&Left pane (A)", [this] { mnuPasteClick(TPaneSide::A); });
  add(paste, "mnuPasteB", "&Right pane (B)", [this] { mnuPasteClick(TPaneSide::B); });
  QMenu* send = edit->addMenu("&Send");
  add(send, "mnuSendA", "&Left pane (A)", [this] { mnuSendClick(TPaneSide::A); });
  add(send, "mnuSendB", "&Right pane (B)", [this] { mnuSendClick(TPaneSide::B); });
  add(edit, "mnuEmptyC", "&Empty", [this] {
    model_.EmptyClipboard();
    UpdateItems();
  });
  // Item states are refreshed each time the Edit menu opens, because the clipboard can change
  // outside this window.
  connect(edit, &QMenu::aboutToShow, this, [this] { UpdateItems(); });

  QMenu* view = bar->addMenu("&View");
  QAction* fit = add(view, "mnuFitToWindowC", "&Fit-to-window", [this] { mnuFitToWindowCClick(); });
  fit->setCheckable(true);

  QMenu* tools = bar->addMenu("&Tools");
  add(tools, "mnuViewerC", "&Viewer", [this] { if (ShowViewer) ShowViewer(); }, "Alt+Home");
  add(tools, "mnuExplorerC", "&Explorer", [this] { if (ShowExplorer) ShowExplorer(); }, "Ctrl+E");

  QAction* close = bar->addAction("&Close");
  close->setObjectName("mnuCloseC");
  items_["mnuCloseC"] = close;
  connect(close, &QAction::triggered, this, &QWidget::close);
  QAction* help = bar->addAction("&Help");
  help->setObjectName("mnuHelpC");
  items_["mnuHelpC"] = help;
  connect(help, &QAction::triggered, this, [this] { if (HelpHandler) HelpHandler(kCompareHelpContext); });
  UpdateItems();
}

// Must run only after BuildMenus has registered these names; otherwise operator[] would add null
// entries. Paste and Empty follow the clipboard, while Copy and Send follow whether the pane holds
// a picture.
void TCompareForm::UpdateItems() {
  const bool clip = Clipboard().HasPicture();
  for (const char* name : {"mnuPasteA", "mnuPasteB", "mnuEmptyC"}) items_[name]->setEnabled(clip);
  items_["mnuCopyA"]->setEnabled(model_.Pane(TPaneSide::A).Width() > 0);
  items_["mnuCopyB"]->setEnabled(model_.Pane(TPaneSide::B).Width() > 0);
  items_["mnuSendA"]->setEnabled(!model_.Pane(TPaneSide::A).Empty());
  items_["mnuSendB"]->setEnabled(!model_.Pane(TPaneSide::B).Empty());
}

void TCompareForm::SendFromViewer(TPaneSide side) {
  show();
  raise();
  // The window is shown and raised even when the model sends nothing, and the layout runs in
  // either case.
  if (model_.SendFromViewer(side, viewer_)) (side == TPaneSide::A ? pixA_ : pixB_)->BitmapChanged();
  LayoutPanes();
}

void TCompareForm::mnuPasteClick(TPaneSide side) {
  // Nothing is redrawn or laid out when the model's paste fails.
  if (!model_.Paste(side)) return;
  (side == TPaneSide::A ? pixA_ : pixB_)->BitmapChanged();
  LayoutPanes();
}

void TCompareForm::mnuCopyClick(TPaneSide side) {
  // A wait cursor covers the copy. UpdateItems then re-reads the clipboard so that Paste and Empty
  // reflect it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  model_.Copy(side);
  QApplication::restoreOverrideCursor();
  UpdateItems();
}

void TCompareForm::mnuSendClick(TPaneSide side) {
  // The viewer is shown only when the model reports the picture was sent.
  if (model_.SendToViewer(side, viewer_) && ShowViewer) ShowViewer();
}

void TCompareForm::mnuNewClick() {
  // Both controls are told of a change after a successful New.
  if (!model_.New()) return;
  pixA_->BitmapChanged();
  pixB_->BitmapChanged();
  LayoutPanes();
}

void TCompareForm::mnuFitToWindowCClick() {
  model_.FitToWindow = !model_.FitToWindow;
  items_["mnuFitToWindowC"]->setChecked(model_.FitToWindow);
  LayoutPanes();
}

// In fit mode the scroll bars are off, the control stretches its bitmap and is centred. Otherwise
// it sits at the top left at the size ComparePaneLayout gives, and both scroll bars return to 0.
// maximumViewportSize is the viewport with no scroll bars showing.
void TCompareForm::LayoutPane(TPix* pix, QScrollArea* box, TPaneSide side) {
  const TBitmap& b = model_.Pane(side);
  const bool fit = model_.FitToWindow;
  box->setHorizontalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  box->setVerticalScrollBarPolicy(fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  pix->SetStretch(fit);
  const QSize area = box->maximumViewportSize();
  const TPaneRect r = ComparePaneLayout(b.Width(), b.Height(), area.width(), area.height(), fit);
  // An empty pane keeps a small blank control.
  pix->resize(b.Empty() ? QSize(64, 64) : QSize(r.Width, r.Height));
  box->setAlignment(fit ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
  if (!fit) {
    box->horizontalScrollBar()->setValue(0);
    box->verticalScrollBar()->setValue(0);
  }
}

void TCompareForm::LayoutPanes() {
  SplitPanels();
  // following_ is set so that the scroll bar resets in LayoutPane do not move the other pane
  // through Follow.
  following_ = true;
  LayoutPane(pixA_, scrollBox1_, TPaneSide::A);
  LayoutPane(pixB_, scrollBox2_, TPaneSide::B);
  following_ = false;
  statusPanels_[0]->setText(QString::fromStdString(model_.StatusText(TPaneSide::A)));
  statusPanels_[1]->setText(QString::fromStdString(model_.StatusText(TPaneSide::B)));
  UpdateItems();
}

void TCompareForm::SplitPanels() {
  QWidget* central = centralWidget();
  // With an odd width, the extra pixel goes to pane B.
  const int half = central->width() / 2;
  panelA_->setGeometry(0, 0, half, central->height());
  panelB_->setGeometry(half, 0, central->width() - half, central->height());
  scrollBox1_->setGeometry(0, 0, panelA_->width(), panelA_->height());
  scrollBox2_->setGeometry(0, 0, panelB_->width(), panelB_->height());
  // The left status panel tracks half the window width less 4, and never goes below 0.
  statusPanels_[0]->setFixedWidth(std::max(0, width() / 2 - 4));
}

void TCompareForm::Follow(QScrollArea* from, QScrollArea* to) {
  // Skips the echo from the other pane's own update, and does nothing unless the model says to
  // scroll together. Positions are copied as raw scroll bar values, not scaled to either picture.
  if (following_ || !model_.ScrollTogether()) return;
  following_ = true;
  to->horizontalScrollBar()->setValue(from->horizontalScrollBar()->value());
  to->verticalScrollBar()->setValue(from->verticalScrollBar()->value());
  following_ = false;
}

void TCompareForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // Every resize splits the panes again and refits the pictures.
  LayoutPanes();
}

void TCompareForm::closeEvent(QCloseEvent* event) {
  // Closing only hides: the panes live until the program ends.
  event->ignore();
  if (ShowViewer) ShowViewer();
  hide();
}

void TCompareForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Only a change into the minimized state is handled. The window is un-minimized and hidden, the
  // viewer is shown, and the whole application is minimized instead.
  if (event->type() != QEvent::WindowStateChange || !(windowState() & Qt::WindowMinimized)) return;
  if (ShowViewer) ShowViewer();
  // The minimized flag is cleared before hiding, so the window comes back unminimized when shown
  // again.
  setWindowState(windowState() & ~Qt::WindowMinimized);
  hide();
  if (MinimizeApplication) MinimizeApplication();
}

}  // namespace kelvra
