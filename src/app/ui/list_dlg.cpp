/*
 * Shows a TListDialogModel in a resizable window with a label, a list view, Clear/Ok/Cancel/Help
 * buttons and a status line. The model owns the list, the selection, the texts and the button
 * states. Refresh copies all of them into the widgets after every model change. TakeViewSelection
 * sends the user's selection back, and syncing_ keeps Refresh's own selection changes from echoing
 * into the model. showEvent runs the model's Activate once. done stores the window geometry in a
 * static shared by every list dialog of the run, and ApplyResult hands the outcome to the caller
 * after exec.
 */
#include "app/ui/list_dlg.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kelvra {

// The working list as the view reads it, row by row, without copying it into items.
class TListChoices : public QAbstractListModel {
 public:
  // Holds a reference and reads Items() on every call, so after each model change Reset must tell
  // the view to query again.
  explicit TListChoices(const TListDialogModel& model, QObject* parent) : QAbstractListModel(parent), model_(model) {}

  int rowCount(const QModelIndex& parent = {}) const override {
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(model_.Items().size());
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Rows at or past Items().size() give an empty value, in case the view asks before the next
    // Reset.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    return QString::fromStdString(model_.Items()[static_cast<size_t>(index.row())]);
  }
  void Reset() {
    beginResetModel();
    endResetModel();
  }

 private:
  const TListDialogModel& model_;
};

// Static, so one dialog's closing geometry is offered to the next.
std::optional<QRect> TListDlg::lastBounds_;

namespace {

// The square size in pixels used when no remembered geometry fits the screen.
constexpr int kFirstSize = 400;
constexpr int kMinClientWidth = 340;
constexpr int kNarrowWidth = 330;
constexpr int kMinHeight = 240;

// Falls back to the primary screen while the widget is not yet on a screen. This can still return
// null when there is no screen at all.
QScreen* ScreenOf(const QWidget* w) {
  QScreen* s = w->screen();
  return s != nullptr ? s : QGuiApplication::primaryScreen();
}

}  // namespace

TListDlg::TListDlg(int mode, int helpContext, const std::string& caption, const std::vector<std::string>& list,
                   const std::vector<int>* flags, const std::string& current, std::function<void(int)> help,
                   QWidget* parent, TListProbes probes)
    : QDialog(parent), model_(mode, list, flags, current, std::move(probes)), helpContext_(helpContext),
      help_(std::move(help)) {
  setObjectName("ListDlg");
  setWindowTitle(QString::fromStdString(caption));

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  // The window's own size rule (see resizeEvent) decides how small it may get.
  outer->setSizeConstraint(QLayout::SetNoConstraint);

  auto* body = new QVBoxLayout;
  body->setContentsMargins(8, 8, 8, 6);
  label_ = new QLabel(this);
  label_->setObjectName("Label1");
  body->addWidget(label_);

  choices_ = new TListChoices(model_, this);
  view_ = new QListView(this);
  view_->setObjectName("VChoices");
  view_->setModel(choices_);
  view_->setUniformItemSizes(true);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Extended selection (ranges, Ctrl and Shift) only when the model says the mode allows several
  // entries.
  view_->setSelectionMode(model_.MultiSelect() ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
  // Lets eventFilter see the view's key releases for the Delete key.
  view_->installEventFilter(this);
  body->addWidget(view_, 1);

  auto* row = new QHBoxLayout;
  row->addStretch(1);
  clear_ = new QPushButton("Cl&ear", this);
  clear_->setObjectName("btnClear");
  ok_ = new QPushButton("&Ok", this);
  ok_->setObjectName("OKBtn");
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setObjectName("CancelBtn");
  helpButton_ = new QPushButton("&Help", this);
  helpButton_->setObjectName("HelpBtn");
  // No button takes Enter merely by having focus. Ok, made default below, is the one Enter
  // presses.
  for (QPushButton* b : {clear_, ok_, cancel_, helpButton_}) {
    b->setAutoDefault(false);
    row->addWidget(b);
  }
  ok_->setDefault(true);
  body->addLayout(row);
  outer->addLayout(body, 1);

  statusBar_ = new QStatusBar(this);
  statusBar_->setSizeGripEnabled(false);
  statusText_ = new QLabel(this);
  statusText_->setObjectName("StatusText");
  statusBar_->addWidget(statusText_, 1);
  outer->addWidget(statusBar_);

  connect(clear_, &QPushButton::clicked, this, [this] {
    model_.ClearClick();
    Refresh();
  });
  // accepted_ is set only here. Esc, Cancel and the close button leave it false, so ApplyResult
  // returns -1 for them.
  connect(ok_, &QPushButton::clicked, this, [this] {
    accepted_ = true;
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // help_ may be empty, and then the button does nothing. The dialog stays open either way.
  connect(helpButton_, &QPushButton::clicked, this, [this] {
    if (help_) help_(helpContext_);
  });
  // Fires for the user's clicks and also for Refresh's own changes, which TakeViewSelection
  // ignores while syncing_ is set.
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { TakeViewSelection(); });

  // Placed before the first Refresh, so the size is settled when the focused row is scrolled into
  // view.
  PlaceWindow();
  Refresh();
}

TListDlg::~TListDlg() = default;

void TListDlg::PlaceWindow() {
  const QScreen* screen = ScreenOf(this);
  // Without a screen, 1024x768 stands in for the screen rectangle.
  const QRect whole = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  // The remembered rectangle is reused only if its right and bottom edges fit within the screen's
  // width and height. For example, a 500 px wide box at x 1600 is dropped on a 1920 px screen,
  // because 2100 > 1920.
  if (lastBounds_ && lastBounds_->x() + lastBounds_->width() <= whole.width() &&
      lastBounds_->y() + lastBounds_->height() <= whole.height()) {
    setGeometry(*lastBounds_);
    return;
  }
  resize(kFirstSize, kFirstSize);
  // Centred on the area free of task bars. For example, an available area centred at (960,520)
  // puts the top-left at (760,320).
  const QRect area = screen != nullptr ? screen->availableGeometry() : whole;
  move(area.center() - QPoint(kFirstSize / 2, kFirstSize / 2));
}

void TListDlg::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // Runs only on the first show. Later shows, such as after a minimise, skip Activate.
  if (activated_) return;
  activated_ = true;
  const std::string checking = model_.CheckingStatus();
  // When the model reports a checking text, that text is painted at once by repaint, because
  // Activate blocks the event loop. The wait cursor covers the same span and is restored only when
  // it was set.
  if (!checking.empty()) {
    statusText_->setText(QString::fromStdString(checking));
    statusText_->repaint();
    QApplication::setOverrideCursor(Qt::WaitCursor);
  }
  model_.Activate();
  if (!checking.empty()) QApplication::restoreOverrideCursor();
  Refresh();
}

void TListDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  // For example, a drag to 300x200 resizes to 330x240. The nested resizeEvent then finds 330 and
  // 240 already in place and stops.
  const int w = width() < kMinClientWidth ? kNarrowWidth : width();
  const int h = std::max(height(), kMinHeight);
  if (w != width() || h != height()) resize(w, h);
}

bool TListDlg::eventFilter(QObject* watched, QEvent* e) {
  // Acts on key release in the view only. The event is consumed, so the view does not also handle
  // it.
  if (watched == view_ && e->type() == QEvent::KeyRelease &&
      static_cast<QKeyEvent*>(e)->key() == Qt::Key_Delete) {
    model_.DeleteSelected();
    Refresh();
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

void TListDlg::done(int r) {
  // Runs for both OK and Cancel, because accept and reject both end in done.
  lastBounds_ = geometry();
  QDialog::done(r);
}

void TListDlg::Refresh() {
  // Reset and select emit selectionChanged. syncing_ stops TakeViewSelection from writing this
  // programmatic selection back into the model.
  syncing_ = true;
  choices_->Reset();
  QItemSelection selection;
  for (const auto& [first, last] : model_.SelectedRanges())
    selection.select(choices_->index(static_cast<int>(first)), choices_->index(static_cast<int>(last)));
  view_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  // A negative FocusRow means no focus row. NoUpdate moves the current index without touching the
  // selection just set.
  if (model_.FocusRow() >= 0) {
    const QModelIndex focus = choices_->index(static_cast<int>(model_.FocusRow()));
    view_->selectionModel()->setCurrentIndex(focus, QItemSelectionModel::NoUpdate);
    view_->scrollTo(focus);
  }
  syncing_ = false;

  label_->setText(QString::fromStdString(model_.Label()));
  statusText_->setText(QString::fromStdString(model_.Status()));
  const TListButtons& b = model_.Buttons();
  clear_->setText(QString::fromStdString(b.ClearCaption));
  clear_->setVisible(b.ClearVisible);
  clear_->setEnabled(b.ClearEnabled);
  ok_->setEnabled(b.OkEnabled);
}

void TListDlg::TakeViewSelection() {
  // Skips changes made by Refresh, which already match the model.
  if (syncing_) return;
  std::vector<TRowRange> ranges;
  // QItemSelectionRange's top and bottom are inclusive rows, the same form SelectedRanges uses.
  for (const QItemSelectionRange& r : view_->selectionModel()->selection())
    ranges.emplace_back(static_cast<size_t>(r.top()), static_cast<size_t>(r.bottom()));
  model_.SetSelection(ranges);
  // Only the status line follows a user selection. The label and buttons are redrawn at the next
  // Refresh.
  statusText_->setText(QString::fromStdString(model_.Status()));
}

int TListDlg::ApplyResult(std::vector<std::string>& list, std::vector<int>* flags) const {
  return accepted_ ? model_.Accept(list, flags) : -1;
}

int QtShowListDialog(int mode, int helpContext, const std::string& caption, std::vector<std::string>& list,
                     std::vector<int>* flags, const std::string& current, std::function<void(int)> help,
                     QWidget* parent) {
  TListDlg dlg(mode, helpContext, caption, list, flags, current, std::move(help), parent);
  // The exec result is ignored: accepted_ alone decides what ApplyResult does.
  dlg.exec();
  return dlg.ApplyResult(list, flags);
}

}  // namespace kelvra
