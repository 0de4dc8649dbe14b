/*
 * Implements the application-wide dialogs with Qt. Most calls forward straight to a free Qt dialog
 * function, passing the application's active window as parent and, for several of them,
 * TvoMessageForm's help handler. The status window is the only state kept. ShowStatusWindow
 * creates it, CloseStatusWindow destroys it, and LabelText, SetStatusProgress and StatusCancel act
 * on it only while it exists; before it is shown or after it is closed they do nothing or report
 * no cancel.
 */
#include "app/ui/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>

#include "app/ui/filter_dlg.h"
#include "app/ui/input_query.h"
#include "app/ui/list_dlg.h"
#include "app/ui/msg_box.h"
#include "app/ui/resize_form.h"
#include "app/ui/scroll_value_dlg.h"
#include "app/ui/status_form.h"
#include "app/ui/value_dlg.h"
#include "viewer/ui/quad_dlg.h"

namespace kelvra {

// Defaulted here rather than in the header because the unique_ptr member needs TStatusForm
// complete to be destroyed, and only this file includes its definition.
TQtDialogs::TQtDialogs() = default;
TQtDialogs::~TQtDialogs() = default;

int TQtDialogs::ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text,
                           int dlgType, uint32_t buttons, int defaultButton, int helpContext) {
  return QtShowMsgBox(checkText, caption, text, dlgType, buttons, defaultButton, helpContext);
}

bool TQtDialogs::InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width,
                              int height, int helpContext) {
  return QtInputQueryEx(caption, prompt, value, width, height, helpContext);
}

void TQtDialogs::ShowStatusWindow(const std::string& caption) {
  // A second call replaces the open status window, destroying the old one. The active window
  // becomes its parent.
  status_ = std::make_unique<TStatusForm>(caption, QApplication::activeWindow());
  status_->show();
  // Lets the window paint before the caller's work keeps the event loop busy.
  QApplication::processEvents();
}

void TQtDialogs::LabelText(const std::string& text, const std::string& firstLabel, const std::string& secondLabel) {
  if (status_) status_->LabelText(text, firstLabel, secondLabel);
}

void TQtDialogs::SetStatusProgress(int bar, int percent) {
  if (status_) status_->SetProgress(bar, percent);
}

bool TQtDialogs::StatusCancel() {
  // Long loops run on the UI thread: let the Cancel button be clicked.
  QApplication::processEvents();
  // With no status window open this is always false, so loops polling it never stop early.
  return status_ && status_->Cancelled();
}

void TQtDialogs::CloseStatusWindow() { status_.reset(); }

int TQtDialogs::ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                               std::vector<int>* flags, const std::string& current) {
  return QtShowListDialog(mode, helpContext, caption, list, flags, current, TvoMessageForm::HelpHandler,
                          QApplication::activeWindow());
}

// The mode is ignored. The dialog starts in the given folder. An empty choice means the user
// cancelled; the folder is then left unchanged and false is returned.
bool TQtDialogs::PickFolder(int, const std::string& caption, std::string& folder) {
  const QString chosen = QFileDialog::getExistingDirectory(QApplication::activeWindow(),
                                                           QString::fromStdString(caption),
                                                           QString::fromStdString(folder));
  if (chosen.isEmpty()) return false;
  folder = chosen.toStdString();
  return true;
}

int32_t TQtDialogs::ShowValueDialog(int mode, int32_t initial, int helpContext) {
  // A cancel is reported through the returned value itself, as whatever the value dialog's cancel
  // result is for that mode.
  return QtShowValueDialog(mode, initial, helpContext, TvoMessageForm::HelpHandler, QApplication::activeWindow());
}

int32_t TQtDialogs::ShowScrollValueDialog(const std::string& title, const std::string& lowLabel,
                                          const std::string& highLabel, const TScrollValueSetup& setup) {
  return QtShowScrollValueDialog(title, lowLabel, highLabel, setup, QApplication::activeWindow());
}

TResizeResult TQtDialogs::ShowResizeDialog(const TResizeRequest& request) {
  return QtShowResizeDialog(request, TvoMessageForm::HelpHandler, QApplication::activeWindow());
}

TQuadResult TQtDialogs::ShowQuadDialog(const TQuadRequest& request) {
  return QtShowQuadDialog(request, QApplication::activeWindow());
}

TFilterDlgResult TQtDialogs::ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                              const std::string& highLabel, const TFilterDlgParam& param) {
  return QtShowFilterDialog(caption, lowLabel, highLabel, param, QApplication::activeWindow());
}

}  // namespace kelvra
