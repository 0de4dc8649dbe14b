// Closing the viewer: whether the close goes ahead (FormCloseQuery) and the
// unsaved-work question (CloseNow). Nothing is torn down here: the caller
// releases the lock, the folder monitor and media only once this says yes, so
// a refused close leaves the program whole.
#pragma once

#include <string>

namespace kelvra {

// What the window does on the way; the application implements it.
class ICloseHost {
 public:
  virtual ~ICloseHost() = default;
  virtual void RequestSlideshowStop() = 0;
  virtual void PopupCloseMenu() = 0;
  virtual void ShowViewer() = 0;
  virtual void ShowScriptWindow() = 0;
  virtual void ShowAlbumWindow() = 0;
  virtual void OpenAlbumEditor() = 0;
};

struct TCloseState {
  bool SlideshowRunning = false;
  bool FatalError = false;          // the run ended with an unexpected exception
  bool VovRunMode = false;
  bool PromptOnClose = true;        // "Prompt before closing Viewer"
  bool ViewerVisible = true;
  int ScriptLines = -1;             // lines in the Lab script window, -1 when it is not open
  bool CriticalProcess = false;     // a batch conversion runs
  bool PictureModified = false;
  bool AlbumModified = false;
  bool AlbumHasItems = false;

  // "&Exit" from the close menu, or Yes to All on the script question: the
  // close needs no close menu. Unsaved work is still asked about.
  bool ExitChosen = false;
  // Yes to All on a question: it is not asked again in this run.
  bool ScriptQuestionSilenced = false;
  bool DiscardQuestionSilenced = false;
};

// Yes when the picture (or album) may be given up. fromExplore: asked by the
// Explore button, which never discards an album.
bool CloseNow(TCloseState& state, ICloseHost& host, bool fromExplore);

// True when the close goes ahead.
bool FormCloseQuery(TCloseState& state, ICloseHost& host);

}  // namespace kelvra
