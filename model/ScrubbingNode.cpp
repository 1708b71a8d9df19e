#include "model/ScrubbingNode.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::tidewheel::model {

ScrubbingNode::ScrubbingNode()
    : Node("scrubbing", "Scrubbing Node", data::ALLOW_NO_CHILDREN),
      isScrubbing_(DeclareTransientValue(*this, "IsScrubbing", false,
                                         "Whether or not the node should be scrubbing right now.")),
      path_(DeclareSavedUndoableValue(*this, "Path", std::string(), "A file path to the source audio")),
      position_(DeclareTransientValue(
          *this, "Position", 0.0,
          "Current position of the scrub. The velocity in which to scrub is derived from this data.")) {}

ScrubbingNode::~ScrubbingNode() = default;

ScrubbingNode* GetScrubbingNode(const data::DataGroup& group) {
  return group.GetTypedChild<ScrubbingNode>("scrubbing", 0);
}

}  // namespace velmor::tidewheel::model
