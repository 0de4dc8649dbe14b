// The file list's model over a listing: one row per display position, texts and
// pictures made when the view asks for them, never an object per entry.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QIcon>
#include <QPixmap>
#include <QStyledItemDelegate>

#include "explorer/listing.h"

namespace kelvra {

class TFileListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  enum TColumn { kName, kSize, kDate, kType, kComment, kColumnCount };

  explicit TFileListModel(QObject* parent = nullptr);

  // The listing stays the caller's; call Reset after it changed or was reordered.
  void SetListing(TListing* listing);
  void Reset();
  // Thumbnail view: picture files show a placeholder of the thumbnail size.
  void SetThumbnails(bool on, QSize size);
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
  QIcon FolderIcon() const { return folderIcon_; }

 private:
  TListing* listing_ = nullptr;
  bool thumbnails_ = false;
  bool toolTips_ = true;
  QPixmap placeholder_;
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

}  // namespace kelvra
