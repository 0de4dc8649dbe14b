// TWebForm: the bookmark list, its path box and commands, and "E&xplore".
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMenuBar>
#include <QMenu>
#include <QThread>
#include <QUrl>

#include <filesystem>

#include "platform/dialogs.h"
#include "platform/folders.h"
#include "viewer/picture_texts.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// Help context and list mode that mnuBookmarksViewClick hands to ShowListDialog.
constexpr int kBookmarkHelpContext = 300;
constexpr int kBookmarkViewMode = 410;

// True only for an existing regular file; an empty path, a folder or a filesystem error (reported
// through ec, not thrown) gives false. It also serves as the entry test handed to Bookmarks.Sort.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

}  // namespace

void TWebForm::ConnectBookmarkCommands() {
  // Each named item's triggered signal goes to its handler; the items with and without the "1"
  // suffix share the same handlers.
  auto on = [this](const char* name, auto handler) { connect(Item(name), &QAction::triggered, this, handler); };
  on("mnuNextImage1", [this] { btnNextImageClick(); });
  on("mnuPrevImage1", [this] { btnPrevImageClick(); });
  on("mnuFirstImage1", [this] { mnuFirstImageClick(false); });
  on("mnuLastImage1", [this] { mnuFirstImageClick(true); });
  on("mnuNextImage", [this] { btnNextImageClick(); });
  on("mnuPrevImage", [this] { btnPrevImageClick(); });
  on("mnuFirstImage", [this] { mnuFirstImageClick(false); });
  on("mnuLastImage", [this] { mnuFirstImageClick(true); });
  on("mnuBookmarksView", [this] { mnuBookmarksViewClick(); });
  on("mnuBookmarkUnmark", [this] { mnuBookmarkUnmarkClick(); });
  on("mnuHistoryClear", [this] { mnuHistoryClearClick(); });
  on("mnuHistorySort", [this] { mnuHistorySortClick(false); });
  on("mnuHistorySortReverse", [this] { mnuHistorySortClick(true); });
  on("mnuHistoryLoad", [this] { mnuHistoryLoadClick(); });
  on("mnuHistorySave", [this] { mnuHistorySaveClick(); });
  on("mnuBookmarkUp", [this] { mnuBookmarkUpClick(false); });
  on("mnuBookmarkDn", [this] { mnuBookmarkUpClick(true); });
  on("mnuExplore", [this] { btnExploreClick(); });
  // The focus command is ignored while the path-box panel is hidden.
  on("HistoryFocus", [this] {
    if (panelHistory_->isVisible()) history_->lineEdit()->setFocus();
  });
  connect(Menu("mnuBookmarks"), &QMenu::aboutToShow, this, [this] {
    const bool two = Bookmarks.Count() >= 2;
    for (const char* name : {"mnuHistorySlideshow", "mnuHistorySort", "mnuHistoryAlbum", "mnuBookmarkUnmark",
                             "mnuBookmarksRun"})
      if (QAction* a = Item(name)) a->setEnabled(two && FindViewerMenuItem(name)->EnabledNow);
    Item("mnuBookmarkUnmark")->setEnabled(Bookmarks.Count() >= 1);
  });
  // Enter in the path box opens or explores its text, and eventFilter also sees the line edit's
  // events.
  connect(history_->lineEdit(), &QLineEdit::returnPressed, this, [this] { HistoryKeyPress(); });
  history_->lineEdit()->installEventFilter(this);
  // The combo box never drops items for a count limit, and the edit accepts paths up to 32000
  // characters.
  history_->setMaxCount(0x7fffffff);
  history_->lineEdit()->setMaxLength(32000);
}

void TWebForm::UpdateHistory(bool /*fromOpen*/) {
  // Only pictures from a file enter the list; the fromOpen flag is not read.
  if (!document_.Source().IsFile()) return;
  Bookmarks.UpdateHistory(document_.CurrentFile());
  UpdateHistoryEdit();
  HistoryControls();
}

void TWebForm::UpdateHistoryEdit() {
  QAction* fileItem = Item("mnufname");
  // "mnufname" is reset to "." on every call and gets a caption only in full screen with its
  // menus. Without a current entry the path box keeps its text.
  fileItem->setText(".");
  if (const auto current = Bookmarks.Current())
    history_->lineEdit()->setText(QString::fromStdString(*current));
  // Only full screen with its menus shows the file in the menu bar.
  if (!fullScreen_.Active || !settings_.MaxFullScreen || !settings_.MaxFullScreenMenu) return;
  const QFontMetrics menuFont(menuBar()->font());
  // These statics are measured once, with the menu-bar font of the first full-screen call.
  // averageChar is a tenth of ten characters, at least 1 so the division never divides by zero.
  // Example: a 1920-pixel screen, 600-pixel captions and 8-pixel characters leave (1920 - 600) / 8
  // = 165 characters for the file caption.
  static const int captionsWidth =
      menuFont.horizontalAdvance(" | File || Edit || View || Image || Lab || Enhance || Tools || Help || .");
  static const int averageChar = std::max(1, menuFont.horizontalAdvance("wxwxwxwxwx") / 10);
  const int screenWidth = ScreenGeometry().width();
  const TPictureDocument& d = document_;
  // A reduced decode reports the file's own size with its reduction factor; otherwise the size in
  // memory is shown.
  const std::string sizeText = d.ReducedDecode()
                                   ? ReducedSizeText(d.FileWidth(), d.FileHeight(), d.PictureDepth(), d.ReductionFactor())
                                   : SizeText(d.PictureWidth(), d.PictureHeight(), d.PictureDepth());
  const std::string caption = FullScreenFileCaption(
      (screenWidth - captionsWidth) / averageChar, d.Source().IsUntitled(), {d.PictureWidth(), d.PictureHeight()},
      history_->lineEdit()->text().toStdString(), sizeText, Bookmarks.BookmarkIndex, Bookmarks.Count(), settings_.FitToWindow);
  // A file name's "&" is shown, not taken for a mnemonic.
  fileItem->setText(QString::fromStdString(caption).replace("&", "&&"));
}

void TWebForm::HistoryControls() {
  // Navigation and sorting need two entries, and list handling and the single-file commands need
  // one. The reverse sort needs only one. Panel 3 shows the list's count text.
  const int n = Bookmarks.Count();
  Item("HomeImage1")->setVisible(n >= 2);
  for (const char* name : {"mnuNextImage1", "mnuPrevImage1", "mnuFirstImage1", "mnuLastImage1", "mnuNextImage",
                           "mnuPrevImage", "mnuFirstImage", "mnuLastImage"})
    Item(name)->setEnabled(n >= 2);
  // The run button may be absent; when present it also follows the "mnuBookmarksRun" rule.
  if (QAction* run = Item("btnRunBookmarks")) run->setEnabled(n >= 2 && FindViewerMenuItem("mnuBookmarksRun")->EnabledNow);
  for (const char* name : {"mnuBookmarksView", "mnuHistoryClear", "mnuHistorySave", "mnuBookmarkUp",
                           "mnuBookmarkDn", "mnuHistorySortReverse"})
    Item(name)->setEnabled(n >= 1);
  Item("mnuBookmarkUnmark")->setEnabled(n >= 1);
  Item("mnuHistorySort")->setEnabled(n >= 2);
  // The file commands work on the current entry, the batch items on the list.
  for (const char* name : {"mnuFCopy", "mnuFMove", "mnuDeleteV", "mnuRecycle", "mnuDeleteP"}) Item(name)->setEnabled(n >= 1);
  for (const char* name : {"mnuBatchMove", "mnuBatchDelete"}) Item(name)->setEnabled(n >= 2);
  statusPanels_[3]->setText(QString::fromStdString(Bookmarks.CountText()));
}

void TWebForm::HistoryChangeUpdate() {
  // Blocks the GUI thread for 66 ms before the list changes.
  QThread::msleep(66);
  const bool hadEntry = Bookmarks.Current().has_value();
  // With a current entry it is removed and the entry taking its place is shown; without one the
  // blank picture is shown.
  ShowEntryInPlace(hadEntry ? Bookmarks.RemoveCurrent() : std::nullopt);
}

void TWebForm::ShowEntryInPlace(const std::optional<std::string>& next) {
  if (next) {
    // A next entry whose file is missing is not removed here, so one call drops at most one entry.
    if (IsFile(*next)) {
      // The result is not used; a failed open leaves the shown picture and explains itself in a
      // message.
      BtnOpenEx(*next);
    } else {
      // The entry stays until navigation reaches it, but the edit and panel 3 follow.
      UpdateHistoryEdit();
    }
    HistoryControls();
    return;
  }
  // The list is empty: blank picture, empty path box and index 0 keep the controls consistent.
  ShowBlankPicture();
  history_->lineEdit()->clear();
  Bookmarks.BookmarkIndex = 0;
  HistoryControls();
}

// Opens the current entry, or drops it when its file is gone.
static void OpenCurrentEntry(TWebForm& form) {
  const auto entry = form.Bookmarks.Current();
  if (!entry) return;
  if (IsFile(*entry)) {
    if (!form.BtnOpenEx(*entry)) form.UpdateHistoryEdit();
  } else {
    form.HistoryChangeUpdate();
  }
}

// Stepping needs at least two entries. The discard question comes first and the modified flag is
// then cleared, so the open that follows starts from an unmodified state.
void TWebForm::btnNextImageClick() {
  if (Bookmarks.Count() < 2) return;
  // Asked before anything moves, so "No" leaves list, file name and picture together.
  if (!AskDiscard()) return;
  document_.SetModified(false);
  Bookmarks.StepNext();
  OpenCurrentEntry(*this);
}

void TWebForm::btnPrevImageClick() {
  if (Bookmarks.Count() < 2) return;
  if (!AskDiscard()) return;
  document_.SetModified(false);
  Bookmarks.StepPrevious();
  OpenCurrentEntry(*this);
}

void TWebForm::mnuFirstImageClick(bool last) {
  // While the path box has focus, First and Last move its cursor to the start or end without
  // selecting, and the list stays put.
  if (QApplication::focusWidget() == history_->lineEdit()) {
    if (last) history_->lineEdit()->end(false);
    else history_->lineEdit()->home(false);
    return;
  }
  if (Bookmarks.Count() == 0) return;
  if (!AskDiscard()) return;
  document_.SetModified(false);
  if (last) Bookmarks.GoLast();
  else Bookmarks.GoFirst();
  OpenCurrentEntry(*this);
}

void TWebForm::HistoryClick() {
  const auto entry = Bookmarks.Current();
  // Nothing happens when the current entry is already the shown file.
  if (!entry || *entry == document_.CurrentFile()) return;
  if (!AskDiscard()) return;
  document_.SetModified(false);
  OpenCurrentEntry(*this);
}

// The box text is tried as a file first, opened unless already shown. A folder comes next: "/pics"
// becomes "/pics/" and is explored. Anything else gives a warning and the box reverts to the
// document's source name.
void TWebForm::HistoryKeyPress() {
  const std::string text = history_->lineEdit()->text().toStdString();
  std::error_code ec;
  if (IsFile(text)) {
    if (text != document_.CurrentFile()) {
      if (!AskDiscard()) return;
      document_.SetModified(false);
      BtnOpenEx(text);
    }
    return;
  }
  if (!text.empty() && fs::is_directory(fs::path(text), ec)) {
    history_->lineEdit()->setText(QString::fromStdString(text.back() == '/' ? text : text + "/"));
    btnExploreClick();
    return;
  }
  ShowMsgBox("", "", "File not found.", mtWarning, mbAbort, kAutomaticDefault, 0);
  history_->lineEdit()->setText(QString::fromStdString(document_.Source().Name()));
}

void TWebForm::mnuBookmarkUnmarkClick() {
  if (Bookmarks.Count() == 0) return;
  // The default button is No, and No, Cancel and a closed dialog all keep the entry. Yes to All
  // skips the question for the rest of this window's life.
  if (!unmarkSilenced_) {
    const int answer = ShowMsgBox("", "Remove bookmark", "[Yes to All] avoids this dialog (for experts).",
                                  mtConfirmation, mbYes | mbNo | mbYesToAll, ButtonIndex(mbNo), 0);
    if (answer == mrNo || answer == mrCancel || answer == mrNone) return;
    if (answer == mrYesToAll) unmarkSilenced_ = true;
  }
  HistoryChangeUpdate();
}

void TWebForm::mnuHistoryClearClick() {
  // The blank picture is shown before the list is emptied.
  ShowBlankPicture();
  Bookmarks.Clear();
  history_->lineEdit()->clear();
  HistoryControls();
}

void TWebForm::mnuHistorySortClick(bool descending) {
  // IsFile is the test Sort receives for each entry. When entries remain, the current one is shown
  // and opened if it differs from the shown file.
  Bookmarks.Sort(descending, IsFile);
  HistoryControls();
  if (Bookmarks.Count() == 0) {
    history_->lineEdit()->clear();
    return;
  }
  UpdateHistoryEdit();
  HistoryClick();
}

void TWebForm::mnuBookmarkUpClick(bool down) {
  // Entries are not moved while the picture has unsaved changes. The display is refreshed only
  // when the move took place.
  if (document_.Modified()) return;
  if (down ? Bookmarks.MoveDown() : Bookmarks.MoveUp()) {
    UpdateHistoryEdit();
    HistoryControls();
  }
}

void TWebForm::mnuHistoryLoadClick(const std::string& file) {
  // An empty file argument asks through the dialog. Only a dialog load opens the bookmark view
  // afterwards; a given file loads silently.
  std::string chosen = file;
  if (chosen.empty()) {
    QFileDialog dialog(this, "Load Bookmarks");
    dialog.setObjectName("LoadBookmarks");
    dialog.setNameFilter("ZO Ridevad List (*.vop *.VOP)");
    dialog.setDefaultSuffix("vop");
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    chosen = dialog.selectedFiles().front().toStdString();
  }
  // The wait cursor is restored before any message box. The list is replaced only after the whole
  // file was read.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  bool failed = false;
  try {
    std::vector<std::string> list = ReadPictureList(fs::path(chosen));
    Bookmarks.Clear();
    Bookmarks.BookmarkList = std::move(list);
  } catch (const std::exception&) {
    failed = true;
  }
  QApplication::restoreOverrideCursor();
  if (failed) {
    // On a read error the list is cleared and the blank picture shown, whatever the list held
    // before.
    mnuHistoryClearClick();
    ShowMsgBox("", "", "Could load bookmarks.", mtError, mbAbort, kAutomaticDefault, 0);
    return;
  }
  HistoryControls();
  if (file.empty()) mnuBookmarksViewClick();
}

void TWebForm::mnuHistorySaveClick() {
  QFileDialog dialog(this, "Save Bookmarks");
  dialog.setObjectName("SaveBookmarks");
  dialog.setNameFilter("ZO Ridevad List (*.vop *.VOP)");
  dialog.setDefaultSuffix("vop");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.selectFile("Untitled");
  std::error_code ec;
  // The recent folder is created if needed, with errors ignored, and added to the dialog's side
  // bar.
  fs::create_directories(RecentFolder(), ec);
  QList<QUrl> places = dialog.sidebarUrls();
  places << QUrl::fromLocalFile(QString::fromStdString(RecentFolder().string()));
  dialog.setSidebarUrls(places);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const std::string file = dialog.selectedFiles().front().toStdString();
  try {
    WritePictureList(fs::path(file), Bookmarks.BookmarkList);
  } catch (const std::exception& e) {
    ShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
    return;
  }
  // The folder is reported only after a successful write and only when AddRecentFolder is set.
  if (AddRecentFolder) AddRecentFolder(fs::path(file).parent_path().string());
}

void TWebForm::mnuBookmarksViewClick() {
  // Nothing happens with an empty list or a hidden window.
  if (Bookmarks.Count() == 0 || !isVisible()) return;
  std::vector<std::string> list = Bookmarks.BookmarkList;
  const std::string current = history_->lineEdit()->text().toStdString();
  // The dialog edits the copy in place and returns the chosen index, or a negative value on
  // cancel, which leaves the list untouched.
  const int chosen = ShowListDialog(kBookmarkViewMode, kBookmarkHelpContext, "Bookmarked Files", list, nullptr, current);
  if (chosen < 0) return;
  Bookmarks.BookmarkList = std::move(list);
  // The index is kept in range: with 5 entries left, a returned 7 becomes 4.
  Bookmarks.BookmarkIndex = Bookmarks.Count() == 0 ? 0 : std::clamp(chosen, 0, Bookmarks.Count() - 1);
  HistoryControls();
  if (Bookmarks.Count() == 0) {
    // Every entry deleted: nothing to open.
    history_->lineEdit()->clear();
    return;
  }
  UpdateHistoryEdit();
  HistoryClick();
}

void TWebForm::btnExploreClick() {
  std::string folder = ProgramFolder().string();
  const std::string text = history_->lineEdit()->text().toStdString();
  std::error_code ec;
  if (!text.empty()) {
    const fs::path p(text);
    // The folder is the text itself when it is a folder, otherwise its parent. Example:
    // "/pics/a.jpg" gives "/pics", and trailing slashes are trimmed but "/" is kept.
    const fs::path dir = fs::is_directory(p, ec) ? p : p.parent_path();
    if (!dir.empty() && fs::is_directory(dir, ec)) {
      folder = dir.string();
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    }
  }
  if (ExploreFolder) ExploreFolder(folder);
}

void TWebForm::SaveLatestBookmarks() {
  // Errors from WritePictureList are not caught here; they reach the caller.
  WritePictureList(ProgramFolder() / kLatestBookmarksFile, Bookmarks.BookmarkList);
}

}  // namespace kelvra
