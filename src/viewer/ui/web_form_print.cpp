// TWebForm: the Print command. The setup window places the picture on the page; the
// picture in memory is printed there, so unsaved edits and untitled pictures survive.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QPrinterInfo>

#include <filesystem>

#include "platform/dialogs.h"
#include "viewer/print_layout.h"
#include "viewer/ui/print_form.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

// A PDF beside nothing: the picture's name in the home folder, numbered past existing files.
QString FreePdfName(const std::string& pictureName) {
  std::string stem = std::filesystem::path(pictureName).stem().string();
  if (stem.empty()) stem = "Untitled";
  const QDir home = QDir::home();
  QString name = home.filePath(QString::fromStdString(stem) + ".pdf");
  for (int n = 1; QFileInfo::exists(name); ++n)
    name = home.filePath(QString::fromStdString(stem) + "-" + QString::number(n) + ".pdf");
  return name;
}

}  // namespace

void TWebForm::ConnectPrintCommands() {
  connect(Item("mnuPrint"), &QAction::triggered, this, [this] { mnuPrintClick(); });
}

QPrinter& TWebForm::Printer() {
  if (!printer_) {
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // Without a system printer the PDF file is the target.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) printer_->setOutputFormat(QPrinter::PdfFormat);
  }
  return *printer_;
}

void TWebForm::mnuPrintClick() {
  if (!document_.PictureShown() || document_.Bitmap().Empty() || document_.ShowingText()) return;
  QPrinter& printer = Printer();
  if (!printer.isValid()) {
    ShowMsgBox("", "", "No printer detected.", mtError, mbOK, kAutomaticDefault, 0);
    return;
  }
  // A PDF named by us never replaces a file: each print takes a free name again.
  if (printer.outputFormat() == QPrinter::PdfFormat &&
      (printer.outputFileName().isEmpty() || printer.outputFileName() == defaultPdfName_)) {
    defaultPdfName_ = FreePdfName(document_.Source().Name());
    printer.setOutputFileName(defaultPdfName_);
  }
  TQtPrinter target(printer);
  const TPrintResult place = ShowPrintSetup(target, document_.Source().Name(), document_.Bitmap(), this,
                                            [this](int context) { ShowHelp(context); });
  if (place.Cancelled()) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  PrintPicture(document_, target, place);
  QApplication::restoreOverrideCursor();
}

}  // namespace kelvra
