// Listing and sorting a folder as the explorer does it, beside Qt's QFileSystemModel
// populating and sorting the same folder. Driven by run-peers-listing.
//   bench_listing_cli DIR name|date     one listing, sorted, with the size and date texts
//                                       of every entry (a whole process, as ls -l is timed)
//   bench_listing_cli DIR inprocess N   best of N in-process runs of ours and of Qt's model
//   bench_listing_cli DIR scroll        the explorer window on DIR, scrolled page by page to
//                                       the end in the details, list and icon styles; prints
//                                       the mean and the worst time of a page's paint
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "explorer/file_record.h"
#include "explorer/listing.h"
#include "explorer/listing_sort.h"
#include "explorer/ui/file_form.h"

using namespace kelvra;

namespace {

// The texts the details view shows, for every entry, so that the work matches ls -l.
size_t ListAndSort(const std::string& dir, TSortKey key) {
  TListing l = ListFolder(dir, NowMs());
  SortListing(l, {key, key == TSortKey::Date});
  size_t bytes = 0;
  char date[32];
  for (size_t i = 0; i < l.Count(); ++i) {
    const TFileRecord& r = l.At(i);
    bytes += FileSizeText(r.Size()).size();
    const std::tm t = UnpackDosDate(r.FileDate);
    bytes += std::strftime(date, sizeof date, "%x %H:%M", &t);
  }
  return bytes + l.Count();
}

double BestMs(int runs, const auto& run) {
  double best = 1e300;
  for (int i = 0; i < runs; ++i) {
    QElapsedTimer t;
    t.start();
    run();
    best = std::min(best, static_cast<double>(t.nsecsElapsed()) / 1e6);
  }
  return best;
}

// A fresh model each time: populating, then sorting by the column.
void QtPopulate(const QString& dir, int column, Qt::SortOrder order) {
  QFileSystemModel model;
  QEventLoop loop;
  QObject::connect(&model, &QFileSystemModel::directoryLoaded, &loop, &QEventLoop::quit);
  QTimer::singleShot(60000, &loop, &QEventLoop::quit);
  const QModelIndex root = model.setRootPath(dir);
  loop.exec();
  model.sort(column, order);
  int rows = model.rowCount(root);
  if (rows <= 0) std::fprintf(stderr, "QFileSystemModel listed nothing\n");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: bench_listing_cli DIR name|date|inprocess [RUNS]\n");
    return 2;
  }
  const std::string dir = argv[1];
  const std::string mode = argv[2];
  if (mode == "name" || mode == "date") {
    std::printf("%zu\n", ListAndSort(dir, mode == "name" ? TSortKey::Name : TSortKey::Date));
    return 0;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (mode == "scroll") {
    QApplication app(argc, argv);
    TFileForm form;
    form.resize(1000, 720);
    form.show();
    QElapsedTimer listed;
    listed.start();
    form.ShowFolder(dir);
    std::printf("window listing: %.1f ms for %zu entries\n", static_cast<double>(listed.nsecsElapsed()) / 1e6,
                form.Listing().Count());
    for (const char* item : {"mnuDetails", "mnuList", "mnuIcons"}) {
      form.Item(item)->trigger();
      QAbstractItemView* view = form.CurrentListView();
      QScrollBar* bar = std::string(item) == "mnuList" ? view->horizontalScrollBar() : view->verticalScrollBar();
      // The list view lays entries out in batches: wait until the range stops growing.
      QElapsedTimer layout;
      layout.start();
      for (int still = 0, last = -1; still < 20 && layout.elapsed() < 20000;) {
        QApplication::processEvents();
        still = bar->maximum() == last ? still + 1 : 0;
        last = bar->maximum();
      }
      std::printf("%-10s laid out in %lld ms; ", item + 3, static_cast<long long>(layout.elapsed()));
      double total = 0, worst = 0;
      int pages = 0;
      bar->setValue(0);
      while (pages < 5000) {
        if (bar->value() >= bar->maximum()) {
          // More batches may still come in.
          for (int i = 0; i < 50 && bar->value() >= bar->maximum(); ++i) QApplication::processEvents();
          if (bar->value() >= bar->maximum()) break;
        }
        QElapsedTimer t;
        t.start();
        bar->setValue(bar->value() + bar->pageStep());
        view->viewport()->repaint();
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        total += ms;
        worst = std::max(worst, ms);
        ++pages;
      }
      std::printf("%5d pages: mean %.2f ms, worst %.2f ms a page\n", pages,
                  pages ? total / pages : 0.0, worst);
    }
    return 0;
  }
  if (mode != "inprocess") return 2;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  QGuiApplication app(argc, argv);
  const QString qdir = QString::fromStdString(dir);
  const double oursName = BestMs(runs, [&] { ListAndSort(dir, TSortKey::Name); });
  const double oursDate = BestMs(runs, [&] { ListAndSort(dir, TSortKey::Date); });
  const double qtName = BestMs(runs, [&] { QtPopulate(qdir, 0, Qt::AscendingOrder); });
  const double qtDate = BestMs(runs, [&] { QtPopulate(qdir, 3, Qt::DescendingOrder); });
  std::printf("%.2f %.2f %.2f %.2f\n", oursName, oursDate, qtName, qtDate);
  return 0;
}
