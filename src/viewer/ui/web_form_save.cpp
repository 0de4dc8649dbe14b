// The viewer's save commands: "&Save as", which the document carries out (SaveAsCommand),
// and the advanced JPEG compression dialog that the save dialog's wizard button and
// "&Compression" open.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>

#include "imaging/jpeg/jpeg_settings.h"
#include "imaging/jpeg/ui/jpeg_dialog.h"
#include "viewer/ui/save_dialog.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

namespace {

// What the Save-as command asks of the window.
class TWindowSaveHost : public ISaveHost {
 public:
  explicit TWindowSaveHost(TWebForm& form) : form_(form) {}

  TSaveDialogAnswer RunSaveDialog(const TSaveDialogRequest& request) override {
    TSaveDialog dialog(request, [this](int index) { return SaveDialogTypeChange(form_.SaveState, index); }, &form_);
    QObject::connect(&dialog, &TSaveDialog::HelpRequested, &form_, [this](int context) { form_.ShowHelp(context); });
    return dialog.Run();
  }
  void OpenCompressionDialog() override { form_.mnuCompressClick(); }
  void AddRecentFolder(const std::string& folder) override {
    if (form_.AddRecentFolder) form_.AddRecentFolder(folder);
  }
  std::string BookmarkEditText() const override { return form_.History()->lineEdit()->text().toStdString(); }
  void PictureSaved(const std::string& path) override { form_.PictureSaved(path); }

 private:
  TWebForm& form_;
};

}  // namespace

void TWebForm::ConnectSaveCommands() {
  connect(Item("mnuSave"), &QAction::triggered, this, [this] { mnuSaveClick(); });
  connect(Item("mnuAdvancedCompression"), &QAction::triggered, this, [this] { mnuCompressClick(); });
}

void TWebForm::mnuSaveClick() {
  if (!document_.PictureShown() || document_.Bitmap().Empty() || document_.ShowingText()) return;
  // A file shown reduced and not edited is written whole, not at the size on screen.
  if (ShownReducedFromFile()) RedecodeFor(0, 0);
  TWindowSaveHost host(*this);
  SaveAsCommand(document_, SaveState, host);
}

bool TWebForm::ScriptSave(const std::string& suffix, bool first, std::filesystem::path& written, std::string& error) {
  TWindowSaveHost host(*this);
  return ScriptSaveCommand(document_, SaveState, host, suffix, first, written, error);
}

void TWebForm::PictureSaved(const std::string& path) {
  const std::string edit = history_->lineEdit()->text().toStdString();
  if (edit.empty() || edit != path) UpdateHistory(false);
  UpdateCaption();
}

void TWebForm::mnuCompressClick() {
  if (!document_.PictureShown() || document_.Bitmap().Empty() || document_.ShowingText()) return;
  std::optional<QPoint> scrollTo;
  if (mouseTool_ == TMouseTool::Select) scrollTo = QPoint(document_.SelectionRect.Left, document_.SelectionRect.Top);
  // The dialog works on its own copy, so the shown picture needs no undo copy around it.
  TJPEGdialog dialog(document_.Bitmap(), InitializeJpegWizard(), ScreenGeometry().width(), scrollTo, this);
  connect(&dialog, &TJPEGdialog::HelpRequested, this, [this](int context) { ShowHelp(context); });
  dialog.exec();
}

}  // namespace kelvra
