#pragma once

#include <string>
#include <vector>

#include "model/AudioNode.h"

namespace velmor::audio::model {

// Drives parameters of other nodes from one macro value through its "rule" children; the
// engine evaluates the rules, the model holds them.
class MacroNode : public Node {
 public:
  // The plain macro "macro", without a value of its own.
  MacroNode();
  ~MacroNode() override;

 protected:
  explicit MacroNode(std::string typeKey);
};

// A macro driven by a switch.
class BooleanMacroNode : public MacroNode {
 public:
  BooleanMacroNode();

  data::DataValue<bool>& Value() const { return *value_; }

 private:
  data::DataValue<bool>* value_;
};

// A macro driven by a position 0 to 1.
class EffectMacroNode : public MacroNode {
 public:
  EffectMacroNode();

  data::DataValue<double>& Value() const { return *value_; }

 private:
  data::DataValue<double>* value_;
};

// One rule of a macro: named input parameters passed through its function children, in
// order, onto the output parameter.
class Rule : public data::DataGroup {
 public:
  Rule();
  ~Rule() override;

  data::DataValue<std::vector<std::string>>& Inputs() const { return *inputs_; }
  data::DataValue<std::string>& Output() const { return *output_; }

 private:
  data::DataValue<std::vector<std::string>>* inputs_;
  data::DataValue<std::string>* output_;
};

// A rule function that maps an input range onto an output range. CurveType (0 linear,
// 1 logarithmic) and ClampInput (0 or 1) are numbers used as a choice and a switch.
class Range : public data::DataGroup {
 public:
  Range();
  ~Range() override;
};

}  // namespace velmor::audio::model
