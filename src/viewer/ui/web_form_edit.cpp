// TWebForm: the editing frame's commands. Each one turns the screen's state (the
// marquee, the viewport, the mouse tool) into picture coordinates and hands the
// change to the document.
#include <QAction>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/dialogs.h"
#include "imaging/imglib/imglib.h"
#include "viewer/edit_frame.h"
#include "viewer/quad_grid.h"
#include "viewer/ui/pix.h"
#include "viewer/ui/scroll_box.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

// on() connects a named item's triggered signal to a handler. Paired items share one handler with
// a different argument: crop or copy, vertical or horizontal, and coarse or fine rotation.
void TWebForm::ConnectEditCommands() {
  const auto on = [this](const char* name, auto handler) {
    connect(Item(name), &QAction::triggered, this, handler);
  };
  on("mnuUndo", [this] { mnuUndoClick(); });
  on("mnuCrop", [this] { mnuCopyMaskClick(true); });
  on("mnuCopyMask", [this] { mnuCopyMaskClick(false); });
  on("mnuTrim1", [this] { mnuTrim1Click(); });
  on("mnuCopyImage", [this] { mnuCopyClick(); });
  on("mnuCopyViewport", [this] { mnuCopyViewportClick(); });
  on("mnuPaste", [this] { mnuPasteClick(); });
  on("mnuPasteMask1", [this] { mnuPasteMask1Click(); });
  on("mnuPreset_Region", [this] { mnuPreset_Region(1); });
  on("mnuPreset_Region2", [this] { mnuPreset_Region(2); });
  on("mnuMirrorVert", [this] { mnuMirrorVertClick(true); });
  on("mnuMirrorHorz", [this] { mnuMirrorVertClick(false); });
  on("mnuRotate90", [this] { mnuRotateClick(kRotate90, false, false); });
  on("mnuRotate270", [this] { mnuRotateClick(kRotate270, false, false); });
  on("mnuRotateNormal", [this] { mnuRotateClick(0, true, false); });
  on("mnuRotateFine", [this] { mnuRotateClick(0, true, true); });
  // Sets the items' enabled state once at connect time, before any document change.
  UpdateEditItems();
}

// Marquee commands need both a picture and a shown marquee. Copy Viewport is disabled in fit mode
// because its handler returns there. Paste stays enabled because its handler checks the clipboard
// itself.
void TWebForm::UpdateEditItems() {
  const bool picture = document_.PictureReady();
  const bool marquee = picture && MarqueeShown;
  const auto enable = [this](const char* name, bool on) {
    if (QAction* a = Item(name)) a->setEnabled(on);
  };
  enable("mnuUndo", document_.UndoAvailable());
  for (const char* name : {"mnuCrop", "mnuTrim1", "mnuCopyMask", "mnuPasteMask1"}) enable(name, marquee);
  for (const char* name : {"mnuCopyImage", "mnuPreset_Region", "mnuPreset_Region2", "mnuMirrorVert", "mnuMirrorHorz",
                           "mnuRotate90", "mnuRotate270", "mnuRotateNormal", "mnuRotateFine"})
    enable(name, picture);
  enable("mnuCopyViewport", picture && !settings_.FitToWindow);
  enable("mnuPaste", true);
  // The Enhance items are refreshed with the edit items, so each caller of this method updates
  // both.
  UpdateEnhanceItems();
}

void TWebForm::mnuUndoClick() {
  SelectMouseTool(TMouseTool::Hand);
  document_.Undo();
}

void TWebForm::mnuCopyMaskClick(bool crop) {
  if (!MarqueeShown) return;
  // Fit mode is left first, so the selection is taken at whole pixels of the file (the
  // zoom decodes a reduced JPEG again and carries the selection over).
  if (settings_.FitToWindow) {
    settings_.FitToWindow = false;
    ApplyZoom(ZoomPercent);
    UpdateCheckMarks();
    ShowSelection();
  }
  // GetAdjustedSelection maps the screen marquee into picture coordinates through SelectionView().
  const TSelection region = GetAdjustedSelection(MarqueeRect, SelectionView());
  // Crop ends in the hand tool. Copy keeps the select tool and shows the selection again.
  if (crop) {
    document_.Crop(region);
    SelectMouseTool(TMouseTool::Hand);
    return;
  }
  document_.CopyRegion(region);
  SelectMouseTool(TMouseTool::Select);
  ShowSelection();
}

void TWebForm::mnuTrim1Click() {
  if (!MarqueeShown) return;
  const TSelection region = GetAdjustedSelection(MarqueeRect, SelectionView());
  const bool trimmed = document_.Trim(region);
  SelectMouseTool(TMouseTool::Hand);
  // The view leaves fit mode and returns to 100% only when the trim took effect.
  if (trimmed && settings_.FitToWindow) {
    settings_.FitToWindow = false;
    ApplyZoom(100);
    UpdateCheckMarks();
  }
}

void TWebForm::mnuCopyClick() { document_.CopyImage(); }

void TWebForm::mnuCopyViewportClick() {
  if (settings_.FitToWindow) return;
  const QSize visible = scrollBox_->viewport()->size();
  const TViewSize shown = {sky95_->width(), sky95_->height()};
  // The visible part in control coordinates, then in the picture's.
  const TSelection onScreen{scrollBox_->horizontalScrollBar()->value(), scrollBox_->verticalScrollBar()->value(),
                            scrollBox_->horizontalScrollBar()->value() + std::min(visible.width(), shown.Width),
                            scrollBox_->verticalScrollBar()->value() + std::min(visible.height(), shown.Height)};
  const TSelection region = GetAdjustedSelection(onScreen, SelectionView());
  // LastSelection is recorded only when the copy succeeds.
  if (document_.CopyRegion(region)) document_.LastSelection = region;
}

void TWebForm::mnuPasteClick() {
  // An empty clipboard returns before the view options are reset.
  if (!document_.ClipboardHasPicture()) return;
  ResetAutoViewOptions();
  ShowPictureArea();
  if (!document_.PasteImage()) return;
  UpdateHistoryEdit();
  Item("mnuReload")->setEnabled(false);
}

void TWebForm::mnuPasteMask1Click() {
  if (!MarqueeShown) return;
  const TSelection region = GetAdjustedSelection(MarqueeRect, SelectionView());
  if (document_.PasteIntoSelection(region)) ShowSelection();
}

void TWebForm::mnuPreset_Region(int mode) {
  const TBitmap& b = document_.Bitmap();
  if (b.Empty()) return;
  TQuadRequest request;
  // A small thumbnail to draw the grid over.
  const TViewSize preview = QuadPreviewSize(b.Width(), b.Height());
  // Without a 24-bit thumbnail the request goes out with no thumbnail data. Each row copies
  // exactly 3*Width bytes, so any row padding is left out.
  if (ImgHandle source = ImgFromPixels(PixelStore(b.Store()))) {
    if (ImgHandle thumb = ImgCopy(source, preview.Width, preview.Height, nullptr, kImgCopySmooth)) {
      const PixelStore& t = ImgPixels(thumb);
      if (t.BitsPerPixel == 24) {
        request.ThumbnailWidth = t.Width;
        request.ThumbnailHeight = t.Height;
        for (int32_t y = 0; y < t.Height; ++y)
          request.Thumbnail.insert(request.Thumbnail.end(), t.Row(y), t.Row(y) + 3 * t.Width);
      }
    }
  }
  const std::optional<TQuadRect> cell = AskQuadCell(std::move(request), document_.GridChoice);
  // A cancelled grid dialog leaves the document and tools unchanged.
  if (!cell) return;
  const TSelection s{cell->Left, cell->Top, cell->Right, cell->Bottom};
  // As the marquee command: the cell becomes the selection and is shown.
  document_.SetSelection(s);
  SelectMouseTool(TMouseTool::Select);
  ShowSelection();
  // Mode 1 copies the chosen cell and mode 2 pastes into it; both keep it as the selection.
  if (mode == 1) document_.CopyRegion(s);
  if (mode == 2 && document_.PasteIntoSelection(s)) ShowSelection();
}

void TWebForm::mnuMirrorVertClick(bool vertical) { document_.Flip(vertical); }

void TWebForm::mnuRotateClick(int32_t angle, bool ask, bool fine) {
  // Shift makes every rotate command ask in the fine mode.
  if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) ask = fine = true;
  if (ask) {
    // The dialog starts at 90 in coarse mode and 0 in fine mode. A cancel or a zero answer does
    // nothing.
    const int32_t value = ShowValueDialog(fine ? vdRotateFine : vdRotate, fine ? 0 : 90, 0);
    if (value == kValueCancelled || value == 0) return;
    // A coarse answer is scaled by 100, so 90 becomes 9000, which is passed with fine false. A
    // fine answer is passed as entered.
    angle = fine ? value : value * 100;
  }
  SelectMouseTool(TMouseTool::Hand);
  document_.Rotate(angle, fine);
}

}  // namespace kelvra
