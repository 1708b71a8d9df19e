#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace velmor::device::midi {

// The port layer: numbers the ports of one direction of one MIDI API as the system does (0 to
// count - 1), names, groups and identifies them, opens and closes them, receives and sends.
// MidiApi holds what every API and direction shares; an API supplies only the system calls.
// Warnings go to the standard error stream; errors are printed and raised as RtError. The
// layer never logs.

// The API ids of the fronts. The values are fixed.
enum class MidiApiId : unsigned { Any = 0, AlsaSequencer = 2, Scripted = 3 };

enum class MidiDirection { In, Out };

// What the system says of one port.
struct SystemPort {
  std::string name;
  std::string group;
  std::string identifier;
  std::optional<std::pair<int, int>> usbIds;  // vendor, product
};

// The objects of one API and direction, so that a port count can reopen the ports the system
// closed behind their owners' backs. One per implementation class, for the process.
struct MidiPortRegistry {
  std::mutex mutex;
  std::vector<class MidiApi*> objects;
};

class MidiApi {
 public:
  virtual ~MidiApi();
  MidiApi(const MidiApi&) = delete;
  MidiApi& operator=(const MidiApi&) = delete;

  virtual MidiApiId getCurrentApi() const = 0;
  // Opens port n (the name is not used). Already open: warning only. No port of the direction:
  // RtError kind 3; n not below the count: kind 6; the system refuses: kind 8. Failure leaves
  // the object closed.
  void openPort(unsigned portNumber, const std::string& portName);
  // Not offered: a warning only.
  void openVirtualPort(const std::string& portName);
  // Closes an open port; nothing otherwise.
  void closePort();
  // The number of ports; first reopens, on a port of equal key, every object of this API and
  // direction that the system closed, then forgets the rest of them. An object that cannot be
  // reopened stays closed and is forgotten with a warning; the count does not fail for it.
  unsigned getPortCount();
  // Name, group and identifier of port n; "" with a warning when n is not below the count.
  std::string getPortName(unsigned portNumber);
  std::string getUniqueGroup(unsigned portNumber);
  std::string getUniqueIdentifier(unsigned portNumber);
  // The USB ids of port n; false (ids untouched) when the port has none. Reports nothing.
  bool getUsbIds(unsigned portNumber, int& vendorId, int& productId);

  // Any thread: the system closed the open port. Prints the warning (not kept as the last error
  // text, which the owner's thread reads); the next port count reopens the object if the same
  // port is listed again. The object stays open meanwhile.
  void OnClosedBySystem();

  bool isPortOpen() const { return connected_; }
  const std::string& GetLastErrorText() const { return lastErrorText_; }

 protected:
  // `className` names the object in every text ("MidiInAlsa"); `apiText` names the API in the
  // texts of refused opens ("ALSA").
  MidiApi(MidiDirection direction, std::string className, std::string apiText, MidiPortRegistry& registry);

  // Unregisters and closes; an API's destructor calls it first, while its system calls work.
  void Shutdown();

  // The system calls of an API. Describe gives nothing for a port that is gone.
  virtual unsigned CountSystemPorts() = 0;
  virtual std::optional<SystemPort> DescribeSystemPort(unsigned portNumber) = 0;
  // False when the system refuses.
  virtual bool OpenSystemPort(unsigned portNumber) = 0;
  virtual void CloseSystemPort() = 0;

  void Warn(const std::string& text);
  [[noreturn]] void Raise(const std::string& text, int type);
  const std::string& ClassName() const { return className_; }

 private:
  void Unregister();
  std::string InvalidPortText(const char* operation, unsigned portNumber) const;
  std::optional<SystemPort> ValidPort(const char* operation, unsigned portNumber);
  std::string ReopenKey(unsigned portNumber);
  void ReopenClosedObjects(unsigned count);

  const MidiDirection direction_;
  const std::string className_;
  const std::string apiText_;
  MidiPortRegistry& registry_;
  bool connected_ = false;
  std::atomic<bool> closedBySystem_ = false;
  std::string reopenKey_;
  std::string lastErrorText_;
};

// Input side: delivers each message to the callback, or else keeps it in a bounded queue that
// nothing reads. The callback runs on the API's input thread; setting or cancelling it waits
// for a running call, and so does a close: a callback must not call back into the port layer
// (its own callback, a close, a port count).
class MidiInApi : public MidiApi {
 public:
  using Callback = void (*)(double timeStamp, const std::vector<std::uint8_t>& message, void* userData);

  // Ignores system exclusive, timing and active sensing until ignoreTypes says otherwise.
  void setCallback(Callback callback, void* userData);
  void cancelCallback();
  virtual void ignoreTypes(bool systemExclusive, bool timing, bool activeSensing);

  // A system-exclusive message is delivered in pieces of at most this many bytes.
  static constexpr std::size_t kSysexPiece = 1024;

 protected:
  MidiInApi(std::string className, std::string apiText, MidiPortRegistry& registry, unsigned queueSizeLimit);

  // Input thread: one input event at `eventTime` seconds (any fixed origin). Its time stamp is
  // counted from the previous event, also when this one or that one is ignored.
  void Receive(double eventTime, std::span<const std::uint8_t> bytes);

 private:
  struct Message {
    std::vector<std::uint8_t> bytes;
    double timeStamp = 0.0;
  };

  bool Ignored(std::uint8_t status) const;
  void ReceiveSysex(double timeStamp, std::span<const std::uint8_t> bytes);
  void Deliver(double timeStamp);

  std::mutex callbackMutex_;
  Callback callback_ = nullptr;
  void* userData_ = nullptr;
  std::atomic<std::uint8_t> ignoreFlags_ = 7;
  bool firstMessage_ = true;
  double lastEventTime_ = 0.0;
  bool inSysex_ = false;
  Message message_;
  std::vector<Message> queue_;
  std::size_t queueSize_ = 0;
  bool queueFullReported_ = false;
};

// Output side.
class MidiOutApi : public MidiApi {
 public:
  // Sends the bytes unchanged: a long message when the first is 0xF0 or there are more than
  // three, else a short one. No bytes: a warning only. Raises RtError when the system refuses.
  void sendMessage(const std::vector<std::uint8_t>& message);

 protected:
  using MidiApi::MidiApi;

  // False when the system refuses the message.
  virtual bool SendSystemMessage(std::span<const std::uint8_t> message, bool asLong) = 0;
};

}  // namespace velmor::device::midi
