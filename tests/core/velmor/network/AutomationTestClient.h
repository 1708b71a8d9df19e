#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmor::network::fixture {

// A payload of the automation protocol: the kind byte, the text's 32-bit big-endian length and
// the text.
std::string TextPayload(unsigned char kind, std::string_view text);

// An automation client over a plain blocking TCP socket to 127.0.0.1.
class AutomationTestClient {
 public:
  enum class Outcome { Frame, Closed, Timeout };

  explicit AutomationTestClient(std::uint16_t port);
  // Takes over a socket that is already connected.
  static AutomationTestClient FromSocket(int connectedSocket);
  ~AutomationTestClient();
  AutomationTestClient(const AutomationTestClient&) = delete;
  AutomationTestClient& operator=(const AutomationTestClient&) = delete;
  AutomationTestClient(AutomationTestClient&& other) noexcept;

  bool Connected() const { return socket_ >= 0; }
  // Writes the bytes as they are; false when the server has closed the connection.
  bool SendRaw(std::string_view bytes);
  // One frame: the payload's length, then the payload.
  bool SendFrame(std::string_view payload);
  bool SendGreeting(std::string_view token);
  bool SendText(std::string_view text);
  // The next frame's payload, or how waiting for it ended (at most `timeout`).
  Outcome Receive(std::string& payload, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  void Close();

 private:
  AutomationTestClient() = default;
  bool TakeFrame(std::string& payload);

  int socket_ = -1;
  std::string buffer_;
};

}  // namespace velmor::network::fixture
