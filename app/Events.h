#pragma once

#include <cstdint>
#include <string>

namespace velmor::analytics {

// The categories of the program's usage events.
namespace category {
inline constexpr char kAudioRouting[] = "Audio Routing";
inline constexpr char kConnection[] = "Connection";
inline constexpr char kFirstUseTour[] = "First Use Tour";
inline constexpr char kKeyboardShortcut[] = "Keyboard Shortcut";
inline constexpr char kProject[] = "Project";
inline constexpr char kProjectState[] = "Project State";
inline constexpr char kRecording[] = "Recording";
inline constexpr char kScenes[] = "Scenes";
inline constexpr char kSequencer[] = "Sequencer";
inline constexpr char kSetup[] = "Setup";
inline constexpr char kSongView[] = "Song View";
inline constexpr char kWelcomeScreen[] = "Welcome Screen";
}  // namespace category

inline constexpr std::int64_t kNoValue = -1;

// Reports one usage event through the default tracker of the process's service, with the
// client id and the time as custom dimensions. Does nothing while analytics is not running;
// storage failures are not reported.
void SendEvent(const std::string& category, const std::string& action, const std::string& label,
               std::int64_t value);

}  // namespace velmor::analytics
