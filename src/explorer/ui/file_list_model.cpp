#include "explorer/ui/file_list_model.h"

#include <QApplication>
#include <QDateTime>
#include <QListView>
#include <QLocale>
#include <QMimeDatabase>
#include <QPainter>
#include <QStyle>

#include "explorer/file_record.h"

namespace kelvra {

TFileListModel::TFileListModel(QObject* parent) : QAbstractTableModel(parent) {
  folderIcon_ = QIcon::fromTheme("folder", QApplication::style()->standardIcon(QStyle::SP_DirIcon));
}

void TFileListModel::SetListing(TListing* listing) {
  beginResetModel();
  listing_ = listing;
  endResetModel();
}

void TFileListModel::Reset() {
  beginResetModel();
  endResetModel();
}

void TFileListModel::SetThumbnails(bool on, QSize size) {
  thumbnails_ = on;
  if (on && placeholder_.size() != size) {
    // One frame for every picture until its thumbnail is made.
    placeholder_ = QPixmap(size);
    placeholder_.fill(Qt::transparent);
    QPainter p(&placeholder_);
    const QPalette pal = QApplication::palette();
    p.fillRect(QRect(QPoint(0, 0), size).adjusted(1, 1, -1, -1), pal.color(QPalette::AlternateBase));
    p.setPen(pal.color(QPalette::Mid));
    p.drawRect(QRect(QPoint(0, 0), size).adjusted(0, 0, -1, -1));
  }
  if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::DecorationRole});
}

int TFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || listing_ == nullptr ? 0 : static_cast<int>(listing_->Count());
}

int TFileListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kColumnCount; }

QString TFileListModel::DateText(const TFileRecord& r) {
  if (r.FileDate == 0) return {};
  const std::tm t = UnpackDosDate(r.FileDate);
  const QDateTime when(QDate(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday), QTime(t.tm_hour, t.tm_min, t.tm_sec));
  return QLocale::system().toString(when, QLocale::ShortFormat);
}

QIcon TFileListModel::TypeIcon(const TFileRecord& r) const {
  if (r.IsFolder()) return folderIcon_;
  const QString name = QString::fromStdString(r.FileName());
  const QString ext = QString::fromStdString(TypeExtension(r.FileName()));
  auto it = typeIcons_.constFind(ext);
  if (it != typeIcons_.cend()) return *it;
  static const QMimeDatabase mimes;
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
  const std::string first = space == std::string::npos ? type : type.substr(space + 1);
  const std::string size = r.IsFolder() && r.Size() == 0 ? " [unknown] " : " " + FileSizeText(r.Size());
  QString date;
  if (r.FileDate != 0) {
    const std::tm t = UnpackDosDate(r.FileDate);
    date = QString::asprintf(" %02d/%02d/%02d", t.tm_mon + 1, t.tm_mday, (t.tm_year + 1900) % 100);
  }
  return QString::fromStdString(first + "\n" + size + "\n") + date;
}

QVariant TFileListModel::data(const QModelIndex& index, int role) const {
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
    case Qt::DecorationRole:
      if (column != kName) return {};
      if (thumbnails_ && !r.IsFolder() && InTypeList(TypeExtension(r.FileName()), kListPictureTypes))
        return placeholder_;
      return TypeIcon(r);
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
  if (hotUnderline_ && (option->state & QStyle::State_MouseOver) && index.column() == 0)
    option->font.setUnderline(true);
}

}  // namespace kelvra
