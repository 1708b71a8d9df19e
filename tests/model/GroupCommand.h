#pragma once

#include <string>

#include <gtest/gtest.h>

#include "velmor/data/DataCommand.h"
#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model::testing {

// Runs the named command on the group itself, with the parameters given as JSON text.
inline data::CommandResponse SendToGroup(data::DataGroup& group, const std::string& name,
                                         const std::string& parameters, const data::CallerID& caller) {
  const data::DataCommand command("{\"id\":" + std::to_string(group.GetId()) + ",\"object_type\":\"" +
                                  group.GetName() + "\",\"name\":\"" + name + "\",\"parameters\":" + parameters +
                                  "}");
  EXPECT_TRUE(command.IsValid()) << parameters;
  return group.ProcessCommand(command, caller);
}

}  // namespace velmor::tidewheel::model::testing
