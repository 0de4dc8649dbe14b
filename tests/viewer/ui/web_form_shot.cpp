// Shows the viewer window with a menu dropped down and saves a picture of the screen:
//   viewer_window_shot OUT.png [MENU [merged]]
// or with pictures opened (the first shown, the others bookmarked), no menu down,
// optionally at a zoom or in full screen:
//   viewer_window_shot OUT.png --open FILE... [--zoom N | --full] [--select L,T,R,B]
//                      [--run ITEM]... [--menu MENU]
// --run triggers menu items after the selection (mnuCrop, mnuRotate90, ...), --menu
// drops a menu down at the end; --no-half switches Half JPEG mode off; --qt-dialogs shows
// the questions a command asks (the picture is taken while the first one is open); --whole
// takes the whole screen (for windows beside the viewer, such as the Lab script).
// Run it under a display (xvfb-run); it is not a test.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/ui/qt_dialogs.h"
#include "platform/dialogs.h"
#include "viewer/ui/web_form.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const bool open = argc > 2 && std::string(argv[2]) == "--open";
  const std::string menu = argc > 2 ? argv[2] : "mnuView";

  kelvra::TVControls8900 settings;
  settings.ScreenBar = !open && argc > 3 && QString(argv[3]) == "merged";
  kelvra::TQtDialogs qtDialogs;
  for (int i = 2; i < argc; ++i) {
    if (std::string(argv[i]) == "--no-half") settings.ScaleJPEG = false;
    if (std::string(argv[i]) == "--qt-dialogs") kelvra::SetDialogs(&qtDialogs);
  }
  kelvra::TWebForm form(settings);
  form.move(0, 0);
  form.resize(1000, 680);
  form.show();
  QTimer::singleShot(400, [&] {
    if (open) {
      std::vector<std::string> files;
      int zoom = 0;
      bool full = false;
      std::vector<int> select;
      std::vector<std::string> run;
      std::string drop;
      for (int i = 3; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--zoom" && i + 1 < argc) zoom = std::atoi(argv[++i]);
        else if (a == "--run" && i + 1 < argc) run.push_back(argv[++i]);
        else if (a == "--menu" && i + 1 < argc) drop = argv[++i];
        else if (a == "--full") full = true;
        else if (a == "--no-half" || a == "--qt-dialogs" || a == "--whole") continue;
        else if (a == "--select" && i + 1 < argc)
          for (const QString& v : QString(argv[++i]).split(',')) select.push_back(v.toInt());
        else files.push_back(a);
      }
      form.OpenChosenFiles(files);
      if (zoom > 0) form.ApplyZoom(zoom);
      if (full) form.mnuFullScrnClick();
      if (select.size() == 4) {
        // As a drag of the select tool would leave it, in picture coordinates.
        form.SelectMouseTool(kelvra::TWebForm::TMouseTool::Select);
        form.Document().SelectionRect = {select[0], select[1], select[2], select[3]};
        form.ShowSelection();
      }
      for (const std::string& item : run)
        if (QAction* a = form.Item(item); a && a->isEnabled()) a->trigger();
      if (QAction* a = drop.empty() ? nullptr : form.Item(drop)) form.menuBar()->setActiveAction(a);
    } else if (QAction* a = form.Item(menu)) {
      form.menuBar()->setActiveAction(a);
    }
  });
  // --whole: the screen, for windows the viewer opens beside itself.
  bool whole = false;
  for (int i = 2; i < argc; ++i) whole = whole || std::string(argv[i]) == "--whole";
  QTimer::singleShot(1200, [&] {
    // A question may open anywhere on the screen: then the whole screen is taken.
    const QRect area = whole || &kelvra::Dialogs() == &qtDialogs ? form.screen()->geometry() : form.frameGeometry();
    const QPixmap shot = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    app.exit(shot.save(out) ? 0 : 1);
  });
  return app.exec();
}
