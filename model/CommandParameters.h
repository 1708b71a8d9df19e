#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// Readers of a command's JSON parameters: each gives nothing when the member is missing or
// of another JSON kind.
std::optional<std::string> TextParameter(const data::DataCommand& command, std::string_view name);
// A JSON array; elements of another kind are skipped.
std::optional<std::vector<std::string>> TextListParameter(const data::DataCommand& command, std::string_view name);
// A JSON integer that fits in 32 signed bits (a number with a fraction does not).
std::optional<std::int32_t> IntParameter(const data::DataCommand& command, std::string_view name);
// A JSON number, with or without a fraction.
std::optional<double> DoubleParameter(const data::DataCommand& command, std::string_view name);
// A JSON true or false.
std::optional<bool> BoolParameter(const data::DataCommand& command, std::string_view name);
// True only for the JSON value true; never an error.
bool FlagParameter(const data::DataCommand& command, std::string_view name);

// An INVALID_COMMAND answer that is not logged.
data::CommandResponse Refuse(std::string text);

}  // namespace velmor::tidewheel::model
