// TWebForm: the Comparisons submenu. The window is made on first use; pictures go to its
// panes and come back in memory.
#include <QAction>

#include "viewer/ui/compare_form.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

void TWebForm::ConnectCompareCommands() {
  connect(Item("mnuCompareActivate"), &QAction::triggered, this, [this] {
    TCompareForm* form = CompareForm();
    form->show();
    form->raise();
    form->activateWindow();
  });
  connect(Item("mnuCompareLeft"), &QAction::triggered, this, [this] { CompareForm()->SendFromViewer(TPaneSide::A); });
  connect(Item("mnuCompareRight"), &QAction::triggered, this, [this] { CompareForm()->SendFromViewer(TPaneSide::B); });
}

TCompareForm* TWebForm::CompareForm() {
  if (compareForm_ != nullptr) return compareForm_;
  compareForm_ = new TCompareForm(document_, this);
  compareForm_->setWindowFlag(Qt::Window);
  compareForm_->HelpHandler = [this](int context) { ShowHelp(context); };
  compareForm_->ShowViewer = [this] {
    if (!isVisible()) return;
    setEnabled(true);
    showNormal();
    raise();
    activateWindow();
  };
  compareForm_->ShowExplorer = [this] { btnExploreClick(); };
  compareForm_->MinimizeApplication = [this] { showMinimized(); };
  return compareForm_;
}

}  // namespace kelvra
