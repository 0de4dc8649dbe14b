// A stand-in for the windows that applying the options reaches.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/options_rules.h"

namespace kelvra::test {

// The windows as applying sees them: the viewer's bar commands flip the record as the
// real ones do, and every request is written down in order.
class TFakeOptionsHost : public IOptionsHost {
 public:
  explicit TFakeOptionsHost(TVControls8900& viewer) : viewer_(viewer) {}

  void ToggleViewerBar(TViewerBar bar) override {
    switch (bar) {
      case TViewerBar::MenuBar: Flip(viewer_.MenuBar, "menu bar"); break;
      case TViewerBar::ToolBar: Flip(viewer_.ToolBar, "tool bar"); break;
      case TViewerBar::StatusBar: Flip(viewer_.StatusBar, "status bar"); break;
      case TViewerBar::ImagingBar: Flip(viewer_.ImagingBar, "imaging bar"); break;
      case TViewerBar::PathBox: Flip(viewer_.PathBox, "path box"); break;
      case TViewerBar::ScreenBar: Flip(viewer_.ScreenBar, "merge"); break;
    }
  }
  void LayoutViewer() override { Log.push_back("layout"); }
  void SetViewerBackground(uint32_t c) override { Log.push_back("background " + std::to_string(c)); }
  int CurrentPageCount() const override { return Pages; }
  std::string CurrentExtension() const override { return Ext; }
  void ReopenCurrentFile() override { Log.push_back("reopen"); }
  bool MediaPlaying() const override { return Playing; }
  void SetPlayerBars(bool status, bool controls, bool tracker) override {
    Log.push_back("player bars " + std::to_string(status) + std::to_string(controls) + std::to_string(tracker));
  }
  void SetPlayerVolume(int volume) override { Log.push_back("player volume " + std::to_string(volume)); }
  void ApplyExplorerControls() override { Log.push_back("explorer controls"); }
  void RefreshExplorer() override { Log.push_back("explorer refresh"); }

  std::vector<std::string> Log;
  int Pages = 1;
  std::string Ext = ".JPG";
  bool Playing = false;

 private:
  void Flip(bool& field, const char* name) {
    field = !field;
    Log.push_back(std::string("toggle ") + name);
  }
  TVControls8900& viewer_;
};

}  // namespace kelvra::test
