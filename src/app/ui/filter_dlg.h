// TFilterDlg, the plain form of the filter dialog: the kind's method list, three value
// boxes set up by the chosen method, a colour pick for white balance, Apply and Cancel.
// It answers what the filter dialog answers, without the preview panes.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs.h"

class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kelvra {

class TFilterDlg : public QDialog {
  Q_OBJECT
 public:
  TFilterDlg(const std::string& caption, const std::string& lowLabel, const std::string& highLabel,
             const TFilterDlgParam& param, QWidget* parent = nullptr);

  const TFilterDlgResult& Result() const { return result_; }
  QListWidget* FilterGroup() const { return list_; }
  QSpinBox* Value(size_t i) const { return values_.at(i); }
  QPushButton* PickButton() const { return pick_; }
  QPushButton* ApplyButton() const { return apply_; }
  // The colour white balance starts from (0x00BBGGRR), as picking it would.
  void SetPickedColour(uint32_t colour);

 protected:
  void done(int r) override;

 private:
  void SetUpMethod(int row);
  void PickColour();

  std::vector<TFilterMethod> methods_;
  std::string lowLabel_, highLabel_;
  bool ownRanges_ = true;
  std::array<int32_t, 3> starts_{};
  std::optional<uint32_t> picked_;
  TFilterDlgResult result_;

  QListWidget* list_ = nullptr;
  std::array<QSpinBox*, 3> values_{};
  std::array<QLabel*, 3> lows_{};
  std::array<QLabel*, 3> highs_{};
  QPushButton* pick_ = nullptr;
  QLabel* pickedLabel_ = nullptr;
  QPushButton* apply_ = nullptr;
};

TFilterDlgResult QtShowFilterDialog(const std::string& caption, const std::string& lowLabel,
                                    const std::string& highLabel, const TFilterDlgParam& param, QWidget* parent);

}  // namespace kelvra
