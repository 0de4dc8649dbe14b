/*
 * Presents a caller-owned listing to Qt views as a flat table, with one row per display position
 * and texts, icons, tool tips and thumbnails built only when a view asks. Reindex builds
 * positionOf_, the inverse of DisplayOrder, so that ThumbChanged can turn a record number back
 * into a row. ThumbPixmap loads a record's thumbnail from the thumb cache, or picks a special
 * picture, then shrinks it and gives it the selected or unselected look. It keeps the result in
 * drawn_, keyed by record number and look, and every setter that changes what a picture would look
 * like clears that cache. TThumbDelegate paints that pixmap with the name below it, and
 * TGridDelegate sizes every entry to the view's grid cell.
 */
#include "explorer/ui/file_list_model.h"

#include <QApplication>
#include <QDateTime>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include <algorithm>

#include "explorer/file_record.h"
#include "explorer/thumb_cache.h"
#include "explorer/thumb_maker.h"
#include "imaging/ui/qimage_view.h"

namespace kelvra {

namespace {

// Budget of drawn_ in KiB, since each entry costs width * height * 4 / 1024. A 168 x 126 thumbnail
// costs 84672 / 1024 = 82, so about 49152 / 82 = 599 drawn pictures fit before the least recently
// used ones are evicted.
constexpr int kMaxDrawnKiB = 48 * 1024;

}  // namespace

TFileListModel::TFileListModel(QObject* parent) : QAbstractTableModel(parent) {
  drawn_.setMaxCost(kMaxDrawnKiB);
  // Falls back to the style's directory icon when the desktop theme has no "folder" icon.
  folderIcon_ = QIcon::fromTheme("folder", QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

void TFileListModel::SetListing(TListing* listing) {
  // The reset bracket makes views drop every index before the listing pointer and the position
  // table change under them.
  beginResetModel();
  listing_ = listing;
  Reindex();
  endResetModel();
}

void TFileListModel::Reset() {
  beginResetModel();
  Reindex();
  endResetModel();
}

void TFileListModel::Reindex() {
  // Drawn pictures are keyed by record number, which may now refer to other entries, so they are
  // all dropped.
  drawn_.clear();
  // Sized to the records, with -1 meaning the record has no display position. For example,
  // DisplayOrder {2, 0} over 3 records gives {1, -1, 0}.
  positionOf_.assign(listing_ != nullptr ? listing_->Records.size() : 0, -1);
  if (listing_ != nullptr)
    for (size_t i = 0; i < listing_->DisplayOrder.size(); ++i)
      if (listing_->DisplayOrder[i] < positionOf_.size()) positionOf_[listing_->DisplayOrder[i]] = static_cast<int>(i);
}

void TFileListModel::SetThumbCache(const TThumbCache* cache) {
  cache_ = cache;
  // Pictures drawn from the previous cache are dropped, and every row's name-column decoration is
  // announced as changed so that views ask again.
  drawn_.clear();
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

void TFileListModel::SetSpecialPicture(int k, TBitmap picture) {
  // Only slots 1, 3 and 4 are ever read by ThumbPixmap; other values outside 1 to 4 are ignored.
  if (k < 1 || k > 4) return;
  specials_[k] = std::move(picture);
  // Drawn pictures may contain the previous special picture, so they are discarded; no repaint is
  // signalled here.
  drawn_.clear();
}

void TFileListModel::ThumbChanged(size_t recordIndex) {
  // Both looks of the record go: the key with low bit 0 is the unselected one, and the key with
  // low bit 1 is the selected one.
  drawn_.remove(quint64{recordIndex} << 1);
  drawn_.remove((quint64{recordIndex} << 1) | 1);
  // A record that is not displayed has no row to repaint.
  if (recordIndex >= positionOf_.size() || positionOf_[recordIndex] < 0) return;
  const QModelIndex at = index(positionOf_[recordIndex], 0);
  emit dataChanged(at, at, {Qt::DecorationRole});
}

QPixmap TFileListModel::ThumbPixmap(int position, bool selected) const {
  // A null result tells callers to show the placeholder or the item's icon instead.
  if (!thumbnails_ || listing_ == nullptr || position < 0 || position >= rowCount()) return {};
  const uint32_t number = listing_->DisplayOrder[static_cast<size_t>(position)];
  // Record 5 gives key 10 for the unselected look and 11 for the selected one.
  const quint64 key = (quint64{number} << 1) | (selected ? 1 : 0);
  if (const QPixmap* done = drawn_.object(key)) return *done;

  // The record is non-const even in a const method because its State is advanced or reset below.
  TFileRecord& r = listing_->Records[number];
  TBitmap picture;
  int special = 0;
  if (r.IsFolder()) {
    special = 1;
  } else {
    // Without a cache, or with a cache prepared for another folder, no thumbnail can be read yet.
    if (cache_ == nullptr || cache_->Folder() != listing_->Folder) return {};
    TFileRecord trailer;
    // trailer is passed for LoadThumbFile to fill and is not read afterwards.
    if (LoadThumbFile(trailer, picture, cache_->GetItemThumbPath(r))) {
      // A plain file whose cache file loaded is marked as having its thumbnail.
      if (r.State == rsFile) r.State = rsThumbPresent;
    } else if (r.State == rsTooLarge) {
      special = 3;
    } else if (r.State == rsThumbFailed) {
      special = 4;
    } else {
      // Still to come, or its cache file went away or is unreadable: made again.
      r.State = rsFile;
      return {};
    }
  }
  if (special != 0) {
    // An unset special picture leaves the entry on its placeholder.
    if (specials_[special].Empty()) return {};
    // The special picture is copied so that shrinking and tinting never alter the stored original.
    picture.Assign(specials_[special]);
  }
  ShrinkThumb(picture, thumbSize_.width(), thumbSize_.height());
  const QPalette pal = QApplication::palette();
  if (selected) {
    const QColor c = pal.color(QPalette::Highlight);
    // The highlight colour is passed in blue, green, red order.
    SelectionOverlay(picture, static_cast<uint8_t>(c.blue()), static_cast<uint8_t>(c.green()),
                     static_cast<uint8_t>(c.red()));
  }
  QImage image = ToQImage(picture.Store());
  // Only the unselected look gets a dotted frame in the Light colour along the picture's outer
  // pixels.
  if (!selected) {
    QPainter p(&image);
    p.setPen(QPen(pal.color(QPalette::Light), 1, Qt::DotLine));
    p.drawRect(image.rect().adjusted(0, 0, -1, -1));
  }
  auto* drawnPicture = new QPixmap(QPixmap::fromImage(image));
  // The minimum of 1 keeps very small pictures from being cached at no cost.
  const int cost = std::max(1, image.width() * image.height() * 4 / 1024);
  drawn_.insert(key, drawnPicture, cost);
  return *drawnPicture;
}

void TFileListModel::SetThumbnails(bool on, QSize size) {
  thumbnails_ = on;
  // Drawn pictures are dropped only when the size changes; switching thumbnails off keeps them.
  if (thumbSize_ != size) drawn_.clear();
  thumbSize_ = size;
  if (on && placeholder_.size() != size) {
    // One frame for every picture until its thumbnail is made.
    placeholder_ = QPixmap(size);
    placeholder_.fill(Qt::transparent);
    QPainter p(&placeholder_);
    const QPalette pal = QApplication::palette();
    // The AlternateBase fill stays 1 pixel inside the edge, and a Mid-coloured outline is drawn on
    // that edge.
    p.fillRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1), pal.color(QPalette::AlternateBase));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  }
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
  // A flat table: only the invisible root has rows.
  return parent.isValid() || listing_ == nullptr ? 0 : static_cast<int>(listing_->Count());
}

int TFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TFileListModel::DateText(const TFileRecord& r) {
  // A FileDate of 0 means the record has no date and yields an empty cell.
  if (r.FileDate == 0) return {};
  const std::tm t = UnpackDosDate(r.FileDate);
  // tm fields count years from 1900 and months from 0. For example, tm_year 99 and tm_mon 0 give
  // January 1999, formatted in the system locale's short form.
  const QDateTime when(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
  return QLocale::system().toString(when, QLocale::ShortFormat);
}

QIcon TFileListModel::TypeIcon(const TFileRecord& r) const {
  if (r.IsFolder()) return folderIcon_;
  return TypeIconFor(r.FileName());
}

QIcon TFileListModel::TypeIconFor(const std::string& fileName) const {
  const QString name = QString::fromStdString(fileName);
  const QString ext = QString::fromStdString(TypeExtension(fileName));
  // Icons are cached per TypeExtension result, so each extension goes through the MIME and theme
  // lookups only once.
  auto it = typeIcons_.constFind(ext);
  if (it != typeIcons_.cend()) return *it;
  static const QMimeDatabase mimes;
  // Matches by file name alone, without reading file contents. The theme's specific icon is tried
  // first, then the generic one, then the style's file icon.
  const QMimeType mime = mimes.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
  if (icon.isNull()) icon = QApplication::style()->standardIcon(QStyle::SP_FileIcon);
  typeIcons_.insert(ext, icon);
  return icon;
}

QString TFileListModel::ToolTip(TFileRecord& r) const {
  const std::string type(TypeTextOf(*listing_, r));
  // For pictures the dimensions only: the text after the extension.
  const size_t space = type.find(' ');
  // For a type text "X Y", the tip shows "Y"; a text without a space is shown whole.
  const std::string first = space == std::string::npos ? type : type.substr(space + 1);
  // A folder whose size is 0 shows "[unknown]" instead of a size.
  const std::string size = r.IsFolder() && r.Size() == 0 ? " [unknown] " : " " + FileSizeText(r.Size());
  QString date;
  if (r.FileDate != 0) {
    const std::tm t = UnpackDosDate(r.FileDate);
    // Month, day and two-digit year. For example, tm_year 124, tm_mon 2 and tm_mday 7 give "
    // 03/07/24".
    date = QString::asprintf(" %02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, (t.tm_year + 1900) % 100);
  }
  return QString::fromStdString(first + "\n" + size + "\n") + date;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
  // Rows at or past Count() are refused before the listing is indexed.
  if (listing_ == nullptr || !index.isValid() || static_cast<size_t>(index.row()) >= listing_->Count()) return {};
  TFileRecord& r = listing_->At(static_cast<size_t>(index.row()));
  const int column = index.column();
  switch (role) {
    case Qt::DisplayRole:
      switch (column) {
        case kName: return QString::fromStdString(std::string(r.Name.View()));
        case kSize: return r.IsFolder() ? QString() : QString::fromStdString(FileSizeText(r.Size()));
        case kDate: return DateText(r);
        case kType: return QString::fromStdString(std::string(TypeTextOf(*listing_, r)));
        case kComment: return QString::fromStdString(listing_->Comment(r));
        default: return {};
      }
    case Qt::DecorationRole: {
      if (column != kName) return {};
      // The list modes show type icons; the thumbnail mode shows the picture, or the placeholder
      // while it is not ready.
      if (!thumbnails_) return TypeIcon(r);
      const QPixmap thumb = ThumbPixmap(index.row(), false);
      return thumb.isNull() ? placeholder_ : thumb;
    }
    case Qt::TextAlignmentRole:
      if (column == kSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
      return {};
    case Qt::ToolTipRole:
      return toolTips_ ? QVariant(ToolTip(r)) : QVariant();
    default:
      return {};
  }
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal) return {};
  if (role == Qt::TextAlignmentRole && section == kSize) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  if (role != Qt::DisplayRole) return {};
  // The order follows the TColumn enum, so section kSize is "Size".
  static const char* const kHeaders[] = {"Name", "Size", "Date Modified", "Type/Dimensions", "Comment"};
  return section >= 0 && section < kColumnCount ? QString(kHeaders[section]) : QString();
}

QSize TGridDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  if (const auto* view = qobject_cast<const QListView*>(option.widget); view && view->gridSize().isValid())
    return view->gridSize() - QSize(2, 2);
  return QStyledItemDelegate::sizeHint(option, index);
}

void TGridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const {
  QStyledItemDelegate::initStyleOption(option, index);
  // The underline applies only to the name column of the entry under the mouse, and only when hot
  // underline is on.
  if (hotUnderline_ && (option->state & QStyle::State_MouseOver) && index.column() == 0)
    option->font.setUnderline(true);
}

void TThumbDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TFileListModel*>(index.model());
  // A model of another type, or thumbnails switched off, gets the ordinary grid painting.
  if (model == nullptr || !model->Thumbnails()) {
    TGridDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem opt = option;
  initStyleOption(&opt, index);
  const bool selected = (opt.state & QStyle::State_Selected) != 0;
  const QSize size = opt.decorationSize;
  const QRect cell = opt.rect;
  // The picture is inset by the cell's spare width, at most 7 pixels and never less than 0. A
  // 200-wide cell with a 168-wide picture gives an inset of 7; a cell narrower than the picture
  // gives 0.
  const int left = cell.left() + std::clamp(cell.width() - size.width(), 0, 7);
  const QRect picture(QPoint(left, cell.top() + 2), size);
  const QPixmap thumb = model->ThumbPixmap(index.row(), selected);
  // When no thumbnail is ready, the decoration from data(), which is the placeholder, is drawn
  // instead.
  painter->drawPixmap(picture.topLeft(), thumb.isNull() ? opt.icon.pixmap(size) : thumb);

  // The name under the picture, highlighted like the list's other styles.
  QRect text(cell.left(), picture.bottom() + 3, cell.width(), cell.bottom() - picture.bottom() - 3);
  const QPalette& pal = opt.palette;
  // Only the text area below the picture gets the highlight fill.
  if (selected) painter->fillRect(text, pal.brush(QPalette::Highlight));
  painter->save();
  painter->setFont(opt.font);
  painter->setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const QFontMetrics fm(opt.font);
  // The name is elided to about two lines' width, twice the text rectangle less one average
  // character, before it is wrapped anywhere inside the rectangle.
  const QString name = fm.elidedText(opt.text, opt.textElideMode, text.width() * 2 - fm.averageCharWidth());
  painter->drawText(text.adjusted(2, 0, -2, 0), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWrapAnywhere, name);
  painter->restore();
  if (opt.state & QStyle::State_HasFocus) {
    QStyleOptionFocusRect focus;
    // Only the base QStyleOption part (state, palette, widget direction) is copied; the focus
    // frame then goes around the name area alone.
    focus.QStyleOption::operator=(opt);
    focus.rect = text;
    QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, opt.widget);
  }
}

}  // namespace kelvra
