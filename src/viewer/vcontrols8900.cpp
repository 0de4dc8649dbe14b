/*
 * Converts the viewer's settings record to and from its fixed 168-byte layout and repairs
 * out-of-range values after reading. Serialize writes each field at a fixed offset into a zeroed
 * array. Deserialize reads the same offsets, only from a span of exactly kSize bytes, and then
 * calls CheckAfterRead, so every record it returns has passed those checks. The two offset lists
 * must stay in step, or a round trip moves values between fields.
 */
#include "viewer/vcontrols8900.h"

#include "platform/le_bytes.h"
#include "platform/window_bounds.h"
#include "platform/numeric.h"

namespace kelvra {

// Two kinds of repair are used. Clamp moves a value to the nearer end of its range, so FaxQuality
// 7 becomes 3 and -2 becomes 0. The other fields are replaced by a fixed value when they fall
// outside their range, so ViewGamma 250 becomes 100.
void TVControls8900::CheckAfterRead() {
  FaxQuality = Clamp(FaxQuality, 0, 3);
  if (ViewGamma < 50 || ViewGamma > 200) ViewGamma = 100;
  if (RecentMode < 0 || RecentMode > 1) RecentMode = 1;
  CoreThreads = Clamp(CoreThreads, 0, 7);
  // Casting to unsigned turns a negative delay into a value above 2147483647, so one comparison
  // rejects both negative delays and delays above kMaxSlideDelay. Both -5 and 60001 become 1000,
  // while 0 and 60000 are kept.
  if (static_cast<uint32_t>(SlideDelay) > static_cast<uint32_t>(kMaxSlideDelay)) SlideDelay = 1000;
  WheelButton = Clamp(WheelButton, 0, 3);
  if (MWheelMode < 0 || MWheelMode > 1) MWheelMode = 0;
  // CustomAspect is in thousandths, so 300..3000 accepts ratios from 0.3 to 3.0; anything else
  // returns to 1000.
  if (CustomAspect < 300 || CustomAspect > 3000) CustomAspect = 1000;
}

// Starting from a value-initialised array leaves every byte not written below at zero, including
// the gaps between fields such as 55, 74-75, 132-139, 144 and 160-167. Each bool takes one byte
// and each integer four.
std::array<uint8_t, TVControls8900::kSize> TVControls8900::Serialize() const {
  std::array<uint8_t, kSize> out{};
  std::span<uint8_t> b(out);
  // The three bounds values are placed 16 bytes apart and fill offsets 0..47.
  PutBounds(b, 0, LabBounds);
  PutBounds(b, 16, CommentBounds);
  PutBounds(b, 32, ViewerBounds);
  PutBool(b, 48, MenuBar);
  PutBool(b, 49, ToolBar);
  PutBool(b, 50, StatusBar);
  PutBool(b, 51, ImagingBar);
  PutBool(b, 52, FitToWindow);
  PutBool(b, 53, LabComments);
  PutBool(b, 54, MaxFullScreen);
  PutI32(b, 56, FaxQuality);
  PutI32(b, 60, ViewGamma);
  PutU32(b, 64, BackgroundColor);
  PutI32(b, 68, RecentMode);
  PutBool(b, 72, AutoSize);
  PutBool(b, 73, AutoCenter);
  PutI32(b, 76, EffectsSpeed);
  PutI32(b, 80, CoreThreads);
  PutI32(b, 84, SlideDelay);
  PutBool(b, 88, AmStatus);
  PutBool(b, 89, AmTracker);
  PutBool(b, 90, AmControls);
  PutBool(b, 91, AmMaxFull);
  PutBool(b, 92, AmAutoPlay);
  PutI32(b, 96, AmStatusHeight);
  PutI32(b, 100, AmTrackerHeight);
  PutI32(b, 104, AmControlsHeight);
  PutI32(b, 108, MediaVolume);
  PutBool(b, 112, FitScreen);
  PutBool(b, 113, FullScreenShow);
  PutI32(b, 116, WheelButton);
  PutI32(b, 120, SlideTextPosition);
  PutBool(b, 124, FastBMP);
  PutBool(b, 125, MP3Jukebox);
  PutBool(b, 126, PathBox);
  PutBool(b, 127, Upsampling);
  PutI32(b, 128, PhotoCDStep);
  PutI32(b, 140, MWheelMode);
  PutBool(b, 145, ScreenBar);
  PutBool(b, 146, MaxFullScreenMenu);
  PutBool(b, 147, HideOnClose);
  PutBool(b, 148, ExpertViewMode);
  PutBool(b, 149, ScaleJPEG);
  PutBool(b, 150, NoLabBackup);
  PutI32(b, 152, HalfJpegThreshold);
  PutI32(b, 156, CustomAspect);
  return out;
}

// Any length other than kSize, shorter or longer, gives nothing rather than a partly read record.
std::optional<TVControls8900> TVControls8900::Deserialize(std::span<const uint8_t> b) {
  if (b.size() != kSize) return std::nullopt;
  TVControls8900 r;
  r.LabBounds = GetBounds(b, 0);
  r.CommentBounds = GetBounds(b, 16);
  r.ViewerBounds = GetBounds(b, 32);
  r.MenuBar = GetBool(b, 48);
  r.ToolBar = GetBool(b, 49);
  r.StatusBar = GetBool(b, 50);
  r.ImagingBar = GetBool(b, 51);
  r.FitToWindow = GetBool(b, 52);
  r.LabComments = GetBool(b, 53);
  r.MaxFullScreen = GetBool(b, 54);
  r.FaxQuality = GetI32(b, 56);
  r.ViewGamma = GetI32(b, 60);
  r.BackgroundColor = GetU32(b, 64);
  r.RecentMode = GetI32(b, 68);
  r.AutoSize = GetBool(b, 72);
  r.AutoCenter = GetBool(b, 73);
  r.EffectsSpeed = GetI32(b, 76);
  r.CoreThreads = GetI32(b, 80);
  r.SlideDelay = GetI32(b, 84);
  r.AmStatus = GetBool(b, 88);
  r.AmTracker = GetBool(b, 89);
  r.AmControls = GetBool(b, 90);
  r.AmMaxFull = GetBool(b, 91);
  r.AmAutoPlay = GetBool(b, 92);
  r.AmStatusHeight = GetI32(b, 96);
  r.AmTrackerHeight = GetI32(b, 100);
  r.AmControlsHeight = GetI32(b, 104);
  r.MediaVolume = GetI32(b, 108);
  r.FitScreen = GetBool(b, 112);
  r.FullScreenShow = GetBool(b, 113);
  r.WheelButton = GetI32(b, 116);
  r.SlideTextPosition = GetI32(b, 120);
  r.FastBMP = GetBool(b, 124);
  r.MP3Jukebox = GetBool(b, 125);
  r.PathBox = GetBool(b, 126);
  r.Upsampling = GetBool(b, 127);
  r.PhotoCDStep = GetI32(b, 128);
  r.MWheelMode = GetI32(b, 140);
  r.ScreenBar = GetBool(b, 145);
  r.MaxFullScreenMenu = GetBool(b, 146);
  r.HideOnClose = GetBool(b, 147);
  r.ExpertViewMode = GetBool(b, 148);
  r.ScaleJPEG = GetBool(b, 149);
  r.NoLabBackup = GetBool(b, 150);
  r.HalfJpegThreshold = GetI32(b, 152);
  r.CustomAspect = GetI32(b, 156);
  // The repairs run last, after every field is read. Values that CheckAfterRead does not check,
  // such as MediaVolume or EffectsSpeed, come back exactly as stored.
  r.CheckAfterRead();
  return r;
}

}  // namespace kelvra
