#pragma once

#include <string>
#include <vector>

#include "velmor/data/DataGroup.h"

namespace velmor::data {
template <typename T>
class DataValue;
}

namespace velmor::tidewheel::model {

// One audio device of the user's system, active or not, as the device controller found it.
class AudioDevice : public data::DataGroup {
 public:
  AudioDevice();
  ~AudioDevice() override;

  data::DataValue<std::string>& Id() const { return *id_; }
  data::DataValue<std::string>& Name() const { return *name_; }
  // The driver type; an "ASIO" device serves input and output at once.
  data::DataValue<std::string>& Type() const { return *type_; }
  data::DataValue<bool>& InputSupported() const { return *inputSupported_; }
  data::DataValue<bool>& OutputSupported() const { return *outputSupported_; }
  data::DataValue<std::vector<std::string>>& InputChannels() const { return *inputChannels_; }
  data::DataValue<std::vector<std::string>>& OutputChannels() const { return *outputChannels_; }

 private:
  data::DataValue<std::string>* id_;
  data::DataValue<std::string>* name_;
  data::DataValue<std::string>* type_;
  data::DataValue<bool>* inputSupported_;
  data::DataValue<bool>* outputSupported_;
  data::DataValue<std::vector<std::string>>* inputChannels_;
  data::DataValue<std::vector<std::string>>* outputChannels_;
};

// One MIDI device of the user's system, active or not.
class MidiDevice : public data::DataGroup {
 public:
  MidiDevice();
  ~MidiDevice() override;

  data::DataValue<std::string>& Id() const { return *id_; }
  data::DataValue<std::string>& Name() const { return *name_; }
  data::DataValue<bool>& Blocked() const { return *blocked_; }

 private:
  data::DataValue<std::string>* id_;
  data::DataValue<std::string>* name_;
  data::DataValue<bool>* blocked_;
};


}  // namespace velmor::tidewheel::model
