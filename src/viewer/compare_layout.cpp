/*
 * Holds the layout arithmetic and the picture moves of the two-pane comparison window. The free
 * functions compute pane rectangles, window bounds, status texts and the shared-scroll rule from
 * plain sizes. TCompareModel keeps the two bitmaps and their titles and builds its status text and
 * scroll rule on those functions. It moves pictures between the panes, the viewer's document and
 * the clipboard, asking the user first where a picture would be replaced or cleared.
 */
#include "viewer/compare_layout.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

#include "imaging/imglib/dib.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/numeric.h"
#include "viewer/operations.h"
#include "viewer/picture_document.h"

namespace kelvra {

TPaneRect ComparePaneLayout(int32_t pictureWidth, int32_t pictureHeight, int32_t areaWidth, int32_t areaHeight,
                            bool fit) {
  // A picture with no area gets an empty rectangle, whatever the fit mode.
  if (pictureWidth <= 0 || pictureHeight <= 0) return {};
  if (!fit) return {0, 0, pictureWidth, pictureHeight};
  if (areaWidth <= 0 || areaHeight <= 0) return {};
  int32_t w = pictureWidth, h = pictureHeight;
  // A picture that only equals the area on a side still goes through scaling, so it is fitted
  // rather than kept.
  if (!(w < areaWidth && h < areaHeight)) {
    // The side that reaches its limit first decides, so the shape stays.
    if (static_cast<int64_t>(w) * areaHeight >= static_cast<int64_t>(h) * areaWidth) {
      // max(1) keeps a very thin picture at least one pixel tall after scaling.
      h = std::max(1, MulDiv(h, areaWidth, w));
      w = areaWidth;
    } else {
      w = std::max(1, MulDiv(w, areaHeight, h));
      h = areaHeight;
    }
  }
  return {(areaWidth - w) / 2, (areaHeight - h) / 2, w, h};
}

TPaneRect CompareWindowBounds(int32_t screenWidth, int32_t screenHeight) {
  // On a 1024x768 screen this gives 864x608 at (80, 80). On a 400x300 screen the minimum wins:
  // 320x240 at (40, 30).
  const int32_t w = std::max(screenWidth - 160, kCompareMinWidth), h = std::max(screenHeight - 160, kCompareMinHeight);
  return {(screenWidth - w) / 2, (screenHeight - h) / 2, w, h};
}

std::string PaneStatusText(TPaneSide side, int32_t width, int32_t height, const std::string& title) {
  return std::string(side == TPaneSide::A ? " Picture (A) " : " Picture (B) ") + std::to_string(width) + "x" +
         std::to_string(height) + title;
}

bool PanesScrollTogether(bool fit, int32_t widthA, int32_t heightA, int32_t widthB, int32_t heightB) {
  return !fit && widthA == widthB && heightA == heightB;
}

std::string TCompareModel::StatusText(TPaneSide side) const {
  return PaneStatusText(side, Pane(side).Width(), Pane(side).Height(), Title(side));
}

bool TCompareModel::ScrollTogether() const {
  return PanesScrollTogether(FitToWindow, a_.Width(), a_.Height(), b_.Width(), b_.Height());
}

bool TCompareModel::SendFromViewer(TPaneSide side, const TPictureDocument& document) {
  // Nothing is sent when the viewer shows no picture or its bitmap is empty.
  if (!document.PictureShown() || document.Bitmap().Empty()) return false;
  Pane(side).Assign(document.Bitmap());
  // Only the file name of the source is kept, not its folder.
  TitleOf(side) = " - " + std::filesystem::path(document.Source().Name()).filename().string();
  return true;
}

bool TCompareModel::Paste(TPaneSide side) {
  std::optional<std::vector<uint8_t>> dib = Clipboard().GetPicture();
  if (!dib) return false;
  TBitmap pasted;
  // The picture is parsed and converted into a local bitmap first, so a parse or conversion error
  // returns false and leaves the pane and its title untouched.
  try {
    pasted.AdoptStore(imglib::ParsePackedDib(std::move(*dib)));
    pasted.SetPixelFormat(pf24bit);
  } catch (const std::exception&) {
    return false;
  }
  Pane(side).AdoptStore(pasted.TakeStore());
  TitleOf(side) = kClipboardPaneTitle;
  return true;
}

bool TCompareModel::Copy(TPaneSide side) {
  if (Pane(side).Width() <= 0) return false;
  Clipboard().Clear();
  bool ok = false;
  // An exception while packing or setting counts as a failure and leads to the same message as a
  // false result.
  try {
    ok = Clipboard().SetPicture(imglib::PackDib(Pane(side).Store()));
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok)
    ShowMsgBox("", "", "Image may be too large for clipboard.\nFunction aborted.", mtError, mbOK, kAutomaticDefault, 0);
  return ok;
}

void TCompareModel::EmptyClipboard() { Clipboard().Clear(); }

bool TCompareModel::SendToViewer(TPaneSide side, TPictureDocument& document) {
  if (Pane(side).Empty()) return false;
  const std::string text =
      std::string("Send Picture ") + (side == TPaneSide::A ? "(A)" : "(B)") + " image to the main viewing window?";
  if (ShowMsgBox("", "Replace Viewer contents.", text, mtConfirmation, mbYes | mbNo, kAutomaticDefault, 0) != mrYes)
    return false;
  // The pane's bitmap is handed to the document's "FromComparePane" operation by pointer; whether
  // the viewer changed depends on Apply's result.
  return document.Apply(MakeCall("FromComparePane"), "Send to viewer", &Pane(side));
}

bool TCompareModel::New() {
  if (ShowMsgBox("", "", "Clear comparison windows?", mtConfirmation, mbYes | mbNo, kAutomaticDefault, 0) != mrYes)
    return false;
  a_ = TBitmap();
  b_ = TBitmap();
  titleA_ = titleB_ = kUntitledPaneTitle;
  return true;
}

}  // namespace kelvra
