// TSaveDialog: the viewer's save dialog, Qt's own file dialog with the controls of the
// Save-as command beside it: the progressive box, the JPEG compression slider, the
// button of the advanced compression dialog and the one that shows the recent folder.
#pragma once

#include <QFileDialog>

#include <functional>
#include <string>

#include "viewer/picture_save.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace kelvra {

class TSaveDialog : public QFileDialog {
  Q_OBJECT
 public:
  // typeChange is told each filter index the user picks and answers its default extension.
  TSaveDialog(const TSaveDialogRequest& request, std::function<std::string(int index)> typeChange,
              QWidget* parent = nullptr);

  // Runs the dialog and says how it ended, with the choices made in it.
  TSaveDialogAnswer Run();
  TSaveDialogAnswer Answer(TSaveDialogAction action) const;

  int FilterIndex() const;  // 1-based, as the request numbered its formats
  // The filter the user picks (from 1): default extension and the controls that apply.
  void SaveDialogTypeChange(int index);

  QCheckBox* chkProgressive;
  QSlider* TrackCompression;
  QLabel* lblCompression;
  QPushButton* btnWizard;
  QPushButton* btnRecent;
  QPushButton* btnHelp;

 signals:
  void HelpRequested(int helpContext);

 private:
  QWidget* compression_;  // the slider with its caption and value
  std::vector<const TSaveFormat*> formats_;
  std::function<std::string(int)> typeChange_;
};

}  // namespace kelvra
