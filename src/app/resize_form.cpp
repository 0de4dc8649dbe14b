/*
 * Models the resize dialog for several kinds: resize, distill, selection, fill, video window,
 * border, window position and window size. ResizeKindSetup decides which fields show, their hints,
 * tips and help context. TResizeFormModel keeps an origin, size, scale text and maximum for each
 * axis. Edits arrive as text through the Commit methods or as spin steps through the Step methods.
 * Sizes are kept within 1 and the maximum, and with the aspect ratio kept the other axis follows.
 * Scale texts are tenths of a percent, recomputed from the size. Validate pulls values into range
 * before Result or AutoResult are read.
 */
#include "app/resize_form.h"

#include <algorithm>

#include "app/value_dialogs.h"
#include "platform/numeric.h"

namespace kelvra {

namespace {

const std::string kTypeTip = "Highlight and type new values in edit box, then press <enter> to validate.";
const char kStartScale[] = "100.0";
// The highest whole percent StepScale goes up to.
constexpr int64_t kMaxScaleStep = 99999;  // "99999.9" still fits the edit

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Tenths of a percent as "12.3".
std::string TenthsText(int64_t tenths) {
  // The sign is written separately, so -5 gives "-0.5" rather than a minus inside the tenths; 1234
  // gives "123.4".
  const int64_t magnitude = tenths < 0 ? -tenths : tenths;
  std::string text = tenths < 0 ? "-" : "";
  text += std::to_string(magnitude / 10);
  text += '.';
  text += std::to_string(magnitude % 10);
  return text;
}

}  // namespace

TResizeKindSetup ResizeKindSetup(int kind) {
  TResizeKindSetup s;
  s.XScaleHint = "Width in percent of the original";
  s.YScaleHint = "Height in percent of the original";
  switch (kind) {
    case rkResize:
    case rkDistill:
      s.WidthHint = "New width in pixels";
      s.HeightHint = "New height in pixels";
      s.Tip = kTypeTip +
              "\n\nDisable \"Keep aspect ratio\" option to customize aspect ratio (e.g., 16:9 widescreen).";
      break;
    case rkSelection:
      s.ShowOrigin = true;
      s.ShowSizing = false;
      s.XHint = "Left edge of the selection in pixels";
      s.YHint = "Top edge of the selection in pixels";
      s.WidthHint = "Selection width in pixels";
      s.HeightHint = "Selection height in pixels";
      s.Tip = kTypeTip + "\n\nThe selection has to stay inside the image.";
      break;
    case rkFill:
      s.ShowScale = false;
      s.ShowSizing = false;
      s.WidthHint = "Image width in pixels";
      s.HeightHint = "Image height in pixels";
      s.Tip = kTypeTip + "\n\nClick color panel to change fill color.";
      break;
    case rkVideo:
      s.WidthHint = "Video window width in pixels";
      s.HeightHint = "Video window height in pixels";
      s.SizingHint = "Video window presets";
      s.Tip = kTypeTip + "\n\nPick a preset for a standard video window size.";
      break;
    case rkBorder:
      // Border and size kinds have no scale or sizing list; their help contexts differ from the
      // default.
      s.ShowScale = s.ShowKeepAspect = s.ShowSizing = false;
      s.WidthHint = "Border width in pixels";
      s.HeightHint = "Border height in pixels";
      s.Tip = kTypeTip + "\n\nClick color panel to change border color.";
      s.HelpContext = 445;
      break;
    case rkPosition:
      s.ShowOrigin = true;
      s.ShowSize = s.ShowScale = s.ShowKeepAspect = s.ShowSizing = false;
      // Only the window position allows an origin below 0, down to -10.
      s.OriginMin = -10;
      s.XHint = "Window left edge in pixels";
      s.YHint = "Window top edge in pixels";
      s.Tip = kTypeTip + "\n\nCancel restores automatic placement.";
      s.HelpContext = 520;
      break;
    case rkWindowSize:
      s.ShowScale = s.ShowSizing = false;
      s.WidthHint = "Window width in pixels";
      s.HeightHint = "Window height in pixels";
      s.Tip = kTypeTip + "\n\nCancel restores the automatic size.";
      s.HelpContext = 520;
      break;
    default:
      s.ShowSizing = false;
      s.ShowAuto = true;
      s.WidthHint = "Width in pixels";
      s.HeightHint = "Height in pixels";
      s.Tip = kTypeTip + "\n\nClick Auto for the largest size.";
      break;
  }
  return s;
}

const std::vector<TVideoPreset>& VideoPresets() {
  static const std::vector<TVideoPreset> presets = {{320, 240}, {352, 240}, {352, 288}, {384, 288},
                                                    {480, 360}, {512, 384}, {512, 480}};
  return presets;
}

std::string VideoPresetName(const TVideoPreset& preset) {
  // Names start with a space, as " 320 x 240".
  std::string name = " ";
  name += std::to_string(preset.Width);
  name += " x ";
  name += std::to_string(preset.Height);
  return name;
}

// The result is in hundredths of a percent. " 12.5 " gives 1250, "12.34" gives 1234, and "12.345"
// also gives 1234, because digits past two are dropped, not rounded. "-3" gives -300. A whole part
// above one billion, or text with no digits such as ".", gives nullopt.
std::optional<int64_t> ParseScale(std::string_view text) {
  size_t i = 0, end = text.size();
  while (i < end && IsBlank(text[i])) ++i;
  while (end > i && IsBlank(text[end - 1])) --end;
  bool negative = false;
  if (i < end && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t whole = 0, fraction = 0;
  int wholeDigits = 0, fractionDigits = 0;
  for (; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++wholeDigits) {
    whole = whole * 10 + (text[i] - '0');
    if (whole > 1'000'000'000) return std::nullopt;
  }
  if (i < end && text[i] == '.') {
    for (++i; i < end && text[i] >= '0' && text[i] <= '9'; ++i, ++fractionDigits)
      if (fractionDigits < 2) fraction = fraction * 10 + (text[i] - '0');
  }
  // Trailing text such as "12%" or "1e3" fails the whole parse.
  if (i != end || wholeDigits + fractionDigits == 0) return std::nullopt;
  // A single fraction digit stands for tenths: "12.5" has fraction 5, which becomes 50.
  if (fractionDigits == 1) fraction *= 10;
  const int64_t hundredths = whole * 100 + fraction;
  return negative ? -hundredths : hundredths;
}

// ---- TResizeFormModel

TResizeFormModel::TResizeFormModel(const TResizeRequest& request)
    : request_(request), setup_(ResizeKindSetup(request.Kind)), fillColor_(request.FillColor) {
  axes_[kHorizontal].Base = request.Width;
  axes_[kHorizontal].Maximum = Clamp(request.MaxWidth, 1, kResizeMaxSide);
  axes_[kVertical].Base = request.Height;
  axes_[kVertical].Maximum = Clamp(request.MaxHeight, 1, kResizeMaxSide);
  // The aspect ratio can be kept only when the kind shows that box and both original sides are
  // non-zero.
  keepAspect_ = setup_.ShowKeepAspect && HasBase();
  // The sizing list starts at "Preserve Black" for black and white pictures.
  sizingIndex_ = request_.Kind != rkVideo && SizingEnabled() ? 1 : 0;
  Reset();
}

void TResizeFormModel::Reset() {
  axes_[kHorizontal].Origin = request_.X;
  axes_[kVertical].Origin = request_.Y;
  for (TAxis& a : axes_) {
    a.Size = a.Base;
    a.Scale = kStartScale;
  }
  tip_ = setup_.Tip;
}

std::vector<std::string> TResizeFormModel::SizingItems() const {
  if (request_.Kind != rkVideo) return {"Normal", "Preserve Black", "Preserve White"};
  std::vector<std::string> items;
  for (const TVideoPreset& p : VideoPresets()) items.push_back(VideoPresetName(p));
  return items;
}

bool TResizeFormModel::SizingEnabled() const {
  if (!setup_.ShowSizing) return false;
  // Outside video, the list applies only to depths below 2 that are not kResizeColorPanel.
  return request_.Kind == rkVideo || (request_.BitDepth < 2 && request_.BitDepth != kResizeColorPanel);
}

int TResizeFormModel::SizingIndex() const {
  if (request_.Kind != rkVideo) return sizingIndex_;
  const std::vector<TVideoPreset>& presets = VideoPresets();
  // For video the index is the preset matching the current size, as 352 x 288 gives 2, or -1 when
  // none matches.
  for (size_t i = 0; i < presets.size(); ++i)
    if (presets[i].Width == Width() && presets[i].Height == Height()) return static_cast<int>(i);
  return -1;
}

void TResizeFormModel::SetSizingIndex(int index) {
  if (!SizingEnabled() || index < 0) return;
  if (request_.Kind == rkVideo) {
    if (static_cast<size_t>(index) >= VideoPresets().size()) return;
    // Presets are set without keeping the aspect ratio, so both sides take the preset exactly.
    SetSize(kHorizontal, VideoPresets()[index].Width, false);
    SetSize(kVertical, VideoPresets()[index].Height, false);
  } else if (index <= 2) {
    sizingIndex_ = index;
  }
}

void TResizeFormModel::ShowScale(TAxis& a) const {
  // Computed in 64 bits and truncated: size 150 over base 200 gives 750 tenths, shown as "75.0".
  if (HasBase()) a.Scale = TenthsText(int64_t{a.Size} * 1000 / a.Base);
}

void TResizeFormModel::CommitOrigin(int axis, std::string_view text) {
  TAxis& a = axes_[axis];
  // Text that does not parse leaves the origin unchanged; a parsed origin stays between OriginMin
  // and one below the maximum.
  if (const std::optional<int32_t> v = ParseDecimal(text)) a.Origin = Clamp(*v, setup_.OriginMin, a.Maximum - 1);
}

void TResizeFormModel::StepOrigin(int axis, int direction) {
  TAxis& a = axes_[axis];
  a.Origin = Clamp(a.Origin + direction, setup_.OriginMin, a.Maximum - 1);
}

void TResizeFormModel::CommitSize(int axis, std::string_view text) {
  if (const std::optional<int32_t> v = ParseDecimal(text)) SetSize(axis, *v, keepAspect_);
}

void TResizeFormModel::SetSize(int axis, int64_t size, bool keepAspect) {
  TAxis& a = axes_[axis];
  TAxis& other = axes_[1 - axis];
  a.Size = static_cast<int32_t>(Clamp<int64_t>(size, 1, a.Maximum));
  if (!HasBase()) return;
  if (keepAspect) {
    // Worked: base 800 x 600 with width set to 400 gives a height of Round(0.5 x 600) = 300. With
    // maximums 1000 x 700 and width set to 1000, the follower would be 750. So the height is held
    // at 700 and the width recomputed to Round(700 / 600 x 800) = 933.
    const int64_t follows = Round(static_cast<double>(a.Size) / a.Base * other.Base);
    if (follows > other.Maximum) {
      other.Size = other.Maximum;
      a.Size = static_cast<int32_t>(
          Clamp<int64_t>(Round(static_cast<double>(other.Size) / other.Base * a.Base), 1, a.Maximum));
    } else {
      other.Size = static_cast<int32_t>(std::max<int64_t>(follows, 1));
    }
    ShowScale(other);
  }
  ShowScale(a);
}

void TResizeFormModel::CommitScale(int axis, std::string_view text) {
  const std::optional<int64_t> scale = ParseScale(text);
  if (!scale || !HasBase()) return;
  // The side at that scale: limited to 1..maximum, and a negative product is the maximum.
  auto scaled = [&](const TAxis& a) {
    const int64_t product = *scale * a.Base;
    if (product < 0) return a.Maximum;
    // Rounded half up: 50.5% (5050) of base 800 is (4,040,000 + 5000) / 10000 = 404.
    return static_cast<int32_t>(Clamp<int64_t>((product + 5000) / 10000, 1, a.Maximum));
  };
  // Hundredths become tenths by truncation: 12.34 shows as "12.3".
  const std::string shown = TenthsText(*scale / 10);
  std::vector<int> sides = {axis};
  if (keepAspect_) sides.push_back(1 - axis);
  for (int side : sides) {
    // At a maximum the other side follows the aspect ratio instead of the scale.
    if (scaled(axes_[side]) == axes_[side].Maximum) return SetSize(side, axes_[side].Maximum, keepAspect_);
  }
  for (int side : sides) {
    axes_[side].Size = scaled(axes_[side]);
    axes_[side].Scale = shown;
  }
}

void TResizeFormModel::StepScale(int axis, int direction) {
  // Up: the whole percent plus one, shown as "n.9"; down: the whole percent minus one, not
  // below 1.
  const int64_t whole = ParseScale(axes_[axis].Scale).value_or(10000) / 100;
  CommitScale(axis, direction > 0 ? std::to_string(std::min(whole + 1, kMaxScaleStep)) + ".9"
                                  : std::to_string(std::max<int64_t>(whole - 1, 1)));
}

bool TResizeFormModel::Validate() {
  bool fits = true;
  for (TAxis& a : axes_) {
    const int32_t origin = Clamp(a.Origin, setup_.OriginMin, a.Maximum - 1);
    // The origin lies below the maximum, so at least one pixel is left.
    const int32_t size = setup_.ShowSize ? Clamp(a.Size, 1, a.Maximum - std::max(origin, 0)) : a.Size;
    if (origin != a.Origin || size != a.Size) fits = false;
    a.Origin = origin;
    a.Size = size;
  }
  if (!fits) {
    for (TAxis& a : axes_) ShowScale(a);
    // The scales shown are recomputed from the corrected sizes, and the tip says that values were
    // changed.
    tip_ = kResizeCorrectedTip;
  }
  return fits;
}

TResizeResult TResizeFormModel::Result() const {
  TResizeResult r;
  r.X = X();
  r.Y = Y();
  r.Width = Width();
  r.Height = Height();
  r.SizingOption = SizingIndex();
  r.FillColor = fillColor_;
  const bool resizes = request_.Kind == rkResize || request_.Kind == rkDistill;
  // A percent is given only when both scale texts agree, in hundredths: a width of 400 from 800
  // gives 5000.
  if (resizes && HasBase() && XScaleText() == YScaleText())
    r.Percent = static_cast<int32_t>(int64_t{Width()} * 10000 / request_.Width);
  return r;
}

TResizeResult TResizeFormModel::AutoResult() const {
  TResizeResult r = Result();
  r.Width = MaxWidth();
  r.Height = MaxHeight();
  // -1 marks the automatic largest size rather than a percent.
  r.Percent = -1;
  return r;
}

}  // namespace kelvra
