// TListDlg: the list dialog with which commands confirm or choose entries of a list.
// The rules live in TListDialogModel; this window shows them.
#pragma once

#include <QDialog>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "viewer/list_dialog.h"

class QLabel;
class QListView;
class QPushButton;
class QStatusBar;

namespace kelvra {

class TListChoices;

class TListDlg : public QDialog {
  Q_OBJECT
 public:
  // help shows a help context; the dialog stays open.
  TListDlg(int mode, int helpContext, const std::string& caption, const std::vector<std::string>& list,
           const std::vector<int>* flags, const std::string& current, std::function<void(int)> help = {},
           QWidget* parent = nullptr, TListProbes probes = SystemListProbes());
  ~TListDlg() override;

  // After the dialog closed: what OK gives, with the caller's list and flags changed as the
  // mode says; -1 and nothing changed when it was cancelled.
  int ApplyResult(std::vector<std::string>& list, std::vector<int>* flags) const;

  const TListDialogModel& Model() const { return model_; }
  QListView* VChoices() const { return view_; }
  QLabel* Label() const { return label_; }
  QLabel* StatusText() const { return statusText_; }
  QPushButton* ClearButton() const { return clear_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return helpButton_; }

  // Where the last list dialog of this run was closed (client area, screen coordinates).
  static std::optional<QRect> RememberedBounds() { return lastBounds_; }
  static void ForgetBounds() { lastBounds_.reset(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void done(int r) override;

 private:
  void PlaceWindow();
  void Refresh();           // the model's list, selection, texts and buttons into the widgets
  void TakeViewSelection();  // the user's selection into the model

  TListDialogModel model_;
  int helpContext_;
  std::function<void(int)> help_;
  TListChoices* choices_ = nullptr;
  QListView* view_ = nullptr;
  QLabel* label_ = nullptr;
  QLabel* statusText_ = nullptr;
  QStatusBar* statusBar_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  bool activated_ = false;
  bool syncing_ = false;
  bool accepted_ = false;

  static std::optional<QRect> lastBounds_;
};

// Shows the dialog modally over parent and applies its result.
int QtShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                     std::vector<int>* flags, const std::string& current, std::function<void(int)> help,
                     QWidget* parent);

}  // namespace kelvra
