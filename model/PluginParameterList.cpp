#include "model/PluginParameterList.h"

#include <cstdint>
#include <memory>

#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

data::DataGroup* AddPluginParameter(data::DataGroup& parameters, int index, double value, const std::string& name) {
  data::DataGroupFactory* factory = parameters.GetFactory();
  std::unique_ptr<data::DataGroup> parameter = factory == nullptr ? nullptr : factory->Create("pluginParameter");
  if (parameter == nullptr) return nullptr;
  auto* indexValue = data::GetTypedValue<std::int32_t>(*parameter, "Index");
  auto* valueValue = data::GetTypedValue<double>(*parameter, "Value");
  auto* nameValue = data::GetTypedValue<std::string>(*parameter, "Name");
  if (indexValue == nullptr || valueValue == nullptr || nameValue == nullptr) return nullptr;
  indexValue->Set(index, nullptr);
  valueValue->Set(value, nullptr);
  nameValue->Set(name, nullptr);
  return parameters.AddChild(std::move(parameter));
}

}  // namespace velmor::tidewheel::model
