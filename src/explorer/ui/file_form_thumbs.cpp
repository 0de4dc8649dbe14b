// The explorer's thumbnails: the background run of the thumbnail view over the
// engine, and the cache commands ("Redo thumbs", Tools | Cache).
#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QMetaObject>
#include <QTimer>

#include <algorithm>
#include <filesystem>

#include "explorer/thumb_cache.h"
#include "explorer/thumb_maker.h"
#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "explorer/ui/thumb_icons.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

constexpr const char* kThumbHint = "Press [F5] to refresh or select \"Redo thumbs\".";
constexpr const char* kChangeCaption = "Select Folder for Thumbnails ...";
// While only worker results are outstanding the idle step waits this long between looks,
// instead of spinning; a result that arrives starts it at once.
constexpr int kWaitingIntervalMs = 10;

}  // namespace

// Creates the zero-interval timer that drives ThumbIdle, then enables and wires each cache menu
// action. This must run before any Thumbnailing_Resume call, because Resume and ThumbIdle use
// thumbTimer_ without a null check.
void TFileForm::ConnectThumbCommands() {
  thumbTimer_ = new QTimer(this);
  thumbTimer_->setInterval(0);
  connect(thumbTimer_, &QTimer::timeout, this, [this] { ThumbIdle(); });
  auto on = [this](const char* name, auto handler) {
    QAction* a = Item(name);
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, handler);
  };
  on("mnuRedoThumbs", [this] { RedoThumbs(); });
  on("mnuCacheInfo", [this] { CacheInfo(); });
  on("mnuCacheClear", [this] { CacheClear(); });
  on("mnuCacheChange", [this] { CacheChange(); });
}

// Returns at once when neither the path nor the thread count changed. Example: with the same path,
// changing from 2 to 4 threads during a run keeps the engine and the cache but clears thumbsDone_.
// A new path also drops the engine and the cache.
void TFileForm::SetThumbSettings(const std::string& cachePath, int multiCoreThreads) {
  const bool moved = cachePath != cachePath_;
  if (!moved && multiCoreThreads == multiCoreThreads_) return;
  // Read before Thumbnailing_Stop, which clears thumbsRunning_.
  const bool was = thumbsRunning_;
  Thumbnailing_Stop(false);
  if (moved) {
    // The engine is dropped before the cache is reset, because the engine was built on a reference
    // to *thumbCache_.
    DropThumbEngine();
    model_->SetThumbCache(nullptr);
    thumbCache_.reset();
  }
  cachePath_ = cachePath;
  multiCoreThreads_ = multiCoreThreads;
  if (was || moved) {
    thumbsDone_ = false;
    if (listStyle_ == 4) PostCommand(30);
  }
}

// Creates the cache lazily. If the constructor throws, thumbCache_ stays null, so the next call
// tries again.
TThumbCache* TFileForm::ThumbCache() {
  if (thumbCache_ == nullptr) {
    try {
      thumbCache_ = std::make_unique<TThumbCache>(ResolveCacheRoot(cachePath_));
    } catch (const std::exception&) {
      return nullptr;  // no root: the view shows placeholders
    }
  }
  return thumbCache_.get();
}

const TThumbCounts* TFileForm::ThumbCounts() const {
  return thumbEngine_ != nullptr ? &thumbEngine_->Counts() : nullptr;
}

// Returns false when there is no folder, no cache, or PrepareFolder throws. PrepareFolder runs
// only when the cache holds a different folder, so repeated calls for one folder cost little. On
// failure the model is detached from the cache.
bool TFileForm::PrepareThumbFolder() {
  if (listing_.Folder.empty()) return false;
  TThumbCache* cache = ThumbCache();
  if (cache == nullptr) return false;
  if (cache->Folder() != listing_.Folder) {
    try {
      cache->PrepareFolder(listing_.Folder);
    } catch (const std::exception&) {
      model_->SetThumbCache(nullptr);
      return false;
    }
  }
  model_->SetThumbCache(cache);
  return true;
}

// k runs from 1 to 4 and picks icons[k - 1]. The model always receives each picture, even when
// there is no cache to write it to.
void TFileForm::WriteSpecialPictures() {
  // Folder, the generic file (reserved), the explorer's own icon (too large) and the
  // warning (failed).
  const QIcon icons[4] = {model_->FolderIcon(), model_->TypeIconFor("file"), ExplorerIcon(this), WarningIcon()};
  for (int k = 1; k <= 4; ++k) {
    const TBitmap icon = IconBitmap(icons[k - 1]);
    if (thumbCache_ != nullptr) thumbCache_->WriteSpecialPicture(k, icon);
    TBitmap thumb;
    MakeIconThumb(icon, thumb);
    model_->SetSpecialPicture(k, std::move(thumb));
  }
}

// The flag and the timer go first so that ThumbIdle cannot step a dying engine. The engine is
// reset before the host because it was built on *thumbHost_.
void TFileForm::DropThumbEngine() {
  thumbsRunning_ = false;
  if (thumbTimer_ != nullptr) thumbTimer_->stop();
  thumbEngine_.reset();  // joins the workers
  thumbHost_.reset();
}

void TFileForm::PostThumbTask(std::function<void()> task) {
  // Called from the workers: the task runs on the UI thread, and a run that was waiting
  // for it goes on at once.
  QMetaObject::invokeMethod(
      this,
      [this, task = std::move(task)] {
        task();
        // A posted task revives the timer only during a run, and it resets the interval that
        // kWaitingIntervalMs may have lengthened.
        if (thumbsRunning_) {
          thumbTimer_->setInterval(0);
          if (!thumbTimer_->isActive()) thumbTimer_->start();
        }
      },
      Qt::QueuedConnection);
}

void TFileForm::ThumbRecordChanged(size_t recordIndex) { model_->ThumbChanged(recordIndex); }

// Does nothing unless listStyle_ is 4, the form is not closing, the run is not done and nothing is
// busy.
void TFileForm::Thumbnailing_Resume() {
  if (listStyle_ != 4 || closing_ || thumbsDone_ || busy_) return;
  if (!PrepareThumbFolder()) return;
  // The engine is built once and reused by later calls until DropThumbEngine. *thumbCache_ is
  // non-null here because PrepareThumbFolder succeeded.
  if (thumbEngine_ == nullptr) {
    thumbHost_ = std::make_unique<TFileFormThumbHost>();
    thumbHost_->PostTask = [this](std::function<void()> task) { PostThumbTask(std::move(task)); };
    thumbHost_->Changed = [this](size_t recordIndex) { ThumbRecordChanged(recordIndex); };
    thumbHost_->Icon = [this](const std::string& path, std::string_view upperExt, TBitmap& icon) {
      // Icons and cursors are their own picture; every other type has its theme icon.
      QIcon picture;
      // The extension arrives in upper case with its dot. If the file does not load, or yields no
      // sizes, the type icon is used instead; false means no icon at all.
      if (upperExt == ".ICO" || upperExt == ".CUR") picture = QIcon(QString::fromStdString(path));
      if (picture.isNull() || picture.availableSizes().isEmpty())
        picture = model_->TypeIconFor(fs::path(path).filename().string());
      if (picture.isNull()) return false;
      icon = IconBitmap(picture);
      return true;
    };
    thumbEngine_ = std::make_unique<TThumbEngine>(*thumbHost_, *thumbCache_);
  }
  // If either call throws, thumbsRunning_ stays false and the timer stays stopped.
  try {
    WriteSpecialPictures();
    thumbEngine_->Start(listing_, TThumbOptions{embeddedThumbs_, multiCoreThreads_});
  } catch (const std::exception&) {
    return;  // no run: the entries keep their placeholders until F5
  }
  thumbsRunning_ = true;
  // No real percentage equals -1, so the first ThumbProgress always writes the label.
  thumbPercent_ = -1;
  thumbTimer_->setInterval(0);
  thumbTimer_->start();
}

// The engine is stopped but kept, so a later Resume can reuse it. The hint appears only when a run
// was actually interrupted.
void TFileForm::Thumbnailing_Stop(bool hint) {
  const bool was = thumbsRunning_;
  if (thumbEngine_ != nullptr) thumbEngine_->Stop();
  thumbsRunning_ = false;
  if (thumbTimer_ != nullptr) thumbTimer_->stop();
  if (was && hint && !closing_) StatusMessageSolo(kThumbHint);
}

void TFileForm::ThumbIdle() {
  if (!thumbsRunning_ || thumbEngine_ == nullptr) {
    thumbTimer_->stop();
    return;
  }
  // The timer stays active, so the step is simply retried on a later tick.
  if (busy_) return;  // a listing or a sort is under way: the next turn
  // Starts as Worked, so after a recovered exception the timer keeps its zero interval and command
  // 20 is still posted.
  TThumbStep step = TThumbStep::Worked;
  try {
    step = thumbEngine_->Step();
  } catch (const std::exception&) {
    // The folder cache may have gone while running: made again, and the run goes on.
    if (thumbCache_ != nullptr && !listing_.Folder.empty()) {
      try {
        thumbCache_->PrepareFolder(listing_.Folder);
      } catch (const std::exception&) {
        Thumbnailing_Stop();
        return;
      }
    }
  }
  switch (step) {
    case TThumbStep::Worked:
      thumbTimer_->setInterval(0);
      PostCommand(20);
      break;
    case TThumbStep::Waiting:
      thumbTimer_->setInterval(kWaitingIntervalMs);
      break;
    // thumbsDone_ makes Resume return early until something clears it.
    case TThumbStep::Done:
      thumbsRunning_ = false;
      thumbsDone_ = true;
      thumbTimer_->stop();
      UpdateStatusBar();
      break;
  }
}

// Example: Files 200 with Made 30, FromCache 40, Failed 1 and TooLarge 1 gives 72 * 100 / 200 =
// 36. Zero files counts as 100, and min caps the value at 100. The label is rewritten only when
// the percentage changes.
void TFileForm::ThumbProgress() {
  if (!thumbsRunning_ || thumbEngine_ == nullptr) return;
  const TThumbCounts& c = thumbEngine_->Counts();
  const size_t handled = c.Made + c.FromCache + c.Failed + c.TooLarge;
  const int percent = c.Files == 0 ? 100 : static_cast<int>(std::min<size_t>(100, handled * 100 / c.Files));
  if (percent == thumbPercent_) return;
  thumbPercent_ = percent;
  statusPanels_[0]->setText(QString("Thumbs:%1%").arg(percent));
}

// Stops the run and hands the cache the listing and the selected positions. It then clears
// thumbsDone_ so a new run can start.
void TFileForm::RedoThumbs() {
  if (busy_ || !PrepareThumbFolder()) return;
  Thumbnailing_Stop(false);
  kelvra::RedoThumbs(*thumbCache_, listing_, SelectedPositions());
  thumbsDone_ = false;
  model_->SetThumbCache(thumbCache_.get());  // forgets what was drawn
  if (listStyle_ == 4) PostCommand(30);
}

void TFileForm::CacheInfo() {
  TThumbCache* cache = ThumbCache();
  if (cache == nullptr) return;
  // The message shows the root, the count of cache files and their total size.
  const TCacheInfo info = ThumbCacheInfo(cache->Root());
  const std::string text = "Thumbnail cache\n\n" + info.Root + "\n\n" + std::to_string(info.Files) + " cache files, " +
                           FileSizeText(info.Bytes);
  ShowMsgBox("", "", text, mtInformation, mbOK, kAutomaticDefault, 0);
}

void TFileForm::CacheClear() {
  if (busy_) return;
  // "Delete thumbnail cache of " and "all visited folders?" in upper case.
  if (ShowMsgBox("", "", "Delete thumbnail cache of ALL VISITED FOLDERS?", mtWarning, mbOK | mbCancel,
                 kAutomaticDefault, 0) != mrOk)
    return;
  // Stops the run and sets the list style to 0 before anything is deleted.
  Thumbnailing_Stop(false);
  SetListStyle(0);
  TThumbCache* cache = ThumbCache();
  if (cache != nullptr) {
    // The engine references the cache, so it is dropped before the files are cleared.
    // PrepareThumbFolder then builds a fresh cache on the same root.
    DropThumbEngine();
    model_->SetThumbCache(nullptr);
    const fs::path root = cache->Root();
    ClearThumbCache(root);
    thumbCache_.reset();
    PrepareThumbFolder();
  }
  thumbsDone_ = false;
  // Beyond the thumbnails, this also empties the history, the recent-folder links and the history
  // file.
  history_.Clear();
  std::error_code ec;
  fs::remove_all(RecentFolder(), ec);  // links only: remove_all does not follow them
  fs::remove(ProgramFolder() / kHistoryFile, ec);
  // Reloads the current folder if it still exists; otherwise the form navigates to the root
  // folder.
  if (fs::is_directory(listing_.Folder, ec))
    UpdateFiles();
  else
    NavigateTo("/", false);
}

void TFileForm::CacheChange() {
  TThumbCache* cache = ThumbCache();
  // The picker starts at the live cache root, or at the stored path when no cache could be made.
  std::string folder = cache != nullptr ? cache->Root().string() : cachePath_;
  if (!PickFolder(0, kChangeCaption, folder)) return;
  Thumbnailing_Stop(false);
  const TCacheChange change =
      ChangeThumbCacheRoot(cache != nullptr ? cache->Root() : fs::path(), fs::path(folder), RunTagRandom());
  if (!change.Message.empty()) ShowMsgBox("", "", change.Message, mtWarning, mbOK, kAutomaticDefault, 0);
  // When Changed is set, the new root passes through SetThumbSettings, which drops the old cache
  // and engine because the path moved. The owner is then told the new path.
  if (!change.Changed) return;
  SetThumbSettings(change.Root.string(), multiCoreThreads_);
  PrepareThumbFolder();
  if (CachePathChanged) CachePathChanged(cachePath_);
}

void TFileForm::showEvent(QShowEvent* event) {
  // Clears closing_ so that hints and Resume work again once the window is shown.
  closing_ = false;
  QMainWindow::showEvent(event);
}

void TFileForm::changeEvent(QEvent* event) {
  if (event->type() == QEvent::WindowStateChange) {
    // Minimizing stops a run. Restoring posts command 30 only when listStyle_ is 4 and the run is
    // neither done nor running.
    if (isMinimized())
      Thumbnailing_Stop();
    else if (listStyle_ == 4 && !thumbsDone_ && !thumbsRunning_)
      PostCommand(30);
  }
  QMainWindow::changeEvent(event);
}

}  // namespace kelvra
