// TPrintForm: the "Print Setup" window. The page as a white panel with the picture on
// it; the picture is moved with two scroll bars and sized with a third. The geometry is
// TPrintSetup's; the window draws it and forwards the bars. TQtPrinter is the printer
// interface over Qt's printing.
#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "viewer/print_layout.h"

class QComboBox;
class QLabel;
class QPrinter;
class QPushButton;
class QScrollBar;

namespace kelvra {

class TBitmap;
class TPix;

class TQtPrinter : public IPrinter {
 public:
  explicit TQtPrinter(QPrinter& printer) : printer_(printer) {}
  TPrinterPage Page() const override;
  bool PrintPicture(const TBitmap& picture, const TPrintRect& rect, const std::string& title) override;
  // The system's printer dialog on this printer; true on OK.
  bool RunSetupDialog(QWidget* parent);

 private:
  QPrinter& printer_;
};

class TPrintForm : public QDialog {
  Q_OBJECT
 public:
  // picture and printer must outlive the window.
  TPrintForm(IPrinter& printer, const TBitmap& picture, const std::string& fileName, QWidget* parent = nullptr);

  TPrintSetup& Setup() { return setup_; }
  // The placement when the window closed with "&Print it", else a cancelled result.
  TPrintResult Result() const;

  // "&Setup" runs this (the printer dialog); true when the printer may have changed.
  std::function<bool()> RunPrinterDialog;
  std::function<void(int)> HelpHandler;

  QWidget* PanelImage() const { return panelImage_; }
  QWidget* PaperImage() const { return paperImage_; }
  TPix* DocImage() const { return docImage_; }
  QScrollBar* XScroll() const { return xScroll_; }
  QScrollBar* YScroll() const { return yScroll_; }
  QScrollBar* ZoomScroll() const { return zoomScroll_; }
  QComboBox* MeasureBox() const { return measureBox_; }
  QLabel* PanelSettings() const { return panelSettings_; }
  QLabel* LabelDocW() const { return labelDocW_; }
  QLabel* LabelDocH() const { return labelDocH_; }
  QLabel* LabelXPos() const { return labelXPos_; }
  QLabel* LabelYpos() const { return labelYpos_; }
  QLabel* ZoomLabel() const { return zoomLabel_; }
  QPushButton* BtnReset() const { return btnReset_; }
  QPushButton* BtnSetup() const { return btnSetup_; }
  QPushButton* BtnPrintIt() const { return btnPrintIt_; }

  // "Cen&ter": the picture centred again at the present size.
  void btnResetClick();
  void btnSetupClick();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void done(int result) override;

 private:
  void ResizePaper();
  // The bars from the setup, without their signals moving anything.
  void ShowScrollBars();
  // The preview picture sized and placed where the print goes.
  void PlacePreview();
  void UpdateDocPosition();
  void AllSpecs(bool askColour);

  IPrinter& printer_;
  const TBitmap& picture_;
  TPrintSetup setup_;
  bool accepted_ = false;

  QWidget* panelImage_ = nullptr;
  QWidget* paperImage_ = nullptr;
  TPix* docImage_ = nullptr;
  QScrollBar* xScroll_ = nullptr;
  QScrollBar* yScroll_ = nullptr;
  QScrollBar* zoomScroll_ = nullptr;
  QComboBox* measureBox_ = nullptr;
  QLabel* panelSettings_ = nullptr;
  QLabel* labelDocW_ = nullptr;
  QLabel* labelDocH_ = nullptr;
  QLabel* labelXPos_ = nullptr;
  QLabel* labelYpos_ = nullptr;
  QLabel* zoomLabel_ = nullptr;
  QPushButton* btnReset_ = nullptr;
  QPushButton* btnSetup_ = nullptr;
  QPushButton* btnPrintIt_ = nullptr;
  QPushButton* btnClose_ = nullptr;
  QPushButton* btnHelp_ = nullptr;
};

// Shows the setup window modally; the placement on "&Print it", else a cancelled result.
TPrintResult ShowPrintSetup(TQtPrinter& printer, const std::string& fileName, const TBitmap& picture,
                            QWidget* parent, std::function<void(int)> help);

}  // namespace kelvra
