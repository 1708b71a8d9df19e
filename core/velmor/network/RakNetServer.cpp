#include "velmor/network/RakNetServer.h"

#include <algorithm>
#include <chrono>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <utility>

#include "velmor/logging/Log.h"
#include "velmor/network/AutomationToken.h"
#include "velmor/network/BigEndian.h"

namespace velmor::network {

namespace {

// Message identifiers of the connection layer, which a client may also send.
struct ConnectionEvent {
  unsigned char kind;
  const char* message;
  bool removesSender;
};
constexpr ConnectionEvent kConnectionEvents[] = {
    {19, "A connection is incoming.", false},
    {20, "The server is full.", false},
    {21, "A client has disconnected.", true},
    {22, "A client lost the connection.", true},
    {31, "Another client has disconnected.", true},
    {32, "Another client has lost the connection.", true},
    {33, "Another client has connected.", false},
};
constexpr unsigned char kGreeting = 135;
constexpr unsigned char kText = 136;

constexpr std::uint64_t kCommandQueueSlots = 256;
// Kind byte and text length in front of the text.
constexpr std::size_t kTextHeaderSize = 5;

// Reads one text of a 32-bit big-endian length and that many bytes from the front of `reader`
// and advances past it. Warns and leaves `text` empty when the payload is too short.
void ReadText(std::string_view& reader, std::string& text) {
  text.clear();
  if (reader.size() < 4) {
    VELMOR_LOG_WARNING(Network) << "Failed to read length of the string.";
    return;
  }
  const std::size_t length = ReadBigEndian32(reader.data());
  reader.remove_prefix(4);
  if (reader.size() < length) {
    VELMOR_LOG_WARNING(Network) << "Failed to read text from the bitstream.";
    return;
  }
  try {
    text.assign(reader.substr(0, length));
  } catch (const std::bad_alloc& error) {
    VELMOR_LOG_WARNING(Network) << "Failed to read text from the bitstream. " << error.what();
  }
  reader.remove_prefix(length);
}

}  // namespace

RakNetServer::RakNetServer(std::string name, std::uint16_t port)
    : name_(std::move(name)), port_(port), commandQueue_("RakNetServer", kCommandQueueSlots) {
  outbound_.SetCallback([this](const std::string&) { FlushOutbound(); });
}

RakNetServer::~RakNetServer() {
  running_.exchange(false);
  if (pollThread_.joinable()) pollThread_.join();
  connectedListeners_.clear();
  disconnectedListeners_.clear();
  tcp_.Stop();
}

void RakNetServer::Start() {
  if (tcp_.IsStarted()) return;
  std::optional<std::string> token = LoadOrCreateAutomationToken();
  if (!token) return;  // logged; without a token nobody could be let in
  token_ = std::move(*token);
  if (!tcp_.Start(port_, kMaximumConnections)) {
    VELMOR_LOG_ERROR(Network) << "Failed to start server on port: " << port_;
    return;
  }
  running_ = true;
  pollThread_ = std::thread(&RakNetServer::Run, this);
}

bool RakNetServer::IsStarted() const { return tcp_.IsStarted(); }

std::uint16_t RakNetServer::Port() const { return tcp_.Port(); }

void RakNetServer::AddConnectedListener(Listener listener) { connectedListeners_.push_back(std::move(listener)); }

void RakNetServer::AddDisconnectedListener(Listener listener) {
  disconnectedListeners_.push_back(std::move(listener));
}

std::size_t RakNetServer::ClientCount() {
  std::lock_guard lock(clientMutex_);
  return clients_.size();
}

void RakNetServer::Run() {
  while (running_) {
    PollOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollIntervalMilliseconds));
  }
}

void RakNetServer::PollOnce() {
  if (tcp_.HasNewIncomingConnection()) {
    VELMOR_LOG_INFO(Network) << "A connection is incoming.";
  }
  if (const std::optional<ClientAddress> lost = tcp_.HasLostConnection()) {
    VELMOR_LOG_INFO(Network) << "A client has disconnected.";
    RemoveClient(*lost);
  }
  while (const std::optional<Packet> packet = tcp_.Receive()) {
    HandlePacket(*packet);
  }
}

void RakNetServer::HandlePacket(const Packet& packet) {
  const std::string_view payload = packet.payload;
  const auto kind = static_cast<unsigned char>(payload.front());
  if (kind == kGreeting) {
    HandleGreeting(packet.sender, payload.substr(1));
    return;
  }
  if (kind == kText) {
    HandleText(packet.sender, payload.substr(1));
    return;
  }
  const auto* event = std::find_if(std::begin(kConnectionEvents), std::end(kConnectionEvents),
                                   [kind](const ConnectionEvent& candidate) { return candidate.kind == kind; });
  if (event == std::end(kConnectionEvents)) {
    VELMOR_LOG_INFO(Network) << "Message with identifier " << static_cast<unsigned>(kind) << " has arrived.";
    return;
  }
  VELMOR_LOG_INFO(Network) << event->message;
  if (event->removesSender) RemoveClient(packet.sender);
}

void RakNetServer::HandleGreeting(const ClientAddress& sender, std::string_view reader) {
  std::string text;
  ReadText(reader, text);
  if (!AutomationTokensMatch(text, token_)) {
    // A peer that does not know the token gets nothing and may not try again on this connection.
    VELMOR_LOG_INFO(Network) << "Received invalid handshake message";
    if (EraseClient(sender)) PushNotice(&RakNetServer::NotifyDisconnected);
    tcp_.CloseConnection(sender);
  } else if (tcp_.IsConnected(sender)) {
    // A connection already lost was reported before this greeting was taken: entering it now
    // would keep a client that nothing removes any more.
    std::lock_guard lock(clientMutex_);
    clients_.insert(sender);
  }
  PushNotice(&RakNetServer::NotifyConnected);
}

void RakNetServer::HandleText(const ClientAddress& sender, std::string_view reader) {
  std::string text;
  ReadText(reader, text);
  if (text.empty()) return;
  {
    std::lock_guard lock(clientMutex_);
    if (!clients_.contains(sender)) return;
  }
  inbound_.Push(std::move(text));
}

void RakNetServer::RemoveClient(const ClientAddress& address) {
  if (!EraseClient(address)) {
    VELMOR_LOG_WARNING(Network) << "The client is already disconnected!";
    return;
  }
  // Pushed after the client lock is released: the listeners take it through ClientCount.
  PushNotice(&RakNetServer::NotifyDisconnected);
}

bool RakNetServer::EraseClient(const ClientAddress& address) {
  std::lock_guard lock(clientMutex_);
  return clients_.erase(address) != 0;
}

void RakNetServer::PushNotice(void (RakNetServer::*notice)()) {
  while (!commandQueue_.TryPush(nullptr, notice, this)) {
    std::this_thread::yield();
  }
}

void RakNetServer::NotifyConnected() {
  for (const Listener& listener : connectedListeners_) listener();
}

void RakNetServer::NotifyDisconnected() {
  for (const Listener& listener : disconnectedListeners_) listener();
}

void RakNetServer::SendText(const std::string& text) {
  // The frame's length field must hold the kind byte, the text length and the text.
  if (text.size() > std::numeric_limits<std::uint32_t>::max() - kTextHeaderSize) {
    VELMOR_LOG_ERROR(Network) << "RakNet supports messages with maximum size of 32 bit";
    return;
  }
  std::string header(1, static_cast<char>(kText));
  AppendBigEndian32(header, static_cast<std::uint32_t>(text.size()));
  std::vector<ClientAddress> recipients;
  {
    std::lock_guard lock(clientMutex_);
    recipients.assign(clients_.begin(), clients_.end());
  }
  for (const ClientAddress& recipient : recipients) {
    tcp_.Send({header, text}, recipient);
  }
}

void RakNetServer::FlushOutbound() {
  outbound_.Process([this](const std::string& text) { SendText(text); });
}

}  // namespace velmor::network
