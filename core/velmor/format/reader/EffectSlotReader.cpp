// The effect slot records of a channel strip, and their side-chain descriptions.
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/CompressorNode.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/MacroNodes.h"
#include "model/Navigation.h"
#include "model/PluginNode.h"
#include "model/ProjectNavigation.h"
#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/JsonText.h"
#include "velmor/format/reader/ProjectReader.h"
#include "velmor/format/reader/ReaderAccessors.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {
namespace {

namespace model = tidewheel::model;

// Longer descriptions are not searched: no file writes one, and the search's depth grows with
// the text it matches.
constexpr std::size_t kMaxSidechainDescription = 256;

// A subscription that ends when it goes out of scope, or earlier when its list dies first.
class ScopedSubscription : public data::CallbackOwner {
 public:
  void RemoveCallbackHandle(data::CallbackHandleBase* handle) override {
    if (handle == handle_.get()) handle_.reset();
  }
  std::unique_ptr<data::CallbackHandleBase> handle_;
};

// The number of a part of a side-chain description: its second piece between underscores.
std::string PartNumber(const std::string& part) {
  std::vector<std::string> pieces;
  std::istringstream stream(part);
  for (std::string piece; std::getline(stream, piece, '_');) {
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces.size() > 1 ? pieces[1] : std::string();
}

// The endpoint, relative to the audio graph, of the trim node that feeds a compressor's side
// chain: that of a deck channel, or of one of its drum pads.
std::string SidechainEndpoint(const std::string& description) {
  static const std::regex kPattern("(drums_[0-9]+|sample_[0-9]+|instrument_[0-9]+|plugin_[0-9]+)[.]?(pad_[0-9]+)?");
  std::smatch match;
  if (description.size() > kMaxSidechainDescription || !std::regex_search(description, match, kPattern)) {
    ThrowReadError("Sidechain description is invalid: \"" + data::ShortenForLog(description, 80) + "\"", 0);
  }
  const std::string deck = PartNumber(match[1].str());
  if (!match[2].matched) return "deckChannel[" + deck + "].channelStrip.trim";
  return "deckChannel[" + deck + "].drumsDeck.channelStrip[" + PartNumber(match[2].str()) + "].trim";
}

}  // namespace

void ProjectReader::ReadEffectSlot(const rapidjson::Value& json, model::EffectSlot& slot) const {
  if (json.IsNull()) {
    slot.Unload();
    return;
  }
  LoadEffect(json, slot);
  const model::Effect* effect = model::GetEffect(slot);
  if (effect == nullptr) ThrowReadError("Effect was not created", 1);
  model::PluginInstance* instance = nullptr;
  std::unique_ptr<data::DataGroup> parameters;
  if (audio::model::EffectMacroNode* macro = model::GetEffectMacro(*effect)) {
    const double value = data::ReadJsonMember<double>(json, "value");
    RequireValue<double>(*macro, "Value").Set(value, nullptr);
    slot.MacroValue().Set(value, nullptr);
  } else if (const model::PluginNode* plugin = model::GetPlugin(*effect)) {
    instance = &RequirePluginInstance(*plugin);
    if (HasMember(json, "state")) {
      RequireValue<std::string>(*instance, "State").Set(data::ReadJsonMember<const char*>(json, "state"), nullptr);
    }
    parameters = CreateGroup(*instance, "pluginParameters");
    parameters->SetFactory(instance->GetFactory());
  }
  const auto readValue = [&](const std::string& key, const rapidjson::Value& value, const Variables& variables) {
    ReadEffectValue(key, value, variables, parameters.get(), slot);
  };
  data::EndpointFormat::Read(json, schema_.EffectSlotTable(), slot, schema_.GetValueFormats(), readValue, {}, {});
  if (parameters != nullptr && model::GetPluginParameterCount(*parameters) > 0) {
    instance->AddChildFromCaller(std::move(parameters), nullptr);
  }
}

void ProjectReader::LoadEffect(const rapidjson::Value& json, model::EffectSlot& slot) const {
  const std::string path = data::ReadJsonMember<const char*>(json, "effect");
  // The effect preset loader serves this one load and no other.
  ScopedSubscription loader;
  loader.handle_ = slot.EffectLoadCallbacks.Add(
      &loader, [this](model::EffectSlot& loading, const std::string& effectPath, std::int32_t index, bool& wired) {
        effectPresetLoader_(serialization_, loading, effectPath, index, wired);
      });
  const std::weak_ptr<data::DataGroup::Lifetime> alive = slot.GetLifetime();
  slot.Load(path, -1, nullptr, false);
  if (alive.expired()) ThrowReadError("Effect slot was removed while its effect loaded", 1);
}

void ProjectReader::ReadEffectValue(const std::string& key, const rapidjson::Value& json, const Variables&,
                                    data::DataGroup* parameters, model::EffectSlot& slot) const {
  if (key == "parameter") {
    if (parameters != nullptr) ReadPluginParameter(json, *parameters);
  } else if (key == "on") {
    if (!json.IsBool()) ThrowReadError("Bool expected for effect on value", 0);
    // A slot whose effect failed to load keeps its switch as loading left it.
    if (slot.FailedToLoad().Get()) return;
    audio::model::BooleanMacroNode* macro = model::GetBooleanMacro(slot);
    if (macro == nullptr) ThrowReadError("Failed to get child group", 1);
    RequireValue<bool>(*macro, "Value").Set(json.GetBool(), nullptr);
  } else if (key == "sidechain") {
    ReadSidechain(json, slot);
  } else {
    ThrowUnrecognizedKey(key);
  }
}

void ProjectReader::ReadSidechain(const rapidjson::Value& json, model::EffectSlot& slot) const {
  if (json.IsNull()) return;
  if (!json.IsString()) ThrowReadError("String expected for sidechain value", 0);
  const std::string endpoint = SidechainEndpoint(std::string(json.GetString(), json.GetStringLength()));
  const model::Effect* effect = model::GetEffect(slot);
  const data::DataGroup* compressor = effect == nullptr ? nullptr : model::GetCompressor(*effect);
  if (compressor == nullptr) ThrowReadError("Effect has sidechain but has no compressor child", 1);
  RequireValue<std::string>(*compressor, "PendingSidechainEndpoint").Set(endpoint, nullptr);
}

}  // namespace velmor::format
