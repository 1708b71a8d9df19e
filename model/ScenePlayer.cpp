#include "model/ScenePlayer.h"

#include "model/CommandParameters.h"
#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

ScenePlayer::ScenePlayer() : DataGroup("scenePlayer", "ScenePlayer group", data::ALLOW_NO_CHILDREN) {
  DeclareTransientValue(*this, "IsPlaying", false, "Whether the scene player is playing.");
  DeclareTransientValue(*this, "Record", false, "The recording state of the scene player.");
  DeclareTransientValue(*this, "RecordParameterAutomation", true,
                        "Whether or not to record parameter automation while record is true");
  DeclareTransientValue(*this, "Overdub", true, "The behaviour of recording.");
  DeclareTransientValue(*this, "PlayingSceneId", data::Id{},
                        "Id of the currently playing scene. Do not set this value from the API.");
  DeclareTransientValue(*this, "NextPlayingSceneId", data::Id{}, "Id of the next playing scene.");
  SetLinearRange(*DeclareTransientValue(*this, "ScrollPosition", 0.0,
                                        "The current vertical scroll position within the scene player."),
                 0.0, 1.0, 0.0);
  DeclareTransientValue(*this, "ShowAutomationView", false, "Whether the automation view is shown.");
  AddCommand("Play", "Plays/pauses the scene player", &ScenePlayer::HandlePlay);
}

ScenePlayer::~ScenePlayer() = default;

data::CommandResponse ScenePlayer::HandlePlay(const data::DataCommand& command, const data::CallerID& caller) {
  const auto play = BoolParameter(command, "play");
  if (!play) return data::CommandResponse::InvalidCommand("The scene player play state must be specified");
  PlayRequested.Invoke(*play, &caller);
  return data::CommandResponse{};
}

}  // namespace velmor::tidewheel::model
