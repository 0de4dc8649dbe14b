// The rules of the size dialog without a window: what each kind shows, the typed width,
// height, scale and origin, the spin buttons, Reset and the check on Ok. TResizeForm
// (app/ui) shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialogs.h"

namespace kelvra {

// What one kind of the size dialog shows.
struct TResizeKindSetup {
  std::string XLabel = "&Left", YLabel = "&Top", WidthLabel = "&Width", HeightLabel = "&Height";
  std::string XHint, YHint, WidthHint, HeightHint;
  std::string XScaleHint, YScaleHint;
  std::string SizingHint = "Sizing option for black and white images";
  std::string Tip;
  int HelpContext = 401;
  bool ShowOrigin = false;  // left and top
  bool ShowSize = true;     // width and height
  bool ShowScale = true;
  bool ShowKeepAspect = true;
  bool ShowSizing = true;  // the sizing list (the presets in rkVideo)
  bool ShowAuto = false;
  int32_t OriginMin = 0;
};
TResizeKindSetup ResizeKindSetup(int kind);

// The video window presets of rkVideo.
struct TVideoPreset {
  int32_t Width, Height;
};
const std::vector<TVideoPreset>& VideoPresets();
std::string VideoPresetName(const TVideoPreset& preset);  // " 320 x 240"

inline constexpr char kResizeCorrectedTip[] =
    "Values corrected.\nPlease review changes.\n\nClick Reset to restore\noriginal values.";
inline constexpr size_t kScaleMaxChars = 8;

// A percentage as typed ("12.5", "-3", "+100.25") in hundredths, the digits past the second
// decimal dropped; nullopt for anything else.
std::optional<int64_t> ParseScale(std::string_view text);

class TResizeFormModel {
 public:
  explicit TResizeFormModel(const TResizeRequest& request);

  const TResizeRequest& Request() const { return request_; }
  const TResizeKindSetup& Setup() const { return setup_; }
  int32_t MaxWidth() const { return axes_[kHorizontal].Maximum; }
  int32_t MaxHeight() const { return axes_[kVertical].Maximum; }
  // The scales and the kept aspect ratio need the size the dialog opened with.
  bool HasBase() const { return request_.Width > 0 && request_.Height > 0; }

  int32_t X() const { return axes_[kHorizontal].Origin; }
  int32_t Y() const { return axes_[kVertical].Origin; }
  int32_t Width() const { return axes_[kHorizontal].Size; }
  int32_t Height() const { return axes_[kVertical].Size; }
  const std::string& XScaleText() const { return axes_[kHorizontal].Scale; }
  const std::string& YScaleText() const { return axes_[kVertical].Scale; }
  bool KeepAspect() const { return keepAspect_; }
  void SetKeepAspect(bool keep) { keepAspect_ = keep && setup_.ShowKeepAspect && HasBase(); }

  // The list: the sizing options, or the presets in rkVideo.
  std::vector<std::string> SizingItems() const;
  bool SizingEnabled() const;
  bool ShowColorPanel() const { return request_.BitDepth == kResizeColorPanel; }
  // The list's entry; in rkVideo the preset of the current size, -1 for none.
  int SizingIndex() const;
  // In rkVideo a preset sets the width and height.
  void SetSizingIndex(int index);
  int32_t FillColor() const { return fillColor_; }
  void SetFillColor(int32_t color) { fillColor_ = color; }

  const std::string& Tip() const { return tip_; }

  // Typed text as committed. A width or height is limited to 1..maximum and, with the aspect
  // ratio kept, moves the other side; an origin is limited to OriginMin..maximum - 1; a scale
  // sets its side (and with the aspect kept both). Text that is not a number changes nothing;
  // the edits show the model's texts again in every case.
  void CommitX(std::string_view text) { CommitOrigin(kHorizontal, text); }
  void CommitY(std::string_view text) { CommitOrigin(kVertical, text); }
  void CommitWidth(std::string_view text) { CommitSize(kHorizontal, text); }
  void CommitHeight(std::string_view text) { CommitSize(kVertical, text); }
  void CommitXScale(std::string_view text) { CommitScale(kHorizontal, text); }
  void CommitYScale(std::string_view text) { CommitScale(kVertical, text); }

  // The spin buttons, direction +1 or -1.
  void StepX(int direction) { StepOrigin(kHorizontal, direction); }
  void StepY(int direction) { StepOrigin(kVertical, direction); }
  void StepWidth(int direction) { SetSize(kHorizontal, int64_t{Width()} + direction, keepAspect_); }
  void StepHeight(int direction) { SetSize(kVertical, int64_t{Height()} + direction, keepAspect_); }
  void StepXScale(int direction) { StepScale(kHorizontal, direction); }
  void StepYScale(int direction) { StepScale(kVertical, direction); }

  // Back to the size and position the dialog opened with.
  void Reset();
  // Ok: true when every value fits; otherwise the values are cut to fit, the tip shows the
  // note and the dialog has to stay open.
  bool Validate();
  TResizeResult Result() const;
  // "&Auto": the largest size.
  TResizeResult AutoResult() const;

 private:
  // One direction: left and width, or top and height.
  struct TAxis {
    int32_t Origin = 0, Size = 0;
    int32_t Base = 0;  // the size the dialog opened with
    int32_t Maximum = 1;
    std::string Scale;
  };
  static constexpr int kHorizontal = 0, kVertical = 1;

  void CommitOrigin(int axis, std::string_view text);
  void StepOrigin(int axis, int direction);
  void CommitSize(int axis, std::string_view text);
  // Limited to 1..maximum; with the aspect ratio kept the other side follows, and when that
  // would pass its maximum it stops there and this side follows it instead.
  void SetSize(int axis, int64_t size, bool keepAspect);
  void CommitScale(int axis, std::string_view text);
  void StepScale(int axis, int direction);
  void ShowScale(TAxis& a) const;

  TResizeRequest request_;
  TResizeKindSetup setup_;
  TAxis axes_[2];
  bool keepAspect_ = true;
  int sizingIndex_ = 0;
  int32_t fillColor_;
  std::string tip_;
};

}  // namespace kelvra
