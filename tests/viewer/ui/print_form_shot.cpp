// Opens a picture in the viewer, chooses Print, sizes and moves the picture in the
// "Print Setup" window, saves a picture of that window and prints to a PDF file:
//   print_window_shot OUT.png OUT.pdf FILE [ZOOM [X% [Y%]]]
// X% and Y% are the positions of the two bars in percent of their ranges. Run it under a
// display (xvfb-run); it is not a test.
#include <QAction>
#include <QApplication>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QPushButton>
#include <QTimer>

#include <cstdlib>
#include <iostream>

#include "viewer/ui/print_form.h"
#include "viewer/ui/web_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) return 2;
  const QString shot = QString::fromLocal8Bit(argv[1]);
  const QString pdf = QString::fromLocal8Bit(argv[2]);
  const int zoom = argc > 4 ? std::atoi(argv[4]) : 100;
  const int xPercent = argc > 5 ? std::atoi(argv[5]) : 50;
  const int yPercent = argc > 6 ? std::atoi(argv[6]) : 50;

  kelvra::TVControls8900 settings;
  kelvra::TWebForm form(settings);
  form.resize(900, 650);
  form.show();
  QPrinter& printer = form.Printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  int status = 1;
  QTimer::singleShot(300, [&] {
    form.OpenChosenFiles({argv[3]});
    QTimer::singleShot(300, [&] {
      auto* setup = qobject_cast<kelvra::TPrintForm*>(QApplication::activeModalWidget());
      if (!setup) {
        std::cerr << "no setup window\n";
        return;
      }
      setup->ZoomScroll()->setValue(zoom);
      setup->XScroll()->setValue(setup->XScroll()->maximum() * xPercent / 100);
      setup->YScroll()->setValue(setup->YScroll()->maximum() * yPercent / 100);
      QTimer::singleShot(300, [&, setup] {
        const QRect area = setup->frameGeometry();
        status = setup->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(shot) ? 0 : 1;
        const kelvra::TPrintRect r = setup->Setup().Result().Rect();
        std::cout << "page " << setup->Setup().Page.Width << "x" << setup->Setup().Page.Height << " picture at "
                  << r.Left << "," << r.Top << " size " << r.Width << "x" << r.Height << "\n";
        setup->BtnPrintIt()->click();
      });
    });
    form.Item("mnuPrint")->trigger();
    app.exit(status);
  });
  return app.exec();
}
