/*
 * Builds the explorer window and keeps its look in step with the settings record. The constructor
 * must run in this order: BuildMenus registers the actions and drop-down menus, BuildBars looks
 * those up by name, and ConnectCommands needs both the actions and the splitter. Then the window
 * applies a default-constructed record, loads the visited folders and fills the tree. Every change
 * of style, thumbnail size or font ends in SetListStyle, which sets the icon and grid sizes, tells
 * the model whether it shows thumbnails, and stops or restarts the background thumbnail run.
 * StoreSettings writes back the fields that ApplySettings reads, and it reads the bar and tree
 * states from the menu check marks, so the Show methods keep those marks matched to the widgets.
 */
#include "explorer/ui/file_form.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStackedWidget>
#include <QTreeView>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "explorer/ui/explorer_menus.h"
#include "explorer/ui/file_list_model.h"
#include "platform/app_info.h"
#include "platform/desktop.h"
#include "platform/folders.h"

namespace kelvra {

namespace {

constexpr int kMinWindowSide = 64;
constexpr int kMinTreeWidth = 96;  // the splitter's minimum
constexpr int kThumbSteps = 8;
// ListFont packs the point size into the low six bits (0..63) and boldness into bit 0x40. For
// example, 0x4C is 12 points, bold.
constexpr int kFontSizeBits = 0x3F;
constexpr int kFontBold = 0x40;
constexpr int kMaxListColumn = 320;
constexpr int kMaxStartFontSize = 12;

}  // namespace

TWindowBounds PlaceExplorerWindow(const TWindowBounds& saved, int screenWidth, int screenHeight) {
  const bool fits = saved.Right - saved.Left >= kMinWindowSide && saved.Bottom - saved.Top >= kMinWindowSide &&
                    saved.Left >= 0 && saved.Top >= 0 && saved.Right <= screenWidth && saved.Bottom <= screenHeight;
  if (fits) return saved;
  // Worked example on a 1920x1080 screen whose saved bounds are off screen: width 1440, height
  // 810, left 240, top 135, giving {240, 135, 1680, 945}.
  const int width = screenWidth * 3 / 4;
  const int height = screenHeight * 3 / 4;
  const int left = (screenWidth - width) / 2;
  const int top = (screenHeight - height) / 2;
  return {left, top, left + width, top + height};
}

TFileForm::TFileForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName("FileForm");
  setWindowTitle(kCaption);
  BuildMenus();
  BuildBars();
  BuildStatusBar();
  ConnectCommands();
  ConnectBrowseCommands();
  ConnectThumbCommands();
  // A default-constructed record gives every widget a consistent starting state before the menu
  // checks, the tree width and the view style are first read.
  ApplySettings(TEControls8900());
  history_.Load(ProgramFolder() / kHistoryFile);
  TreeInit();
}

TFileForm::~TFileForm() {
  // The workers finish before the listing they write into goes, and the views outlive
  // the listing they show: detach them first.
  closing_ = true;
  DropThumbEngine();
  model_->SetListing(nullptr);
  try {
    history_.Save(ProgramFolder() / kHistoryFile);
  } catch (const std::exception&) {
    // The visited folders are a convenience: a full disk must not stop the exit.
  }
}

QAction* TFileForm::Item(const std::string& name) const { return menus_.Item(name); }

QMenu* TFileForm::Menu(const std::string& name) const { return menus_.Menu(name); }

void TFileForm::BuildMenus() {
  // After this call, each item in the table can be reached through Item(name). The drop-down menus
  // below and the tool buttons depend on that.
  menus_.Build(*this, ExplorerMenuItems(), {});

  // The view styles exclude each other.
  auto* styles = new QActionGroup(this);
  // The group makes the four style actions exclusive. SetListStyle only checks the new style, and
  // the group unchecks the old one.
  for (const char* name : ExplorerViewMenuItems()) styles->addAction(Item(name));

  // The drop-down menus of the tool buttons Views and Slides.
  const std::pair<const char*, std::span<const char* const>> dropDowns[] = {
      {"ViewMenu", ExplorerViewMenuItems()}, {"SlideSubMenu", ExplorerSlideMenuItems()}};
  // The same QAction objects sit in the main menu and in the drop-down, so check marks and enabled
  // states are shared. Registering each menu under its name lets BuildBars find it with Menu().
  for (const auto& [menuName, names] : dropDowns) {
    auto* m = new QMenu(this);
    m->setObjectName(menuName);
    for (const char* name : names) m->addAction(Item(name));
    menus_.AddMenu(menuName, m);
  }
}

void TFileForm::DropDown(QAction* button, QMenu* menu) {
  // The buttons given here are created with an empty command name. The button has to be enabled
  // here, or its menu could never be opened.
  button->setEnabled(true);
  button->setMenu(menu);
  // With InstantPopup, a click opens the menu instead of triggering the button's action. The cast
  // yields null when the action is not on toolBar1_, and then the mode is left unchanged.
  if (auto* b = qobject_cast<QToolButton*>(toolBar1_->widgetForAction(button)))
    b->setPopupMode(QToolButton::InstantPopup);
}

void TFileForm::BuildBars() {
  auto* central = new QWidget(this);
  central->setObjectName("PanelMain");
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QStyle* st = style();
  auto icon = [st](QStyle::StandardPixmap sp) { return st->standardIcon(sp); };

  toolBar1_ = new QToolBar(central);
  toolBar1_->setObjectName("ToolBar1");
  toolBar1_->setMovable(false);
  menus_.AddToolButton(*toolBar1_, "btnBack", "Back", "Back", icon(QStyle::SP_ArrowBack), "mnuBack");
  menus_.AddToolButton(*toolBar1_, "btnNext", "Next", "Next", icon(QStyle::SP_ArrowForward), "mnuNext");
  menus_.AddToolButton(*toolBar1_, "btnUp", "Up", "Up one level", icon(QStyle::SP_FileDialogToParent), "mnuUp");
  toolBar1_->addSeparator();
  menus_.AddToolButton(*toolBar1_, "btnOpenX", "Open", "Open", icon(QStyle::SP_DialogOpenButton), "");
  menus_.AddToolButton(*toolBar1_, "btnCopy", "Copy", "Copy/move", icon(QStyle::SP_FileLinkIcon), "mnuFCopy");
  menus_.AddToolButton(*toolBar1_, "btnDelete", "Delete", "Recycle/delete", icon(QStyle::SP_TrashIcon), "mnuFDelete");
  menus_.AddToolButton(*toolBar1_, "btnInfo", "Info", "File info", icon(QStyle::SP_MessageBoxInformation), "mnuInfo");
  toolBar1_->addSeparator();
  DropDown(menus_.AddToolButton(*toolBar1_, "btnSlides", "Slides", "Slides", icon(QStyle::SP_MediaPlay), ""),
           Menu("SlideSubMenu"));
  DropDown(menus_.AddToolButton(*toolBar1_, "btnViews", "Views", "Views", icon(QStyle::SP_FileDialogDetailedView), ""),
           Menu("ViewMenu"));
  toolBar1_->addSeparator();

  // The thumbnail size: 1 smallest .. 8 largest. Sizes change with the thumbnail view.
  auto* thumbsDn = new QToolButton(toolBar1_);
  thumbsDn->setObjectName("btnThumbsDn");
  thumbsDn->setText("-");
  thumbsDn->setToolTip("Smaller thumbnails");
  thumbsBar_ = new QSlider(Qt::Horizontal, toolBar1_);
  thumbsBar_->setObjectName("ThumbsBar");
  thumbsBar_->setRange(1, kThumbSteps);
  thumbsBar_->setPageStep(1);
  thumbsBar_->setTickPosition(QSlider::TicksBelow);
  thumbsBar_->setFixedWidth(120);
  thumbsBar_->setToolTip("Thumbnail size");
  auto* thumbsUp = new QToolButton(toolBar1_);
  thumbsUp->setObjectName("btnThumbsUp");
  thumbsUp->setText("+");
  thumbsUp->setToolTip("Larger thumbnails");
  for (QWidget* w : {static_cast<QWidget*>(thumbsDn), static_cast<QWidget*>(thumbsBar_),
                     static_cast<QWidget*>(thumbsUp)})
    toolBar1_->addWidget(w);
  // SetThumbStep clamps to 1..8, so "-" at step 1 or "+" at step 8 leaves the slider as it is.
  connect(thumbsDn, &QToolButton::clicked, this, [this] { SetThumbStep(thumbsBar_->value() - 1); });
  connect(thumbsUp, &QToolButton::clicked, this, [this] { SetThumbStep(thumbsBar_->value() + 1); });
  // SetThumbStep calls setValue again, which comes back here once with the clamped step.
  connect(thumbsBar_, &QSlider::valueChanged, this, [this](int step) { SetThumbStep(step); });
  column->addWidget(toolBar1_);

  // The second tool bar and the path box.
  panelTools_ = new QWidget(central);
  panelTools_->setObjectName("PanelTools");
  auto* toolsRow = new QHBoxLayout(panelTools_);
  toolsRow->setContentsMargins(2, 0, 2, 2);
  toolBar2_ = new QToolBar(panelTools_);
  toolBar2_->setObjectName("ToolBar2");
  toolBar2_->setMovable(false);
  toolBar2_->setIconSize(QSize(18, 18));
  menus_.AddToolButton(*toolBar2_, "btnTree", "Tree", "Folder tree", icon(QStyle::SP_DirIcon), "mnuFolderTree");
  menus_.AddToolButton(*toolBar2_, "btnMarks", "Marks", "Visited folders", icon(QStyle::SP_FileDialogListView), "mnuHistory");
  menus_.AddToolButton(*toolBar2_, "btnRecent", "Recent", "Recent folders", icon(QStyle::SP_DirLinkIcon), "mnuRecent");
  toolsRow->addWidget(toolBar2_);
  lookBox_ = new QComboBox(panelTools_);
  lookBox_->setObjectName("LookBox");
  lookBox_->setEditable(true);
  lookBox_->setInsertPolicy(QComboBox::NoInsert);
  // Long mount paths in the list must not widen the window.
  lookBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  lookBox_->setMinimumContentsLength(12);
  lookBox_->lineEdit()->setPlaceholderText("Folder");
  toolsRow->addWidget(lookBox_, 1);
  column->addWidget(panelTools_);

  // The folder tree, the splitter and the file list.
  hSplitter_ = new QSplitter(Qt::Horizontal, central);
  hSplitter_->setObjectName("HSplitter");
  // Together with the tree panel's minimum width, this keeps the tree at least kMinTreeWidth
  // pixels wide however the handle is dragged.
  hSplitter_->setChildrenCollapsible(false);
  panelSide_ = new QWidget(hSplitter_);
  panelSide_->setObjectName("PanelSide");
  panelSide_->setMinimumWidth(kMinTreeWidth);
  auto* sideColumn = new QVBoxLayout(panelSide_);
  sideColumn->setContentsMargins(0, 0, 0, 0);
  tree_ = new QTreeWidget(panelSide_);
  tree_->setObjectName("Tree");
  tree_->header()->hide();
  sideColumn->addWidget(tree_);
  // One model, two views sharing one selection: the list view for the list, icon and
  // thumbnail styles, the tree view for the details with its columns.
  listStack_ = new QStackedWidget(hSplitter_);
  listStack_->setObjectName("PanelList");
  model_ = new TFileListModel(this);
  xl_ = new QListView(listStack_);
  xl_->setObjectName("XL");
  xl_->setModel(model_);
  xl_->setUniformItemSizes(true);
  // Batched layout places items 500 at a time between events, so a very large folder does not
  // stall the window while it is laid out.
  xl_->setLayoutMode(QListView::Batched);
  xl_->setBatchSize(500);
  xl_->setResizeMode(QListView::Adjust);
  xl_->setMovement(QListView::Static);
  xl_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  xl_->setWordWrap(true);
  delegate_ = new TThumbDelegate(this);
  xl_->setItemDelegate(delegate_);
  details_ = new QTreeView(listStack_);
  details_->setObjectName("XLDetails");
  details_->setModel(model_);
  details_->setItemDelegate(delegate_);
  // Both views share xl_'s selection model. That is why SelectedPositions and SelectPositions can
  // go through xl_ alone, whichever view is showing.
  details_->setSelectionModel(xl_->selectionModel());
  details_->setRootIsDecorated(false);
  details_->setItemsExpandable(false);
  details_->setUniformRowHeights(true);
  details_->setAllColumnsShowFocus(true);
  details_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  details_->setSelectionBehavior(QAbstractItemView::SelectRows);
  details_->header()->setSectionsClickable(true);
  details_->header()->setStretchLastSection(true);
  const int widths[] = {150, 80, 150, 120};
  // Only the first four columns get starting widths. The last column stretches to fill the rest.
  for (int c = 0; c < 4; ++c) details_->header()->resizeSection(c, widths[c]);
  listStack_->addWidget(xl_);
  // The stack holds xl_ and details_. SetListStyle chooses between them by widget, not by index.
  listStack_->addWidget(details_);
  hSplitter_->addWidget(panelSide_);
  hSplitter_->addWidget(listStack_);
  hSplitter_->setStretchFactor(0, 0);
  hSplitter_->setStretchFactor(1, 1);
  column->addWidget(hSplitter_, 1);
  setCentralWidget(central);
}

void TFileForm::BuildStatusBar() {
  QStatusBar* bar = statusBar();
  bar->setObjectName("StatusBarX");
  // Panel 0 carries the main text and panels 1..2 carry the details; UpdateStatusBar keeps panel 3
  // hidden. The starting texts stay only until UpdateStatusBar first runs.
  const int widths[4] = {110, 50, 50, 50};
  const char* texts[4] = {"Ready", ".", "..", "..."};
  for (int i = 0; i < 4; ++i) {
    auto* label = new QLabel(texts[i], bar);
    label->setObjectName(QString("StatusPanel%1").arg(i));
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setContentsMargins(4, 0, 4, 0);
    label->setMinimumWidth(widths[i]);
    bar->addWidget(label);
    statusPanels_[i] = label;
  }
}

void TFileForm::ConnectCommands() {
  // The handlers call setChecked on the action that sent the signal. Qt emits toggled only when
  // the state changes, so this cannot loop.
  connect(Item("mnuToolBar"), &QAction::toggled, this, &TFileForm::ShowToolBar);
  connect(Item("mnuButtonText"), &QAction::toggled, this, &TFileForm::ShowButtonText);
  connect(Item("mnuStatusBar"), &QAction::toggled, this, &TFileForm::ShowStatusBar);
  connect(Item("mnuFolderTree"), &QAction::toggled, this, &TFileForm::ShowFolderTree);
  // Tracking drags here lets ShowFolderTree restore the last width after the tree was hidden.
  connect(hSplitter_, &QSplitter::splitterMoved, this, [this] { treeWidth_ = panelSide_->width(); });
  connect(Item("mnuHelpContents"), &QAction::triggered, this, [this] {
    // The application's handler takes precedence. Without one, the help page bundled in the
    // resource folder opens with the desktop's default program.
    if (HelpHandler)
      HelpHandler(0);
    else
      Desktop().OpenFile(ResourceFolder() / "help" / "index.html");
  });
}

void TFileForm::ShowToolBar(bool on) {
  // Setting the check here keeps the menu right when the call comes from ApplySettings rather than
  // from the menu. StoreSettings reads this mark.
  Item("mnuToolBar")->setChecked(on);
  toolBar1_->setVisible(on);
}

void TFileForm::ShowButtonText(bool on) {
  Item("mnuButtonText")->setChecked(on);
  // The main bar puts text under its icons, and the smaller second bar puts text beside them.
  toolBar1_->setToolButtonStyle(on ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
  toolBar2_->setToolButtonStyle(on ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
}

void TFileForm::ShowStatusBar(bool on) {
  Item("mnuStatusBar")->setChecked(on);
  statusBar()->setVisible(on);
}

void TFileForm::ShowFolderTree(bool on) {
  Item("mnuFolderTree")->setChecked(on);
  panelSide_->setVisible(on);
  // Only a visible tree gets its width back, from treeWidth_, which is kept while the tree is
  // hidden.
  if (on) SetTreeWidth(treeWidth_);
}

void TFileForm::SetTreeWidth(int width) {
  treeWidth_ = std::max(width, kMinTreeWidth);
  // Example: splitter 800 px wide, handle 5 px, tree 200 px gives a list of 595 px. The floor of 1
  // keeps the size positive before the splitter has its real width.
  const int rest = std::max(hSplitter_->width() - treeWidth_ - hSplitter_->handleWidth(), 1);
  hSplitter_->setSizes({treeWidth_, rest});
}

void TFileForm::SetListStyle(int style) {
  // Accepted styles are 0 list, 2 details, 3 icons and 4 thumbnails. Any other value, 1 included,
  // falls back to 0.
  if (style != 2 && style != 3 && style != 4) style = 0;
  const bool wasThumbs = listStyle_ == 4;
  const QSize wasIconSize = xl_->iconSize();
  listStyle_ = style;
  const char* item = style == 4 ? "mnuThumbnails" : style == 3 ? "mnuIcons" : style == 2 ? "mnuDetails" : "mnuList";
  Item(item)->setChecked(true);
  // List and details use 16-pixel icons and the icon style uses 32. The thumbnail style replaces
  // this with the slider's size.
  const int iconSide = style == 0 || style == 2 ? 16 : 32;
  xl_->setViewMode(style == 3 || style == 4 ? QListView::IconMode : QListView::ListMode);
  // In the list style, items flow top to bottom and wrap into columns. In icon and thumbnail
  // styles, they fill rows from left to right.
  xl_->setFlow(style == 0 ? QListView::TopToBottom : QListView::LeftToRight);
  xl_->setWrapping(true);
  xl_->setMovement(QListView::Static);
  details_->setIconSize(QSize(16, 16));
  const QFontMetrics fm(xl_->font());
  if (style == 4) {
    const auto [w, h] = ThumbnailSize(thumbsBar_->value());
    // The DPI falls back to 96 when Qt reports none. At 144 DPI, the 8-pixel side padding becomes
    // 12, and the cell adds two text lines plus 8 pixels below the picture.
    const int dpi = logicalDpiX() > 0 ? logicalDpiX() : 96;
    xl_->setIconSize(QSize(w, h));
    xl_->setGridSize(QSize(w + 8 * dpi / 96, h + 2 * fm.height() + 8));
  } else if (style == 3) {
    xl_->setIconSize(QSize(iconSide, iconSide));
    // Icon cells are at least 96 pixels wide, or 14 average characters. With 7-pixel characters
    // that gives 98.
    xl_->setGridSize(QSize(std::max(96, fm.averageCharWidth() * 14), iconSide + 2 * fm.height() + 10));
  } else if (style == 0) {
    // The list's columns are as wide as the widest name (within reason).
    int widest = fm.averageCharWidth() * 12;
    // Measuring stops once a name reaches kMaxListColumn, so a huge folder is not measured name by
    // name to the end.
    for (size_t i = 0; i < listing_.Count() && widest < kMaxListColumn; ++i)
      widest = std::max(widest, fm.horizontalAdvance(QString::fromUtf8(listing_.At(i).Name.View().data(),
                                                                         static_cast<int>(listing_.At(i).Name.Length))));
    xl_->setIconSize(QSize(iconSide, iconSide));
    // Example: widest name 200 px with 16-px icons gives columns 232 px wide. The row height is
    // the larger of the font height and the icon size, plus 4.
    xl_->setGridSize(QSize(std::min(widest, kMaxListColumn) + iconSide + 16, std::max(fm.height(), iconSide) + 4));
  } else {
    xl_->setIconSize(QSize(iconSide, iconSide));
    // An empty QSize switches the grid off for the details style.
    xl_->setGridSize(QSize());
  }
  // The model learns here whether to serve thumbnails and at what size, before the run below is
  // restarted.
  model_->SetThumbnails(style == 4, xl_->iconSize());
  // Leaving the view or a new size stops the run; the thumbnail view starts it again
  // from its first entry.
  if (style != 4) {
    if (wasThumbs) Thumbnailing_Stop();
  } else if (!wasThumbs || wasIconSize != xl_->iconSize()) {
    Thumbnailing_Stop();
    // The cache folder for the listing is prepared before the run starts. Code 30 is even, so it
    // first lets pending events through and then posts 31, which stops and resumes the run.
    PrepareThumbFolder();
    PostCommand(30);
  }
  const bool wasFocused = CurrentListView()->hasFocus();
  listStack_->setCurrentWidget(style == 2 ? static_cast<QWidget*>(details_) : static_cast<QWidget*>(xl_));
  if (wasFocused) CurrentListView()->setFocus();
}

void TFileForm::SetThumbStep(int step) {
  // Out-of-range steps from the "-" and "+" buttons are clamped here, for example 0 becomes 1 and
  // 9 becomes 8.
  step = std::clamp(step, 1, kThumbSteps);
  if (thumbsBar_->value() != step) {
    thumbsBar_->setValue(step);  // comes back here through valueChanged
    return;
  }
  // Only the thumbnail view depends on the step. In other styles, the slider value is simply kept
  // for StoreSettings.
  if (listStyle_ == 4) SetListStyle(4);
}

QAbstractItemView* TFileForm::CurrentListView() const {
  return listStyle_ == 2 ? static_cast<QAbstractItemView*>(details_) : static_cast<QAbstractItemView*>(xl_);
}

void TFileForm::ApplySettings(const TEControls8900& s) {
  const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
  // If the window has no screen yet, the primary screen is used. If there is none at all, a
  // 1024x768 area is assumed.
  const QSize area = screen ? screen->geometry().size() : QSize(1024, 768);
  const TWindowBounds b = PlaceExplorerWindow(s.ExplorerBounds, area.width(), area.height());
  move(b.Left, b.Top);
  resize(b.Right - b.Left, b.Bottom - b.Top);

  ShowToolBar(s.ToolBar);
  ShowButtonText(s.ButtonText);
  ShowStatusBar(s.StatusBar);
  // The width is set before ShowFolderTree, so a visible tree opens at the saved width and not at
  // the default 200.
  treeWidth_ = std::max(s.TreeWidth, kMinTreeWidth);
  ShowFolderTree(s.FolderTree);
  // A window that opens with a large list font is limited to 12 points; "&Font" allows more.
  TEControls8900 limited = s;
  // Example: 0x50 (bold, 16 points) has size 16, which is above 12, so it becomes 0x4C (bold, 12
  // points). The bold bit is kept.
  if ((limited.ListFont & kFontSizeBits) > kMaxStartFontSize)
    limited.ListFont = (limited.ListFont & ~kFontSizeBits) | kMaxStartFontSize;
  ApplyViewFields(limited);
}

void TFileForm::ApplyViewFields(const TEControls8900& s) {
  QFont font = xl_->font();
  // A size of 0 leaves the font's current point size in place.
  if (const int size = s.ListFont & kFontSizeBits; size > 0) font.setPointSize(size);
  font.setBold((s.ListFont & kFontBold) != 0);
  // The record keeps the name in a single-byte code page.
  if (!s.ListFontName.empty()) font.setFamily(QString::fromLatin1(s.ListFontName));
  xl_->setFont(font);
  details_->setFont(font);
  clickStyle_ = s.ClickStyle;
  // Click style 2 gives hover feedback, with an underline, mouse tracking and a hand cursor.
  // ItemActivated opens on a single click in every style except 0.
  delegate_->SetHotUnderline(clickStyle_ == 2);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(xl_), static_cast<QAbstractItemView*>(details_)}) {
    view->viewport()->setMouseTracking(clickStyle_ == 2);
    view->viewport()->setCursor(clickStyle_ == 2 ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  useViewerForMedia_ = s.UseViewer != 0;
  embeddedThumbs_ = s.EmbeddedThumbs;
  model_->SetToolTips(s.ToolTips);
  // Blocking the slider's signal keeps valueChanged from re-running SetListStyle with the old
  // style. The SetListStyle call below applies the step once.
  const QSignalBlocker quiet(thumbsBar_);
  thumbsBar_->setValue(std::clamp(s.ThumbStep, 1, kThumbSteps));
  SetListStyle(s.ListStyle);
}

void TFileForm::ApplyControls() {
  // Without a bound record, nothing changes. Unlike ApplySettings, this neither moves the window
  // nor caps the font size.
  if (controls_ == nullptr) return;
  ShowToolBar(controls_->ToolBar);
  ShowButtonText(controls_->ButtonText);
  ShowStatusBar(controls_->StatusBar);
  ShowFolderTree(controls_->FolderTree);
  ApplyViewFields(*controls_);
}

void TFileForm::StoreSettings(TEControls8900& s) const {
  // For a maximized or full-screen window, the normal geometry is stored, so the next start opens
  // at the restored size.
  const QRect g = isMaximized() || isFullScreen() ? normalGeometry() : QRect(pos(), size());
  s.ExplorerBounds = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
  s.ToolBar = Item("mnuToolBar")->isChecked();
  s.ButtonText = Item("mnuButtonText")->isChecked();
  s.StatusBar = Item("mnuStatusBar")->isChecked();
  s.FolderTree = Item("mnuFolderTree")->isChecked();
  s.TreeWidth = treeWidth_;
  s.ListStyle = listStyle_;
  s.ThumbStep = thumbsBar_->value();
  const QFont font = xl_->font();
  // The size is clamped to the six size bits. A pixel-sized font reports -1 and is stored as 0,
  // which ApplyViewFields reads as "keep the current size". Example: bold 14 points gives 0x4E.
  s.ListFont = std::clamp(font.pointSize(), 0, kFontSizeBits) | (font.bold() ? kFontBold : 0);
  // The name is saved as Latin-1, matching fromLatin1 in ApplyViewFields.
  s.ListFontName = font.family().toLatin1().toStdString();
}

void TFileForm::SetMainMenusEnabled(bool on) {
  // Disabling a top menu's own action greys out the whole menu and its shortcuts at once.
  for (const char* name : kExplorerSwitchedMenus) Menu(name)->menuAction()->setEnabled(on);
}

}  // namespace kelvra
