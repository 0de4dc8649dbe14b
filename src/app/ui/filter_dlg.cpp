/*
 * A modal dialog that lists the filter methods taken from the parameters. Choosing a row sets up
 * up to three spin-box sliders from that method's ranges; the white-balance method also offers a
 * colour picker. On Apply, done builds the answer from the chosen method, the slider positions and
 * the positions each slider started at; a cancel leaves an empty answer. QtShowFilterDialog runs
 * the dialog and returns that answer.
 */
#include "app/ui/filter_dlg.h"

#include <algorithm>

#include <QColorDialog>
#include <QHBoxLayout>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace kelvra {

namespace {

// The method number that shows the colour picker and lets a picked colour decide the answer.
constexpr int32_t kWhiteBalance = 160;

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TFilterDlg::TFilterDlg(const std::string& caption, const std::string& lowLabel, const std::string& highLabel,
                       const TFilterDlgParam& param, QWidget* parent)
    : QDialog(parent), methods_(FilterMethods(param)), lowLabel_(lowLabel), highLabel_(highLabel),
      ownRanges_(param.OwnRanges) {
  setObjectName("FilterDlg");
  const std::string title = FilterDialogTitle(param.Kind);
  // A title derived from the filter kind takes precedence; the caption is used only when that
  // title is empty.
  setWindowTitle(Text(!title.empty() ? title : caption));
  auto* column = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("FilterGroup");
  for (const TFilterMethod& m : methods_)
    list_->addItem(m.Name.empty() ? QString::number(m.Method) : Text(m.Name));
  // The method list appears only when there is more than one method to choose from.
  list_->setVisible(methods_.size() > 1);
  column->addWidget(list_);

  auto* grid = new QGridLayout;
  for (size_t i = 0; i < 3; ++i) {
    lows_[i] = new QLabel(this);
    values_[i] = new QSpinBox(this);
    values_[i]->setObjectName(QStringLiteral("EditCustom%1").arg(i + 1));
    highs_[i] = new QLabel(this);
    grid->addWidget(lows_[i], static_cast<int>(i), 0);
    grid->addWidget(values_[i], static_cast<int>(i), 1);
    grid->addWidget(highs_[i], static_cast<int>(i), 2);
  }
  column->addLayout(grid);

  auto* pickRow = new QHBoxLayout;
  pick_ = new QPushButton(tr("Pick color..."), this);
  pick_->setObjectName("PanelColor");
  pickedLabel_ = new QLabel(tr("No color picked"), this);
  pickRow->addWidget(pick_);
  pickRow->addWidget(pickedLabel_, 1);
  column->addLayout(pickRow);
  connect(pick_, &QPushButton::clicked, this, &TFilterDlg::PickColour);

  auto* buttons = new QDialogButtonBox(this);
  apply_ = buttons->addButton(tr("&Apply"), QDialogButtonBox::AcceptRole);
  apply_->setObjectName("btnOK");
  buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);

  connect(list_, &QListWidget::currentRowChanged, this, &TFilterDlg::SetUpMethod);
  const int start = static_cast<int>(FilterStartItem(param, methods_.size()));
  // The explicit SetUpMethod call covers a row change that emits no signal; an out-of-range start
  // is ignored by its guard.
  list_->setCurrentRow(start);
  SetUpMethod(start);
}

void TFilterDlg::SetUpMethod(int row) {
  // A row of -1 or beyond the methods leaves the sliders as they are.
  if (row < 0 || static_cast<size_t>(row) >= methods_.size()) return;
  const TFilterMethod& m = methods_[static_cast<size_t>(row)];
  for (size_t i = 0; i < 3; ++i) {
    // Without own ranges every slider takes the first group's range and the caption's labels.
    const TFilterSlider& s = ownRanges_ ? m.Sliders[i] : m.Sliders[0];
    // Example: a slider with Min 0 and Max 0 is unused, and its row is hidden.
    const bool used = s.Min != s.Max;
    values_[i]->setRange(s.Min, s.Max);
    // A SmallStep of 0 or less still steps by 1.
    values_[i]->setSingleStep(std::max(1, s.SmallStep));
    values_[i]->setValue(s.Position);
    // The start positions are kept so the answer can compare them with the final values.
    starts_[i] = s.Position;
    // Label order: the caption's label when there are no own ranges and it is not empty, else the
    // slider's label, else the bound as a number.
    const std::string low = !ownRanges_ && !lowLabel_.empty() ? lowLabel_ : (s.LowLabel.empty() ? std::to_string(s.Min) : s.LowLabel);
    const std::string high = !ownRanges_ && !highLabel_.empty() ? highLabel_ : (s.HighLabel.empty() ? std::to_string(s.Max) : s.HighLabel);
    lows_[i]->setText(Text(low));
    highs_[i]->setText(Text(high));
    for (QWidget* w : {static_cast<QWidget*>(lows_[i]), static_cast<QWidget*>(values_[i]), static_cast<QWidget*>(highs_[i])})
      w->setVisible(used);
  }
  const bool picks = m.Method == kWhiteBalance;
  pick_->setVisible(picks);
  pickedLabel_->setVisible(picks);
}

void TFilterDlg::SetPickedColour(uint32_t colour) {
  picked_ = colour;
  // The colour holds red in the low byte, then green, then blue. Example: 0x00FF8040 shows "64,
  // 128, 255".
  pickedLabel_->setText(QStringLiteral("%1, %2, %3").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF));
}

void TFilterDlg::PickColour() {
  const QColor c = QColorDialog::getColor(Qt::white, this, tr("Color that should be white or gray"));
  // A cancelled colour dialog returns an invalid colour, so the earlier pick stays.
  if (!c.isValid()) return;
  SetPickedColour(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                  (static_cast<uint32_t>(c.blue()) << 16));
}

void TFilterDlg::done(int r) {
  if (r == QDialog::Accepted) {
    const int row = list_->currentRow();
    // With no row chosen, the method is 0.
    const int32_t method = row >= 0 && static_cast<size_t>(row) < methods_.size() ? methods_[static_cast<size_t>(row)].Method : 0;
    const std::array<int32_t, 3> positions{values_[0]->value(), values_[1]->value(), values_[2]->value()};
    // White balance uses the first slider and the picked colour only when a colour was picked;
    // otherwise it takes the general answer.
    if (method == kWhiteBalance && picked_) {
      result_ = WhiteBalanceAnswer(positions[0], *picked_);
    } else {
      result_ = FilterDlgAnswer(method, positions, starts_);
    }
  } else {
    // Any rejection resets the answer to its default.
    result_ = TFilterDlgResult{};
  }
  QDialog::done(r);
}

TFilterDlgResult QtShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                    const std::string& highLabel, const TFilterDlgParam& param, QWidget* parent) {
  // The dialog lives on the stack; its answer is read after exec returns.
  TFilterDlg dlg(caption, lowLabel, highLabel, param, parent);
  dlg.exec();
  return dlg.Result();
}

}  // namespace kelvra
