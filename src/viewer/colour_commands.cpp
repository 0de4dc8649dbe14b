#include "viewer/colour_commands.h"

#include "platform/dialogs.h"

namespace kelvra {

bool NegativeCommand(TPictureDocument& doc) { return doc.Apply(MakeCall("Negative"), "Negative"); }

bool ArtifactsCommand(TPictureDocument& doc, int32_t& strength) {
  // Asked before the undo copy, so a cancel leaves everything as it was.
  const int32_t value = ShowScrollValueDialog("Add JPEG artifacts", "1=(low)", "255=(high)", ScrollSteps(1, 255, strength, 8));
  if (value == kScrollValueCancelled) return false;
  strength = value;
  return doc.Apply(MakeCall("Artifact", {value}), "Add artifacts");
}

bool RandomNoiseCommand(TPictureDocument& doc) {
  const int32_t value = ShowScrollValueDialog("Add Random Noise", "0 (none)", "100 (max)", ScrollSteps(0, 255, 16, 16));
  if (value == kScrollValueCancelled) return false;
  return doc.Apply(MakeCall("RandomNoise", {value, value, value}), "Random noise");
}

bool RedEyeCommand(TPictureDocument& doc, bool marqueeShown) {
  const TSelection s = NormalizeSelection(doc.SelectionRect);
  if (!marqueeShown || s.Empty()) {
    ShowMsgBox("", "\"Red eye\" removal", "Please select (marquee) a region on your image.", mtInformation,
               mbOK | mbHelp, kAutomaticDefault, 440);
    return false;
  }
  const bool done = doc.Apply(MakeCall("RedEye", {s.Left, s.Top, s.Right, s.Bottom}), "Red eye");
  doc.SetSelection(s);  // the marquee comes back where it was
  return done;
}

}  // namespace kelvra
