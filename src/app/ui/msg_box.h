// TvoMessageForm: the message dialog of the whole program.
#pragma once

#include <QDialog>
#include <QPoint>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

class QCheckBox;
class QPushButton;

namespace kelvra {

class TvoMessageForm : public QDialog {
  Q_OBJECT
 public:
  TvoMessageForm(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext, QWidget* parent = nullptr);

  // The modal result with the check-box bit or-ed in; valid after the dialog closed.
  int Result() const;
  QPushButton* Button(int index) const;
  QCheckBox* CheckBox() const { return check_; }

  // Shows the help of a context; the dialog stays open. Set by the application.
  static std::function<void(int)> HelpHandler;

 protected:
  void reject() override;  // Esc and the close button: the Cancel role
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  std::map<int, QPushButton*> buttons_;
  QCheckBox* check_ = nullptr;
  int result_ = 0;
  uint32_t buttonSet_ = 0;
  int helpContext_ = 0;

  // Where the last message box was closed, for the rest of the run.
  static std::optional<QPoint> lastPos_;
};

int QtShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext);

}  // namespace kelvra
