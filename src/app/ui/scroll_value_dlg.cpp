/*
 * Builds and runs a fixed-layout dialog for choosing one integer. It shows a horizontal scroll bar
 * or a ticked slider, a line edit, an optional hex label and a group of kPresetCount preset radio
 * buttons. TScrollValueModel keeps the position, range and captions, and it parses the typed text.
 * The bars feed the model through MovedTo and the edit feeds it through CommitEdit, while
 * ShowPosition writes the model back to every control. syncing_ stops those write-backs from
 * re-entering MovedTo, and typing_ keeps bar moves from overwriting text still being typed. done
 * turns the outcome into result_, which QtShowScrollValueDialog returns.
 */
#include "app/ui/scroll_value_dlg.h"

#include <QCursor>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>

namespace kelvra {

namespace {

// The client height includes the preset group, which the constructor subtracts when presets are
// hidden.
constexpr int kClientWidth = 295;
constexpr int kClientHeight = 174;
constexpr int kMargin = 12;
// The usable width between the margins: 295 - 2*12 = 271.
constexpr int kInner = kClientWidth - 2 * kMargin;
constexpr int kGroupTop = 92;
constexpr int kGroupHeight = 70;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TXScrlDlg::TXScrlDlg(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                     const TScrollValueSetup& setup, QWidget* parent)
    : QDialog(parent), model_(title, lowLabel, highLabel, setup) {
  setObjectName("XScrlDlg");
  setWindowTitle(Q(model_.Caption()));

  labelMin_ = new QLabel(Q(model_.LowLabel()), this);
  labelMin_->setObjectName("LabelMin");
  // The two range labels split kInner: the left one gets 271/2 = 135 px and the right one the
  // remaining 136, so an odd width loses no pixel.
  labelMin_->setGeometry(kMargin, 8, kInner / 2, 17);
  labelMax_ = new QLabel(Q(model_.HighLabel()), this);
  labelMax_->setObjectName("LabelMax");
  labelMax_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  labelMax_->setGeometry(kMargin + kInner / 2, 8, kInner - kInner / 2, 17);

  scrollBar_ = new QScrollBar(Qt::Horizontal, this);
  scrollBar_->setObjectName("CustomScrollBar");
  scrollBar_->setGeometry(kMargin, 29, kInner, 18);
  trackBar_ = new QSlider(Qt::Horizontal, this);
  trackBar_->setObjectName("UserTrackBar");
  // The slider takes the scroll bar's place, and only one of the two is shown, as
  // model_.TrackBar() chooses.
  trackBar_->setGeometry(kMargin, 27, kInner, 26);
  trackBar_->setTickPosition(QSlider::TicksBelow);
  // Both bars get the same range and steps and both are wired to MovedTo, so whichever is visible
  // drives the model while the hidden one follows through ShowPosition.
  for (QAbstractSlider* bar : {static_cast<QAbstractSlider*>(scrollBar_), static_cast<QAbstractSlider*>(trackBar_)}) {
    bar->setRange(model_.Min(), model_.Max());
    bar->setPageStep(model_.LargeStep());
    bar->setSingleStep(model_.SmallStep());
    connect(bar, &QAbstractSlider::valueChanged, this, [this](int value) { MovedTo(value); });
  }
  scrollBar_->setVisible(!model_.TrackBar());
  trackBar_->setVisible(model_.TrackBar());

  edit_ = new QLineEdit(this);
  edit_->setObjectName("CustomSetting");
  edit_->setGeometry(kMargin, 58, 70, 24);
  hexLabel_ = new QLabel(this);
  hexLabel_->setObjectName("HexLabel");
  hexLabel_->setGeometry(kMargin + 76, 62, 66, 17);
  hexLabel_->setVisible(model_.ShowHex());

  ok_ = new QPushButton("Ok", this);
  ok_->setDefault(true);
  // Ok sits at x = 295-12-124-5 = 154 and ends at 216, and Cancel starts at 295-12-62 = 221,
  // leaving a 5 px gap.
  ok_->setGeometry(kClientWidth - kMargin - 2 * 62 - 5, 58, 62, 24);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(kClientWidth - kMargin - 62, 58, 62, 24);
  connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

  group_ = new QGroupBox("Preset options", this);
  group_->setObjectName("GroupOptions");
  group_->setGeometry(kMargin, kGroupTop, kInner, kGroupHeight);
  // Gives three columns of (271-12)/3 = 86 px. Preset i goes to column i%3 and row i/3, so index 4
  // lands at x = 8+86 = 94, y = 20+22 = 42.
  const int column = (kInner - 12) / 3;
  for (size_t i = 0; i < presets_.size(); ++i) {
    auto* item = new QRadioButton(Q(model_.PresetCaption(i)), group_);
    item->setGeometry(8 + static_cast<int>(i % 3) * column, 20 + static_cast<int>(i / 3) * 22, column - 4, 20);
    // A preset only writes its value into the edit and accepts. done then runs CommitEdit, so the
    // preset value passes the same parsing as typed input.
    connect(item, &QRadioButton::clicked, this, [this, i] {
      edit_->setText(QString::number(model_.PresetValue(i)));
      accept();
    });
    presets_[i] = item;
  }
  group_->setVisible(model_.ShowPresets());
  // In track-bar mode the min label moves to the group's left edge plus 4, that is x = 16.
  if (model_.TrackBar()) labelMin_->move(group_->x() + 4, labelMin_->y());
  // Without presets the window loses the group and its 12 px gap: 174 - (70+12) = 92 px high.
  setFixedSize(kClientWidth, model_.ShowPresets() ? kClientHeight : kClientHeight - (kGroupHeight + 12));

  // textEdited fires only on user edits, not on setText, so updates made by the code never set
  // typing_.
  connect(edit_, &QLineEdit::textEdited, this, [this] { typing_ = true; });
  connect(edit_, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
  ShowPosition();
}

void TXScrlDlg::MovedTo(int value) {
  // Ignores value changes that ShowPosition causes by setting the bars, which would otherwise feed
  // the model its own value back.
  if (syncing_) return;
  model_.SetPosition(value);
  // Only track-bar mode refreshes the caption while the bar moves. Scroll-bar mode refreshes it in
  // ShowPosition.
  if (model_.TrackBar()) setWindowTitle(Q(model_.Caption()));
  hexLabel_->setText(Q(model_.HexText()));
  // While the user is typing, a bar move still updates the model and the hex label but leaves the
  // unfinished text alone.
  if (!typing_) edit_->setText(Q(model_.PositionText()));
}

void TXScrlDlg::CommitEdit() {
  model_.CommitText(edit_->text().toStdString());
  typing_ = false;
  ShowPosition();
}

void TXScrlDlg::ShowPosition() {
  // syncing_ brackets both setValue calls, so MovedTo ignores the valueChanged signals they emit.
  syncing_ = true;
  scrollBar_->setValue(model_.Position());
  trackBar_->setValue(model_.Position());
  syncing_ = false;
  edit_->setText(Q(model_.PositionText()));
  hexLabel_->setText(Q(model_.HexText()));
  setWindowTitle(Q(model_.Caption()));
}

void TXScrlDlg::PlaceAtMouse() {
  const QPoint cursor = QCursor::pos();
  const QScreen* screen = QGuiApplication::screenAt(cursor);
  // screenAt returns nullptr when no screen holds the cursor. The primary screen is used instead,
  // and with no screen at all the dialog stays where it is.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QRect frame = frameGeometry();
  // Right and bottom get +1 because QRect's right() and bottom() are inclusive. A 1920x1080 screen
  // at 0,0 is passed as 0, 0, 1920, 1080.
  const TWindowPos p = PlaceAtCursor(cursor.x(), cursor.y(), frame.width(), frame.height(),
                                     {area.left(), area.top(), area.right() + 1, area.bottom() + 1});
  move(p.X, p.Y);
}

void TXScrlDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  PlaceAtMouse();
  setWindowTitle(Q(model_.Caption()));
  // Focusing the edit and selecting its text lets typing replace the value at once.
  edit_->setFocus();
  edit_->selectAll();
}

void TXScrlDlg::done(int r) {
  if (r == QDialog::Accepted) {
    // An accepted close (Ok, Return through the default button, or a preset) commits the edit text
    // first, so a value typed but not yet committed still counts.
    CommitEdit();
    result_ = model_.OkResult();
  } else {
    // Every other close, such as Esc or Cancel, yields the model's cancel value.
    result_ = TScrollValueModel::CancelResult();
  }
  QDialog::done(r);
}

int32_t QtShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                                const TScrollValueSetup& setup, QWidget* parent) {
  // The dialog lives on the stack, so its result is read before it is destroyed.
  TXScrlDlg dlg(title, lowLabel, highLabel, setup, parent);
  dlg.exec();
  return dlg.Result();
}

}  // namespace kelvra
