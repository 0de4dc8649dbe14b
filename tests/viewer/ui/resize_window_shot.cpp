// Resizes a photograph to 50 % through the size dialog in the viewer window and saves two
// pictures of the screen: the dialog as the user leaves it before Ok, and the window after.
//   resize_window_shot DIALOG.png AFTER.png PHOTO [ITEM]
// ITEM is the Resize submenu's item (mnuResample by default). Run it under a display
// (xvfb-run); it is not a test.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <string>

#include "app/ui/qt_dialogs.h"
#include "app/ui/resize_form.h"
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
  const std::string item = argc > 4 ? argv[4] : "mnuResample";
  kelvra::TVControls8900 settings;
  settings.ScaleJPEG = false;  // the photograph at its full size
  kelvra::TQtDialogs qtDialogs;
  kelvra::SetDialogs(&qtDialogs);
  kelvra::TWebForm form(settings);
  form.move(0, 0);
  form.resize(1000, 680);
  form.show();
  int failures = 0;
  QTimer::singleShot(400, [&] {
    form.OpenChosenFiles({argv[3]});
    std::printf("opened %d x %d\n", form.Document().PictureWidth(), form.Document().PictureHeight());
    // Inside the dialog's own loop: type 50 in the X scale, Enter, picture, Ok.
    QTimer::singleShot(600, [&] {
      auto* dialog = qobject_cast<kelvra::TResizeForm*>(QApplication::activeModalWidget());
      if (dialog == nullptr) {
        ++failures;
        return;
      }
      dialog->EditXScale()->setFocus();
      dialog->EditXScale()->selectAll();
      dialog->EditXScale()->insert("50");
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(dialog->EditXScale(), &enter);
      QApplication::processEvents();
      std::printf("dialog: %s, %s x %s pixels, %s %% x %s %%\n", dialog->windowTitle().toUtf8().constData(),
                  dialog->EditWidth()->text().toUtf8().constData(), dialog->EditHeight()->text().toUtf8().constData(),
                  dialog->EditXScale()->text().toUtf8().constData(), dialog->EditYScale()->text().toUtf8().constData());
      if (!Shot(form, dialogShot)) ++failures;
      dialog->OkButton()->click();
    });
    if (QAction* a = form.Item(item); a && a->isEnabled()) a->trigger();
    std::printf("after: %d x %d, modified %d\n", form.Document().PictureWidth(), form.Document().PictureHeight(),
                form.Document().Modified() ? 1 : 0);
    for (const std::string& line : form.Document().RecordedCommands()) std::printf("recorded: %s\n", line.c_str());
    QTimer::singleShot(600, [&] {
      if (!Shot(form, afterShot)) ++failures;
      app.exit(failures);
    });
  });
  return app.exec();
}
