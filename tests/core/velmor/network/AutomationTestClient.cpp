#include "AutomationTestClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "LoopbackSocket.h"
#include "velmor/network/BigEndian.h"

namespace velmor::network::fixture {

std::string TextPayload(unsigned char kind, std::string_view text) {
  std::string payload(1, static_cast<char>(kind));
  AppendBigEndian32(payload, static_cast<std::uint32_t>(text.size()));
  payload.append(text);
  return payload;
}

AutomationTestClient::AutomationTestClient(std::uint16_t port) : socket_(ConnectToLoopback(port)) {}

AutomationTestClient AutomationTestClient::FromSocket(int connectedSocket) {
  AutomationTestClient client;
  client.socket_ = connectedSocket;
  return client;
}

AutomationTestClient::AutomationTestClient(AutomationTestClient&& other) noexcept
    : socket_(std::exchange(other.socket_, -1)), buffer_(std::move(other.buffer_)) {}

AutomationTestClient::~AutomationTestClient() { Close(); }

bool AutomationTestClient::SendRaw(std::string_view bytes) { return SendAll(socket_, bytes); }

bool AutomationTestClient::SendFrame(std::string_view payload) {
  std::string frame;
  AppendBigEndian32(frame, static_cast<std::uint32_t>(payload.size()));
  frame.append(payload);
  return SendRaw(frame);
}

bool AutomationTestClient::SendGreeting(std::string_view token) { return SendFrame(TextPayload(135, token)); }

bool AutomationTestClient::SendText(std::string_view text) { return SendFrame(TextPayload(136, text)); }

AutomationTestClient::Outcome AutomationTestClient::Receive(std::string& payload, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!TakeFrame(payload)) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd watched{socket_, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) == 0) return Outcome::Timeout;
    char chunk[4096];
    const ssize_t count = ::recv(socket_, chunk, sizeof(chunk), 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return Outcome::Closed;  // end of stream or reset
    buffer_.append(chunk, static_cast<std::size_t>(count));
  }
  return Outcome::Frame;
}

void AutomationTestClient::Close() {
  if (socket_ >= 0) ::close(socket_);
  socket_ = -1;
}

bool AutomationTestClient::TakeFrame(std::string& payload) {
  if (buffer_.size() < 4) return false;
  const std::size_t size = ReadBigEndian32(buffer_.data());
  if (buffer_.size() < 4 + size) return false;
  payload = buffer_.substr(4, size);
  buffer_.erase(0, 4 + size);
  return true;
}

}  // namespace velmor::network::fixture
