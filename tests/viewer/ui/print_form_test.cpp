// The "Print Setup" window and the Print command, offscreen: the window forwards its bars
// to the page geometry, and a print to a PDF file leaves the picture as it was.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "imaging/bitmap.h"
#include "platform/dialogs.h"
#include "support/qt_app.h"
#include "support/temp_home.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/print_form.h"
#include "viewer/ui/web_form.h"

namespace kelvra {
namespace {

namespace fs = std::filesystem;

class LetterPrinter : public IPrinter {
 public:
  TPrinterPage page{4800, 6600, 600, 600, false, true};
  TPrinterPage Page() const override { return page; }
  // Reports success for every print without drawing anything, so the form's print path always sees
  // a working printer.
  bool PrintPicture(const TBitmap&, const TPrintRect&, const std::string&) override { return true; }
};

TBitmap Picture(int w, int h) {
  TBitmap b;
  b.SetPixelFormat(pf24bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) std::fill_n(b.ScanLine(y), 3 * w, static_cast<uint8_t>(40 + y % 200));
  return b;
}

// The Qt application is made once for the suite. dialogs is declared before scope so the scope is
// built on a finished object, and each test has its scripted dialogs installed for its whole life.
class PrintFormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::QtApp(); }
  TScriptedDialogs dialogs;
  TDialogsScope scope{dialogs};
  LetterPrinter printer;
};

std::string Text(const QLabel* l) { return l->text().toStdString(); }

// The picture is 3000 x 2000 and the page 4800 x 6600 device pixels. At 100 % the picture takes
// the page width, so it is 4800 x 3200 on the page. That leaves no room across (XScroll maximum 0)
// and 6600 - 3200 = 3400 down, with 1700 as the centre and a page step of 3400 / 8 = 425.
TEST_F(PrintFormTest, TheBarsMoveAndSizeThePictureOnThePreviewAndThePage) {
  const TBitmap picture = Picture(3000, 2000);
  TPrintForm form(printer, picture, "/photos/harbour.jpg");
  form.show();
  // Inches are chosen before the checks so every label below reads in inches, e.g. 4800 / 600 =
  // 8.0.
  form.MeasureBox()->setCurrentIndex(muInches);
  EXPECT_EQ(form.windowTitle().toStdString(), "Print Setup: harbour.jpg");
  EXPECT_EQ(Text(form.PanelSettings()), "Portrait : 8.0 x 11.0  (600 x 600 dpi)");
  EXPECT_EQ(form.XScroll()->maximum(), 0);
  EXPECT_EQ(form.YScroll()->maximum(), 3400);
  EXPECT_EQ(form.YScroll()->pageStep(), 425);
  EXPECT_EQ(form.YScroll()->value(), 1700);
  EXPECT_EQ(form.ZoomScroll()->maximum(), 100);
  EXPECT_EQ(Text(form.LabelDocW()), "Width : 8.0");

  // The paper keeps the page's shape inside the panel.
  const QWidget* paper = form.PaperImage();
  // The paper's width to height ratio must match 4800 : 6600. The tolerance 4800 * 2 / height
  // allows about a pixel of rounding in the paper's size.
  EXPECT_NEAR(paper->width() * 6600.0 / paper->height(), 4800.0, 4800.0 * 2 / paper->height());

  // At 100 % the picture still moves down the page, in the preview as in the print.
  form.YScroll()->setValue(3400);
  // 3400 / 600 = 5.67, shown to one decimal as 5.7.
  EXPECT_EQ(Text(form.LabelYpos()), "&Y pos : 5.7");
  // QRect::bottom() is inclusive, hence + 1 to compare with the paper height: at the largest Y the
  // picture touches the paper's foot.
  EXPECT_EQ(form.DocImage()->geometry().bottom() + 1, paper->height());

  // Half size: centred again, then moved to the top-left corner.
  form.ZoomScroll()->setValue(50);
  EXPECT_EQ(Text(form.ZoomLabel()), "  Si&ze : 50%");
  // At 50 % the picture is 2400 x 1600 on the page. X room is 4800 - 2400 = 2400, centred at 1200;
  // Y room is 6600 - 1600 = 5000, centred at 2500.
  EXPECT_EQ(form.XScroll()->maximum(), 2400);
  EXPECT_EQ(form.XScroll()->value(), 1200);
  EXPECT_EQ(form.YScroll()->value(), 2500);
  EXPECT_NEAR(form.DocImage()->width(), paper->width() / 2, 1);
  form.XScroll()->setValue(0);
  form.YScroll()->setValue(0);
  EXPECT_EQ(form.DocImage()->pos(), QPoint(0, 0));
  form.MeasureBox()->setCurrentIndex(muPixels);
  // 2400 is the picture's width on the page in device pixels, now shown in pixels because of the
  // unit switch.
  EXPECT_EQ(Text(form.LabelDocW()), "Width : 2400");
  EXPECT_EQ(Text(form.LabelXPos()), "&X pos : 0");

  form.YScroll()->setValue(800);
  form.BtnPrintIt()->click();
  const TPrintResult r = form.Result();
  // The printed rectangle reads x, y, width, height, taken from the bars: X 0, Y 800 and the 2400
  // x 1600 of half size.
  EXPECT_EQ(r.Rect(), (TPrintRect{0, 800, 2400, 1600}));

  // "Cen&ter" puts it back in the middle at the present size.
  TPrintForm again(printer, picture, "harbour.jpg");
  again.show();
  again.ZoomScroll()->setValue(50);
  again.XScroll()->setValue(0);
  // At 50 % the centre is X 1200, the same value the first form got when it zoomed.
  again.BtnReset()->click();
  EXPECT_EQ(again.XScroll()->value(), 1200);
  again.reject();
  // Closing with reject gives a cancelled result.
  EXPECT_TRUE(again.Result().Cancelled());
}

TEST_F(PrintFormTest, HelpAndSetupGoThroughTheirHandlers) {
  const TBitmap picture = Picture(2000, 3000);
  TPrintForm form(printer, picture, "Untitled");
  std::vector<int> help;
  // The help button and the Setup button reach the handlers the test puts in place. Here the
  // printer dialog is replaced by a lambda that turns the page to 6600 x 4800 and reports success.
  form.HelpHandler = [&](int context) { help.push_back(context); };
  bool changed = false;
  form.RunPrinterDialog = [&] {
    printer.page = {6600, 4800, 600, 600, true, false};
    changed = true;
    return true;
  };
  form.show();
  form.MeasureBox()->setCurrentIndex(muInches);
  form.findChild<QPushButton*>("btnHelp")->click();
  // 130 is the context the form passes for its help.
  EXPECT_EQ(help, std::vector<int>{130});
  form.BtnSetup()->click();
  ASSERT_TRUE(changed);
  EXPECT_EQ(Text(form.PanelSettings()), "Landscape: 11.0 x 8.0  (600 x 600 dpi)");
  EXPECT_GT(form.PaperImage()->width(), form.PaperImage()->height());
  EXPECT_FALSE(form.Setup().Result().ColorPrinter);
  // After the setup the form's page geometry follows the printer's new page: the height is now
  // 4800.
  EXPECT_EQ(form.Setup().DocHeight, 4800);
}

// Counts the page objects in a PDF by scanning the raw file. "/Type /Page" followed by any
// character but 's' leaves out the "/Pages" tree nodes.
int PdfPages(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::regex page(R"(/Type\s*/Page[^s])");
  return static_cast<int>(std::distance(std::sregex_iterator(data.begin(), data.end(), page), std::sregex_iterator()));
}

// Printing from the viewer must not save, rename or change the untitled, edited picture.
TEST_F(PrintFormTest, PrintingAnEditedUntitledPictureToPdfKeepsItInMemory) {
  const fs::path dir = test::MakeTestDir("print");
  TVControls8900 settings;
  TWebForm form(settings);
  form.Document().NewPicture(300, 200, 0x00336699);
  ASSERT_TRUE(form.Document().Flip(true));
  ASSERT_TRUE(form.Document().Modified());
  // Whatever the system has, the setup opens: a machine without printers prints to a PDF
  // file named after the picture, beside no existing file.
  QString defaultTarget;
  // The timer fires inside the modal loop that trigger() starts, because trigger() returns only
  // after the setup closes. That makes the setup the active modal widget there.
  QTimer::singleShot(0, [&] {
    auto* setup = qobject_cast<TPrintForm*>(QApplication::activeModalWidget());
    ASSERT_NE(setup, nullptr);
    defaultTarget = form.Printer().outputFileName();
    setup->reject();
  });
  form.Item("mnuPrint")->trigger();
  EXPECT_TRUE(dialogs.RecordsOf(TDialogKind::MsgBox).empty());
  // The default target is only checked when the system's printer starts out writing PDF.
  if (form.Printer().outputFormat() == QPrinter::PdfFormat) {
    EXPECT_TRUE(defaultTarget.endsWith("/Untitled.pdf") || defaultTarget.contains("/Untitled-"));
    EXPECT_FALSE(QFileInfo::exists(defaultTarget));
  }

  const fs::path pdf = dir / "out.pdf";
  // From here on the printer writes to a known PDF path, so the cases can check the file.
  QPrinter& printer = form.Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  ASSERT_TRUE(form.Item("mnuPrint")->isEnabled());
  ASSERT_TRUE(form.Item("btnPrint")->isEnabled());

  struct Case {
    bool print;
    bool pdf;
  } cases[] = {{false, false}, {true, true}};
  for (const Case& c : cases) {
    dialogs.ClearRecords();
    std::string caption;
    QTimer::singleShot(0, [&] {
      auto* setup = qobject_cast<TPrintForm*>(QApplication::activeModalWidget());
      ASSERT_NE(setup, nullptr);
      caption = setup->windowTitle().toStdString();
      // Half size in both cases, so the print case prints at 50 %.
      setup->ZoomScroll()->setValue(50);
      if (c.print)
        setup->BtnPrintIt()->click();
      else
        setup->reject();
    });
    form.Item("mnuPrint")->trigger();
    EXPECT_EQ(caption, "Print Setup: Untitled");
    EXPECT_EQ(fs::exists(pdf), c.pdf);
    const auto boxes = dialogs.RecordsOf(TDialogKind::MsgBox);
    if (c.print) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Image sent to printer.");
      EXPECT_EQ(PdfPages(pdf), 1);
      // The print job's document name is set by the viewer; the test expects this text.
      EXPECT_EQ(printer.docName().toStdString(), "ZO Ridevad Graphic");
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    // After either case the document is still modified, still untitled and still 300 wide, and the
    // status is back to "Ready.".
    EXPECT_TRUE(form.Document().Modified());
    EXPECT_TRUE(form.Document().Source().IsUntitled());
    EXPECT_EQ(form.Document().PictureWidth(), 300);
    EXPECT_EQ(form.Document().StatusText(), "Ready.");
  }
}

}  // namespace
}  // namespace kelvra
