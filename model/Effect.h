#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// The effect loaded into a slot: its children are the effect's own nodes and connections, its
// main node the first child whose type key equals "Type". Main thread only.
class Effect : public audio::model::NodeGroup {
 public:
  Effect();
  ~Effect() override;

  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<std::string>& Type() const { return *type_; }
  data::DataValue<bool>& HasSidechain() const { return *hasSidechain_; }
  data::DataValue<std::vector<std::string>>& Parameters() const { return *parameters_; }
  data::DataValue<std::vector<int>>& LinkedParameters() const { return *linkedParameters_; }

  // Links parameter n (its place in "Parameters") to the effect macro, or unlinks it: one
  // event connection from the macro's port n to the main node's port 0, and the whole
  // "LinkedParameters" list stored back with the caller. Nothing when the state holds
  // already; logs and does nothing when n lies outside "LinkedParameters" or the macro or the
  // main node is missing.
  void SetParameterLinked(std::size_t n, bool linked, const data::CallerID* caller);

 private:
  data::DataGroup* MainNode() const;
  data::CommandResponse HandleLink(const data::DataCommand& command, const data::CallerID& caller, bool linked);
  data::CommandResponse HandleLinkParameter(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleUnlinkParameter(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleDecrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleIncrementBeats(const data::DataCommand& command, const data::CallerID& caller);
  void StepBeats(int step, const data::CallerID& caller);

  data::DataValue<std::string>* name_;
  data::DataValue<std::string>* type_;
  data::DataValue<bool>* hasSidechain_;
  data::DataValue<std::vector<std::string>>* parameters_;
  data::DataValue<std::vector<int>>* linkedParameters_;
};

}  // namespace velmor::tidewheel::model
