#pragma once

#include <string>

#include "model/AudioNode.h"

namespace velmor::tidewheel::model {

// Scrubs through a source deck's song: while "IsScrubbing" is set the engine plays the file at
// "Path" around "Position", at the speed the position moves.
class ScrubbingNode : public audio::model::Node {
 public:
  ScrubbingNode();
  ~ScrubbingNode() override;

  data::DataValue<bool>& IsScrubbing() const { return *isScrubbing_; }
  data::DataValue<std::string>& Path() const { return *path_; }
  data::DataValue<double>& Position() const { return *position_; }

 private:
  data::DataValue<bool>* isScrubbing_;
  data::DataValue<std::string>* path_;
  data::DataValue<double>* position_;
};

// The group's "scrubbing" child, or null.
ScrubbingNode* GetScrubbingNode(const data::DataGroup& group);

}  // namespace velmor::tidewheel::model
