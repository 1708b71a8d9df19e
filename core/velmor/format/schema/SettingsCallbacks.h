#pragma once

#include "velmor/data/EndpointFormat.h"

namespace velmor::tidewheel::model {
class Settings;
}

namespace velmor::format {

// The four callbacks with which the settings table reads and writes a settings group: the
// asset-list columns' attributes, and the creation and counting of the asset-list columns,
// onboarding users and their tours. Any key they do not serve throws UserFileException with
// code 2 and no log line. They keep references to the group and the formats, which must
// outlive them; they run on the thread that applies the table.
struct SettingsCallbacks {
  data::EndpointFormat::ReadValueCallback readValue;
  data::EndpointFormat::ReadArrayLengthCallback readArrayLength;
  data::EndpointFormat::WriteValueCallback writeValue;
  data::EndpointFormat::WriteArrayLengthCallback writeArrayLength;
};

SettingsCallbacks MakeSettingsCallbacks(tidewheel::model::Settings& settings, const data::DataTypeRegistry& formats);

}  // namespace velmor::format
