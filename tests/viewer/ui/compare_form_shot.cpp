// Corrects a photograph in the viewer with Auto Contrast, the original in pane A and
// the corrected picture in pane B, both scrolled together at 100 %; saves a picture of the
// "Comparisons" window, then sends B back to the viewer:
//   compare_window_shot OUT.png FILE
// Run it under a display (xvfb-run); it is not a test. Questions take their defaults.
#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <iostream>

#include "viewer/ui/compare_form.h"
#include "viewer/ui/web_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  kelvra::TVControls8900 settings;
  settings.FitToWindow = false;
  kelvra::TWebForm form(settings);
  form.resize(900, 650);
  form.show();
  int status = 1;
  QTimer::singleShot(300, [&] {
    form.OpenChosenFiles({argv[2]});
    form.Item("mnuCompareLeft")->trigger();
    form.AutoFixPromptOff = true;
    form.mnuAutoFixClick("mnuAutoContrast");
    form.Item("mnuCompareRight")->trigger();
    kelvra::TCompareForm* c = form.CompareForm();
    c->setGeometry(40, 40, 1200, 780);
    QTimer::singleShot(300, [&, c] {
      c->ScrollBox1()->horizontalScrollBar()->setValue(c->ScrollBox1()->horizontalScrollBar()->maximum() / 2);
      c->ScrollBox2()->verticalScrollBar()->setValue(c->ScrollBox2()->verticalScrollBar()->maximum() / 3);
      QTimer::singleShot(300, [&, c] {
        const QRect area = c->frameGeometry();
        status = c->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(out) ? 0 : 1;
        std::cout << "A at " << c->ScrollBox1()->horizontalScrollBar()->value() << ","
                  << c->ScrollBox1()->verticalScrollBar()->value() << "  B at "
                  << c->ScrollBox2()->horizontalScrollBar()->value() << ","
                  << c->ScrollBox2()->verticalScrollBar()->value() << "\n";
        form.Document().SetModified(false);
        c->Item("mnuSendB")->trigger();
        std::cout << "viewer after sending B: " << form.Document().PictureWidth() << "x"
                  << form.Document().PictureHeight() << (form.Document().Modified() ? " modified" : "")
                  << (form.Document().UndoAvailable() ? ", undo available" : "") << "\n";
        app.exit(status);
      });
    });
  });
  return app.exec();
}
