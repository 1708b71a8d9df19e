#pragma once

#include <string>

#include "model/AudioNode.h"
#include "velmor/data/CommandResponse.h"

namespace velmor::data {
class DataCommand;
}

namespace velmor::tidewheel::model {

// Plays an instrument file through its sampler. The engine's instrument deck controller loads
// the file named by "PendingInstrumentFilePath" and writes the results back. Main thread only.
class InstrumentDeck : public audio::model::NodeGroup {
 public:
  // Attached by the engine's instrument deck controller.
  class InstrumentDeckInterface : public data::DataGroup::ControllerInterface {
   public:
    // Writes an instrument file from the samples of the directory under the name, then sets it
    // on the deck (SetInstrument).
    virtual void CreateInstrument(const std::string& directory, const std::string& name) = 0;
  };

  InstrumentDeck();
  ~InstrumentDeck() override;

  // The one way to load an instrument: clears "InstrumentFilePath" and names the file in
  // "PendingInstrumentFilePath" for the engine to load.
  void SetInstrument(const std::string& path, const data::CallerID* caller);

  data::DataValue<std::string>& PendingInstrumentFilePath() const { return *pendingInstrumentFilePath_; }
  data::DataValue<std::string>& InstrumentFilePath() const { return *instrumentFilePath_; }

 private:
  void DeclareSoundValues();
  void DeclareKeyboardValues();

  data::CommandResponse HandleSetInstrument(const data::DataCommand& command, const data::CallerID& caller);
  data::CommandResponse HandleCreateAndSetInstrument(const data::DataCommand& command, const data::CallerID& caller);

  data::DataValue<std::string>* pendingInstrumentFilePath_;
  data::DataValue<std::string>* instrumentFilePath_;
};

}  // namespace velmor::tidewheel::model
