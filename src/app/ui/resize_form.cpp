/*
 * Shows a resize or crop dialog whose numbers all live in TResizeFormModel; the form only passes
 * typed text or up-down steps into the model and then redraws every control from it with
 * ShowValues. A table of six fields (origin, size and scale) creates each label, edit and up-down
 * and records the edit with its model commit method in fields_. Typed text reaches the model on
 * focus out, on Enter, before an up-down step, and on Auto or Ok, and only when that edit was
 * modified. Ok validates before accepting, and any other close clears the result. The last window
 * position is shared by later dialogs.
 */
#include "app/ui/resize_form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <initializer_list>

#include "app/ui/value_dlg.h"

namespace kelvra {

// Empty until the first dialog closes; every later dialog opens where the previous one was.
std::optional<QPoint> TResizeForm::lastPos_;

namespace {

constexpr int kEditWidth = 64;
constexpr int kSpinWidth = 16;
constexpr int kButtonWidth = 75;
constexpr int kLeftWidth = 300;  // the tip panel and the list span the edits
// Room for "-16384" in the pixel and origin edits.
constexpr int kPixelChars = 6;

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

TResizeForm::TResizeForm(const TResizeRequest& request, std::function<void(int)> help, QWidget* parent)
    : QDialog(parent), model_(request), help_(std::move(help)) {
  setObjectName("ResizeForm");
  setWindowTitle(Q(request.Title));
  const TResizeKindSetup& setup = model_.Setup();

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(6);
  grid->setColumnMinimumWidth(3, 12);
  grid->setColumnStretch(8, 1);  // the edits stay on the left when the scales are hidden
  using M = TResizeFormModel;
  // Scale rows, their up-downs and the "%" labels appear only when both ShowSize and ShowScale are
  // set.
  const bool scales = setup.ShowSize && setup.ShowScale;
  const int scaleChars = static_cast<int>(kScaleMaxChars);
  // Pointers to the members let the loop below set lblX_, editX_ and the others. commit and step
  // are model methods, called later through fields_ and the up-down handler.
  const struct {
    QLabel** label;
    QLineEdit** edit;
    TUpDown** upDown;
    std::string caption;
    const char* name;  // "Edit" and "UpDown" + name
    std::string hint;
    int maxChars;
    void (M::*commit)(std::string_view);
    void (M::*step)(int);
    // Each field takes three grid columns (label, edit, up-down). Origin sits in row 0, size in
    // column 0 of rows 1 and 2, and scale in column 4 of those rows. Column 3 is a 12-pixel gap,
    // and column 7 holds the "%" signs.
    int row, column;
    bool shown;
  } fields[] = {
      {&lblX_, &editX_, &upDownX_, setup.XLabel, "X", setup.XHint, kPixelChars, &M::CommitX, &M::StepX, 0, 0,
       setup.ShowOrigin},
      {&lblY_, &editY_, &upDownY_, setup.YLabel, "Y", setup.YHint, kPixelChars, &M::CommitY, &M::StepY, 0, 4,
       setup.ShowOrigin},
      {&lblWidth_, &editWidth_, &upDownWidth_, setup.WidthLabel, "Width", setup.WidthHint, kPixelChars,
       &M::CommitWidth, &M::StepWidth, 1, 0, setup.ShowSize},
      {&lblHeight_, &editHeight_, &upDownHeight_, setup.HeightLabel, "Height", setup.HeightHint, kPixelChars,
       &M::CommitHeight, &M::StepHeight, 2, 0, setup.ShowSize},
      {&lblXScale_, &editXScale_, &upDownXScale_, "&X Scale", "XScale", setup.XScaleHint, scaleChars,
       &M::CommitXScale, &M::StepXScale, 1, 4, scales},
      {&lblYScale_, &editYScale_, &upDownYScale_, "&Y Scale", "YScale", setup.YScaleHint, scaleChars,
       &M::CommitYScale, &M::StepYScale, 2, 4, scales},
  };
  for (const auto& field : fields) {
    auto* label = *field.label = new QLabel(Q(field.caption), this);
    auto* edit = *field.edit = new QLineEdit(this);
    edit->setObjectName(QString("Edit") + field.name);
    edit->setAlignment(Qt::AlignRight);
    edit->setMaxLength(field.maxChars);
    edit->setFixedWidth(kEditWidth);
    edit->setToolTip(Q(field.hint));
    label->setBuddy(edit);
    auto* upDown = *field.upDown = new TUpDown(this);
    upDown->setObjectName(QString("UpDown") + field.name);
    upDown->setFixedSize(kSpinWidth, edit->sizeHint().height());
    // Each press is one step of the model's own: the up-down only says which way.
    upDown->SetRange(-1, 1, 1);
    // Position goes back to 0 so the next press again reports +1 or -1. Pending text is committed
    // first, so typing 200 in Width and pressing up steps from 200 rather than from the old value.
    connect(upDown, &TUpDown::Stepped, this, [this, upDown, step = field.step](int32_t direction) {
      upDown->SetPosition(0);
      CommitModified();
      (model_.*step)(direction);
      ShowValues();
    });
    grid->addWidget(label, field.row, field.column);
    grid->addWidget(edit, field.row, field.column + 1);
    grid->addWidget(upDown, field.row, field.column + 2);
    // Hidden fields are still built, so ShowValues can always write all six edits.
    for (QWidget* w : std::initializer_list<QWidget*>{label, edit, upDown}) w->setVisible(field.shown);
    fields_.push_back({edit, field.commit});
  }
  for (int row : {1, 2}) {
    auto* percent = new QLabel("%", this);
    percent->setVisible(scales);
    grid->addWidget(percent, row, 7);
  }
  // Scales need the size the dialog opened with.
  for (QWidget* w : std::initializer_list<QWidget*>{editXScale_, editYScale_, upDownXScale_, upDownYScale_})
    w->setEnabled(model_.HasBase());

  chkKeepAspect_ = new QCheckBox("Keep aspect ratio", this);
  chkKeepAspect_->setObjectName("chkKeepAspect");
  chkKeepAspect_->setVisible(setup.ShowSize && setup.ShowKeepAspect);
  chkKeepAspect_->setEnabled(model_.HasBase());

  cbSizing_ = new QComboBox(this);
  cbSizing_->setObjectName("cbSizing");
  for (const std::string& item : model_.SizingItems()) cbSizing_->addItem(Q(item));
  cbSizing_->setToolTip(Q(setup.SizingHint));
  cbSizing_->setEnabled(model_.SizingEnabled());
  // The sizing list gives way to the colour button when the model wants a fill colour.
  cbSizing_->setVisible(setup.ShowSizing && !model_.ShowColorPanel());

  panelColor_ = new QPushButton("Color", this);
  panelColor_->setObjectName("PanelColor");
  panelColor_->setVisible(model_.ShowColorPanel());
  panelColor_->setMinimumHeight(28);

  tipPanel_ = new QFrame(this);
  tipPanel_->setObjectName("PanelTip");
  tipPanel_->setFixedWidth(kLeftWidth);
  tipPanel_->setStyleSheet("QFrame#PanelTip { background-color: #FFFFE1; border: 1px solid #A0A0A0; } "
                           "QLabel { color: black; border: none; }");
  lblTip_ = new QLabel(tipPanel_);
  lblTip_->setObjectName("lblTip");
  lblTip_->setWordWrap(true);
  lblTip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* tipLayout = new QVBoxLayout(tipPanel_);
  tipLayout->setContentsMargins(6, 6, 6, 6);
  tipLayout->addWidget(lblTip_);

  auto* left = new QVBoxLayout;
  left->addLayout(grid);
  left->addWidget(chkKeepAspect_);
  left->addWidget(cbSizing_);
  left->addWidget(panelColor_);
  left->addWidget(tipPanel_);
  left->addStretch();

  ok_ = new QPushButton("Ok", this);
  cancel_ = new QPushButton("Cancel", this);
  helpButton_ = new QPushButton("Help", this);
  reset_ = new QPushButton("&Reset", this);
  auto_ = new QPushButton("&Auto", this);
  auto_->setVisible(setup.ShowAuto);
  auto* right = new QVBoxLayout;
  for (QPushButton* b : {ok_, cancel_, helpButton_}) right->addWidget(b);
  right->addSpacing(12);
  right->addWidget(reset_);
  right->addWidget(auto_);
  right->addStretch();
  // No button is auto-default, so Enter never presses the focused button; Enter in an edit is
  // taken by eventFilter instead.
  for (QPushButton* b : {ok_, cancel_, helpButton_, reset_, auto_}) {
    b->setFixedWidth(kButtonWidth);
    b->setAutoDefault(false);
  }
  ok_->setDefault(true);

  auto* main = new QHBoxLayout(this);
  main->setSizeConstraint(QLayout::SetFixedSize);
  main->addLayout(left);
  main->addSpacing(8);
  main->addLayout(right);

  for (const TField& f : fields_) {
    f.edit->installEventFilter(this);
    // Focus out commits what was typed; an untouched edit is left alone, so that focus
    // passing through it does not move the other side.
    connect(f.edit, &QLineEdit::editingFinished, this, [this, f] {
      if (f.edit->isModified()) Commit(f);
    });
  }
  // No redraw follows; ShowValues blocks this signal while it sets the box, so a redraw never
  // feeds back into the model.
  connect(chkKeepAspect_, &QCheckBox::toggled, this, [this](bool checked) { model_.SetKeepAspect(checked); });
  connect(cbSizing_, &QComboBox::activated, this, [this](int index) {
    model_.SetSizingIndex(index);
    ShowValues();
  });
  connect(panelColor_, &QPushButton::clicked, this, [this] { PickColor(); });
  connect(reset_, &QPushButton::clicked, this, [this] {
    model_.Reset();
    ShowValues();
  });
  // Auto takes the model's own result and closes without Validate.
  connect(auto_, &QPushButton::clicked, this, [this] {
    CommitModified();
    result_ = model_.AutoResult();
    accept();
  });
  connect(ok_, &QPushButton::clicked, this, [this] { OkClick(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(helpButton_, &QPushButton::clicked, this, [this] {
    if (help_) help_(model_.Setup().HelpContext);
  });
  ShowValues();
}

void TResizeForm::ShowValues() {
  editX_->setText(QString::number(model_.X()));
  editY_->setText(QString::number(model_.Y()));
  editWidth_->setText(QString::number(model_.Width()));
  editHeight_->setText(QString::number(model_.Height()));
  editXScale_->setText(Q(model_.XScaleText()));
  editYScale_->setText(Q(model_.YScaleText()));
  // Blocks the box's signal so that setting it here does not call SetKeepAspect again.
  const QSignalBlocker blockCheck(chkKeepAspect_);
  chkKeepAspect_->setChecked(model_.KeepAspect());
  const QSignalBlocker blockList(cbSizing_);
  cbSizing_->setCurrentIndex(model_.SizingIndex());
  const QColor color = WindowsColorToQColor(static_cast<uint32_t>(model_.FillColor()), this);
  // Picks readable text for the colour button: a background with lightness below 128 gets white
  // text. For example, black has lightness 0 and gets white, while white has 255 and gets black.
  const QColor text = color.lightness() < 128 ? Qt::white : Qt::black;
  panelColor_->setStyleSheet(QString("QPushButton#PanelColor { background-color: %1; color: %2; "
                                     "border: 1px solid gray; }")
                                 .arg(color.name(), text.name()));
  lblTip_->setText(Q(model_.Tip()));
}

// The model parses the text itself. ShowValues then rewrites every edit with setText, which clears
// their modified flags, so the same text is not committed twice.
void TResizeForm::Commit(const TField& field) {
  (model_.*field.commit)(field.edit->text().toStdString());
  ShowValues();
}

void TResizeForm::CommitModified() {
  for (const TField& f : fields_)
    if (f.edit->isModified()) Commit(f);
}

void TResizeForm::PickColor() {
  const int32_t color = ShowValueDialog(vdPickColor, model_.FillColor(), 0);
  // The colour stays as it was when the picker is cancelled.
  if (color == ValueDialogCancelResult(vdPickColor)) return;
  model_.SetFillColor(color);
  ShowValues();
}

void TResizeForm::OkClick() {
  CommitModified();
  const bool fits = model_.Validate();
  // Redraws even when validation fails, so the edits show what Validate left in the model while
  // the dialog stays open.
  ShowValues();
  if (!fits) return;
  result_ = model_.Result();
  accept();
}

bool TResizeForm::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter validates the edit's value and stays in the dialog.
      for (const TField& f : fields_) {
        if (f.edit != watched) continue;
        if (f.edit->isModified()) Commit(f);
        f.edit->selectAll();
        // Consumes the key so the default Ok button does not fire; only Ok or Auto close the
        // dialog with a result.
        return true;
      }
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TResizeForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (lastPos_) {
    move(*lastPos_);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
  }
  // Focus goes to Width when sizes are shown, else to X, with the text selected for overtyping.
  QLineEdit* first = model_.Setup().ShowSize ? editWidth_ : editX_;
  first->setFocus();
  first->selectAll();
}

void TResizeForm::done(int r) {
  // Records the position on every close, whether by Ok, Auto, Cancel or Escape. Any close that is
  // not an accept resets the result to its default value.
  lastPos_ = pos();
  if (r != QDialog::Accepted) result_ = TResizeResult{};
  QDialog::done(r);
}

TResizeResult QtShowResizeDialog(const TResizeRequest& request, std::function<void(int)> help, QWidget* parent) {
  TResizeForm dlg(request, std::move(help), parent);
  dlg.exec();
  // The result is read before the dialog is destroyed at the end of this function.
  return dlg.Result();
}

}  // namespace kelvra
