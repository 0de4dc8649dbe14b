/*
 * Builds and runs the program's message dialog: an optional icon chosen by dlgType, a selectable
 * message, an optional check box, and one button for each bit set in the buttons mask. The
 * constructor picks the default button and the Cancel result. Each non-Help button stores its
 * ButtonResult and closes, while Help calls HelpHandler and keeps the dialog open. Result adds the
 * check-box bit to whichever result was stored. showEvent places the box where the last one
 * closed, or centred, and pulls it back inside the available screen area.
 */
#include "app/ui/msg_box.h"

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include "platform/dialogs.h"

namespace kelvra {

std::function<void(int)> TvoMessageForm::HelpHandler;
std::optional<QPoint> TvoMessageForm::lastPos_;

namespace {

// Standard captions in button-index order; index 11 is "none".
const char* const kButtonCaptions[kButtonCount] = {
    "&Yes", "&No", "OK", "Cancel", "&Abort", "&Retry", "&Ignore", "&All", "N&o to All", "Yes to &All", "&Help",
    "", "Ok to &All"};

// Reports through hasIcon whether dlgType has an icon. Any other type gets no icon, and the
// returned pixmap is then unused.
QStyle::StandardPixmap IconFor(int dlgType, bool& hasIcon) {
  hasIcon = true;
  switch (dlgType) {
    case mtWarning: return QStyle::SP_MessageBoxWarning;
    case mtError: return QStyle::SP_MessageBoxCritical;
    case mtInformation: return QStyle::SP_MessageBoxInformation;
    case mtConfirmation: return QStyle::SP_MessageBoxQuestion;
    default: hasIcon = false; return QStyle::SP_MessageBoxInformation;
  }
}

}  // namespace

TvoMessageForm::TvoMessageForm(const std::string& checkText, const std::string& caption, const std::string& text,
                               int dlgType, uint32_t buttons, int defaultButton, int helpContext, QWidget* parent)
    : QDialog(parent), buttonSet_(buttons), helpContext_(helpContext) {
  setObjectName("TvoMessageForm");
  // An empty caption takes the standard title for dlgType.
  setWindowTitle(QString::fromStdString(caption.empty() ? StandardTitle(dlgType) : caption));
  auto* outer = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  bool hasIcon = false;
  const auto pixmap = IconFor(dlgType, hasIcon);
  if (hasIcon) {
    auto* icon = new QLabel;
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(pixmap, nullptr, this).pixmap(size, size));
    icon->setAlignment(Qt::AlignTop);
    top->addWidget(icon);
  }
  auto* label = new QLabel(QString::fromStdString(text));
  label->setObjectName("Message");
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // For example, with a 1920 px wide available area, half is 960. A 1200 px widest line then wraps
  // at 960, while a 300 px line gets a 302 px minimum.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    // Lines are as wide as the text asks, wrapped only beyond half the screen.
    const int half = screen->availableGeometry().width() / 2;
    int widest = 0;
    for (const QString& line : label->text().split('\n'))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    label->setMinimumWidth(std::min(widest + 2, half));
    label->setMaximumWidth(half);
  }
  top->addWidget(label, 1);
  outer->addLayout(top);
  if (!checkText.empty()) {
    check_ = new QCheckBox(QString::fromStdString(" " + checkText));
    outer->addWidget(check_);
  }

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  // An index that is out of range or whose bit is missing from buttons falls through to the search
  // below. When every set bit is Help, def stays -1 and no button is default.
  int def = defaultButton == kAutomaticDefault ? AutomaticDefault(buttons) : defaultButton;
  if (def < 0 || def >= kButtonCount || !(buttons & (1u << def))) {
    // Enter still has a button to press: the first one other than Help.
    def = -1;
    for (int i = 0; i < kButtonCount && def < 0; ++i)
      if (i != kAutomaticDefault && i != ButtonIndex(mbHelp) && (buttons & (1u << i))) def = i;
  }
  // Captions come from kButtonCaptions by bit index, and each button is named Button<index>.
  for (int i = 0; i < kButtonCount; ++i) {
    if (i == kAutomaticDefault || !(buttons & (1u << i))) continue;
    auto* b = new QPushButton(kButtonCaptions[i]);
    b->setObjectName(QString("Button%1").arg(i));
    b->setAutoDefault(false);
    b->setDefault(i == def);
    row->addWidget(b);
    buttons_[i] = b;
    connect(b, &QPushButton::clicked, this, [this, i] {
      if (i == ButtonIndex(mbHelp)) {
        if (HelpHandler) HelpHandler(helpContext_);
        return;
      }
      result_ = ButtonResult(i);
      // Every non-Help button closes as Accepted. Which button it was lives only in result_.
      QDialog::done(QDialog::Accepted);
    });
  }
  row->addStretch(1);
  outer->addLayout(row);
  // Finding -1 fails, so no button takes focus when there is no default.
  if (auto it = buttons_.find(def); it != buttons_.end()) it->second->setFocus();
  // Set last, so that a close which never passes through a button's click or reject still reports
  // the Cancel result.
  result_ = CancelResult(buttons);
}

int TvoMessageForm::Result() const {
  // For example, a result r with the box ticked gives r | kCheckBoxTicked. Without a check box, r
  // comes back unchanged.
  return result_ | (check_ != nullptr && check_->isChecked() ? kCheckBoxTicked : 0);
}

QPushButton* TvoMessageForm::Button(int index) const {
  auto it = buttons_.find(index);
  return it == buttons_.end() ? nullptr : it->second;
}

void TvoMessageForm::reject() {
  // Esc and the close button report the same result as the mask's Cancel role.
  result_ = CancelResult(buttonSet_);
  QDialog::done(QDialog::Rejected);
}

void TvoMessageForm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  // For example, with an area of 0..1919 and a 400 px wide box remembered at x 1800, x becomes
  // min(1800, 1519) = 1519. Centring is used only when no box has closed yet.
  QPoint pos = lastPos_.value_or(area.center() - QPoint(width() / 2, height() / 2));
  // Pulled back inside the screen if it would stick out.
  pos.setX(std::max(area.left(), std::min(pos.x(), area.right() - width())));
  pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() - height())));
  move(pos);
}

void TvoMessageForm::done(int r) {
  // Stored for every close, whichever button ended it.
  lastPos_ = pos();
  QDialog::done(r);
}

int QtShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext) {
  TvoMessageForm form(checkText, caption, text, dlgType, buttons, defaultButton, helpContext,
                      QApplication::activeWindow());
  // The exec value is not used. Result carries the button and the check-box state.
  form.exec();
  return form.Result();
}

}  // namespace kelvra
