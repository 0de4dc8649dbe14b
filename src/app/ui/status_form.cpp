/*
 * Runs a modeless, always-on-top progress window with one elided status line and two labelled
 * percentage bars. The caller updates it through LabelText and SetProgress and polls Cancelled.
 * The Cancel button and Esc set that flag and show a busy cursor instead of closing the window. A
 * static position, stored by the destructor, places the next window, and the first one is centred
 * on the primary screen.
 */
#include "app/ui/status_form.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace kelvra {

std::optional<QPoint> TStatusForm::lastPos_;

TStatusForm::TStatusForm(const std::string& caption, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
  setObjectName("TStatusForm");
  setWindowTitle(QString::fromStdString(caption));
  setModal(false);
  auto* grid = new QGridLayout(this);
  line_ = new QLabel;
  line_->setObjectName("StatusLine");
  line_->setMinimumWidth(360);
  grid->addWidget(line_, 0, 0, 1, 2);
  const char* names[2] = {"Thumbs:", "Folders:"};
  for (int i = 0; i < 2; ++i) {
    labels_[i] = new QLabel(names[i]);
    bars_[i] = new QProgressBar;
    bars_[i]->setRange(0, 100);
    bars_[i]->setValue(0);
    grid->addWidget(labels_[i], i + 1, 0);
    grid->addWidget(bars_[i], i + 1, 1);
  }
  auto* cancel = new QPushButton("&Cancel");
  cancel->setObjectName("Cancel");
  grid->addWidget(cancel, 3, 1, Qt::AlignRight);
  connect(cancel, &QPushButton::clicked, this, &TStatusForm::RequestCancel);
  status_ = "One moment ...";
  ShowStatusLine();
  adjustSize();
  if (lastPos_) {
    move(*lastPos_);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
}

TStatusForm::~TStatusForm() {
  // The override cursor is restored only when RequestCancel pushed one, so pushes and pops stay
  // paired.
  lastPos_ = pos();
  if (cancelled_) QApplication::restoreOverrideCursor();
}

void TStatusForm::LabelText(const std::string& text, const std::string& firstLabel,
                            const std::string& secondLabel) {
  status_ = QString::fromStdString(text);
  if (!firstLabel.empty()) labels_[0]->setText(QString::fromStdString(firstLabel));
  if (!secondLabel.empty()) labels_[1]->setText(QString::fromStdString(secondLabel));
  ShowStatusLine();
  // repaint draws the new text at once, even while the caller's long loop keeps the event queue
  // from running.
  line_->repaint();
}

void TStatusForm::SetProgress(int bar, int percent) {
  // Only bars 0 and 1 exist, and other indices are ignored. The percent is clamped, so 130 shows
  // as 100.
  if (bar < 0 || bar > 1) return;
  bars_[bar]->setValue(std::clamp(percent, 0, 100));
}

void TStatusForm::reject() { RequestCancel(); }

void TStatusForm::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  ShowStatusLine();
}

void TStatusForm::RequestCancel() {
  // A repeated cancel returns early, so the override cursor is pushed only once.
  if (cancelled_) return;
  cancelled_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
}

// Eliding uses the label's current width, which is why resizeEvent calls this again.
void TStatusForm::ShowStatusLine() {
  // One line; a long path is shortened in the middle.
  line_->setText(line_->fontMetrics().elidedText(status_, Qt::ElideMiddle, line_->width()));
}

}  // namespace kelvra
