// TWebForm: the colour commands that need no filter dialog ("&Negative", "Add
// &Artifacts", "Fix &Red eye"), handed to colour_commands.h.
#include <QAction>

#include "viewer/colour_commands.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

void TWebForm::ConnectColourCommands() {
  connect(Item("mnuNegative"), &QAction::triggered, this, [this] {
    NegativeCommand(document_);
    UpdateEditItems();
  });
  connect(Item("mnuArtifacts"), &QAction::triggered, this, [this] {
    ArtifactsCommand(document_, artifactsStrength_);
    UpdateEditItems();
  });
  connect(Item("mnuRandomNoise"), &QAction::triggered, this, [this] {
    RandomNoiseCommand(document_);
    UpdateEditItems();
  });
  connect(Item("mnuRedEye1"), &QAction::triggered, this, [this] {
    RedEyeCommand(document_, MarqueeShown);
    UpdateEditItems();
  });
}

}  // namespace kelvra
