#include "model/AssetListViewColumn.h"

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

AssetListViewColumn::AssetListViewColumn()
    : DataGroup("assetListViewColumn", "Asset list view column properties", data::ALLOW_NO_CHILDREN),
      attribute_(DeclareSavedValue(*this, "Attribute", library::AssetAttribute{0}, "The attribute of the column")),
      width_(DeclareSavedValue(*this, "Width", 0.0, "The width of the column")),
      order_(DeclareSavedValue<std::int32_t>(*this, "Order", -1, "The order of the column")) {}

}  // namespace velmor::tidewheel::model
