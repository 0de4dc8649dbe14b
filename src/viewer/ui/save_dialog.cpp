/*
 * Extends Qt's own file dialog with the save options. The constructor lists the formats as name
 * filters, adds a row of extra controls under the dialog's grid, and selects the requested format
 * and file. Picking another type calls SaveDialogTypeChange, which asks typeChange_ for the
 * extension and turns the progressive box and the compression slider on or off for that format.
 * Run maps exec()'s result, including the two extra codes the wizard and recent buttons end with,
 * to an action, and Answer reads the path, format index, compression and progressive flag back
 * from the controls.
 */
#include "viewer/ui/save_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

namespace kelvra {

namespace {

// Results beside Accepted and Rejected.
constexpr int kWizardResult = 2;
// Passed to done() by the wizard and recent buttons so that exec() returns them and Run can tell
// them apart from OK and Cancel.
constexpr int kRecentResult = 3;

// A format whose Filter is "JPEG" and Extension is "jpg" becomes "JPEG (*.jpg)";
// HideNameFilterDetails shows only the name part.
QString FilterText(const TSaveFormat& f) { return QString("%1 (*.%2)").arg(f.Filter, f.Extension); }

}  // namespace

TSaveDialog::TSaveDialog(const TSaveDialogRequest& request, std::function<std::string(int)> typeChange,
                         QWidget* parent)
    : QFileDialog(parent, QString::fromStdString(request.Title)),
      formats_(request.Formats),
      typeChange_(std::move(typeChange)) {
  setObjectName("SaveDialog");
  // The extra controls need Qt's own dialog; the command asks before overwriting, after
  // the extension is forced.
  setOption(QFileDialog::DontUseNativeDialog);
  setOption(QFileDialog::DontConfirmOverwrite);
  setOption(QFileDialog::HideNameFilterDetails);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  QStringList filters;
  for (const TSaveFormat* f : formats_) filters << FilterText(*f);
  setNameFilters(filters);
  setDirectory(QString::fromStdString(request.Folder));

  auto* extras = new QWidget(this);
  extras->setObjectName("SaveOptions");
  auto* row = new QHBoxLayout(extras);
  row->setContentsMargins(0, 0, 0, 0);
  chkProgressive = new QCheckBox("&Progressive", extras);
  chkProgressive->setObjectName("chkProgressive");
  chkProgressive->setChecked(request.Progressive);
  // The caption and the value follow the slider's state.
  compression_ = new QWidget(extras);
  auto* compressionRow = new QHBoxLayout(compression_);
  compressionRow->setContentsMargins(0, 0, 0, 0);
  auto* caption = new QLabel("JPEG &compression:", compression_);
  TrackCompression = new QSlider(Qt::Horizontal, compression_);
  TrackCompression->setObjectName("TrackCompression");
  // The slider's value is handed back unchanged as the compression; the page step of 8 moves it 8
  // units per page.
  TrackCompression->setRange(1, 255);
  TrackCompression->setPageStep(8);
  TrackCompression->setValue(request.Compression);
  TrackCompression->setMinimumWidth(160);
  caption->setBuddy(TrackCompression);
  lblCompression = new QLabel(compression_);
  lblCompression->setObjectName("lblCompression");
  lblCompression->setMinimumWidth(lblCompression->fontMetrics().horizontalAdvance("0000"));
  // The slider is given its value before the connection is made, so the label has to be filled by
  // hand once here.
  const auto showValue = [this](int v) { lblCompression->setText(QString::number(v)); };
  showValue(request.Compression);
  connect(TrackCompression, &QSlider::valueChanged, this, showValue);
  btnWizard = new QPushButton("Ad&vanced JPEG...", extras);
  btnWizard->setObjectName("btnWizard");
  btnWizard->setEnabled(request.WizardEnabled);
  btnRecent = new QPushButton("&Recent", extras);
  btnRecent->setObjectName("btnRecent");
  btnHelp = new QPushButton("&Help", extras);
  btnHelp->setObjectName("btnHelp");
  connect(btnHelp, &QPushButton::clicked, this,
          [this, context = request.HelpContext] { emit HelpRequested(context); });
  // done() ends exec() with the code, which Run maps to the wizard or recent action.
  connect(btnWizard, &QPushButton::clicked, this, [this] { done(kWizardResult); });
  connect(btnRecent, &QPushButton::clicked, this, [this] { done(kRecentResult); });
  row->addWidget(chkProgressive);
  row->addSpacing(12);
  compressionRow->addWidget(caption);
  compressionRow->addWidget(TrackCompression, 1);
  compressionRow->addWidget(lblCompression);
  row->addWidget(compression_, 1);
  row->addSpacing(12);
  row->addWidget(btnWizard);
  row->addWidget(btnRecent);
  row->addWidget(btnHelp);
  // The extra row is added only when the dialog's layout is a grid; it goes on a new last row
  // spanning all its columns.
  if (auto* grid = qobject_cast<QGridLayout*>(layout()))
    grid->addWidget(extras, grid->rowCount(), 0, 1, grid->columnCount());

  // start is the position of the format whose Index equals the requested one. If several match,
  // the last one wins, and if none match it stays 0, the first format.
  int start = 0;
  for (size_t i = 0; i < formats_.size(); ++i)
    if (formats_[i]->Index == request.FilterIndex) start = static_cast<int>(i);
  if (!filters.isEmpty()) selectNameFilter(nameFilters().value(start));
  // The type box is looked up by its object name. When it is missing, FilterIndex falls back to
  // the position of the selected filter text.
  auto* types = findChild<QComboBox*>("fileTypeCombo");
  if (types) types->setCurrentIndex(start);
  // The default suffix and the enabled state of the options follow the starting format without
  // calling typeChange_.
  if (!formats_.empty()) {
    const TSaveFormat* f = formats_[static_cast<size_t>(start)];
    setDefaultSuffix(f->Extension);
    chkProgressive->setEnabled(f->ProgressiveBox);
    compression_->setEnabled(f->CompressionSlider);
  }
  // Only the user's later choices count as changes (the remembered one says no note).
  if (types)
    connect(types, &QComboBox::currentIndexChanged, this, [this] { SaveDialogTypeChange(FilterIndex()); });
  selectFile(QString::fromStdString(request.FileName));
}

// Maps the type box position back to the format's own 1-based Index, so the answer uses the
// request's numbering and not the list position.
int TSaveDialog::FilterIndex() const {
  // Qt's own dialog lists the filters in its type box, in the order they were given.
  const auto* types = findChild<QComboBox*>("fileTypeCombo");
  const int position = types ? types->currentIndex() : nameFilters().indexOf(selectedNameFilter());
  // With no valid position (for example -1), the first format's Index is used, or 1 when there are
  // no formats at all.
  if (position < 0 || position >= static_cast<int>(formats_.size())) return formats_.empty() ? 1 : formats_[0]->Index;
  return formats_[static_cast<size_t>(position)]->Index;
}

// Indexes that match no format are ignored. When several match, the last one is used, as in the
// constructor.
void TSaveDialog::SaveDialogTypeChange(int index) {
  const TSaveFormat* chosen = nullptr;
  for (const TSaveFormat* f : formats_)
    if (f->Index == index) chosen = f;
  if (!chosen) return;
  // typeChange_ decides the extension when it is given; otherwise the format's own extension is
  // used.
  const std::string extension = typeChange_ ? typeChange_(index) : chosen->Extension;
  setDefaultSuffix(QString::fromStdString(extension));
  chkProgressive->setEnabled(chosen->ProgressiveBox);
  compression_->setEnabled(chosen->CompressionSlider);
  btnWizard->setEnabled(true);
}

// Path is left empty when no file is selected. Compression and Progressive are read even while
// their controls are disabled.
TSaveDialogAnswer TSaveDialog::Answer(TSaveDialogAction action) const {
  TSaveDialogAnswer a;
  a.Action = action;
  const QStringList chosen = selectedFiles();
  if (!chosen.isEmpty()) a.Path = chosen.first().toStdString();
  a.FilterIndex = FilterIndex();
  a.Compression = TrackCompression->value();
  a.Progressive = chkProgressive->isChecked();
  return a;
}

// Any result other than Accepted or the two extra codes counts as Cancel.
TSaveDialogAnswer TSaveDialog::Run() {
  switch (exec()) {
    case QDialog::Accepted: return Answer(TSaveDialogAction::Save);
    case kWizardResult: return Answer(TSaveDialogAction::Wizard);
    case kRecentResult: return Answer(TSaveDialogAction::Recent);
    default: return Answer(TSaveDialogAction::Cancel);
  }
}

}  // namespace kelvra
