#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestSupport.h"
#include "RecordingUsageEvents.h"
#include "core/velmor/device/DeviceTestSupport.h"
#include "engine/DeviceController.h"
#include "engine/MidiDeviceManager.h"
#include "model/Settings.h"
#include "velmor/control/InputEventDispatcher.h"
#include "velmor/control/OutputEventDispatcher.h"
#include "velmor/data/DataResources.h"
#include "velmor/data/DataValue.h"
#include "velmor/data/DataValueTypes.h"
#include "velmor/device/AudioDeviceConnection.h"
#include "velmor/device/AudioDeviceStream.h"
#include "velmor/device/MidiScripted.h"

namespace velmor::tidewheel::engine::testing {

class NoResources : public data::DataResources {
 public:
  std::string ReadResource(const std::string&) override { return {}; }
};

// An application group with its settings in a registry that answers JSON commands, the TEST
// audio devices, scripted MIDI ports, and a device controller made and remade on demand, as
// the engine makes one at each start.
class DeviceControllerFixture : public model::testing::ModelFixture {
 protected:
  DeviceControllerFixture() {
    device::midi::ScriptedMidiPorts::Get().Reset();
    settings = static_cast<model::Settings*>(application->AddChild(std::make_unique<model::Settings>()));
    analytics::SetUsageEvents(events);
  }
  ~DeviceControllerFixture() override {
    controller.reset();
    analytics::SetUsageEvents(nullptr);
    device::midi::ScriptedMidiPorts::Get().Reset();
  }

  void Start() {
    controller = std::make_unique<DeviceController>(*application, resources, *audioDevices, stream, secondary, midi,
                                                    inputEvents, outputEvents, [this] { ++midiActivity; });
  }
  void Restart() {
    controller.reset();
    Start();
  }

  model::Devices& Devices() const { return controller->GetDevices(); }

  template <typename T>
  data::DataValue<T>& Setting(const char* name) const {
    return *data::GetTypedValue<T>(*settings, name);
  }

  // Sends the command to the devices group through the registry.
  model::testing::Answer SendToDevices(const std::string& name, const std::string& parameters = "{}") {
    return Send("application.devices", name, parameters);
  }

  // The analytics actions and labels sent since the last call.
  std::vector<std::string> TakeEvents() {
    std::vector<std::string> taken;
    for (const auto& event : events->Events()) {
      EXPECT_EQ(event.category, "Connection");
      EXPECT_EQ(event.value, -1);
      taken.push_back(event.action + ": " + event.label);
    }
    events = std::make_shared<analytics::testing::RecordingUsageEvents>();
    analytics::SetUsageEvents(events);
    return taken;
  }

  device::testing::ScopedJuce juce;
  std::unique_ptr<device::AudioDeviceManager> audioDevices = device::testing::MakeManagerWithTestDevices();
  device::testing::FakeEngine engine;
  device::AudioDeviceStream stream{engine};
  device::AudioDeviceConnection secondary{*audioDevices, true, true};
  MidiDeviceManager midi{device::midi::MidiApiId::Scripted};
  NoResources resources;
  control::InputEventDispatcher inputEvents;
  control::OutputEventDispatcher outputEvents;
  std::atomic<int> midiActivity{0};
  std::shared_ptr<analytics::testing::RecordingUsageEvents> events =
      std::make_shared<analytics::testing::RecordingUsageEvents>();
  model::Settings* settings = nullptr;
  std::unique_ptr<DeviceController> controller;
};

}  // namespace velmor::tidewheel::engine::testing
