/*
 * Reads the viewer and explorer settings records at construction, then Start measures the primary
 * screen, builds the viewer and explorer windows, connects their callbacks to shell methods and
 * shows the viewer. The first activation is posted to the event queue; it opens the command-line
 * files, and on a first run it tiles both windows and shows the welcome. Whether both records were
 * read (haveViewer_ and haveExplorer_) decides throughout whether this counts as a first run.
 * Closing goes through FormCloseQuery, which asks the close questions and then calls FormClose;
 * closed_ makes FormClose run once, whether from the close or from the destructor.
 * TKelvraApplication hands any exception that escapes event dispatch to OnException.
 */
#include "app/ui/application.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QScreen>
#include <QTimer>
#include <filesystem>
#include <system_error>

#include "app/app_exception.h"
#include "app/help/help_form.h"
#include "app/shell/memory_report.h"
#include "app/shell/recent_folders.h"
#include "app/ui/msg_box.h"
#include "explorer/thumb_cache.h"
#include "explorer/ui/file_form.h"
#include "imaging/jpeg/jpeg_image.h"
#include "imaging/jpeg/jpeg_settings.h"
#include "platform/app_info.h"
#include "platform/dialogs.h"
#include "platform/operation_context.h"
#include "platform/folders.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// The icon theme's picture when installed; otherwise the sizes beside the resources
// (share/icons of the prefix, or data/icons of the source tree).
QIcon ProgramIcon() {
  // The theme is tried first; the PNG files are searched only when it yields no icon.
  QIcon icon = QIcon::fromTheme(kAppId);
  if (!icon.isNull()) return icon;
  const fs::path res = ResourceFolder();
  // Every size found under a root is added, so Qt can pick the nearest one; the first root that
  // yields any file wins. The error_code keeps a missing folder from throwing.
  for (const fs::path& root : {res / ".." / "icons" / "hicolor", res / "data" / "icons" / "hicolor"}) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
      const std::string side = std::to_string(size);
      const fs::path png = root / (side + "x" + side) / "apps" / (std::string(kAppId) + ".png");
      std::error_code ec;
      if (fs::is_regular_file(png, ec)) icon.addFile(QString::fromStdString(png.string()));
    }
    if (!icon.isNull()) break;
  }
  return icon;
}

}  // namespace

void SetDesktopNames() {
  // The window class's second part is the application name; message boxes carry
  // the application title as their caption instead.
  QCoreApplication::setApplicationName(kDesktopName);
  QGuiApplication::setDesktopFileName(kAppId);
  QGuiApplication::setWindowIcon(ProgramIcon());
}

TKelvraApplication::TKelvraApplication(int& argc, char** argv) : QApplication(argc, argv) { SetDesktopNames(); }

// An exception escaping a handler is caught here, so it never leaves the event loop; the event
// then counts as unhandled (false). With no OnException set, the exception is dropped silently.
bool TKelvraApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    if (OnException) OnException(e);
  } catch (...) {
    if (OnException) OnException(std::runtime_error("Unknown exception"));
  }
  return false;
}

TApplicationShell::TApplicationShell(std::vector<std::string> params) {
  // The probe reads only the JPEG header; any std::exception from it turns into false rather than
  // ending the parse.
  cmd_ = ParseCommandLine(params, [](const std::string& file) {
    try {
      ReadJpegHeaderFile(file);
      return true;
    } catch (const std::exception&) {
      return false;
    }
  });
  ReadSettings();
}

TApplicationShell::~TApplicationShell() {
  if (!closed_) FormClose();
}

void TApplicationShell::ReadSettings() {
  TSettingsStore& store = Settings();
  // The explorer record is read first because the explore folder is read only when that record
  // deserialized.
  if (auto bytes = store.ReadBinary(kRegistryKey, regvalue::kEControls8900)) {
    if (auto rec = TEControls8900::Deserialize(*bytes)) {
      explorer_ = *rec;
      haveExplorer_ = true;
    }
  }
  if (haveExplorer_) exploreDir_ = store.ReadString(kRegistryKey, regvalue::kExploreDir).value_or("");
  if (auto bytes = store.ReadBinary(kRegistryKey, regvalue::kVControls8900)) {
    if (auto rec = TVControls8900::Deserialize(*bytes)) {
      viewer_ = *rec;
      haveViewer_ = true;
    }
  }
  // Either record missing: the viewer runs on first-run defaults.
  if (!(haveViewer_ && haveExplorer_)) viewer_ = TVControls8900{};
  // Only a missing viewer record sets the program folder, and that overrides any value read at
  // 151.
  if (!haveViewer_) exploreDir_ = ProgramFolder().string();
  if (haveViewer_ && haveExplorer_) {
    openDir_ = store.ReadString(kRegistryKey, regvalue::kOpenDir).value_or("");
    saveDir_ = store.ReadString(kRegistryKey, regvalue::kSaveDir).value_or("");
    cachePath_ = store.ReadString(kRegistryKey, regvalue::kCachePath).value_or("");
  }
  // The close prompt follows the viewer record's HideOnClose; ShowOptions re-reads it after the
  // dialog.
  closeState_.PromptOnClose = viewer_.HideOnClose;
}

bool TApplicationShell::Start() {
  // These values are kept so DisplayChanged can compare against them. With no screen they stay 0,
  // and the depth check below lets the run go on.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    screenWidth_ = screen->geometry().width();
    screenHeight_ = screen->geometry().height();
    screenDepth_ = screen->depth();
  }
  if (screenDepth_ > 0 && screenDepth_ < 15) {
    ShowMsgBox("", "16-bit color mode (or better) required",
               "1) Right-click on your desktop and select Properties.\n2) Click Settings tab to change Color Quality "
               "(or Colors).\n3) Choose \"16-bit\" (or better) mode.",
               mtInformation, mbOK, kAutomaticDefault, 0);
    // Setting closed_ stops the destructor's FormClose, so settings are neither written nor files
    // deleted.
    closed_ = true;  // nothing was shown: nothing to write back
    return false;
  }
  // The same help handler goes to the message forms, the viewer and the explorer.
  auto help = [](int context) { ShowHelpContext(context); };
  TvoMessageForm::HelpHandler = help;
  webForm_ = std::make_unique<TWebForm>(viewer_);
  webForm_->ApplySettings();
  webForm_->SaveState.SaveFolder = saveDir_;
  // Saved bounds apply only when both records were read; a first run is tiled in FirstActivation
  // instead.
  if (haveViewer_ && haveExplorer_) webForm_->RestoreBounds();
  webForm_->CloseQuery = [this] { return FormCloseQuery(); };
  webForm_->HelpHandler = help;
  webForm_->LabRunEnded = [this] { StartAnyTimer(2); };
  // The modified flag is recorded just before CloseNow decides, so it reflects the picture at that
  // moment.
  webForm_->AskCloseNow = [this] {
    closeState_.PictureModified = webForm_->Document().Modified();
    return CloseNow(closeState_, *this, false);
  };
  webForm_->ExploreFolder = [this](const std::string& folder) {
    exploreDir_ = folder;
    Explore();
  };
  webForm_->ConfirmDeletions = [this] { return explorer_.ConfirmDeletions; };
  webForm_->AddRecentFolder = [this](const std::string& folder) {
    TRecentState state;
    state.LogVisitedFolders = viewer_.RecentMode != 0;
    AddToAppRecent(folder, state);
  };
  ConnectCloseMenu();
  QAction* memory = webForm_->Item("mnuMemory");
  memory->setEnabled(true);
  connect(memory, &QAction::triggered, this, [this] { ShowMemoryReport(); });

  fileForm_ = std::make_unique<TFileForm>();
  if (!haveExplorer_) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Defaults are sized from the screen width (1024 when there is no screen) and the explorer
    // form's font size; a record that was read is instead checked against that font size.
    explorer_ = TEControls8900::Defaults(screen ? screen->geometry().width() : 1024, 200, fileForm_->font().pointSize());
  } else {
    explorer_.CheckAfterRead(fileForm_->font().pointSize());
  }
  fileForm_->ApplySettings(explorer_);
  fileForm_->HelpHandler = help;
  ConnectExplorer();
  ConnectOptions();
  // The filters feed eventFilter with minimize, restore and activation events from both windows.
  webForm_->installEventFilter(this);
  fileForm_->installEventFilter(this);

  anyTimer_.setSingleShot(true);
  anyTimer_.setInterval(600);
  connect(&anyTimer_, &QTimer::timeout, this, [this] {
    while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
    if (anyTimerTag_ == 1) webForm_->SetStatusText("Batch done.");
    if (anyTimerTag_ == 2) webForm_->SetStatusText("Lab done.");
    anyTimerTag_ = 0;
  });
  // Opens a command-line file that is not a JPEG once the window is up.
  timer2_.setSingleShot(true);
  timer2_.setInterval(333);
  connect(&timer2_, &QTimer::timeout, this, [this] {
    // A slide list goes through DragOpen and other files through BtnOpenEx. The further files are
    // bookmarked only after this, because BookmarkMoreFiles inserts after the opened file.
    if (cmd_.Ext == ".VOV") {
      webForm_->DragOpen(cmd_.CmdLineFile);
    } else {
      webForm_->BtnOpenEx(cmd_.CmdLineFile);
    }
    BookmarkMoreFiles();
  });
  explorerTimer_.setSingleShot(true);
  explorerTimer_.setInterval(333);
  connect(&explorerTimer_, &QTimer::timeout, this, [this] { Explore(); });

  // The viewer is shown before FirstActivation, which the zero-delay timer runs after the pending
  // show events.
  webForm_->show();
  WatchDisplay();
  QTimer::singleShot(0, this, [this] { FirstActivation(); });
  return true;
}

void TApplicationShell::WatchDisplay() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  // Only the screen that was primary at start is watched; the lambda keeps its pointer.
  connect(screen, &QScreen::geometryChanged, this, [this, screen] {
    DisplayChanged(screen->geometry().width(), screen->geometry().height(), screen->depth());
  });
}

void TApplicationShell::DisplayChanged(int width, int height, int depth) {
  // The comparison is always against the values measured in Start, which are never updated, so
  // every change away from them warns again.
  if (width == screenWidth_ && height == screenHeight_ && depth == screenDepth_) return;
  displayChanged_ = true;
  RequestSlideshowStop();
  ShowMsgBox("", "", std::string("Display has changed.\n") + kCaption + " should be closed and restarted.", mtWarning,
             mbOK, kAutomaticDefault, 0);
}

void TApplicationShell::FirstActivation() {
  // activated_ makes the first activation run once.
  if (activated_) return;
  activated_ = true;
  const bool recordMissing = !(haveViewer_ && haveExplorer_);
  if (cmd_.JpegGiven) {
    // Pending events of the freshly shown viewer are handled before the picture loads. exploreDir_
    // then becomes the JPEG's folder, so a later Explore selects it.
    QApplication::processEvents();
    webForm_->BtnOpenEx(cmd_.CmdLineFile);
    exploreDir_ = fs::path(cmd_.CmdLineFile).parent_path().string();
  }
  // A pending first file adds them once it is open.
  if (!cmd_.OpenPending) BookmarkMoreFiles();
  // Cases: normal run with a JPEG given skips this block. Normal run with nothing named shows a
  // blank picture and starts the 333 ms explorer timer. Normal run with a pending non-JPEG starts
  // no explorer timer. Any first run always starts it.
  if (recordMissing || !cmd_.JpegGiven) {
    webForm_->SetStatusText("Ready.");
    if (cmd_.CmdLineFile == "*") webForm_->ShowBlankPicture();
    if (!cmd_.OpenPending || recordMissing) explorerTimer_.start();
  }
  if (recordMissing) {
    // These are turned off in viewer_, the record that is written back at exit.
    viewer_.AutoSize = false;
    viewer_.AutoCenter = false;
    // Tiled: the viewer on the left, the explorer on the right.
    Explore();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect area = screen->availableGeometry();
      // Example: an area 1921 wide at left 0 gives the viewer x 0 and width 960, and the explorer
      // x 960 and width 961, so odd pixels go to the explorer.
      const int half = area.width() / 2;
      webForm_->setGeometry(area.left(), area.top(), half, area.height());
      fileForm_->setGeometry(area.left() + half, area.top(), area.width() - half, area.height());
    }
    webForm_->raise();
    // The welcome box is modal; the timed Explore then sees activeModalWidget and does not raise
    // the explorer over it.
    ShowMsgBox("", kWelcomeCaption, WelcomeText(ResolveCacheRoot(cachePath_).string()), mtInformation, mbOK | mbHelp,
               kAutomaticDefault, kWelcomeHelpContext);
  }
  // A slide list named on the command line: its slideshow owns the run, and
  // nothing is written back at exit.
  if (cmd_.OpenPending && cmd_.Ext == ".VOV") closeState_.VovRunMode = true;
  if (cmd_.OpenPending) {
    webForm_->raise();
    timer2_.start();
  }
  // A normal start leaves the explorer alone once it is up; opening a picture from it
  // shows the viewer again. A first run keeps both, tiled, for the welcome.
  if (!cmd_.OpenPending && !cmd_.JpegGiven) {
    webForm_->ShowBlankPicture();
    // Explore consumes this flag once, hiding the viewer only on that first call.
    hideViewerAtExplore_ = !recordMissing;
  }
}

void TApplicationShell::BookmarkMoreFiles() {
  // MoreFiles is cleared after insertion, so a second call, such as from timer2_, does nothing.
  if (cmd_.MoreFiles.empty()) return;
  TBookmarks& marks = webForm_->Bookmarks;
  auto& list = marks.BookmarkList;
  // Right after the opened file, so "Next" walks them in the order given.
  const auto at = list.empty() ? list.end() : list.begin() + marks.BookmarkIndex + 1;
  list.insert(at, cmd_.MoreFiles.begin(), cmd_.MoreFiles.end());
  cmd_.MoreFiles.clear();
  webForm_->HistoryControls();
}

void TApplicationShell::ConnectExplorer() {
  // The explorer form is bound to explorer_ itself, so FormClose and ShowOptions refresh that
  // record through StoreSettings.
  fileForm_->BindControls(&explorer_);
  // The visited folders start afresh when the explorer's record did not exist.
  if (!haveExplorer_) fileForm_->History().Clear();
  fileForm_->OpenInViewer = [this](const std::string& path) {
    webForm_->DragOpen(path);
    webForm_->raise();
  };
  fileForm_->OpenPictures = [this](const std::string& first, const std::vector<std::string>& more, bool replace) {
    TBookmarks& marks = webForm_->Bookmarks;
    // When replacing, the current bookmarks are saved first; a save failure is reported, but the
    // list is still cleared.
    if (replace) {
      try {
        webForm_->SaveLatestBookmarks();
      } catch (const std::exception& e) {
        ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
      }
      marks.Clear();
    }
    webForm_->DragOpen(first);
    // Unlike the startup files, these further pictures go to the end of the list, not after the
    // current index.
    marks.BookmarkList.insert(marks.BookmarkList.end(), more.begin(), more.end());
    webForm_->HistoryControls();
  };
  fileForm_->LoadBookmarks = [this](const std::string& path) {
    ShowViewer();
    webForm_->mnuHistoryLoadClick(path);
  };
  fileForm_->ShowViewer = [this] { ShowViewer(); };
  fileForm_->ViewerWindow = [this]() -> QWidget* { return webForm_.get(); };
  // The viewer's std::function is copied here, so Start must have assigned it first, as it does at
  // 201.
  fileForm_->AddRecentFolder = webForm_->AddRecentFolder;
  fileForm_->SetThumbSettings(cachePath_, viewer_.CoreThreads);
  fileForm_->CachePathChanged = [this](const std::string& root) {
    cachePath_ = root;
    try {
      // The cache root is written at once rather than waiting for the close, and a write failure
      // is only reported.
      Settings().WriteString(kRegistryKey, regvalue::kCachePath, cachePath_);
    } catch (const std::exception& e) {
      ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
    }
  };
  // The viewer's file commands and the options change what the explorer lists.
  webForm_->RefreshExplorer = [this] {
    // With no folder shown, the explorer has nothing to refresh.
    if (!fileForm_->CurrentFolder().empty()) fileForm_->UpdateFiles();
  };
}

void TApplicationShell::Explore() {
  // The viewer's picture is selected when it lies in the folder shown.
  std::string select;
  const fs::path current(webForm_->Document().CurrentFile());
  std::error_code ec;
  // equivalent with an error code yields false when either path is missing, so nothing is
  // selected.
  if (!current.empty() && !exploreDir_.empty() && fs::equivalent(current.parent_path(), exploreDir_, ec))
    select = current.filename().string();
  fileForm_->show();
  // Never over a question the user has not answered yet (the welcome of a first run).
  if (QApplication::activeModalWidget() == nullptr) fileForm_->raise();
  fileForm_->ShowFolder(exploreDir_.empty() ? ProgramFolder().string() : exploreDir_, select);
  // explorerShown_ lets AppRestore and eventFilter treat the explorer as part of the session.
  explorerShown_ = true;
  if (hideViewerAtExplore_) {
    hideViewerAtExplore_ = false;
    webForm_->hide();
  }
}

void TApplicationShell::AppException(const std::exception& e) {
  // Only an EPictureDecodeError counts as a decode failure, and only that can ask for the picture
  // to be dropped.
  const bool decodeFailure = dynamic_cast<const EPictureDecodeError*>(&e) != nullptr;
  // The album and Lab windows arrive with their own work; until then nothing is open to save.
  const bool workOpen = false;
  const auto report = BuildExceptionReport(e.what(), decodeFailure, "Untitled", workOpen, OperationContext());
  if (report.Action != TExceptionAction::Fatal) {
    if (!report.Text.empty())
      ShowMsgBox("", "", report.Text, report.DlgType, report.Buttons, report.DefaultButton, 0);
    if (report.DropPicture && webForm_) webForm_->ShowBlankPicture();
    return;
  }
  const int answer = ShowMsgBox("", "", report.Text, report.DlgType, report.Buttons, report.DefaultButton, 0);
  // With workOpen false, the fatal path always continues: it marks FatalError and closes the
  // viewer, which starts the close sequence.
  if (workOpen && answer == mrIgnore) return;
  closeState_.FatalError = true;
  if (webForm_) webForm_->close();
}

void TApplicationShell::StartAnyTimer(int tag) {
  anyTimerTag_ = tag;
  anyTimer_.start();
}

void TApplicationShell::AppMinimize() {
  RequestSlideshowStop();
  minimized_ = true;
}

void TApplicationShell::AppRestore() {
  minimized_ = false;
  // The explorer is brought back only if it had already been shown.
  if (explorerShown_) {
    fileForm_->showNormal();
  }
}

bool TApplicationShell::eventFilter(QObject* watched, QEvent* event) {
  // Minimizing and restoring are detected only on the viewer window; minimized_ keeps a restore
  // from running without a preceding minimize.
  if (event->type() == QEvent::WindowStateChange && watched == webForm_.get()) {
    if (webForm_->isMinimized())
      AppMinimize();
    else if (minimized_)
      AppRestore();
  }
  if (event->type() == QEvent::WindowActivate) {
    // The explorer's main menus give way to the viewer's keys while the viewer is in front.
    if (watched == webForm_.get() && explorerShown_) fileForm_->SetMainMenusEnabled(false);
    if (watched == fileForm_.get()) fileForm_->SetMainMenusEnabled(true);
  }
  // Every event still goes on to the base filter; nothing is consumed here.
  return QObject::eventFilter(watched, event);
}

void TApplicationShell::ShowMemoryReport() {
  TMemoryReportInput in = SystemMemoryReportInput();
  // The display fields come from the screen as it is now, not from the values measured at start.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    in.DisplayWidth = screen->geometry().width();
    in.DisplayHeight = screen->geometry().height();
    in.DisplayBitsPerPixel = screen->depth();
  }
  in.FromExplorer = false;
  in.BookmarkCount = webForm_ ? webForm_->Bookmarks.Count() : 0;
  ShowMsgBox("", "", MemoryReportText(in), mtInformation, mbOK, kAutomaticDefault, 0);
}

void TApplicationShell::ConnectCloseMenu() {
  connect(webForm_->Item("mnuHideViewer"), &QAction::triggered, this, [this] {
    // The explorer is shown before the viewer hides, so one window stays up.
    Explore();
    webForm_->hide();
  });
  connect(webForm_->Item("mnuExitViewer"), &QAction::triggered, this, [this] {
    // ExitChosen is set before close, so the close questions see the exit choice.
    closeState_.ExitChosen = true;
    webForm_->close();
  });
  connect(webForm_->Item("mnuPromptOnClose"), &QAction::triggered, this, [this] {
    // The choice is turned off both in the record written at exit and in the current close state.
    viewer_.HideOnClose = false;
    closeState_.PromptOnClose = false;
    ShowMsgBox("", "\"Prompt before Closing Viewer\" disabled.",
               "To reenable this feature, activate Options dialog <Alt-O>.\nCheck \"Prompt before Closing Viewer\" "
               "option in Advanced tab.",
               mtInformation, mbOK, kAutomaticDefault, 0);
    webForm_->close();
  });
}

void TApplicationShell::PopupCloseMenu() {
  // Opened from the close request: show it once the event has been handled.
  QTimer::singleShot(0, this, [this] { webForm_->PopupCloseMenu(QCursor::pos()); });
}

void TApplicationShell::ShowViewer() {
  webForm_->show();
  webForm_->raise();
}

void TApplicationShell::ShowScriptWindow() {
  if (webForm_) webForm_->mnuBatchEditor1Click();
}

bool TApplicationShell::FormCloseQuery() {
  closeState_.ViewerVisible = webForm_->isVisible();
  // The script lives as long as its window, shown or hidden.
  closeState_.ScriptLines = webForm_->BatchForm() ? static_cast<int>(webForm_->LabEditor().Lines().size()) : -1;
  // The namespace-qualified call reaches the free function of the same name that asks the
  // questions; when it agrees, FormClose runs right away.
  if (!kelvra::FormCloseQuery(closeState_, *this)) return false;
  FormClose();
  return true;
}

void TApplicationShell::FormClose() {
  if (closed_) return;
  closed_ = true;
  // The close is decided: only now is anything released or written.
  std::error_code ec;
  // Run files are removed quietly; a missing file or a failure is ignored through the error_code.
  for (const auto& file : RunFilesToDelete(ProgramFolder().string(), DataFolder().string(), RunTag()))
    fs::remove(file, ec);
  if (webForm_) {
    // The viewer stores its settings and save folder before they are written below; the explorer
    // likewise stores into explorer_ before it is serialized.
    webForm_->StoreSettings();
    saveDir_ = webForm_->SaveState.SaveFolder;
    try {
      webForm_->SaveLatestBookmarks();
    } catch (const std::exception& e) {
      ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
    }
  }
  // Closing the viewer closes the explorer, whose record follows its window.
  if (fileForm_) {
    if (!fileForm_->CurrentFolder().empty()) exploreDir_ = fileForm_->CurrentFolder();
    fileForm_->StoreSettings(explorer_);
    fileForm_->hide();
  }
  TSettingsStore& store = Settings();
  try {
    // In a slide-list run nothing is written; otherwise the explorer record is written only while
    // saveProfile_ is on.
    if (!closeState_.VovRunMode) {
      store.WriteString(kRegistryKey, regvalue::kOpenDir, openDir_);
      store.WriteString(kRegistryKey, regvalue::kSaveDir, saveDir_);
      store.WriteString(kRegistryKey, regvalue::kCachePath, cachePath_);
      TVControls8900 out = viewer_;
      // Example: a delay of -1 is stored as 500, while any delay in range is stored unchanged.
      out.SlideDelay = StoredSlideDelay(out.SlideDelay);
      store.WriteBinary(kRegistryKey, regvalue::kVControls8900, out.Serialize());
      if (saveProfile_) store.WriteBinary(kRegistryKey, regvalue::kEControls8900, explorer_.Serialize());
      // An empty explore folder is stored as "/".
      store.WriteString(kRegistryKey, regvalue::kExploreDir, exploreDir_.empty() ? "/" : exploreDir_);
      SaveJpegWizard();
    }
  } catch (const std::exception& e) {
    ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
  }
  // The temp folder is removed even when writing failed or was skipped.
  RemoveTempFolder();
}

}  // namespace kelvra
