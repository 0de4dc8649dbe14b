// Pictures of the options dialog for docs/screenshots:
//   options_window_shot OUTDIR [PICTURE]
// writes options-<page>.png for each page, then runs View | Options in the program with
// PICTURE shown: the tool bar box unticked, the colour chooser (options-colour.png) set to
// grey, "&Apply" (options-applied.png: the dialog over the changed viewer), Ok, and the
// viewer afterwards (viewer-options-applied.png). Settings go to a private folder.
// Run it under a display (xvfb-run); it is not a test.
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>
#include <string>

#include "app/ui/application.h"
#include "app/ui/options_form.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/ui/web_form.h"

namespace {

void Save(const QPixmap& shot, const QString& path) {
  if (!shot.save(path)) std::exit(1);
}

QPixmap Screen() { return QGuiApplication::primaryScreen()->grabWindow(0); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  char home[] = "/tmp/kelvra-options-shot-XXXXXX";
  if (!mkdtemp(home)) return 1;
  setenv("KELVRA_HOME", home, 1);
  setenv("XDG_CONFIG_HOME", home, 1);
  kelvra::TKelvraApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]) + "/";
  std::vector<std::string> params;
  if (argc > 2) params.push_back(argv[2]);

  {
    kelvra::TOptionsForm form(kelvra::OptionsFromRecords({}, {}, true), false);
    form.show();
    for (int page = 0; page < kelvra::kOptionsPageCount; ++page) {
      form.SelectPage(static_cast<kelvra::TOptionsPage>(page));
      QApplication::processEvents();
      Save(form.grab(), out + "options-" + form.Pages()->tabText(page).toLower() + ".png");
    }
  }

  // A normal start (both records present) with the viewer at a known place.
  kelvra::TVControls8900 viewer;
  viewer.ViewerBounds = {20, 20, 1020, 700};
  kelvra::Settings().WriteBinary(kelvra::kRegistryKey, kelvra::regvalue::kVControls8900, viewer.Serialize());
  kelvra::Settings().WriteBinary(kelvra::kRegistryKey, kelvra::regvalue::kEControls8900,
                                 kelvra::TEControls8900::Defaults(1280, 200, 9).Serialize());
  kelvra::TApplicationShell shell(params);
  if (!shell.Start()) return 1;
  kelvra::TWebForm& web = *shell.WebForm();
  QTimer::singleShot(1500, [&] {
    QTimer::singleShot(300, [&] {
      auto* form = qobject_cast<kelvra::TOptionsForm*>(QApplication::activeModalWidget());
      if (!form) std::exit(1);
      form->findChild<QCheckBox*>("chkToolbar")->click();
      QTimer::singleShot(300, [&] {
        auto* chooser = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!chooser) std::exit(1);
        chooser->setCurrentColor(QColor(128, 128, 128));
        QApplication::processEvents();
        Save(chooser->grab(), out + "options-colour.png");
        chooser->accept();
      });
      form->findChild<QPushButton*>("PanelBackground")->click();
      form->ApplyButton()->click();
      QApplication::processEvents();
      Save(Screen(), out + "options-applied.png");
      form->OkButton()->click();
    });
    web.raise();
    web.Item("mnuOptionsV")->trigger();
    QApplication::processEvents();
    Save(web.grab(), out + "viewer-options-applied.png");
    shell.CloseState().ExitChosen = true;
    web.close();
    app.exit(0);
  });
  return app.exec();
}
