#include "model/MacroNodes.h"

#include "model/ValueDeclarations.h"
#include "velmor/data/DataValueTypes.h"

namespace velmor::audio::model {

namespace {

using tidewheel::model::DeclareSavedUndoableValue;

constexpr const char* kMacroValueDescription =
    "The macro value, changes to which will be propagated to connected nodes using the rules associated with the "
    "macro node.";

}  // namespace

MacroNode::MacroNode() : MacroNode("macro") {}

MacroNode::MacroNode(std::string typeKey) : Node(std::move(typeKey), {{"rule", Cardinality::Many}}) {}

MacroNode::~MacroNode() = default;

BooleanMacroNode::BooleanMacroNode()
    : MacroNode("booleanMacro"),
      value_(tidewheel::model::DeclareUndoableValue(*this, "Value", false, kMacroValueDescription)) {}

EffectMacroNode::EffectMacroNode()
    : MacroNode("effectMacro"), value_(DeclareSavedUndoableValue(*this, "Value", 0.0, kMacroValueDescription)) {
  tidewheel::model::SetLinearRange(*value_, 0.0, 1.0, 0.0);
}

Rule::Rule()
    : DataGroup("rule", "Macro rule that processes input parameters through its functions.", data::ALLOW_ANY_CHILDREN),
      inputs_(DeclareSavedUndoableValue(*this, "Inputs", std::vector<std::string>{},
                                        "The inputs parameter names of macro rule")),
      output_(DeclareSavedUndoableValue(*this, "Output", std::string(), "Output parameter name of macro rule")) {}

Rule::~Rule() = default;

Range::Range() : DataGroup("range", "Macro rule function for processing value ranges", data::ALLOW_NO_CHILDREN) {
  DeclareSavedUndoableValue(*this, "MinIn", 0.0, "Minimum input");
  DeclareSavedUndoableValue(*this, "MaxIn", 0.0, "Maximum input");
  DeclareSavedUndoableValue(*this, "MinOut", 0.0, "Minimum output");
  DeclareSavedUndoableValue(*this, "MaxOut", 0.0, "Maximum output");
  DeclareSavedUndoableValue(*this, "CurveType", 0.0,
                            "The type of curve we denormalise the macro input over (0.0 = linear, 1.0 = logarithmic)");
  DeclareSavedUndoableValue(*this, "ClampInput", 0.0,
                            "Whether the range will clamp input values to always be inside its defined input range "
                            "(0.0 = false, 1.0 = true)");
}

Range::~Range() = default;

}  // namespace velmor::audio::model
