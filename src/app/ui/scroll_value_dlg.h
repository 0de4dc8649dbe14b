// TXScrlDlg: the scroll value dialog, a scroll bar (or a track bar) with an edit box and up
// to six preset buttons. The rules live in TScrollValueModel.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <string>

#include "app/value_dialogs.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSlider;

namespace kelvra {

class TXScrlDlg : public QDialog {
  Q_OBJECT
 public:
  TXScrlDlg(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
            const TScrollValueSetup& setup, QWidget* parent = nullptr);

  // The chosen value after Ok (or a preset); -999 otherwise.
  int32_t Result() const { return result_; }
  const TScrollValueModel& Model() const { return model_; }

  QLabel* LabelMin() const { return labelMin_; }
  QLabel* LabelMax() const { return labelMax_; }
  QLineEdit* CustomSetting() const { return edit_; }
  QScrollBar* CustomScrollBar() const { return scrollBar_; }
  QSlider* UserTrackBar() const { return trackBar_; }
  QLabel* HexLabel() const { return hexLabel_; }
  QGroupBox* GroupOptions() const { return group_; }
  QRadioButton* Preset(size_t index) const { return presets_.at(index); }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void MovedTo(int value);  // the scroll bar or track bar moved
  void CommitEdit();
  void ShowPosition();
  void PlaceAtMouse();

  TScrollValueModel model_;
  int32_t result_ = kScrollValueCancelled;
  bool typing_ = false;  // edited text not yet committed; the bars leave it alone
  bool syncing_ = false;

  QLabel* labelMin_ = nullptr;
  QLabel* labelMax_ = nullptr;
  QLineEdit* edit_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QSlider* trackBar_ = nullptr;
  QLabel* hexLabel_ = nullptr;
  QGroupBox* group_ = nullptr;
  std::array<QRadioButton*, TScrollValueModel::kPresetCount> presets_{};
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

// Shows the dialog modally over parent and returns its answer.
int32_t QtShowScrollValueDialog(const std::string& title, const std::string& lowLabel, const std::string& highLabel,
                                const TScrollValueSetup& setup, QWidget* parent);

}  // namespace kelvra
