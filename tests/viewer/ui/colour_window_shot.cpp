// Runs a colour command of the viewer on a photograph through the filter dialog and saves
// two pictures of the screen: the dialog on the method chosen, and the window after Apply.
//   colour_window_shot DIALOG.png AFTER.png PHOTO [ITEM] [ROW]
// ITEM is the menu item (mnuSaturation by default), ROW the method list's row to choose
// (the dialog's own start when absent). Run it under a display (xvfb-run); it is not a test.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ui/filter_dlg.h"
#include "app/ui/qt_dialogs.h"
#include "viewer/ui/web_form.h"

namespace {

bool Shot(QWidget& on, const QString& file) {
  const QRect area = on.screen()->geometry();
  return on.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(file);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 4) return 2;
  const QString dialogShot = QString::fromLocal8Bit(argv[1]), afterShot = QString::fromLocal8Bit(argv[2]);
  const std::string item = argc > 4 ? argv[4] : "mnuSaturation";
  const int row = argc > 5 ? std::atoi(argv[5]) : -1;
  kelvra::TVControls8900 settings;
  kelvra::TQtDialogs qtDialogs;
  kelvra::SetDialogs(&qtDialogs);
  kelvra::TWebForm form(settings);
  form.move(0, 0);
  form.resize(1000, 680);
  form.show();
  int failures = 0;
  QTimer::singleShot(400, [&] {
    // Whatever asks while the picture opens is answered with its default.
    QTimer::singleShot(1500, [&] {
      if (QWidget* asking = QApplication::activeModalWidget(); asking && !qobject_cast<kelvra::TFilterDlg*>(asking)) {
        std::printf("closing %s \"%s\"\n", asking->metaObject()->className(), asking->windowTitle().toUtf8().constData());
        asking->close();
      }
    });
    form.OpenChosenFiles({argv[3]});
    std::printf("opened %d x %d\n", form.Document().PictureWidth(), form.Document().PictureHeight());
    QTimer::singleShot(600, [&] {
      auto* dialog = qobject_cast<kelvra::TFilterDlg*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        QWidget* other = QApplication::activeModalWidget();
        std::printf("no filter dialog; modal: %s %s\n", other ? other->metaObject()->className() : "none",
                    other ? other->windowTitle().toUtf8().constData() : "");
        ++failures;
        if (other) other->close();
        return;
      }
      dialog->move(560, 120);
      if (row >= 0) dialog->FilterGroup()->setCurrentRow(row);
      QApplication::processEvents();
      std::printf("dialog: %s, method %s, values %d %d %d\n", dialog->windowTitle().toUtf8().constData(),
                  dialog->FilterGroup()->currentItem() ? dialog->FilterGroup()->currentItem()->text().toUtf8().constData() : "",
                  dialog->Value(0)->value(), dialog->Value(1)->value(), dialog->Value(2)->value());
      if (!Shot(form, dialogShot)) ++failures;
      dialog->ApplyButton()->click();
    });
    if (QAction* a = form.Item(item); a && a->isEnabled()) a->trigger();
    std::printf("modified %d\n", form.Document().Modified() ? 1 : 0);
    for (const std::string& line : form.Document().RecordedCommands()) std::printf("recorded: %s\n", line.c_str());
    QTimer::singleShot(600, [&] {
      if (!Shot(form, afterShot)) ++failures;
      app.exit(failures);
    });
  });
  return app.exec();
}
