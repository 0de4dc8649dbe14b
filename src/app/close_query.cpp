/*
 * Decides whether the viewer window may close, and asks about unsaved album, picture or script
 * work through confirmation boxes. Each box offers Yes to All, which silences that question for
 * the rest of the run. FormCloseQuery first handles a running slideshow, a fatal error and the
 * close menu, then the script. It then calls CloseNow repeatedly until no unsaved work remains or
 * the user refuses. TCloseState is changed in place, and ICloseHost brings up the window holding
 * the kept work when the answer is no.
 */
#include "app/close_query.h"

#include "platform/app_info.h"
#include "platform/dialogs.h"

namespace kelvra {

namespace {

const std::string kExitCaption = std::string("Exit ") + kCaption;
const char* const kExpertsNote = "\n\n[Yes to All] avoids this dialog (for experts).";

// No is the default button, so pressing Enter never discards anything.
int AskExpertQuestion(const std::string& caption, const std::string& question) {
  return ShowMsgBox("", caption, question + kExpertsNote, mtConfirmation, mbYes | mbNo | mbYesToAll,
                    ButtonIndex(mbNo), 0);
}

}  // namespace

bool CloseNow(TCloseState& state, ICloseHost& host, bool fromExplore) {
  // Returning false here also ends FormCloseQuery's loop, so a running batch conversion blocks the
  // close.
  if (state.CriticalProcess) {
    ShowMsgBox("", "", "A critical process is being executed.\nCancel the process to proceed.", mtWarning, mbOK,
               kAutomaticDefault, 0);
    return false;
  }
  // Once silenced, both kinds of work are discarded without asking; the Explore button still
  // leaves the album flag alone.
  if (state.DiscardQuestionSilenced) {
    state.PictureModified = false;
    if (!fromExplore) state.AlbumModified = false;
    return true;
  }
  // The album is asked about first. With both album and picture modified, the first call clears
  // only AlbumModified, and the next pass of FormCloseQuery's loop asks about the picture.
  const bool album = state.AlbumModified && !fromExplore;
  const int answer = AskExpertQuestion(fromExplore ? "Lose unsaved changes." : kExitCaption,
                                       album ? "Discard Slide Album contents?" : "Discard modified image?");
  if (answer == mrYes || answer == mrYesToAll) {
    // Each question gives up only what it named.
    (album ? state.AlbumModified : state.PictureModified) = false;
    if (answer == mrYesToAll) {
      state.DiscardQuestionSilenced = true;
      state.ExitChosen = true;
    }
    return true;
  }
  // On a refusal the user is taken to the unsaved work: the album window if it has items,
  // otherwise the viewer, plus the album editor when the album is modified.
  if (state.AlbumModified && state.AlbumHasItems) {
    host.ShowAlbumWindow();
  } else {
    host.ShowViewer();
    if (state.AlbumModified) host.OpenAlbumEditor();
  }
  return false;
}

bool FormCloseQuery(TCloseState& state, ICloseHost& host) {
  if (state.SlideshowRunning) {
    // The slideshow closes the window itself when it has stopped.
    host.RequestSlideshowStop();
    return false;
  }
  if (state.FatalError) return true;
  // Any one of these skips the close menu; otherwise the menu lets the user choose, and this close
  // is refused.
  const bool mayClose = state.VovRunMode || !state.PromptOnClose || !state.ViewerVisible || state.ExitChosen;
  if (!mayClose) {
    host.PopupCloseMenu();
    return false;
  }
  // ScriptLines is -1 when no script window is open, so only a script of five or more lines is
  // asked about.
  if (state.ScriptLines > 4 && !state.ScriptQuestionSilenced) {
    const int answer = AskExpertQuestion(kExitCaption, "Discard image processing script?");
    if (answer != mrYes && answer != mrYesToAll) {
      host.ShowViewer();
      host.ShowScriptWindow();
      return false;
    }
    if (answer == mrYesToAll) {
      state.ScriptQuestionSilenced = true;
      state.ExitChosen = true;
    }
  }
  // Unsaved work is asked about in every case, also after "&Exit".
  while (state.CriticalProcess || state.PictureModified || state.AlbumModified) {
    if (!CloseNow(state, host, false)) return false;
  }
  return true;
}

}  // namespace kelvra
