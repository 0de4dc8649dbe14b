// TWebForm: the Auto Fix commands, their side-bar buttons and the Conform and map
// commands of the "&Advanced" submenu. Each is handed to the document through the
// core commands of auto_fix_commands.h.
#include <QAction>
#include <QGuiApplication>

#include <string_view>

#include "viewer/auto_fix_commands.h"
#include "viewer/colour_commands.h"
#include "viewer/ui/web_form.h"

namespace kelvra {

namespace {

constexpr const char* kConformItems[] = {"mnuConformInfo", "mnuConformGet", "mnuConformUse",
                                         "mnuConformSat",  "mnuInitialize1", "mnuCenter1"};

}  // namespace

void TWebForm::ConnectEnhanceCommands() {
  for (const TAutoFixCommand& c : AutoFixCommands())
    if (QAction* a = Item(c.Item)) connect(a, &QAction::triggered, this, [this, item = c.Item] { mnuAutoFixClick(item); });
  for (const char* name : kConformItems)
    connect(Item(name), &QAction::triggered, this, [this, name] { mnuConformDataClick(name); });
  UpdateEnhanceItems();
}

void TWebForm::UpdateEnhanceItems() {
  const bool picture = document_.PictureReady();
  const auto enable = [this](const char* name, bool on) {
    if (QAction* a = Item(name)) a->setEnabled(on);
  };
  for (const TAutoFixCommand& c : AutoFixCommands()) enable(c.Item, picture);
  for (const char* name : kConformItems) enable(name, picture);
  enable("mnuArtifacts", picture);
  enable("mnuRandomNoise", picture);
  enable("mnuRedEye1", picture);
  for (const char* name : {"mnuHardLimit", "mnuColorBalance", "mnuSaturation", "mnuColorTemperature"})
    enable(name, picture);
  const bool conform = picture && document_.Corrections.ConformTaken;
  enable("mnuConformUse", conform);
  enable("mnuConformSat", conform);
}

void TWebForm::mnuAutoFixClick(const char* item) {
  const TAutoFixCommand* command = FindAutoFixCommand(item);
  if (command == nullptr) return;
  // The manual dialogs come with the filter dialog; until then their items stay disabled
  // and the automatic form runs.
  QAction* manual = Item(command->ManualItem);
  const bool manualReady = manual != nullptr && manual->isEnabled();
  const bool shift = QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
  // The naturalizing button opens the saturation dialog on its own method.
  const auto openManual = [this, manual, item] {
    if (std::string_view(item) == "btnNaturalize")
      SaturationCommand(document_, true);
    else
      manual->trigger();
  };
  if (OpensManualAtOnce(*command, shift, manualReady)) {
    openManual();
    UpdateEditItems();
    return;
  }
  if (RunAutoFixCommand(document_, item, AutoFixPromptOff) == TAutoFixResult::Undone && manualReady) openManual();
  UpdateEditItems();
}

void TWebForm::mnuConformDataClick(const char* item) {
  const std::string name = item;
  if (name == "mnuConformInfo")
    ConformInfo(document_);
  else if (name == "mnuConformGet")
    GetConformData(document_);
  else if (name == "mnuConformUse")
    document_.Apply(MakeCall("UseConformData"), "Conform");
  else if (name == "mnuConformSat")
    document_.Apply(MakeCall("ConformSaturation"), "Conform");
  else if (name == "mnuInitialize1")
    document_.Apply(MakeCall("ZeroMap"), "Zero map");
  else if (name == "mnuCenter1")
    document_.Apply(MakeCall("Center"), "Center");
  UpdateEditItems();
}

}  // namespace kelvra
