// The Lab commands of the viewer: the script window and running its script on the
// picture. The running itself is the document's (viewer/lab_document_host.h).
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScreen>

#include "lab/ui/batch_form.h"
#include "platform/dialogs.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

// While a script runs: Esc anywhere, or a click on the picture, asks it to stop.
class TScriptStopFilter : public QObject {
 public:
  // The stop filter keeps a reference to the host and a pointer to the picture widget.
  // PerformScript builds it on the stack and removes it from the application before it goes out of
  // scope, so it never outlives the run.
  TScriptStopFilter(TDocumentLabHost& host, QWidget* picture) : host_(host), picture_(picture) {}
  // The filter is installed on the application, so it sees events for every object. Returning true
  // swallows the stopping Esc or click so it reaches no widget. Every other event passes on with
  // false.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
      host_.RequestStop();
      return true;
    }
    // A mouse press on any other widget, such as the script window, passes through untouched.
    if (event->type() == QEvent::MouseButtonPress && watched == picture_) {
      host_.RequestStop();
      return true;
    }
    return false;
  }

 private:
  TDocumentLabHost& host_;
  QWidget* picture_;
};

}  // namespace

// Must run before PerformScript, which dereferences labHost_. The stored backup and comment
// options are copied into the editor here, and the host is bound to the document.
void TWebForm::ConnectLabCommands() {
  connect(Item("mnuBatchEditor1"), &QAction::triggered, this, [this] { mnuBatchEditor1Click(); });
  connect(Item("mnuPerformBatch1"), &QAction::triggered, this, [this] { mnuPerformBatch1Click(); });
  labEditor_.NoBackup = settings_.NoLabBackup;
  labEditor_.Comments = settings_.LabComments;
  // These open options are only a starting value; PerformScript replaces them through
  // SetOpenOptions before each run.
  labHost_ = std::make_unique<TDocumentLabHost>(document_, OpenOptions());
  labHost_->AskOverwrite = true;
  labHost_->WindowSave = [this](const std::string& suffix, bool first, std::filesystem::path& written,
                                std::string& error) { return ScriptSave(suffix, first, written, error); };
  // The script runs on the UI thread, so this pump is the only way the stop filter's Esc or click
  // gets delivered during a run.
  labHost_->OnProcessMessages = [] { QCoreApplication::processEvents(); };
  labHost_->OnRepaint = [this] {
    sky95_->update();
    UpdateCaption();
  };
  // With fewer than two bookmarks the step fails with an error text. Otherwise a positive
  // direction goes to the next image and zero or a negative one goes to the previous.
  labHost_->OnStepBookmark = [this](int direction, std::string& error) {
    if (Bookmarks.Count() < 2) {
      error = "there is no further bookmark";
      return false;
    }
    direction > 0 ? btnNextImageClick() : btnPrevImageClick();
    return true;
  };
}

// The script window is built once; later calls only re-activate, show and focus it.
void TWebForm::mnuBatchEditor1Click() {
  if (batchForm_ == nullptr) {
    batchForm_ = new TBatchForm(labEditor_, this);
    batchForm_->setWindowFlag(Qt::Window);
    const QRect screen = AvailableGeometry();
    // The third argument is the distance from the screen's left edge to just past the viewer's
    // right edge: a frame ending at x=799 on a screen at x=0 gives 800. The returned bounds are
    // relative to the screen, hence the offset below.
    const TWindowBounds b =
        LabEditorBounds(settings_.LabBounds, screen.width(), screen.height(), frameGeometry().right() + 1 - screen.x());
    batchForm_->setGeometry(screen.x() + b.Left, screen.y() + b.Top, b.Right - b.Left, b.Bottom - b.Top);
    batchForm_->Perform = [this] { PerformScript(); };
    batchForm_->HelpHandler = [this](int context) { ShowHelp(context); };
    batchForm_->AddRecentFolder = [this](const std::string& folder) {
      if (AddRecentFolder) AddRecentFolder(folder);
    };
    // Qt's right() and bottom() are inclusive, so one is added: a window at left 10 and 300 wide
    // has right()=309 and is stored with Right 310.
    batchForm_->BoundsClosed = [this](const QRect& r) {
      settings_.LabBounds = {r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    };
    // While the script window is active, the File and View menus and the viewer's shortcuts are
    // off. They come back when it loses activation.
    batchForm_->ActivationChanged = [this](bool active) {
      Menu("mnuFile")->setEnabled(!active);
      Menu("mnuView")->setEnabled(!active);
      active ? ShortCuts_Disable() : ShortCuts_Enable();
    };
    // Either option copies both editor flags into the settings, so the settings match the editor
    // whichever one changed.
    for (const char* option : {"chkNoLabBackup", "chkLabComments"})
      connect(batchForm_->Item(option), &QAction::triggered, this, [this] {
        settings_.NoLabBackup = labEditor_.NoBackup;
        settings_.LabComments = labEditor_.Comments;
      });
  }
  ActivateLabEditor(document_, labEditor_);
  batchForm_->show();
  batchForm_->raise();
  batchForm_->activateWindow();
  batchForm_->Memo1()->setFocus();
}

// An empty script does nothing. show() makes the viewer visible for the run.
void TWebForm::PerformScript() {
  if (labEditor_.Lines().empty()) return;
  show();
  // Files a script opens come at full size, as kelvra-cli opens them, so a script gives
  // the same pixels in both.
  TOpenOptions open = OpenOptions();
  open.ScaleJpeg = false;
  labHost_->SetOpenOptions(std::move(open));
  TScriptStopFilter stop(*labHost_, sky95_);
  qApp->installEventFilter(&stop);
  // Blocks until the script ends or is stopped; no report means neither the end callback nor an
  // error box follows.
  const std::optional<TLabRunReport> report = PerformLabScript(document_, labEditor_, *labHost_);
  qApp->removeEventFilter(&stop);
  UpdateCaption();
  sky95_->update();
  if (report && LabRunEnded) LabRunEnded();
  if (report && report->End == TLabEnd::Failed)
    ShowMsgBox("", "", "Line " + std::to_string(report->Line) + ": " + report->Error, mtError, mbOK, kAutomaticDefault,
               kLabHelpContext);
}

// Runs only while the script window is active. The answer depends on the view gamma and whether
// the aspect mode differs from 1:1.
void TWebForm::mnuPerformBatch1Click() {
  if (!labEditor_.Active()) return;
  switch (AskAboutViewSettings(settings_.ViewGamma, AspectMode != amOneToOne, scriptViewYesToAll_)) {
    case TScriptViewAnswer::Cancel: return;
    case TScriptViewAnswer::Go: break;
    // The auto view options are reset, and a picture from a file is reopened without them. A
    // picture without a file gets a warning, yet the break still leads on to running the script.
    case TScriptViewAnswer::DisableFirst:
      ResetAutoViewOptions();
      if (document_.Source().IsFile())
        BtnOpenEx(document_.CurrentFile());
      else
        ShowMsgBox("", "", "Image is not linked to a filename. Setting cancelled.", mtWarning, mbOK, kAutomaticDefault,
                   0);
      break;
  }
  // The busy status is shown for the whole run, and "Ready." follows whatever the outcome.
  document_.StatusBusy("");
  PerformScript();
  document_.SetStatus("Ready.");
}

}  // namespace kelvra
