#include "model/CommandParameters.h"

#include "velmor/data/DataCommand.h"

namespace velmor::tidewheel::model {

namespace {

template <typename T>
std::optional<T> Read(const data::DataCommand& command, std::string_view name) {
  T value{};
  if (!command.GetParameter(name, value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::string> TextParameter(const data::DataCommand& command, std::string_view name) {
  return Read<std::string>(command, name);
}

std::optional<std::vector<std::string>> TextListParameter(const data::DataCommand& command, std::string_view name) {
  return Read<std::vector<std::string>>(command, name);
}

std::optional<std::int32_t> IntParameter(const data::DataCommand& command, std::string_view name) {
  return Read<std::int32_t>(command, name);
}

std::optional<double> DoubleParameter(const data::DataCommand& command, std::string_view name) {
  return Read<double>(command, name);
}

std::optional<bool> BoolParameter(const data::DataCommand& command, std::string_view name) {
  const data::ValueVariant flag = command.GetParameter(name);
  const bool* value = flag.Get<bool>();
  return value != nullptr ? std::optional<bool>(*value) : std::nullopt;
}

bool FlagParameter(const data::DataCommand& command, std::string_view name) {
  return BoolParameter(command, name).value_or(false);
}

data::CommandResponse Refuse(std::string text) {
  return data::CommandResponse{data::CommandResponse::INVALID_COMMAND, std::move(text), 0};
}

}  // namespace velmor::tidewheel::model
