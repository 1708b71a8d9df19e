#pragma once

#include "velmor/data/CallbackHandleList.h"
#include "velmor/data/DataGroup.h"

namespace velmor::tidewheel::model {

// The state of scene playback: whether it plays or records, which scene plays and which
// plays next. The engine keeps the play state; the "Play" command only asks it.
class ScenePlayer : public data::DataGroup {
 public:
  ScenePlayer();
  ~ScenePlayer() override;

  // Fired by "Play" with its flag (true: play, false: pause), skipping the command's caller.
  data::CallbackHandleList<bool> PlayRequested;

 private:
  data::CommandResponse HandlePlay(const data::DataCommand& command, const data::CallerID& caller);
};

}  // namespace velmor::tidewheel::model
