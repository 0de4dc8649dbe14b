// TVariableDlg: the value dialog with its fixed modes (gamma, partial JPEG views, colour
// picking, magnification, rotation, aspect). The rules live in TValueDialogModel.
#pragma once

#include <QColor>
#include <QDialog>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/value_dialogs.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

namespace kelvra {

// UpDown1: two arrow buttons stepping their own position; the track bar takes it on release.
class TUpDown : public QWidget {
  Q_OBJECT
 public:
  explicit TUpDown(QWidget* parent = nullptr);
  void SetRange(int32_t min, int32_t max, int32_t increment);
  void SetPosition(int32_t position) { position_ = position; }
  int32_t Position() const { return position_; }
  QToolButton* UpButton() const { return up_; }
  QToolButton* DownButton() const { return down_; }

 signals:
  void Stepped(int32_t position);
  void Released(int32_t position);

 private:
  void Step(int32_t direction);

  QToolButton* up_;
  QToolButton* down_;
  int32_t min_ = 0, max_ = 0, increment_ = 1, position_ = 0;
};

// Image1: the colour field; hovering shows a colour, releasing the mouse picks it.
class TColorField : public QWidget {
  Q_OBJECT
 public:
  explicit TColorField(QWidget* parent = nullptr);
  const PixelStore& Field() const { return field_; }

 signals:
  void Hovered(uint32_t color);
  void Picked(uint32_t color);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  PixelStore field_;
};

class TVariableDlg : public QDialog {
  Q_OBJECT
 public:
  // help shows a help context; the dialog stays open. std::invalid_argument for an unknown mode.
  TVariableDlg(int mode, int32_t initial, int helpContext, std::function<void(int)> help = {},
               QWidget* parent = nullptr);

  // What the dialog answered; the mode's Cancel answer until it closed otherwise.
  int32_t Result() const { return result_; }
  const TValueDialogModel& Model() const { return model_; }

  // The colour dialog behind "Custom" (preset to the current colour); tests give their own.
  using TColorChooser = std::function<std::optional<uint32_t>(uint32_t current, QWidget* parent)>;
  void SetColorChooser(TColorChooser chooser) { chooseColor_ = std::move(chooser); }

  QGroupBox* GroupOptions() const { return group_; }
  const std::vector<QRadioButton*>& Presets() const { return presets_; }
  QFrame* TipPanel() const { return tipPanel_; }
  QLabel* LblTip() const { return lblTip_; }
  QSlider* UserTrackBar() const { return trackBar_; }
  QLabel* LblMin() const { return lblMin_; }
  QLabel* LblMax() const { return lblMax_; }
  QLineEdit* EditCustom() const { return edit_; }
  TUpDown* UpDown1() const { return upDown_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return helpButton_; }
  QPushButton* AutoButton() const { return auto_; }
  QPushButton* CustomButton() const { return custom_; }
  QGroupBox* PanelColor() const { return panelColor_; }
  QFrame* ColorSelectedPanel() const { return colorSelected_; }
  TColorField* Image1() const { return image1_; }

  // Where the last value dialog of this run was closed.
  static std::optional<QPoint> RememberedPos() { return lastPos_; }
  static void ForgetPos() { lastPos_.reset(); }

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;

 private:
  void BuildTrackBar();
  void BuildColorField();
  void ShowPosition();  // the model's position into track bar, edit box and up-down
  void CommitEdit();
  void ShowColor(uint32_t color);
  void CloseWith(int32_t result);

  TValueDialogModel model_;
  int helpContext_;
  std::function<void(int)> help_;
  TColorChooser chooseColor_;
  int32_t result_;
  bool syncing_ = false;

  QGroupBox* group_ = nullptr;
  std::vector<QRadioButton*> presets_;
  QFrame* tipPanel_ = nullptr;
  QLabel* lblTip_ = nullptr;
  QSlider* trackBar_ = nullptr;
  QLabel* lblMin_ = nullptr;
  QLabel* lblMax_ = nullptr;
  QLineEdit* edit_ = nullptr;
  TUpDown* upDown_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* helpButton_ = nullptr;
  QPushButton* auto_ = nullptr;
  QPushButton* custom_ = nullptr;
  QGroupBox* panelColor_ = nullptr;
  QFrame* colorSelected_ = nullptr;
  TColorField* image1_ = nullptr;

  static std::optional<QPoint> lastPos_;
};

// A Windows colour value (0x00BBGGRR; system colours with the top bit) as Qt draws it.
QColor WindowsColorToQColor(uint32_t color, const QWidget* widget);

// Shows the dialog modally over parent and returns its answer.
int32_t QtShowValueDialog(int mode, int32_t initial, int helpContext, std::function<void(int)> help,
                          QWidget* parent);

}  // namespace kelvra
