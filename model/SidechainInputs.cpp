#include "model/SidechainInputs.h"

#include <memory>
#include <vector>

#include "model/CompressorNode.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/Navigation.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model {

void RestoreSidechainInputs(data::DataGroup& group) {
  // Found first: rebuilding connections changes the audio graph's children.
  std::vector<std::weak_ptr<data::DataGroup::Lifetime>> compressors;
  for (const EffectsUnit* unit : EffectsUnitChildren(group)) {
    for (const EffectSlot* slot : EffectSlotChildren(*unit)) {
      const Effect* effect = GetEffect(*slot);
      if (CompressorNode* compressor = effect != nullptr ? GetCompressor(*effect) : nullptr) {
        compressors.push_back(compressor->GetLifetime());
      }
    }
  }
  for (const auto& lifetime : compressors) {
    const auto token = lifetime.lock();
    if (!token) continue;
    auto& compressor = static_cast<CompressorNode&>(*token->GetOwner());
    compressor.ConnectSidechain(compressor.SidechainEndpoint().Get(), nullptr);
  }
}

}  // namespace velmor::tidewheel::model
