// TBatchForm: the "Lab Script" window. It shows the script of a TLabEditor in its memo
// and hands every command to it; running the script is the viewer's business.
#pragma once

#include <QMainWindow>

#include <functional>
#include <string>

#include "lab/lab_editor.h"

class QAction;
class QPlainTextEdit;

namespace kelvra {

class TBatchForm : public QMainWindow {
  Q_OBJECT
 public:
  // editor must outlive the window.
  explicit TBatchForm(TLabEditor& editor, QWidget* parent = nullptr);

  QPlainTextEdit* Memo1() const { return memo_; }
  QAction* Item(const std::string& name) const;

  void mnuNewBClick();
  void mnuOpenBClick();
  void mnuSaveBClick();
  void chkNoLabBackupClick();
  void chkLabCommentsClick();
  void mnuPerformBClick();

  // Set by the viewer.
  std::function<void()> Perform;
  std::function<void(int context)> HelpHandler;
  // Told when the window gains or loses activation (the viewer's menus follow it).
  std::function<void(bool active)> ActivationChanged;
  // The file dialogs: title, starting folder and name; "" when cancelled. Tests replace them.
  std::function<std::string(const std::string& title, const std::string& folder, const std::string& name)> ChooseOpen;
  std::function<std::string(const std::string& title, const std::string& folder, const std::string& name)> ChooseSave;
  // A script file opened or saved: its folder joins the program's recent folders.
  std::function<void(const std::string& folder)> AddRecentFolder;
  // Told when the window closes (hidden, never destroyed): its bounds to keep.
  std::function<void(const QRect& bounds)> BoundsClosed;

  // The memo shows the editor's text again (after New, Open or a first showing).
  void ShowEditorText();

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void UpdateItems();

  TLabEditor& editor_;
  QPlainTextEdit* memo_ = nullptr;
  bool showingText_ = false;  // the memo is being filled from the editor, not typed
};

}  // namespace kelvra
