#include "model/AudioClipPlaybackParameters.h"

#include <initializer_list>
#include <utility>

#include "model/ChannelStrip.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/logging/Log.h"

namespace velmor::tidewheel::model {

namespace {

// (own value, value of the strip's node) pairs copied from one node.
using ValuePairs = std::initializer_list<std::pair<const char*, const char*>>;

void CopyNodeValues(data::DataGroup& parameters, const data::DataGroup* node, ValuePairs pairs,
                    const char* missingText) {
  if (node == nullptr) {
    VELMOR_LOG_ERROR(Model) << missingText;
    return;
  }
  for (const auto& [own, source] : pairs) {
    const auto* from = data::GetTypedValue<double>(*node, source);
    auto* to = data::GetTypedValue<double>(parameters, own);
    if (from != nullptr && to != nullptr) to->Set(from->Get(), nullptr);
  }
}

}  // namespace

AudioClipPlaybackParameters::AudioClipPlaybackParameters()
    : DataGroup("audioClipPlaybackParameters", "", data::ALLOW_NO_CHILDREN) {
  DeclareUndoableValue(*this, "Trim", 1.0, "The trim gain applied to the clip output");
  DeclareUndoableValue(*this, "LowEQGain", 0.0, "The gain of the low shelf filter applied to the clip output");
  DeclareUndoableValue(*this, "MidEQGain", 0.0, "The gain of the mid shelf filter applied to the clip output");
  DeclareUndoableValue(*this, "HighEQGain", 0.0, "The gain of the high shelf filter applied to the clip output");
  DeclareUndoableValue(*this, "ComboFilterValue", 0.0,
                       "Mix between low and high pass filters in combo filter applied to the clip output");
  DeclareUndoableValue(*this, "PanPosition", 0.0, "Pan position between left and right audio channels");
  DeclareUndoableValue(*this, "Level", 1.0, "The level gain applied to the clip output");
}

AudioClipPlaybackParameters::~AudioClipPlaybackParameters() = default;

void AudioClipPlaybackParameters::CopyFromChannelStrip(const ChannelStrip& strip) {
  CopyNodeValues(*this, GetTrim(strip), {{"Trim", "Gain"}}, "Channel strip does not contain Trim node");
  CopyNodeValues(*this, GetThreeBandEQ(strip),
                 {{"LowEQGain", "LowGain"}, {"MidEQGain", "MidGain"}, {"HighEQGain", "HighGain"}},
                 "Channel strip does not contain Three Band EQ node");
  CopyNodeValues(*this, GetComboFilter(strip), {{"ComboFilterValue", "Value"}},
                 "Channel strip does not contain Combo Filter node");
  CopyNodeValues(*this, GetPan(strip), {{"PanPosition", "Position"}}, "Channel strip does not contain Pan node");
  CopyNodeValues(*this, GetLevel(strip), {{"Level", "Gain"}}, "Channel strip does not not contain Level node");
}

}  // namespace velmor::tidewheel::model
