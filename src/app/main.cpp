/*
 * Starts the program. It ends at once while the slide-list atom exists. Otherwise it installs the
 * Qt dialogs and clipboard, runs the event loop only when the shell starts, and sends unhandled
 * exceptions to the shell.
 */
#include <QApplication>
#include <string>
#include <vector>

#include "app/ui/application.h"
#include "app/ui/qt_dialogs.h"
#include "platform/instance_lock.h"
#include "platform/qt/qt_clipboard.h"

int main(int argc, char** argv) {
  // Another instance playing a slide list owns the screen: end at once.
  if (kelvra::GlobalAtomExists(kelvra::kVovRunningAtom)) return 0;

  kelvra::TKelvraApplication app(argc, argv);
  kelvra::TQtDialogs dialogs;
  kelvra::SetDialogs(&dialogs);
  kelvra::TQtClipboard clipboard;
  kelvra::SetClipboard(&clipboard);
  int rc = 0;
  {
    kelvra::TApplicationShell shell(std::vector<std::string>(argv + 1, argv + argc));
    app.OnException = [&shell](const std::exception& e) { shell.AppException(e); };
    if (shell.Start()) rc = app.exec();
    // Cleared inside the block, before the shell is destroyed, because the handler holds a
    // reference to it.
    app.OnException = nullptr;
  }
  kelvra::SetClipboard(nullptr);
  kelvra::SetDialogs(nullptr);
  return rc;
}
