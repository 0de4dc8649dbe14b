// TFileForm: the record's switches shown again after the options changed them.
#include "explorer/ui/file_form.h"

namespace kelvra {

void TFileForm::ApplyControls() {
  if (!Controls) return;
  ShowToolBar(Controls->ToolBar);
  ShowButtonText(Controls->ButtonText);
  ShowStatusBar(Controls->StatusBar);
  ShowFolderTree(Controls->FolderTree);
}

}  // namespace kelvra
