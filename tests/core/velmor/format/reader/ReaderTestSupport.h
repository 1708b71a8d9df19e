#pragma once

// A project as the project controller builds it before reading a file into it, a reader with a
// recording effect preset loader, and the least of the model groups that have not landed yet.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FakeMigrator.h"
#include "FakeResources.h"
#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/CompressorNode.h"
#include "model/DeckNodes.h"
#include "model/Effect.h"
#include "model/EffectSlot.h"
#include "model/EffectsUnit.h"
#include "model/GroupTypes.h"
#include "model/MacroNodes.h"
#include "model/Mixer.h"
#include "model/MixerNodes.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/ScenePlayer.h"
#include "velmor/Color.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataRegistry.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/data/UserFileException.h"
#include "velmor/format/reader/ProjectReader.h"
#include "velmor/format/schema/UserFileSchema.h"

namespace velmor::format::testing {

namespace model = tidewheel::model;

class TestPluginParameter : public data::DataGroup {
 public:
  TestPluginParameter() : DataGroup("pluginParameter", "", data::ALLOW_NO_CHILDREN) {
    AddValue<std::int32_t>("Index", -1, "", true, false);
    AddValue("Value", 0.0, "", true, false);
    AddValue("Name", std::string(), "", true, false);
  }
};

// Gives the group the value, declaring it first where the group's class does not (yet).
template <typename T>
void EnsureValue(data::DataGroup& group, const char* name, T value) {
  if (auto* declared = data::GetTypedValue<T>(group, name)) {
    declared->Set(std::move(value), nullptr);
  } else {
    group.AddValue(name, std::move(value), "", true, false);
  }
}

template <typename T>
T ValueOf(const data::DataGroup& group, const char* name) {
  const auto* value = data::GetTypedValue<T>(group, name);
  EXPECT_NE(value, nullptr) << name;
  return value == nullptr ? T{} : value->Get();
}

// The code of the UserFileException the function throws; -1 for none.
template <typename Function>
int FailureCode(Function&& function) {
  try {
    function();
  } catch (const UserFileException& error) {
    return error.GetCode();
  }
  return -1;
}

// Stands in for the effect slot controller's preset loader: records each load and builds the
// effect a path names. "missing" builds none and marks the slot failed, "broken" builds one and
// marks the slot failed; a path holding "compressor" adds a compressor to the built-in effect with
// its macro that every other path builds. Plug-in paths load in the slot and never come here.
struct RecordingEffectLoader {
  void operator()(const data::DataGroupSerialization&, model::EffectSlot& slot, const std::string& path,
                  std::int32_t index, bool&) {
    loads.push_back(path);
    indices.push_back(index);
    if (data::DataGroup* old = slot.GetChild("effect", 0)) slot.RemoveChild(old, nullptr);
    if (path == "missing") {
      slot.FailedToLoad().Set(true, nullptr);
      return;
    }
    if (path == "broken") slot.FailedToLoad().Set(true, nullptr);
    auto effect = std::make_unique<model::Effect>();
    effect->AddChild(std::make_unique<audio::model::EffectMacroNode>());
    if (path.find("compressor") != std::string::npos) {
      auto compressor = std::make_unique<model::CompressorNode>();
      EnsureValue(*compressor, "PendingSidechainEndpoint", std::string());
      effect->AddChild(std::move(compressor));
    }
    slot.AddChild(std::move(effect));
  }

  std::vector<std::string> loads;
  std::vector<std::int32_t> indices;
};

class ReaderFixture : public ::testing::Test {
 protected:
  ReaderFixture() {
    factory_.Register<TestPluginParameter>("pluginParameter");
    model::RegisterGroupTypes(factory_);
    // As the project controller sets them: groups inserted later take both.
    project_->SetSerializer(&serialization_);
    project_->SetFactory(&factory_);
    project_->SetRegistry(&registry_);
    audioGraph_ = static_cast<model::AudioGraph*>(project_->AddChild(std::make_unique<model::AudioGraph>()));
    arrangement_ = static_cast<model::Arrangement*>(project_->AddChild(std::make_unique<model::Arrangement>()));
    mixer_ = static_cast<model::Mixer*>(project_->AddChild(std::make_unique<model::Mixer>()));
    project_->AddChild(std::make_unique<model::ScenePlayer>());
    colors_ = static_cast<model::AudioDeckColorCollection*>(
        project_->AddChild(std::make_unique<model::AudioDeckColorCollection>()));
    colors_->AddValue<std::int32_t>("CurrentColorIndex", 0, "", true, false);
    colors_->AddValue("Colors", std::vector<Color>{Color{1, 0, 0, 1}, Color{0, 1, 0, 1}, Color{0, 0, 1, 1}}, "", true,
                      false);
  }
  ~ReaderFixture() override { project_.reset(); }

  ProjectReadResult::Code Read(const std::string& text) { return reader_.ReadProject(*project_, text).code; }

  // A channel strip with its nodes, two effects units and a mute-solo node, under a channel of
  // the project so that it has the project's factory.
  model::ChannelStrip& AddChannelStrip(data::DataGroup& owner) {
    auto* strip = static_cast<model::ChannelStrip*>(owner.AddChild(std::make_unique<model::ChannelStrip>()));
    strip->AddChild(std::make_unique<audio::model::TrimNode>());
    strip->AddChild(std::make_unique<audio::model::ThreeBandEQNode>());
    strip->AddChild(std::make_unique<audio::model::ComboFilterNode>());
    strip->AddChild(std::make_unique<audio::model::PanNode>());
    strip->AddChild(std::make_unique<audio::model::LevelNode>());
    strip->AddChild(std::make_unique<model::EffectsUnit>());
    strip->AddChild(std::make_unique<model::EffectsUnit>());
    strip->AddChild(std::make_unique<model::MuteSoloNode>());
    return *strip;
  }

  FakeMigrator migrator_;
  FakeResources resources_;
  UserFileSchema schema_{migrator_};
  data::DataGroupFactory factory_;
  data::DataGroupSerializationJSON serialization_{false, false, factory_, &resources_};
  const std::string projectFolder_ = "/projects/";
  const std::string contentFolder_ = "/content/";
  RecordingEffectLoader loader_;
  ProjectReader reader_{
      schema_,
      serialization_,
      resources_,
      projectFolder_,
      contentFolder_,
      false,
      [this](const data::DataGroupSerialization& serialization, model::EffectSlot& slot, const std::string& path,
             std::int32_t index, bool& wired) { loader_(serialization, slot, path, index, wired); }};
  data::DataRegistry registry_{"LoadProjectRegistry"};
  std::unique_ptr<model::Project> project_ = std::make_unique<model::Project>();
  model::AudioGraph* audioGraph_ = nullptr;
  model::Arrangement* arrangement_ = nullptr;
  model::Mixer* mixer_ = nullptr;
  model::AudioDeckColorCollection* colors_ = nullptr;
};

}  // namespace velmor::format::testing
