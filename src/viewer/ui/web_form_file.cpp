// TWebForm: the file commands on the bookmarked files, the wallpaper, the file types and
// the colour-depth commands. Each forwards to its core object and shows the outcome.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QComboBox>

#include <filesystem>

#include "platform/trash.h"
#include "viewer/file_types.h"
#include "viewer/ui/wallpaper_portal.h"
#include "viewer/ui/web_form.h"
#include "viewer/wallpaper.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Adapts the form to IFileCommandHost. Each hook runs the form's callback only when it is set. It
// holds a reference, so it lives only on the stack of each handler below.
class TWebFormFileHost : public IFileCommandHost {
 public:
  explicit TWebFormFileHost(TWebForm& form) : form_(form) {}
  void StopBackgroundWork() override {
    if (form_.StopBackgroundWork) form_.StopBackgroundWork();
  }
  void RefreshExplorer() override {
    if (form_.RefreshExplorer) form_.RefreshExplorer();
  }

 private:
  TWebForm& form_;
};

bool FileExists(const std::string& path) {
  std::error_code ec;
  // An empty path counts as missing. The error_code overload reports a filesystem error as false
  // instead of throwing.
  return !path.empty() && fs::exists(fs::path(path), ec);
}

}  // namespace

void TWebForm::ConnectFileCommands() {
  auto on = [this](const char* name, auto handler) { connect(Item(name), &QAction::triggered, this, handler); };
  on("mnuFCopy", [this] { mnuFMoveClick(TMoveSource::CopyItem); });
  on("mnuFMove", [this] { mnuFMoveClick(TMoveSource::MoveItem); });
  on("mnuBatchMove", [this] { mnuFMoveClick(TMoveSource::BatchItem); });
  // The button says it was the button (Ctrl on it makes a batch), instead of running the item.
  if (QAction* button = Item("btnCopy")) {
    // Removes the button's existing triggered connections to the mnuFCopy action before adding the
    // form's own handler.
    disconnect(button, &QAction::triggered, Item("mnuFCopy"), nullptr);
    connect(button, &QAction::triggered, this, [this] { mnuFMoveClick(TMoveSource::CopyButton); });
  }
  on("mnuRecycle", [this] { mnuDeleteClick(false); });
  // Recycle and DeleteV share the non-batch path; the core command decides from Shift and Ctrl.
  on("mnuDeleteV", [this] { mnuDeleteClick(false); });
  on("mnuBatchDelete", [this] { mnuDeleteClick(true); });
  on("mnuWallpaperSet1", [this] { mnuWallpaperSet1Click(); });
  on("mnuWallpaperClear1", [this] { mnuWallpaperClear1Click(); });
  on("mnuAssociationsSet", [this] { mnuAssociationsClick(false); });
  on("mnuAssociationsChange", [this] { mnuAssociationsClick(true); });
  on("mnuPromote241", [this] { mnuPromoteClick(24); });
  on("mnuPromote81", [this] { mnuPromoteClick(8); });
  on("mnuPromote41", [this] { mnuPromoteClick(4); });
  for (TReduceItem item : {TReduceItem::Colors256, TReduceItem::Poster256, TReduceItem::Grays256, TReduceItem::Colors16,
                           TReduceItem::Poster16, TReduceItem::BlackWhite})
    on(std::string(ReduceMenuItem(item)).c_str(), [this, item] { mnuReduceClick(item); });
}

void TWebForm::mnuFMoveClick(TMoveSource source) {
  const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
  TMoveRequest request;
  request.Source = source;
  // Modifiers are read when the command fires and passed to the core as plain flags.
  request.Shift = keys & Qt::ShiftModifier;
  request.Ctrl = keys & Qt::ControlModifier;
  request.CurrentFile = document_.CurrentFile();
  TWebFormFileHost host(*this);
  FileCommandDone(CopyOrMoveFiles(FileCommands, Bookmarks, request, host));
}

void TWebForm::mnuDeleteClick(bool batchItem) {
  // In the bookmark edit, Delete is the edit's own key.
  if (QApplication::focusWidget() == history_->lineEdit()) {
    history_->lineEdit()->del();
    return;
  }
  const Qt::KeyboardModifiers keys = QGuiApplication::keyboardModifiers();
  TDeleteRequest request;
  request.BatchItem = batchItem;
  request.Shift = keys & Qt::ShiftModifier;
  request.Ctrl = keys & Qt::ControlModifier;
  // An unset ConfirmDeletions callback counts as confirmed.
  request.ConfirmDeletions = !ConfirmDeletions || ConfirmDeletions();
  TFreedesktopTrash trash;
  TWebFormFileHost host(*this);
  FileCommandDone(RecycleOrDeleteFiles(FileCommands, Bookmarks, request, trash, host));
}

void TWebForm::RecycleCurrentFile() {
  // The key always recycles, whatever is held with it.
  TDeleteRequest request;
  request.ConfirmDeletions = !ConfirmDeletions || ConfirmDeletions();
  TFreedesktopTrash trash;
  TWebFormFileHost host(*this);
  FileCommandDone(RecycleOrDeleteFiles(FileCommands, Bookmarks, request, trash, host));
}

void TWebForm::FileCommandDone(const TFileCommandResult& result) {
  // None stops here. RemovedCurrent shows the new current entry. Cleared and RemovedSome go on to
  // check the shown file.
  switch (result.Update) {
    case TBookmarkUpdate::None:
      return;
    case TBookmarkUpdate::RemovedCurrent:
      // The file went away with its entry; the next one is shown in its place.
      document_.SetModified(false);
      ShowEntryInPlace(Bookmarks.Current());
      return;
    case TBookmarkUpdate::Cleared:
    case TBookmarkUpdate::RemovedSome:
      break;
  }
  // A file-backed picture whose file is gone is replaced by the current bookmark, with the
  // modified flag cleared first.
  if (document_.Source().IsFile() && !FileExists(document_.CurrentFile())) {
    document_.SetModified(false);
    ShowEntryInPlace(Bookmarks.Current());
    return;
  }
  // With no bookmarks left the edit is emptied; otherwise it shows the current entry.
  if (Bookmarks.Count() == 0) history_->lineEdit()->clear();
  else UpdateHistoryEdit();
  HistoryControls();
}

void TWebForm::mnuWallpaperSet1Click() {
  TDBusWallpaperPortal portal;
  TWallpaperRoutes routes{&portal, {}};
  const QRect screen = ScreenGeometry();
  // The wait cursor and the "Busy ..." status cover the SetWallpaper call and are reset right
  // after it.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetStatusText("Busy ...");
  SetWallpaper(document_, {screen.width(), screen.height()}, routes);
  QApplication::restoreOverrideCursor();
  SetStatusText("Ready.");
}

void TWebForm::mnuWallpaperClear1Click() {
  // Clearing uses default-constructed routes, with no portal given.
  TWallpaperRoutes routes;
  ClearWallpaper(routes);
}

void TWebForm::mnuAssociationsClick(bool change) { AssociationsCommand(change, {}); }

void TWebForm::mnuPromoteClick(int bits) { PromoteTo(document_, bits); }

void TWebForm::mnuReduceClick(TReduceItem item) { ReduceTo(document_, item); }

}  // namespace kelvra
