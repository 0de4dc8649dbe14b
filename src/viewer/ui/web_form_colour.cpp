// TWebForm: the colour commands of the Experiment and Enhance menus, handed to
// colour_commands.h.
#include <QAction>
#include <utility>

#include "viewer/colour_commands.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

// Each item runs its core colour command on document_ and then calls UpdateEditItems, so that Undo
// and the other picture-dependent items match the changed document.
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
  // These four commands take only the document and share one function-pointer type. Saturation is
  // wrapped in a captureless lambda, which converts to that pointer type.
  const std::pair<const char*, bool (*)(TPictureDocument&)> dialogCommands[] = {
      {"mnuHardLimit", PosterizeCommand},
      {"mnuColorBalance", ColorBalanceCommand},
      {"mnuSaturation", [](TPictureDocument& d) { return SaturationCommand(d); }},
      {"mnuColorTemperature", ColorTemperatureCommand},
  };
  // The loop captures run by value, so each connection keeps its own command pointer after the
  // array goes out of scope.
  for (const auto& [name, run] : dialogCommands)
    connect(Item(name), &QAction::triggered, this, [this, run] {
      run(document_);
      UpdateEditItems();
    });
  connect(Item("mnuRedEye1"), &QAction::triggered, this, [this] {
    // MarqueeShown is read when the item fires, not when the connection is made.
    RedEyeCommand(document_, MarqueeShown);
    UpdateEditItems();
  });
}

}  // namespace kelvra
