// The explorer's browsing: navigation, the folder tree, sorting, selection, opening,
// the status bar and the deferred commands.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFontDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTreeView>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "platform/desktop.h"
#include "platform/dialogs.h"
#include "platform/folders.h"

namespace kelvra {

namespace fs = std::filesystem;

namespace {

// The message ends in a blank line because the failing path is appended after it.
constexpr const char* kCannotAccess = "Cannot access drive/folder.\nCheck device or security settings.\n\n";
constexpr const char* kCannotAccessNode = "Cannot access drive/folder.\nCheck device or security settings.";
constexpr const char* kFolderCannotBeAccessed =
    "Folder cannot be accessed.  If folder is on a network, check\n\na) visibility in \"Network Neighborhood\" or "
    "\"Network Places\"\n  (use \"Add Network Place\" to make desired folder visible);\n\nb) if you have a valid and "
    "authorized connection;\n\nc) if Network support must be enabled.";
// Each tree node stores its folder path, ending in a slash, under this role. Placeholder nodes
// have no path, and TreeExpanding uses that to tell them apart.
constexpr int kPathRole = Qt::UserRole + 1;
// A single placeholder child gives an unread node its expand arrow. Its own children are read only
// when it is first expanded.
constexpr const char* kPlaceholder = ".";

bool IsDir(const std::string& path) {
  // The error_code overload makes missing or unreadable paths return false instead of throwing.
  std::error_code ec;
  return !path.empty() && fs::is_directory(path, ec);
}

// The folder is expected to end in a slash, so the search starts before the last character.
// Example: "/home/user/pics/" gives "/home/user/", and "/home/" gives "/".
std::string ParentFolder(const std::string& folder) {
  if (folder.size() <= 1) return "/";
  const size_t slash = folder.rfind('/', folder.size() - 2);
  return slash == std::string::npos ? "/" : folder.substr(0, slash + 1);
}

class TExplorerCommandEvent : public QEvent {
 public:
  // The command code travels inside the event. customEvent recognises the event by the type
  // kExplorerCommand.
  explicit TExplorerCommandEvent(int code) : QEvent(static_cast<QEvent::Type>(kExplorerCommand)), Code(code) {}
  int Code;
};

// Mount points of the machine's own disks and removable media, from the mount list.
std::vector<std::string> MountedVolumes() {
  std::vector<std::string> out;
  std::ifstream mounts("/proc/self/mounts");
  std::string device, point, rest;
  // Each line is read as device, mount point and the rest. The rest is read only to move to the
  // next line.
  while (mounts >> device >> point && std::getline(mounts, rest)) {
    // The list writes spaces and tabs in paths as octal escapes.
    std::string decoded;
    for (size_t i = 0; i < point.size(); ++i) {
      // Example: "/media/my\040disk" decodes to "/media/my disk". A backslash among the last three
      // characters is copied as it is.
      if (point[i] == '\\' && i + 3 < point.size()) {
        decoded += static_cast<char>(std::stoi(point.substr(i + 1, 3), nullptr, 8));
        i += 3;
      } else {
        decoded += point[i];
      }
    }
    // Paths under the usual removable-media folders count as removable. Any /dev device also
    // counts unless it is mounted under a system folder.
    const bool removable = decoded.starts_with("/media/") || decoded.starts_with("/run/media/") ||
                           decoded.starts_with("/mnt/");
    const bool disk = device.starts_with("/dev/") && !decoded.starts_with("/boot") && !decoded.starts_with("/snap") &&
                      !decoded.starts_with("/proc") && !decoded.starts_with("/sys") && !decoded.starts_with("/etc");
    // The root is skipped because TreeInit always adds "/" itself. A mount point listed twice is
    // kept only once.
    if (decoded == "/" || !(removable || disk)) continue;
    if (std::find(out.begin(), out.end(), decoded) == out.end()) out.push_back(decoded);
  }
  return out;
}

}  // namespace

void TFileForm::ConnectBrowseCommands() {
  // Items in the menu table start disabled. Each command connected through this helper is enabled
  // at the same time.
  auto on = [this](const char* name, auto handler) {
    QAction* a = Item(name);
    a->setEnabled(true);
    connect(a, &QAction::triggered, this, handler);
  };
  // Path box: Enter, or a choice from its list.
  connect(lookBox_->lineEdit(), &QLineEdit::returnPressed, this, [this] { LookBoxChange(); });
  // An entry's visible label can be "name (path)", so the path stored as item data is copied into
  // the box before navigating.
  connect(lookBox_, &QComboBox::activated, this, [this](int index) {
    lookBox_->lineEdit()->setText(lookBox_->itemData(index).toString());
    LookBoxChange();
  });

  const std::pair<const char*, int> styles[] = {{"mnuThumbnails", 4}, {"mnuIcons", 3}, {"mnuList", 0}, {"mnuDetails", 2}};
  for (const auto& [name, style] : styles) on(name, [this, style = style] { SetListStyle(style); });

  using K = TSortKey;
  const std::pair<const char*, TSortOrder> orders[] = {
      {"mnuSortName", {K::Name, false}}, {"mnuSortNameDown", {K::Name, true}}, {"mnuSortSize", {K::Size, false}},
      {"mnuSortSizeDown", {K::Size, true}}, {"mnuSortDate", {K::Date, false}}, {"mnuSortDateDown", {K::Date, true}},
      {"mnuSortType", {K::Type, false}}, {"mnuSortFamily", {K::Family, false}}, {"mnuSortComment", {K::Comment, false}}};
  for (const auto& [name, order] : orders)
    on(name, [this, order = order] {
      // The order is recorded in the sort state first, so the next listing in this window is
      // sorted the same way.
      sort_.Choose(order);
      UserSort(order);
    });
  connect(details_->header(), &QHeaderView::sectionClicked, this, [this](int column) { HeaderClick(column); });

  on("mnuBack", [this] { btnNextClick(false); });
  on("mnuNext", [this] { btnNextClick(true); });
  on("mnuUp", [this] { BtnUpClick(); });
  on("mnuHistory", [this] { btnBookmarksClick(); });
  on("mnuRecent", [this] { btnRecentClick(); });
  on("mnuGotoFolder", [this] {
    std::string folder = listing_.Folder;
    if (PickFolder(0, "Go to folder ...", folder)) NavigateTo(folder, true);
  });
  on("mnuWindowsDocuments", [this] {
    NavigateTo(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString(), true);
  });

  // The Open button has no menu item, so it is enabled and connected directly.
  QAction* open = Item("btnOpenX");
  open->setEnabled(true);
  connect(open, &QAction::triggered, this, [this] { XLDblClick(); });

  on("mnuSelectAll", [this] { SelectWhere([](const TFileRecord&) { return true; }); });
  on("mnuSelectFiles", [this] { SelectWhere([](const TFileRecord& r) { return !r.IsFolder(); }); });
  // Media means files, not folders, whose extension is in kListMediaTypes.
  auto media = [](const TFileRecord& r) { return !r.IsFolder() && InTypeList(TypeExtension(r.FileName()), kListMediaTypes); };
  on("mnuSelectImages", [this, media] { SelectWhere(media); });
  on("mnuImages", [this, media] { SelectWhere(media); });
  // This selects every media file and opens them as one batch through XLDblClick.
  on("mnuImagesView", [this, media] {
    SelectWhere(media);
    XLDblClick();
  });
  on("mnuInvertSelection", [this] {
    // The current selection becomes a set, so each of the n positions is tested once.
    const std::vector<size_t> selected = SelectedPositions();
    const std::set<size_t> was(selected.begin(), selected.end());
    std::vector<size_t> now;
    for (size_t i = 0; i < listing_.Count(); ++i)
      if (!was.count(i)) now.push_back(i);
    SelectPositions(now);
  });
  on("mnuFind", [this] { FindFilename(); });
  on("mnuFont", [this] {
    bool ok = false;
    QFont font = QFontDialog::getFont(&ok, xl_->font(), this, "Font");
    if (!ok) return;
    // The chosen size is kept within 8..18 points. StoreSettings saves this font, and
    // ApplySettings caps it at 12 on the next start. SetListStyle then recomputes grid sizes for
    // the new metrics.
    font.setPointSize(std::clamp(font.pointSize(), 8, 18));
    xl_->setFont(font);
    details_->setFont(font);
    SetListStyle(listStyle_);
  });

  on("mnuRecentAdd", [this] {
    std::string folder = listing_.Folder;
    // The trailing slash is dropped, except for the root "/", which is kept as it is.
    if (folder.size() > 1) folder.pop_back();
    if (AddRecentFolder && !folder.empty()) AddRecentFolder(folder);
  });
  on("mnuRecentClear", [this] {
    history_.Clear();
    if (ShowMsgBox("", "", "Delete all Recent folder links?", mtConfirmation, mbOK | mbCancel, kAutomaticDefault, 0) !=
        mrOk)
      return;
    // The listing moves to the root before the recent folder's links and the saved history file
    // are removed. Errors are ignored through ec.
    NavigateTo("/", false);
    std::error_code ec;
    fs::remove_all(RecentFolder(), ec);  // links only: remove_all does not follow them
    fs::remove(ProgramFolder() / kHistoryFile, ec);
  });
  on("mnuTileViewerLeft", [this] { TileWith(TTileMode::ViewerLeft); });
  on("mnuTileExplorerLeft", [this] { TileWith(TTileMode::ExplorerLeft); });
  on("mnuOverlapRight", [this] { TileWith(TTileMode::OverlapRight); });
  on("mnuOverlapLeft", [this] { TileWith(TTileMode::OverlapLeft); });

  // Both views get the same click handling and key filter, so switching styles changes no
  // behaviour.
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(xl_), static_cast<QAbstractItemView*>(details_)}) {
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) { ItemActivated(i, true); });
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ItemActivated(i, false); });
    view->installEventFilter(this);
  }
  // Because the selection model is shared, this one connection also covers selections made in the
  // details view.
  connect(xl_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateStatusBar(); });

  connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* node) { TreeExpanding(node); });
  connect(tree_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node) {
    const std::string path = node->data(0, kPathRole).toString().toStdString();
    // The node's folder is checked again on click, since it may have gone since the tree was
    // filled.
    if (!IsDir(path)) {
      ShowMsgBox("", "", kCannotAccessNode, mtWarning, mbOK, kAutomaticDefault, 0);
      return;
    }
    NavigateTo(path, true);
  });
  tree_->installEventFilter(this);
  Item("mnuSortComment")->setEnabled(false);  // until a folder with comments is listed
}

void TFileForm::TreeInit() {
  tree_->clear();
  lookBox_->clear();
  // The roots are the home folder, "/" and each mounted volume, shown as "name (mount point)". The
  // same list fills the path box's drop-down.
  std::vector<std::pair<QString, std::string>> roots = {
      {"Home", WithSlash(QDir::homePath().toStdString())}, {"/", "/"}};
  for (const std::string& point : MountedVolumes())
    roots.emplace_back(QString::fromStdString(fs::path(point).filename().string() + " (" + point + ")"),
                       WithSlash(point));
  for (const auto& [label, path] : roots) {
    auto* node = new QTreeWidgetItem(tree_, {label});
    node->setData(0, kPathRole, QString::fromStdString(path));
    node->setIcon(0, model_->FolderIcon());
    new QTreeWidgetItem(node, {kPlaceholder});
    lookBox_->addItem(label == "/" ? "/" : label, QString::fromStdString(path));
  }
}

void TFileForm::TreeExpanding(QTreeWidgetItem* node) {
  // Only a node whose only child is the placeholder is read. A node already filled, even one with
  // a single real subfolder, has a child with a path and is left alone.
  if (node->childCount() != 1 || node->child(0)->data(0, kPathRole).isValid()) return;
  delete node->takeChild(0);
  const std::string folder = node->data(0, kPathRole).toString().toStdString();
  bool readable = false;
  std::vector<TDirEntryInfo> subs = ReadFolderEntries(folder, true, readable);
  // The placeholder is put back and the node collapsed, so a later expand tries to read the folder
  // again.
  if (!readable) {
    new QTreeWidgetItem(node, {kPlaceholder});
    node->setExpanded(false);
    ShowMsgBox("", "", kCannotAccessNode, mtWarning, mbOK, kAutomaticDefault, 0);
    return;
  }
  std::vector<std::pair<std::string, std::string>> keyed;
  keyed.reserve(subs.size());
  // Subfolders are ordered by collation key. The name breaks ties between equal keys.
  for (const TDirEntryInfo& e : subs) keyed.emplace_back(CollationKey(e.Name, false), e.Name);
  std::sort(keyed.begin(), keyed.end());
  const QIcon folderIcon = model_->FolderIcon();
  for (const auto& [key, name] : keyed) {
    auto* child = new QTreeWidgetItem(node, {QString::fromStdString(name)});
    child->setData(0, kPathRole, QString::fromStdString(folder + name + "/"));
    child->setIcon(0, folderIcon);
    child->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    new QTreeWidgetItem(child, {kPlaceholder});
  }
  // An empty folder loses its expand arrow once it has been read.
  if (subs.empty()) node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
}

void TFileForm::SyncTree() {
  const std::string& folder = listing_.Folder;
  QTreeWidgetItem* best = nullptr;
  size_t bestLength = 0;
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) {
    QTreeWidgetItem* root = tree_->topLevelItem(i);
    const std::string path = root->data(0, kPathRole).toString().toStdString();
    // The root with the longest matching path wins. For "/media/usb/pics/", the root "/media/usb/"
    // beats "/".
    if (folder.starts_with(path) && path.size() > bestLength) {
      best = root;
      bestLength = path.size();
    }
  }
  QTreeWidgetItem* node = best;
  while (node != nullptr) {
    const std::string path = node->data(0, kPathRole).toString().toStdString();
    if (path == folder) break;
    // Expanding emits itemExpanded, and TreeExpanding fills the children before the loop below
    // looks for them.
    node->setExpanded(true);  // lists the children
    QTreeWidgetItem* next = nullptr;
    for (int i = 0; i < node->childCount() && next == nullptr; ++i) {
      const std::string childPath = node->child(i)->data(0, kPathRole).toString().toStdString();
      // Child paths end in a slash, so "/a/b/" is not taken as the start of "/a/bc/".
      if (!childPath.empty() && folder.starts_with(childPath)) next = node->child(i);
    }
    // When no child leads on, for example because the folder cannot be listed, the deepest node
    // reached is selected instead.
    if (next == nullptr) break;
    node = next;
  }
  if (node != nullptr) {
    tree_->setCurrentItem(node);
    tree_->scrollToItem(node);
  }
}

void TFileForm::ShowFolder(const std::string& folder, const std::string& selectName) {
  NavigateTo(folder, true);
  if (selectName.empty()) return;
  // Find runs on the new listing, so the name must match an entry of the folder just shown.
  if (const auto at = listing_.Find(selectName)) {
    SelectPositions({*at});
    CurrentListView()->scrollTo(model_->index(static_cast<int>(*at), 0));
  }
}

void TFileForm::LookBoxChange(bool fromHistory) {
  std::string path = lookBox_->lineEdit()->text().trimmed().toStdString();
  // An empty box means the root.
  if (path.empty()) path = "/";
  NavigateTo(path, !fromHistory);
}

void TFileForm::NavigateTo(const std::string& target, bool addToHistory) {
  // A run that is still going must not write into the listing that is about to be replaced.
  Thumbnailing_Stop();
  std::string folder = WithSlash(target);
  // A target that is not a folder is reported, and the root is shown instead.
  if (!IsDir(folder)) {
    ShowMsgBox("", "", kCannotAccess + target, mtWarning, mbOK, kAutomaticDefault, 0);
    folder = "/";
  }
  // UpdateFiles reads its folder from the path box, so the text must be set before the call.
  lookBox_->lineEdit()->setText(QString::fromStdString(folder));
  // When the listing fails, or is skipped because another one is running, the window falls back to
  // the root. A failure at the root itself is not retried.
  if (!UpdateFiles() && folder != "/") {
    ShowMsgBox("", "", kCannotAccess + folder, mtWarning, mbOK, kAutomaticDefault, 0);
    folder = "/";
    lookBox_->lineEdit()->setText("/");
    UpdateFiles();
  }
  // History records the folder actually shown, which may be the root after a fallback.
  if (addToHistory) history_.Visit(folder);
  UpdateNavigationButtons();
  // Code 0 lets pending events through, then posts 1, which moves the tree to the new folder.
  PostCommand(0);
}

bool TFileForm::UpdateFiles() {
  // Re-entry during a listing, sort or open, or after closing began, lists nothing and returns
  // false.
  if (busy_ || closing_) return false;
  // No result of the old listing may land in the new one.
  Thumbnailing_Stop(false);
  busy_ = true;
  StatusMessageSolo("Listing ...");
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TListing fresh = ListFolder(WithSlash(lookBox_->lineEdit()->text().toStdString()), NowMs());
  // The model is detached before the listing is replaced, so the views never read the listing
  // while it changes.
  model_->SetListing(nullptr);
  listing_ = std::move(fresh);
  // The new listing takes the window's current sort order.
  SortListing(listing_, sort_.Order);
  model_->SetListing(&listing_);
  if (listStyle_ == 0) SetListStyle(0);  // the columns follow the names
  Item("mnuSortComment")->setEnabled(listing_.CommentsLoaded());
  QApplication::restoreOverrideCursor();
  busy_ = false;
  // The new folder has not been thumbnailed yet, so in the thumbnail view the run can start again.
  thumbsDone_ = false;
  UpdateStatusBar();
  if (listStyle_ == 4) {
    PrepareThumbFolder();
    PostCommand(30);
  }
  // An unreadable folder still replaces the listing, but it returns false, so NavigateTo can fall
  // back.
  return listing_.Readable;
}

void TFileForm::UpdateNavigationButtons() {
  Item("mnuUp")->setEnabled(listing_.Folder != "/");
  // Back and Next are enabled together whenever there are two or more entries, wherever the
  // current position lies.
  const bool steps = history_.Entries().size() >= 2;
  Item("mnuBack")->setEnabled(steps);
  Item("mnuNext")->setEnabled(steps);
}

void TFileForm::btnNextClick(bool forward) {
  if (busy_) return;
  // IsDir is passed as the test for whether a stored folder still exists. The target is not added
  // to the history again.
  const auto found = history_.Step(forward, listing_.Folder, [](const std::string& f) { return IsDir(f); });
  if (found) NavigateTo(*found, false);
  UpdateNavigationButtons();
}

void TFileForm::BtnUpClick() {
  if (listing_.Folder.empty() || listing_.Folder == "/") return;
  const std::string here = listing_.Folder;
  const std::string parent = ParentFolder(here);
  NavigateTo(parent, true);
  // The folder we came from stays in sight.
  std::string name = here.substr(parent.size());
  if (!name.empty() && name.back() == '/') name.pop_back();
  if (const auto at = listing_.Find(name)) {
    SelectPositions({*at});
    CurrentListView()->scrollTo(model_->index(static_cast<int>(*at), 0));
  }
}

void TFileForm::btnRecentClick() {
  std::error_code ec;
  // The recent folder is created first, so the first visit does not land on the root.
  fs::create_directories(RecentFolder(), ec);
  NavigateTo(RecentFolder().string(), true);
}

void TFileForm::btnBookmarksClick() {
  std::vector<std::string> list = history_.Entries();
  if (list.empty()) return;
  const int chosen = ShowListDialog(1, 0, "Visited Folders", list, nullptr, listing_.Folder);
  // The chosen index is checked against the current entries before it is used.
  if (chosen < 0 || static_cast<size_t>(chosen) >= history_.Entries().size()) return;
  const std::string folder = history_.Entries()[static_cast<size_t>(chosen)];
  if (!IsDir(folder)) return;
  // The history position moves to the chosen entry, and the visit is not recorded again.
  history_.SetPosition(static_cast<size_t>(chosen));
  NavigateTo(folder, false);
}

void TFileForm::UserSort(TSortOrder order) {
  if (busy_) return;
  Thumbnailing_Stop();
  busy_ = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The selection is cleared because, after sorting, the same row numbers point at other records.
  xl_->selectionModel()->clear();
  SortListing(listing_, order);
  model_->Reset();
  QApplication::restoreOverrideCursor();
  busy_ = false;
  UpdateStatusBar();
  // The run goes by display positions: it starts again in the new order.
  if (listStyle_ == 4 && !thumbsDone_) PostCommand(30);
}

void TFileForm::HeaderClick(int column) {
  // The comment column cannot be sorted until the listing has loaded comments.
  if (column == TFileListModel::kComment && !listing_.CommentsLoaded()) return;
  UserSort(sort_.HeaderClick(column));
}

std::vector<size_t> TFileForm::SelectedPositions() const {
  std::vector<size_t> out;
  // With row selection in the details view, each row yields one index per column. Only column 0 is
  // counted, and the result is then sorted and made unique.
  for (const QModelIndex& i : xl_->selectionModel()->selectedIndexes())
    if (i.column() == 0) out.push_back(static_cast<size_t>(i.row()));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void TFileForm::SelectPositions(const std::vector<size_t>& positions) {
  QItemSelection selection;
  for (size_t p : positions) {
    const QModelIndex i = model_->index(static_cast<int>(p), 0);
    selection.select(i, i);
  }
  QItemSelectionModel* m = xl_->selectionModel();
  // The selection is replaced and not extended. An empty list clears it.
  m->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // The current index moves to the first position without changing the selection, so TypeAhead
  // continues from there.
  if (!positions.empty()) m->setCurrentIndex(model_->index(static_cast<int>(positions.front()), 0),
                                             QItemSelectionModel::NoUpdate);
}

void TFileForm::SelectWhere(const std::function<bool(const TFileRecord&)>& wanted) {
  std::vector<size_t> positions;
  for (size_t i = 0; i < listing_.Count(); ++i)
    if (wanted(listing_.At(i))) positions.push_back(i);
  SelectPositions(positions);
}

void TFileForm::FindFilename() {
  std::string text = findText_;
  if (!InputQueryEx("Enter partial DisplayName to find.", "e.g., \"fav\" to find \"myfavpic\"", text, 0, 0, 0))
    return;
  findText_ = text;
  // Both sides are lowered, so the match ignores case. For example, "Jpg" matches "holiday.JPG".
  const QString needle = QString::fromStdString(text).toLower();
  SelectWhere([&](const TFileRecord& r) {
    return QString::fromStdString(std::string(r.Name.View())).toLower().contains(needle);
  });
  if (SelectedPositions().empty())
    ShowMsgBox("", "", "No match found for\n" + text, mtInformation, mbOK, kAutomaticDefault, 0);
}

void TFileForm::TypeAhead(QChar letter) {
  const size_t n = listing_.Count();
  if (n == 0) return;
  const QModelIndex current = xl_->selectionModel()->currentIndex();
  // The search starts after the current entry and wraps round. With 5 entries and entry 3 current,
  // it tests 4, 0, 1, 2 and finally 3.
  const size_t start = current.isValid() ? static_cast<size_t>(current.row()) + 1 : 0;
  const QChar wanted = letter.toLower();
  for (size_t k = 0; k < n; ++k) {
    const size_t i = (start + k) % n;
    const QString name = QString::fromStdString(std::string(listing_.At(i).Name.View()));
    if (!name.isEmpty() && name.at(0).toLower() == wanted) {
      SelectPositions({i});
      CurrentListView()->scrollTo(model_->index(static_cast<int>(i), 0));
      return;
    }
  }
}

void TFileForm::ItemActivated(const QModelIndex& index, bool doubleClick) {
  if (!index.isValid() || busy_) return;
  // Click style 0 opens only on a double-click, and every other style only on a single click. The
  // other event is ignored, so nothing opens twice.
  if ((clickStyle_ == 0) != doubleClick) return;
  // In single-click styles a click with Ctrl or Shift only selects.
  if (!doubleClick && QApplication::keyboardModifiers() != Qt::NoModifier) return;
  XLDblClick();
}

void TFileForm::XLDblClick() {
  if (busy_) return;
  const std::vector<size_t> positions = SelectedPositions();
  if (positions.empty()) return;
  // PlanOpen decides what opens and how; this method only applies the plan.
  OpenPlan(PlanOpen(listing_, positions, useViewerForMedia_));
}

void TFileForm::OpenPlan(const TOpenPlan& plan) {
  if (!plan.Folder.empty()) {
    // An inaccessible folder is reported and the current folder is listed again, so it no longer
    // shows the stale entry.
    if (!IsDir(plan.Folder)) {
      ShowMsgBox("", "", kFolderCannotBeAccessed, mtWarning, mbOK, kAutomaticDefault, 0);
      UpdateFiles();
      return;
    }
    NavigateTo(plan.Folder, true);
    return;
  }
  std::error_code ec;
  // Only the first named target is tested: the first picture, otherwise the bookmark list,
  // otherwise the first desktop file.
  const std::string& named = !plan.First.empty() ? plan.First : !plan.Bookmarks.empty() ? plan.Bookmarks
                             : !plan.Desktop.empty() ? plan.Desktop.front() : std::string();
  if (!named.empty() && !fs::exists(named, ec)) {
    // Gone since the listing: show what is there now.
    if (IsDir(listing_.Folder))
      UpdateFiles();
    else
      NavigateTo("/", true);
    return;
  }
  if (!plan.Bookmarks.empty() && LoadBookmarks) LoadBookmarks(plan.Bookmarks);
  if (!plan.First.empty()) {
    // One picture with at most one selected entry goes straight to the viewer. Anything more goes
    // through OpenPictures, with the bookmark settings.
    if (plan.MorePictures.empty() && SelectedPositions().size() <= 1) {
      if (OpenInViewer) OpenInViewer(plan.First);
    } else if (OpenPictures) {
      OpenPictures(plan.First, plan.MorePictures, plan.ReplaceBookmarks);
    }
  }
  if (plan.Desktop.empty()) return;
  // When the plan asks for it, the user confirms before several files open in other programs.
  if (plan.AskBeforeDesktop &&
      ShowMsgBox("", "", "Open " + std::to_string(plan.Desktop.size()) + " files with their applications?",
                 mtConfirmation, mbOK | mbCancel, kAutomaticDefault, 0) != mrOk)
    return;
  for (const std::string& file : plan.Desktop) {
    // The first file that has no associated program ends the loop with a warning, and the rest
    // stay unopened.
    if (!Desktop().OpenFile(fs::path(file))) {
      ShowMsgBox("", "", "Associated application not found.", mtWarning, mbOK, kAutomaticDefault, 0);
      return;
    }
  }
}

void TFileForm::StatusMessageSolo(const QString& text) {
  statusPanels_[0]->setText(text);
  // Panels 1..3 stay hidden until the next UpdateStatusBar shows them again.
  for (int i = 1; i < 4; ++i) statusPanels_[i]->setVisible(false);
}

void TFileForm::UpdateStatusBar() {
  const std::vector<size_t> selected = SelectedPositions();
  QString texts[3];
  if (selected.empty()) {
    texts[0] = QString::number(listing_.Count()) + " object(s)";
    // With nothing selected, the panels show the object count and the folder's total size, or ".."
    // when the total is 0.
    texts[1] = listing_.FolderTotal == 0 ? QString("..") : QString::fromStdString(FileSizeText(listing_.FolderTotal));
  } else if (selected.size() == 1) {
    TFileRecord& r = listing_.At(selected.front());
    texts[0] = "item selected";
    texts[1] = QString::fromStdString(std::string(TypeTextOf(listing_, r)));
    const QString date = TFileListModel::DateText(r);
    texts[2] = r.IsFolder() ? date : QString::fromStdString(FileSizeText(r.Size())) + ", " + date;
  } else {
    texts[0] = QString::number(selected.size()) + " object(s) selected";
  }
  for (int i = 0; i < 3; ++i) {
    QLabel* panel = statusPanels_[i];
    panel->setText(texts[i]);
    // Panel 0 always shows, even when empty. The others show only with text.
    panel->setVisible(i == 0 || !texts[i].isEmpty());
    const int margins = panel->contentsMargins().left() + panel->contentsMargins().right();
    // Each panel is at least as wide as its text plus 12 pixels and its margins.
    panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(texts[i]) + 12 + margins);
  }
  statusPanels_[3]->setVisible(false);
}

// The event is handled in customEvent on a later turn of the event loop. Qt takes ownership and
// deletes it after delivery.
void TFileForm::PostCommand(int code) { QCoreApplication::postEvent(this, new TExplorerCommandEvent(code)); }

void TFileForm::ExplorerCommand(int code) {
  // Example: 30 posts 31, and 31 does the work. Each command thus waits behind events that were
  // already queued.
  if (code % 2 == 0) {
    PostCommand(code + 1);
    return;
  }
  // Work that arrives during a listing, sort or open, or while closing, is dropped and not
  // retried.
  if (busy_ || closing_) return;
  switch (code) {
    case 1:
      if (panelSide_->isVisible()) SyncTree();
      break;
    case 21:
      ThumbProgress();
      break;
    case 31:
      if (listStyle_ == 4) {
        Thumbnailing_Stop(false);
        Thumbnailing_Resume();
      }
      break;
    case 61:
      UpdateFiles();
      break;
    case 71:
      UpdateStatusBar();
      break;
    default:
      break;
  }
}

void TFileForm::customEvent(QEvent* event) {
  if (event->type() == static_cast<QEvent::Type>(kExplorerCommand))
    ExplorerCommand(static_cast<TExplorerCommandEvent*>(event)->Code);
  else
    QMainWindow::customEvent(event);
}

bool TFileForm::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are handled here. Other events take the default route.
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  if (watched == tree_) {
    // The tree hands these keys to the list as paging keys.
    static const std::pair<QChar, Qt::Key> kForward[] = {
        {'!', Qt::Key_PageUp}, {'"', Qt::Key_PageDown}, {'#', Qt::Key_End}, {'$', Qt::Key_Home}};
    for (const auto& [c, k] : kForward)
      if (key->text() == QString(c)) {
        QKeyEvent paging(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(CurrentListView(), &paging);
        return true;
      }
    // Other keys in the tree stay with the tree.
    return false;
  }
  // F5 posts 60, which becomes 61 and lists the folder again once pending events are through.
  if (key->key() == Qt::Key_F5) {
    PostCommand(60);
    return true;
  }
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    XLDblClick();
    return true;
  }
  const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
  // Plain or shifted letters start a type-ahead search. The keypad flag is ignored, while Ctrl or
  // Alt combinations pass through to the view.
  if (key->key() >= Qt::Key_A && key->key() <= Qt::Key_Z && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    TypeAhead(QChar('a' + (key->key() - Qt::Key_A)));
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TFileForm::closeEvent(QCloseEvent* event) {
  // Hidden, not destroyed: the run stops and the busy workers are waited for.
  closing_ = true;
  Thumbnailing_Stop(false);
  DropThumbEngine();
  QMainWindow::closeEvent(event);
  // The viewer is shown after the window has hidden.
  if (ShowViewer) ShowViewer();
}

void TFileForm::TileWith(TTileMode mode) {
  QWidget* viewer = ViewerWindow ? ViewerWindow() : nullptr;
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // Tiling needs both the viewer window and a screen. Otherwise nothing moves.
  if (viewer == nullptr || screen == nullptr) return;
  const QRect a = screen->availableGeometry();
  const TTiledBounds t = TileWindows(mode, {a.left(), a.top(), a.left() + a.width(), a.top() + a.height()});
  auto place = [](QWidget* w, const TWindowBounds& b) {
    // showNormal comes first, so a maximized window takes the new geometry.
    w->showNormal();
    w->setGeometry(b.Left, b.Top, b.Right - b.Left, b.Bottom - b.Top);
  };
  place(viewer, t.Viewer);
  place(this, t.Explorer);
  viewer->raise();
  // The explorer is raised after the viewer, so it ends up on top and active.
  raise();
  activateWindow();
}

}  // namespace kelvra
