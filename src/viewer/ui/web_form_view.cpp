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
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QCursor>
#include <QStatusBar>
#include <QWheelEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <system_error>
#include <vector>

#include "imaging/jpeg/half_jpeg.h"
#include "platform/dialogs.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/scroll_box.h"
#include "viewer/ui/web_form.h"
#include "viewer/view_geometry.h"

namespace kelvra {
namespace {

// Qt's keys in the viewer key table's terms: letters and digits as their upper-case
// characters, the rest as the Windows key codes.
int32_t TableKey(const QKeyEvent& e) {
  // The keypad checks come first because plain Qt::Key_Plus, Key_Minus and Key_Asterisk have no
  // case below. Without the keypad modifier they fall to the default and give 0. ViewerKey takes 0
  // as "not a table key" and leaves the event to Qt.
  const int k = e.key();
  const bool keypad = e.modifiers() & Qt::KeypadModifier;
  if (keypad && k == Qt::Key_Plus) return vkAdd;
  if (keypad && k == Qt::Key_Minus) return vkSubtract;
  if (keypad && k == Qt::Key_Asterisk) return vkMultiply;
  // Qt's letter and digit codes are contiguous ranges, so an offset from the range start gives the
  // character. For example, Qt::Key_C is two past Key_A and becomes 'A' + 2, which is 'C'. Keypad
  // digits land here too, because only the three keypad operators are split off above.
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

// The zoom tool's cursor: a magnifier with its hot spot in the lens.
QCursor ZoomCursor() {
  // The pixmap is painted once, on the first call, through the static initializer, and the same
  // cursor is returned afterwards. Each shape is stroked twice: white at 4 pixels, then black at 2
  // pixels over it. That leaves a dark line with a light rim, so the magnifier shows on dark and
  // light pictures alike.
  static const QCursor cursor = [] {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::white, 4));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.setPen(QPen(Qt::black, 2));
    p.drawEllipse(QPointF(12, 12), 8, 8);
    p.drawLine(QPointF(18, 18), QPointF(28, 28));
    p.drawLine(QPointF(8, 12), QPointF(16, 12));
    p.drawLine(QPointF(12, 8), QPointF(12, 16));
    p.end();
    return QCursor(pm, 12, 12);
  }();
  return cursor;
}

// The QRect is built from an origin and a size, not from two corners. Qt's inclusive right and
// bottom edges therefore cannot shift the marquee's width or height by one pixel.
QRect ToQRect(const TSelection& s) { return QRect(QPoint(s.Left, s.Top), QSize(s.Width(), s.Height())); }

}  // namespace

void TWebForm::ConnectViewCommands() {
  sky95_->SetStretch(true);
  sky95_->SetFastPaint(true);
  // Both the viewport and the picture control get this form as event filter, so mouse events on
  // either can be handled before the widgets see them.
  scrollBox_->viewport()->installEventFilter(this);
  sky95_->installEventFilter(this);
  // A single-shot timer: starting it again before it fires postpones the timeout, so a burst of
  // starts ends in one RefitDecode call, 150 ms after the last one.
  refitTimer_ = new QTimer(this);
  refitTimer_->setSingleShot(true);
  refitTimer_->setInterval(150);
  connect(refitTimer_, &QTimer::timeout, this, [this] { RefitDecode(); });
  // The scroll box would take the arrow keys for scrolling; the key table comes first.
  scrollBox_->installEventFilter(this);
  Item("mnuFullScrn")->setEnabled(true);
  Item("mnuOptimizeWindow")->setEnabled(true);
  // Each aspect item pairs a mode tag with a resize flag. mnuAspect1 and mnuAspectBest share
  // amOneToOne and differ only in the flag, which mnuAspectClick uses to tell them apart.
  struct TAspectItem {
    const char* name;
    int32_t tag;
    bool resize;
  };
  for (const TAspectItem& a : {TAspectItem{"mnuAspect1", amOneToOne, false}, TAspectItem{"mnuAspectWidth", amFitWidth, true},
                               TAspectItem{"mnuAspectBest", amOneToOne, true}, TAspectItem{"mnuAspect43", amTV, true},
                               TAspectItem{"mnuAspect169", amWide, true}, TAspectItem{"mnuAspectCustom", amCustom, true}}) {
    // The fields are copied into locals and captured by value. The initializer list the loop walks
    // over is gone by the time any action fires.
    const int32_t tag = a.tag;
    const bool resize = a.resize;
    Item(a.name)->setEnabled(true);
    connect(Item(a.name), &QAction::triggered, this, [this, tag, resize] { mnuAspectClick(tag, resize); });
  }
  Item("mnuAspect1")->setChecked(true);
  Item("mnuUpsampling")->setEnabled(true);
  // The toggle takes effect at once: ChangeView passes the flag to ResizeImageRect when the
  // picture is fitted.
  connect(Item("mnuUpsampling"), &QAction::triggered, this, [this] {
    settings_.Upsampling = !settings_.Upsampling;
    UpdateCheckMarks();
    ChangeView();
  });
  connect(Item("mnuOptimizeWindow"), &QAction::triggered, this, [this] { mnuOptimizeWindowClick(); });
  connect(Item("mnuFullScrn"), &QAction::triggered, this, [this] { mnuFullScrnClick(); });
  for (const char* name : {"mnuFitWindow1", "mnuZoom1"}) Item(name)->setEnabled(true);
  connect(Item("mnuViewGamma"), &QAction::triggered, this, [this] { mnuViewGammaClick(); });
  connect(Item("mnuAdjustViewport"), &QAction::triggered, this, [this] { mnuAdjustViewportClick(); });
  connect(Item("mnuFitWindow1"), &QAction::triggered, this, [this] { mnuFitWindowClick(); });
  connect(Item("mnuZoom1"), &QAction::triggered, this, [this] { mnuZoomClick(); });
  // Both buttons step from the current ZoomPercent; ApplyZoom clamps the result, so repeated
  // clicks stop at the zoom limits.
  connect(btnZoomUp_, &QToolButton::clicked, this, [this] { ApplyZoom(ZoomIn(ZoomPercent)); });
  connect(btnZoomDn_, &QToolButton::clicked, this, [this] { ApplyZoom(ZoomOut(ZoomPercent)); });
  // The slider's value is taken when it is let go, not while it is dragged.
  connect(zoomBar_, &QSlider::sliderReleased, this, [this] {
    // In fit mode 0 is passed as the current zoom. When ZoomFromSlider yields no value, nothing is
    // applied.
    if (auto zoom = ZoomFromSlider(zoomBar_->value(), settings_.FitToWindow ? 0 : ZoomPercent)) ApplyZoom(*zoom);
  });
  // Clicks on the track and step or page keys arrive here before the slider has taken its new
  // value. The queued call reads the value only after the action has been applied. Dragging,
  // reported as SliderMove, is left to the release handler above.
  connect(zoomBar_, &QSlider::actionTriggered, this, [this](int action) {
    if (action == QAbstractSlider::SliderMove) return;
    QMetaObject::invokeMethod(this, [this] {
      if (auto zoom = ZoomFromSlider(zoomBar_->value(), settings_.FitToWindow ? 0 : ZoomPercent)) ApplyZoom(*zoom);
    }, Qt::QueuedConnection);
  });
  for (QWidget* w : {static_cast<QWidget*>(btnZoomDn_), static_cast<QWidget*>(btnZoomUp_),
                     static_cast<QWidget*>(zoomBar_)})
    w->setEnabled(true);

  connect(Item("btnHandTool"), &QAction::triggered, this, [this] { chkHandToolClick(); });
  connect(Item("btnSelectTool"), &QAction::triggered, this, [this] { chkSelectToolClick(); });
  connect(Item("btnZoomTool"), &QAction::triggered, this, [this] { btnZoomToolClick(); });
  connect(Item("mnuZoomRegion"), &QAction::triggered, this, [this] { mnuZoomRegionClick(); });
  connect(Item("mnuRegion1"), &QAction::triggered, this, [this] { mnuRegion1Click(); });
  connect(Item("mnuSelectall"), &QAction::triggered, this, [this] { mnuRegion1Click(true); });
  // The form starts with the hand tool, which also clears any marquee.
  SelectMouseTool(TMouseTool::Hand);
}

// Fit flag, control size, bitmap size and zoom are bundled here as the inputs that the selection
// conversions (DisplaySelection, MarqueeMouseUp) use to map between picture and control
// coordinates.
TSelectionView TWebForm::SelectionView() const {
  return {settings_.FitToWindow, {sky95_->width(), sky95_->height()}, {document_.Bitmap().Width(), document_.Bitmap().Height()},
          ZoomPercent};
}

void TWebForm::ScrollTo(TViewPoint position) {
  // Negative positions become 0. Values past the end are clamped by the scroll bar's own range.
  scrollBox_->horizontalScrollBar()->setValue(std::max(position.X, 0));
  scrollBox_->verticalScrollBar()->setValue(std::max(position.Y, 0));
}

void TWebForm::UpdateToolCursor() {
  switch (mouseTool_) {
    case TMouseTool::Select: sky95_->setCursor(Qt::CrossCursor); break;
    case TMouseTool::Zoom: sky95_->setCursor(ZoomCursor()); break;
    case TMouseTool::Hand: {
      const QSize v = scrollBox_->viewport()->size();
      // The open hand shows only when there is something to drag: outside fit mode, with the
      // control larger than the viewport in at least one direction. For example, a 1600×900
      // control in a 1200×800 viewport gets the hand; an 800×600 one gets the arrow.
      const bool handScrollable = !settings_.FitToWindow && (sky95_->width() > v.width() || sky95_->height() > v.height());
      sky95_->setCursor(handScrollable ? Qt::OpenHandCursor : Qt::ArrowCursor);
      break;
    }
  }
}

void TWebForm::SelectMouseTool(TMouseTool tool) {
  mouseTool_ = tool;
  // Hand maps to btnHandTool and Select to btnSelectTool; any other tool checks the zoom button.
  const char* name = tool == TMouseTool::Hand ? "btnHandTool" : tool == TMouseTool::Select ? "btnSelectTool" : "btnZoomTool";
  Item(name)->setChecked(true);
  // Switching tools always ends a marquee drag that is under way, so a later mouse move cannot
  // extend a stale rectangle.
  marqueeDragging_ = false;
  if (tool == TMouseTool::Hand) {
    // The hand tool clears any marquee.
    MarqueeShown = false;
    sky95_->SetMarquee(std::nullopt);
  }
  UpdateToolCursor();
  UpdateEditItems();
}

void TWebForm::chkHandToolClick() { SelectMouseTool(TMouseTool::Hand); }

void TWebForm::chkSelectToolClick() { SelectMouseTool(TMouseTool::Select); }

void TWebForm::btnZoomToolClick() {
  SelectMouseTool(TMouseTool::Zoom);
  // In zoom mode the zoom tool goes back to the whole picture first.
  if (document_.PictureShown() && !document_.Source().IsUntitled() && !settings_.FitToWindow && !mediaPlaying_) ZoomToolBackToFit();
}

void TWebForm::ZoomToolBackToFit() {
  // The zoom-tool flag is cleared first, so a later click in fit mode starts a fresh zoom instead
  // of returning again.
  zoomToolZoomed_ = false;
  settings_.FitToWindow = true;
  MarqueeShown = false;
  sky95_->SetMarquee(std::nullopt);
  ChangeView();
  UpdateCheckMarks();
}

void TWebForm::DrawMarquee() {
  // MarqueeRect is drawn as it stands, in control coordinates. ShowSelection is the caller to use
  // when the picture selection must be converted first.
  sky95_->SetMarquee(ToQRect(MarqueeRect));
  UpdateEditItems();
}

void TWebForm::ShowSelection() {
  // The marquee is recomputed from the selection in picture coordinates, so it follows any change
  // of zoom or control size.
  MarqueeRect = DisplaySelection(document_.SelectionRect, SelectionView());
  MarqueeShown = true;
  DrawMarquee();
}

void TWebForm::mnuRegion1Click(bool selectAll) {
  // Marquee state, selection and tool are read before SelectMouseTool(Hand) below, which clears
  // MarqueeShown; reading them afterwards would always see no marquee.
  const bool wasShown = MarqueeShown;
  const TSelection previous = document_.SelectionRect;
  const bool selectToolWasOn = mouseTool_ == TMouseTool::Select;
  SelectMouseTool(TMouseTool::Hand);
  const TViewSize picture{document_.Bitmap().Width(), document_.Bitmap().Height()};
  // An empty picture leaves the hand tool on and opens no dialog.
  if (picture.Width <= 0 || picture.Height <= 0) return;
  const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
  TSelection s = MarqueeCommandStart(document_.LastSelection, wasShown, shift || selectAll, picture);
  if (!selectAll) {
    TResizeRequest request;
    request.Kind = rkSelection;
    request.Title = "Adjust Selection";
    request.X = s.Left;
    request.Y = s.Top;
    request.Width = s.Width();
    request.Height = s.Height();
    request.BitDepth = document_.Bitmap().Store().BitsPerPixel;
    request.MaxWidth = picture.Width;
    request.MaxHeight = picture.Height;
    const TResizeResult r = ShowResizeDialog(request);
    // A width of -1 is how the dialog reports cancel.
    if (r.Width == -1) {
      // Cancel: the previous selection comes back while it still fits.
      if (selectToolWasOn && wasShown && previous.Right <= picture.Width && previous.Bottom <= picture.Height) {
        SelectMouseTool(TMouseTool::Select);
        document_.SelectionRect = previous;
        ShowSelection();
      }
      return;
    }
    // The dialog's origin and size become corners. For example, X 10 and Width 100 give Left 10
    // and Right 110.
    s = {r.X, r.Y, r.X + r.Width, r.Y + r.Height};
  }
  // The new selection is stored before the select tool is chosen and the marquee drawn, since
  // ShowSelection converts document_.SelectionRect.
  document_.SetSelection(s);
  SelectMouseTool(TMouseTool::Select);
  ShowSelection();
}

void TWebForm::Sky95Click(TViewPoint point) {
  if (mouseTool_ != TMouseTool::Zoom || mediaPlaying_) return;
  // In fit mode a reduced decode is replaced by the full-size one first, so the picture size read
  // below is the file's own.
  if (settings_.FitToWindow) DecodeAtFullSize();
  const TViewSize picture{document_.Bitmap().Width(), document_.Bitmap().Height()};
  if (picture.Width <= 0 || picture.Height <= 0) return;
  // Outside fit mode a click never zooms further in. It either returns to fit after a zoom-tool
  // zoom or does nothing.
  if (!settings_.FitToWindow) {
    // A click after a zoom-tool zoom returns to the whole picture.
    if (zoomToolZoomed_) ZoomToolBackToFit();
    return;
  }
  std::optional<TViewRect> marquee;
  if (MarqueeShown)
    marquee = TViewRect{MarqueeRect.Left, MarqueeRect.Top, MarqueeRect.Width(), MarqueeRect.Height()};
  const QSize area = scrollBox_->contentsRect().size();
  const TZoomTarget t = ZoomToolClick(point, marquee, {sky95_->width(), sky95_->height()}, picture,
                                      document_.Bitmap().Store().BitsPerPixel, {area.width(), area.height()});
  // ApplyZoom switches to the hand tool. The zoom tool is chosen again only when the click
  // actually zoomed in, so a click that did not zoom leaves the hand tool on.
  ApplyZoom(t.Zoom);
  ScrollTo(t.Scroll);
  if (t.ZoomedIn) {
    document_.LastZoomRegion = t.Region;
    zoomToolZoomed_ = true;
    SelectMouseTool(TMouseTool::Zoom);
  }
}

void TWebForm::mnuZoomRegionClick() {
  if (settings_.FitToWindow) DecodeAtFullSize();
  const TViewSize picture{document_.Bitmap().Width(), document_.Bitmap().Height()};
  TViewRect region;
  // The region comes from the shown marquee's selection first, then from the last zoom region if
  // it still applies to this picture. Failing both, the selection dialog opens and this command
  // ends; the user runs it again with the new marquee.
  if (MarqueeShown) {
    const TSelection s = NormalizeSelection(document_.SelectionRect);
    region = {s.Left, s.Top, s.Width(), s.Height()};
  } else if (RegionReusable(document_.LastZoomRegion, picture)) {
    region = document_.LastZoomRegion;
  } else {
    mnuRegion1Click();
    return;
  }
  // At the maximum zoom the command does nothing, which keeps the scroll position as it is.
  if (!settings_.FitToWindow && ZoomPercent >= kMaxZoom) return;
  const QSize area = scrollBox_->contentsRect().size();
  const TZoomTarget t = ZoomToRegion(region, picture, document_.Bitmap().Store().BitsPerPixel, {area.width(), area.height()});
  // The region as ZoomToRegion settled it is kept, so the next run without a marquee reuses that
  // region.
  document_.LastZoomRegion = t.Region;
  ApplyZoom(t.Zoom);
  ScrollTo(t.Scroll);
}

void TWebForm::ChangeView() {
  const TBitmap& b = document_.Bitmap();
  const TViewSize picture{b.Width(), b.Height()};
  // Painting is held from here until ResumePaint at the end, so the intermediate sizes are never
  // drawn. There must be no return in between, or painting would stay suspended.
  sky95_->SuspendPaint();
  if (settings_.FitToWindow) {
    // Fitting uses the whole viewport: no trim and no scroll bars, so the size read next is the
    // full viewing area.
    scrollBox_->SetTrim({});
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QSize v = scrollBox_->viewport()->size();
    const TViewRect r = ResizeImageRect(picture, {v.width(), v.height()}, settings_.Upsampling, false);
    // The control is kept at least 1×1 even for an empty bitmap.
    sky95_->resize(std::max(1, r.Width), std::max(1, r.Height));
    statusPanels_[1]->setText("Fit");
  } else {
    scrollBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    const TViewSize size = AutoZoomSize(picture, ZoomPercent);
    sky95_->resize(std::max(1, size.Width), std::max(1, size.Height));
    // Trimming comes after the resize, because the scroll bars that may appear change the viewport
    // size it is based on.
    TrimScrollBox();
    statusPanels_[1]->setText(QString::fromStdString(ZoomStatusText(false, ZoomPercent)));
  }
  // Signals are blocked so this programmatic update emits nothing. Fit mode shows the slider at
  // 100.
  zoomBar_->blockSignals(true);
  zoomBar_->setValue(settings_.FitToWindow ? 100 : ZoomPercent);
  zoomBar_->blockSignals(false);
  Item("mnuFitWindow1")->setChecked(settings_.FitToWindow);
  // The zoom value dialog is offered only outside fit mode, matching mnuZoomClick's own check.
  Item("mnuZoom1")->setEnabled(!settings_.FitToWindow);
  UpdateToolCursor();
  // The selection stays where it was on the picture.
  if (MarqueeShown) ShowSelection();
  UpdateEditItems();
  sky95_->ResumePaint();
}

// The factor is the zoom in whole hundreds, by integer division: 250 % gives 2 and 300 % gives 3.
// Adding the current trim back to the viewport gives the untrimmed size, so repeated calls do not
// compound. For example, at 300 % with a full 1000×700 viewport, the margins are 1000 % 3 = 1 on
// the left and 700 % 3 = 1 on the top. Below 200 % the trim is removed.
void TWebForm::TrimScrollBox() {
  // From 200 % on only whole magnified pixels show: the shown part is trimmed to a
  // multiple of the factor, the remainder left empty at the left and top.
  const int f = settings_.FitToWindow ? 1 : ZoomPercent / 100;
  const QSize full = scrollBox_->viewport()->size().grownBy(scrollBox_->Trim());
  scrollBox_->SetTrim(f >= 2 ? QMargins(full.width() % f, full.height() % f, 0, 0) : QMargins());
}

bool TWebForm::ShownReducedFromFile() const {
  // An edited picture is kept as it is.
  return document_.ReducedDecode() && !document_.Modified() && document_.Source().IsFile();
}

bool TWebForm::DecodeAtFullSize() {
  // Half JPEG mode is the user's choice of fast partial views.
  if (!ShownReducedFromFile() || settings_.ScaleJPEG) return false;
  // This returns false when nothing was decoded, whether because none was needed or because the
  // open failed.
  return RedecodeFor(0, 0);
}

bool TWebForm::RedecodeFor(int32_t areaWidth, int32_t areaHeight) {
  // The shown width is read before the file is opened again, and kept at least 1 so the ratio
  // below cannot divide by zero.
  const int32_t shownWidth = std::max(1, document_.PictureWidth());
  TOpenOptions options = OpenOptions();
  // An area of 0 means full size: scaling is turned off. A positive width asks for a decode
  // reduced to that area.
  options.ScaleJpeg = areaWidth > 0;
  options.AreaWidth = areaWidth;
  options.AreaHeight = areaHeight;
  const TOpenResult r = document_.Open(document_.CurrentFile(), options, OpenExtras());
  if (!r.ok()) return false;
  // The same part of the picture stays in view: picture coordinates grow with it.
  const double f = static_cast<double>(document_.PictureWidth()) / shownWidth;
  const auto g = [f](int32_t v) { return static_cast<int32_t>(std::lround(v * f)); };
  for (TSelection* s : {&document_.SelectionRect, &document_.LastSelection})
    *s = {g(s->Left), g(s->Top), g(s->Right), g(s->Bottom)};
  TViewRect& z = document_.LastZoomRegion;
  z = {g(z.Left), g(z.Top), g(z.Width), g(z.Height)};
  if (MarqueeShown) ShowSelection();
  ShowSizeText();
  return true;
}

void TWebForm::ConnectFullSizeDecode() {
  const auto decode = [this] {
    // This checks ShownReducedFromFile, not DecodeAtFullSize, so these commands get the full
    // picture even when half-JPEG mode is on.
    if (ShownReducedFromFile()) RedecodeFor(0, 0);
  };
  for (const TMenuItemDef& d : ViewerMenuItems())
    if (UsesFullSizePicture(d.Name))
      if (QAction* a = Item(d.Name)) connect(a, &QAction::triggered, this, decode);
  // Side-bar buttons with a command of their own rather than a menu item's.
  for (QAction* a : sideBar_->actions())
    if (a->property("runs").toString().isEmpty() && !a->isSeparator()) connect(a, &QAction::triggered, this, decode);
}

void TWebForm::RefitDecode() {
  // This acts only in fit mode, on a reduced decode from a file.
  if (!settings_.FitToWindow || !ShownReducedFromFile()) return;
  const QSize area = scrollBox_->viewport()->size();
  const TOpenOptions o = OpenOptions();
  const TScaleChoice c = ChooseJpegScale(document_.FileWidth(), document_.FileHeight(), area.width(), area.height(),
                                         o.HalfJpegThreshold);
  // The picture is decoded again only when the new area allows a smaller reduction factor than the
  // current one. For example, at factor 4, a choice of 2 re-decodes and a choice of 8 does not, so
  // shrinking the window never triggers a decode here.
  if (c.Factor < document_.ReductionFactor()) RedecodeFor(area.width(), area.height());
}

void TWebForm::ApplyZoom(int32_t zoom) {
  // The clamped value is used everywhere below, including the position calculation.
  zoom = ClampZoom(zoom);
  // 100 % is one pixel of the file on one pixel of the screen.
  DecodeAtFullSize();
  SelectMouseTool(TMouseTool::Hand);
  QScrollBar* h = scrollBox_->horizontalScrollBar();
  QScrollBar* v = scrollBox_->verticalScrollBar();
  // Scroll position and control size are read before ChangeView resizes the control.
  // ApplyZoomPosition needs the old pair to keep the view's place.
  const TViewPoint oldPos{h->value(), v->value()};
  const TViewSize oldRange{sky95_->width(), sky95_->height()};
  // The fit flag is cleared before ChangeView so it takes the zoom branch with the new percentage.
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
  if (!mediaPlaying_) SelectMouseTool(TMouseTool::Hand);
  zoomToolZoomed_ = false;
  // The command toggles fit mode. Leaving it always lands at 100 %, whatever zoom was used before.
  settings_.FitToWindow = !settings_.FitToWindow;
  if (settings_.FitToWindow) {
    ChangeView();
  } else {
    ApplyZoom(100);
  }
  UpdateCheckMarks();
  UpdateHistoryEdit();
  // Leaving fit mode by the command readies the zoom tool again.
  if (!settings_.FitToWindow && !mediaPlaying_) SelectMouseTool(TMouseTool::Zoom);
}

void TWebForm::mnuZoomClick() {
  // In fit mode the command does nothing, as its menu item is disabled there.
  if (settings_.FitToWindow) return;
  const int32_t value = ShowValueDialog(vdZoom, ZoomPercent, 0);
  if (value == kValueCancelled) return;
  // ZoomToValue turns the dialog's value into a zoom, which ApplyZoom then clamps.
  ApplyZoom(ZoomToValue(value));
}

// Returns true when the event is consumed, so the filtered widget does not also handle it.
bool TWebForm::PictureMouseEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (e->button() == Qt::MiddleButton) {
        // The wheel button's assignment: 1 unmark, 3 fit mode (2, recycling, comes with the file commands).
        if (settings_.WheelButton == 1) mnuBookmarkUnmarkClick();
        if (settings_.WheelButton == 3) mnuFitWindowClick();
        // Only assignments 1 and 3 consume the middle button; any other setting lets it pass on.
        return settings_.WheelButton == 1 || settings_.WheelButton == 3;
      }
      if (e->button() != Qt::LeftButton) return false;
      // Events come from both the viewport and the control. Mapping the global position gives
      // control coordinates whichever widget received the event.
      const QPoint p = sky95_->mapFromGlobal(e->globalPosition().toPoint());
      const int bits = document_.Bitmap().Store().BitsPerPixel;
      if (mouseTool_ != TMouseTool::Hand) {
        // The select and zoom tools both draw a marquee. A press outside the control, or on an
        // empty bitmap, is not consumed.
        if (!sky95_->rect().contains(p) || document_.Bitmap().Empty()) return false;
        // A new marquee: the old one goes, the start snaps to whole magnified pixels.
        sky95_->SetMarquee(std::nullopt);
        // The start snaps using 100 % in fit mode and the current zoom otherwise. The dragged
        // rectangle starts empty at that point.
        marqueeStart_ = SnapToZoomGrid({p.x(), p.y()}, settings_.FitToWindow ? 100 : ZoomPercent, bits);
        draggedMarquee_ = {marqueeStart_.X, marqueeStart_.Y, marqueeStart_.X, marqueeStart_.Y};
        marqueeDragging_ = true;
        return true;
      }
      // In fit mode there is nothing to scroll, so the hand tool lets the press pass.
      if (settings_.FitToWindow) return false;
      dragStart_ = SnapToZoomGrid({p.x(), p.y()}, ZoomPercent, bits);
      dragging_ = true;
      sky95_->setCursor(Qt::ClosedHandCursor);
      return true;
    }
    case QEvent::MouseMove: {
      auto* e = static_cast<QMouseEvent*>(event);
      // Moves without the left button held are ignored, even during a drag.
      if (!(e->buttons() & Qt::LeftButton)) return false;
      const QPoint p = sky95_->mapFromGlobal(e->globalPosition().toPoint());
      if (marqueeDragging_) {
        // Kept on the control: a marquee never reaches past the picture.
        const QPoint inside(std::min(p.x(), sky95_->width()), std::min(p.y(), sky95_->height()));
        const TViewPoint end = SnapMarqueePoint({inside.x(), inside.y()}, settings_.FitToWindow ? 100 : ZoomPercent,
                                                document_.Bitmap().Store().BitsPerPixel);
        draggedMarquee_.Right = end.X;
        draggedMarquee_.Bottom = end.Y;
        sky95_->SetMarquee(ToQRect(NormalizeSelection(draggedMarquee_)));
        return true;
      }
      if (!dragging_) return false;
      // HandDragMove takes the control's current offset within the viewport and returns both the
      // new scroll values and the start point for the next move.
      const THandDrag d = HandDragMove(dragStart_, {p.x(), p.y()}, {sky95_->x(), sky95_->y()});
      dragStart_ = d.Start;
      scrollBox_->verticalScrollBar()->setValue(d.Scroll.Y);
      scrollBox_->horizontalScrollBar()->setValue(d.Scroll.X);
      return true;
    }
    case QEvent::MouseButtonRelease: {
      auto* e = static_cast<QMouseEvent*>(event);
      // While a drag is under way, releases of other buttons are swallowed so the drag is not
      // disturbed.
      if (e->button() != Qt::LeftButton) return marqueeDragging_ || dragging_;
      if (marqueeDragging_) {
        marqueeDragging_ = false;
        const bool ctrl = e->modifiers() & Qt::ControlModifier;
        // MarqueeMouseUp decides whether the rectangle is kept and, with Ctrl, how it combines
        // with the existing marquee. It returns the marquee to draw and the picture selection to
        // store.
        const TMarqueeDone done = MarqueeMouseUp(draggedMarquee_, ctrl, MarqueeRect, document_.LastSelection, SelectionView());
        if (done.Kept) {
          MarqueeRect = done.Marquee;
          MarqueeShown = true;
          document_.SetSelection(done.Selection);
          // A moved result is redrawn from the stored picture selection; otherwise the returned
          // marquee is drawn as it is.
          if (done.Moved) ShowSelection();
          else DrawMarquee();
        } else {
          MarqueeShown = false;
          sky95_->SetMarquee(std::nullopt);
          UpdateEditItems();
        }
        // With the zoom tool, a release always acts as a click at the press point. If a marquee
        // was kept, Sky95Click zooms to it, since MarqueeShown is now set.
        if (mouseTool_ == TMouseTool::Zoom) Sky95Click({marqueeStart_.X, marqueeStart_.Y});
        return true;
      }
      if (!dragging_) return false;
      dragging_ = false;
      UpdateToolCursor();
      return true;
    }
    case QEvent::MouseButtonDblClick:
      // The explorer shows a moment later, so the click's own work finishes first.
      if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
      // The command runs only if, after 333 ms, the item still exists and is enabled.
      QTimer::singleShot(333, this, [this] {
        if (QAction* a = Item("mnuExplore"); a && a->isEnabled()) a->trigger();
      });
      return true;
    case QEvent::Wheel: {
      auto* w = static_cast<QWheelEvent*>(event);
      // A purely horizontal wheel gives dy 0, which this handler never consumes.
      const int dy = w->angleDelta().y();
      // Ctrl with the wheel zooms around the pointer, as picture viewers do.
      if ((w->modifiers() & Qt::ControlModifier) && dy != 0) {
        WheelZoom(scrollBox_->viewport()->mapFromGlobal(w->globalPosition().toPoint()), dy > 0);
        return true;
      }
      // With wheel navigation on, the wheel steps through the bookmarks.
      if (settings_.MWheelMode == 0) return false;
      // Turning the wheel down goes to the next image and turning it up to the previous one.
      if (dy < 0) btnNextImageClick();
      if (dy > 0) btnPrevImageClick();
      return dy != 0;
    }
    default: return false;
  }
}

void TWebForm::mnuFullScrnClick() {
  const QSize screenSize = ScreenGeometry().size();
  // Changing the frameless flag hides the window in Qt. It is hidden on purpose here and shown
  // again once the new geometry is set.
  hide();
  SelectMouseTool(TMouseTool::Hand);
  sky95_->SetStretch(true);
  ScrollTo({0, 0});
  if (!fullScreen_.Active) {
    const QRect g = geometry();
    // The current window rect is handed to Enter, and the later Leave supplies the rect restored
    // on the way back.
    const TViewRect r = fullScreen_.Enter({g.left(), g.top(), g.width(), g.height()}, {screenSize.width(), screenSize.height()});
    const TFullScreenBars bars = FullScreenBars(settings_.MaxFullScreen, settings_.MaxFullScreenMenu);
    if (!bars.Menus) menuBar()->hide();
    if (!bars.ToolBar) panelTool_->hide();
    if (!bars.PathBox) panelHistory_->hide();
    if (!bars.ImagingBar) panelSide_->hide();
    // The status bar is hidden in full screen whatever bars the settings keep.
    statusBar()->hide();
    setWindowFlag(Qt::FramelessWindowHint, true);
    setGeometry(r.Left, r.Top, r.Width, r.Height);
    // Window-size commands are turned off in full screen, where the window covers the rect from
    // Enter.
    for (const char* name : {"mnuOptimizeWindow", "mnuAdjustViewport"})
      if (QAction* a = Item(name)) a->setEnabled(false);
  } else {
    const TViewRect r = fullScreen_.Leave();
    setWindowFlag(Qt::FramelessWindowHint, false);
    ApplyBars();
    setGeometry(r.Left, r.Top, r.Width, r.Height);
  }
  Item("mnuFullScrn")->setText(fullScreen_.Caption());
  // The window is shown before ChangeView so the viewport has its new size when the picture is
  // fitted or sized.
  show();
  ChangeView();
  UpdateHistoryEdit();
  // In fit mode the zoom tool is ready straight away; otherwise the hand tool chosen above stays.
  if (settings_.FitToWindow) SelectMouseTool(TMouseTool::Zoom);
}

TViewChrome TWebForm::Chrome() const {
  TViewChrome c;
  const int menuH = menuBar()->isVisible() ? menuBar()->height() : 0;
  // Client height leaves out a visible menu bar.
  c.Client = {width(), height() - menuH};
  const QSize outer = frameGeometry().size();
  // The scroll box's own border counts with the frame: it is not viewing area either.
  const int box = 2 * scrollBox_->frameWidth();
  // The frame is everything outside the viewing area. For example, an outer size of 1016×739 with
  // a client of 1000×700 and a 1-pixel box border gives a frame of 18×41.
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
  const QSize area = AvailableGeometry().size();
  l.Screen = {area.width(), area.height()};
  // The menu width is based on the menu font's advance for a fixed ten-character sample.
  l.MenuWidth = MenuWidthFor(QFontMetrics(menuBar()->font()).horizontalAdvance("wxwxwxwxwx"));
  std::vector<int32_t> buttons;
  for (QAction* a : toolBar1_->actions())
    if (QWidget* w = toolBar1_->widgetForAction(a); w && w->isVisible()) buttons.push_back(w->width());
  l.MinimumWidth = MinimumWindowWidth(l.MenuWidth, logicalDpiX(), !panelTool_->isVisible() || settings_.ScreenBar,
                                      buttons);
  return l;
}

void TWebForm::SetWindowSize(TViewSize outer, bool autoSize, bool autoCenter) {
  const QRect area = AvailableGeometry();
  TWindowMode mode;
  mode.Maximized = isMaximized();
  mode.Minimized = isMinimized();
  mode.Borderless = fullScreen_.Active;
  const QPoint at = frameGeometry().topLeft() - area.topLeft();
  // Positions are worked out relative to the available area. A missing result means the window is
  // left untouched.
  const auto r = SetWindowSizeRect({at.x(), at.y()}, outer, {area.width(), area.height()}, autoSize, autoCenter, mode);
  if (!r) return;
  // Qt sizes the window without its frame.
  const QSize frame = frameGeometry().size() - size();
  move(area.left() + r->Left, area.top() + r->Top);
  // The rect from SetWindowSizeRect includes the frame, so the frame is subtracted to give the
  // client size resize expects. Each side is kept at least 1.
  resize(std::max(1, r->Width - frame.width()), std::max(1, r->Height - frame.height()));
}

void TWebForm::mnuOptimizeWindowClick() {
  const TViewSize outer = AdjustWindowSize({sky95_->width(), sky95_->height()}, Chrome(), Limits(),
                                           settings_.FitToWindow, fullScreen_.Active);
  // In fit mode only the size changes and the window keeps its place. Otherwise SetWindowSize
  // sizes it automatically, and holding Shift also centres it.
  if (settings_.FitToWindow) {
    const QSize frame = frameGeometry().size() - size();
    resize(std::max(1, outer.Width - frame.width()), std::max(1, outer.Height - frame.height()));
    return;
  }
  SetWindowSize(outer, true, QGuiApplication::keyboardModifiers() & Qt::ShiftModifier);
}

void TWebForm::ResetAutoViewOptions() {
  // The aspect goes back to 1:1 without resizing and the view gamma to 100. The document's
  // modified flag is cleared along with them.
  AspectMode = amOneToOne;
  AspectResize = false;
  settings_.ViewGamma = 100;
  Item("mnuViewGamma")->setChecked(false);
  document_.SetModified(false);
  for (const char* name : {"mnuAspect1", "mnuAspectWidth", "mnuAspectBest", "mnuAspect43", "mnuAspect169", "mnuAspectCustom"})
    Item(name)->setChecked(std::string_view(name) == "mnuAspect1");
}

bool TWebForm::RefuseUntitled() {
  // Pictures linked to a file pass. For anything else the auto-view options are reset, the user is
  // warned, and true tells the caller to stop.
  if (document_.Source().IsFile()) return false;
  ResetAutoViewOptions();
  ShowMsgBox("", "", "Image is not linked to a filename. Setting cancelled.", mtWarning, mbOK, kAutomaticDefault, 0);
  return true;
}

void TWebForm::mnuViewGammaClick() {
  if (RefuseUntitled()) return;
  // Mode 100: its tip warns that gammas applied one after another add up.
  const int32_t value = ShowValueDialog(vdGammaCumulative, settings_.ViewGamma, 0);
  // The action toggled its own tick on the click, so the tick is set back from the current gamma
  // before a cancel can return.
  Item("mnuViewGamma")->setChecked(settings_.ViewGamma != 100);  // a click toggled the tick
  if (value == kValueCancelled) return;
  // The entered value is clamped to 50..300.
  settings_.ViewGamma = std::clamp(value, 50, 300);
  Item("mnuViewGamma")->setData(settings_.ViewGamma);
  Item("mnuViewGamma")->setChecked(settings_.ViewGamma != 100);
  // The file is read again with the gamma, so it acts on a fresh copy and never piles up.
  const std::string edit = history_->lineEdit()->text().toStdString();
  std::error_code ec;
  // The error_code overload keeps a bad path from throwing. The picture is reloaded only when the
  // path box holds an existing regular file.
  if (!edit.empty() && std::filesystem::is_regular_file(edit, ec)) mnuReloadClick();
}

void TWebForm::mnuAspectClick(int32_t tag, bool resize) {
  if (RefuseUntitled()) return;
  // Only the custom mode asks for a value. It is clamped to 300..3000 and stored on the action as
  // well.
  if (tag == amCustom) {
    const int32_t value = ShowValueDialog(vdAspect, settings_.CustomAspect, 0);
    if (value == kValueCancelled) return;  // the mode stays as it was
    settings_.CustomAspect = std::clamp(value, 300, 3000);
    Item("mnuAspectCustom")->setData(settings_.CustomAspect);
  }
  // Resizing modes are refused for multipage documents, and the menu ticks are reset to 1:1.
  if (resize && document_.PageCount() > 1) {
    ShowMsgBox("", "", "Multipage documents cannot use this feature.", mtWarning, mbOK | mbHelp, kAutomaticDefault, 104);
    ResetAutoViewOptions();
    return;
  }
  if (resize && !settings_.ExpertViewMode) {
    // No is the default button. Yes to All also sets expert mode, so later resizing modes skip
    // this prompt.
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
  // Without resize the 1:1 item is ticked whatever the tag. amOneToOne with resize ticks the
  // "best" item, and an unlisted tag ticks the custom one.
  const char* chosen = !resize ? "mnuAspect1" : tag == amFitWidth ? "mnuAspectWidth" : tag == amOneToOne ? "mnuAspectBest"
                     : tag == amTV ? "mnuAspect43" : tag == amWide ? "mnuAspect169" : "mnuAspectCustom";
  for (const char* name : names) Item(name)->setChecked(std::string_view(name) == chosen);
  // Fit mode is left and the picture is opened again at the new aspect.
  settings_.FitToWindow = false;
  UpdateCheckMarks();
  // If reload is unavailable, the view is laid out again without reading the file.
  if (Item("mnuReload")->isEnabled()) mnuReloadClick();
  else ChangeView();
}

void TWebForm::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The viewing area's own resize (event filter) re-fits the picture once the layout has run.
  if (mediaPlaying_ || !isVisible()) return;
  // The flag swallows exactly one resize event and then clears.
  if (skipNextResize_) {
    skipNextResize_ = false;
    return;
  }
  // A normal, bordered window comes back inside the screen ("Extended Desktop" is never on).
  if (isMaximized() || isMinimized() || isFullScreen() || fullScreen_.Active) return;
  const QRect area = AvailableGeometry();
  const QRect frame = frameGeometry();
  const TViewRect kept = KeepOnScreen({frame.left() - area.left(), frame.top() - area.top(), frame.width(), frame.height()},
                                      {area.width(), area.height()});
  // The window moves only if KeepOnScreen changed its position, so a size-only change causes no
  // extra move.
  if (kept.Left != frame.left() - area.left() || kept.Top != frame.top() - area.top())
    move(area.left() + kept.Left, area.top() + kept.Top);
}

void TWebForm::mnuAdjustViewportClick() {
  const QSize screenSize = AvailableGeometry().size();
  const TViewChrome chrome = Chrome();
  // The dialog is bounded by the largest viewing area the screen allows with the current bars and
  // frame. The current size is clamped into 1..maximum as the starting value.
  const TViewSize largest = LargestViewport(chrome, {screenSize.width(), screenSize.height()});
  const QSize now = scrollBox_->contentsRect().size();
  TResizeRequest request;
  request.Kind = rkAuto;  // "&Auto" offers the largest viewing area
  request.Title = "Custom Viewport";
  request.MaxWidth = std::max(1, largest.Width);
  request.MaxHeight = std::max(1, largest.Height);
  request.Width = std::clamp(now.width(), 1, request.MaxWidth);
  request.Height = std::clamp(now.height(), 1, request.MaxHeight);
  const TResizeResult r = ShowResizeDialog(request);
  if (r.Cancelled() || r.Width <= 0 || r.Height <= 0) return;
  // The result is capped again at the maximum, in case the dialog returns more.
  const TViewSize asked{std::min(r.Width, request.MaxWidth), std::min(r.Height, request.MaxHeight)};
  // A fitted picture switches to zoom at the current ZoomPercent, so the chosen viewport shows the
  // picture at a fixed size.
  if (settings_.FitToWindow) {
    settings_.FitToWindow = false;
    ApplyZoom(ZoomPercent);
    UpdateCheckMarks();
  }
  SetWindowSize(WindowSizeForViewport(asked, chrome), true, false);
  // Bars that wrap at the new width can take height from the viewing area: grow by what is missing.
  const int missing = asked.Height - scrollBox_->contentsRect().height();
  if (missing > 0) resize(width(), height() + missing);
}

bool TWebForm::ViewerKey(QKeyEvent* event) {
  TKeyInput in;
  // The table sees Qt keys in its own codes, and the modifier state is passed on separately.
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
  // An empty command name or a key outside the table returns false, so Qt's default handling runs.
  if (c.Name.empty() || in.Key == 0) return false;
  const std::string name(c.Name);
  // Zoom and recycle commands are handled directly. Any other name is the menu action of that
  // name, triggered only if it exists and is enabled; a disabled one is left unhandled.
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
    return false;
  }
  return true;
}

void TWebForm::keyPressEvent(QKeyEvent* event) {
  // A key the viewer table handles is accepted here; any other goes to QMainWindow.
  if (ViewerKey(event))
    event->accept();
  else
    QMainWindow::keyPressEvent(event);
}

void TWebForm::WheelZoom(const QPoint& atViewport, bool in) {
  // In fit mode the full-size picture is decoded first, so the zoom is worked out against the
  // file's own width.
  if (settings_.FitToWindow) DecodeAtFullSize();
  const TBitmap& b = document_.Bitmap();
  if (b.Empty()) return;
  // The zoom shown now, also in fit mode, and the picture point under the pointer.
  const double shown = 100.0 * sky95_->width() / std::max(1, b.Width());
  const int32_t now = settings_.FitToWindow ? static_cast<int32_t>(shown) : ZoomPercent;
  const int32_t next = ClampZoom(in ? ZoomIn(now) : ZoomOut(now));
  // In fit mode the step applies even if it equals ZoomPercent, because leaving fit mode is
  // already a change.
  if (!settings_.FitToWindow && next == ZoomPercent) return;
  const QPoint onControl = sky95_->mapFrom(scrollBox_->viewport(), atViewport);
  // This gives the picture point under the pointer. For example, at control x 300 and 25 %, px is
  // 1200.
  const double px = onControl.x() * 100.0 / std::max(1.0, shown), py = onControl.y() * 100.0 / std::max(1.0, shown);
  ApplyZoom(next);
  UpdateCheckMarks();
  // The scroll keeps that picture point under the pointer. Continuing the example, if the next
  // zoom is 50 with the pointer at viewport x 300, the scroll becomes 1200 × 50 / 100 − 300 = 300.
  ScrollTo({static_cast<int32_t>(px * next / 100 - atViewport.x()), static_cast<int32_t>(py * next / 100 - atViewport.y())});
}

}  // namespace kelvra
