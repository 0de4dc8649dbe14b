// The windows' implementation of the application-wide dialogs.
#pragma once

#include <memory>

#include "platform/dialogs.h"

namespace kelvra {

// Only declared here, which is why the constructor and destructor are defined in the source file.
class TStatusForm;

// Adapts IDialogs to Qt widgets, holding the one status window that long operations report
// progress to.
class TQtDialogs : public IDialogs {
 public:
  TQtDialogs();
  ~TQtDialogs() override;

  int ShowMsgBox(const std::string& checkText, const std::string& caption, const std::string& text, int dlgType,
                 uint32_t buttons, int defaultButton, int helpContext) override;
  bool InputQueryEx(const std::string& caption, const std::string& prompt, std::string& value, int width, int height,
                    int helpContext) override;
  void ShowStatusWindow(const std::string& caption) override;
  void LabelText(const std::string& text, const std::string& firstLabel = {},
                 const std::string& secondLabel = {}) override;
  void SetStatusProgress(int bar, int percent) override;
  bool StatusCancel() override;
  void CloseStatusWindow() override;
  int ShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                     std::vector<int>* flags = nullptr, const std::string& current = {}) override;
  bool PickFolder(int mode, const std::string& caption, std::string& folder) override;
  int32_t ShowValueDialog(int mode, int32_t initial, int helpContext) override;
  int32_t ShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                                const TScrollValueSetup& setup) override;
  TResizeResult ShowResizeDialog(const TResizeRequest& request) override;
  TQuadResult ShowQuadDialog(const TQuadRequest& request) override;
  TFilterDlgResult ShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                    const std::string& highLabel, const TFilterDlgParam& param) override;

  // The open status window, or null when none is shown; ownership stays with this object.
  TStatusForm* StatusForm() const { return status_.get(); }

 private:
  // Set by ShowStatusWindow and cleared by CloseStatusWindow, or by this object's destruction.
  std::unique_ptr<TStatusForm> status_;
};

}  // namespace kelvra
