/*
 * Implements a fixed-size value dialog whose body the mode setup of TValueDialogModel chooses. One
 * body has presets, a tip panel, a slider, an edit box and a TUpDown. The other has a colour field
 * with a swatch of the hovered colour. The model keeps the position or colour: the controls feed
 * it, ShowPosition writes it back under syncing_, and each close goes through CloseWith or done,
 * so result_ holds the answer. TUpDown steps its own clamped position, TColorField turns mouse
 * moves and releases into colour signals, and the last dialog position is kept for the run.
 */
#include "app/ui/value_dlg.h"

#include <QApplication>
#include <QColorDialog>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include "imaging/ui/qimage_view.h"

namespace kelvra {

// Shared by every TVariableDlg: done stores the position, and showEvent moves the next dialog
// there.
std::optional<QPoint> TVariableDlg::lastPos_;

namespace {

constexpr int kClientWidth = 249;
constexpr int kClientHeight = 354;
constexpr int kMargin = 8;
// The usable width: 249 - 2*8 = 233 px.
constexpr int kInner = kClientWidth - 2 * kMargin;
constexpr int kPresetGroupWidth = 94;
constexpr int kItemHeight = 22;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
// A pale yellow, the colour of tips.
const QColor kTipColor(255, 255, 225);

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

// A nonzero top byte marks a system colour, taken from the widget's palette, so widget is
// dereferenced and must then be non-null.
QColor WindowsColorToQColor(uint32_t color, const QWidget* widget) {
  // System colours (the top bit set) follow the style; 5 is the window background.
  if ((color & 0xFF000000u) != 0)
    return widget->palette().color((color & 0xFFu) == 5 ? QPalette::Base : QPalette::Window);
  // For a plain colour the low byte is red, then green, then blue: 0x00336699 gives red 0x99,
  // green 0x66, blue 0x33.
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

// ---- TUpDown

TUpDown::TUpDown(QWidget* parent) : QWidget(parent) {
  setObjectName("UpDown1");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  for (QToolButton* b : {up_, down_}) {
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(b);
    // Both buttons report the position on release, so the dialog updates the model once per click
    // rather than on each press.
    connect(b, &QToolButton::released, this, [this] { emit Released(position_); });
  }
  connect(up_, &QToolButton::pressed, this, [this] { Step(1); });
  connect(down_, &QToolButton::pressed, this, [this] { Step(-1); });
}

void TUpDown::SetRange(int32_t min, int32_t max, int32_t increment) {
  min_ = min;
  max_ = max;
  // A zero or negative increment becomes 1.
  increment_ = increment > 0 ? increment : 1;
}

void TUpDown::Step(int32_t direction) {
  // The sum is computed in 64 bits so it cannot overflow before clamping. With range 0..10 and
  // increment 3, stepping up from 9 gives 12, which is clamped to 10.
  const int64_t next = int64_t{position_} + int64_t{direction} * increment_;
  position_ = static_cast<int32_t>(next < min_ ? min_ : (next > max_ ? max_ : next));
  emit Stepped(position_);
}

// ---- TColorField

TColorField::TColorField(QWidget* parent) : QWidget(parent), field_(MakeColorField()) {
  setObjectName("Image1");
  setFixedSize(kColorFieldWidth, kColorFieldHeight);
  // Mouse tracking makes mouseMoveEvent fire with no button held, so hovering alone previews
  // colours.
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
}

void TColorField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  DrawPixelStore(painter, QRectF(0, 0, field_.Width, field_.Height), field_);
}

void TColorField::mouseMoveEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // Points for which ColorFieldAt yields no colour emit nothing.
  if (const std::optional<uint32_t> c = ColorFieldAt(field_, p.x(), p.y())) emit Hovered(*c);
}

void TColorField::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint p = e->position().toPoint();
  // A pick happens on release, and only where ColorFieldAt yields a colour.
  if (const std::optional<uint32_t> c = ColorFieldAt(field_, p.x(), p.y())) emit Picked(*c);
}

// ---- TVariableDlg

TVariableDlg::TVariableDlg(int mode, int32_t initial, int helpContext, std::function<void(int)> help,
                           QWidget* parent)
    : QDialog(parent), model_(mode, initial), helpContext_(helpContext), help_(std::move(help)),
      result_(model_.CancelResult()) {
  setObjectName("VariableDlg");
  const TValueModeSetup& setup = model_.Setup();
  setWindowTitle(Q(setup.Caption));
  setFixedSize(kClientWidth, kClientHeight);

  tipPanel_ = new QFrame(this);
  tipPanel_->setObjectName("PanelTip");
  tipPanel_->setFrameShape(QFrame::Panel);
  tipPanel_->setFrameShadow(QFrame::Sunken);
  tipPanel_->setAutoFillBackground(true);
  QPalette tipPalette = tipPanel_->palette();
  tipPalette.setColor(QPalette::Window, kTipColor);
  tipPalette.setColor(QPalette::WindowText, Qt::black);
  tipPanel_->setPalette(tipPalette);
  lblTip_ = new QLabel(Q(setup.Tip), tipPanel_);
  lblTip_->setObjectName("lblTip");
  lblTip_->setWordWrap(true);
  lblTip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The longest tip (gamma) has to fit beside the presets.
  QFont tipFont = lblTip_->font();
  // Shrinks the tip font to 85%, so 9 pt becomes 7.65 pt. A font sized in pixels reports -1 here
  // and keeps its size.
  if (tipFont.pointSizeF() > 0) tipFont.setPointSizeF(tipFont.pointSizeF() * 0.85);
  lblTip_->setFont(tipFont);
  auto* tipLayout = new QVBoxLayout(tipPanel_);
  tipLayout->setContentsMargins(4, 4, 4, 4);
  tipLayout->addWidget(lblTip_);

  // Only one body is built. trackBar_, edit_ and upDown_ stay nullptr in colour-field mode, and
  // image1_ and colorSelected_ stay nullptr in track-bar mode.
  if (setup.ColorField)
    BuildColorField();
  else
    BuildTrackBar();

  // The bottom row starts at 354 - 8 - 25 = 321, and Custom and Auto sit above it at 321 - 25 - 11
  // = 285.
  const int row = kClientHeight - kMargin - kButtonHeight;
  // The button exists in every mode. With an empty CustomCaption it gets placeholder text and
  // stays hidden.
  custom_ = new QPushButton(Q(setup.CustomCaption.empty() ? "Custom" : setup.CustomCaption), this);
  custom_->setObjectName("btnCustom");
  custom_->setGeometry(kMargin, row - kButtonHeight - 11, kButtonWidth, kButtonHeight);
  custom_->setVisible(!setup.CustomCaption.empty());
  auto_ = new QPushButton("Auto", this);
  auto_->setObjectName("btnAuto");
  auto_->setGeometry(kMargin + kButtonWidth + 4, row - kButtonHeight - 11, kButtonWidth, kButtonHeight);
  auto_->setVisible(setup.AutoVisible);

  ok_ = new QPushButton("Ok", this);
  cancel_ = new QPushButton("Cancel", this);
  helpButton_ = new QPushButton("&Help", this);
  int x = kMargin;
  for (QPushButton* b : {ok_, cancel_, helpButton_}) {
    b->setGeometry(x, row, kButtonWidth, kButtonHeight);
    x += kButtonWidth + 4;
  }
  ok_->setDefault(true);

  connect(ok_, &QPushButton::clicked, this, [this] {
    // Only track-bar mode has an edit, and its pending text is committed before the Ok answer is
    // read.
    if (!model_.Setup().ColorField) CommitEdit();
    CloseWith(model_.OkResult());
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [this] {
    if (help_) help_(helpContext_);
  });
  // Auto closes with the model's fixed auto answer, whatever the current position.
  connect(auto_, &QPushButton::clicked, this, [this] { CloseWith(TValueDialogModel::AutoResult()); });
  connect(custom_, &QPushButton::clicked, this, [this] {
    // In track-bar mode this button sets the position to 0, shows it, and closes with that as the
    // Ok answer.
    if (!model_.Setup().ColorField) {  // "&Disable"
      model_.SetPosition(0);
      ShowPosition();
      CloseWith(model_.OkResult());
      return;
    }
    // chooseColor_ is read at click time, so a chooser passed to SetColorChooser after
    // construction is used. An empty optional keeps this dialog open.
    const std::optional<uint32_t> chosen = chooseColor_(model_.Color(), this);
    if (!chosen) return;
    model_.SetColor(*chosen);
    CloseWith(model_.OkResult());
  });

  // Converts back from QColor with red in the low byte and blue in the third. The invalid colour
  // that QColorDialog returns on cancel maps to no value.
  chooseColor_ = [](uint32_t current, QWidget* parent) -> std::optional<uint32_t> {
    const QColor c = QColorDialog::getColor(WindowsColorToQColor(current, parent), parent);
    if (!c.isValid()) return std::nullopt;
    return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 |
           static_cast<uint32_t>(c.blue()) << 16;
  };
}

void TVariableDlg::BuildTrackBar() {
  const TValueModeSetup& setup = model_.Setup();
  const bool hasTip = !setup.Tip.empty();
  const int groupHeight = model_.PresetGroupHeight();
  group_ = new QGroupBox("Presets", this);
  group_->setObjectName("GroupOptions");
  // Without a tip the group spans the full 233 px. With a tip it narrows to 94 px, leaving room
  // for the tip panel.
  group_->setGeometry(kMargin, kMargin, hasTip ? kPresetGroupWidth : kInner, groupHeight);
  for (size_t i = 0; i < setup.Presets.size(); ++i) {
    auto* item = new QRadioButton(Q(setup.Presets[i]), group_);
    // Items stack 22 px apart from y 18, so item 2 sits at y 62.
    item->setGeometry(10, 18 + static_cast<int>(i) * kItemHeight, group_->width() - 14, kItemHeight - 2);
    presets_.push_back(item);
    connect(item, &QRadioButton::clicked, this, [this, i] {
      // When ClickPreset declines, the dialog stays open and nothing is redrawn.
      if (!model_.ClickPreset(i)) return;
      ShowPosition();
      CloseWith(model_.OkResult());
    });
  }
  const int tipLeft = kMargin + kPresetGroupWidth + 6;
  // The tip panel starts at x = 8 + 94 + 6 = 108 and is 249 - 8 - 108 = 133 px wide.
  tipPanel_->setGeometry(tipLeft, kMargin + 6, kClientWidth - kMargin - tipLeft, groupHeight - 6);
  tipPanel_->setVisible(hasTip);

  const int barTop = kMargin + groupHeight + 8;
  trackBar_ = new QSlider(Qt::Horizontal, this);
  trackBar_->setObjectName("UserTrackBar");
  trackBar_->setGeometry(kMargin, barTop, kInner, 30);
  trackBar_->setRange(setup.Min, setup.Max);
  trackBar_->setSingleStep(setup.SmallStep);
  trackBar_->setPageStep(setup.LargeStep);
  trackBar_->setTickInterval(setup.TickFrequency);
  trackBar_->setTickPosition(QSlider::TicksBelow);

  const int labelTop = barTop + 34;
  lblMin_ = new QLabel(QString::number(setup.Min), this);
  lblMin_->setObjectName("lblMin");
  lblMin_->setGeometry(kMargin, labelTop + 3, 70, 17);
  lblMax_ = new QLabel(QString::number(setup.Max), this);
  lblMax_->setObjectName("lblMax");
  lblMax_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  lblMax_->setGeometry(kClientWidth - kMargin - 70, labelTop + 3, 70, 17);
  edit_ = new QLineEdit(this);
  edit_->setObjectName("EditCustom");
  edit_->setAlignment(Qt::AlignRight);
  // The edit sits at x = 124 - 36 = 88, since 249/2 is 124 in integer division, and the spinner
  // sits at 124 + 22 = 146.
  edit_->setGeometry(kClientWidth / 2 - 36, labelTop, 58, 23);
  upDown_ = new TUpDown(this);
  upDown_->setGeometry(kClientWidth / 2 + 22, labelTop, 16, 23);
  upDown_->SetRange(setup.Min, setup.Max, setup.SmallStep);

  connect(trackBar_, &QSlider::valueChanged, this, [this](int value) {
    // Ignores the valueChanged signals that ShowPosition's setValue emits.
    if (syncing_) return;
    model_.SetPosition(value);
    ShowPosition();
  });
  connect(edit_, &QLineEdit::editingFinished, this, [this] { CommitEdit(); });
  // A press only changes the edit text. The model takes the position on release.
  connect(upDown_, &TUpDown::Stepped, this, [this](int32_t position) { edit_->setText(QString::number(position)); });
  connect(upDown_, &TUpDown::Released, this, [this](int32_t position) {
    model_.SetPosition(position);
    ShowPosition();
  });
  ShowPosition();
}

void TVariableDlg::BuildColorField() {
  image1_ = new TColorField(this);
  image1_->move(kMargin, kMargin);
  const int right = kMargin + kColorFieldWidth + 8;
  panelColor_ = new QGroupBox("Selected Color", this);
  panelColor_->setObjectName("PanelColor");
  panelColor_->setGeometry(right, kMargin, kClientWidth - kMargin - right, 96);
  colorSelected_ = new QFrame(panelColor_);
  colorSelected_->setObjectName("ColorSelectedPanel");
  colorSelected_->setFrameShape(QFrame::Panel);
  colorSelected_->setFrameShadow(QFrame::Sunken);
  colorSelected_->setAutoFillBackground(true);
  colorSelected_->setGeometry(10, 24, panelColor_->width() - 20, 62);
  const int tipTop = kMargin + kColorFieldHeight + 8;
  tipPanel_->setGeometry(kMargin, tipTop, kInner, 80);
  ShowColor(model_.Color());

  connect(image1_, &TColorField::Hovered, this, [this](uint32_t color) {
    ShowColor(color);
    // The hover text from ColorTip replaces the mode's own tip.
    lblTip_->setText(Q(ColorTip(color)));
  });
  connect(image1_, &TColorField::Picked, this, [this](uint32_t color) {
    // A release on the field closes at once, with the picked colour as the Ok answer.
    model_.SetColor(color);
    CloseWith(model_.OkResult());
  });
}

void TVariableDlg::ShowColor(uint32_t color) {
  QPalette p = colorSelected_->palette();
  p.setColor(QPalette::Window, WindowsColorToQColor(color, this));
  colorSelected_->setPalette(p);
}

void TVariableDlg::ShowPosition() {
  syncing_ = true;
  trackBar_->setValue(model_.Position());
  syncing_ = false;
  edit_->setText(Q(model_.PositionText()));
  // SetPosition only stores the value and emits nothing, so the next step starts from the model's
  // position.
  upDown_->SetPosition(model_.Position());
}

void TVariableDlg::CommitEdit() {
  // ShowPosition then shows the value the model kept, replacing the typed text.
  model_.CommitText(edit_->text().toStdString());
  ShowPosition();
}

// result_ is set before accept, so done sees Accepted and keeps it.
void TVariableDlg::CloseWith(int32_t result) {
  result_ = result;
  accept();
}

void TVariableDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The first dialog of a run is centred on the primary screen's work area. Later ones reopen
  // where the last one closed.
  if (lastPos_) {
    move(*lastPos_);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  // edit_ is nullptr in colour-field mode.
  if (edit_ != nullptr) {
    edit_->setFocus();
    edit_->selectAll();
  }
}

void TVariableDlg::done(int r) {
  // The position is stored on every close. Esc, Cancel and the close button arrive as not Accepted
  // and get the cancel answer.
  lastPos_ = pos();
  if (r != QDialog::Accepted) result_ = model_.CancelResult();
  QDialog::done(r);
}

int32_t QtShowValueDialog(int mode, int32_t initial, int helpContext, std::function<void(int)> help,
                          QWidget* parent) {
  // The dialog lives on the stack, so its result is read before it is destroyed.
  TVariableDlg dlg(mode, initial, helpContext, std::move(help), parent);
  dlg.exec();
  return dlg.Result();
}

}  // namespace kelvra
