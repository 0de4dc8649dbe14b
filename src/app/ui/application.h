// The program's life: settings records in, the windows, the first activation,
// the close questions and the records out.
#pragma once

#include <QApplication>
#include <QObject>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/close_query.h"
#include "app/startup.h"
#include "explorer/econtrols8900.h"
#include "viewer/vcontrols8900.h"

namespace kelvra {

class TFileForm;
class TWebForm;

// The name of the X11 window class of every window ("kelvra", "kelvra"); the desktop
// file is kAppId's, so the windows group under its entry with the program's icon.
inline constexpr const char* kDesktopName = "kelvra";
// Sets both and the window icon before the first window exists, which fixes the
// window class.
void SetDesktopNames();

// The Qt application whose event dispatch hands every escaping exception to
// one handler instead of ending the process.
class TKelvraApplication : public QApplication {
 public:
  TKelvraApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  std::function<void(const std::exception&)> OnException;
};

class TApplicationShell : public QObject, public ICloseHost {
  Q_OBJECT
 public:
  explicit TApplicationShell(std::vector<std::string> params);
  ~TApplicationShell() override;

  // Creates the windows and shows the viewer; the first activation follows.
  // False when the display cannot show the program (fewer than 15 bits per pixel).
  bool Start();

  TWebForm* WebForm() const { return webForm_.get(); }
  TFileForm* FileForm() const { return fileForm_.get(); }
  const TCloseState& CloseState() const { return closeState_; }
  TCloseState& CloseState() { return closeState_; }
  bool HaveViewerSettings() const { return haveViewer_; }
  bool HaveExplorerSettings() const { return haveExplorer_; }
  const TVControls8900& ViewerRecord() const { return viewer_; }
  const TCommandLineState& CommandLine() const { return cmd_; }

  // The one-shot that ends a batch or Lab run: resets the cursor and, for tag 1
  // or 2, says "Batch done." or "Lab done.".
  void StartAnyTimer(int tag);

  // The options dialog at a page (see ShowOptionsDialog), over parent; its answer.
  int ShowOptions(int page, QWidget* parent);
  // "Save &profile": the explorer's record is written at close only while it is on.
  bool SaveProfile() const { return saveProfile_; }

  // The display's size or depth differs from the one measured at start.
  void DisplayChanged(int width, int height, int depth);

  // Unexpected errors: warn, drop the picture that would not decode, or end the run.
  void AppException(const std::exception& e);

  // ICloseHost
  void RequestSlideshowStop() override {}
  void PopupCloseMenu() override;
  void ShowViewer() override;
  void ShowScriptWindow() override;
  void ShowAlbumWindow() override {}
  void OpenAlbumEditor() override {}

 private:
  void ReadSettings();
  void FirstActivation();
  // The further command-line files join the bookmarks after the opened one.
  void BookmarkMoreFiles();
  void AppMinimize();
  void AppRestore();
  // "Explore": shows the explorer window.
  void Explore();
  // What the explorer hands to the viewer and back.
  void ConnectExplorer();
  bool FormCloseQuery();
  void FormClose();
  void ConnectCloseMenu();
  void ConnectOptions();
  void WatchDisplay();
  void ShowMemoryReport();
  bool eventFilter(QObject* watched, QEvent* event) override;

  int screenWidth_ = 0, screenHeight_ = 0, screenDepth_ = 0;
  bool displayChanged_ = false;

  TCommandLineState cmd_;
  bool haveViewer_ = false;
  bool haveExplorer_ = false;
  bool hideViewerAtExplore_ = false;  // a normal start shows the explorer alone
  TVControls8900 viewer_;
  TEControls8900 explorer_;
  bool saveProfile_ = true;  // on at every start, never stored
  std::string exploreDir_, openDir_, saveDir_, cachePath_;
  TCloseState closeState_;
  std::unique_ptr<TWebForm> webForm_;
  std::unique_ptr<TFileForm> fileForm_;
  bool explorerShown_ = false;
  QTimer timer2_;         // opens a pending non-JPEG command-line file
  QTimer explorerTimer_;  // one-shot "Explore" after the first activation
  QTimer anyTimer_;
  int anyTimerTag_ = 0;
  bool minimized_ = false;
  bool activated_ = false;
  bool closed_ = false;
};

}  // namespace kelvra
