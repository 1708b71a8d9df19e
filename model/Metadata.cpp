#include "model/Metadata.h"

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

Metadata::Metadata()
    : DataGroup("metadata", "Any metadata associated with a velmor asset at the time of loading it",
                data::ALLOW_NO_CHILDREN) {}

void Metadata::SetText(const std::string& name, const std::string& text, const data::CallerID* caller) {
  auto* value = data::GetTypedValue<std::string>(*this, name);
  if (value == nullptr) value = DeclareTransientValue<std::string>(*this, name.c_str(), "", "");
  value->Set(text, caller);
}

}  // namespace velmor::tidewheel::model
