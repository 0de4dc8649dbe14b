// TWebForm: the Resize submenu's "&Interpolate (fast)", "&Resample (smooth)",
// "&Distill (smooth)", "&Mosaic (tile)" and "De&Lace". The commands live in resize_commands; the
// window only forwards and keeps the mosaic's last block size on its item.
#include <QAction>

#include "viewer/resize_commands.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

void TWebForm::ConnectResizeCommands() {
  // The sizes the dialog offers are the file's: ConnectFullSizeDecode has decoded a
  // photograph shown reduced at full size before these run.
  auto on = [this](const char* name, auto handler) { connect(Item(name), &QAction::triggered, this, handler); };
  on("mnuResize", [this] { ResizeCommand(document_, TResizeKind::Interpolate); });
  on("mnuResample", [this] { ResizeCommand(document_, TResizeKind::Resample); });
  on("mnuDistill", [this] { ResizeCommand(document_, TResizeKind::Distill); });
  on("mnuDelace", [this] { DelaceCommand(document_); });
  QAction* mosaic = Item("mnuMosaic1");
  mosaic->setData(2);
  on("mnuMosaic1", [this, mosaic] {
    int32_t last = mosaic->data().toInt();
    MosaicCommand(document_, last);
    mosaic->setData(last);
  });
}

}  // namespace kelvra
