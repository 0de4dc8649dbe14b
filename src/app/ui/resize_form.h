// TResizeForm: the size dialog of the resize, crop, border, new picture, viewport and slide
// window commands. The rules live in TResizeFormModel.
#pragma once

#include <QDialog>
#include <QPoint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "app/resize_form.h"

// Declares the Qt dialog that edits a TResizeRequest through a TResizeFormModel and reports a
// TResizeResult. The model holds the values, and the controls display them. Each TField pairs a
// line edit with the model member that takes that edit's typed text. One static position is shared
// by every instance, and QtShowResizeDialog runs the dialog modally and returns its result.
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvra {

class TUpDown;

// A dialog whose owner reads Result() after exec returns.
class TResizeForm : public QDialog {
  Q_OBJECT
 public:
  // help shows a help context; the dialog stays open.
  explicit TResizeForm(const TResizeRequest& request, std::function<void(int)> help = {}, QWidget* parent = nullptr);

  // The values on Ok or "&Auto"; a Width of -1 until then and after Cancel.
  const TResizeResult& Result() const { return result_; }
  // Gives read-only access to the model, so callers can check its state without reading the
  // widgets.
  const TResizeFormModel& Model() const { return model_; }

  // Each accessor returns the stored child pointer as it stands, so it is nullptr until the
  // constructor has created that control.
  QLabel* LblX() const { return lblX_; }
  QLabel* LblY() const { return lblY_; }
  QLabel* LblWidth() const { return lblWidth_; }
  QLabel* LblHeight() const { return lblHeight_; }
  QLabel* LblXScale() const { return lblXScale_; }
  QLabel* LblYScale() const { return lblYScale_; }
  QLineEdit* EditX() const { return editX_; }
  QLineEdit* EditY() const { return editY_; }
  QLineEdit* EditWidth() const { return editWidth_; }
  QLineEdit* EditHeight() const { return editHeight_; }
  QLineEdit* EditXScale() const { return editXScale_; }
  QLineEdit* EditYScale() const { return editYScale_; }
  TUpDown* UpDownX() const { return upDownX_; }
  TUpDown* UpDownY() const { return upDownY_; }
  TUpDown* UpDownWidth() const { return upDownWidth_; }
  TUpDown* UpDownHeight() const { return upDownHeight_; }
  TUpDown* UpDownXScale() const { return upDownXScale_; }
  TUpDown* UpDownYScale() const { return upDownYScale_; }
  QCheckBox* ChkKeepAspect() const { return chkKeepAspect_; }
  QComboBox* CbSizing() const { return cbSizing_; }
  QPushButton* PanelColor() const { return panelColor_; }
  QFrame* TipPanel() const { return tipPanel_; }
  QLabel* LblTip() const { return lblTip_; }
  QPushButton* ResetButton() const { return reset_; }
  QPushButton* AutoButton() const { return auto_; }
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }
  QPushButton* HelpButton() const { return helpButton_; }

  // Where the last size dialog of this run was closed.
  static std::optional<QPoint> RememberedPos() { return lastPos_; }
  // After this call RememberedPos returns an empty optional until a dialog stores a position
  // again.
  static void ForgetPos() { lastPos_.reset(); }

 protected:
  // Handles events of any object this dialog is installed on as a filter. Returning true stops the
  // event from reaching that object.
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  // QDialog's accept and reject both end in done, so this override sees every way the dialog can
  // close.
  void done(int r) override;

 private:
  // Lets one Commit routine serve every edit, by naming the edit and the model member that takes
  // its text.
  struct TField {
    QLineEdit* edit;
    // A pointer to a TResizeFormModel member, called on a model object as (model.*commit)(text).
    void (TResizeFormModel::*commit)(std::string_view);
  };
  void ShowValues();  // the model into every control
  void Commit(const TField& field);
  void CommitModified();
  void PickColor();
  void OkClick();

  TResizeFormModel model_;
  std::function<void(int)> help_;
  // Result() hands out a reference to this member, so a caller must copy it before the dialog is
  // destroyed.
  TResizeResult result_;
  // Each entry names one line edit and its model commit member.
  std::vector<TField> fields_;

  QLabel* lblX_ = nullptr;
  QLabel* lblY_ = nullptr;
  QLabel* lblWidth_ = nullptr;
  QLabel* lblHeight_ = nullptr;
  QLabel* lblXScale_ = nullptr;
  QLabel* lblYScale_ = nullptr;
  QLineEdit* editX_ = nullptr;
  QLineEdit* editY_ = nullptr;
  QLineEdit* editWidth_ = nullptr;
  QLineEdit* editHeight_ = nullptr;
  QLineEdit* editXScale_ = nullptr;
  QLineEdit* editYScale_ = nullptr;
  TUpDown* upDownX_ = nullptr;
  TUpDown* upDownY_ = nullptr;
  TUpDown* upDownWidth_ = nullptr;
  TUpDown* upDownHeight_ = nullptr;
  TUpDown* upDownXScale_ = nullptr;
  TUpDown* upDownYScale_ = nullptr;
  QCheckBox* chkKeepAspect_ = nullptr;
  QComboBox* cbSizing_ = nullptr;
  QPushButton* panelColor_ = nullptr;
  QFrame* tipPanel_ = nullptr;
  QLabel* lblTip_ = nullptr;
  QPushButton* reset_ = nullptr;
  QPushButton* auto_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* helpButton_ = nullptr;

  // Static, so every TResizeForm in the process reads and writes the same optional position.
  static std::optional<QPoint> lastPos_;
};

// Shows the dialog modally over parent and returns its answer.
TResizeResult QtShowResizeDialog(const TResizeRequest& request, std::function<void(int)> help, QWidget* parent);

}  // namespace kelvra
