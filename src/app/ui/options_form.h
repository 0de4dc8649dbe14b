// TOptionsForm: the "Options" dialog. Six pages of controls, each showing one field
// of the settings records; the rules between them and applying live in
// app/options_rules.h, the dialog only shows and reads its controls.
#pragma once

#include <QDialog>

#include <functional>

#include "app/options_rules.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QSlider;
class QTabWidget;

namespace kelvra {

class TOptionsForm : public QDialog {
  Q_OBJECT
 public:
  TOptionsForm(const TOptionsValues& values, bool fullScreen, QWidget* parent = nullptr);

  void SelectPage(TOptionsPage page);
  TOptionsPage CurrentPage() const;
  // What the controls hold now.
  TOptionsValues Values() const;

  // "&Apply" and "Ok" hand the values over; set by the caller.
  std::function<void(const TOptionsValues&)> OnApply;
  // "&Help" with the current page's help context.
  std::function<void(int)> HelpHandler;

  QPushButton* ApplyButton() const { return btnApply_; }
  QPushButton* OkButton() const { return btnOk_; }
  QPushButton* CancelButton() const { return btnCancel_; }
  QPushButton* HelpButton() const { return btnHelp_; }
  QTabWidget* Pages() const { return pages_; }

 private:
  void BuildViewerPage();
  void BuildGraphicsPage();
  void BuildSlideshowPage();
  void BuildMultimediaPage();
  void BuildExplorerPage();
  void BuildAdvancedPage();
  QCheckBox* Box(QWidget* page, const char* name, const char* caption, const char* hint = nullptr);
  QButtonGroup* Radios(QWidget* page, const char* name, const char* title, std::initializer_list<const char*> items);
  void Fill(const TOptionsValues& values);
  // A box, radio group or list changed: "&Apply" and the rules.
  void Changed();
  void ApplyRules();
  void ShowBackground();
  void PickBackground();
  void DelayMoved();
  void DoApply();

  bool fullScreen_;
  bool filling_ = false;
  uint32_t background_ = 0xFFFFFF;
  int appliedDelay_ = 0;  // the delay in force; "&Apply" follows a difference from it

  QTabWidget* pages_ = nullptr;
  QPushButton* btnOk_ = nullptr;
  QPushButton* btnCancel_ = nullptr;
  QPushButton* btnApply_ = nullptr;
  QPushButton* btnHelp_ = nullptr;

  QCheckBox *chkMenubar_, *chkToolbar_, *chkPathBox_, *chkSideBar_, *chkStatusbar_, *chkMaxFullScreen_,
      *chkMaxFullScreenMenu_, *chkScreenBar_, *chkAutoSize_, *chkAutoCenter_, *chkMWheelMode_;
  QPushButton* panelBackground_ = nullptr;
  QComboBox* mButtonBox_ = nullptr;
  QButtonGroup *grpPhotoCD_, *grpFaxQuality_, *grpSpeed_, *grpText_;
  QCheckBox *chkFastBMP_, *chkFitScreen_, *chkFullScreen_, *chkMP3jukebox_;
  QScrollBar* scrollBarDelay_ = nullptr;
  QLabel* lblDelay_ = nullptr;
  QCheckBox *chkAmControls_, *chkAmTracker_, *chkAmStatus_, *chkAmMaxFull_, *chkAmAutoPlay_;
  QSlider* trackVolume_ = nullptr;
  QCheckBox *chkFolderTreeX_, *chkToolbarX_, *chkWin98styleX_, *chkStatusbarX_, *chkSingleClick_, *chkUnderlineAll_,
      *chkShowToolTips_, *chkLargeThumbs_, *chkSmartRefresh_, *chkUseViewer_;
  QCheckBox *chkEmbeddedThumbs_, *chkHideOnClose_, *chkExpertViewMode_, *chkConfirmDeletions_, *chkRecentMode_,
      *chkSaveProfile_;
  QComboBox* priorityBox_ = nullptr;
};

// Shows the dialog modally at the page (1 Graphics, 2 Slideshow, 3 Multimedia, 4 Explorer,
// any other Viewer) and frees it. Applying changes the records and, through the host, the
// open windows. kOptionsOk when closed with "Ok", else kOptionsCancelled; what "&Apply"
// did before a Cancel stays.
int ShowOptionsDialog(int page, bool fullScreen, TOptionsRecords records, IOptionsHost& host,
                      const std::function<void(int)>& help, QWidget* parent = nullptr);

}  // namespace kelvra
