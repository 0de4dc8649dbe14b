#include <QApplication>
#include <optional>
#include <vector>

#include "app/startup.h"
#include "app/ui/msg_box.h"
#include "app/ui/qt_dialogs.h"
#include "explorer/econtrols8900.h"
#include "platform/folders.h"
#include "platform/instance_lock.h"
#include "platform/settings_names.h"
#include "platform/settings_store.h"
#include "viewer/ui/web_form.h"
#include "viewer/vcontrols8900.h"

namespace {

using namespace kelvra;

std::optional<TVControls8900> ReadViewerRecord() {
  const auto bytes = Settings().ReadBinary(kRegistryKey, regvalue::kVControls8900);
  return bytes ? TVControls8900::Deserialize(*bytes) : std::nullopt;
}

bool HaveExplorerRecord() {
  const auto bytes = Settings().ReadBinary(kRegistryKey, regvalue::kEControls8900);
  return bytes && bytes->size() == TEControls8900::kSize;
}

void WriteViewerRecord(TVControls8900 record) {
  record.SlideDelay = StoredSlideDelay(record.SlideDelay);
  const auto bytes = record.Serialize();
  Settings().WriteBinary(kRegistryKey, regvalue::kVControls8900, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  // Another instance playing a slide list owns the screen: end at once.
  if (GlobalAtomExists(kVovRunningAtom)) return 0;

  QApplication app(argc, argv);
  QApplication::setApplicationName(kApplicationTitle);
  TQtDialogs dialogs;
  SetDialogs(&dialogs);

  // Either record missing or short: the viewer runs on first-run defaults.
  const bool haveExplorer = HaveExplorerRecord();
  std::optional<TVControls8900> stored = ReadViewerRecord();
  TVControls8900 settings = haveExplorer && stored ? *stored : TVControls8900{};

  int rc = 0;
  {
    TWebForm form(settings);
    form.ApplySettings();
    if (haveExplorer && stored) form.RestoreBounds();
    form.ShowBlankPicture();
    form.show();
    rc = app.exec();
    form.StoreSettings();
  }
  try {
    WriteViewerRecord(settings);
  } catch (const std::exception& e) {
    QtShowMsgBox("", "", e.what(), mtError, mbOK, kAutomaticDefault, 0);
  }
  SetDialogs(nullptr);
  RemoveTempFolder();
  return rc;
}
