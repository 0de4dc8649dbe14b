// The Resize submenu: "&Interpolate (fast)", "&Resample (smooth)", "&Distill (smooth)"
// with the size dialog, "&Mosaic (tile)", the fit to the window, and the rows of the
// operation table behind them and behind the Lab's resize, mosaic, posterize and
// interlace keywords.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "enhance/resample.h"
#include "platform/dialogs.h"
#include "viewer/operations.h"
#include "viewer/picture_document.h"
#include "viewer/view_geometry.h"

namespace kelvra {

enum class TResizeKind { Interpolate, Resample, Distill };

struct TPixelSize {
  int32_t Width = 0, Height = 0;
  friend bool operator==(const TPixelSize&, const TPixelSize&) = default;
};

// How a Lab line gives the size: A1 percent, A1 hundredths of a percent (each with A2 an
// optional multiple 1..16 the sides are rounded down to), or A1 width and A2 height.
enum class TResizeForm { Percent, Hundredths, Size };

// The size a Lab line asks for on a width x height picture, computed in 64 bits and held
// within 32 bits.
TPixelSize LabResizeSize(TResizeForm form, const TOperationArgs& args, int32_t width, int32_t height);
// Whether a line of that kind runs: both sides above 32, a new size, and for distilling
// both sides smaller than now.
bool LabResizeRuns(TResizeKind kind, TPixelSize target, int32_t width, int32_t height);

// The picture scaled by the kind: Interpolate (24 bits by the viewer's own mapping, other
// depths through ImgCopy, in two steps when only the width shrinks), Resample (ImgCopy,
// through twice the size when a side shrinks) or Distill (24 bits). copyOption is
// ImgCopy's option for the library routes. Throws with a clear text when the new picture
// cannot be made.
PixelStore ResizePixels(TResizeKind kind, const PixelStore& source, int32_t width, int32_t height,
                        uint32_t copyOption = kImgCopySmooth);

// ---- Rows of the operation table ----
template <TResizeKind kKind, TResizeForm kForm>
PixelStore MakeLabResize(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env);
template <TResizeKind kKind, TResizeForm kForm>
bool LabResizeApplies(const TOperationArgs& args, int32_t width, int32_t height);
// The window's rows: A1 width, A2 height, A3 the sizing option; above 15 and a new size.
template <TResizeKind kKind>
PixelStore MakeWindowResize(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env);
bool WindowResizeApplies(const TOperationArgs& args, int32_t width, int32_t height);
// "DOWNSAMPLE": the box A1 x A2, limited to the picture, fitted and resampled to.
PixelStore MakeDownsample(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env);
bool DownsampleApplies(const TOperationArgs& args, int32_t width, int32_t height);
void RunMosaic(TBitmap& bitmap, const TOperationArgs& args, const TOperationEnv& env);
void RunPosterizeBits(TBitmap& bitmap, const TOperationArgs& args, const TOperationEnv& env);
void RunInterlace(TBitmap& bitmap, const TOperationArgs& args, const TOperationEnv& env);
// "De&Lace": enlarged by half without smoothing, the diamond median, reduced back smoothly.
PixelStore MakeDelace(const PixelStore& source, const TOperationArgs& args, const TOperationEnv& env);

// ---- The commands ----
inline constexpr char kResizeTitle[] = "Image Resize (interpolate only)";
inline constexpr char kResampleTitle[] = "Image Resample (with smoothing)";
inline constexpr char kDistillTitle[] = "Image Distill";
inline constexpr int32_t kMenuResizeMinimum = 15;  // a side must be larger

// What the size dialog opens with for the kind.
TResizeRequest ResizeRequestFor(const TPictureDocument& document, TResizeKind kind);
// The menu command: the dialog, the size checks, the row, and the recorded lines (the
// size, and the percentage as a commented alternative). Resampling a picture of fewer
// than 8 bits interpolates instead. False when nothing changed.
bool ResizeCommand(TPictureDocument& document, TResizeKind kind);
// The same after the dialog answered.
bool ResizeToAnswer(TPictureDocument& document, TResizeKind kind, const TResizeResult& answer);

inline constexpr char kMosaicTitle[] = "Mosaic Tile";
TScrollValueSetup MosaicSetup(int32_t lastSize);
// "&Mosaic (tile)": asks the block size (2..16) in the scroll value dialog, starting at
// lastSize, which keeps the answer.
bool MosaicCommand(TPictureDocument& document, int32_t& lastSize);

// "De&Lace" from the menu: the row with its undo copy and its recorded line.
bool DelaceCommand(TPictureDocument& document);

// Fits the picture into the viewing area by resampling, as a script would (nothing
// recorded). A picture without unsaved edits stays unmodified; one with them keeps its
// flag. False when the size already fits or nothing changed.
bool AutoDownsample(TPictureDocument& document, TViewSize area);

}  // namespace kelvra
