/*
 * Builds the tabbed options dialog: six pages of check boxes, radio groups, combo boxes, a volume
 * slider and a slide-delay scroll bar, with Ok, Cancel, Apply and Help. Fill loads a
 * TOptionsValues into the widgets with signals held back. Values reads them into a fresh
 * TOptionsValues. Every user change goes through Changed, which enables Apply and runs ApplyRules.
 * ApplyRules feeds the current values to ApplyOptionsRules, writes the forced ToolBar and
 * AutoCenter values back, and sets the enabled and visible state of the dependent boxes. DoApply
 * hands Values to OnApply. ShowOptionsDialog connects that to ApplyOptions for the given records
 * and host.
 */
#include "app/ui/options_form.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kelvra {
namespace {

// Windows colour values are 0x00BBGGRR.
QColor FromWindowsColor(uint32_t c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Packs red into the low byte and blue into bits 16 to 23. For example, QColor(0x12,0x34,0x56)
// becomes 0x00563412, and FromWindowsColor reverses it.
uint32_t ToWindowsColor(const QColor& c) {
  return static_cast<uint32_t>(c.red()) | static_cast<uint32_t>(c.green()) << 8 | static_cast<uint32_t>(c.blue()) << 16;
}

// Blocking toggled matters inside ApplyRules. Without it, setting a box would call Changed, which
// calls ApplyRules again.
void SetChecked(QCheckBox* box, bool on) {
  const QSignalBlocker block(box);
  box->setChecked(on);
}

// An id with no button (for example 9 in a four-item group) checks nothing, and Values then reads
// -1 for that group. Checking one button of the exclusive group unchecks the others.
void CheckId(QButtonGroup* group, int id) {
  if (QAbstractButton* b = group->button(id)) {
    const QSignalBlocker block(group);
    b->setChecked(true);
  }
}

// Applies one rule result to one widget, enabled and visible alike.
void Show(QWidget* w, const TControlState& s) {
  w->setEnabled(s.Enabled);
  w->setVisible(s.Visible);
}

// Each page gets a vertical layout here. The Build methods rely on this when they cast
// page->layout() to QVBoxLayout.
QWidget* NewPage(QTabWidget* tabs, const char* name, const char* title, int helpContext) {
  auto* page = new QWidget(tabs);
  page->setObjectName(name);
  page->setProperty("helpContext", helpContext);
  new QVBoxLayout(page);
  tabs->addTab(page, title);
  return page;
}

// The buddy makes the & mnemonic in the caption move focus to the control beside it.
QLabel* Caption(QWidget* page, const char* text, QWidget* buddy) {
  auto* label = new QLabel(text, page);
  label->setBuddy(buddy);
  return label;
}

}  // namespace

TOptionsForm::TOptionsForm(const TOptionsValues& values, bool fullScreen, QWidget* parent)
    : QDialog(parent), fullScreen_(fullScreen) {
  setObjectName("OptionsForm");
  setWindowTitle("Options");
  auto* layout = new QVBoxLayout(this);
  pages_ = new QTabWidget(this);
  pages_->setObjectName("PageControl1");
  // Every page's tab in sight: the dialog grows to them.
  pages_->setUsesScrollButtons(false);
  layout->addWidget(pages_);
  // The build order fixes each page's tab index, and SelectPage and CurrentPage cast TOptionsPage
  // to and from that index. Reordering these calls changes which page each TOptionsPage value
  // means.
  BuildViewerPage();
  BuildGraphicsPage();
  BuildSlideshowPage();
  BuildMultimediaPage();
  BuildExplorerPage();
  BuildAdvancedPage();

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  btnOk_ = new QPushButton("Ok", this);
  btnCancel_ = new QPushButton("Cancel", this);
  btnApply_ = new QPushButton("&Apply", this);
  btnHelp_ = new QPushButton("&Help", this);
  btnOk_->setObjectName("btnOk");
  btnCancel_->setObjectName("btnCancel");
  btnApply_->setObjectName("btnApply");
  btnHelp_->setObjectName("btnHelp");
  btnOk_->setDefault(true);
  for (QPushButton* b : {btnOk_, btnCancel_, btnApply_, btnHelp_}) buttons->addWidget(b);
  layout->addLayout(buttons);
  // OK always applies before closing, even when Apply was just pressed and nothing changed since.
  connect(btnOk_, &QPushButton::clicked, this, [this] {
    DoApply();
    accept();
  });
  // Cancel applies nothing, but whatever an earlier Apply sent stays applied.
  connect(btnCancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnApply_, &QPushButton::clicked, this, [this] { DoApply(); });
  connect(btnHelp_, &QPushButton::clicked, this, [this] {
    // The help context is chosen from the page on top when Help is pressed. An empty HelpHandler
    // makes the button do nothing.
    if (HelpHandler) HelpHandler(OptionsPageHelpContext(CurrentPage()));
  });

  // Runs after every widget and connection exists, so that ApplyRules inside Fill can reach all of
  // them.
  Fill(values);
}

QCheckBox* TOptionsForm::Box(QWidget* page, const char* name, const char* caption, const char* hint) {
  auto* box = new QCheckBox(caption, page);
  box->setObjectName(name);
  if (hint) box->setToolTip(hint);
  // Every box reports its toggles to Changed. Fill's and ApplyRules' own settings are blocked by
  // SetChecked.
  connect(box, &QCheckBox::toggled, this, [this] { Changed(); });
  return box;
}

// Item ids run from 0 in list order, and these ids are the stored values. For example, in the fax
// group "16 shades" is id 2.
QButtonGroup* TOptionsForm::Radios(QWidget* page, const char* name, const char* title,
                                   std::initializer_list<const char*> items) {
  auto* frame = new QGroupBox(title, page);
  frame->setObjectName(name);
  auto* column = new QVBoxLayout(frame);
  auto* group = new QButtonGroup(frame);
  int id = 0;
  for (const char* item : items) {
    auto* radio = new QRadioButton(item, frame);
    column->addWidget(radio);
    group->addButton(radio, id++);
  }
  // idToggled fires for the button that turns off and for the one that turns on. Reacting only to
  // on gives one Changed per switch.
  connect(group, &QButtonGroup::idToggled, this, [this](int, bool on) {
    if (on) Changed();
  });
  // The frame goes onto the page's own layout, which NewPage created.
  page->layout()->addWidget(frame);
  return group;
}

void TOptionsForm::BuildViewerPage() {
  QWidget* page = NewPage(pages_, "tabViewer", "Viewer", 103);
  auto* bars = new QGroupBox(page);
  auto* grid = new QGridLayout(bars);
  // These boxes belong to the bars frame, not directly to the page, and sit in a two-column grid.
  chkMenubar_ = Box(bars, "chkMenubar", "&Menus");
  chkToolbar_ = Box(bars, "chkToolbar", "&Tool bar");
  chkPathBox_ = Box(bars, "chkPathBox", "&Path box");
  chkSideBar_ = Box(bars, "chkSideBar", "&Imaging bar");
  chkStatusbar_ = Box(bars, "chkStatusbar", "&Status bar");
  chkMaxFullScreen_ = Box(bars, "chkMaxFullScreen", "Max &Full screen");
  chkMaxFullScreenMenu_ = Box(bars, "chkMaxFullScreenMenu", "with Men&us");
  grid->addWidget(chkMenubar_, 0, 0);
  grid->addWidget(chkToolbar_, 1, 0);
  grid->addWidget(chkPathBox_, 2, 0);
  grid->addWidget(chkSideBar_, 0, 1);
  grid->addWidget(chkStatusbar_, 1, 1);
  grid->addWidget(chkMaxFullScreen_, 2, 1);
  grid->addWidget(chkMaxFullScreenMenu_, 3, 1);
  // "with Men&us" belongs to the full-screen box above it.
  chkMaxFullScreenMenu_->setStyleSheet("margin-left: 20px");
  page->layout()->addWidget(bars);

  auto* colourRow = new QHBoxLayout;
  panelBackground_ = new QPushButton(page);
  panelBackground_->setObjectName("PanelBackground");
  // The button works only as a colour swatch. ShowBackground paints it from background_.
  panelBackground_->setFixedSize(48, 22);
  // The chooser opens on a click (or Space); moving the focus here opens nothing.
  connect(panelBackground_, &QPushButton::clicked, this, [this] { PickBackground(); });
  colourRow->addWidget(Caption(page, "Background &color", panelBackground_));
  colourRow->addWidget(panelBackground_);
  colourRow->addStretch(1);
  static_cast<QVBoxLayout*>(page->layout())->addLayout(colourRow);

  chkScreenBar_ = Box(page, "chkScreenBar", "M&erge Tool bar and Path box");
  chkAutoSize_ = Box(page, "chkAutoSize", "Auto Si&ze");
  chkAutoCenter_ = Box(page, "chkAutoCenter", "Auto Ce&nter");
  chkMWheelMode_ = Box(page, "chkMWheelMode", "Mouse &wheel navigation");
  for (QWidget* w : {chkScreenBar_, chkAutoSize_, chkAutoCenter_, chkMWheelMode_}) page->layout()->addWidget(w);

  // The stored WheelButton value is the combo index, so index 0 is "[default]".
  mButtonBox_ = new QComboBox(page);
  mButtonBox_->setObjectName("MButtonBox");
  mButtonBox_->addItems({"[default]", "Unmark", "Recycle", "Fit to Window"});
  connect(mButtonBox_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  auto* wheelRow = new QHBoxLayout;
  wheelRow->addWidget(Caption(page, " Mouse wheel button &assignment", mButtonBox_));
  wheelRow->addWidget(mButtonBox_);
  wheelRow->addStretch(1);
  static_cast<QVBoxLayout*>(page->layout())->addLayout(wheelRow);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::BuildGraphicsPage() {
  QWidget* page = NewPage(pages_, "tabGraphics", "Graphics", 103);
  // Ids 0 to 6 follow the listed sizes from smallest to largest.
  grpPhotoCD_ = Radios(page, "grpPhotoCD", "&Photo-CD step",
                       {"    64x96", "  128x192", "  256x384", "  512x768", "1024x1536", "2048x3072", "4096x6144"});
  // Ids 0 to 3 follow the listed order.
  grpFaxQuality_ = Radios(page, "grpFaxQuality", "Fa&x quality", {"b/w", "4 shades", "16 shades", "64 shades"});
  chkFastBMP_ = Box(page, "chkFastBMP", "Fast &BMP decoding");
  page->layout()->addWidget(chkFastBMP_);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::BuildSlideshowPage() {
  QWidget* page = NewPage(pages_, "tabSlideshow", "Slideshow", 103);
  grpSpeed_ = Radios(page, "grpSpeed", "Effects &speed", {"Faster", "Normal", "Slower", "Slowest"});
  grpText_ = Radios(page, "grpText", "Te&xt position", {"Auto", "Top", "Bottom"});
  chkFitScreen_ = Box(page, "chkFitScreen", "Auto &Size video");
  chkFullScreen_ = Box(page, "chkFullScreen", "Always &Full screen");
  chkMP3jukebox_ = Box(page, "chkMP3jukebox", "VOV &Jukebox");
  for (QWidget* w : {chkFitScreen_, chkFullScreen_, chkMP3jukebox_}) page->layout()->addWidget(w);

  // valueChanged goes to DelayMoved, not to Changed, so moving the delay never runs ApplyRules.
  scrollBarDelay_ = new QScrollBar(Qt::Horizontal, page);
  scrollBarDelay_->setObjectName("ScrollBarDelay");
  scrollBarDelay_->setRange(0, kMaxSlideDelay);
  scrollBarDelay_->setSingleStep(100);
  scrollBarDelay_->setPageStep(1000);
  // StrongFocus lets Tab and the &Delay mnemonic reach the bar.
  scrollBarDelay_->setFocusPolicy(Qt::StrongFocus);
  lblDelay_ = Caption(page, "&Delay", scrollBarDelay_);
  lblDelay_->setObjectName("lblDelay");
  connect(scrollBarDelay_, &QScrollBar::valueChanged, this, [this] { DelayMoved(); });
  page->layout()->addWidget(lblDelay_);
  page->layout()->addWidget(scrollBarDelay_);

  auto* effects = new QPushButton("&Effects", page);
  effects->setObjectName("btnEffects");
  // The transition effects chooser belongs to the slideshow, which is not there yet.
  effects->setEnabled(false);
  auto* row = new QHBoxLayout;
  row->addWidget(effects);
  row->addStretch(1);
  static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::BuildMultimediaPage() {
  QWidget* page = NewPage(pages_, "tabMultimedia", "Multimedia", 103);
  auto* controls = new QGroupBox("Controls", page);
  auto* column = new QVBoxLayout(controls);
  chkAmControls_ = Box(controls, "chk_amControls", "Player &controls");
  chkAmTracker_ = Box(controls, "chk_amTracker", "&Track bar");
  chkAmStatus_ = Box(controls, "chk_amStatus", "&Status line");
  chkAmMaxFull_ = Box(controls, "chk_amMaxFull", "Max &Full screen");
  for (QWidget* w : {chkAmControls_, chkAmTracker_, chkAmStatus_, chkAmMaxFull_}) column->addWidget(w);
  page->layout()->addWidget(controls);
  chkAmAutoPlay_ = Box(page, "chk_amAutoPlay", "Auto &Play + Loop");
  page->layout()->addWidget(chkAmAutoPlay_);
  // Range 0 to 1000, with arrows moving 10 and page clicks moving 100. The raw value is stored as
  // Volume.
  trackVolume_ = new QSlider(Qt::Horizontal, page);
  trackVolume_->setObjectName("TrackVolume");
  trackVolume_->setRange(0, 1000);
  trackVolume_->setSingleStep(10);
  trackVolume_->setPageStep(100);
  connect(trackVolume_, &QSlider::valueChanged, this, [this] { Changed(); });
  page->layout()->addWidget(Caption(page, "&Volume", trackVolume_));
  page->layout()->addWidget(trackVolume_);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::BuildExplorerPage() {
  // The Explorer and Advanced pages carry help value 102, the first four pages 103.
  QWidget* page = NewPage(pages_, "tabExplorer", "Explorer", 102);
  chkFolderTreeX_ = Box(page, "chkFolderTreeX", "&Folder tree");
  chkToolbarX_ = Box(page, "chkToolbarX", "&Tool bar");
  chkWin98styleX_ = Box(page, "chkWin98styleX", "&Button text");
  chkStatusbarX_ = Box(page, "chkStatusbarX", "&Status bar");
  chkSingleClick_ = Box(page, "chkSingleClick", "Single-clic&k", "Selects item when mouse hovers over it");
  chkUnderlineAll_ = Box(page, "chkUnderlineAll", "&Underline items");
  chkShowToolTips_ = Box(page, "chkShowToolTips", "Listvie&w tool tips", "Shows item information in tool tip");
  chkLargeThumbs_ = Box(page, "chkLargeThumbs", "&Large thumbs");
  chkSmartRefresh_ =
      Box(page, "chkSmartRefresh", "Auto &refresh", "Background monitoring of file additions and deletions");
  chkUseViewer_ = Box(page, "chkUseViewer", "Use &Viewer to play multimedia");
  for (QWidget* w : {chkFolderTreeX_, chkToolbarX_, chkWin98styleX_, chkStatusbarX_, chkSingleClick_, chkUnderlineAll_,
                     chkShowToolTips_, chkLargeThumbs_, chkSmartRefresh_, chkUseViewer_})
    page->layout()->addWidget(w);
  // Hidden but still filled by Fill and read by Values, so the stored LargeThumbs value passes
  // through unchanged.
  chkLargeThumbs_->hide();
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::BuildAdvancedPage() {
  QWidget* page = NewPage(pages_, "tabAdvanced", "Advanced", 102);
  chkEmbeddedThumbs_ = Box(page, "chkEmbeddedThumbs", "Use &embedded thumbnails",
                           "Disable for consistent, high-quality JPEG thumbnails");
  chkHideOnClose_ =
      Box(page, "chkHideOnClose", "Prompt before &closing Viewer", "Prompt to hide Viewer or close application");
  chkExpertViewMode_ = Box(page, "chkExpertViewMode", "Disable &viewing mode prompts",
                           "Disable viewing mode prompts (e.g., widescreen, gamma)");
  chkConfirmDeletions_ =
      Box(page, "chkConfirmDeletions", "Confirm &deletions", "Show prompts when deleting files");
  chkRecentMode_ = Box(page, "chkRecentMode", "&Log visited folders");
  chkSaveProfile_ = Box(page, "chkSaveProfile", "Save &profile");
  for (QWidget* w : {chkEmbeddedThumbs_, chkHideOnClose_, chkExpertViewMode_, chkConfirmDeletions_, chkRecentMode_,
                     chkSaveProfile_})
    page->layout()->addWidget(w);
  priorityBox_ = new QComboBox(page);
  priorityBox_->setObjectName("PriorityBox");
  // Index 0 is "[disabled]", and index k for k from 1 to 7 reads "k+1 threads". For example,
  // Threads 3 shows "4 threads". The index itself is what Values returns.
  priorityBox_->addItem("[disabled]");
  for (int n = 2; n <= 8; ++n) priorityBox_->addItem(QString("%1 threads").arg(n));
  connect(priorityBox_, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
  auto* row = new QHBoxLayout;
  row->addWidget(Caption(page, "Multi-core &threads", priorityBox_));
  row->addWidget(priorityBox_);
  row->addStretch(1);
  static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
  static_cast<QVBoxLayout*>(page->layout())->addStretch(1);
}

void TOptionsForm::Fill(const TOptionsValues& v) {
  // SetChecked and CheckId block their own signals, but the combo boxes, slider and scroll bar
  // still emit. filling_ makes Changed and DelayMoved ignore those signals.
  filling_ = true;
  const std::pair<QCheckBox*, bool> boxes[] = {
      {chkMenubar_, v.Menus},
      {chkToolbar_, v.ToolBar},
      {chkPathBox_, v.PathBox},
      {chkSideBar_, v.ImagingBar},
      {chkStatusbar_, v.StatusBar},
      {chkMaxFullScreen_, v.MaxFullScreen},
      {chkMaxFullScreenMenu_, v.MaxFullScreenMenu},
      {chkScreenBar_, v.ScreenBar},
      {chkAutoSize_, v.AutoSize},
      {chkAutoCenter_, v.AutoCenter},
      {chkMWheelMode_, v.MWheelMode},
      {chkFastBMP_, v.FastBMP},
      {chkFitScreen_, v.FitScreen},
      {chkFullScreen_, v.FullScreenShow},
      {chkMP3jukebox_, v.MP3Jukebox},
      {chkAmControls_, v.AmControls},
      {chkAmTracker_, v.AmTracker},
      {chkAmStatus_, v.AmStatus},
      {chkAmMaxFull_, v.AmMaxFull},
      {chkAmAutoPlay_, v.AmAutoPlay},
      {chkFolderTreeX_, v.FolderTree},
      {chkToolbarX_, v.ToolBarX},
      {chkWin98styleX_, v.ButtonText},
      {chkStatusbarX_, v.StatusBarX},
      {chkSingleClick_, v.SingleClick},
      {chkUnderlineAll_, v.UnderlineAll},
      {chkShowToolTips_, v.ToolTips},
      {chkLargeThumbs_, v.LargeThumbs},
      {chkSmartRefresh_, v.SmartRefresh},
      {chkUseViewer_, v.UseViewer},
      {chkEmbeddedThumbs_, v.EmbeddedThumbs},
      {chkHideOnClose_, v.HideOnClose},
      {chkExpertViewMode_, v.ExpertViewMode},
      {chkConfirmDeletions_, v.ConfirmDeletions},
      {chkRecentMode_, v.RecentMode},
      {chkSaveProfile_, v.SaveProfile},
  };
  for (const auto& [box, on] : boxes) SetChecked(box, on);
  CheckId(grpPhotoCD_, v.PhotoCDStep);
  CheckId(grpFaxQuality_, v.FaxQuality);
  CheckId(grpSpeed_, v.EffectsSpeed);
  CheckId(grpText_, v.TextPosition);
  mButtonBox_->setCurrentIndex(v.WheelButton);
  priorityBox_->setCurrentIndex(v.Threads);
  trackVolume_->setValue(v.Volume);
  background_ = v.BackgroundColor;
  // The swatch is painted from background_, not through Changed, so loading a colour does not
  // enable Apply.
  ShowBackground();
  // Set before the scroll bar moves, so DelayMoved compares against the loaded delay.
  appliedDelay_ = v.SlideDelay;
  scrollBarDelay_->setValue(v.SlideDelay);
  // Set directly because setValue emits nothing when the value is already current, for example a
  // loaded delay of 0 on a fresh bar.
  lblDelay_->setText(QString::fromStdString(DelayLabel(v.SlideDelay)));
  filling_ = false;
  // Runs once after loading, so dependent boxes start with the right enabled and visible state.
  ApplyRules();
  // Fill always leaves Apply disabled, marking the loaded values as the applied ones.
  btnApply_->setEnabled(false);
}

// Takes every field from the widgets except BackgroundColor, which comes from background_. A radio
// group with nothing checked gives -1.
TOptionsValues TOptionsForm::Values() const {
  TOptionsValues v;
  v.Menus = chkMenubar_->isChecked();
  v.ToolBar = chkToolbar_->isChecked();
  v.PathBox = chkPathBox_->isChecked();
  v.ImagingBar = chkSideBar_->isChecked();
  v.StatusBar = chkStatusbar_->isChecked();
  v.MaxFullScreen = chkMaxFullScreen_->isChecked();
  v.MaxFullScreenMenu = chkMaxFullScreenMenu_->isChecked();
  v.BackgroundColor = background_;
  v.ScreenBar = chkScreenBar_->isChecked();
  v.AutoSize = chkAutoSize_->isChecked();
  v.AutoCenter = chkAutoCenter_->isChecked();
  v.MWheelMode = chkMWheelMode_->isChecked();
  v.WheelButton = mButtonBox_->currentIndex();
  v.PhotoCDStep = grpPhotoCD_->checkedId();
  v.FaxQuality = grpFaxQuality_->checkedId();
  v.FastBMP = chkFastBMP_->isChecked();
  v.EffectsSpeed = grpSpeed_->checkedId();
  v.TextPosition = grpText_->checkedId();
  v.FitScreen = chkFitScreen_->isChecked();
  v.FullScreenShow = chkFullScreen_->isChecked();
  v.MP3Jukebox = chkMP3jukebox_->isChecked();
  v.SlideDelay = scrollBarDelay_->value();
  v.AmControls = chkAmControls_->isChecked();
  v.AmTracker = chkAmTracker_->isChecked();
  v.AmStatus = chkAmStatus_->isChecked();
  v.AmMaxFull = chkAmMaxFull_->isChecked();
  v.AmAutoPlay = chkAmAutoPlay_->isChecked();
  v.Volume = trackVolume_->value();
  v.FolderTree = chkFolderTreeX_->isChecked();
  v.ToolBarX = chkToolbarX_->isChecked();
  v.ButtonText = chkWin98styleX_->isChecked();
  v.StatusBarX = chkStatusbarX_->isChecked();
  v.SingleClick = chkSingleClick_->isChecked();
  v.UnderlineAll = chkUnderlineAll_->isChecked();
  v.ToolTips = chkShowToolTips_->isChecked();
  v.LargeThumbs = chkLargeThumbs_->isChecked();
  v.SmartRefresh = chkSmartRefresh_->isChecked();
  v.UseViewer = chkUseViewer_->isChecked();
  v.EmbeddedThumbs = chkEmbeddedThumbs_->isChecked();
  v.HideOnClose = chkHideOnClose_->isChecked();
  v.ExpertViewMode = chkExpertViewMode_->isChecked();
  v.ConfirmDeletions = chkConfirmDeletions_->isChecked();
  v.RecentMode = chkRecentMode_->isChecked();
  v.SaveProfile = chkSaveProfile_->isChecked();
  v.Threads = priorityBox_->currentIndex();
  return v;
}

void TOptionsForm::Changed() {
  if (filling_) return;
  // Any user change enables Apply. It stays enabled until DoApply, even if the change is undone.
  btnApply_->setEnabled(true);
  ApplyRules();
}

void TOptionsForm::ApplyRules() {
  // v is passed to ApplyOptionsRules and may come back with ToolBar or AutoCenter changed. Only
  // those two are written back to their boxes.
  TOptionsValues v = Values();
  const TOptionsControlStates s = ApplyOptionsRules(v, fullScreen_);
  SetChecked(chkToolbar_, v.ToolBar);
  SetChecked(chkAutoCenter_, v.AutoCenter);
  // References into s stay valid because s lives until the end of this method.
  const std::pair<QWidget*, const TControlState&> states[] = {
      {chkMenubar_, s.Menus},
      {chkToolbar_, s.ToolBar},
      {chkPathBox_, s.PathBox},
      {chkSideBar_, s.ImagingBar},
      {chkStatusbar_, s.StatusBar},
      {chkMaxFullScreen_, s.MaxFullScreen},
      {chkMaxFullScreenMenu_, s.MaxFullScreenMenu},
      {chkScreenBar_, s.ScreenBar},
      {chkAutoCenter_, s.AutoCenter},
      {chkAmControls_, s.AmControls},
      {chkAmTracker_, s.AmTracker},
      {chkAmStatus_, s.AmStatus},
      {chkAmMaxFull_, s.AmMaxFull},
      {chkWin98styleX_, s.ButtonText},
      {chkUnderlineAll_, s.UnderlineAll},
  };
  for (const auto& [w, state] : states) Show(w, state);
  // The Path box caption also follows the rules, not only its state.
  chkPathBox_->setText(QString::fromStdString(s.PathBoxCaption));
}

void TOptionsForm::ShowBackground() {
  // For example, background_ 0x00FF0000 becomes QColor(0,0,255), named "#0000ff".
  panelBackground_->setStyleSheet(QString("background-color: %1; border: 1px solid palette(dark);")
                                      .arg(FromWindowsColor(background_).name()));
}

void TOptionsForm::PickBackground() {
  // The chooser opens on the application palette's Base colour and uses Qt's own dialog rather
  // than the platform's.
  const QColor start = QApplication::palette().color(QPalette::Base);
  const QColor chosen = QColorDialog::getColor(start, this, QString(), QColorDialog::DontUseNativeDialog);
  // Cancelling the chooser gives an invalid colour and changes nothing.
  if (!chosen.isValid()) return;
  background_ = ToWindowsColor(chosen);
  ShowBackground();
  // A colour change affects no rule, so Apply is enabled here without going through Changed.
  btnApply_->setEnabled(true);
}

void TOptionsForm::DelayMoved() {
  const int value = scrollBarDelay_->value();
  // The label follows the bar during Fill too. Only the Apply button waits for filling_ to clear.
  lblDelay_->setText(QString::fromStdString(DelayLabel(value)));
  // For example, with 3000 applied, moving to 3100 enables Apply. Moving back to 3000 does not
  // disable it again.
  if (!filling_ && value != appliedDelay_) btnApply_->setEnabled(true);
}

void TOptionsForm::DoApply() {
  const TOptionsValues v = Values();
  // OnApply may be empty, and then Apply only resets the button state.
  if (OnApply) OnApply(v);
  // Records the sent delay, so that DelayMoved can tell a real change from a return to it.
  appliedDelay_ = v.SlideDelay;
  btnApply_->setEnabled(false);
}

// The enum value is used directly as the tab index built by the constructor.
void TOptionsForm::SelectPage(TOptionsPage page) { pages_->setCurrentIndex(page); }

TOptionsPage TOptionsForm::CurrentPage() const { return static_cast<TOptionsPage>(pages_->currentIndex()); }

int ShowOptionsDialog(int page, bool fullScreen, TOptionsRecords records, IOptionsHost& host,
                      const std::function<void(int)>& help, QWidget* parent) {
  TOptionsForm form(OptionsFromRecords(records.Viewer, records.Explorer, records.SaveProfile), fullScreen, parent);
  form.SelectPage(OptionsPageFromArgument(page));
  // records is copied into the callback while host is taken by reference. host lives through the
  // modal exec below.
  form.OnApply = [records, &host](const TOptionsValues& values) { ApplyOptions(values, records, host); };
  form.HelpHandler = help;
  // Only OK gives kOptionsOk. A Cancel after Apply still returns kOptionsCancelled, although the
  // applied values remain.
  return form.exec() == QDialog::Accepted ? kOptionsOk : kOptionsCancelled;
}

}  // namespace kelvra
