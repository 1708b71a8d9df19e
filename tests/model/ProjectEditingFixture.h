#pragma once

// A project in the model's tree with a deck channel of each type built by hand, the way the
// deck templates lay them out as far as the editing commands look: the deck, its sound
// source, the pitch control of a sample deck, the pads of a drums deck and a channel strip
// with a level node.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AudioNodeTestSupport.h"
#include "model/ChannelStrip.h"
#include "model/CurveSequence.h"
#include "model/Decks.h"
#include "model/MixerNodes.h"
#include "model/Navigation.h"
#include "model/Pattern.h"
#include "model/PlaybackControlNodes.h"
#include "model/PluginNode.h"
#include "model/Project.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/ScenePlayer.h"
#include "model/SequenceBinding.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataValue.h"

namespace velmor::tidewheel::model::testing {

class ProjectEditingFixture : public AudioNodeFixture {
 protected:
  ProjectEditingFixture() : serialization(true, true, factory, nullptr) {
    // Undo puts removed groups back through the tree's serialiser and factory.
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    registry.EnableUndo();
    project = static_cast<Project*>(graph->GetParent());
    project->AddChild(Make("scenePlayer"));
  }
  // The tree goes before the factory and serialiser it refers to.
  ~ProjectEditingFixture() override { core.reset(); }

  // Appends a deck channel of the type ("Sample", "Drums", "Instrument" or "Plugin").
  DeckChannel* AddDeckChannel(const std::string& type) {
    auto* channel = static_cast<DeckChannel*>(graph->AddChild(Make("deckChannel")));
    data::GetTypedValue<std::string>(*channel, "Type")->Set(type, nullptr);
    const std::string deckKey = type == "Sample"       ? "sourceDeck"
                                : type == "Drums"      ? "drumsDeck"
                                : type == "Instrument" ? "instrumentDeck"
                                                       : "pluginDeck";
    data::DataGroup* deck = channel->AddChild(Make(deckKey));
    deck->AddChild(Make(type == "Plugin" ? "plugin" : "sampler"));
    if (type == "Sample") deck->AddChild(Make("sourceDeckPlaybackControlNode"));
    if (type == "Drums") {
      for (int pad = 0; pad < 4; ++pad) deck->AddChild(Make("channelStrip"))->AddChild(Make("level"));
    }
    channel->AddChild(Make("channelStrip"))->AddChild(Make("level"));
    return channel;
  }

  // Appends a scene with a pattern for each deck channel, as the scene commands lay it out.
  Scene* AddSceneByHand() {
    auto* scene = static_cast<Scene*>(project->AddChild(Make("scene")));
    for (const DeckChannel* channel : graph->GetDeckChannels()) {
      auto* pattern = static_cast<Pattern*>(scene->AddChild(Make("pattern")));
      pattern->DeckChannelId().Set(channel->GetId(), nullptr);
    }
    return scene;
  }

  Pattern* PatternOf(int scene, int channel) const { return GetScene(*project, scene)->GetPatterns().at(channel); }

  // The channel's level gain, the parameter the tests automate.
  data::DataValueBase& Gain(const DeckChannel& channel) const {
    return *GetLevel(*GetChannelStrip(channel, 0))->GetValue("Gain");
  }

  Answer SendToProject(const std::string& name, const std::string& parameters = "{}") {
    return RunCommand(registry, outgoing, caller, R"("id":)" + std::to_string(project->GetId()), name, parameters);
  }

  // The project as saved, with identifiers and every value: equal texts are equal projects.
  std::string Image() const { return serialization.Serialize(*project); }
  // Where two images part, with some text around, for a readable failure.
  static std::string FirstDifference(const std::string& expected, const std::string& actual) {
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    if (at == expected.size() && at == actual.size()) return {};
    const std::size_t from = at < 200 ? 0 : at - 200;
    return "expected ..." + expected.substr(from, 300) + "\nactual   ..." + actual.substr(from, 300);
  }
  ::testing::AssertionResult SameImage(const std::string& expected) const {
    const std::string difference = FirstDifference(expected, Image());
    if (difference.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << difference;
  }

  void Undo() { registry.GetActionList()->Undo(); }
  std::size_t UndoSteps() const { return registry.GetActionList()->GetHistorySize(); }

  std::vector<CurveSequence*> Curves() const { return GetCurveSequences(*project); }
  std::vector<CurveSequence*> IdleCurves() const {
    std::vector<CurveSequence*> idle;
    for (CurveSequence* curve : Curves()) {
      if (curve->Idle().Get()) idle.push_back(curve);
    }
    return idle;
  }
  // The identifiers of the sequences the pattern binds, in order.
  static std::vector<std::int32_t> BoundIds(const Pattern& pattern) {
    std::vector<std::int32_t> ids;
    for (const SequenceBinding* binding : SequenceBindingChildren(pattern)) ids.push_back(binding->SequenceId().Get());
    return ids;
  }

  data::DataGroupSerializationJSON serialization;
  Project* project = nullptr;
};

}  // namespace velmor::tidewheel::model::testing
