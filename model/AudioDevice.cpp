#include "model/AudioDevice.h"

#include "model/ValueDeclarations.h"

namespace velmor::tidewheel::model {

using Texts = std::vector<std::string>;

AudioDevice::AudioDevice()
    : DataGroup("audioDevice", "A audio device (may be active or inactive)", {}),
      id_(DeclareTransientValue<std::string>(*this, "Id", "", "The ID of the audio device")),
      name_(DeclareTransientValue<std::string>(*this, "Name", "", "The name of the audio device")),
      type_(DeclareTransientValue<std::string>(*this, "Type", "", "The type of the audio device")),
      inputSupported_(DeclareTransientValue(*this, "InputSupported", false, "Whether Input is supported by the device")),
      outputSupported_(
          DeclareTransientValue(*this, "OutputSupported", false, "Whether Output is supported by the device")),
      inputChannels_(DeclareTransientValue<Texts>(*this, "InputChannels", {}, "Names of supported input channels")),
      outputChannels_(DeclareTransientValue<Texts>(*this, "OutputChannels", {}, "Names of supported output channels")) {}

AudioDevice::~AudioDevice() = default;

MidiDevice::MidiDevice()
    : DataGroup("midiDevice", "A midi device (may be active or inactive)", {}),
      id_(DeclareTransientValue<std::string>(*this, "Id", "", "The ID of the midi device")),
      name_(DeclareTransientValue<std::string>(*this, "Name", "", "The name of the midi device")),
      blocked_(DeclareTransientValue(*this, "Blocked", false, "Whether this midi device is blocked from activation")) {}

MidiDevice::~MidiDevice() = default;

}  // namespace velmor::tidewheel::model
