// TWebForm: getting pictures into the viewer (Open, drops, reload, pages, new,
// the text view) and what it shows about them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QBoxLayout>
#include <QComboBox>
#include <QDialog>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <filesystem>

#include "platform/atomic_file.h"
#include "platform/desktop.h"
#include "enhance/tone_tables.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/text_decode.h"
#include "viewer/picture_texts.h"
#include "viewer/rtf_text.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/scroll_box.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

// The largest text file ShowText reads: 64 << 20 is 67,108,864 bytes.
constexpr uint64_t kMaxTextFileBytes = uint64_t{64} << 20;

// The Open dialog's filters, in order.
struct TFilter {
  const char* name;
  const char* patterns;
};
// Each entry becomes one filter line of the Open dialog, in this order; the last entry's lone "*"
// matches any name.
constexpr TFilter kOpenFilters[] = {
    {"All validated formats",
     "*.jp? *.jpeg *.jfif *.png *.bmp *.dib *.?cx *.pcd *.tif *.tiff *.tga *.ico *.mid *.rmi *.wav *.wm? *.avi "
     "*.mkv *.mp? *.m1v *.mpeg *.qt *.mov *.aif *.aif? *.rmi *.au *.snd *.ra *.rm *.rtf *.vov *.txt *.wmf *.emf *.psd *.asf *.gif"},
    {"All Windows multimedia",
     "*.rmi *.mid *.wav *.wm? *.ape *.asf *.avi *.m4a *.mp? *.m1v *.mpeg *.qt *.mov *.aif *.aif? *.rmi *.au *.snd "
     "*.ra *.rm *.flac *.ogg"},
    {"VOV (AV List Slideshow)", "*.vov"},
    {"BMP (Windows Bitmaps)", "*.bmp *.dib"},
    {"GIF (Graphics Interchange Format)", "*.gif"},
    {"JPG (JPEG/JFIF)", "*.jp? *.jpeg *.jfif"},
    {"PCD (Kodak Photo-CD)", "*.pcd"},
    {"PCX (ZSoft)", "*.pcx"},
    {"PNG (Portable Network Graphics)", "*.png"},
    {"PSD (Photoshop)", "*.psd"},
    {"RTF (Rich Text)", "*.rtf"},
    {"Text (ASCII)", "*.txt"},
    {"TGA (Truevision Targa)", "*.tga"},
    {"TIF (Aldus TIFF)", "*.tif *.tiff"},
    {"VideoCD (MPEG-1)", "*.dat *.m1v *.mpg *.mpe *.mpeg"},
    {"WMF (Windows Metafile)", "*.wmf *.emf"},
    {"All files (no validation)", "*"},
};

// Names on Linux keep their case: "*.jpg" must also find "PHOTO.JPG" and "a.Jpg".
QString CaselessPattern(const QString& pattern) {
  // Each letter becomes a bracket pair of its two cases, while "*", "?" and "." stay as they are:
  // "*.jpg" becomes "*.[jJ][pP][gG]".
  QString out;
  for (QChar c : pattern) {
    if (c.isLetter())
      out += QString("[%1%2]").arg(c.toLower()).arg(c.toUpper());
    else
      out += c;
  }
  return out;
}

}  // namespace

// Splits each pattern list on spaces, makes every pattern caseless, and joins them back inside
// parentheses: the PCX entry gives "PCX (ZSoft) (*.[pP][cC][xX])".
QStringList OpenDialogFilters() {
  QStringList filters;
  for (const TFilter& f : kOpenFilters) {
    QStringList patterns;
    for (const QString& p : QString(f.patterns).split(' ')) patterns << CaselessPattern(p);
    filters << QString("%1 (%2)").arg(f.name, patterns.join(' '));
  }
  return filters;
}

// Takes a snapshot of the settings and of the viewport's current size, so it should be called
// right before the open that uses it.
TOpenOptions TWebForm::OpenOptions() const {
  TOpenOptions o;
  o.PcdStep = settings_.PhotoCDStep;
  o.FaxQuality = settings_.FaxQuality;
  // Stays true until BtnOpenEx first reaches the document's Open, whatever that open's result.
  o.FirstActivation = !firstOpenDone_;
  o.BackgroundColor = settings_.BackgroundColor;
  o.FastBmp = settings_.FastBMP;
  // Fit-to-window alone also turns on JPEG scaling.
  o.ScaleJpeg = settings_.FitToWindow || settings_.ScaleJPEG;
  const QSize area = scrollBox_->viewport()->size();
  o.AreaWidth = area.width();
  o.AreaHeight = area.height();
  // When ScaleJPEG is off, for example when scaling comes only from fit-to-window, the threshold
  // is fixed at 100.
  o.HalfJpegThreshold = settings_.ScaleJPEG ? settings_.HalfJpegThreshold : 100;
  return o;
}

// Reload and Embedded stay disabled, and the page button hidden, until PictureOpened enables them
// for a loaded picture.
void TWebForm::ConnectOpenCommands() {
  setAcceptDrops(true);
  connect(Item("mnuOpenV"), &QAction::triggered, this, [this] { BtnOpenClick(); });
  connect(Item("mnuReload"), &QAction::triggered, this, [this] { mnuReloadClick(); });
  connect(Item("mnuEmbedded"), &QAction::triggered, this, [this] { mnuEmbeddedClick(); });
  connect(Item("mnuScaleJPEG"), &QAction::triggered, this, [this] { mnuScaleJPEGClick(); });
  connect(Item("mnuNew"), &QAction::triggered, this, [this] { mnuNewClick(); });
  connect(Item("mnuImageInfo"), &QAction::triggered, this, [this] { mnuImageInfoClick(); });
  // Both menu items show the same picture information.
  connect(Item("mnufname"), &QAction::triggered, this, [this] { mnuImageInfoClick(); });
  connect(Item("mnuEmpty"), &QAction::triggered, this, [] { QGuiApplication::clipboard()->clear(); });
  connect(Item("mnuPageNext"), &QAction::triggered, this, [this] { mnuPageChange(1); });
  connect(Item("mnuPagePrev"), &QAction::triggered, this, [this] { mnuPageChange(-1); });
  // Only the next-page button goes on the toolbar; previous page is reachable through the menu.
  btnPageNext_ = toolBar2_->addAction(style()->standardIcon(QStyle::SP_ArrowDown), "Next page");
  btnPageNext_->setObjectName("btnPageNext");
  btnPageNext_->setToolTip("Next page");
  btnPageNext_->setVisible(false);
  connect(btnPageNext_, &QAction::triggered, this, [this] { mnuPageChange(1); });
  Item("mnuReload")->setEnabled(false);
  Item("mnuEmbedded")->setEnabled(false);

  // The text view shares the scroll box's parent and takes its place for text files. ShowText and
  // ShowPictureArea swap which of the two is visible.
  richEdit_ = new QTextEdit(scrollBox_->parentWidget());
  richEdit_->setObjectName("RichEdit");
  richEdit_->setReadOnly(true);
  richEdit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  richEdit_->setStyleSheet("QTextEdit { background: white; color: black; }");
  richEdit_->hide();
  // Looks through each nested layout of the parent's layout for the one holding the scroll box,
  // and adds the text view there with stretch 1 so it fills the same space.
  if (auto* row = scrollBox_->parentWidget()->layout()) {
    for (int i = 0; i < row->count(); ++i)
      if (auto* inner = row->itemAt(i)->layout())
        if (inner->indexOf(scrollBox_) >= 0) static_cast<QBoxLayout*>(inner)->addWidget(richEdit_, 1);
  }
}

// Going on is allowed when nothing is modified or no AskCloseNow callback is set; otherwise the
// callback decides.
bool TWebForm::AskDiscard() { return !document_.Modified() || !AskCloseNow || AskCloseNow(); }

void TWebForm::BtnOpenClick() {
  ShowPictureArea();
  if (!AskDiscard()) return;
  QFileDialog dialog(this, "Open");
  dialog.setObjectName("OpenDialog");
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  dialog.setNameFilters(OpenDialogFilters());
  if (!openFolder_.empty()) dialog.setDirectory(QString::fromStdString(openFolder_));
  std::error_code ec;
  // The recent folder is created so its sidebar entry points at a real folder; a failure is
  // ignored through ec.
  fs::create_directories(RecentFolder(), ec);
  QList<QUrl> places = dialog.sidebarUrls();
  places << QUrl::fromLocalFile(QString::fromStdString(RecentFolder().string()));
  dialog.setSidebarUrls(places);
  if (dialog.exec() != QDialog::Accepted) return;
  std::vector<std::string> files;
  for (const QString& f : dialog.selectedFiles()) files.push_back(f.toStdString());
  OpenChosenFiles(files);
}

void TWebForm::OpenChosenFiles(const std::vector<std::string>& files) {
  if (files.empty()) return;
  // The others join the bookmark list, the last first.
  for (size_t i = files.size(); i-- > 1;) Bookmarks.BookmarkList.push_back(files[i]);
  // History controls are only refreshed when extra files joined the bookmarks.
  if (files.size() > 1) HistoryControls();
  BtnOpenEx(files.front());
}

void TWebForm::ShowPictureArea() {
  richEdit_->hide();
  scrollBox_->show();
}

// A failed read or decode shows its message and returns before anything is swapped, so the current
// view stays as it was.
void TWebForm::ShowText(const std::string& path) {
  std::string text;
  try {
    const std::vector<uint8_t> bytes = ReadWholeFile(fs::path(path), kMaxTextFileBytes);
    const std::string_view raw(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // ".RTF" files have their markup reduced to plain text; any other text file goes through
    // DecodeOutsideText.
    text = UpperExtension(path) == ".RTF" ? RtfToPlainText(raw) : DecodeOutsideText(raw);
  } catch (const std::exception& e) {
    ShowMsgBox("", "", e.what(), mtError, mbAbort, kAutomaticDefault, 0);
    return;
  }
  richEdit_->setPlainText(QString::fromStdString(text));
  scrollBox_->hide();
  richEdit_->show();
  // The document records the text view first, so the caption and history that follow use this
  // path.
  document_.ShowText(path);
  UpdateCaption();
  UpdateHistory(true);
}

// The aspect target is only set while AspectResize is on. The lambda copies the mode, the custom
// aspect and the viewport size, so later changes do not affect this open.
TOpenExtras TWebForm::OpenExtras() const {
  TOpenExtras extras;
  extras.ViewGamma = settings_.ViewGamma;
  if (AspectResize) {
    const QSize area = scrollBox_->viewport()->size();
    const int32_t mode = AspectMode, custom = settings_.CustomAspect;
    const TViewSize box{area.width(), area.height()};
    extras.AspectTarget = [mode, custom, box](TViewSize picture) -> std::optional<TViewSize> {
      return AspectSize(picture, mode, true, custom, box);
    };
  }
  return extras;
}

// "*" counts as no file, as does an empty path. A text file counts as opened only if the text view
// is really showing that path. Slide lists and archives are handed to DragOpen and always report
// true.
bool TWebForm::BtnOpenEx(const std::string& path) {
  if (path.empty() || path == "*") return false;
  const TDecoder decoder = DecoderForExtension(UpperExtension(path));
  switch (decoder) {
    case TDecoder::Text: {
      ShowText(path);
      return richEdit_->isVisible() && document_.ShowingText() && document_.CurrentFile() == path;
    }
    // Metafiles always end in a blank picture and an error box.
    case TDecoder::Metafile:
      ShowBlankPicture();
      ShowMsgBox("", "", "Invalid Metafile.", mtError, mbAbort, kAutomaticDefault, 0);
      return false;
    case TDecoder::SlideList:
    case TDecoder::Archive:
      DragOpen(path);
      return true;
    default: break;
  }
  ShowPictureArea();
  QElapsedTimer started;
  started.start();
  SetStatusText("Loading...");
  // The wait cursor is restored right after Open returns, before any result is looked at, so every
  // branch below runs with the normal cursor.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  TOpenOptions options = OpenOptions();
  const bool jpeg = decoder == TDecoder::Jpeg;
  if (jpeg) {
    options.Progress = [this](int percent) {
      // Progress is rounded down to a multiple of 5, so 47 shows as 45. The repaint draws the
      // panel at once, because the event loop does not run during the open.
      SetStatusText(QString("Loading... %1%").arg(percent / 5 * 5));
      statusPanels_[0]->repaint();
    };
  }
  const TOpenResult result = document_.Open(path, options, OpenExtras());
  QApplication::restoreOverrideCursor();
  // Set even for a failed open, so only the very first open attempt gets FirstActivation.
  firstOpenDone_ = true;
  switch (result.Status) {
    case TOpenStatus::Opened: break;
    case TOpenStatus::Media:
      ShowMsgBox("", "", fs::path(path).filename().string() + " could not be played.\n" +
                             "Media playback is not available in this version.",
                 mtWarning, mbOK, kAutomaticDefault, 0);
      SetStatusText("Ready.");
      return false;
    case TOpenStatus::NotFound:
      ShowMsgBox("", "", path + "\n\nThe file could not be opened: it is missing, damaged or of a kind "
                                "this version does not read.",
                 mtError, mbAbort, kAutomaticDefault, 0);
      // A blank picture is shown only if nothing was shown before; otherwise the previous picture
      // stays.
      if (!document_.PictureShown()) ShowBlankPicture();
      SetStatusText("Ready.");
      return false;
    // Any other status leaves "Error." in the status bar after the box closes.
    default:
      SetStatusText("Error.");
      ShowMsgBox("", "", path + "\n\n" + result.Error, mtError, mbAbort, kAutomaticDefault, 0);
      if (!document_.PictureShown()) ShowBlankPicture();
      return false;
  }
  PictureOpened(jpeg, started.elapsed());
  // A damaged file shows what could be read, and says so.
  if (!result.Warning.empty()) SetStatusText(QString::fromStdString(result.Warning));
  return true;
}

void TWebForm::PictureOpened(bool jpeg, int64_t elapsedMs) {
  // A multi-page file goes back to the plain 1:1 mode.
  if (document_.PageCount() > 1 && AspectResize) ResetAutoViewOptions();
  ZoomPercent = 100;
  // With "window follows the picture" on and fit mode off, the window takes the picture's size.
  if (settings_.AutoSize && !settings_.FitToWindow && !InFullScreen()) {
    skipNextResize_ = true;
    SetWindowSize(FollowPictureSize({document_.PictureWidth(), document_.PictureHeight()}, Chrome(), Limits(), false),
                  true, settings_.AutoCenter);
  }
  // A new picture starts without a marquee; the last selection is kept for the marquee command.
  MarqueeShown = false;
  zoomToolZoomed_ = false;
  sky95_->SetMarquee(std::nullopt);
  ChangeView();
  // After ChangeView, the new picture starts scrolled to its top-left corner.
  scrollBox_->horizontalScrollBar()->setValue(0);
  scrollBox_->verticalScrollBar()->setValue(0);
  if (jpeg) SetStatusText(QString::fromStdString(LoadedText(elapsedMs)));
  else SetStatusText("Ready.");
  ShowSizeText();
  Item("mnuReload")->setEnabled(true);
  // Embedded stays usable only when the picture was decoded as JPEG.
  Item("mnuEmbedded")->setEnabled(jpeg);
  UpdateCaption();
  // The folder becomes the Open dialog's start folder next time.
  openFolder_ = fs::path(document_.CurrentFile()).parent_path().string();
  UpdateHistory(true);
  PagesVisible(document_.PageCount() > 1);
  // On multi-page files the page text replaces the load status.
  if (document_.PageCount() > 1)
    SetStatusText(QString::fromStdString(PageText(document_.CurrentPage(), document_.PageCount())));
  scrollBox_->setFocus();
  if (AddRecentFolder) AddRecentFolder(openFolder_);
}

// A reduced decode reports the file's dimensions and the reduction factor; otherwise the size in
// memory is shown.
void TWebForm::ShowSizeText() {
  const TPictureDocument& d = document_;
  const std::string text = d.ReducedDecode()
                               ? ReducedSizeText(d.FileWidth(), d.FileHeight(), d.PictureDepth(), d.ReductionFactor())
                               : SizeText(d.PictureWidth(), d.PictureHeight(), d.PictureDepth());
  statusPanels_[2]->setText(QString::fromStdString(text));
}

void TWebForm::UpdateCaption() {
  // Without a source, the caption shows "*".
  setWindowTitle(QString::fromStdString(CaptionText(document_.Source().IsNone() ? "*" : document_.Source().Name())));
}

// pageControlsActive_ remembers the state, so DocumentChanged can keep the controls off. Once they
// are turned off, only PictureOpened turns them on again.
void TWebForm::PagesVisible(bool on) {
  pageControlsActive_ = on;
  btnPageNext_->setVisible(on);
  Item("mnuPageNext")->setEnabled(on);
  Item("mnuPagePrev")->setEnabled(on);
}

// Each change bit is handled on its own; UpdateEditItems runs for every call.
void TWebForm::DocumentChanged(uint32_t changes) {
  if (changes & dcPicture) {
    sky95_->BitmapChanged();
    ChangeView();
    ShowSizeText();
  }
  if (changes & dcPages) PagesVisible(document_.PageCount() > 1 && pageControlsActive_);
  if (changes & dcStatus) {
    SetStatusText(QString::fromStdString(document_.StatusText()));
    // busyCursor_ keeps the wait cursor's set and restore paired: it is set once when busy text
    // appears and restored once when it clears.
    const bool busy = !document_.BusyText().empty();
    if (busy) {
      statusPanels_[2]->setText(QString::fromStdString(document_.BusyText()));
      // The step runs before the next event: show it now, with the busy cursor.
      statusPanels_[0]->repaint();
      statusPanels_[2]->repaint();
      if (!busyCursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (!(changes & dcPicture)) {
      ShowSizeText();
    }
    if (!busy && busyCursor_) QApplication::restoreOverrideCursor();
    busyCursor_ = busy;
  }
  if (changes & dcSource) UpdateCaption();
  UpdateEditItems();
}

// Tag 1 goes to the next page, -1 to the previous, 0 to the first, and any other value to the
// last. With the history edit focused, tags 0 and 999 move its cursor and selection instead.
void TWebForm::mnuPageChange(int tag) {
  QWidget* focus = QApplication::focusWidget();
  if (focus == history_->lineEdit() && (tag == 0 || tag == 999)) {
    history_->lineEdit()->end(true);
    if (tag == 0) history_->lineEdit()->home(true);
    return;
  }
  const int32_t count = document_.PageCount(), current = document_.CurrentPage();
  if (count < 2) return;
  if (!AskDiscard()) return;
  int page = current;
  switch (tag) {
    // Paging wraps around: with 3 pages, next from page 2 goes to 0 and previous from page 0 goes
    // to 2.
    case 1: page = page + 1 >= count ? 0 : page + 1; break;
    case -1: page = page - 1 < 0 ? count - 1 : page - 1; break;
    case 0: page = 0; break;
    default: page = count - 1; break;
  }
  std::string error;
  // A failure with an empty error text returns silently.
  if (!document_.ShowPage(page, OpenOptions(), &error)) {
    if (!error.empty()) ShowMsgBox("", "", error, mtError, mbOK, kAutomaticDefault, 0);
    return;
  }
  SetStatusText(QString::fromStdString(PageText(document_.CurrentPage(), document_.PageCount())));
  ShowSizeText();
}

// Only a picture from a file can be reloaded, and only after a possible discard is confirmed.
void TWebForm::mnuReloadClick() {
  if (!document_.Source().IsFile()) return;
  if (!AskDiscard()) return;
  BtnOpenEx(document_.CurrentFile());
}

// Reopens the current JPEG file with Embedded set, so Open reads the image embedded in the file.
void TWebForm::mnuEmbeddedClick() {
  if (DecoderForExtension(document_.CurrentExt()) != TDecoder::Jpeg) return;
  if (!AskDiscard()) return;
  TOpenOptions options = OpenOptions();
  options.Embedded = true;
  const std::string path = document_.CurrentFile();
  const TOpenResult result = document_.Open(path, options, OpenExtras());
  if (result.Status == TOpenStatus::NoEmbedded) {
    if (!embeddedSilenced_) {
      const int answer = ShowMsgBox("Ignore this dialog (for experts).", "", "Embedded JPEG image not found.",
                                    mtInformation, mbOK, kAutomaticDefault, 0);
      // Ticking the box silences this message for the rest of this window's life.
      if (answer & kCheckBoxTicked) embeddedSilenced_ = true;
    }
    return;
  }
  if (!result.ok()) {
    ShowMsgBox("", "", path + "\n\n" + result.Error, mtError, mbAbort, kAutomaticDefault, 0);
    return;
  }
  // A successful embedded open only refreshes the size text.
  ShowSizeText();
}

// The dialog opens at the current threshold, or at 0 when scaling is off.
void TWebForm::mnuScaleJPEGClick() {
  const int32_t current = settings_.ScaleJPEG ? settings_.HalfJpegThreshold : 0;
  // Before the dialog opens, the item's check is set back to the stored setting, whatever the
  // click did to it.
  Item("mnuScaleJPEG")->setChecked(settings_.ScaleJPEG);
  const int32_t value = ShowValueDialog(vdPartialJpeg, current, 0);
  if (value == kValueCancelled) return;
  settings_.ScaleJPEG = value != 0;
  // 0 turns scaling off and keeps the old threshold. Any other value is clamped to 1..200, so 350
  // is stored as 200.
  if (value != 0) settings_.HalfJpegThreshold = std::clamp(value, 1, 200);
  Item("mnuScaleJPEG")->setChecked(settings_.ScaleJPEG);
  // A picture from a file is reloaded so the new setting applies at once.
  if (Item("mnuReload")->isEnabled()) mnuReloadClick();
}

void TWebForm::mnuNewClick() {
  // Without a screen, 1920x1080 is used. The offered defaults of 640x480 are clipped to the screen
  // size.
  const QSize screenSize = screen() ? screen()->geometry().size() : QSize(1920, 1080);
  TResizeRequest request;
  request.Kind = rkFill;
  request.Title = "New Image";
  request.BitDepth = kResizeColorPanel;
  request.MaxWidth = std::max(16, screenSize.width());
  request.MaxHeight = std::max(16, screenSize.height());
  request.Width = std::min(640, request.MaxWidth);
  request.Height = std::min(480, request.MaxHeight);
  request.FillColor = 0x00FFFFFF;
  const TResizeResult r = ShowResizeDialog(request);
  // Sizes of 15 or less in either direction are refused silently: 15x100 does nothing. The discard
  // question only comes after the dialog.
  if (r.Cancelled() || r.Width <= 15 || r.Height <= 15) return;
  if (!AskDiscard()) return;
  ShowPictureArea();
  document_.NewPicture(std::min(r.Width, request.MaxWidth), std::min(r.Height, request.MaxHeight),
                       static_cast<uint32_t>(r.FillColor));
  // The new picture has no file, so Reload is disabled.
  Item("mnuReload")->setEnabled(false);
}

void TWebForm::mnuImageInfoClick() {
  if (!document_.Source().IsFile()) return;
  const std::string& file = document_.CurrentFile();
  std::error_code ec;
  if (!fs::exists(fs::path(file), ec)) {
    ShowMsgBox("", "", file + " not found.", mtError, mbAbort, kAutomaticDefault, 0);
    return;
  }
  TPictureInfo info;
  info.SizeText = statusPanels_[2]->text().toStdString();
  info.File = document_.CurrentFile();
  info.Pages = document_.PageCount();
  const TBitmap& b = document_.Bitmap();
  // Computed in 64 bits as width times height times bits per pixel, divided by 8. 1000x1000 at 24
  // bits gives 3,000,000, and with at least 1 bit per pixel it gives 125,000.
  info.UsesBytes = static_cast<uint64_t>(b.Width()) * static_cast<uint64_t>(b.Height()) *
                   std::max(1, b.Store().BitsPerPixel) / 8;
  // Without a screen, a depth of 24 is used.
  info.ScreenDepth = screen() ? screen()->depth() : 24;
  std::string text;
  try {
    text = PictureInfoText(info);
  } catch (const std::exception& e) {
    ShowMsgBox("", "", e.what(), mtError, mbAbort, kAutomaticDefault, 0);
    return;
  }
  if (!document_.PcdInfo().empty()) text += "\n\n" + document_.PcdInfo();
  // When a rights file exists, the box asks Yes or No, and Yes opens the file with the desktop's
  // handler.
  if (!document_.PcdRightsFile().empty()) {
    // The rights file is read in the desktop's text viewer, never run.
    if (ShowMsgBox("", "", text, mtInformation, mbYes | mbNo, kAutomaticDefault, 0) == mrYes)
      Desktop().OpenFile(fs::path(document_.PcdRightsFile()));
    return;
  }
  ShowMsgBox("", "", text, mtInformation, mbOK, kAutomaticDefault, 0);
}

// Archives and slide lists go to their callbacks, or to a warning when no callback is set. They
// never reach BtnOpenEx from here, so the two functions do not call each other in a loop.
void TWebForm::DragOpen(const std::string& path) {
  if (isMinimized()) showNormal();
  const std::string ext = UpperExtension(path);
  const TDecoder decoder = DecoderForExtension(ext);
  if (decoder == TDecoder::Archive) {
    if (OpenArchive) OpenArchive(path);
    else ShowMsgBox("", "", path + "\n\nZIP archives cannot be opened in this version.", mtWarning, mbOK,
                    kAutomaticDefault, 0);
    return;
  }
  if (decoder == TDecoder::SlideList) {
    if (PlaySlideList) PlaySlideList(path);
    else ShowMsgBox("", "", path + "\n\nSlide lists cannot be played in this version.", mtWarning, mbOK,
                    kAutomaticDefault, 0);
    return;
  }
  show();
  BtnOpenEx(path);
}

void TWebForm::DropFiles(const std::vector<std::string>& files) {
  if (files.empty()) return;
  // The extra files join the bookmarks before the discard question, so they stay even if the open
  // is declined.
  for (size_t i = files.size(); i-- > 1;) Bookmarks.BookmarkList.push_back(files[i]);
  if (files.size() > 1) HistoryControls();
  if (!AskDiscard()) return;
  const std::string& first = files.front();
  if (DecoderForExtension(UpperExtension(first)) == TDecoder::SlideList) {
    DragOpen(first);
    return;
  }
  // Whatever the name says, the open decides: a picture by its contents, or a message.
  // A failed open leaves the picture as it was.
  activateWindow();
  raise();
  BtnOpenEx(first);
}

void TWebForm::dragEnterEvent(QDragEnterEvent* event) {
  // Any drag that carries URLs is accepted here; non-local URLs are filtered out on drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void TWebForm::dropEvent(QDropEvent* event) {
  std::vector<std::string> files;
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
  event->acceptProposedAction();
  DropFiles(files);
}

}  // namespace kelvra
