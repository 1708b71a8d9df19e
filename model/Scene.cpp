#include "model/Scene.h"

#include "model/Pattern.h"
#include "model/TypedChildren.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

namespace {

using data::CallerID;
using data::CommandResponse;
using data::DataCommand;

constexpr double kBarLength = 3840.0;

// Views offer positions between these presets; a set outside them is not clamped.
data::DataValue<double>* WithUserBounds(data::DataValue<double>* value, double minimum) {
  value->AddPreset("USER_MINIMUM", minimum);
  value->AddPreset("USER_MAXIMUM", Scene::kMaximumLength);
  return value;
}

}  // namespace

Scene::Scene()
    : DataGroup("scene", "Scene group", {{"pattern", Cardinality::Many}}),
      name_(DeclareUndoableValue<std::string>(*this, "Name", "", "Name of this scene")),
      color_(DeclareUndoableValue(*this, "Color", Color{1.0, 0.0, 1.0, 0.8}, "The color of the scene")),
      length_(WithUserBounds(DeclareUndoableValue(*this, "Length", kBarLength, "The length of the scene in ticks."),
                             kBarLength)),
      loopStart_(WithUserBounds(
          DeclareTransientValue(*this, "LoopStart", 0.0, "The position in ticks that the loop starts at."), 0.0)),
      loopEnd_(WithUserBounds(
          DeclareTransientValue(*this, "LoopEnd", kBarLength, "The position in ticks that the loop ends at."), 0.0)),
      position_(DeclareTransientValue(*this, "Position", 0.0, "The position of the playhead in the scene.")),
      slotNumber_(
          DeclareUndoableValue<std::int32_t>(*this, "SlotNumber", -1, "Slot number corresponding to this scene.")) {
  AddCommand("SetLength", "Sets the length of the scene.", "id-command-scene-length-change", &Scene::HandleSetLength);
}

Scene::~Scene() = default;

std::vector<Pattern*> Scene::GetPatterns() const { return TypedChildren<Pattern>(*this, "pattern"); }

void Scene::ResetLoop(const CallerID* caller) {
  const auto alive = GetLifetime();
  if (!(loopStart_->Get() == 0.0)) loopStart_->Set(0.0, caller);
  if (alive.expired()) return;
  const double length = length_->Get();
  if (!(loopEnd_->Get() == length)) loopEnd_->Set(length, caller);
}

CommandResponse Scene::HandleSetLength(const DataCommand& command, const CallerID& caller) {
  double length = 0.0;
  if (!command.GetParameter("length", length)) {
    return CommandResponse::InvalidCommand("No or wrongly typed length parameter given");
  }
  // A scene without length would leave nothing to play or loop.
  if (!(length > 0.0 && length <= kMaximumLength)) {
    return CommandResponse::InvalidCommand("Length parameter is out of bounds");
  }
  const double old = length_->Get();
  const auto alive = GetLifetime();
  length_->Set(length, &caller);
  if (alive.expired()) return CommandResponse{};
  // A loop over the whole scene follows its length; any other loop stays.
  if (loopStart_->Get() == 0.0 && loopEnd_->Get() == old) {
    loopEnd_->Set(length, &caller);
    if (alive.expired()) return CommandResponse{};
  }
  LengthChanged.Invoke(old, length);
  return CommandResponse{};
}

}  // namespace velmor::tidewheel::model
