// InputQueryEx: the one-line input dialog.
#pragma once

#include <QDialog>
#include <string>

class QLineEdit;

namespace kelvra {

// The prompt label, the line edit holding the value, and OK/Cancel/Help buttons.
class TInputQueryForm : public QDialog {
  Q_OBJECT
 public:
  TInputQueryForm(const std::string& caption, const std::string& prompt, const std::string& value, int width,
                  int height, int helpContext, QWidget* parent = nullptr);
  QLineEdit* Edit() const { return edit_; }
  std::string Value() const;

 private:
  QLineEdit* edit_;
};

// Writes the edited text into value and returns true only on OK. Otherwise value is untouched.
bool QtInputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width,
                    int height, int helpContext);

}  // namespace kelvra
