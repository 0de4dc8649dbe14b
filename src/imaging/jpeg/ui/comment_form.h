// TCommentForm: the "JPEG Text" window. Memo1 shows a JPEG file's EXIF fields and
// comments and holds the text "&Add text" writes; LabelData tells the file's size, date
// and view. Every command is TJpegTextCommands'; the window shows what it leaves.
#pragma once

#include <QMainWindow>

#include <functional>
#include <string>

#include "imaging/jpeg/jpeg_text_commands.h"

class QAction;
class QLabel;
class QPlainTextEdit;

namespace kelvra {

class TCommentForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit TCommentForm(QWidget* parent = nullptr);

  TJpegTextCommands& Commands() { return commands_; }
  QPlainTextEdit* Memo1() const { return memo_; }
  QLabel* LabelData() const { return label_; }
  QAction* Item(const std::string& name) const;

  // ShowJpegText: the file's texts (or a chosen file's when file is empty) in the
  // window, which is shown; a bad file closes it again.
  void ShowJpegText(const std::string& file = {}, const std::string& view = {});
  void mnuAddTextClick();
  void mnuStripClick(TStripMode mode);

  // Set by the owner.
  std::function<void(int context)> HelpHandler;
  // Told when the window gains or loses activation (the viewer's menus follow it).
  std::function<void(bool active)> ActivationChanged;
  // Told when the window closes (it is only hidden): its bounds to keep.
  std::function<void(const QRect& bounds)> BoundsClosed;

 protected:
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // What a command left: memo, label and caption, or the window closed after a bad file.
  void CommandEnded(TJpegTextEnd end);

  TJpegTextCommands commands_;
  QPlainTextEdit* memo_ = nullptr;
  QLabel* label_ = nullptr;
};

}  // namespace kelvra
