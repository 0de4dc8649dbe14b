#include "viewer/operations.h"

#include <stdexcept>

#include "imaging/imglib/imglib.h"
#include "viewer/correction_operations.h"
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

constexpr TOperationDef kOperations[] = {
    {"Crop", "CROP_EX", TArgRule::CropRect, 4, 0, 0, "mnuCrop", false, nullptr, nullptr, MakeCrop},
    {"Trim", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuTrim1", false, nullptr, nullptr, MakeTrim},
    {"PasteInto", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuPasteMask1", true, nullptr, RunPasteInto, nullptr},
    {"FlipVertical", "FLIP_VERTICAL", TArgRule::None, 0, 0, 0, "mnuMirrorVert", false, "Flipping...", RunFlipVertical, nullptr},
    {"FlipHorizontal", "FLIP_HORIZONTAL", TArgRule::None, 0, 0, 0, "mnuMirrorHorz", false, "Flipping...", RunFlipHorizontal,
     nullptr},
    {"Rotate", "ROTATE", TArgRule::Needs, 1, 1, 359, "mnuRotateNormal", false, "Rotating...", nullptr, MakeRotate},
    {"RotateFine", "ROTATE_FINE", TArgRule::Needs, 1, 1, 35999, "mnuRotateFine", false, "Rotating...", nullptr, MakeRotateFine},
    // The automatic corrections and the map commands (correction_operations.cpp).
    {"AutoReference", "AUTO_REFERENCE", TArgRule::None, 0, 0, 0, "mnuAutoReference", true, "Enhancing ...", RunAutoReference, nullptr},
    {"AutoContrast", "AUTO_CONTRAST", TArgRule::None, 0, 0, 0, "mnuAutoContrast", true, "Enhancing ...", RunAutoContrast, nullptr},
    {"AutoLighting", "AUTO_LIGHTING", TArgRule::None, 0, 0, 0, "mnuAutoLighting", true, "Enhancing ...", RunAutoLighting, nullptr},
    {"AutoSaturate", "AUTO_SATURATE", TArgRule::None, 0, 0, 0, "mnuAutoSaturate", true, "Enhancing ...", RunAutoSaturate, nullptr},
    {"AutoBalance", "AUTO_BALANCE", TArgRule::None, 0, 0, 0, "mnuAutoBalance", true, "Balancing...", RunAutoBalance, nullptr},
    {"AutoGamma", "AUTO_GAMMA", TArgRule::None, 0, 0, 0, "mnuAutoGamma", true, "Enhancing ...", RunAutoGamma, nullptr},
    {"AutoFlash", "AUTO_FLASH", TArgRule::None, 0, 0, 0, "mnuAutoFlash", true, "Enhancing ...", RunAutoFlash, nullptr},
    {"AutoWhite", "AUTO_WHITE", TArgRule::None, 0, 0, 0, "mnuAutoWhite", true, "Balancing...", RunAutoWhite, nullptr},
    {"BoostSaturation", nullptr, TArgRule::None, 0, 0, 0, "btnBoostSaturation", true, "Enhancing ...", RunBoostSaturation, nullptr},
    {"UseConformData", "USE_CONFORM_DATA", TArgRule::None, 0, 0, 0, "mnuConformUse", true, nullptr, RunUseConformData, nullptr},
    {"ConformSaturation", "USE_CONFORM_SAT_DATA", TArgRule::None, 0, 0, 0, "mnuConformSat", true, nullptr, RunConformSaturation,
     nullptr},
    {"ZeroMap", "ZEROMAP", TArgRule::None, 0, 0, 0, "mnuInitialize1", true, nullptr, RunZeroMap, nullptr},
    {"Center", "CENTER", TArgRule::None, 0, 0, 0, "mnuCenter1", true, nullptr, RunCenter, nullptr},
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
