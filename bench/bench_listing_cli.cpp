// Listing and sorting a folder as the explorer does it, beside Qt's QFileSystemModel
// populating and sorting the same folder. Driven by run-peers-listing.
//   bench_listing_cli DIR name|date     one listing, sorted, with the size and date texts
//                                       of every entry (a whole process, as ls -l is timed)
//   bench_listing_cli DIR inprocess N   best of N in-process runs of ours and of Qt's model
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "explorer/file_record.h"
#include "explorer/listing.h"
#include "explorer/listing_sort.h"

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
  if (mode != "inprocess") return 2;
  const int runs = argc > 3 ? std::atoi(argv[3]) : 5;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QGuiApplication app(argc, argv);
  const QString qdir = QString::fromStdString(dir);
  const double oursName = BestMs(runs, [&] { ListAndSort(dir, TSortKey::Name); });
  const double oursDate = BestMs(runs, [&] { ListAndSort(dir, TSortKey::Date); });
  const double qtName = BestMs(runs, [&] { QtPopulate(qdir, 0, Qt::AscendingOrder); });
  const double qtDate = BestMs(runs, [&] { QtPopulate(qdir, 3, Qt::DescendingOrder); });
  std::printf("%.2f %.2f %.2f %.2f\n", oursName, oursDate, qtName, qtDate);
  return 0;
}
