// The channel strip records of every mixer channel a project family file stores.
#include <string>

#include "model/ChannelStrip.h"
#include "model/DeckNodes.h"
#include "model/EffectsUnit.h"
#include "velmor/format/reader/ProjectReader.h"
#include "velmor/format/reader/ReaderAccessors.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

constexpr const char* kPreGainEffect = "pre_gain_effect";
constexpr const char* kPostFaderEffect = "post_fader_effect";

}  // namespace

void ProjectReader::ReadChannelStrip(model::ChannelStrip& channelStrip, const rapidjson::Value& json,
                                     const Variables& variables) const {
  const auto readValue = [&](const std::string& key, const rapidjson::Value& value, const Variables& bound) {
    ReadChannelStripValue(key, value, bound, channelStrip);
  };
  const auto readArrayLength = [&](const std::string& key, std::int32_t count, const Variables& bound) {
    ReadChannelStripArrayLength(key, count, bound, channelStrip);
  };
  data::EndpointFormat::Read(json, schema_.ChannelStripTable(), channelStrip, schema_.GetValueFormats(), readValue,
                             readArrayLength, variables);
}

void ProjectReader::ReadChannelStripArrayLength(const std::string& key, std::int32_t count, const Variables&,
                                                model::ChannelStrip& channelStrip) const {
  int unit = -1;
  if (key == "pre_gain_effect_slot_count") unit = 0;
  if (key == "post_fader_effect_slot_count") unit = 1;
  if (unit < 0) return;
  // A unit holds no more slots than its chain can wire.
  if (count > model::EffectsUnit::kMaxEffectSlots) {
    ThrowReadError("Too many effect slots: " + std::to_string(count) + ", at most " +
                       std::to_string(model::EffectsUnit::kMaxEffectSlots),
                   0);
  }
  RequireEffectsUnit(channelStrip, unit).SetEffectSlotCount(static_cast<unsigned>(count));
}

void ProjectReader::ReadChannelStripValue(const std::string& key, const rapidjson::Value& json,
                                          const Variables& variables, model::ChannelStrip& channelStrip) const {
  if (key == kPreGainEffect || key == kPostFaderEffect) {
    const model::EffectsUnit& unit = RequireEffectsUnit(channelStrip, key == kPreGainEffect ? 0 : 1);
    ReadEffectSlot(json, RequireEffectSlot(unit, GetVariable(variables, "effect_index")));
  } else if (key == "mute" || key == "solo") {
    ReadMuteSolo(key, json, channelStrip);
  } else {
    ThrowUnrecognizedKey(key);
  }
}

void ProjectReader::ReadMuteSolo(const std::string& key, const rapidjson::Value& json,
                                 model::ChannelStrip& channelStrip) const {
  // A deck preset never changes whether its channel is muted or soloed.
  if (deckPreset_) return;
  const bool mute = key == "mute";
  if (!json.IsBool()) ThrowReadError(mute ? "Mute value must be bool" : "Solo value must be bool", 0);
  RequireValue<bool>(RequireMuteSolo(channelStrip), mute ? "Muted" : "Soloed").Set(json.GetBool(), nullptr);
}

}  // namespace velmor::format
