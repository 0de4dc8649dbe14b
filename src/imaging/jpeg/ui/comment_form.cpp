/*
 * The Qt side of the "JPEG Text" window: a main window holding a plain text box and a label, with
 * a menu bar whose actions call TJpegTextCommands. It also supplies the Qt versions of the file
 * dialog, the short date and the busy cursor that the commands call back through. Each handler
 * runs one command and passes how it ended to CommandEnded, which resets the caption and, after
 * bad markers, clears and closes the window. Closing never destroys the window: it reports the
 * bounds through BoundsClosed and hides.
 */
#include "imaging/jpeg/ui/comment_form.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <chrono>
#include <filesystem>

#include "platform/text_decode.h"

namespace kelvra {
namespace {

QString Shown(std::string text) {
  // The window's texts are lines; the file's CR LF and the label's "\n\r" end them.
  QString q = QString::fromStdString(DecodeOutsideText(text));
  // Only CR is removed, so "\r\n" from the file and "\n\r" from the label each become a single
  // line break.
  q.remove('\r');
  return q;
}

}  // namespace

TCommentForm::TCommentForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("CommentForm");
  setWindowTitle("JPEG Text");
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(0, 0, 0, 0);
  memo_ = new QPlainTextEdit(central);
  memo_->setObjectName("Memo1");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  label_ = new QLabel(central);
  label_->setObjectName("LabelData");
  label_->setWordWrap(true);
  label_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  layout->addWidget(memo_, 1);
  layout->addWidget(label_);
  setCentralWidget(central);

  QMenuBar* bar = menuBar();
  // Items with no menu go straight onto the menu bar. The object name lets Item find each action
  // later.
  auto add = [this, bar](QMenu* menu, const char* name, const char* caption, auto handler) {
    QAction* a = menu ? menu->addAction(caption) : bar->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  add(nullptr, "mnuRead", "&Read", [this] { ShowJpegText(); });
  add(nullptr, "mnuAddText", "&Add text", [this] { mnuAddTextClick(); });
  QMenu* strip = bar->addMenu("&Strip");
  strip->setObjectName("mnuStrip");
  add(strip, "mnuStripAll", "&All extra info", [this] { mnuStripClick(TStripMode::AllExtraInfo); });
  add(strip, "mnuStripComments", "&Comments only", [this] { mnuStripClick(TStripMode::CommentsOnly); });
  add(nullptr, "mnuCloseC", "&Close", [this] { close(); });
  add(nullptr, "mnuHelpC", "&Help", [this] {
    if (HelpHandler) HelpHandler(kJpegTextHelpContext);
  });

  // The file dialog until the owner lends its own.
  commands_.ChooseFile = [this](TJpegTextCommand command) {
    QFileDialog dialog(this, ChooseJpegFileTitle(command), {}, kJpegFileFilter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(kJpegFileDefaultExt);
    // Cancelling, or accepting with nothing selected, returns "", which the commands treat as
    // cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::string();
    return dialog.selectedFiles().front().toStdString();
  };
  commands_.ShortDate = [](std::filesystem::file_time_type time) {
    // A file_clock time has to be converted to the system clock first. Its milliseconds since the
    // epoch then give a local QDateTime, formatted in the locale's short form.
    const auto system = std::chrono::file_clock::to_sys(time);
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(system.time_since_epoch()).count();
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(ms), QLocale::ShortFormat).toStdString();
  };
  commands_.Busy = [](bool busy) {
    // Override cursors stack, so each true must be matched by one false before the normal cursor
    // returns.
    busy ? QApplication::setOverrideCursor(Qt::WaitCursor) : QApplication::restoreOverrideCursor();
  };
}

QAction* TCommentForm::Item(const std::string& name) const {
  // Looks up the action by the object name set in the constructor, and gives null for an unknown
  // name.
  return findChild<QAction*>(QString::fromStdString(name));
}

void TCommentForm::CommandEnded(TJpegTextEnd end) {
  // The title follows commands_.Caption after every command, whatever way it ended.
  setWindowTitle(QString::fromStdString(commands_.Caption));
  if (end == TJpegTextEnd::BadMarkers) {
    memo_->clear();
    close();
  }
}

void TCommentForm::ShowJpegText(const std::string& file, const std::string& view) {
  const TJpegTextEnd end = commands_.Show(file, view);
  // Cancelled leaves everything as it was, caption included. Failed skips the update of the memo
  // and label but still resets the caption.
  if (end == TJpegTextEnd::Cancelled) return;
  if (end == TJpegTextEnd::Done) {
    memo_->setPlainText(Shown(commands_.Text.MemoText()));
    // The label is trimmed so that its trailing line end leaves no blank line under the text.
    label_->setText(Shown(commands_.Label).trimmed());
    show();
    raise();
    activateWindow();
    memo_->setFocus();
  }
  CommandEnded(end);
}

void TCommentForm::mnuAddTextClick() { CommandEnded(commands_.AddText(memo_->toPlainText().toStdString())); }

void TCommentForm::mnuStripClick(TStripMode mode) { CommandEnded(commands_.Strip(mode)); }

void TCommentForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Focus goes back to the memo whenever the window becomes active, before the owner is told.
  if (isActiveWindow()) memo_->setFocus();
  if (ActivationChanged) ActivationChanged(isActiveWindow());
}

void TCommentForm::closeEvent(QCloseEvent* event) {
  // Bounds are reported only while the window is visible. So a close after a bad file that was
  // never shown reports nothing.
  if (BoundsClosed && isVisible()) BoundsClosed(geometry());
  // Closing only hides: the window and its text live until the program ends.
  event->ignore();
  hide();
}

void TCommentForm::keyPressEvent(QKeyEvent* event) {
  // Escape goes through close(), so it hides the window and reports the bounds just as the Close
  // item does.
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

}  // namespace kelvra
