#pragma once

#include <string>

#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

// Adds a "pluginParameter" with the index, value and name to a plug-in parameter list, at its
// insertion index. The parameter is made by the list's group factory. The parameter, or null
// when the list has no factory, the made group lacks "Index", "Value" or "Name", or the list
// refuses it. Main thread.
data::DataGroup* AddPluginParameter(data::DataGroup& parameters, int index, double value, const std::string& name);

}  // namespace velmor::tidewheel::model
