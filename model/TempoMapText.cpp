#include "model/TempoMapText.h"

#include "model/ModelConstants.h"
#include "velmor/Base64.h"
#include "velmor/audio/TempoMap.h"

namespace velmor::tidewheel::model {

std::string TempoMapToString(const musical_theory::TempoMap* tempoMap) {
  if (tempoMap == nullptr) return {};
  return EncodeBase64(musical_theory::TempoMap::ToBytes(*tempoMap));
}

std::unique_ptr<musical_theory::TempoMap> TempoMapFromString(std::string_view text) {
  if (text.empty() || text == UNDEFINED_TEMPO_MAP) return nullptr;
  const std::vector<std::uint8_t> bytes = DecodeBase64(text);
  if (bytes.empty()) return nullptr;
  return musical_theory::TempoMap::FromBytes(bytes);
}

}  // namespace velmor::tidewheel::model
