// Opens FOLDER in the explorer's thumbnail view as a user would, twice, and saves a
// picture of the window with one thumbnail selected:
//   explorer_thumbs_shot OUT.png FOLDER [THREADS]
// Prints how long the first visit (thumbnails made) and the second (found in the cache)
// took until the last thumbnail was there, and how long the longest turn of the event
// loop was meanwhile (how responsive the window stayed).
// Run it under a display (xvfb-run) with KELVRA_HOME set to an empty folder; it is not a test.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/ui/application.h"
#include "explorer/econtrols8900.h"
#include "explorer/thumb_engine.h"
#include "explorer/ui/file_form.h"
#include "explorer/ui/file_list_model.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/ui/web_form.h"
#include "viewer/vcontrols8900.h"

using namespace kelvra;

namespace {

// Runs the event loop until the explorer's thumbnails are done; the longest gap between
// two turns of a 1 ms timer tells how long the window was kept from answering.
void Visit(TFileForm& explorer, const std::string& folder, const char* what) {
  QElapsedTimer clock, turn;
  qint64 longest = 0;
  QTimer ticker;
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    longest = std::max(longest, turn.restart());
  });
  clock.start();
  explorer.ShowFolder(folder);
  const qint64 listed = clock.elapsed();
  turn.start();
  ticker.start();
  while (!explorer.ThumbnailingDone() && clock.elapsed() < 600000) QTest::qWait(1);
  ticker.stop();
  const TThumbCounts* c = explorer.ThumbCounts();
  size_t present = 0;
  for (size_t i = 0; i < explorer.Listing().Count(); ++i)
    if (explorer.Listing().At(i).State == rsThumbPresent) ++present;
  // Entries drawn before the run reached them were found by the view, not the run.
  std::printf("%s: listed in %lld ms, thumbnails in %lld ms; %zu files, %zu made, %zu with a thumbnail; "
              "longest event-loop turn %lld ms\n",
              what, static_cast<long long>(listed), static_cast<long long>(clock.elapsed()), c ? c->Files : 0,
              c ? c->Made : 0, present, static_cast<long long>(longest));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 3) return 2;
  const QString out = QString::fromLocal8Bit(argv[1]);
  const std::string folder = argv[2];
  const int threads = argc > 3 ? std::atoi(argv[3]) : 2;

  TEControls8900 e = TEControls8900::Defaults(1280, 220, 9);
  e.ExplorerBounds = {0, 0, 1100, 800};
  e.FolderTree = true;
  e.TreeWidth = 200;
  e.ListStyle = 4;
  e.ThumbStep = 8;
  TVControls8900 v;
  v.CoreThreads = threads;
  Settings().WriteBinary(kRegistryKey, regvalue::kEControls8900, e.Serialize());
  Settings().WriteBinary(kRegistryKey, regvalue::kVControls8900, v.Serialize());
  Settings().WriteString(kRegistryKey, regvalue::kExploreDir, "/");

  TApplicationShell shell({});
  shell.Start();
  int result = 1;
  QTimer::singleShot(1000, [&] {
    TFileForm* explorer = shell.FileForm();
    shell.WebForm()->hide();
    Visit(*explorer, folder, "first visit");
    explorer->ShowFolder("/");
    Visit(*explorer, folder, "second visit");
    if (explorer->Listing().Count() > 4) explorer->SelectPositions({4});
    for (int i = 0; i < 4; ++i) QApplication::processEvents();
    result = explorer->grab().save(out) ? 0 : 1;
    shell.CloseState().ExitChosen = true;
    shell.WebForm()->close();
    app.exit(result);
  });
  return app.exec();
}
