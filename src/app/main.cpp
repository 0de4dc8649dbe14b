#include <QApplication>
#include <QLabel>

#include "app/startup.h"
#include "app/ui/qt_dialogs.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  kelvra::TQtDialogs dialogs;
  kelvra::SetDialogs(&dialogs);
  // The viewer window arrives with the main-window work; until then a plain window.
  QLabel window(kelvra::kCaption);
  window.setAlignment(Qt::AlignCenter);
  window.setWindowTitle(kelvra::kCaption);
  window.resize(640, 480);
  window.show();
  const int rc = app.exec();
  kelvra::SetDialogs(nullptr);
  return rc;
}
