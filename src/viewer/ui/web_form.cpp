/*
 * The viewer's main window. The constructor builds the menus through menus_, then the three bars,
 * the status bar and the scroll box holding the picture widget sky95_. It then connects each group
 * of commands and subscribes to document_ changes. settings_ is a reference to the caller's
 * TVControls8900: the bar switches write into it, ApplyBars lays the window out from it, and
 * StoreSettings writes the window bounds and bar flags back. The main tool bar moves between its
 * own panel and the path box depending on ScreenBar, and the path box is laid out by hand in
 * LayoutPathBox. eventFilter routes resize, mouse, key and focus events from the picture area and
 * the bookmark edit.
 */
#include "viewer/ui/web_form.h"

#include <QAction>
#include <QTimer>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QPainterPath>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "imaging/bitmap.h"
#include "imaging/jpeg/ui/comment_form.h"
#include "platform/app_info.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/scroll_box.h"
#include "viewer/window_placement.h"

namespace kelvra {
namespace {

// The top-level menu names. Each one refreshes the item states as it opens, and ApplyBars hides
// them together with the menu bar.
constexpr const char* kTopItems[] = {"mnuFile", "mnuEdit", "mnuView", "mnuImage", "homeLab",
                                     "mnuEnhance", "mnuTools", "mnuHelp", "mnufname"};
// kMainToolBarHeight is the main bar's height while it shows captions; the path box bars use
// kSmallIcon-sized icons.
constexpr int kMainToolBarHeight = 48;  // with captions, at first show
constexpr int kSmallIcon = 18;

// Windows colour values are 0x00BBGGRR.
QColor FromWindowsColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An icon drawn at the sizes the bars use.
QIcon DrawnIcon(const std::function<void(QPainter&, int size)>& draw) {
  QIcon icon;
  // Each size is drawn separately, so the draw function has to scale its coordinates by size.
  for (int size : {16, 24, 32}) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, size);
    p.end();
    icon.addPixmap(pm);
  }
  return icon;
}

// A tool-bar picture for commands the style has no icon for: a glyph on a tinted tile.
QIcon GlyphIcon(const QString& glyph, const QColor& tint) {
  return DrawnIcon([&](QPainter& p, int size) {
    QLinearGradient g(0, 0, 0, size);
    g.setColorAt(0, tint.lighter(135));
    g.setColorAt(1, tint.darker(115));
    QPainterPath tile;
    // The half-pixel inset puts the one-pixel outline on pixel centres. The corner radius is a
    // fifth of the size, for example 6.4 at 32.
    tile.addRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
    p.fillPath(tile, g);
    p.setPen(tint.darker(160));
    p.drawPath(tile);
    QFont f = p.font();
    f.setBold(true);
    // Two-letter glyphs get a smaller font: at 24 pixels "Cl" is 9 px and "C" is 14 px.
    f.setPixelSize(glyph.size() > 1 ? size * 4 / 10 : size * 6 / 10);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, glyph);
  });
}

// The mouse tools' pictures, drawn: 0 hand (four arrows), 1 marquee, 2 magnifier.
QIcon MouseToolIcon(int kind) {
  return DrawnIcon([kind](QPainter& p, int size) {
    // u maps a 16-unit grid onto the icon; at 32 pixels, u is 2.
    const qreal u = size / 16.0;
    p.setPen(QPen(QColor(40, 40, 40), 1.4 * u, Qt::SolidLine, Qt::RoundCap));
    if (kind == 0) {
      p.drawLine(QPointF(8 * u, 2 * u), QPointF(8 * u, 14 * u));
      p.drawLine(QPointF(2 * u, 8 * u), QPointF(14 * u, 8 * u));
      // Each arrowhead runs back from its tip toward the centre. For the tip (8,2), d is (0,6),
      // back is (0,2.5) and side is (2.5,0), so the two strokes end at (10.5,4.5) and (5.5,4.5).
      for (const QPointF& tip : {QPointF(8, 2), QPointF(8, 14), QPointF(2, 8), QPointF(14, 8)}) {
        const QPointF d = QPointF(8, 8) - tip;
        const QPointF side(d.y() / 6 * 2.5, -d.x() / 6 * 2.5), back = d / 6 * 2.5;
        p.drawLine(tip * u, (tip + back + side) * u);
        p.drawLine(tip * u, (tip + back - side) * u);
      }
    } else if (kind == 1) {
      p.setPen(QPen(QColor(40, 40, 40), 1.2 * u, Qt::DashLine));
      p.drawRect(QRectF(2.5 * u, 3.5 * u, 11 * u, 9 * u));
    } else {
      p.setBrush(QColor(200, 225, 255));
      p.drawEllipse(QPointF(6.5 * u, 6.5 * u), 4.5 * u, 4.5 * u);
      p.setPen(QPen(QColor(40, 40, 40), 2.4 * u, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(10 * u, 10 * u), QPointF(14 * u, 14 * u));
    }
  });
}

}  // namespace

// The bars must exist before the commands are connected, because the connections look up the bar
// widgets and menu items. ApplySettings comes last so that it works on the finished window.
TWebForm::TWebForm(TVControls8900& settings, QWidget* parent) : QMainWindow(parent), settings_(settings) {
  setObjectName("WebForm");
  setWindowTitle(kCaption);
  BuildMenus();
  BuildBars();
  BuildStatusBar();
  // Before any command's own handler, which may read the marquee in picture coordinates.
  ConnectFullSizeDecode();
  ConnectCommands();
  ConnectOpenCommands();
  ConnectBookmarkCommands();
  ConnectViewCommands();
  ConnectEditCommands();
  ConnectSaveCommands();
  ConnectFileCommands();
  ConnectLabCommands();
  ConnectExifCommands();
  ConnectEnhanceCommands();
  ConnectColourCommands();
  ConnectResizeCommands();
  ConnectPrintCommands();
  ConnectCompareCommands();
  ConnectFilterCommands();
  ConnectOptionsCommands();
  // Document changes are observed only after every command is connected.
  document_.Subscribe([this](uint32_t changes) { DocumentChanged(changes); });
  document_.AskDiscard = [this] { return AskDiscard(); };
  HistoryControls();
  ShortCuts_Enable();
  ShowBlankPicture();
  ApplySettings();
}

TWebForm::~TWebForm() = default;

QAction* TWebForm::Item(const std::string& name) const { return menus_.Item(name); }

QMenu* TWebForm::Menu(const std::string& name) const { return menus_.Menu(name); }

// Both pop-up menus are built with the main items so that PopupMainMenu and PopupCloseMenu can
// show them.
void TWebForm::BuildMenus() {
  menus_.Build(*this, ViewerMenuItems(), {kMainMenuPopup, kCloseMenu});
  for (const char* top : kTopItems)
    if (QMenu* m = Menu(top))
      connect(m, &QMenu::aboutToShow, this, [this] { UpdateMenuStates(PopupContext(TPopupSource::MenuBar)); });
}

// The central widget is a column: the tool panel, the path box, and a row holding the imaging bar
// and the scroll box, which takes the spare room.
void TWebForm::BuildBars() {
  auto* central = new QWidget(this);
  central->setObjectName("PanelMain");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  QStyle* st = style();
  auto icon = [st](QStyle::StandardPixmap sp) { return st->standardIcon(sp); };
  // The style only greys a drawn tile, which keeps its contrast and still looks like
  // a live button; its disabled picture is faded as well.
  auto glyph = [](const QString& text, const QColor& tint) {
    const QIcon drawn = GlyphIcon(text, tint);
    QIcon out = drawn;
    for (const QSize& size : drawn.availableSizes()) {
      // The style's disabled pixmap is repainted at 35% opacity. The copy keeps its device pixel
      // ratio so that high-DPI pixmaps are not rescaled.
      const QPixmap grey = drawn.pixmap(size, QIcon::Disabled);
      QPixmap faded(grey.size());
      faded.setDevicePixelRatio(grey.devicePixelRatio());
      faded.fill(Qt::transparent);
      QPainter p(&faded);
      p.setOpacity(0.35);
      p.drawPixmap(0, 0, grey);
      p.end();
      out.addPixmap(faded, QIcon::Disabled);
    }
    return out;
  };

  // The main tool bar, with captions under its buttons.
  panelTool_ = new QWidget(central);
  panelTool_->setObjectName("PanelTool");
  auto* toolRow = new QHBoxLayout(panelTool_);
  toolRow->setContentsMargins(2, 2, 2, 2);
  toolBar1_ = new QToolBar(panelTool_);
  toolBar1_->setObjectName("ToolBar1");
  toolBar1_->setMovable(false);
  // The last argument names the menu item the button goes with; an empty name ties it to none.
  menus_.AddToolButton(*toolBar1_, "btnOpen", "Open", "Open image file", icon(QStyle::SP_DialogOpenButton), "mnuOpenV");
  menus_.AddToolButton(*toolBar1_, "btnSave", "Save", "Save as", icon(QStyle::SP_DialogSaveButton), "mnuSave");
  menus_.AddToolButton(*toolBar1_, "btnPrint", "Print", "Print", glyph("P", QColor(90, 110, 140)), "mnuPrint");
  menus_.AddToolButton(*toolBar1_, "btnExplore", "Explore", "Explore", icon(QStyle::SP_DirOpenIcon), "mnuExplore");
  toolBar1_->addSeparator();
  menus_.AddToolButton(*toolBar1_, "btnUndo", "Undo", "Undo", icon(QStyle::SP_ArrowBack), "mnuUndo");
  menus_.AddToolButton(*toolBar1_, "btnCopy", "Copy", "Copy/move", icon(QStyle::SP_FileLinkIcon), "mnuFCopy");
  menus_.AddToolButton(*toolBar1_, "btnTrash", "Delete", "Delete/recycle", icon(QStyle::SP_TrashIcon), "mnuRecycle");
  toolBar1_->addSeparator();
  menus_.AddToolButton(*toolBar1_, "btnRotateCounter", "Left", "Rotate counter-clockwise", glyph(QString::fromUtf8("\u21ba"), QColor(70, 130, 90)), "mnuRotate270");
  menus_.AddToolButton(*toolBar1_, "btnRotate", "Right", "Rotate clockwise", glyph(QString::fromUtf8("\u21bb"), QColor(70, 130, 90)), "mnuRotate90");
  menus_.AddToolButton(*toolBar1_, "btnMirrorHorz", "Mirror", "Flip horizontal", glyph(QString::fromUtf8("\u2194"), QColor(70, 130, 90)), "mnuMirrorHorz");
  menus_.AddToolButton(*toolBar1_, "btnMirrorVert", "Flip", "Flip vertical", glyph(QString::fromUtf8("\u2195"), QColor(70, 130, 90)), "mnuMirrorVert");
  toolBar1_->addSeparator();
  menus_.AddToolButton(*toolBar1_, "btnFit", "Fit", "Fit to window", icon(QStyle::SP_TitleBarMaxButton), "mnuFitWindow1");
  menus_.AddToolButton(*toolBar1_, "btnFullScreen", "Full", "Full screen", icon(QStyle::SP_DesktopIcon), "mnuFullScrn");
  menus_.AddToolButton(*toolBar1_, "btnInfo", "Info", "Info", icon(QStyle::SP_MessageBoxInformation), "mnuImageInfo");
  menus_.AddToolButton(*toolBar1_, "btnAlbum", "Album", "Slide Album", icon(QStyle::SP_FileDialogContentsView), "mnuSlideAlbum");
  toolBar1_->addSeparator();
  menus_.AddToolButton(*toolBar1_, "btnHelp", "Help", "Help", glyph("?", QColor(52, 101, 164)), "mnuHelpContents");
  toolRow->addWidget(toolBar1_);
  column->addWidget(panelTool_);

  // The path box: the second tool bar, the bookmark edit and the zoom slider.
  panelHistory_ = new QWidget(central);
  panelHistory_->setObjectName("PanelHistory");
  toolBar2_ = new QToolBar(panelHistory_);
  toolBar2_->setObjectName("ToolBar2");
  toolBar2_->setMovable(false);
  toolBar2_->setIconSize(QSize(kSmallIcon, kSmallIcon));
  menus_.AddToolButton(*toolBar2_, "btnPrevImage", "Previous", "Previous bookmark", icon(QStyle::SP_ArrowLeft), "mnuPrevImage1");
  menus_.AddToolButton(*toolBar2_, "btnNextImage", "Next", "Next bookmark", icon(QStyle::SP_ArrowRight), "mnuNextImage1");
  // The bookmarks button opens mnuBookmarks as soon as it is pressed, instead of running an
  // action.
  QAction* bookmarks = menus_.AddToolButton(*toolBar2_, "btnBookmarks", "Bookmarks", "Bookmarks",
                                  icon(QStyle::SP_FileDialogListView), "");
  bookmarks->setEnabled(true);
  bookmarks->setMenu(Menu("mnuBookmarks"));
  if (auto* b = qobject_cast<QToolButton*>(toolBar2_->widgetForAction(bookmarks)))
    b->setPopupMode(QToolButton::InstantPopup);
  // Exactly one mouse tool is down.
  auto* tools = new QActionGroup(toolBar2_);
  // toolKind counts 0, 1 and 2 in list order, which matches the hand, marquee and magnifier
  // pictures of MouseToolIcon.
  int toolKind = 0;
  for (const auto& [name, hint] : {std::pair{"btnHandTool", "Hand srolling tool"},
                                   std::pair{"btnSelectTool", "Selection marquee tool"},
                                   std::pair{"btnZoomTool", "Zoom tool"}}) {
    QAction* a = menus_.AddToolButton(*toolBar2_, name, "", hint, MouseToolIcon(toolKind++), "");
    a->setCheckable(true);
    a->setEnabled(true);
    tools->addAction(a);
  }
  // The bar's height is fixed from its size hint; ApplyBars and LayoutPathBox size the path box
  // and the merged main bar from it.
  toolBar2_->setFixedHeight(toolBar2_->sizeHint().height());
  history_ = new QComboBox(panelHistory_);
  history_->setObjectName("History");
  history_->setEditable(true);
  history_->setInsertPolicy(QComboBox::NoInsert);
  history_->lineEdit()->setPlaceholderText("Bookmarks");
  btnZoomDn_ = new QToolButton(panelHistory_);
  btnZoomDn_->setObjectName("btnZoomDn");
  btnZoomDn_->setText("-");
  btnZoomDn_->setToolTip("Zoom out");
  btnZoomUp_ = new QToolButton(panelHistory_);
  btnZoomUp_->setObjectName("btnZoomUp");
  btnZoomUp_->setText("+");
  btnZoomUp_->setToolTip("Zoom in");
  zoomBar_ = new QSlider(Qt::Horizontal, panelHistory_);
  zoomBar_->setObjectName("ZoomBar");
  // The zoom is in percent, from 25 to 800, with 100 as the actual size.
  zoomBar_->setRange(25, 800);
  zoomBar_->setSingleStep(25);
  zoomBar_->setPageStep(100);
  zoomBar_->setTickInterval(100);
  zoomBar_->setValue(100);
  zoomBar_->setToolTip("Zoom");
  // Zooming comes with the view geometry.
  for (QWidget* w : {static_cast<QWidget*>(btnZoomDn_), static_cast<QWidget*>(btnZoomUp_),
                     static_cast<QWidget*>(zoomBar_)})
    w->setEnabled(false);
  // The path box has no layout. Its children are placed by LayoutPathBox each time the filter sees
  // it resized.
  panelHistory_->installEventFilter(this);
  column->addWidget(panelHistory_);

  // The imaging bar on the left and the picture area.
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  panelSide_ = new QWidget(central);
  panelSide_->setObjectName("PanelSide");
  auto* sideColumn = new QVBoxLayout(panelSide_);
  sideColumn->setContentsMargins(1, 2, 1, 2);
  sideBar_ = new QToolBar(panelSide_);
  sideBar_->setObjectName("ToolBarSide");
  sideBar_->setOrientation(Qt::Vertical);
  sideBar_->setMovable(false);
  sideBar_->setIconSize(QSize(24, 24));
  const QColor tone(52, 101, 164), colour(196, 90, 40), filter(110, 80, 150);
  menus_.AddToolButton(*sideBar_, "btnAutoContrast", "Contrast", "Improve contrast", glyph("C", tone), "mnuAutoContrast");
  menus_.AddToolButton(*sideBar_, "btnAutoGamma", "Gamma", "Improve midtones (gamma)", glyph(QString::fromUtf8("\u03b3"), tone), "mnuAutoGamma");
  menus_.AddToolButton(*sideBar_, "btnAutoFlash", "Flash", "Improve exposure with simulated flash", glyph(QString::fromUtf8("\u26a1"), tone), "mnuAutoFlash");
  menus_.AddToolButton(*sideBar_, "btnAutoWhite", "White", "Equalize and improve color balance", glyph("W", colour), "mnuAutoWhite");
  menus_.AddToolButton(*sideBar_, "btnBoostSaturation", "Saturation", "Boost color saturation", glyph("S", colour), "");
  menus_.AddToolButton(*sideBar_, "btnNaturalize", "Natural", "Make digital camera pictures more natural", glyph("N", colour), "");
  sideBar_->addSeparator();
  menus_.AddToolButton(*sideBar_, "btnClean", "Clean", "Clean and minimize blemishes", glyph("Cl", filter), "");
  menus_.AddToolButton(*sideBar_, "btnSharpen", "Sharpen", "Improve sharpness", glyph("Sh", filter), "");
  menus_.AddToolButton(*sideBar_, "btnRedEye", "Red eye", "Remove 'red eye'", glyph(QString::fromUtf8("\u25c9"), QColor(190, 40, 40)), "mnuRedEye1");
  sideBar_->addSeparator();
  menus_.AddToolButton(*sideBar_, "btnHistogram", "Histogram", "Show image histogram", glyph("H", QColor(80, 80, 80)), "mnuHistogram1");
  sideColumn->addWidget(sideBar_);
  sideColumn->addStretch();
  row->addWidget(panelSide_);

  // Because widgetResizable is off, sky95_ keeps its own size, is centred when smaller than the
  // viewport and scrolls when larger.
  scrollBox_ = new TScrollBox(central);
  scrollBox_->setObjectName("ScrollBox");
  scrollBox_->setAlignment(Qt::AlignCenter);
  scrollBox_->setFrameShape(QFrame::StyledPanel);
  sky95_ = new TPix;
  sky95_->setObjectName("Sky95");
  sky95_->ShowBitmap(&document_.Bitmap());
  scrollBox_->setWidget(sky95_);
  scrollBox_->setWidgetResizable(false);
  row->addWidget(scrollBox_, 1);
  column->addLayout(row, 1);
  setCentralWidget(central);
}

void TWebForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBar1");
  bar->setSizeGripEnabled(true);
  // Panel 0 stretches and holds the status text. The others are permanent panels on the right with
  // minimum widths of 60, 130 and 60.
  const int widths[4] = {0, 60, 130, 60};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(bar);
    label->setObjectName(QString("StatusPanel%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    if (widths[i]) label->setMinimumWidth(widths[i]);
    if (i == 0)
      bar->addWidget(label, 1);
    else
      bar->addPermanentWidget(label);
    statusPanels_[i] = label;
  }
  SetStatusText("Ready.");
  statusPanels_[3]->setText("..");
}

void TWebForm::ConnectCommands() {
  // Each bar's menu item is paired with the bool in TVControls8900 that it switches.
  struct BarItem {
    const char* name;
    bool TVControls8900::*field;
  };
  for (const auto& b : {BarItem{"mnuMenuBar", &TVControls8900::MenuBar}, BarItem{"mnuToolBar", &TVControls8900::ToolBar},
                        BarItem{"mnuStatusBar", &TVControls8900::StatusBar},
                        BarItem{"mnuImagingBar", &TVControls8900::ImagingBar},
                        BarItem{"mnuPathBox", &TVControls8900::PathBox},
                        BarItem{"mnuScreenBar", &TVControls8900::ScreenBar}}) {
    // The member pointer is copied so that the lambda captures it by value.
    auto field = b.field;
    connect(Item(b.name), &QAction::triggered, this, [this, field](bool on) { BarSwitch(field, on); });
  }
  connect(Item("mnuQuit"), &QAction::triggered, this, &QWidget::close);
  connect(Item("mnuHelpContents"), &QAction::triggered, this, [this] { ShowHelp(0); });
  connect(Item("mnuAbout"), &QAction::triggered, this, [] {
    ShowMsgBox("", std::string("About ") + kCaption,
               std::string(kCaption) + "\n\nA picture viewer, explorer and editor.", mtInformation, mbOK,
               kAutomaticDefault, 0);
  });

  // The pop-up menu on the picture area, the bars and the bookmark edit.
  auto popupOn = [this](QWidget* w, TPopupSource source) {
    w->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(w, &QWidget::customContextMenuRequested, this,
            [this, w, source](const QPoint& pos) { PopupMainMenu(source, w->mapToGlobal(pos)); });
  };
  popupOn(scrollBox_, TPopupSource::Picture);
  popupOn(sky95_, TPopupSource::Picture);
  for (QWidget* w : {static_cast<QWidget*>(toolBar1_), static_cast<QWidget*>(toolBar2_),
                     static_cast<QWidget*>(sideBar_), panelTool_, panelHistory_, panelSide_})
    popupOn(w, TPopupSource::ToolBar);
  popupOn(statusBar(), TPopupSource::StatusBar);
  popupOn(history_->lineEdit(), TPopupSource::BookmarkEdit);
}

void TWebForm::BarSwitch(bool TVControls8900::*field, bool on) {
  // The flag is written before ApplyBars so that the layout reads the new value.
  settings_.*field = on;
  ApplyBars();
}

void TWebForm::ApplyBackground() {
  QPalette pal = scrollBox_->viewport()->palette();
  // The colour is set on the viewport and on sky95_. Automatic fill makes the viewport paint it
  // around a picture smaller than the view.
  pal.setColor(QPalette::Window, FromWindowsColor(settings_.BackgroundColor));
  scrollBox_->viewport()->setPalette(pal);
  scrollBox_->viewport()->setAutoFillBackground(true);
  sky95_->setPalette(pal);
}

void TWebForm::ApplySettings() {
  const TVControls8900& s = settings_;
  ApplyBackground();
  // Out-of-range aspects fall back to 1000: 250 becomes 1000, while 1500 is kept.
  Item("mnuAspectCustom")->setData(s.CustomAspect >= 300 && s.CustomAspect <= 3000 ? s.CustomAspect : 1000);
  Item("mnuViewGamma")->setData(s.ViewGamma);
  statusPanels_[1]->setText(s.FitToWindow ? "Fit" : "100%");
  ApplyBars();
}

void TWebForm::UpdateCheckMarks() {
  const TVControls8900& s = settings_;
  // Gamma is shown as checked whenever it differs from 100.
  const std::pair<const char*, bool> marks[] = {
      {"mnuMenuBar", s.MenuBar},       {"mnuToolBar", s.ToolBar},         {"mnuStatusBar", s.StatusBar},
      {"mnuImagingBar", s.ImagingBar}, {"mnuPathBox", s.PathBox},         {"mnuScreenBar", s.ScreenBar},
      {"mnuFitWindow1", s.FitToWindow}, {"mnuScaleJPEG", s.ScaleJPEG},    {"mnuUpsampling", s.Upsampling},
      {"mnuViewGamma", s.ViewGamma != 100},
  };
  for (const auto& [name, on] : marks) Item(name)->setChecked(on);
}

void TWebForm::ApplyBars() {
  const TVControls8900& s = settings_;
  // These lookups use Item() without a null check, so each name in kTopItems has to exist in the
  // built menus.
  for (const char* top : kTopItems) Item(top)->setVisible(s.MenuBar);
  menuBar()->setVisible(s.MenuBar);
  statusBar()->setVisible(s.StatusBar);
  panelSide_->setVisible(s.ImagingBar);

  // Merged, the main tool bar sits in the path box without captions.
  if (s.ScreenBar) {
    panelTool_->layout()->removeWidget(toolBar1_);
    toolBar1_->setParent(panelHistory_);
    toolBar1_->setToolButtonStyle(Qt::ToolButtonIconOnly);
    toolBar1_->setIconSize(QSize(kSmallIcon, kSmallIcon));
    toolBar1_->setFixedHeight(toolBar2_->height());
    toolBar1_->show();
  } else {
    // Moving back re-adds the bar to the tool panel's layout and restores the captions and the
    // fixed height.
    toolBar1_->setParent(panelTool_);
    panelTool_->layout()->addWidget(toolBar1_);
    toolBar1_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar1_->setIconSize(QSize(24, 24));
    toolBar1_->setFixedHeight(kMainToolBarHeight);
    toolBar1_->show();
  }
  panelTool_->setFixedHeight(kMainToolBarHeight + 4);
  // The tool panel is shown only when the tool bar is on and not merged into the path box.
  panelTool_->setVisible(s.ToolBar && !s.ScreenBar);
  panelHistory_->setFixedHeight(toolBar2_->height() + 6);
  panelHistory_->setVisible(s.PathBox);
  // The layout runs after the heights are fixed, and the check marks and item states are refreshed
  // from the same settings.
  LayoutPathBox();
  UpdateCheckMarks();
  UpdateMenuStates(PopupContext(TPopupSource::MenuBar));
}

// Bars are placed from the left, and the zoom controls from the right edge inward. For a 600-pixel
// box with 24-pixel bars, unmerged, the + button sits at 572 to 596, the slider at 432 to 572 and
// the - button at 408 to 432, so the bookmark edit ends at 404 and is never narrower than 64.
void TWebForm::LayoutPathBox() {
  const bool merged = settings_.ScreenBar;
  const int h = panelHistory_->height();
  const int barH = toolBar2_->height();
  int x = 2;
  if (merged) {
    const int w = toolBar1_->sizeHint().width();
    toolBar1_->setGeometry(0, 3, w, barH);
    x = w + 2;
  }
  toolBar2_->setGeometry(x, 3, toolBar2_->sizeHint().width(), barH);
  // right() is left + width - 1, so +1 moves past the bar and +2 leaves a gap.
  x = toolBar2_->geometry().right() + 1 + 2;

  const int buttonW = barH;
  const int sliderW = merged ? 100 : 140;
  int right = panelHistory_->width() - 4;
  btnZoomUp_->setGeometry(right - buttonW, 2, buttonW, barH);
  right -= buttonW;
  zoomBar_->setTickPosition(merged ? QSlider::NoTicks : QSlider::TicksBelow);
  // Merged, the slider is no taller than the main bar plus 6 and is centred vertically in the box.
  const int sliderH = merged ? std::min(h, toolBar1_->height() + 6) : h;
  zoomBar_->setGeometry(right - sliderW, (h - sliderH) / 2, sliderW, sliderH);
  right -= sliderW;
  btnZoomDn_->setGeometry(right - buttonW, 2, buttonW, barH);
  right -= buttonW + 4;
  history_->setGeometry(x, 3, std::max(64, right - x), barH - 2);
}

QScrollArea* TWebForm::ScrollBox() const { return scrollBox_; }

// Events are checked in turn: resizes, picture mouse events, viewer keys, then the bookmark edit.
// Returning true stops the event.
bool TWebForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panelHistory_ && event->type() == QEvent::Resize) LayoutPathBox();
  if (watched == scrollBox_->viewport() && event->type() == QEvent::Resize) {
    // In fit mode a viewport resize recomputes the view and restarts refitTimer_ when it exists;
    // otherwise only the scroll box trim is updated.
    if (settings_.FitToWindow) {
      ChangeView();
      if (refitTimer_) refitTimer_->start();
    } else {
      TrimScrollBox();
    }
  }
  if ((watched == sky95_ || watched == scrollBox_->viewport()) && PictureMouseEvent(event)) return true;
  if (watched == scrollBox_ && event->type() == QEvent::KeyPress && ViewerKey(static_cast<QKeyEvent*>(event)))
    return true;
  if (watched == history_->lineEdit()) {
    switch (event->type()) {
      // While the path box has the focus, Ctrl+C and Ctrl+V belong to it.
      case QEvent::FocusIn:
        // Clearing the window's copy and paste shortcuts lets the line edit handle Ctrl+C and
        // Ctrl+V; FocusOut restores them from the menu definitions.
        for (const char* name : {"mnuCopyImage", "mnuPaste"})
          if (QAction* a = Item(name)) a->setShortcut(QKeySequence());
        break;
      case QEvent::FocusOut:
        for (const char* name : {"mnuCopyImage", "mnuPaste"})
          if (const TMenuItemDef* d = FindViewerMenuItem(name); d && Item(name))
            Item(name)->setShortcut(QKeySequence(QString::fromLatin1(d->ShortCut), QKeySequence::PortableText));
        break;
      case QEvent::MouseButtonRelease: HistoryClick(); break;
      case QEvent::KeyPress:
        // Escape puts back the edit's text and is consumed, so it goes no further.
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
          UpdateHistoryEdit();
          return true;
        }
        break;
      default: break;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TWebForm::StoreSettings() {
  // While maximised or full screen the normal geometry is stored so that a restore keeps the
  // window's own size. Position (10,20) with size 800x600 is stored as {10, 20, 810, 620}.
  const QRect g = isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size());
  settings_.ViewerBounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  // The bar flags are read back from the menu check marks.
  settings_.MenuBar = Item("mnuMenuBar")->isChecked();
  settings_.ToolBar = Item("mnuToolBar")->isChecked();
  settings_.StatusBar = Item("mnuStatusBar")->isChecked();
  settings_.ImagingBar = Item("mnuImagingBar")->isChecked();
  settings_.PathBox = Item("mnuPathBox")->isChecked();
  settings_.ScreenBar = Item("mnuScreenBar")->isChecked();
  // The JPEG text window closes with the run, which keeps its bounds.
  if (commentForm_ && commentForm_->isVisible()) commentForm_->close();
}

QRect TWebForm::ScreenGeometry() const {
  // When no screen is found, a 1024x768 area is assumed.
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 1024, 768);
}

QRect TWebForm::AvailableGeometry() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->availableGeometry() : QRect(0, 0, 1024, 768);
}

void TWebForm::RestoreBounds() {
  const QSize area = ScreenGeometry().size();
  // The bounds are fitted to the whole screen size, and the current position is passed in as well.
  const TWindowBounds b = RestoreWindowBounds(settings_.ViewerBounds, area.width(), area.height(), pos().x(),
                                              pos().y(), settings_.AutoSize, settings_.AutoCenter);
  move(b.Left, b.Top);
  resize(b.Right - b.Left, b.Bottom - b.Top);
}

// Adding each action to the window keeps its key working while the menu bar is hidden.
void TWebForm::ShortCuts_Enable() {
  for (const TShortCutDef& s : SwitchedShortCuts()) {
    QAction* a = Item(s.Name);
    a->setShortcut(QKeySequence(QString::fromLatin1(s.ShortCut), QKeySequence::PortableText));
    addAction(a);
  }
}

// Every switched shortcut is cleared except kKeptShortCutItem.
void TWebForm::ShortCuts_Disable() {
  for (const TShortCutDef& s : SwitchedShortCuts())
    if (std::string_view(s.Name) != kKeptShortCutItem) Item(s.Name)->setShortcut(QKeySequence());
}

// Collects the state that MainMenuPopupStates decides visibility, enabling and captions from.
TPopupContext TWebForm::PopupContext(TPopupSource source) const {
  TPopupContext c;
  c.Source = source;
  c.BookmarkCount = Bookmarks.Count();
  c.PageControlsActive = pageControlsActive_;
  c.FullScreen = isFullScreen();
  c.FullScreenHidesBars = settings_.MaxFullScreen;
  c.MediaPlaying = mediaPlaying_;
  c.ClipboardHasBitmap = document_.ClipboardHasPicture();
  c.PictureDepth = PixelFormatBits(document_.Bitmap().PixelFormat());
  c.ToolBarMerged = settings_.ScreenBar;
  return c;
}

// An item is enabled only when its state allows it and its definition's EnabledNow is set. Names
// with no action or no definition are skipped.
void TWebForm::UpdateMenuStates(const TPopupContext& context) {
  for (const TMenuItemState& s : MainMenuPopupStates(context)) {
    QAction* a = Item(s.Name);
    const TMenuItemDef* d = FindViewerMenuItem(s.Name);
    if (!a || !d) continue;
    a->setVisible(s.Visible);
    a->setEnabled(s.Enabled && d->EnabledNow);
    a->setText(QString::fromUtf8(s.Caption.c_str()));
  }
}

// The menu is not shown when every visible entry is a separator.
void TWebForm::PopupMainMenu(TPopupSource source, const QPoint& globalPos) {
  UpdateMenuStates(PopupContext(source));
  const auto actions = MainMenuPopup()->actions();
  const bool any = std::any_of(actions.begin(), actions.end(),
                               [](QAction* a) { return a->isVisible() && !a->isSeparator(); });
  if (any) MainMenuPopup()->popup(globalPos);
}

void TWebForm::PopupCloseMenu(const QPoint& globalPos) { CloseMenu()->popup(globalPos); }

// A HelpHandler, when set, takes over. Otherwise context 42 opens help/42.html in the resource
// folder, and 0 opens index.html.
void TWebForm::ShowHelp(int context) {
  if (HelpHandler) {
    HelpHandler(context);
    return;
  }
  const std::string page = context > 0 ? std::to_string(context) + ".html" : "index.html";
  Desktop().OpenFile(ResourceFolder() / "help" / page);
}

void TWebForm::ShowBlankPicture() { document_.ShowBlank(settings_.BackgroundColor); }

// Spontaneous shows, such as a restore from minimised, leave the shortcuts as they are.
void TWebForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!event->spontaneous()) ShortCuts_Enable();
}

// Hiding hands the keys to the explorer; minimising does not.
void TWebForm::hideEvent(QHideEvent* event) {
  QMainWindow::hideEvent(event);
  if (!event->spontaneous()) ShortCuts_Disable();
}

// CloseQuery, when set, can veto the close by returning false.
void TWebForm::closeEvent(QCloseEvent* event) {
  if (CloseQuery && !CloseQuery())
    event->ignore();
  else
    event->accept();
}

// Only panel 0 carries the status text.
void TWebForm::SetStatusText(const QString& text) { statusPanels_[0]->setText(text); }

}  // namespace kelvra
