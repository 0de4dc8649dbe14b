// Walks through the explorer as a user would and saves a picture of the screen after
// each step into OUTDIR:
//   explorer_window_shot OUTDIR FOLDER SUBFOLDER PICTURE
// The program starts on FOLDER (as the last folder of an earlier run) with the folder
// tree shown; then: the details view, a sort by the date column, into SUBFOLDER, Back, Up,
// each view style, and a double click on PICTURE, which opens in the viewer.
// Run it under a display (xvfb-run) with KELVRA_HOME set to an empty folder; it is not a test.
#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <string>
#include <vector>

#include "app/ui/application.h"
#include "explorer/econtrols8900.h"
#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/ui/web_form.h"
#include "viewer/vcontrols8900.h"

using namespace kelvra;

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 5) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::string folder = argv[2], sub = argv[3], picture = argv[4];

  // An earlier run's settings: the explorer on the left two thirds, the tree shown.
  TEControls8900 e = TEControls8900::Defaults(1280, 220, 9);
  e.ExplorerBounds = {0, 0, 1000, 720};
  e.FolderTree = true;
  e.TreeWidth = 220;
  e.ListStyle = 3;
  e.ThumbStep = 5;
  Settings().WriteBinary(kRegistryKey, regvalue::kEControls8900, e.Serialize());
  Settings().WriteBinary(kRegistryKey, regvalue::kVControls8900, TVControls8900{}.Serialize());
  Settings().WriteString(kRegistryKey, regvalue::kExploreDir, folder);

  TApplicationShell shell({});
  shell.Start();
  TFileForm* explorer = nullptr;
  auto shot = [&](const char* name) {
    // Deferred commands (the tree following the folder) post one another.
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    // The explorer draws itself; the screen holds both windows once the viewer is up.
    if (std::string(name).find("viewer") == std::string::npos) {
      explorer->grab().save(out + "/" + name);
      return;
    }
    const QRect area = QGuiApplication::primaryScreen()->geometry();
    QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height())
        .save(out + "/" + name);
  };
  std::vector<std::function<void()>> steps = {
      [&] {
        explorer = shell.FileForm();
        shell.WebForm()->hide();
        shot("explorer-start.png");
      },
      [&] {
        explorer->Item("mnuDetails")->trigger();
        shot("explorer-details.png");
      },
      [&] {
        QHeaderView* header = explorer->XLDetails()->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 10, header->height() / 2));
      },
      [&] { shot("explorer-sorted-by-date.png"); },
      [&] {
        explorer->ShowFolder(sub);
        shot("explorer-subfolder.png");
      },
      [&] {
        explorer->Item("mnuBack")->trigger();
        shot("explorer-back.png");
      },
      [&] {
        explorer->Item("mnuUp")->trigger();
        shot("explorer-up.png");
      },
      [&] {
        explorer->ShowFolder(folder);
        explorer->Item("mnuThumbnails")->trigger();
        for (int i = 0; i < 6000 && !explorer->ThumbnailingDone(); ++i) QTest::qWait(5);
        shot("explorer-thumbnails.png");
      },
      [&] {
        explorer->Item("mnuIcons")->trigger();
        shot("explorer-icons.png");
      },
      [&] {
        explorer->Item("mnuList")->trigger();
        shot("explorer-list.png");
      },
      [&] {
        explorer->Item("mnuDetails")->trigger();
        const std::string name = picture.substr(picture.rfind('/') + 1);
        explorer->ShowFolder(folder, name);
        const auto at = explorer->SelectedPositions();
        if (at.empty()) return;
        QTreeView* view = explorer->XLDetails();
        const QRect r = view->visualRect(explorer->ListModel()->index(static_cast<int>(at[0]), 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, r.center());
      },
      [&] { shot("explorer-opened-in-viewer.png"); },
  };
  size_t next = 0;
  QTimer timer;
  timer.setInterval(900);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (next < steps.size()) {
      steps[next++]();
      return;
    }
    shell.CloseState().ExitChosen = true;
    shell.WebForm()->close();
    app.exit(0);
  });
  QTimer::singleShot(1500, [&] { timer.start(); });
  return app.exec();
}
