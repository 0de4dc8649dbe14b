/*
 * Builds and runs a modal one-line input dialog with a wrapping prompt, a pre-selected line edit
 * capped at kInputMaxChars, and OK, Cancel and Help buttons. QtInputQueryEx creates the form over
 * the active window, runs it, and copies the edit's text back only when OK closed it. Help goes to
 * TvoMessageForm::HelpHandler and leaves the dialog open.
 */
#include "app/ui/input_query.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ui/msg_box.h"
#include "platform/dialogs.h"

namespace kelvra {

TInputQueryForm::TInputQueryForm(const std::string& caption, const std::string& prompt, const std::string& value,
                                 int width, int height, int helpContext, QWidget* parent)
    : QDialog(parent) {
  setObjectName("TInputQueryForm");
  setWindowTitle(QString::fromStdString(caption));
  auto* layout = new QVBoxLayout(this);
  auto* label = new QLabel(QString::fromStdString(prompt));
  label->setWordWrap(true);
  layout->addWidget(label);
  // The starting value goes through LimitChars with the same bound that setMaxLength then enforces
  // while typing.
  edit_ = new QLineEdit(QString::fromStdString(LimitChars(value, kInputMaxChars)));
  edit_->setMaxLength(static_cast<int>(kInputMaxChars));
  // Everything is selected so that the first keystroke replaces the starting value.
  edit_->selectAll();
  // An & mnemonic in the prompt moves the focus to the edit.
  label->setBuddy(edit_);
  layout->addWidget(edit_);
  auto* row = new QHBoxLayout;
  row->addStretch(1);
  auto* ok = new QPushButton("OK");
  ok->setDefault(true);
  auto* cancel = new QPushButton("Cancel");
  auto* help = new QPushButton("&Help");
  for (auto* b : {ok, cancel, help}) row->addWidget(b);
  layout->addLayout(row);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // helpContext is captured by value. While HelpHandler is empty the button does nothing.
  connect(help, &QPushButton::clicked, this, [helpContext] {
    if (TvoMessageForm::HelpHandler) TvoMessageForm::HelpHandler(helpContext);
  });
  // Dialog units: a quarter of the average character width across, an eighth of its height down.
  const QFontMetrics fm(font());
  // Runs only when both sizes are given. For example, width 180 with an average char width of 8
  // gives 180*8/4 = 360 px, and height 100 with a line height of 16 gives 100*16/8 = 200 px.
  if (width > 0 && height > 0)
    resize(width * fm.averageCharWidth() / 4, height * fm.height() / 8);
  // With no primary screen, Qt chooses the position. Otherwise adjustSize settles the size before
  // width() and height() are read, so the dialog's middle lands on the middle of the available
  // area.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    move(screen->availableGeometry().center() - QPoint(this->width() / 2, this->height() / 2));
  }
}

std::string TInputQueryForm::Value() const { return edit_->text().toStdString(); }

bool QtInputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width,
                    int height, int helpContext) {
  TInputQueryForm form(caption, prompt, value, width, height, helpContext, QApplication::activeWindow());
  // Cancel, Esc and the close button all return false and leave value as it was.
  if (form.exec() != QDialog::Accepted) return false;
  value = form.Value();
  return true;
}

}  // namespace kelvra
