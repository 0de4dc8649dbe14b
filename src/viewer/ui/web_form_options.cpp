// TWebForm: "&Options..." and what applying the options asks of the viewer.
#include <QAction>

#include "viewer/ui/web_form.h"

namespace kelvra {

void TWebForm::ConnectOptionsCommands() {
  connect(Item("mnuOptionsV"), &QAction::triggered, this, [this] { mnuOptionsClick(); });
}

void TWebForm::mnuOptionsClick() {
  if (!ShowOptions) return;
  ShortCuts_Disable();
  ShowOptions();
  if (isVisible()) ShortCuts_Enable();
}

void TWebForm::ToggleBarItem(const char* item) {
  if (QAction* a = Item(item)) a->trigger();
}

}  // namespace kelvra
