/*
 * The colour commands, each following the same path: measure the picture where the dialog needs
 * it, ask the filter or scroll dialog, copy a non-cancel answer into the correction state's Param
 * registers, apply the operation row through doc.Apply with a context label, and record the Lab
 * lines that the answer's method maps to. The Param builders fix the dialog's kind, start item and
 * slider groups. The Lines functions are pure mappings from an answer to keywords, so they decide
 * what a method records apart from how it is applied. Colour balance keeps the user's duplicate
 * picture across the dialog and runs it with undo and recording silenced.
 */
#include "viewer/colour_commands.h"

#include <string>

#include "enhance/histogram.h"
#include "enhance/tone_tables.h"
#include "platform/dialogs.h"

namespace kelvra {

namespace {

// Fresh maps and the histogram (with saturation when asked) and statistics of the picture.
void Measure(TPictureDocument& doc, bool withSat) {
  TBitmap converted;
  TCorrectionState& s = doc.Corrections;
  // The maps are reset before the histogram is taken. The statistics go to s.Stats, where
  // SaturationCommand reads its mean and deviation.
  ResetMaps(s.Maps);
  DoCalcHistogram(In24Bits(doc.Bitmap(), converted), withSat, false, s.Hist, &s.Stats);
}

// An answer that is not a cancel hands its values to the registers at once.
void TakeValues(TCorrectionState& s, const TFilterDlgResult& a) {
  // The registers take the dialog's values before Apply runs, so they hold them even when Apply
  // fails.
  s.Param1 = a.Value1;
  s.Param2 = a.Value2;
  s.Param3 = a.Value3;
}

TFilterSlider Group(int32_t min, int32_t max, int32_t start, int32_t large, const char* low, const char* high) {
  return TFilterSlider{min, max, start, large, 1, low, high};
}

std::string Values(const TFilterDlgResult& a) {
  // For example, 10, -5 and 0 give "10,-5,0".
  return std::to_string(a.Value1) + "," + std::to_string(a.Value2) + "," + std::to_string(a.Value3);
}

const char* LimitRow(int32_t method) {
  switch (method) {
    case 401: return "LimitRed";
    case 402: return "LimitGreen";
    case 403: return "LimitBlue";
    // Any other method, 400 included, uses the all-channel row.
    default: return "LimitAll";
  }
}

// Runs the command's row with the answer and records the method's lines; an answer the
// command has no lines for changes nothing.
bool ApplyAnswer(TPictureDocument& doc, const char* row, const TFilterDlgResult& a,
                 const std::vector<std::string>& lines, const char* context) {
  // A method with no lines applies nothing, so the picture and the undo level are left as they
  // were.
  if (lines.empty()) return false;
  if (!doc.Apply(MakeCall(row, {a.Method, a.Value1, a.Value2, a.Value3}), context)) return false;
  for (const std::string& line : lines) doc.RecordLabCommand(line);
  return true;
}

}  // namespace

bool NegativeCommand(TPictureDocument& doc) { return doc.Apply(MakeCall("Negative"), "Negative"); }

bool ArtifactsCommand(TPictureDocument& doc, int32_t& strength) {
  // Asked before the undo copy, so a cancel leaves everything as it was.
  const int32_t value = ShowScrollValueDialog("Add JPEG artifacts", "1=(low)", "255=(high)", ScrollSteps(1, 255, strength, 8));
  // A cancel returns before Apply, so the remembered strength stays as it was too.
  if (value == kScrollValueCancelled) return false;
  strength = value;
  return doc.Apply(MakeCall("Artifact", {value}), "Add artifacts");
}

bool RandomNoiseCommand(TPictureDocument& doc) {
  if (!doc.PictureReady()) return false;
  const TFilterDlgResult a = ShowFilterDialog("Add Random Noise", "", "", RandomNoiseParam());
  if (a.Cancelled()) return false;
  // The answer's values are kept before the noise is applied.
  TakeValues(doc.Corrections, a);
  return doc.Apply(MakeCall("RandomNoise", {a.Value1, a.Value2, a.Value3}), "Random noise");
}

bool RedEyeCommand(TPictureDocument& doc, bool marqueeShown) {
  const TSelection s = NormalizeSelection(doc.SelectionRect);
  // The selection is normalized first, so corners given in either order are tested the same way.
  if (!marqueeShown || s.Empty()) {
    ShowMsgBox("", "\"Red eye\" removal", "Please select (marquee) a region on your image.", mtInformation,
               mbOK | mbHelp, kAutomaticDefault, 440);
    return false;
  }
  const bool done = doc.Apply(MakeCall("RedEye", {s.Left, s.Top, s.Right, s.Bottom}), "Red eye");
  doc.SetSelection(s);  // the marquee comes back where it was
  return done;
}

TFilterDlgParam RandomNoiseParam() {
  TFilterDlgParam p;
  p.Kind = fkRandomNoise;
  // All three slider groups get the same 0..255 range starting at 16.
  p.Groups.fill(Group(0, 255, 16, 16, "0 (none)", "100 (max)"));
  return p;
}

TFilterDlgParam PosterizeParam() {
  TFilterDlgParam p;
  p.Kind = fkPosterize;
  return p;
}

TFilterDlgParam BalanceParam() {
  TFilterDlgParam p;
  p.Kind = fkColorBalance;
  return p;
}

TFilterDlgParam SaturationParam(TEndPoints suggested, bool naturalizing) {
  TFilterDlgParam p;
  p.Kind = fkColorSaturation;
  // Item 2 is where a naturalizing run starts; otherwise the dialog starts at item 0.
  p.StartItem = naturalizing ? 2 : 0;
  p.SuggestedSatLevels = {suggested.Low, suggested.High};
  p.Groups[0] = Group(0, 255, 128, 16, "0 (min)", "255 (max)");
  p.Groups[1] = Group(0, 255, 52, 16, "0 (weak)", "255 (strong)");
  // The third group copies the first one's range, start and labels.
  p.Groups[2] = p.Groups[0];
  return p;
}

TFilterDlgParam TemperatureParam(const TZeroShifts& suggested) {
  TFilterDlgParam p;
  p.Kind = fkColorTemperature;
  p.SuggestedShifts = {suggested.Red, suggested.Green, suggested.Blue};
  // Each temperature slider runs from -255 to 255 and starts at 0.
  p.Groups.fill(Group(-255, 255, 0, 8, "-255 (less)", "+255 (more)"));
  return p;
}

TEndPoints SaturationBounds(const THistogram& saturation) { return HistogramEndPoints(saturation, true); }

std::vector<std::string> SaturationLines(const TFilterDlgResult& a) {
  const std::string v1 = std::to_string(a.Value1), v2 = std::to_string(a.Value2);
  switch (a.Method) {
    case 135:
      // A Value3 of 100 adds no gamma line: 128,52,100 records only "SATURATION=128,52", while
      // 128,52,90 also records "GAMMA_SATURATION=90".
      if (a.Value3 == 100) return {"SATURATION=" + v1 + "," + v2};
      return {"SATURATION=" + v1 + "," + v2, "GAMMA_SATURATION=" + std::to_string(a.Value3)};
    case 241: return {"DEFOG=" + v1 + "," + v2};
    case 242: return {"NATURALIZE_RGB=" + v1 + "," + v2};
    case 243: return {"NATURALIZE_CCD=" + v1 + "," + v2};
    case 244: return {"GRAYSCALE"};
    case 246:
      // Only the values 0 and 255 get their own keywords; 200 gives "NATURALIZE_RGB=200,255".
      if (a.Value1 == 0) return {"RGBMIN"};
      if (a.Value1 == 255) return {"RGBMAX"};
      return {"NATURALIZE_RGB=" + v1 + ",255"};
    case 414: return {"MAP_SAT=" + std::to_string(a.Extra1) + "," + std::to_string(a.Extra2)};
    default: return {};
  }
}

std::vector<std::string> TemperatureLines(const TFilterDlgResult& a) {
  const char* keyword = nullptr;
  switch (a.Method) {
    case 100: keyword = "GAMMA="; break;
    case 102: keyword = "GAMMA_SUPPRESS="; break;
    case 104: keyword = "GAMMA_FILL="; break;
    case 110: keyword = "BRIGHTNESS="; break;
    case 113: keyword = "SHIFT="; break;
    case 120: keyword = "CONTRAST="; break;
    case 170: keyword = "HLS="; break;
    default: return {};
  }
  // For example, method 110 with 10, 0 and -4 gives "BRIGHTNESS=10,0,-4".
  return {keyword + Values(a)};
}

std::vector<std::string> BalanceLines(const TFilterDlgResult& a, const TCorrectionState& after) {
  if (a.Method == 160) return {"WHITEBALANCE=" + Values(a)};
  if (a.Method == 429)
    return {"MAP_RED=" + std::to_string(after.Param1) + ",0", "MAP_GRN=" + std::to_string(after.Param2) + ",0",
            "MAP_BLU=" + std::to_string(after.Param3) + ",0"};
  // Otherwise, a non-zero Value3 records all three values, and a zero Value3 records only the
  // first two.
  if (a.Value3 != 0) return {"MAP_EQ_EX=" + Values(a)};
  return {"MAP_EQ=" + std::to_string(a.Value1) + "," + std::to_string(a.Value2)};
}

bool PosterizeCommand(TPictureDocument& doc) {
  if (!doc.PictureReady()) return false;
  Measure(doc, false);
  const TFilterDlgResult a = ShowFilterDialog("", "", "", PosterizeParam());
  if (a.Cancelled()) return false;
  TakeValues(doc.Corrections, a);
  // Method 251 passes the answer's Count as the bit count; every other method goes to a hard-limit
  // row.
  if (a.Method == 251) return doc.Apply(MakeCall("PosterizeBits", {a.Count}), "Posterize");
  return doc.Apply(MakeCall(LimitRow(a.Method), {a.Value1, a.Value2, a.Value3}), "Posterize");
}

bool ColorBalanceCommand(TPictureDocument& doc) {
  if (!doc.PictureReady()) return false;
  TCorrectionState& s = doc.Corrections;
  // The user's duplicate is working space here; it comes back on every way out.
  TKeptDuplicate kept(s);
  TFilterDlgResult a;
  {
    // The dialog compares with the picture as it is; while it is open nothing takes an
    // undo copy or records. The scope ends also when the dialog throws.
    const auto silent = doc.ScriptScope(true);
    TBitmap converted;
    // The duplicate holds a 24-bit copy of the current picture for the dialog to compare against.
    s.DuplicateBitmap.Assign(In24Bits(doc.Bitmap(), converted));
    Measure(doc, false);
    a = ShowFilterDialog("", "", "", BalanceParam());
  }
  if (a.Cancelled()) return false;
  // This check comes after the dialog closes and before the registers change, so a missing colour
  // leaves them as they were.
  if (a.Method == 160 && !a.ColourPicked) {
    // Without a picked colour there is nothing to balance against.
    ShowMsgBox("", kWhiteBalanceCaption, kWhiteBalanceNoColour, mtInformation, mbOK, kAutomaticDefault, 0);
    return false;
  }
  TakeValues(s, a);
  if (!doc.Apply(MakeCall("ColourBalance", {a.Method, a.Value1, a.Value2, a.Value3}), "Color balance")) return false;
  // BalanceLines receives the state after Apply, because method 429 records the registers as Apply
  // left them.
  for (const std::string& line : BalanceLines(a, s)) doc.RecordLabCommand(line);
  return true;
}

bool SaturationCommand(TPictureDocument& doc, bool naturalizing) {
  if (!doc.PictureReady()) return false;
  Measure(doc, true);
  const THistStats& stats = doc.Corrections.Stats;
  // The mean and deviation come from the statistics Measure has just taken, before the dialog
  // opens.
  const int32_t satMean = IntMean(stats.Sat.Sum, stats.PixelCount);
  const int32_t satDeviation = IntDeviation(stats.Sat.Sum, stats.Sat.SumOfSquares, stats.PixelCount);
  TFilterDlgResult a =
      ShowFilterDialog("", "", "", SaturationParam(SaturationBounds(doc.Corrections.Hist.HistSat), naturalizing));
  if (a.Cancelled()) return false;
  // The recorded relative form is the change applied, whatever the dialog started from.
  if (a.Method == 414) {
    // For example, with a mean of 90, a deviation of 30 and an answer of 110 and 40, the offsets
    // become 20 and 10, giving "MAP_SAT=20,10".
    a.Extra1 = a.Value1 - satMean;
    a.Extra2 = a.Value2 - satDeviation;
  }
  TakeValues(doc.Corrections, a);
  return ApplyAnswer(doc, "ColourSaturation", a, SaturationLines(a), "Color saturation");
}

bool ColorTemperatureCommand(TPictureDocument& doc) {
  if (!doc.PictureReady()) return false;
  Measure(doc, false);
  // The suggested shifts are derived from the histogram that Measure has just refreshed.
  const TFilterDlgResult a = ShowFilterDialog("", "", "", TemperatureParam(ZeroShifts(doc.Corrections.Hist)));
  if (a.Cancelled()) return false;
  TakeValues(doc.Corrections, a);
  return ApplyAnswer(doc, "ColourTemperature", a, TemperatureLines(a), "Color temperature");
}

}  // namespace kelvra
