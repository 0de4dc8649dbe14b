/*
 * Builds the Lab Script window: a plain-text memo over a TLabEditor and a menu bar whose actions
 * call the editor and then refresh the window. Text flows both ways: typing sends the memo's whole
 * text to the editor. The editor's TextReplaced and LineAppended callbacks refill or extend the
 * memo with showingText_ set, so those changes are not sent back. Actions carry object names so
 * that Item can find them for UpdateItems, which keeps the title, enabled items and check marks in
 * step with the editor. File choice, help, running and recent folders go through callbacks set
 * from outside.
 */
#include "lab/ui/batch_form.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QUrl>

#include <filesystem>

#include "platform/folders.h"

namespace kelvra {
namespace {

std::string RunFileDialog(QWidget* parent, bool save, const std::string& title, const std::string& folder,
                          const std::string& name) {
  // Example: folder "/s" with name "a.bip" starts at "/s/a.bip"; an empty name starts in the
  // folder itself.
  const QString start = QString::fromStdString(folder + (name.empty() ? "" : "/" + name));
  const QString filter = "BIP (Batch Image Processor) (*.bip)";
  QFileDialog dialog(parent, QString::fromStdString(title), start, filter);
  dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (!save) dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setDefaultSuffix("bip");
  // The program's recent folders are one click away, as in every file dialog of the program.
  QList<QUrl> places = dialog.sidebarUrls();
  places << QUrl::fromLocalFile(QString::fromStdString(RecentFolder().string()));
  dialog.setSidebarUrls(places);
  // Cancel, or an accept with nothing selected, returns "", which every caller treats as doing
  // nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdString();
}

}  // namespace

TBatchForm::TBatchForm(TLabEditor& editor, QWidget* parent) : QMainWindow(parent), editor_(editor) {
  setObjectName("BatchForm");
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo1");
  memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
  setCentralWidget(memo_);

  QMenuBar* bar = menuBar();
  // With no menu given, the action goes straight on the bar. Its object name is what Item later
  // searches for.
  auto add = [this](QMenuBar* b, QMenu* m, const char* name, const char* caption, auto handler) {
    QAction* a = m ? m->addAction(caption) : b->addAction(caption);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  add(bar, nullptr, "mnuNewB", "&New", [this] { mnuNewBClick(); });
  add(bar, nullptr, "mnuOpenB", "&Open", [this] { mnuOpenBClick(); });
  add(bar, nullptr, "mnuSaveB", "&Save", [this] { mnuSaveBClick(); });
  add(bar, nullptr, "mnuCloseB", "&Close", [this] { close(); });
  QMenu* options = bar->addMenu("Op&tions");
  add(bar, options, "chkNoLabBackup", "No &Undo (faster)", [this] { chkNoLabBackupClick(); })->setCheckable(true);
  add(bar, options, "chkLabComments", "Add commands as &JPEG comment", [this] { chkLabCommentsClick(); })
      ->setCheckable(true);
  add(bar, nullptr, "mnuPerformB", "&Perform", [this] { mnuPerformBClick(); });
  add(bar, nullptr, "mnuHelpB", "&Help", [this] {
    if (HelpHandler) HelpHandler(kLabHelpContext);
  });

  ChooseOpen = [this](const std::string& t, const std::string& f, const std::string& n) {
    return RunFileDialog(this, false, t, f, n);
  };
  ChooseSave = [this](const std::string& t, const std::string& f, const std::string& n) {
    return RunFileDialog(this, true, t, f, n);
  };
  connect(memo_, &QPlainTextEdit::textChanged, this, [this] {
    // Skipped while the memo is being filled from the editor, so the editor's own text is not fed
    // back into SetText.
    if (showingText_) return;
    editor_.SetText(memo_->toPlainText().toStdString());
    UpdateItems();
  });
  editor_.TextReplaced = [this] { ShowEditorText(); };
  // Appending goes through the memo as well, guarded the same way, and then refreshes the title
  // and items.
  editor_.LineAppended = [this](const std::string& line) {
    showingText_ = true;
    memo_->appendPlainText(QString::fromStdString(line));
    showingText_ = false;
    UpdateItems();
  };
  ShowEditorText();
}

QAction* TBatchForm::Item(const std::string& name) const { return findChild<QAction*>(QString::fromStdString(name)); }

void TBatchForm::ShowEditorText() {
  showingText_ = true;
  memo_->setPlainText(QString::fromStdString(editor_.Text()));
  memo_->moveCursor(QTextCursor::End);
  showingText_ = false;
  UpdateItems();
}

void TBatchForm::UpdateItems() {
  setWindowTitle(QString::fromStdString(editor_.Caption()));
  // Save and Perform are enabled only while the editor reports its script as changed.
  Item("mnuSaveB")->setEnabled(editor_.Changed());
  Item("mnuPerformB")->setEnabled(editor_.Changed());
  Item("chkNoLabBackup")->setChecked(editor_.NoBackup);
  Item("chkLabComments")->setChecked(editor_.Comments);
}

void TBatchForm::mnuNewBClick() {
  editor_.New();
  UpdateItems();
}

void TBatchForm::mnuOpenBClick() {
  const std::string file = ChooseOpen("Open Lab Commands", LabScriptFolder(editor_), editor_.ScriptName);
  if (file.empty()) return;
  // The folder joins the recent folders only when Open succeeds and a handler is set.
  if (editor_.Open(file) && AddRecentFolder) AddRecentFolder(std::filesystem::path(file).parent_path().string());
  UpdateItems();
}

void TBatchForm::mnuSaveBClick() {
  const std::string file = ChooseSave("Save Lab Commands", LabScriptFolder(editor_), editor_.ScriptName);
  if (file.empty()) return;
  if (editor_.Save(file) && AddRecentFolder) AddRecentFolder(std::filesystem::path(file).parent_path().string());
  UpdateItems();
}

void TBatchForm::chkNoLabBackupClick() {
  editor_.ToggleNoBackup();
  UpdateItems();
}

void TBatchForm::chkLabCommentsClick() {
  editor_.ToggleComments();
  UpdateItems();
}

void TBatchForm::mnuPerformBClick() {
  if (Perform) Perform();
}

void TBatchForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() != QEvent::ActivationChange) return;
  // Gaining activation refocuses the memo and refreshes the items. The callback hears about both
  // gaining and losing activation.
  if (isActiveWindow()) {
    memo_->setFocus();
    UpdateItems();
  }
  if (ActivationChanged) ActivationChanged(isActiveWindow());
}

void TBatchForm::closeEvent(QCloseEvent* event) {
  // Closing only hides: the script and its window live until the program ends.
  event->ignore();
  if (BoundsClosed) BoundsClosed(geometry());
  hide();
}

}  // namespace kelvra
