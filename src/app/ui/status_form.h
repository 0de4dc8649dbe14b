// TStatusForm: the status window of long operations, with two progress bars
// and the Cancel flag the caller polls.
#pragma once

#include <QDialog>
#include <QPoint>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;

namespace kelvra {

class TStatusForm : public QDialog {
  Q_OBJECT
 public:
  explicit TStatusForm(const std::string& caption, QWidget* parent = nullptr);
  ~TStatusForm() override;

  void LabelText(const std::string& text, const std::string& firstLabel, const std::string& secondLabel);
  void SetProgress(int bar, int percent);
  bool Cancelled() const { return cancelled_; }
  QString StatusLine() const { return status_; }

 protected:
  void reject() override;  // Esc: cancel, do not close
  void resizeEvent(QResizeEvent* e) override;

 private:
  void RequestCancel();
  void ShowStatusLine();

  QLabel* line_;
  QLabel* labels_[2];
  QProgressBar* bars_[2];
  QString status_;
  bool cancelled_ = false;
  static std::optional<QPoint> lastPos_;
};

}  // namespace kelvra
