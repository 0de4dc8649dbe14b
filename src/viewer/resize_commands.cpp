/*
 * Carries out the resize family (interpolate, resample, distill) for script (Lab) lines and for
 * menu dialogs, plus mosaic, posterize, interlace and de-lace. A script line's target size comes
 * from LabResizeSize and is checked by LabResizeRuns; a dialog's size is checked by
 * WindowResizeApplies. ResizePixels then picks the method per kind. The templates are explicitly
 * instantiated for every kind and form. The commands at the end open the dialogs, apply the
 * operation through the document and record Lab lines. KeepSize reports the new size through
 * env.Corrections.
 */
#include "viewer/resize_commands.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "enhance/delace.h"
#include "enhance/low_res.h"
#include "imaging/imglib/imglib.h"
#include "platform/numeric.h"

namespace kelvra {
namespace {

constexpr int32_t kLabResizeMinimum = 32;  // a script's size must be larger on both sides

// Sides are computed in 64 bits and held to 0..INT32_MAX, so percentages and doubling cannot wrap.
int32_t HeldSide(int64_t side) { return static_cast<int32_t>(std::clamp<int64_t>(side, 0, INT32_MAX)); }

// A side rounded down to a multiple of 1..16; other multiples leave it as it is.
int64_t ToMultiple(int64_t side, int32_t multiple) {
  // Example: 1001 with multiple 8 gives 1000, while a multiple of 0 or 17 leaves 1001.
  return multiple >= 1 && multiple <= 16 ? side / multiple * multiple : side;
}

[[noreturn]] void ThrowLibraryFailure(const char* what) {
  // The library's own status text is preferred; "Resizing failed." is used only when it is empty.
  const std::string why = ImgGetStatusText();
  throw std::runtime_error(why.empty() ? std::string(what) + " failed." : why);
}

// ImgCopy of a copy of the picture, through the intermediate size when one is given.
PixelStore LibraryCopy(const PixelStore& source, std::optional<TPixelSize> through, int32_t width, int32_t height,
                       uint32_t option) {
  ImgHandle h = ImgFromPixels(source);
  if (!h) ThrowLibraryFailure("Resizing");
  if (through) {
    // The intermediate copy replaces h, and the final size is copied from it.
    h = ImgCopy(h, through->Width, through->Height, nullptr, option);
    if (!h) ThrowLibraryFailure("Resizing");
  }
  ImgHandle out = ImgCopy(h, width, height, nullptr, option);
  if (!out) ThrowLibraryFailure("Resizing");
  return ImgTakePixels(out);
}

TPixelSize Twice(int32_t width, int32_t height) { return {HeldSide(int64_t{width} * 2), HeldSide(int64_t{height} * 2)}; }

void KeepSize(const TOperationEnv& env, TPixelSize size) {
  // A script's resize leaves its size in Param1 (height) and Param2 (width).
  if (env.Corrections == nullptr) return;
  env.Corrections->Param1 = size.Height;
  env.Corrections->Param2 = size.Width;
}

uint32_t CopyOption(int32_t sizingOption) {
  // Only the two preserve options pass through; any other value, such as 0, becomes smooth
  // copying.
  return sizingOption == kImgCopyPreserveBlack || sizingOption == kImgCopyPreserveWhite
             ? static_cast<uint32_t>(sizingOption)
             : kImgCopySmooth;
}

// Per kind: the Lab keyword its lines are recorded with and its row for the menu.
struct TKindNames {
  const char* Keyword;
  const char* Row;
};
TKindNames NamesOf(TResizeKind kind) {
  switch (kind) {
    case TResizeKind::Interpolate: return {"RESIZE", "Interpolate"};
    case TResizeKind::Resample: return {"RESAMPLE", "Resample"};
    case TResizeKind::Distill: return {"DISTILL", "Distill"};
  }
  // Reached only by a value outside the three kinds, and gives empty names.
  return {"", ""};
}
const char* LabKeyword(TResizeKind kind) { return NamesOf(kind).Keyword; }
const char* RowName(TResizeKind kind) { return NamesOf(kind).Row; }

}  // namespace

TPixelSize LabResizeSize(TResizeForm form, const TOperationArgs& a, int32_t width, int32_t height) {
  switch (form) {
    case TResizeForm::Percent:
      // a[0] is a percentage and a[1] the multiple. Example: 33 % of 640 is 211, which a multiple
      // of 16 turns into 208.
      return {HeldSide(ToMultiple(int64_t{width} * a[0] / 100, a[1])),
              HeldSide(ToMultiple(int64_t{height} * a[0] / 100, a[1]))};
    case TResizeForm::Hundredths:
      // a[0] is in hundredths of a percent. Example: 2500 on a side of 640 gives 160.
      return {HeldSide(ToMultiple(Round(static_cast<double>(width) * a[0] * 0.0001), a[1])),
              HeldSide(ToMultiple(Round(static_cast<double>(height) * a[0] * 0.0001), a[1]))};
    // a[0] and a[1] are taken as the width and height as they stand.
    case TResizeForm::Size: return {a[0], a[1]};
  }
  return {};
}

bool LabResizeRuns(TResizeKind kind, TPixelSize t, int32_t width, int32_t height) {
  // Both sides must exceed 32, and an unchanged size is refused. Distill must shrink both sides,
  // so 640x480 to 320x480 is refused.
  if (t.Width <= kLabResizeMinimum || t.Height <= kLabResizeMinimum) return false;
  if (t.Width == width && t.Height == height) return false;
  if (kind == TResizeKind::Distill) return t.Width < width && t.Height < height;
  return true;
}

PixelStore ResizePixels(TResizeKind kind, const PixelStore& source, int32_t width, int32_t height,
                        uint32_t copyOption) {
  switch (kind) {
    case TResizeKind::Interpolate:
      if (source.BitsPerPixel == 24) return Interpolate(source, width, height);
      // Only the width shrinking: through twice the size, as the library keeps thin lines so.
      return LibraryCopy(source,
                         height == source.Height && width < source.Width ? std::optional(Twice(width, height))
                                                                          : std::nullopt,
                         width, height, copyOption);
    case TResizeKind::Resample:
      // A shrink on either side goes through twice the target. Example: 320x240 is reached through
      // 640x480.
      return LibraryCopy(source,
                         width < source.Width || height < source.Height ? std::optional(Twice(width, height))
                                                                         : std::nullopt,
                         width, height, copyOption);
    case TResizeKind::Distill: {
      const TPixelSize twice = Twice(width, height);
      // Distill2x2 takes the doubled size first, then the target's height before its width.
      return Distill2x2(source, twice.Width, twice.Height, height, width);
    }
  }
  throw std::invalid_argument("Unknown resize");
}

template <TResizeKind kKind, TResizeForm kForm>
PixelStore MakeLabResize(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env) {
  const TPixelSize t = LabResizeSize(kForm, args, source.Width, source.Height);
  // The same check as LabResizeApplies, so a line that applies never throws here. The size is kept
  // only after the check passes.
  if (!LabResizeRuns(kKind, t, source.Width, source.Height)) throw std::invalid_argument("Size out of range");
  KeepSize(env, t);
  return ResizePixels(kKind, source, t.Width, t.Height);
}

template <TResizeKind kKind, TResizeForm kForm>
bool LabResizeApplies(const TOperationArgs& args, int32_t width, int32_t height) {
  return LabResizeRuns(kKind, LabResizeSize(kForm, args, width, height), width, height);
}

// Three kinds times three forms give nine explicit instantiations of each template, so callers
// need only the declarations.
#define KELVRA_LAB_RESIZE(kind, form)                                                                       \
  template PixelStore MakeLabResize<kind, form>(const PixelStore&, const TOperationArgs&, const TOperationEnv&); \
  template bool LabResizeApplies<kind, form>(const TOperationArgs&, int32_t, int32_t);
#define KELVRA_LAB_RESIZE_FORMS(kind)                 \
  KELVRA_LAB_RESIZE(kind, TResizeForm::Percent)     \
  KELVRA_LAB_RESIZE(kind, TResizeForm::Hundredths)  \
  KELVRA_LAB_RESIZE(kind, TResizeForm::Size)
KELVRA_LAB_RESIZE_FORMS(TResizeKind::Interpolate)
KELVRA_LAB_RESIZE_FORMS(TResizeKind::Resample)
KELVRA_LAB_RESIZE_FORMS(TResizeKind::Distill)
#undef KELVRA_LAB_RESIZE_FORMS
#undef KELVRA_LAB_RESIZE

template <TResizeKind kKind>
PixelStore MakeWindowResize(const PixelStore& source, const TOperationArgs& args, const TOperationEnv&) {
  return ResizePixels(kKind, source, args[0], args[1], CopyOption(args[2]));
}
template PixelStore MakeWindowResize<TResizeKind::Interpolate>(const PixelStore&, const TOperationArgs&,
                                                               const TOperationEnv&);
template PixelStore MakeWindowResize<TResizeKind::Resample>(const PixelStore&, const TOperationArgs&,
                                                            const TOperationEnv&);
template PixelStore MakeWindowResize<TResizeKind::Distill>(const PixelStore&, const TOperationArgs&,
                                                           const TOperationEnv&);

bool WindowResizeApplies(const TOperationArgs& a, int32_t width, int32_t height) {
  // Both sides must exceed the menu minimum, and the size must differ from the current one.
  return a[0] > kMenuResizeMinimum && a[1] > kMenuResizeMinimum && !(a[0] == width && a[1] == height);
}

namespace {
TPixelSize Fitted(int32_t width, int32_t height, TViewSize box) {
  const TViewSize fit = ScaleToFit({width, height}, box);
  return {fit.Width, fit.Height};
}
TPixelSize DownsampleSize(const TOperationArgs& a, int32_t width, int32_t height) {
  // The box is capped at the picture's own sides, so the target does not ask for more than the
  // picture.
  return Fitted(width, height, {std::min(a[0], width), std::min(a[1], height)});
}
}  // namespace

PixelStore MakeDownsample(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env) {
  const TPixelSize t = DownsampleSize(args, source.Width, source.Height);
  KeepSize(env, t);
  return ResizePixels(TResizeKind::Resample, source, t.Width, t.Height);
}

bool DownsampleApplies(const TOperationArgs& args, int32_t width, int32_t height) {
  const TPixelSize t = DownsampleSize(args, width, height);
  // The menu check is reused, so a target at the minimum or equal to the picture is refused.
  return WindowResizeApplies({t.Width, t.Height, 0, 0}, width, height);
}

void RunMosaic(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { Tile(b.Store(), a[0]); }

void RunPosterizeBits(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) { LowRes(b.Store(), a[0]); }

void RunInterlace(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // Without Corrections the interlace does nothing. Param2 and Param3 keep the arguments, which
  // DoAverageField takes in the opposite order.
  if (env.Corrections == nullptr) return;
  env.Corrections->Param2 = a[0];
  env.Corrections->Param3 = a[1];
  DoAverageField(b.Store(), env.Corrections->DuplicateBitmap.Store(), a[1], a[0]);
}

PixelStore MakeDelace(const PixelStore& source, const TOperationArgs&, const TOperationEnv&) {
  const int32_t w = source.Width, h = source.Height;
  // Example: 640x480 is enlarged plainly to 960x720, median-filtered, then smoothed back to
  // 640x480.
  const PixelStore larger = LibraryCopy(source, std::nullopt, HeldSide(int64_t{w} + w / 2), HeldSide(int64_t{h} + h / 2),
                                        kImgCopyPlain);
  return LibraryCopy(DiamondMedian5(larger), std::nullopt, w, h, kImgCopySmooth);
}

// ---- The commands ----

TResizeRequest ResizeRequestFor(const TPictureDocument& document, TResizeKind kind) {
  TResizeRequest r;
  r.Width = document.PictureWidth();
  r.Height = document.PictureHeight();
  r.Kind = kind == TResizeKind::Distill ? rkDistill : rkResize;
  r.Title = kind == TResizeKind::Interpolate ? kResizeTitle : kind == TResizeKind::Resample ? kResampleTitle
                                                                                            : kDistillTitle;
  r.BitDepth = document.PictureDepth();
  return r;
}

bool ResizeCommand(TPictureDocument& document, TResizeKind kind) {
  if (document.Bitmap().Empty() || !document.PictureShown()) return false;
  // Resample on a picture under 8 bits falls back to Interpolate, which then sets the dialog title
  // and the recorded keyword.
  if (kind == TResizeKind::Resample && document.PictureDepth() < 8) kind = TResizeKind::Interpolate;
  const TResizeResult answer = ShowResizeDialog(ResizeRequestFor(document, kind));
  if (answer.Cancelled()) return false;
  return ResizeToAnswer(document, kind, answer);
}

bool ResizeToAnswer(TPictureDocument& document, TResizeKind kind, const TResizeResult& answer) {
  // The call is looked up by the menu row name and carries width, height and sizing option.
  const TOperationCall call = MakeCall(RowName(kind), {answer.Width, answer.Height, answer.SizingOption});
  if (!call.ArgumentsAccepted(document.PictureWidth(), document.PictureHeight())) return false;
  if (!document.Apply(call, RowName(kind))) return false;
  // When the document is not busy, it records the keyword line with the size. It adds a second
  // "%%=" line only when the dialog gave a percentage of 0 or more.
  if (!document.Busy()) {
    const TOperationCall line{FindOperationByKeyword(LabKeyword(kind)), {answer.Width, answer.Height}};
    document.RecordLabCommand(line.LabLine());
    if (answer.Percent >= 0)
      document.RecordLabCommand(">" + std::string(LabKeyword(kind)) + "%%=" + std::to_string(answer.Percent));
  }
  return true;
}

// The range is 2..16 in steps of 2, with the last size held inside that range.
TScrollValueSetup MosaicSetup(int32_t lastSize) { return ScrollSteps(2, 16, std::clamp(lastSize, 2, 16), 2, true); }

bool MosaicCommand(TPictureDocument& document, int32_t& lastSize) {
  if (document.Bitmap().Empty() || !document.PictureShown()) return false;
  const int32_t n = ShowScrollValueDialog(kMosaicTitle, "2x2", "16x16", MosaicSetup(lastSize));
  // Cancel leaves lastSize as it was.
  if (n == kScrollValueCancelled) return false;
  lastSize = n;
  return document.Apply(TOperationCall{FindOperationByKeyword("MOSAIC"), {n}}, "Mosaic");
}

bool DelaceCommand(TPictureDocument& document) {
  return document.Apply(TOperationCall{FindOperationByKeyword("DELACE"), {}}, "DeLace");
}

bool AutoDownsample(TPictureDocument& document, TViewSize area) {
  if (document.Bitmap().Empty() || !document.PictureShown()) return false;
  const TPixelSize t = Fitted(document.PictureWidth(), document.PictureHeight(), area);
  const bool wasModified = document.Modified();
  bool done = false;
  {
    // The scope closes right after Apply, before the modified flag is restored.
    auto script = document.ScriptScope(false);
    done = document.Apply(MakeCall("Resample", {t.Width, t.Height, 0}), "Downsample");
  }
  // Fitting to the window is not an edit, but earlier unsaved edits stay unsaved.
  if (done) document.SetModified(wasModified);
  return done;
}

}  // namespace kelvra
