#include "model/Effect.h"

#include <algorithm>

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/NodeConnections.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

constexpr const char* kEmptyEffectName = "None";

}  // namespace

Effect::Effect()
    : NodeGroup("effect", "Represents an effect we can load to an effect slot", data::ALLOW_ANY_CHILDREN),
      name_(DeclareSavedUndoableValue(*this, "Name", std::string(kEmptyEffectName),
                                      "The name of the currently loaded effect")),
      type_(DeclareSavedUndoableValue(*this, "Type", std::string(), "The type of the currently loaded effect")),
      hasSidechain_(
          DeclareSavedUndoableValue(*this, "HasSidechain", false, "Whether the loaded effect has a sidechain input")),
      parameters_(DeclareSavedUndoableValue(
          *this, "Parameters", std::vector<std::string>{},
          "The available parameters for the current effect (formatted as EffectType.EffectParameter)")),
      linkedParameters_(
          DeclareSavedUndoableValue(*this, "LinkedParameters", std::vector<int>{},
                                    "A list describing which parameters are linked/unlinked to the macro")) {
  AddCommand("LinkParameter", "Link the given parameter to the macro node", &Effect::HandleLinkParameter);
  AddCommand("UnlinkParameter", "Unlink the given parameter from the macro node", &Effect::HandleUnlinkParameter);
  AddCommand("DecrementBeats", "Decrement the beats index of the current effect node",
             "id-command-effect-beats-decrement", &Effect::HandleDecrementBeats);
  AddCommand("IncrementBeats", "Increment the beats index of the current effect node",
             "id-command-effect-beats-increment", &Effect::HandleIncrementBeats);
}

Effect::~Effect() = default;

data::DataGroup* Effect::MainNode() const {
  const std::string& type = type_->Get();
  return type.empty() ? nullptr : GetChild(type, 0);
}

void Effect::SetParameterLinked(std::size_t n, bool linked, const data::CallerID* caller) {
  std::vector<int> states = linkedParameters_->Get();
  if (n >= states.size()) {
    VELMOR_LOG_ERROR(Model) << "Effect index: " << n << " is outside the valid range: " << states.size();
    return;
  }
  if ((states[n] != 0) == linked) return;
  data::DataGroup* macro = GetChild("effectMacro", 0);
  data::DataGroup* node = MainNode();
  if (macro == nullptr || node == nullptr) {
    VELMOR_LOG_ERROR(Model) << "Effect '" << name_->Get() << "' has no macro or main node to link parameters with";
    return;
  }
  const audio::model::PortList port = {{static_cast<int>(n), 0}};
  if (linked) {
    audio::model::ConnectNodes(*macro, *node, audio::model::ConnectionType::Event, 1, port);
  } else {
    audio::model::DisconnectNodes(*macro, *node, audio::model::ConnectionType::Event, 1, port);
  }
  states[n] = linked ? 1 : 0;
  linkedParameters_->Set(std::move(states), caller);
}

data::CommandResponse Effect::HandleLink(const data::DataCommand& command, const data::CallerID& caller, bool linked) {
  const auto name = TextParameter(command, "name");
  if (!name) return data::CommandResponse::InvalidCommand("'name' parameter not supplied");
  const std::vector<std::string>& parameters = parameters_->Get();
  const auto found = std::find(parameters.begin(), parameters.end(), *name);
  if (found == parameters.end()) {
    return data::CommandResponse::InvalidCommand("Parameter '" + *name + "' does not exist");
  }
  SetParameterLinked(static_cast<std::size_t>(found - parameters.begin()), linked, &caller);
  return data::CommandResponse{};
}

data::CommandResponse Effect::HandleLinkParameter(const data::DataCommand& command, const data::CallerID& caller) {
  return HandleLink(command, caller, true);
}

data::CommandResponse Effect::HandleUnlinkParameter(const data::DataCommand& command, const data::CallerID& caller) {
  return HandleLink(command, caller, false);
}

data::CommandResponse Effect::HandleDecrementBeats(const data::DataCommand&, const data::CallerID& caller) {
  StepBeats(-1, caller);
  return data::CommandResponse{};
}

data::CommandResponse Effect::HandleIncrementBeats(const data::DataCommand&, const data::CallerID& caller) {
  StepBeats(1, caller);
  return data::CommandResponse{};
}

void Effect::StepBeats(int step, const data::CallerID& caller) {
  if (name_->Get() == kEmptyEffectName) return;
  data::DataGroup* node = MainNode();
  data::DataValue<std::int32_t>* beats = node == nullptr ? nullptr : data::GetTypedValue<std::int32_t>(*node, "Beats");
  if (beats != nullptr) beats->Set(beats->Get() + step, &caller);
}

}  // namespace velmor::tidewheel::model
