// The "Comparisons" window's pictures and rules: two panes, A on the left and B on the
// right, each with its picture and title; the fit of a picture into its pane, the status
// texts, when the panes scroll together, and the moves of pictures between the panes,
// the viewer's picture and the clipboard. Everything travels in memory.
#pragma once

#include <cstdint>
#include <string>

#include "imaging/bitmap.h"

namespace kelvra {

class TPictureDocument;

inline constexpr const char* kUntitledPaneTitle = " - [untitled]";
inline constexpr const char* kClipboardPaneTitle = " - [from clipboard]";
inline constexpr int kCompareHelpContext = 461;
inline constexpr int32_t kCompareMinWidth = 320, kCompareMinHeight = 240;

enum class TPaneSide { A, B };

struct TPaneRect {
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
  friend bool operator==(const TPaneRect&, const TPaneRect&) = default;
};

// Where a picture shows in a pane's area. Without fit: at (0, 0) at its own size. With
// fit: a picture smaller than the area on both sides keeps its size, any other is
// fitted by its limiting side with its aspect kept; either way centred.
TPaneRect ComparePaneLayout(int32_t pictureWidth, int32_t pictureHeight, int32_t areaWidth, int32_t areaHeight,
                            bool fit);

// The window on a screen of that size: 160 smaller each way, centred, at least the minimum.
TPaneRect CompareWindowBounds(int32_t screenWidth, int32_t screenHeight);

// " Picture (A) 640x480 - name.jpg".
std::string PaneStatusText(TPaneSide side, int32_t width, int32_t height, const std::string& title);

// Both panes scroll as one only without fit and with pictures of the same size.
bool PanesScrollTogether(bool fit, int32_t widthA, int32_t heightA, int32_t widthB, int32_t heightB);

class TCompareModel {
 public:
  TBitmap& Pane(TPaneSide side) { return side == TPaneSide::A ? a_ : b_; }
  const TBitmap& Pane(TPaneSide side) const { return side == TPaneSide::A ? a_ : b_; }
  const std::string& Title(TPaneSide side) const { return side == TPaneSide::A ? titleA_ : titleB_; }
  bool FitToWindow = false;

  std::string StatusText(TPaneSide side) const;
  bool ScrollTogether() const;

  // The viewer's picture into the pane, titled with its file name.
  bool SendFromViewer(TPaneSide side, const TPictureDocument& document);
  // The clipboard's picture into the pane, in 24 bits; false when there is none.
  bool Paste(TPaneSide side);
  // The pane's picture onto the clipboard; a failure is said.
  bool Copy(TPaneSide side);
  void EmptyClipboard();
  // After the question, the pane's picture replaces the viewer's through the document's
  // one road (undo copy first, then modified). False when not sent.
  bool SendToViewer(TPaneSide side, TPictureDocument& document);
  // After the question, both panes empty and untitled. False when answered No.
  bool New();

 private:
  std::string& TitleOf(TPaneSide side) { return side == TPaneSide::A ? titleA_ : titleB_; }
  TBitmap a_, b_;
  std::string titleA_ = kUntitledPaneTitle, titleB_ = kUntitledPaneTitle;
};

}  // namespace kelvra
