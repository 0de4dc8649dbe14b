// TWebForm: the neighbourhood filter commands, "&Details / Sharpen", "&Clean / Soften",
// "De&Pixelate (CCD)" and the Resize submenu's "De&Screen". Each is handed to the
// document through the core commands of filter_commands.h.
#include <QAction>
#include <QGuiApplication>

#include "viewer/filter_commands.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

void TWebForm::ConnectFilterCommands() {
  for (const TFilterCommand& c : FilterCommands())
    if (QAction* a = Item(c.Item)) connect(a, &QAction::triggered, this, [this, item = c.Item] { mnuFilterClick(item); });
  document_.Subscribe([this](uint32_t) { UpdateFilterItems(); });
  UpdateFilterItems();
}

void TWebForm::UpdateFilterItems() {
  const bool picture = document_.PictureReady();
  for (const TFilterCommand& c : FilterCommands())
    if (QAction* a = Item(c.Item)) a->setEnabled(picture);
}

void TWebForm::mnuFilterClick(const char* item) {
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  RunFilterCommand(document_, item);
  QGuiApplication::restoreOverrideCursor();
  UpdateEditItems();
}

}  // namespace kelvra
