/*
 * The "Advanced JPEG Compression" dialog shows two panes at 1:1 in scroll areas: the original
 * picture and its compressed version. Controls set the pre-filter and its strength, progressive
 * and subsampled output, and the compression setting. Test copies the original and runs the
 * optional pre-filter. It then encodes the copy, decodes the stream into the right pane and keeps
 * the stream. Save As writes that kept stream, so it is enabled only after a successful test. A
 * timer keeps the right pane scrolled to match the left, and done writes the choices back into the
 * caller's settings record and frees both pictures.
 */
#include "imaging/jpeg/ui/jpeg_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "imaging/jpeg/compression_texts.h"
#include "imaging/jpeg/jpeg_codec.h"
#include "platform/atomic_file.h"
#include "platform/dialogs.h"
#include "imaging/ui/qimage_view.h"

namespace kelvra {

// A picture at 1:1 inside a scroll box.
class TJpegPane : public QWidget {
 public:
  explicit TJpegPane(QWidget* parent) : QWidget(parent) {}
  TBitmap& Picture() { return picture_; }
  void PictureChanged() {
    // The pane is sized to its picture, at least 1 x 1, so the scroll area's range covers exactly
    // the picture.
    resize(std::max(picture_.Width(), 1), std::max(picture_.Height(), 1));
    update();
  }
  void Clear() {
    picture_.SetSize(0, 0);
    PictureChanged();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An empty picture draws nothing and leaves the pane's background.
    if (picture_.Empty()) return;
    QPainter painter(this);
    DrawPixelStore(painter, QRectF(0, 0, picture_.Width(), picture_.Height()), picture_.Store());
  }

 private:
  TBitmap picture_;
};

namespace {

QScrollArea* MakePaneBox(QWidget* parent, TJpegPane*& pane, const char* title) {
  auto* box = new QScrollArea(parent);
  box->setToolTip(QString::fromUtf8(title));
  // The box is not resizable: the pane keeps the picture's size and the box scrolls over it.
  box->setWidgetResizable(false);
  pane = new TJpegPane(box);
  box->setWidget(pane);
  return box;
}

QScrollBar* MakeBar(QWidget* parent, int lo, int hi, int page, int value) {
  auto* bar = new QScrollBar(Qt::Horizontal, parent);
  bar->setRange(lo, hi);
  bar->setPageStep(page);
  bar->setSingleStep(1);
  bar->setValue(value);
  return bar;
}

}  // namespace

TJPEGdialog::TJPEGdialog(const TBitmap& picture, TJpegSettings& record, int screenWidth,
                         std::optional<QPoint> scrollTo, QWidget* parent)
    : QDialog(parent), record_(record), scrollTo_(scrollTo) {
  setWindowTitle("Advanced JPEG Compression");
  BuildLayout(screenWidth);

  // The record's values.
  (record_.SmoothingFilter == jsfParametric ? rbParametric
   : record_.SmoothingFilter == jsfClean    ? rbClean
                                            : rbStandard)
      ->setChecked(true);
  // setValue clamps to 0..255, so the box shows the clamped strength. For example, a record value
  // of 300 shows as 255.
  ScrollBarCustom->setValue(record_.FilterStrength);
  EditCustom->setText(QString::number(ScrollBarCustom->value()));
  chkProgressive->setChecked(record_.Progressive);
  chkSubSample->setChecked(record_.Subsample);
  // A record that is not loaded leaves the bar at the batch default set in BuildLayout.
  if (record_.Loaded()) ScrollBarJPG->setValue(record_.CompressionSetting);
  EditJPG->setText(QString::number(ScrollBarJPG->value()));

  // The left pane gets a copy of the picture. The right pane stays empty until a test.
  before_->Picture().Assign(picture);
  before_->PictureChanged();

  SyncTimer = new QTimer(this);
  // Every 250 ms, SyncPanes copies the left pane's scroll position to the right pane.
  SyncTimer->setInterval(250);
  connect(SyncTimer, &QTimer::timeout, this, &TJPEGdialog::SyncPanes);
  SyncTimer->start();
}

TJPEGdialog::~TJPEGdialog() = default;

void TJPEGdialog::BuildLayout(int screenWidth) {
  const TCompressionLayout layout = CompressionLayout(screenWidth);
  // CompressionLayout works out the width and the extra widths of the previews and tip from the
  // screen width. The height is fixed at 526.
  resize(layout.Width, 526);

  grpSmoothing = new QGroupBox("&Smoothing filter", this);
  rbStandard = new QRadioButton("Standard", grpSmoothing);
  rbParametric = new QRadioButton("Parametric", grpSmoothing);
  rbClean = new QRadioButton("Clean", grpSmoothing);
  auto* filterBox = new QVBoxLayout(grpSmoothing);
  filterBox->addWidget(rbStandard);
  filterBox->addWidget(rbParametric);
  filterBox->addWidget(rbClean);

  ScrollBarCustom = MakeBar(this, 0, 255, 16, 0);
  EditCustom = new QLineEdit(this);
  auto* customLabel = new QLabel("&Filter", this);
  customLabel->setBuddy(EditCustom);
  auto* customRow = new QHBoxLayout;
  customRow->addWidget(customLabel);
  customRow->addWidget(new QLabel("0 (none)", this));
  customRow->addWidget(ScrollBarCustom, 1);
  customRow->addWidget(new QLabel("255 (fuzzy)", this));
  customRow->addWidget(EditCustom);

  chkProgressive = new QCheckBox("&Progressive", this);
  chkSubSample = new QCheckBox("S&ubsample", this);

  GroupJPEG = new QGroupBox("&JPEG Compression Setting", this);
  ScrollBarJPG = MakeBar(GroupJPEG, kDialogSettingMin, kDialogSettingMax, 8, kJpegSettingBatchDefault);
  EditJPG = new QLineEdit(GroupJPEG);
  auto* jpgRow = new QHBoxLayout(GroupJPEG);
  jpgRow->addWidget(new QLabel("1 (best)", GroupJPEG));
  jpgRow->addWidget(ScrollBarJPG, 1);
  jpgRow->addWidget(new QLabel("500 (smallest)", GroupJPEG));
  jpgRow->addWidget(EditJPG);

  BeforePix = MakePaneBox(this, before_, " Original image");
  AfterPix = MakePaneBox(this, after_, " Actual compressed image");
  const int previewWidth = 360 + layout.PreviewExtra;
  BeforePix->setMinimumWidth(previewWidth);
  AfterPix->setMinimumWidth(previewWidth);
  auto* panes = new QHBoxLayout;
  auto* beforeColumn = new QVBoxLayout;
  beforeColumn->addWidget(new QLabel(" Original image", this));
  beforeColumn->addWidget(BeforePix, 1);
  auto* afterColumn = new QVBoxLayout;
  afterColumn->addWidget(new QLabel(" Actual compressed image", this));
  afterColumn->addWidget(AfterPix, 1);
  panes->addLayout(beforeColumn);
  panes->addLayout(afterColumn);

  lblTip = new QLabel(QString::fromUtf8(kCompressionFirstTip.data(), static_cast<int>(kCompressionFirstTip.size())),
                      this);
  lblTip->setWordWrap(true);
  lblTip->setAutoFillBackground(true);
  lblTip->setStyleSheet("background-color: #ffffe1; color: black; padding: 4px;");
  lblTip->setMinimumWidth(300 + layout.TipExtra);

  btnTest = new QPushButton("&Test", this);
  btnOK = new QPushButton("Save &As", this);
  // Save As stays disabled until a test succeeds, because it writes the tested stream.
  btnOK->setEnabled(false);
  btnCancel = new QPushButton("Close", this);
  btnHelp = new QPushButton("&Help", this);
  // No button is auto-default, so Enter in a value box only commits that box and never runs Test
  // or Save As.
  for (auto* b : {btnTest, btnOK, btnCancel, btnHelp}) b->setAutoDefault(false);

  auto* options = new QVBoxLayout;
  options->addWidget(grpSmoothing);
  options->addLayout(customRow);
  options->addWidget(chkProgressive);
  options->addWidget(chkSubSample);
  auto* buttons = new QVBoxLayout;
  for (auto* b : {btnTest, btnOK, btnCancel, btnHelp}) buttons->addWidget(b);
  buttons->addStretch(1);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(options);
  bottom->addWidget(lblTip, 1);
  bottom->addLayout(buttons);
  auto* main = new QVBoxLayout(this);
  main->addLayout(panes, 1);
  main->addWidget(GroupJPEG);
  main->addLayout(bottom);

  // The guards are members, so the lambdas' references to them stay valid for as long as the
  // dialog lives.
  WireEdit(EditCustom, ScrollBarCustom, customGuard_);
  WireEdit(EditJPG, ScrollBarJPG, jpgGuard_);
  connect(btnTest, &QPushButton::clicked, this, &TJPEGdialog::btnTestClick);
  connect(btnOK, &QPushButton::clicked, this, &TJPEGdialog::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnHelp, &QPushButton::clicked, this, [this] { emit HelpRequested(kCompressionHelpContext); });
}

// Typing sets the guard so the bar's change does not rewrite the box; Enter (swallowed
// by the line edit's returnPressed) clears it, checks the value and moves the bar.
void TJPEGdialog::WireEdit(QLineEdit* edit, QScrollBar* bar, bool& guard) {
  connect(edit, &QLineEdit::textEdited, this, [&guard] { guard = true; });
  connect(edit, &QLineEdit::returnPressed, this, [edit, bar, &guard] {
    guard = false;
    const int value = EditBoxValue(edit->text().toStdString(), bar->value(), bar->minimum(), bar->maximum());
    // The box is rewritten with the value actually used, then the bar moves to it. The guard is
    // now clear, so valueChanged writes the same text again.
    edit->setText(QString::number(value));
    bar->setValue(value);
  });
  connect(bar, &QScrollBar::valueChanged, this, [edit, &guard](int value) {
    // While the guard is set (typed but not yet confirmed with Enter), moving the bar leaves the
    // typed text alone.
    if (!guard) edit->setText(QString::number(value));
  });
}

int TJPEGdialog::Filter() const {
  // Parametric is checked first, then Clean. Anything else, including no checked button, counts as
  // Standard.
  return rbParametric->isChecked() ? jsfParametric : rbClean->isChecked() ? jsfClean : jsfStandard;
}

const TBitmap& TJPEGdialog::AfterPicture() const { return after_->Picture(); }

// Activation: the original pane starts at the selection's corner once it has its size.
void TJPEGdialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // This runs once. The optional is reset after the first show, so later shows keep the user's
  // scroll position.
  if (!scrollTo_) return;
  BeforePix->horizontalScrollBar()->setValue(scrollTo_->x());
  BeforePix->verticalScrollBar()->setValue(scrollTo_->y());
  scrollTo_.reset();
}

void TJPEGdialog::SyncPanes() {
  AfterPix->horizontalScrollBar()->setValue(BeforePix->horizontalScrollBar()->value());
  AfterPix->verticalScrollBar()->setValue(BeforePix->verticalScrollBar()->value());
}

void TJPEGdialog::btnTestClick() {
  const TBitmap& original = before_->Picture();
  TBitmap work;
  // The pre-filter works on a copy, so the next test with other settings starts from the untouched
  // original.
  work.Assign(original);
  const int strength = ScrollBarCustom->value();
  const int filter = Filter();
  // The pre-filter runs only for Parametric or Clean with a non-zero strength. For Standard, the
  // strength goes to the encoder as its smoothing instead.
  if (strength != 0 && filter != jsfStandard && preFilter_ && !work.Empty()) preFilter_(work, filter, strength);

  TJpegEncodeOptions o;
  o.Progressive = chkProgressive->isChecked();
  o.Subsample = chkSubSample->isChecked();
  o.Setting = ScrollBarJPG->value();
  o.Smoothing = filter == jsfStandard ? strength : 0;
  std::vector<uint8_t> stream;
  try {
    stream = EncodeJpegBitmap(work, o);
    TJpegDecodeOptions full;
    full.Dither = jdNone;
    // The stream is decoded straight into the right pane's picture, with the dither option set to
    // jdNone.
    DecodeJpegBytes(stream, full, after_->Picture());
  } catch (const std::exception& e) {
    // A failed test leaves nothing to save and nothing to divide by.
    tested_.clear();
    after_->Clear();
    btnOK->setEnabled(false);
    lblTip->setText(QString::fromUtf8(e.what()));
    return;
  }
  after_->PictureChanged();
  // The stream is kept only after both the encode and the decode succeeded. Save As writes exactly
  // these bytes.
  tested_ = std::move(stream);
  const uint64_t original_bytes =
      static_cast<uint64_t>(original.Width()) * static_cast<uint64_t>(original.Height()) * 3;
  // When CompressionTipText gives nothing, the tip label is left empty.
  lblTip->setText(QString::fromStdString(CompressionTipText(original_bytes, tested_.size()).value_or("")));
  btnOK->setEnabled(true);
  // The right pane has just been resized, so it is scrolled to match the left at once instead of
  // waiting for the next timer tick.
  SyncPanes();
}

void TJPEGdialog::btnOKClick() {
  // The button is disabled before a test, but this check also covers a direct call through the
  // public slot.
  if (tested_.empty()) return;
  std::optional<std::filesystem::path> target;
  if (saveAsPicker_) {
    // A picker set by the owner takes the place of the Qt dialog. Either one starts in the last
    // folder.
    target = saveAsPicker_(lastJpegFolder_);
  } else {
    const QString chosen = QFileDialog::getSaveFileName(this, "Save As", QString::fromStdString(lastJpegFolder_.string()),
                                                        "JPG (JPEG/JFIF)  24-bit color (*.jpg)");
    if (!chosen.isEmpty()) {
      target = std::filesystem::path(chosen.toStdString());
      // A name without an extension gets ".jpg". For example, "photo" becomes "photo.jpg".
      if (!target->has_extension()) target->replace_extension(".jpg");
    }
  }
  if (!target) return;
  try {
    WriteFileAtomically(*target, tested_);
  } catch (const std::exception& e) {
    // A failed write shows the error and leaves the last folder unchanged.
    ShowMsgBox("", "", e.what(), mtError, mbAbort, kAutomaticDefault, kCompressionHelpContext);
    return;
  }
  // Only a successful write changes the folder that the next Save As starts in.
  lastJpegFolder_ = target->parent_path();
}

void TJPEGdialog::done(int result) {
  // done runs for every way the dialog closes, whether Close, Escape or the window's close button.
  // So the record always receives the final choices.
  SyncTimer->stop();
  record_.SmoothingFilter = Filter();
  record_.Subsample = chkSubSample->isChecked();
  record_.Progressive = chkProgressive->isChecked();
  record_.FilterStrength = ScrollBarCustom->value();
  // Only the compression setting is clamped before it goes into the record. The other values are
  // stored as the controls hold them.
  record_.CompressionSetting = ClampCompressionSetting(ScrollBarJPG->value());
  record_.Reserved1 = 1;
  record_.Reserved2 = 1;
  // Both pictures are emptied to free their memory, since the dialog object can outlive its
  // closing.
  before_->Clear();
  after_->Clear();
  QDialog::done(result);
}

}  // namespace kelvra
