// TApplicationShell: the options dialog, whose applying reaches both windows.
#include <QAction>
#include <QMenu>

#include "app/help/help_form.h"
#include "app/ui/application.h"
#include "app/ui/options_form.h"
#include "explorer/ui/file_form.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

// The open windows as applying the options sees them.
class TShellOptionsHost : public IOptionsHost {
 public:
  // The host keeps references to both windows; it lives only on ShowOptions' stack, for the length
  // of one dialog.
  TShellOptionsHost(TWebForm& viewer, TFileForm& explorer) : viewer_(viewer), explorer_(explorer) {}

  // Each bar maps to the viewer action that toggles it.
  void ToggleViewerBar(TViewerBar bar) override {
    switch (bar) {
      case TViewerBar::MenuBar: viewer_.ToggleBarItem("mnuMenuBar"); break;
      case TViewerBar::ToolBar: viewer_.ToggleBarItem("mnuToolBar"); break;
      case TViewerBar::StatusBar: viewer_.ToggleBarItem("mnuStatusBar"); break;
      case TViewerBar::ImagingBar: viewer_.ToggleBarItem("mnuImagingBar"); break;
      case TViewerBar::PathBox: viewer_.ToggleBarItem("mnuPathBox"); break;
      case TViewerBar::ScreenBar: viewer_.ToggleBarItem("mnuScreenBar"); break;
    }
  }
  void LayoutViewer() override { viewer_.ChangeView(); }
  // The colour argument is ignored, since the viewer applies its background itself. A blank
  // picture is drawn again when no picture is shown.
  void SetViewerBackground(uint32_t) override {
    viewer_.ApplyBackground();
    if (!viewer_.Document().PictureShown()) viewer_.ShowBlankPicture();
  }
  int CurrentPageCount() const override { return viewer_.Document().PageCount(); }
  std::string CurrentExtension() const override { return viewer_.Document().CurrentExt(); }
  void ReopenCurrentFile() override { viewer_.mnuReloadClick(); }
  bool MediaPlaying() const override { return viewer_.MediaPlaying(); }
  // No media player exists yet: the settings are stored for it.
  void SetPlayerBars(bool, bool, bool) override {}
  void SetPlayerVolume(int) override {}
  void ApplyExplorerControls() override { explorer_.ApplyControls(); }
  void RefreshExplorer() override {
    // The call is forwarded to the callback set in ConnectExplorer, and skipped while it is unset.
    if (viewer_.RefreshExplorer) viewer_.RefreshExplorer();
  }

 private:
  TWebForm& viewer_;
  TFileForm& explorer_;
};

}  // namespace

void TApplicationShell::ConnectOptions() {
  webForm_->ShowOptions = [this] {
    // The starting page depends on whether media is playing, whether the viewer is full screen,
    // and the record's MaxFullScreenMenu.
    ShowOptions(ViewerOptionsPage(webForm_->MediaPlaying(), webForm_->InFullScreen(), viewer_.MaxFullScreenMenu),
                webForm_.get());
  };
}

int TApplicationShell::ShowOptions(int page, QWidget* parent) {
  // The dialog starts from the explorer's switches as they are now.
  fileForm_->StoreSettings(explorer_);
  QAction* tools = fileForm_->Menu("mnuTools")->menuAction();
  const bool toolsWereEnabled = tools->isEnabled();
  // The explorer's Tools menu is disabled while the dialog runs and then returned to its earlier
  // state rather than simply enabled.
  tools->setEnabled(false);
  TShellOptionsHost host(*webForm_, *fileForm_);
  const int result = ShowOptionsDialog(page, webForm_->InFullScreen(), {viewer_, explorer_, saveProfile_}, host,
                                       [](int context) { ShowHelpContext(context); }, parent);
  tools->setEnabled(toolsWereEnabled);
  // The dialog may have changed the records, so the thumbnail settings and the close prompt are
  // read from them again.
  fileForm_->SetThumbSettings(cachePath_, viewer_.CoreThreads);
  closeState_.PromptOnClose = viewer_.HideOnClose;
  return result;
}

}  // namespace kelvra
