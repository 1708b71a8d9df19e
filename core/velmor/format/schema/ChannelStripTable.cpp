#include "velmor/format/schema/ChannelStripTable.h"

#include "velmor/format/SchemaEntries.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format {

UserFileSchemaEntry BuildChannelStripTable(UserFileSchema& schema) {
  const auto value = [&schema](const char* key, const char* type, const char* endpoint, const char* text) {
    return schema.DefaultedNode(key, ValueEntry(type, endpoint), text);
  };
  const auto effects = [&schema](const char* key, const char* countKey, const char* callbackKey, const char* text) {
    return schema.DefaultedNode(key, OpenArrayEntry(countKey, "effect_index", CallbackEntry(callbackKey)), text);
  };
  return ObjectEntry(
      effects("pre_gain_effects", "pre_gain_effect_slot_count", "pre_gain_effect", "[]"),
      value("pre_gain_effects_beats", "int", "effectsUnit[0].BeatsMultiplier", "7"),
      value("gain", "double", "trim.Gain", "1.0"), value("high_eq", "double", "threeBandEQ.HighGain", "0.0"),
      value("mid_eq", "double", "threeBandEQ.MidGain", "0.0"), value("low_eq", "double", "threeBandEQ.LowGain", "0.0"),
      value("filter", "double", "comboFilter.Value", "0.0"), value("pan", "double", "pan.Position", "0.0"),
      value("volume", "double", "level.Gain", "1.0"),
      effects("post_fader_effects", "post_fader_effect_slot_count", "post_fader_effect", "[null,null,null]"),
      value("post_fader_effects_beats", "int", "effectsUnit[1].BeatsMultiplier", "7"),
      schema.DefaultedNode("mute", CallbackEntry("mute"), "false"),
      schema.DefaultedNode("solo", CallbackEntry("solo"), "false"),
      value("selected_filter_pan_dropdown_index", "int", "SelectedFilterPanDropdownIndex", "0"));
}

UserFileSchemaEntry BuildEffectSlotTable(UserFileSchema& schema) {
  return ObjectEntry(
      PlaceholderNode("effect"), PlaceholderNode("value"), PlaceholderNode("state"),
      schema.DefaultedNode("on", CallbackEntry("on"), "true"),
      schema.DefaultedNode("mode", ValueEntry("int", "EffectMode"), "0"),
      schema.DefaultedNode("parameters",
                           OpenArrayEntry("parameter_count", "parameter_index", CallbackEntry("parameter")), "[]"),
      schema.DefaultedNode("sidechain", CallbackEntry("sidechain"), "null"));
}

}  // namespace velmor::format
