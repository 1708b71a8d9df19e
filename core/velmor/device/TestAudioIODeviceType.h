#pragma once

#include <string>

#include "velmor/audio/ChannelSet.h"
#include "velmor/device/AudioDeviceType.h"

namespace velmor::device {

// The "TEST" device type: devices without hardware that run in real time on their own
// thread ("Test audio device") at the opened rate and buffer size, for machines without a
// sound card and for tests. Its devices:
//   "Test Output"         output; when VELMOR_TEST_AUDIO_CAPTURE names a file, what it plays
//                         is also written there as 32-bit float stereo WAV;
//   "Test Input"          input: a 440 Hz sine at 0.5 on both channels from each open on;
//   "Test Duplex"         input and output: the input is the output one block later;
//   "Test Absent"         a listed duplex driver whose hardware is absent;
//   "Test Broken Output"  output that never opens.
// "Test Output" is the type's default output.
std::unique_ptr<AudioDeviceType> TestAudioIODeviceType();

// For tests: connects a test device (a new name or a listed one) or disconnects it. Live
// TEST types report the change to their listeners; an open device of an unplugged name stops.
// Any thread.
void PlugTestDevice(const std::string& name, AudioDeviceKind kind);
void UnplugTestDevice(const std::string& name);

// For tests: from its next start on, test device `name` calls back `ppm` parts per million
// more often (positive) or less often than its nominal rate, as a sound card with a clock of
// its own does. A device opened for input and output runs on its output's clock. Any thread.
void SetTestDeviceClockSkew(const std::string& name, double ppm);

// The most frames GetCaptured returns: about 1.4 s at 48 kHz.
inline constexpr std::uint64_t kTestCapturedFrames = 65536;

// For tests: what output test device `name` played since it last opened, at most the last
// kTestCapturedFrames frames, oldest first, as 2 channels (silence for a channel not opened);
// no frames for a name that never played. Any thread, also while the device plays.
audio::ChannelBuffer GetCaptured(const std::string& name);

}  // namespace velmor::device
