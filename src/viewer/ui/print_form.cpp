/*
 * Builds the modal print setup dialog and the Qt printer adapter it reads the page from. The
 * dialog keeps a TPrintSetup that holds the geometry; the three scroll bars and the unit box write
 * into it, and each change is drawn back by sizing the white paper panel to the page's proportions
 * inside the grey panel, placing a stretched TPix at the print position on it, and refreshing the
 * labels. ShowScrollBars writes setup values into the bars with their signals blocked, so drawing
 * never feeds back into the setup. The page is read again whenever AllSpecs runs.
 */
#include "viewer/ui/print_form.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include <filesystem>

#include "imaging/bitmap.h"
#include "imaging/ui/qimage_view.h"
#include "viewer/ui/pix.h"

namespace kelvra {
namespace {

// The measure unit is kept between uses within the run.
int32_t gMeasureUnit = muInches;

}  // namespace

// The printable area in printer device pixels, at the printer's resolution, without the margins of
// the page layout.
TPrinterPage TQtPrinter::Page() const {
  TPrinterPage page;
  const QRect area = printer_.pageLayout().paintRectPixels(printer_.resolution());
  page.Width = area.width();
  page.Height = area.height();
  page.DpiX = printer_.logicalDpiX();
  page.DpiY = printer_.logicalDpiY();
  page.Landscape = printer_.pageLayout().orientation() == QPageLayout::Landscape;
  page.Color = printer_.colorMode() == QPrinter::Color;
  return page;
}

// Returns false when the painter cannot start on the printer; otherwise true only if the painter
// ended and the printer is in neither the error nor the aborted state.
bool TQtPrinter::PrintPicture(const TBitmap& picture, const TPrintRect& rect, const std::string& title) {
  printer_.setDocName(QString::fromStdString(title));
  QPainter painter;
  if (!painter.begin(&printer_)) return false;
  // The picture goes at its own resolution; the print system scales it into the rectangle.
  painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
  DrawPixelStore(painter, QRectF(rect.Left, rect.Top, rect.Width, rect.Height), picture.Store());
  const bool ended = painter.end();
  return ended && printer_.printerState() != QPrinter::Error && printer_.printerState() != QPrinter::Aborted;
}

bool TQtPrinter::RunSetupDialog(QWidget* parent) {
  QPrintDialog dialog(&printer_, parent);
  // Only the page size option is set, so the dialog offers the page size.
  dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
  return dialog.exec() == QDialog::Accepted;
}

TPrintForm::TPrintForm(IPrinter& printer, const TBitmap& picture, const std::string& fileName, QWidget* parent)
    : QDialog(parent), printer_(printer), picture_(picture), setup_(picture.Width(), picture.Height()) {
  setObjectName("PrintForm");
  setWindowTitle(QString::fromStdString("Print Setup: " + std::filesystem::path(fileName).filename().string()));
  // The unit chosen in an earlier window of this run becomes this one's starting unit.
  setup_.MeasureUnit = gMeasureUnit;

  panelSettings_ = new QLabel(this);
  panelSettings_->setObjectName("PanelSettings");
  panelSettings_->setFrameShape(QFrame::Panel);
  panelSettings_->setFrameShadow(QFrame::Sunken);
  panelSettings_->setAlignment(Qt::AlignCenter);

  panelImage_ = new QWidget(this);
  panelImage_->setObjectName("PanelImage");
  panelImage_->setMinimumSize(240, 240);
  panelImage_->setAutoFillBackground(true);
  QPalette grey = panelImage_->palette();
  grey.setColor(QPalette::Window, QColor(128, 128, 128));
  panelImage_->setPalette(grey);
  // Through the event filter, each resize of this panel resizes the paper and places the preview
  // again.
  panelImage_->installEventFilter(this);

  paperImage_ = new QWidget(panelImage_);
  paperImage_->setObjectName("PaperImage");
  paperImage_->setAutoFillBackground(true);
  QPalette white = paperImage_->palette();
  white.setColor(QPalette::Window, Qt::white);
  paperImage_->setPalette(white);

  docImage_ = new TPix(paperImage_);
  docImage_->setObjectName("DocImage");
  // The preview draws the caller's picture instead of a copy, which is why the picture must
  // outlive the window; stretch scales it to whatever geometry PlacePreview gives the control.
  docImage_->ShowBitmap(&picture_);
  docImage_->SetStretch(true);

  xScroll_ = new QScrollBar(Qt::Horizontal, this);
  xScroll_->setObjectName("XScroll");
  xScroll_->setToolTip("Adjust to move print image horizontally");
  yScroll_ = new QScrollBar(Qt::Vertical, this);
  yScroll_->setObjectName("YScroll");
  yScroll_->setToolTip("Adjust to move print image vertically");
  zoomScroll_ = new QScrollBar(Qt::Horizontal, this);
  zoomScroll_->setObjectName("ZoomScroll");
  zoomScroll_->setToolTip("Adjust to change print size");
  zoomScroll_->setRange(TPrintSetup::kZoomMin, TPrintSetup::kZoomMax);
  zoomScroll_->setPageStep(TPrintSetup::kZoomLargeChange);
  // Set before the valueChanged connection below, so this starting value runs no handler.
  zoomScroll_->setValue(100);
  zoomScroll_->setMinimumWidth(140);

  const auto label = [this](const char* name) {
    auto* l = new QLabel(this);
    l->setObjectName(name);
    return l;
  };
  labelDocW_ = label("LabelDocW");
  labelDocH_ = label("LabelDocH");
  labelXPos_ = label("LabelXPos");
  labelYpos_ = label("LabelYpos");
  zoomLabel_ = label("ZoomLabel");
  labelXPos_->setBuddy(xScroll_);
  labelYpos_->setBuddy(yScroll_);
  zoomLabel_->setBuddy(zoomScroll_);

  measureBox_ = new QComboBox(this);
  measureBox_->setObjectName("MeasureBox");
  measureBox_->addItems({"Pixels", "Inches", "cm."});

  const auto button = [this](const char* name, const char* text) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
  };
  btnReset_ = button("btnReset", "Cen&ter");
  btnSetup_ = button("btnSetup", "&Setup");
  btnPrintIt_ = button("btnPrintIt", "&Print it");
  btnClose_ = button("btnClose", "Cancel");
  btnHelp_ = button("btnHelp", "&Help");
  btnPrintIt_->setDefault(true);

  auto* side = new QVBoxLayout;
  for (QWidget* w : {static_cast<QWidget*>(labelDocW_), static_cast<QWidget*>(labelDocH_),
                     static_cast<QWidget*>(labelXPos_), static_cast<QWidget*>(labelYpos_)})
    side->addWidget(w);
  side->addSpacing(8);
  side->addWidget(zoomLabel_);
  side->addWidget(zoomScroll_);
  side->addWidget(measureBox_);
  side->addStretch(1);
  for (QPushButton* b : {btnReset_, btnSetup_, btnPrintIt_, btnClose_, btnHelp_}) side->addWidget(b);

  auto* grid = new QGridLayout(this);
  grid->addWidget(panelSettings_, 0, 0, 1, 3);
  grid->addWidget(panelImage_, 1, 0);
  grid->addWidget(yScroll_, 1, 1);
  grid->addWidget(xScroll_, 2, 0);
  grid->addLayout(side, 1, 2, 2, 1);
  grid->setColumnStretch(0, 1);
  grid->setRowStretch(1, 1);
  resize(620, 520);

  connect(xScroll_, &QScrollBar::valueChanged, this, [this](int v) {
    setup_.SetXPosition(v);
    PlacePreview();
    UpdateDocPosition();
  });
  connect(yScroll_, &QScrollBar::valueChanged, this, [this](int v) {
    setup_.SetYPosition(v);
    PlacePreview();
    UpdateDocPosition();
  });
  // A new size changes the bar ranges, so the bars are reloaded from the setup before the preview
  // is placed.
  connect(zoomScroll_, &QScrollBar::valueChanged, this, [this](int v) {
    setup_.SetZoom(v);
    ShowScrollBars();
    PlacePreview();
    UpdateDocPosition();
  });
  connect(measureBox_, &QComboBox::currentIndexChanged, this, [this](int index) {
    // Written to the global as well, so the next window of the run opens in this unit.
    setup_.MeasureUnit = gMeasureUnit = index;
    UpdateDocPosition();
  });
  connect(btnReset_, &QPushButton::clicked, this, [this] { btnResetClick(); });
  connect(btnSetup_, &QPushButton::clicked, this, [this] { btnSetupClick(); });
  // Print it and Cancel only close the window with their result; done records which.
  connect(btnPrintIt_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnClose_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp_, &QPushButton::clicked, this, [this] {
    if (HelpHandler) HelpHandler(kPrintHelpContext);
  });

  // The state the window opens with; the paper follows once the panel has its size.
  AllSpecs(true);
}

// A default-constructed result stands for a cancelled window.
TPrintResult TPrintForm::Result() const { return accepted_ ? setup_.Result() : TPrintResult{}; }

void TPrintForm::AllSpecs(bool askColour) {
  setup_.AllSpecs(printer_.Page(), askColour);
  ShowScrollBars();
  UpdateDocPosition();
}

// Each show starts again at size factor 100 and the remembered unit; both controls are set with
// their signals blocked, so ZoomPosition is set by hand to match. ResizePaper runs before
// PlacePreview because the preview is placed inside the paper's current size.
void TPrintForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const int thickness = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  xScroll_->setFixedHeight(thickness);
  zoomScroll_->setFixedHeight(thickness);
  yScroll_->setFixedWidth(thickness);
  {
    const QSignalBlocker block(zoomScroll_);
    zoomScroll_->setValue(100);
  }
  setup_.ZoomPosition = 100;
  {
    const QSignalBlocker block(measureBox_);
    measureBox_->setCurrentIndex(setup_.MeasureUnit);
  }
  ResizePaper();
  AllSpecs(true);
  PlacePreview();
}

bool TPrintForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == panelImage_ && event->type() == QEvent::Resize) {
    ResizePaper();
    PlacePreview();
  }
  // The event is passed on, so the panel still gets its resize.
  return QDialog::eventFilter(watched, event);
}

// The bars' present values are written into the setup on accept, so the result uses the position
// shown even if the setup changed it after the last bar move.
void TPrintForm::done(int result) {
  // The print goes where the bars are now, whatever the size factor.
  accepted_ = result == QDialog::Accepted;
  if (accepted_) {
    setup_.SetXPosition(xScroll_->value());
    setup_.SetYPosition(yScroll_->value());
  }
  QDialog::done(result);
}

void TPrintForm::btnResetClick() {
  // Recomputes the specs without asking about colour, which puts the picture back in the middle at
  // the present size.
  AllSpecs(false);
  PlacePreview();
}

void TPrintForm::btnSetupClick() {
  // Nothing changes when no dialog is set or it was cancelled; otherwise the page may differ, so
  // the paper is reshaped before the specs are recomputed.
  if (!RunPrinterDialog || !RunPrinterDialog()) return;
  ResizePaper();
  AllSpecs(true);
  PlacePreview();
}

void TPrintForm::ResizePaper() {
  const TPrinterPage page = printer_.Page();
  // The paper keeps the page's width to height ratio inside the panel's current size.
  const TPrintRect r = PaperRect(panelImage_->width(), panelImage_->height(), page.Width, page.Height);
  paperImage_->setGeometry(r.Left, r.Top, r.Width, r.Height);
}

void TPrintForm::ShowScrollBars() {
  const auto show = [](QScrollBar* bar, const TPrintScroll& s) {
    const QSignalBlocker block(bar);
    bar->setRange(0, s.Max);
    bar->setPageStep(s.LargeChange);
    // A click on an arrow moves an eighth of a page step, at least one: a page step of 40 gives 5,
    // one of 5 gives 1.
    bar->setSingleStep(std::max(1, s.LargeChange / 8));
    bar->setValue(s.Position);
  };
  show(xScroll_, setup_.XScroll);
  show(yScroll_, setup_.YScroll);
  zoomLabel_->setText(QString::fromStdString(setup_.Texts().Zoom));
}

void TPrintForm::PlacePreview() {
  const int w = paperImage_->width(), h = paperImage_->height();
  // The picture's print size scaled to the paper at the present size factor, then moved by the
  // bars' current positions.
  const TPrintRect image = PreviewImageRect(w, h, setup_.PrintPicWidth, setup_.PrintPicHeight, setup_.ZoomPosition, true);
  const TPrintRect at = PreviewPosition(image, w, h, setup_.XScroll, setup_.YScroll);
  docImage_->setGeometry(at.Left, at.Top, at.Width, at.Height);
}

void TPrintForm::UpdateDocPosition() {
  // The setup recalculates first, so every label shows the same state.
  setup_.UpdateDocPosition();
  const TPrintTexts t = setup_.Texts();
  panelSettings_->setText(QString::fromStdString(t.Settings));
  labelDocW_->setText(QString::fromStdString(t.Width));
  labelDocH_->setText(QString::fromStdString(t.Height));
  labelXPos_->setText(QString::fromStdString(t.XPos));
  labelYpos_->setText(QString::fromStdString(t.YPos));
  zoomLabel_->setText(QString::fromStdString(t.Zoom));
}

TPrintResult ShowPrintSetup(TQtPrinter& printer, const std::string& fileName, const TBitmap& picture,
                            QWidget* parent, std::function<void(int)> help) {
  TPrintForm form(printer, picture, fileName, parent);
  form.HelpHandler = std::move(help);
  // The lambda holds the printer and the form by reference; this is valid because exec returns
  // before the form leaves scope.
  form.RunPrinterDialog = [&printer, &form] { return printer.RunSetupDialog(&form); };
  form.exec();
  return form.Result();
}

}  // namespace kelvra
