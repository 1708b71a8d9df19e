#pragma once

// A project with an audio graph and an arrangement: a scene track, audio tracks with their
// channels and samplers, a source deck with one sample, and scenes; commands reach the
// arrangement through the registry.

#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "model/Arrangement.h"
#include "model/AudioGraph.h"
#include "model/ChannelStrip.h"
#include "model/Clip.h"
#include "model/DeckNodes.h"
#include "model/Decks.h"
#include "model/GroupTypes.h"
#include "model/MixerNodes.h"
#include "model/PlaybackControlNodes.h"
#include "model/Project.h"
#include "model/Sample.h"
#include "model/Sampler.h"
#include "model/Scene.h"
#include "model/Track.h"
#include "model/TrackChannel.h"
#include "velmor/data/ActionList.h"
#include "velmor/data/DataGroupFactory.h"
#include "velmor/data/DataGroupSerializationJSON.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model::testing {

// A channel strip with every node a clip's playback parameters copy from.
inline std::unique_ptr<ChannelStrip> MakeChannelStrip() {
  auto strip = std::make_unique<ChannelStrip>();
  AppendChild(*strip, std::make_unique<audio::model::TrimNode>());
  AppendChild(*strip, std::make_unique<audio::model::ThreeBandEQNode>());
  AppendChild(*strip, std::make_unique<audio::model::ComboFilterNode>());
  AppendChild(*strip, std::make_unique<audio::model::PanNode>());
  AppendChild(*strip, std::make_unique<audio::model::LevelNode>());
  AppendChild(*strip, std::make_unique<MuteSoloNode>());
  return strip;
}

template <typename T>
void SetValue(data::DataGroup& group, const char* name, T value) {
  data::GetTypedValue<T>(group, name)->Set(std::move(value), nullptr);
}

template <typename T>
T ValueOf(const data::DataGroup& group, const char* name) {
  return data::GetTypedValue<T>(group, name)->Get();
}

class SongFixture : public ModelFixture {
 protected:
  SongFixture() : serialization(true, true, factory, nullptr) {
    RegisterGroupTypes(factory);
    core->SetFactory(&factory);
    core->SetSerializer(&serialization);
    registry.EnableUndo();
    project = AppendChild(*application, std::make_unique<Project>());
    graph = AppendChild(*project, std::make_unique<AudioGraph>());
    arrangement = AppendChild(*project, std::make_unique<Arrangement>());
    sceneChannel = AppendChild(*graph, std::make_unique<SceneTrackChannel>());
    AppendChild(*sceneChannel, MakeChannelStrip());
    sceneTrack = AddTrack(TrackType::SCENE, *sceneChannel);
    audioTracks = {AddAudioTrack(), AddAudioTrack()};
    deck = AddSourceDeck(2.0);
    scene = AppendChild(*project, std::make_unique<Scene>());
    std::vector<data::Id> order{sceneTrack->GetId()};
    for (Track* track : audioTracks) order.push_back(track->GetId());
    arrangement->TrackViewOrder().Set(order, nullptr);
    // As the engine keeps it: past the end of every clip.
    arrangement->Length().Set(1'000'000.0, nullptr);
    registry.GetActionList()->Clear();
  }
  // The tree goes before the factory and serialiser it refers to.
  ~SongFixture() override { core.reset(); }

  Track* AddTrack(TrackType type, const data::DataGroup& channel) {
    auto track = std::make_unique<Track>();
    track->Type().Set(type, nullptr);
    track->TrackChannelId().Set(channel.GetId(), nullptr);
    return AppendChild(*arrangement, std::move(track));
  }

  Track* AddAudioTrack() {
    auto* channel = AppendChild(*graph, std::make_unique<AudioTrackChannel>());
    AppendChild(*channel, std::make_unique<audio::model::SamplerNode>());
    AppendChild(*channel, MakeChannelStrip());
    return AddTrack(TrackType::AUDIO, *channel);
  }

  // A deck whose slot 0 holds a sample playing [0, seconds) with its own playback control.
  SourceDeck* AddSourceDeck(double seconds) {
    auto* added = AppendChild(*graph, std::make_unique<SourceDeck>());
    auto* sampler = AppendChild(*added, std::make_unique<audio::model::SamplerNode>());
    auto* slot = AppendChild(*sampler, std::make_unique<audio::model::SampleSlot>());
    auto* sample = AppendChild(*slot, std::make_unique<audio::model::Sample>());
    sample->EndPosition().Set(seconds, nullptr);
    SetValue(*sample, "SourceFileLength", seconds);
    SetValue(*sample, "Endless", false);
    AppendChild(*added, std::make_unique<audio::model::SourceDeckPlaybackControlNode>());
    AppendChild(*added, std::make_unique<audio::model::SamplePlaybackControlNode>());
    AppendChild(*added, MakeChannelStrip());
    return added;
  }

  audio::model::Sample& DeckSample(const SourceDeck& source) const {
    return *GetSample(*GetSampleSlot(*GetSampler(source), 0));
  }

  AudioTrackChannel& ChannelOf(const Track& track) const {
    return *static_cast<AudioTrackChannel*>(registry.Find(track.TrackChannelId().Get()));
  }

  // The pan position of the channel's strip.
  static data::DataValue<double>& PanOf(const data::DataGroup& channel) {
    return *data::GetTypedValue<double>(*GetPan(*GetChannelStrip(channel, 0)), "Position");
  }

  // An audio clip of the deck's sample over [start, start + length) on the track.
  Clip* AddAudioClip(Track& track, std::int32_t start, std::int32_t length) {
    return arrangement->CreateAudioClip(track, DeckSample(*deck), *deck, start, length, nullptr, true).first;
  }

  Clip* AddSceneClip(std::int32_t start, std::int32_t length) {
    auto clip = std::make_unique<Clip>();
    clip->Start().Set(start, nullptr);
    clip->Length().Set(length, nullptr);
    clip->SceneId().Set(scene->GetId(), nullptr);
    return sceneTrack->AddClip(std::move(clip), true);
  }

  Answer SendToArrangement(const std::string& name, const std::string& parameters = "{}") {
    return Send("application.project.arrangement", name, parameters);
  }

  void Select(const std::vector<const Clip*>& clips) {
    std::unordered_set<data::Id> ids;
    for (const Clip* clip : clips) ids.insert(clip->GetId());
    arrangement->SelectedClips().Set(ids, nullptr);
  }

  data::ActionList& Undo() const { return *registry.GetActionList(); }

  data::DataGroupFactory factory;
  data::DataGroupSerializationJSON serialization;
  Project* project = nullptr;
  AudioGraph* graph = nullptr;
  Arrangement* arrangement = nullptr;
  SceneTrackChannel* sceneChannel = nullptr;
  Track* sceneTrack = nullptr;
  std::vector<Track*> audioTracks;
  SourceDeck* deck = nullptr;
  Scene* scene = nullptr;
};

// (start, length) of every clip of the track, in child order.
inline std::vector<std::pair<std::int32_t, std::int32_t>> Spans(const Track& track) {
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;
  for (const Clip* clip : ClipChildren(track)) spans.emplace_back(clip->Start().Get(), clip->Length().Get());
  return spans;
}

}  // namespace velmor::tidewheel::model::testing
