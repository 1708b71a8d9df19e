#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The program's usage events. The model and everything above it report them through
// SendEvent; the analytics service of the application receives them. The receiver lives
// higher up than its callers, so start-up installs it here and shut-down takes it away.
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

// Receives the usage events. Called on any thread, also while it is being uninstalled.
class UsageEvents {
 public:
  virtual ~UsageEvents() = default;
  // `value` is kNoValue for none. Failures stay with the receiver.
  virtual void SendEvent(const std::string& category, const std::string& action, const std::string& label,
                         std::int64_t value) = 0;
};

// Installs the receiver of every later event; null uninstalls it. Shares ownership, so a
// send that is under way when the receiver is replaced keeps it alive until it returns: the
// receiver is destroyed with its last send, not necessarily on the calling thread. Any thread.
void SetUsageEvents(std::shared_ptr<UsageEvents> receiver);

// Reports one usage event to the installed receiver; does nothing while none is installed.
// Any thread but the audio thread (it locks).
void SendEvent(const std::string& category, const std::string& action, const std::string& label,
               std::int64_t value);

}  // namespace velmor::analytics
