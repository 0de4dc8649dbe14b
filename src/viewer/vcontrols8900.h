// The viewer's settings record "VControls8900": 168 bytes, little-endian,
// kept byte-exact in the settings store. Reserved bytes are written as 0.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "platform/window_bounds.h"

namespace kelvra {

// The longest slideshow delay, milliseconds: the options' slider ends here, and a
// stored delay up to it is read back and written at exit as it is.
inline constexpr int32_t kMaxSlideDelay = 60000;

struct TVControls8900 {
  static constexpr size_t kSize = 168;

  TWindowBounds LabBounds{-1, 0, 0, 0};   // Left = -1: never placed
  TWindowBounds CommentBounds{};
  TWindowBounds ViewerBounds{};           // taken from the window on a first run
  bool MenuBar = true;
  bool ToolBar = true;
  bool StatusBar = true;
  bool ImagingBar = true;
  bool FitToWindow = true;
  bool LabComments = false;
  bool MaxFullScreen = false;
  int32_t FaxQuality = 2;                 // 0 "b/w" .. 3 "64 shades"
  int32_t ViewGamma = 100;                // gamma x 100
  uint32_t BackgroundColor = 0xFFFFFF;    // Windows RGB value
  int32_t RecentMode = 1;
  bool AutoSize = false;
  bool AutoCenter = false;
  int32_t EffectsSpeed = 1;
  int32_t CoreThreads = 2;                // 0 "[disabled]", n "n+1 threads"
  int32_t SlideDelay = 500;               // milliseconds
  bool AmStatus = true;
  bool AmTracker = true;
  bool AmControls = true;
  bool AmMaxFull = true;
  bool AmAutoPlay = true;
  int32_t AmStatusHeight = 0;
  int32_t AmTrackerHeight = 0;
  int32_t AmControlsHeight = 0;
  int32_t MediaVolume = 500;
  bool FitScreen = true;
  bool FullScreenShow = true;
  int32_t WheelButton = 0;                // 0 "[default]", 1 "Unmark", 2 "Recycle", 3 "Fit to Window"
  int32_t SlideTextPosition = 0;          // 0 "Auto", 1 "Top", 2 "Bottom"
  bool FastBMP = true;
  bool MP3Jukebox = false;
  bool PathBox = true;
  bool Upsampling = false;
  int32_t PhotoCDStep = 3;
  int32_t MWheelMode = 1;
  bool ScreenBar = false;
  bool MaxFullScreenMenu = true;
  bool HideOnClose = true;
  bool ExpertViewMode = false;
  bool ScaleJPEG = true;
  bool NoLabBackup = false;
  int32_t HalfJpegThreshold = 85;         // percent
  int32_t CustomAspect = 1000;            // thousandths

  // Applies the checks that follow reading (clamps and resets of bad values).
  void CheckAfterRead();

  std::array<uint8_t, kSize> Serialize() const;
  // Nothing when the stored value is not exactly kSize bytes (a short record counts as missing).
  static std::optional<TVControls8900> Deserialize(std::span<const uint8_t> bytes);

  friend bool operator==(const TVControls8900&, const TVControls8900&) = default;
};

}  // namespace kelvra
