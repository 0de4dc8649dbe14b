// The file list's model over a listing: one row per display position, texts and
// pictures made when the view asks for them, never an object per entry.
#pragma once

#include <QAbstractTableModel>
#include <QCache>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "explorer/listing.h"
#include "imaging/bitmap.h"

namespace kelvra {

class TThumbCache;

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { kName, kSize, kDate, kType, kComment, kColumnCount };

  explicit TFileListModel(QObject* parent = nullptr);

  // The listing stays the caller's; call Reset after it changed or was reordered.
  void SetListing(TListing* listing);
  void Reset();
  // Thumbnail view at a display size: entries show their cache file's picture, and
  // pictures still to come a placeholder frame.
  void SetThumbnails(bool on, QSize size);
  bool Thumbnails() const { return thumbnails_; }
  // Where the thumbnails are read from; nullptr: placeholders only. The cache must have
  // prepared the listed folder.
  void SetThumbCache(const TThumbCache* cache);
  // The special pictures of folders (1), too-large (3) and failed (4) entries, 168 x 126.
  void SetSpecialPicture(int k, TBitmap picture);
  // XLGetImageIdx: the entry's thumbnail at the display size, with the selected look
  // (the highlight colour) or the unselected one (the 3D-light colour). Null while the
  // thumbnail is still to come; a pending record whose cache file exists becomes done.
  QPixmap ThumbPixmap(int position, bool selected) const;
  // A record's thumbnail was made or its state changed: drop what was drawn and repaint.
  void ThumbChanged(size_t recordIndex);
  void SetToolTips(bool on) { toolTips_ = on; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The date column's text of a record.
  static QString DateText(const TFileRecord& record);
  // The three lines of an entry's tool tip.
  QString ToolTip(TFileRecord& record) const;
  // The icon of a file type, from the desktop's icon theme; looked up once per extension.
  QIcon TypeIcon(const TFileRecord& record) const;
  QIcon TypeIconFor(const std::string& fileName) const;
  QIcon FolderIcon() const { return folderIcon_; }

 private:
  void Reindex();  // positions of the records; drawn thumbnails dropped

  TListing* listing_ = nullptr;
  bool thumbnails_ = false;
  bool toolTips_ = true;
  QPixmap placeholder_;
  QSize thumbSize_;
  const TThumbCache* cache_ = nullptr;
  TBitmap specials_[5];
  std::vector<int> positionOf_;  // display position of each record number
  // Drawn thumbnails by record number and look; bounded, since a folder may hold thousands.
  mutable QCache<quint64, QPixmap> drawn_;
  QIcon folderIcon_;
  mutable QHash<QString, QIcon> typeIcons_;
};

// Every entry takes the view's grid cell, so that the view never measures entries one by
// one and long names wrap or elide inside their cell.
// In the underlined click style the entry under the mouse is underlined.
class TGridDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void SetHotUnderline(bool on) { hotUnderline_ = on; }

 protected:
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

 private:
  bool hotUnderline_ = false;
};

// The thumbnail view's entries: the thumbnail 7 pixels right of the cell's left edge
// (within the cell), the name below it.
class TThumbDelegate : public TGridDelegate {
 public:
  using TGridDelegate::TGridDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

}  // namespace kelvra
