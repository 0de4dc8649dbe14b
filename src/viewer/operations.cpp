#include "viewer/operations.h"

#include <stdexcept>

#include "imaging/convert/color_depth.h"
#include "imaging/imglib/imglib.h"
#include "viewer/edit_frame.h"

namespace kelvra {
namespace {

TSelection CropRegion(const TOperationArgs& a) { return {a[0], a[1], a[0] + a[2], a[1] + a[3]}; }

PixelStore MakeCrop(const PixelStore& s, const TOperationArgs& a, const TOperationEnv&) {
  return CopyRegion(s, CropRegion(a));
}

PixelStore MakeTrim(const PixelStore& s, const TOperationArgs& a, const TOperationEnv&) {
  const TSelection kept = TrimmedRegion(s, CropRegion(a));
  return kept.Empty() ? s : CopyRegion(s, kept);
}

void RunFlipVertical(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { MirrorPixels(b.Store(), 1, 0); }
void RunFlipHorizontal(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { MirrorPixels(b.Store(), 0, 1); }

// The library turns counter-clockwise; the commands give clockwise angles.
PixelStore MakeRotate(const PixelStore& s, const TOperationArgs& a, const TOperationEnv& env) {
  return RotatePixels(s, 36000 - a[0] * 100, env.BackgroundColor);
}

PixelStore MakeRotateFine(const PixelStore& s, const TOperationArgs& a, const TOperationEnv& env) {
  return RotatePixels(s, 36000 - a[0], env.BackgroundColor);
}

void RunPasteInto(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  if (env.Other == nullptr || env.Other->Empty()) throw std::invalid_argument("Nothing to paste");
  DrawInto(b.Store(), env.Other->Store(), CropRegion(a));
}

// ---- Colour depth ----

template <TPixelFormat kFormat>
void RunPromote(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  // Promoting never lowers the depth (a script's "TRUECOLOR" on a true-colour picture
  // keeps it as it is); the palette and every pixel's colour are kept.
  if (PixelFormatBits(b.PixelFormat()) < PixelFormatBits(kFormat)) b.SetPixelFormat(kFormat);
}

void ThrowReductionFailure() {
  const std::string why = ImgGetStatusText();
  throw std::runtime_error(why.empty() ? "Color reduction failed." : why);
}

// A1 is the method dialog's step, 0 ("Standard") to 2 ("Optimal").
template <int kColors, bool kGrays>
void RunReduce(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  if (!ReduceBitmapColors(b, kColors, ReductionMethodCode(kColors, a[0], kGrays))) ThrowReductionFailure();
}

template <int kColors>
void RunPosterize(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  if (!PosterizeBitmap(b, kColors)) ThrowReductionFailure();
}

void RunGrayscale(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { ApplyGrayRule(b); }

constexpr TOperationDef kOperations[] = {
    {"Crop", "CROP_EX", TArgRule::CropRect, 4, 0, 0, "mnuCrop", false, nullptr, nullptr, MakeCrop},
    {"Trim", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuTrim1", false, nullptr, nullptr, MakeTrim},
    {"PasteInto", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuPasteMask1", true, nullptr, RunPasteInto, nullptr},
    {"FlipVertical", "FLIP_VERTICAL", TArgRule::None, 0, 0, 0, "mnuMirrorVert", false, "Flipping...", RunFlipVertical, nullptr},
    {"FlipHorizontal", "FLIP_HORIZONTAL", TArgRule::None, 0, 0, 0, "mnuMirrorHorz", false, "Flipping...", RunFlipHorizontal,
     nullptr},
    {"Rotate", "ROTATE", TArgRule::Needs, 1, 1, 359, "mnuRotateNormal", false, "Rotating...", nullptr, MakeRotate},
    {"RotateFine", "ROTATE_FINE", TArgRule::Needs, 1, 1, 35999, "mnuRotateFine", false, "Rotating...", nullptr, MakeRotateFine},
    // Colour depth.
    {"PromoteTo24", "TRUECOLOR", TArgRule::None, 0, 0, 0, "mnuPromote241", false, "Promoting...", RunPromote<pf24bit>, nullptr},
    {"PromoteTo8", nullptr, TArgRule::None, 0, 0, 0, "mnuPromote81", false, "Promoting...", RunPromote<pf8bit>, nullptr},
    {"PromoteTo4", nullptr, TArgRule::None, 0, 0, 0, "mnuPromote41", false, "Promoting...", RunPromote<pf4bit>, nullptr},
    {"Reduce256", nullptr, TArgRule::Needs, 1, 0, 2, "mnu8bpp1", false, "Converting...", RunReduce<256, false>, nullptr},
    {"ReduceGray256", nullptr, TArgRule::Needs, 1, 0, 2, "mnu8gray", false, "Converting...", RunReduce<256, true>, nullptr},
    {"Reduce16", nullptr, TArgRule::Needs, 1, 0, 2, "mnu4bpp1", false, "Converting...", RunReduce<16, false>, nullptr},
    {"ReduceBW", nullptr, TArgRule::Needs, 1, 0, 2, "mnu1bpp1", false, "Converting...", RunReduce<2, false>, nullptr},
    {"Posterize256", "QUANTIZE256", TArgRule::None, 0, 0, 0, "mnu8poster", false, "Converting...", RunPosterize<256>, nullptr},
    {"Posterize16", "QUANTIZE16", TArgRule::None, 0, 0, 0, "mnu4poster", false, "Converting...", RunPosterize<16>, nullptr},
    // Reached from scripts and from the saturation dialog's grey method.
    {"Grayscale", "GRAYSCALE", TArgRule::None, 0, 0, 0, "", true, nullptr, RunGrayscale, nullptr},
};

}  // namespace

std::span<const TOperationDef> OperationTable() { return kOperations; }

const TOperationDef* FindOperation(std::string_view name) {
  for (const TOperationDef& d : kOperations)
    if (name == d.Name) return &d;
  return nullptr;
}

const TOperationDef* FindOperationByKeyword(std::string_view keyword) {
  for (const TOperationDef& d : kOperations)
    if (d.LabKeyword != nullptr && keyword == d.LabKeyword) return &d;
  return nullptr;
}

TOperationCall MakeCall(std::string_view name, TOperationArgs args) {
  const TOperationDef* d = FindOperation(name);
  if (d == nullptr) throw std::invalid_argument("Unknown operation " + std::string(name));
  return {d, args};
}

std::string TOperationCall::LabLine() const {
  if (Def == nullptr || Def->LabKeyword == nullptr) return {};
  std::string line = Def->LabKeyword;
  for (int i = 0; i < Def->ArgCount; ++i) line += (i == 0 ? "=" : ",") + std::to_string(Args[i]);
  return line;
}

bool TOperationCall::ArgumentsAccepted(int32_t width, int32_t height) const {
  if (Def == nullptr) return false;
  switch (Def->Rule) {
    case TArgRule::None: return true;
    case TArgRule::Needs:
      for (int i = 0; i < Def->ArgCount; ++i)
        if (Args[i] < Def->Min || Args[i] > Def->Max) return false;
      return true;
    case TArgRule::CropRect: {
      const int64_t right = int64_t{Args[0]} + Args[2], bottom = int64_t{Args[1]} + Args[3];
      return Args[0] >= 0 && Args[1] >= 0 && Args[2] >= 1 && Args[3] >= 1 && right <= width && bottom <= height;
    }
  }
  return false;
}

}  // namespace kelvra
