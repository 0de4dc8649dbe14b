/*
 * Builds the constant table of operation rows that the window and the Lab host look up, and checks
 * the arguments of a call against its row. A row carries its name, Lab keyword, argument rule and
 * range, menu item, 24-bit need and busy text. It also holds either a Run function that changes
 * the bitmap in place or a Make function that returns a new pixel store, and optionally a size
 * condition in Applies. Builder functions fill each family's rows the same way. A call is checked
 * in two steps: the rule first, then Applies on the adjusted arguments.
 */
#include "viewer/operations.h"

#include <cstdint>
#include <initializer_list>
#include <stdexcept>

#include "imaging/convert/color_depth.h"
#include "platform/numeric.h"

#include "imaging/imglib/imglib.h"
#include "viewer/colour_operations.h"
#include "viewer/correction_operations.h"
#include "viewer/edit_frame.h"
#include "viewer/resize_commands.h"
#include "viewer/filter_operations.h"

namespace kelvra {
namespace {

// A1..A4 give left, top, width and height. Example: 10,20,100,50 gives left 10, top 20, right 110
// and bottom 70.
TSelection CropRegion(const TOperationArgs& a) { return {a[0], a[1], a[0] + a[2], a[1] + a[3]}; }

// A Make function returns the copied region as the new picture and leaves s as it is.
PixelStore MakeCrop(const PixelStore& s, const TOperationArgs& a, const TOperationEnv&) {
  return CopyRegion(s, CropRegion(a));
}

// A1 left + 65536 * top, A2 right + 65536 * bottom.
TSelection CornersRegion(const TOperationArgs& a) { return {a[0] & 0xFFFF, a[0] >> 16, a[1] & 0xFFFF, a[1] >> 16}; }

// Example: A1 = 458757, which is 5 + 65536 * 7, gives left 5 and top 7.
PixelStore MakeCropCorners(const PixelStore& s, const TOperationArgs& a, const TOperationEnv&) {
  return CopyRegion(s, CornersRegion(a));
}

PixelStore MakeTrim(const PixelStore& s, const TOperationArgs& a, const TOperationEnv&) {
  // TrimmedRegion narrows the crop rectangle; an empty result keeps the picture as it is instead
  // of producing an empty one.
  const TSelection kept = TrimmedRegion(s, CropRegion(a));
  return kept.Empty() ? s : CopyRegion(s, kept);
}

// The two flips differ only in which mirror flag is set.
void RunFlipVertical(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { MirrorPixels(b.Store(), 1, 0); }
void RunFlipHorizontal(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { MirrorPixels(b.Store(), 0, 1); }

// The library turns counter-clockwise; the commands give clockwise angles.
PixelStore MakeRotate(const PixelStore& s, const TOperationArgs& a, const TOperationEnv& env) {
  // Angles go in hundredths of a degree: ROTATE=90 passes 36000 - 9000 = 27000. The row's range of
  // 1..359 keeps the value between 100 and 35900.
  return RotatePixels(s, 36000 - a[0] * 100, env.BackgroundColor);
}

PixelStore MakeRotateFine(const PixelStore& s, const TOperationArgs& a, const TOperationEnv& env) {
  // ROTATE_FINE's A1 is already in hundredths, so 1..35999 passes 35999..1.
  return RotatePixels(s, 36000 - a[0], env.BackgroundColor);
}

// The picture of a comparison pane replaces the whole picture.
PixelStore MakeFromPane(const PixelStore&, const TOperationArgs&, const TOperationEnv& env) {
  // An absent or empty comparison picture throws instead of producing an empty picture.
  if (env.Other == nullptr || env.Other->Empty()) throw std::invalid_argument("Nothing to send");
  return env.Other->Store();
}

void RunPasteInto(TBitmap& b, const TOperationArgs& a, const TOperationEnv& env) {
  // The other pane's picture is drawn into the A1..A4 rectangle, which uses the same layout as
  // CROP_EX.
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
  // The library's own status text becomes the message when there is one; otherwise the fixed text
  // is used.
  const std::string why = ImgGetStatusText();
  throw std::runtime_error(why.empty() ? "Color reduction failed." : why);
}

// A1 is the method dialog's step, 0 ("Standard") to 2 ("Optimal").
template <int kColors, bool kGrays>
void RunReduce(TBitmap& b, const TOperationArgs& a, const TOperationEnv&) {
  // The method code combines the colour count, the dialog step and whether the result is gray.
  if (!ReduceBitmapColors(b, kColors, ReductionMethodCode(kColors, a[0], kGrays))) ThrowReductionFailure();
}

template <int kColors>
void RunPosterize(TBitmap& b, const TOperationArgs&, const TOperationEnv&) {
  // Posterizing takes no method step; only the colour count differs between its rows.
  if (!PosterizeBitmap(b, kColors)) ThrowReductionFailure();
}

// Applies the gray rule to the bitmap in place; the GRAYSCALE row asks for 24 bits first.
void RunGrayscale(TBitmap& b, const TOperationArgs&, const TOperationEnv&) { ApplyGrayRule(b); }

// Row builders for the Lab's rows. Pending: a keyword whose operation is not there yet,
// with the argument rule it will have.
constexpr TOperationDef Pending(const char* keyword, TArgRule rule = TArgRule::None, int count = 0, int32_t min = 0,
                                int32_t max = 0) {
  // A pending row has neither Run nor Make, no menu item and no busy text. Its keyword is also its
  // name, so FindOperation reaches it by the keyword as well.
  return {keyword, keyword, rule, count, min, max, "", false, nullptr, nullptr, nullptr};
}
constexpr TOperationDef Pending(const char* keyword, std::initializer_list<TArgSpec> each) {
  // Positions follow the list, and ArgCount is its length. Unlisted positions keep TArgSpec{},
  // which is what Free() returns, so RuleArguments passes them unchanged. Example: {Clamp(1,500),
  // Clamp(0,99)} gives an ArgCount of 2.
  TOperationDef d = Pending(keyword, TArgRule::Each, static_cast<int>(each.size()));
  int i = 0;
  for (const TArgSpec& a : each) d.Each[i++] = a;
  return d;
}
constexpr TOperationDef Control(const char* keyword, TLabControl control) {
  // A control row has no Run or Make; only its Control value sets it apart.
  TOperationDef d = Pending(keyword);
  d.Control = control;
  return d;
}
// A neighbourhood filter's row: the keyword's rule, 24 bits, its menu item and busy text.
constexpr TOperationDef FilterRow(TOperationDef d, const char* name, const char* item, const char* busy,
                                  void (*run)(TBitmap&, const TOperationArgs&, const TOperationEnv&)) {
  // The keyword and argument rule come from d. Everything that makes the row run is set here, with
  // Needs24 always true.
  d.Name = name;
  d.MenuItem = item;
  d.Needs24 = true;
  d.BusyText = busy;
  d.Run = run;
  return d;
}
// The free check does no test and makes no change.
constexpr TArgSpec Free() { return {}; }
// Needs rejects a value outside min..max, Clamp pulls it in, and NonZeroClamp rejects 0 and
// otherwise clamps. Example with 1..255: 300 fails Needs but becomes 255 under Clamp.
constexpr TArgSpec Needs(int32_t min, int32_t max) { return {TArgCheck::Needs, min, max}; }
constexpr TArgSpec Clamp(int32_t min, int32_t max) { return {TArgCheck::Clamp, min, max}; }
constexpr TArgSpec NonZeroClamp(int32_t min, int32_t max) { return {TArgCheck::NonZeroClamp, min, max}; }
// Rows of the resize family: the live function and the size condition on a waiting row.
template <TResizeKind kKind, TResizeForm kForm>
constexpr TOperationDef LabResize(const char* keyword, std::initializer_list<TArgSpec> each) {
  // Only distilling needs 24 bits. Make and Applies are instances for this kind and form, so each
  // of DISTILL%, RESIZE%% and the others gets its own pair.
  TOperationDef d = Pending(keyword, each);
  d.Name = keyword;
  d.Needs24 = kKind == TResizeKind::Distill;
  d.Make = MakeLabResize<kKind, kForm>;
  d.Applies = LabResizeApplies<kKind, kForm>;
  return d;
}
template <TResizeKind kKind>
constexpr TOperationDef WindowResize(const char* name, const char* menuItem, const char* busy, bool needs24) {
  // Window resizes have no keyword, so LabLine returns nothing for them. Width and height must lie
  // in 16..16384, and A3 is not checked.
  TOperationDef d = Pending(nullptr, {Needs(16, 16384), Needs(16, 16384), Free()});
  d.Name = name;
  d.MenuItem = menuItem;
  d.BusyText = busy;
  d.Needs24 = needs24;
  d.Make = MakeWindowResize<kKind>;
  d.Applies = WindowResizeApplies;
  return d;
}
// Keeps the keyword and argument rule of d and adds the name, the depth need and the Run function.
constexpr TOperationDef Live(TOperationDef d, const char* name, bool needs24,
                             void (*run)(TBitmap&, const TOperationArgs&, const TOperationEnv&)) {
  d.Name = name;
  d.Needs24 = needs24;
  d.Run = run;
  return d;
}

// The Lab keywords in dispatch order, then the operations no script names.
constexpr TOperationDef kOperations[] = {
    Pending("TEXTMARK_TOPLEFT"),
    Pending("TEXTMARK_TOPRIGHT"),
    Pending("TEXTMARK_BOTTOMLEFT"),
    Pending("TEXTMARK_BOTTOMRIGHT"),
    {"Delace", "DELACE", TArgRule::None, 0, 0, 0, "mnuDelace", true, "Delacing...", nullptr, MakeDelace},
    Control("BENCHMARK_START", TLabControl::BenchmarkStart),
    Control("BENCHMARK_END", TLabControl::BenchmarkEnd),
    {"ZeroMap", "ZEROMAP", TArgRule::None, 0, 0, 0, "mnuInitialize1", true, nullptr, RunZeroMap, nullptr},
    {"Center", "CENTER", TArgRule::None, 0, 0, 0, "mnuCenter1", true, nullptr, RunCenter, nullptr},
    Pending("EQUALIZE"),
    {"WhiteBalance", "WHITEBALANCE", TArgRule::None, 3, 0, 0, "", true, "Balancing ...", RunWhiteBalance, nullptr},
    {"Negative", "NEGATIVE", TArgRule::None, 0, 0, 0, "mnuNegative", true, nullptr, RunNegative, nullptr},
    Pending("MAP_RGB", TArgRule::None, 3),
    Pending("MAP_RGB_EX", TArgRule::None, 3),
    Pending("MAP_RGB_HIGH", {Free(), Free(), Clamp(1, 999)}),
    Pending("MAP_RGB_LOW", {Free(), Free(), Clamp(1, 999)}),
    Pending("BRIGHTNESS_HIGH", {Clamp(-255, 255), Clamp(-255, 255), NonZeroClamp(INT32_MIN, INT32_MAX)}),
    Pending("BRIGHTNESS_LOW", {Clamp(-255, 255), Clamp(-255, 255), NonZeroClamp(INT32_MIN, INT32_MAX)}),
    Pending("CONTRAST_HIGH", {Clamp(-255, 255), Clamp(-255, 255), NonZeroClamp(INT32_MIN, INT32_MAX)}),
    Pending("CONTRAST_LOW", {Clamp(-255, 255), Clamp(-255, 255), NonZeroClamp(INT32_MIN, INT32_MAX)}),
    {"MapRed", "MAP_RED", TArgRule::None, 2, 0, 0, "", true, "Balancing ...", RunMapChannel<nmRed>, nullptr},
    {"MapGreen", "MAP_GRN", TArgRule::None, 2, 0, 0, "", true, "Balancing ...", RunMapChannel<nmGreen>, nullptr},
    {"MapBlue", "MAP_BLU", TArgRule::None, 2, 0, 0, "", true, "Balancing ...", RunMapChannel<nmBlue>, nullptr},
    Pending("CONFORM_RED", TArgRule::Needs, 2, 1, 254),
    Pending("CONFORM_GRN", TArgRule::Needs, 2, 1, 254),
    Pending("CONFORM_BLU", TArgRule::Needs, 2, 1, 254),
    {"ConformGammaRGB", "CONFORM_GAMMA_RGB", TArgRule::None, 3, 0, 0, "", true, "Enhancing ...", RunConformGammaRGB, nullptr},
    {"ConformGamma", "CONFORM_GAMMA", TArgRule::Needs, 1, 1, 254, "", true, "Enhancing ...", RunConformGamma, nullptr},
    Pending("CONFORM_LIT", TArgRule::Needs, 2, 1, 254),
    Pending("CONFORM_SAT", TArgRule::Needs, 2, 1, 254),
    {"Normalize", "NORMALIZE", TArgRule::None, 0, 0, 0, "", true, "Enhancing ...", RunNormalize, nullptr},
    {"UseConformData", "USE_CONFORM_DATA", TArgRule::None, 0, 0, 0, "mnuConformUse", true, nullptr, RunUseConformData, nullptr},
    {"ConformSaturation", "USE_CONFORM_SAT_DATA", TArgRule::None, 0, 0, 0, "mnuConformSat", true, nullptr, RunConformSaturation, nullptr},
    Pending("GET_CONFORM_DATA"),
    Pending("GET_CONFORM_DATA_EX"),
    {"MapEqual", "MAP_EQ", TArgRule::None, 3, 0, 0, "", true, "Balancing ...", RunMapEqual, nullptr},
    {"MapEqualEx", "MAP_EQ_EX", TArgRule::None, 3, 0, 0, "", true, "Balancing ...", RunMapEqual, nullptr},
    Pending("MAP_LIT_EX", {Free(), Free(), Clamp(0, 99)}),
    Pending("MAP_LIT", {Free(), Free(), Clamp(0, 99)}),
    {"AutoSaturate", "AUTO_SATURATE", TArgRule::None, 0, 0, 0, "mnuAutoSaturate", true, "Enhancing ...", RunAutoSaturate, nullptr},
    {"AutoReference", "AUTO_REFERENCE", TArgRule::None, 0, 0, 0, "mnuAutoReference", true, "Enhancing ...", RunAutoReference, nullptr},
    {"Reference", "REFERENCE", TArgRule::None, 1, 0, 0, "", true, "Enhancing ...", RunReference, nullptr},
    {"AutoLighting", "AUTO_LIGHTING", TArgRule::None, 0, 0, 0, "mnuAutoLighting", true, "Enhancing ...", RunAutoLighting, nullptr},
    {"AutoContrast", "AUTO_CONTRAST", TArgRule::None, 0, 0, 0, "mnuAutoContrast", true, "Enhancing ...", RunAutoContrast, nullptr},
    {"AutoFlash", "AUTO_FLASH", TArgRule::None, 0, 0, 0, "mnuAutoFlash", true, "Enhancing ...", RunAutoFlash, nullptr},
    {"AutoGamma", "AUTO_GAMMA", TArgRule::None, 0, 0, 0, "mnuAutoGamma", true, "Enhancing ...", RunAutoGamma, nullptr},
    {"AutoBalance", "AUTO_BALANCE", TArgRule::None, 0, 0, 0, "mnuAutoBalance", true, "Balancing...", RunAutoBalance, nullptr},
    {"AutoWhite", "AUTO_WHITE", TArgRule::None, 0, 0, 0, "mnuAutoWhite", true, "Balancing...", RunAutoWhite, nullptr},
    {"MapSaturation", "MAP_SAT", TArgRule::None, 2, 0, 0, "", true, "Adjusting saturation ...", RunMapChannel<nmSat>, nullptr},
    {"LimitRed", "LIMIT_RED", TArgRule::None, 3, 0, 0, "", true, "Limiting ...", RunHardLimit<401>, nullptr},
    {"LimitGreen", "LIMIT_GRN", TArgRule::None, 3, 0, 0, "", true, "Limiting ...", RunHardLimit<402>, nullptr},
    {"LimitBlue", "LIMIT_BLU", TArgRule::None, 3, 0, 0, "", true, "Limiting ...", RunHardLimit<403>, nullptr},
    {"LimitAll", "LIMIT_ALL", TArgRule::None, 3, 0, 0, "", true, "Limiting ...", RunHardLimit<400>, nullptr},
    Control("RELOAD", TLabControl::Reload),
    Control("NOMODIFYFLAG", TLabControl::NoModifyFlag),
    Control("NEXT", TLabControl::Next),
    Control("PREVIOUS", TLabControl::Previous),
    Control("PROMPT", TLabControl::Prompt),
    Control("TRACE", TLabControl::Trace),
    Control("PROMPTSTRING", TLabControl::PromptString),
    Control("LOADFILE", TLabControl::LoadFile),
    Control("PROMPT_NOT_FILESTRING", TLabControl::PromptNotFileString),
    Control("PROMPT_HAS_FILESTRING", TLabControl::PromptHasFileString),
    Control("DELETE", TLabControl::Delete),
    Control("LOOP", TLabControl::Loop),
    {"CropCorners", "CROP", TArgRule::CropCorners, 2, 0, 0, "", false, nullptr, nullptr, MakeCropCorners},
    {"Crop", "CROP_EX", TArgRule::CropRect, 4, 0, 0, "mnuCrop", false, nullptr, nullptr, MakeCrop},
    Control("SAVE", TLabControl::Save),
    {"Artifact", "ARTIFACT", TArgRule::None, 1, 0, 0, "mnuArtifacts", true, "Adding artifacts ...", RunArtifact, nullptr},
    Pending("DUPLICATE"),
    Pending("SWAP"),
    Pending("COPYTOBACKUP"),
    Pending("COPYFROMBACKUP"),
    Control("CLEARBUFFERS", TLabControl::ClearBuffers),
    Pending("AVERAGE", TArgRule::Clamp, 1, 1, 255),
    Pending("MULTIPLY"),
    Pending("MINIMUM"),
    Pending("MAXIMUM"),
    Pending("DIFFERENCE"),
    Pending("SUBTRACT"),
    {"Mosaic", "MOSAIC", TArgRule::Needs, 1, 2, 16, "mnuMosaic1", true, "Tiling ...", RunMosaic, nullptr},
    FilterRow(Pending("DESCREEN_LIGHT"), "DescreenLight", "mnuDeScreen", "Descreening ...", RunDescreenLight),
    FilterRow(Pending("DESCREEN_MEDIUM"), "DescreenMedium", "mnuDeScreen", "Descreening ...", RunDescreenMedium),
    FilterRow(Pending("DESCREEN_STRONG"), "DescreenStrong", "mnuDeScreen", "Descreening ...", RunDescreenStrong),
    FilterRow(Pending("DESCREEN_HIGH"), "DescreenHigh", "mnuDeScreen", "Descreening ...", RunDescreenHigh),
    FilterRow(Pending("DEFOCUS", TArgRule::Clamp, 1, 1, 255), "Defocus", "mnuNoiseRemoval", "Smoothing ...", RunDefocus),
    FilterRow(Pending("GAUSSIAN", TArgRule::Clamp, 1, 1, 255), "Gaussian", "mnuNoiseRemoval", "Smoothing ...", RunGaussian),
    FilterRow(Pending("OUTLIER", TArgRule::Clamp, 1, 1, 255), "Outlier", "mnuNoiseRemoval", "Smoothing ...", RunOutlier),
    FilterRow(Pending("SOFTEN", TArgRule::Clamp, 1, 1, 10), "Soften", "mnuNoiseRemoval", "Smoothing ...", RunSoften),
    FilterRow(Pending("DESPECKLE", TArgRule::Clamp, 1, 1, 9), "Despeckle", "mnuNoiseRemoval", "Smoothing ...", RunDespeckle),
    FilterRow(Pending("UNSPOT", TArgRule::Needs, 1, -127, 127), "UnSpot", "mnuNoiseRemoval", "Smoothing ...", RunUnSpot),
    FilterRow(Pending("MEANREMOVAL", TArgRule::Clamp, 1, 1, 5), "MeanRemoval", "mnuSharpen", "Applying filter ...",
              RunMeanRemoval),
    FilterRow(Pending("HIGHPASS", TArgRule::Clamp, 1, 1, 3), "HighPass", "mnuSharpen", "Applying filter ...",
              RunHighPassMedium),
    FilterRow(Pending("HIGHPASSMEDIUM", TArgRule::Clamp, 1, 1, 3), "HighPassMedium", "mnuSharpen", "Applying filter ...",
              RunHighPassMedium),
    FilterRow(Pending("HIGHPASSLIGHT"), "HighPassLight", "mnuSharpen", "Applying filter ...", RunHighPassLight),
    Pending("BORDER", {Free(), Needs(1, 239), Needs(1, 239)}),
    Pending("BORDER_LETTERBOX", {Free(), Needs(1, 239), Needs(1, 239)}),
    Live(Pending("INTERLACE", {Needs(1, 255), Needs(0, 1)}), "Interlace", true, RunInterlace),
    Pending("MASK_HLS", TArgRule::None, 3),
    Pending("MASK_HLSINV", TArgRule::None, 3),
    Pending("REPLACE_RGB", TArgRule::None, 3),
    Pending("REPLACE_RGBINV", TArgRule::None, 3),
    Pending("REPLACE_HLSINV", TArgRule::None, 3),
    Pending("REPLACE_HLS", TArgRule::None, 3),
    FilterRow(Pending("AIRBRUSH", TArgRule::None, 3), "Airbrush", "mnuNoiseRemoval", "Smoothing ...", RunAirbrush),
    Pending("MASK_GRAYSCALE"),
    Pending("MASK_CONTRAST", {Clamp(1, 500), Clamp(0, 99)}),
    Pending("MASK_MIDTONES", {Clamp(1, 500), Clamp(0, 99)}),
    Pending("MASK_SHADOWS", {Clamp(1, 500), Clamp(0, 99)}),
    Pending("MASK_HIGHLIGHTS", {Clamp(1, 500), Clamp(0, 99)}),
    FilterRow(Pending("GAMMA", TArgRule::Needs, 3, 1, 500), "Gamma", "", "Tinting ...", RunTint<100>),
    Pending("BACK_FILL", {Clamp(1, 255), Clamp(1, 500), NonZeroClamp(1, 999)}),
    Pending("FLASH_FILL", {Clamp(1, 500), Clamp(100, 500), NonZeroClamp(1, 999)}),
    Pending("GAMMA_SUPPRESS_EX", {Clamp(0, 255), Clamp(1, 999)}),
    Pending("SUPPRESS_EX", {Clamp(0, 255), Clamp(0, 255), Clamp(1, 999)}),
    FilterRow(Pending("GAMMA_FILL", TArgRule::Needs, 3, 1, 500), "GammaFill", "", "Tinting ...", RunTint<104>),
    Pending("ATTENUATE_EX", TArgRule::Clamp, 1, 1, 999),
    Pending("UNWASH_EX", TArgRule::Clamp, 1, 1, 999),
    Pending("BOOST", {Clamp(1, 999), Free()}),
    Pending("UNEQUALIZE", {Clamp(1, 999), Free()}),
    FilterRow(Pending("UNCOOK_EX", TArgRule::Clamp, 1, 1, 500), "UnCookMasked", "", nullptr, RunUnCookMasked),
    Pending("OPTIMIZE", TArgRule::Clamp, 1, 0, 999),
    Pending("OPTIMIZE_EX", TArgRule::Clamp, 1, 0, 999),
    FilterRow(Pending("GAMMA_SUPRESS", TArgRule::Clamp, 3, 0, 255), "GammaSupress", "", "Tinting ...", RunTint<102>),
    FilterRow(Pending("GAMMA_SUPPRESS", TArgRule::Clamp, 3, 0, 255), "GammaSuppress", "", "Tinting ...", RunTint<102>),
    FilterRow(Pending("BRIGHTNESS", TArgRule::Needs, 3, -255, 255), "Brightness", "", "Tinting ...", RunTint<110>),
    FilterRow(Pending("SHIFT", TArgRule::Needs, 3, -255, 255), "Shift", "", "Tinting ...", RunTint<113>),
    {"Zero", "ZERO", TArgRule::None, 0, 0, 0, "", true, nullptr, RunZeroShift, nullptr},
    {"ZeroShift", "ZEROSHIFT", TArgRule::None, 0, 0, 0, "", true, nullptr, RunZeroShift, nullptr},
    FilterRow(Pending("CONTRAST", TArgRule::Needs, 3, -255, 255), "Contrast", "", "Tinting ...", RunTint<120>),
    Pending("CONTRAST_CURVE", TArgRule::Clamp, 3, -255, 255),
    {"UnCook", "UNCOOK", TArgRule::None, 0, 0, 0, "", true, nullptr, RunUnCook, nullptr},
    Pending("UNWASH"),
    Pending("ATTENUATE"),
    Pending("SUPRESS", TArgRule::Clamp, 2, 0, 255),
    Pending("SUPPRESS", TArgRule::Clamp, 2, 0, 255),
    Pending("ENHANCE", TArgRule::Needs, 2, 0, 255),
    Pending("LEVELS", TArgRule::Needs, 2, 0, 255),
    Pending("LIGHTING", TArgRule::Needs, 2, 0, 255),
    {"SaturationStretch", "SATURATION", TArgRule::Each, 2, 0, 0, "", true, "Adjusting saturation ...", RunSaturationStretch, nullptr, TLabControl::None, {Needs(1, 255), Needs(0, 254)}},
    {"GammaSaturation", "GAMMA_SATURATION", TArgRule::Needs, 1, 0, 500, "", true, "Adjusting saturation ...", RunGammaSaturation, nullptr},
    FilterRow(Pending("UNSHARPMASK", {Needs(0, 255), Needs(0, 255), Free()}), "UnsharpMask", "mnuSharpen",
              "Applying filter ...", RunUnsharpMask),
    FilterRow(Pending("CLEAN", TArgRule::Needs, 2, 0, 255), "Clean", "mnuNoiseRemoval", "Smoothing ...", RunClean),
    Pending("MASK_EDGES", TArgRule::Needs, 2, 0, 255),
    {"Defog", "DEFOG", TArgRule::Needs, 2, 0, 255, "", true, nullptr, RunDefog, nullptr},
    {"NaturalizeRGB", "NATURALIZE_RGB", TArgRule::Needs, 2, 0, 255, "", true, nullptr, RunNaturalizeRGB, nullptr},
    {"NaturalizeCCD", "NATURALIZE_CCD", TArgRule::Needs, 2, 0, 255, "", true, nullptr, RunNaturalizeCCD, nullptr},
    Pending("SHADOWS", TArgRule::Needs, 3, 0, 255),
    Pending("HIGHLIGHTS", TArgRule::Needs, 3, 0, 255),
    {"TuneHLS", "HLS", TArgRule::Needs, 3, -999, 999, "", true, nullptr, RunTuneHLS, nullptr},
    {"RGBMax", "RGBMAX", TArgRule::None, 0, 0, 0, "", true, nullptr, RunRGBMax, nullptr},
    {"RGBMin", "RGBMIN", TArgRule::None, 0, 0, 0, "", true, nullptr, RunRGBMin, nullptr},
    {"Grayscale", "GRAYSCALE", TArgRule::None, 0, 0, 0, "", true, nullptr, RunGrayscale, nullptr},
    {"PromoteTo24", "TRUECOLOR", TArgRule::None, 0, 0, 0, "mnuPromote241", false, "Promoting...", RunPromote<pf24bit>, nullptr},
    Control("REFRESH", TLabControl::Refresh),
    {"PosterizeBits", "POSTERIZE", TArgRule::Needs, 1, 2, 7, "", true, nullptr, RunPosterizeBits, nullptr},
    {"Posterize16", "QUANTIZE16", TArgRule::None, 0, 0, 0, "mnu4poster", false, "Converting...", RunPosterize<16>, nullptr},
    {"Posterize256", "QUANTIZE256", TArgRule::None, 0, 0, 0, "mnu8poster", false, "Converting...", RunPosterize<256>, nullptr},
    Pending("PARAMETRIC_EQ_ALL", {Needs(0, 255), Needs(7, 127), Needs(-127, 127)}),
    Pending("PARAMETRIC_EQ_RED", {Needs(0, 255), Needs(7, 127), Needs(-127, 127)}),
    Pending("PARAMETRIC_EQ_GRN", {Needs(0, 255), Needs(7, 127), Needs(-127, 127)}),
    Pending("PARAMETRIC_EQ_BLU", {Needs(0, 255), Needs(7, 127), Needs(-127, 127)}),
    LabResize<TResizeKind::Distill, TResizeForm::Percent>("DISTILL%", {Needs(1, 799), Free()}),
    LabResize<TResizeKind::Interpolate, TResizeForm::Percent>("RESIZE%", {Needs(1, 799), Free()}),
    LabResize<TResizeKind::Resample, TResizeForm::Percent>("RESAMPLE%", {Needs(1, 799), Free()}),
    LabResize<TResizeKind::Distill, TResizeForm::Hundredths>("DISTILL%%", {Needs(1, 79999), Free()}),
    LabResize<TResizeKind::Interpolate, TResizeForm::Hundredths>("RESIZE%%", {Needs(1, 79999), Free()}),
    LabResize<TResizeKind::Resample, TResizeForm::Hundredths>("RESAMPLE%%", {Needs(1, 79999), Free()}),
    LabResize<TResizeKind::Distill, TResizeForm::Size>("DISTILL", {Needs(1, 16384), Needs(1, 16384)}),
    LabResize<TResizeKind::Interpolate, TResizeForm::Size>("RESIZE", {Needs(1, 16384), Needs(1, 16384)}),
    LabResize<TResizeKind::Resample, TResizeForm::Size>("RESAMPLE", {Needs(1, 16384), Needs(1, 16384)}),
    FilterRow(Pending("DEPIXELATE", TArgRule::None, 1), "Depixelate", "mnuDePixelate", nullptr, RunDepixelate),
    {"Downsample", "DOWNSAMPLE", TArgRule::Needs, 2, 1, 16384, "", true, "Resampling...", nullptr, MakeDownsample,
     TLabControl::None, {}, DownsampleApplies},
    {"FlipVertical", "FLIP_VERTICAL", TArgRule::None, 0, 0, 0, "mnuMirrorVert", false, "Flipping...", RunFlipVertical, nullptr},
    {"FlipHorizontal", "FLIP_HORIZONTAL", TArgRule::None, 0, 0, 0, "mnuMirrorHorz", false, "Flipping...", RunFlipHorizontal,
     nullptr},
    {"Rotate", "ROTATE", TArgRule::Needs, 1, 1, 359, "mnuRotateNormal", false, "Rotating...", nullptr, MakeRotate},
    {"RotateFine", "ROTATE_FINE", TArgRule::Needs, 1, 1, 35999, "mnuRotateFine", false, "Rotating...", nullptr, MakeRotateFine},
    // Not Lab commands: the window's own edits.
    {"Trim", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuTrim1", false, nullptr, nullptr, MakeTrim},
    {"PasteInto", nullptr, TArgRule::CropRect, 4, 0, 0, "mnuPasteMask1", true, nullptr, RunPasteInto, nullptr},
    // Reached through the comparison window, which "&Activate" opens.
    {"FromComparePane", nullptr, TArgRule::None, 0, 0, 0, "mnuCompareActivate", false, nullptr, nullptr, MakeFromPane},
    // Colour depth without a Lab keyword: the menu items.
    {"PromoteTo8", nullptr, TArgRule::None, 0, 0, 0, "mnuPromote81", false, "Promoting...", RunPromote<pf8bit>, nullptr},
    {"PromoteTo4", nullptr, TArgRule::None, 0, 0, 0, "mnuPromote41", false, "Promoting...", RunPromote<pf4bit>, nullptr},
    {"Reduce256", nullptr, TArgRule::Needs, 1, 0, 2, "mnu8bpp1", false, "Converting...", RunReduce<256, false>, nullptr},
    {"ReduceGray256", nullptr, TArgRule::Needs, 1, 0, 2, "mnu8gray", false, "Converting...", RunReduce<256, true>, nullptr},
    {"Reduce16", nullptr, TArgRule::Needs, 1, 0, 2, "mnu4bpp1", false, "Converting...", RunReduce<16, false>, nullptr},
    {"ReduceBW", nullptr, TArgRule::Needs, 1, 0, 2, "mnu1bpp1", false, "Converting...", RunReduce<2, false>, nullptr},
    // The Resize submenu's sizes: A1 width, A2 height, A3 the dialog's sizing option.
    WindowResize<TResizeKind::Interpolate>("Interpolate", "mnuResize", "Resizing...", false),
    WindowResize<TResizeKind::Resample>("Resample", "mnuResample", "Resampling...", false),
    WindowResize<TResizeKind::Distill>("Distill", "mnuDistill", "Distilling...", true),
    // Automatic corrections without a Lab keyword: side-bar buttons.
    {"BoostSaturation", nullptr, TArgRule::None, 0, 0, 0, "btnBoostSaturation", true, "Enhancing ...", RunBoostSaturation, nullptr},
    {"NaturalizeCamera", nullptr, TArgRule::None, 0, 0, 0, "btnNaturalize", true, "Enhancing ...", RunNaturalizeCamera, nullptr},
    // Colour commands no script names: A1..A4 the selection (left, top, right, bottom).
    {"RedEye", nullptr, TArgRule::None, 4, 0, 0, "mnuRedEye1", true, nullptr, RunRedEye, nullptr},
    {"RandomNoise", nullptr, TArgRule::Clamp, 3, 0, 255, "mnuRandomNoise", true, nullptr, RunRandomNoise, nullptr},
    // The filter-dialog colour commands: A1 the method, A2..A4 the dialog's values. Their
    // commands record the lines of the method themselves.
    {"ColourBalance", nullptr, TArgRule::None, 4, 0, 0, "mnuColorBalance", true, "Balancing ...", RunColourBalance, nullptr},
    {"ColourSaturation", nullptr, TArgRule::None, 4, 0, 0, "mnuSaturation", true, "Adjusting saturation ...", RunColourSaturation, nullptr},
    {"ColourTemperature", nullptr, TArgRule::None, 4, 0, 0, "mnuColorTemperature", true, "Tinting ...", RunColourTemperature, nullptr},
};

}  // namespace

// The span covers kOperations in order, and the Lab host's row numbers are positions in it, so
// inserting a row shifts every row after it. Several keywords share one function, such as HIGHPASS
// and HIGHPASSMEDIUM or ZERO and ZEROSHIFT; their rows differ only in keyword and name.
std::span<const TOperationDef> OperationTable() { return kOperations; }

const TOperationDef* FindOperation(std::string_view name) {
  // A linear search where the first row whose Name matches wins.
  for (const TOperationDef& d : kOperations)
    if (name == d.Name) return &d;
  return nullptr;
}

const TOperationDef* FindOperationByKeyword(std::string_view keyword) {
  // Rows without a keyword are skipped, so window-only operations cannot be found this way.
  for (const TOperationDef& d : kOperations)
    if (d.LabKeyword != nullptr && keyword == d.LabKeyword) return &d;
  return nullptr;
}

TOperationCall MakeCall(std::string_view name, TOperationArgs args) {
  const TOperationDef* d = FindOperation(name);
  // Only the name is checked here; CheckedArguments checks the arguments later.
  if (d == nullptr) throw std::invalid_argument("Unknown operation " + std::string(name));
  return {d, args};
}

std::string TOperationCall::LabLine() const {
  // Empty for a missing row or for one without a keyword.
  if (Def == nullptr || Def->LabKeyword == nullptr) return {};
  std::string line = Def->LabKeyword;
  // Example: CROP_EX with 10,20,100,50 gives CROP_EX=10,20,100,50, and a row with ArgCount 0 gives
  // the bare keyword. The stored arguments are written, not clamped ones.
  for (int i = 0; i < Def->ArgCount; ++i) line += (i == 0 ? "=" : ",") + std::to_string(Args[i]);
  return line;
}

bool TOperationCall::ArgumentsAccepted(int32_t width, int32_t height) const {
  // Rejection covers both the rule and the row's Applies condition.
  return CheckedArguments(width, height).has_value();
}

std::optional<TOperationArgs> TOperationCall::CheckedArguments(int32_t width, int32_t height) const {
  // A call without a row is rejected outright.
  if (Def == nullptr) return std::nullopt;
  std::optional<TOperationArgs> checked = RuleArguments(width, height);
  // Applies sees the arguments after clamping, so values that pass the rule can still fail the
  // size condition.
  if (checked && Def->Applies != nullptr && !Def->Applies(*checked, width, height)) return std::nullopt;
  return checked;
}

std::optional<TOperationArgs> TOperationCall::RuleArguments(int32_t width, int32_t height) const {
  // Works on a copy: Clamp rules return adjusted values and leave Args untouched.
  TOperationArgs a = Args;
  auto check = [&a](int i, TArgCheck how, int32_t min, int32_t max) {
    switch (how) {
      case TArgCheck::Free: return true;
      case TArgCheck::Needs: return a[i] >= min && a[i] <= max;
      case TArgCheck::NonZeroClamp:
        if (a[i] == 0) return false;
        // NonZeroClamp rejects 0 and then clamps like Clamp. With INT32_MIN..INT32_MAX, any
        // non-zero value passes unchanged.
        [[fallthrough]];
      case TArgCheck::Clamp: a[i] = kelvra::Clamp(a[i], min, max); return true;
    }
    // Reached only for a check value outside the enumerators.
    return false;
  };
  switch (Def->Rule) {
    // With no rule, any values pass unchanged.
    case TArgRule::None: return a;
    case TArgRule::Needs:
    case TArgRule::Clamp:
      // One range applies to each of the first ArgCount arguments. Example: DEFOCUS with Clamp
      // 1..255 turns 0 into 1, and UNSPOT with Needs -127..127 rejects 200.
      for (int i = 0; i < Def->ArgCount; ++i)
        if (!check(i, Def->Rule == TArgRule::Needs ? TArgCheck::Needs : TArgCheck::Clamp, Def->Min, Def->Max))
          return std::nullopt;
      return a;
    case TArgRule::Each:
      // All four positions are checked, including those the row does not use; those hold the free
      // check.
      for (int i = 0; i < 4; ++i)
        if (!check(i, Def->Each[i].Check, Def->Each[i].Min, Def->Each[i].Max)) return std::nullopt;
      return a;
    case TArgRule::CropRect: {
      // The sums are widened so that a large left plus width cannot overflow before the
      // comparison. Example on a 640-wide picture: left 600 with width 40 passes with right 640,
      // but width 41 fails.
      const int64_t right = int64_t{a[0]} + a[2], bottom = int64_t{a[1]} + a[3];
      // Left and top must be at least 0, width and height at least 1, and the rectangle must fit
      // inside the picture.
      if (a[0] >= 0 && a[1] >= 0 && a[2] >= 1 && a[3] >= 1 && right <= width && bottom <= height) return a;
      return std::nullopt;
    }
    case TArgRule::CropCorners: {
      // Left comes from a mask and cannot be negative, so only Top needs the sign test.
      const TSelection r = CornersRegion(a);
      // Example on a 640x480 picture: A1 = 0 and A2 = 31457920, which is 640 + 65536 * 480, select
      // the whole picture.
      if (r.Top >= 0 && r.Left < r.Right && r.Top < r.Bottom && r.Right <= width && r.Bottom <= height) return a;
      return std::nullopt;
    }
  }
  // Reached only for a rule value outside the enumerators.
  return std::nullopt;
}

}  // namespace kelvra
