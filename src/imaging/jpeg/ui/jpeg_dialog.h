// TJPEGdialog: "Advanced JPEG Compression". Shows the picture beside its compressed
// version, lets the user pick the pre-filter, subsampling, progressive mode and the
// compression setting, and saves the tested stream.
#pragma once

#include <QDialog>
#include <QPoint>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "imaging/bitmap.h"
#include "imaging/jpeg/jpeg_settings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QScrollBar;
class QTimer;

namespace kelvra {

class TJpegPane;

// Applies the chosen pre-filter ("Parametric" or "Clean") at strength 1..255 to a picture.
using TJpegPreFilter = std::function<void(TBitmap& picture, int filter, int strength)>;
// Asks where to save (title "Save As", the JPEG filter); nothing when cancelled.
using TJpegSaveAsPicker = std::function<std::optional<std::filesystem::path>(const std::filesystem::path& folder)>;

class TJPEGdialog : public QDialog {
  Q_OBJECT

 public:
  // The picture is copied; record supplies the starting values and takes the choices on
  // close. scrollTo: the selection's top-left corner when the select tool is on.
  TJPEGdialog(const TBitmap& picture, TJpegSettings& record, int screenWidth,
              std::optional<QPoint> scrollTo = std::nullopt, QWidget* parent = nullptr);
  ~TJPEGdialog() override;

  void SetPreFilter(TJpegPreFilter filter) { preFilter_ = std::move(filter); }
  void SetSaveAsPicker(TJpegSaveAsPicker picker) { saveAsPicker_ = std::move(picker); }
  // The last folder a JPEG was saved in (falls back to the given folder when empty).
  void SetLastJpegFolder(std::filesystem::path folder) { lastJpegFolder_ = std::move(folder); }
  const std::filesystem::path& LastJpegFolder() const { return lastJpegFolder_; }

  // Controls, named as the commands and tests know them.
  QGroupBox* grpSmoothing;
  QRadioButton* rbStandard;
  QRadioButton* rbParametric;
  QRadioButton* rbClean;
  QScrollBar* ScrollBarCustom;
  QLineEdit* EditCustom;
  QCheckBox* chkProgressive;
  QCheckBox* chkSubSample;
  QGroupBox* GroupJPEG;
  QScrollBar* ScrollBarJPG;
  QLineEdit* EditJPG;
  QScrollArea* BeforePix;
  QScrollArea* AfterPix;
  QPushButton* btnTest;
  QPushButton* btnOK;
  QPushButton* btnCancel;
  QPushButton* btnHelp;
  QLabel* lblTip;
  QTimer* SyncTimer;

  // The compressed stream of the last successful test (empty before).
  const std::vector<uint8_t>& TestedStream() const { return tested_; }
  const TBitmap& AfterPicture() const;

 signals:
  void HelpRequested(int helpContext);

 public slots:
  void btnTestClick();
  void btnOKClick();
  // The timer tick: the compressed pane follows the original's scroll position.
  void SyncPanes();

 protected:
  void done(int result) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildLayout(int screenWidth);
  void WireEdit(QLineEdit* edit, QScrollBar* bar, bool& guard);
  int Filter() const;

  TJpegSettings& record_;
  std::optional<QPoint> scrollTo_;
  TJpegPane* before_ = nullptr;
  TJpegPane* after_ = nullptr;
  std::vector<uint8_t> tested_;
  TJpegPreFilter preFilter_;
  TJpegSaveAsPicker saveAsPicker_;
  std::filesystem::path lastJpegFolder_;
  bool customGuard_ = false;
  bool jpgGuard_ = false;
};

}  // namespace kelvra
