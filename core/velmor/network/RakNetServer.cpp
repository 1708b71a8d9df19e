#include "velmor/network/RakNetServer.h"

#include <algorithm>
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
// and advances past it. Warns (within the limit) and leaves `text` empty when the payload is
// too short.
void ReadText(std::string_view& reader, std::string& text, LogRateLimit& log) {
  text.clear();
  if (reader.size() < 4) {
    if (log.Allow()) VELMOR_LOG_WARNING(Network) << "Failed to read length of the string.";
    return;
  }
  const std::size_t length = ReadBigEndian32(reader.data());
  reader.remove_prefix(4);
  if (reader.size() < length) {
    if (log.Allow()) VELMOR_LOG_WARNING(Network) << "Failed to read text from the bitstream.";
    return;
  }
  try {
    text.assign(reader.substr(0, length));
  } catch (const std::bad_alloc& error) {
    if (log.Allow()) VELMOR_LOG_WARNING(Network) << "Failed to read text from the bitstream. " << error.what();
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
  tcp_.Wake();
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
  if (!tcp_.Start(port_, kMaximumConnections, kGreetingTimeout)) {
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
    tcp_.Poll(std::chrono::milliseconds(kPollIntervalMilliseconds), *this);
  }
}

void RakNetServer::OnConnected(const ConnectionId&) {
  if (peerLog_.Allow()) VELMOR_LOG_INFO(Network) << "A connection is incoming.";
}

void RakNetServer::OnLost(const ConnectionId& connection) {
  if (peerLog_.Allow()) VELMOR_LOG_INFO(Network) << "A client has disconnected.";
  RemoveClient(connection);
}

void RakNetServer::OnPacket(const ConnectionId& sender, std::string_view payload) {
  // Stopping: the rest of what has been read is dropped, not handled.
  if (!running_) return;
  const auto kind = static_cast<unsigned char>(payload.front());
  if (kind == kGreeting) {
    HandleGreeting(sender, payload.substr(1));
    return;
  }
  if (!IsClient(sender)) {
    Refuse(sender);
    return;
  }
  if (kind == kText) {
    HandleText(sender, payload.substr(1));
    return;
  }
  HandleConnectionEvent(sender, kind);
}

void RakNetServer::HandleConnectionEvent(const ConnectionId& sender, unsigned char kind) {
  const auto* event = std::find_if(std::begin(kConnectionEvents), std::end(kConnectionEvents),
                                   [kind](const ConnectionEvent& candidate) { return candidate.kind == kind; });
  if (event == std::end(kConnectionEvents)) {
    if (peerLog_.Allow()) {
      VELMOR_LOG_INFO(Network) << "Message with identifier " << static_cast<unsigned>(kind) << " has arrived.";
    }
    return;
  }
  if (peerLog_.Allow()) VELMOR_LOG_INFO(Network) << event->message;
  if (event->removesSender) RemoveClient(sender);
}

void RakNetServer::HandleGreeting(const ConnectionId& sender, std::string_view reader) {
  std::string text;
  ReadText(reader, text, peerLog_);
  if (!AutomationTokensMatch(text, token_)) {
    Refuse(sender);
    return;
  }
  tcp_.Admit(sender);
  bool joined = false;
  {
    std::lock_guard lock(clientMutex_);
    joined = clients_.insert(sender).second;
  }
  if (joined) PushNotice(&RakNetServer::NotifyConnected);
}

void RakNetServer::HandleText(const ConnectionId& sender, std::string_view reader) {
  std::string text;
  ReadText(reader, text, peerLog_);
  if (text.empty() || inbound_.Push(std::move(text))) return;
  if (peerLog_.Allow()) {
    VELMOR_LOG_WARNING(Network) << "A client sent texts faster than they could be run and was disconnected.";
  }
  tcp_.CloseConnection(sender);
}

void RakNetServer::Refuse(const ConnectionId& sender) {
  // A peer that does not know the token gets nothing, and what else it sent is dropped.
  if (peerLog_.Allow()) VELMOR_LOG_INFO(Network) << "Received invalid handshake message";
  if (EraseClient(sender)) PushNotice(&RakNetServer::NotifyDisconnected);
  tcp_.CloseConnection(sender);
}

void RakNetServer::RemoveClient(const ConnectionId& connection) {
  if (!EraseClient(connection)) {
    if (peerLog_.Allow()) VELMOR_LOG_WARNING(Network) << "The client is already disconnected!";
    return;
  }
  // Pushed after the client lock is released: the listeners take it through ClientCount.
  PushNotice(&RakNetServer::NotifyDisconnected);
}

bool RakNetServer::IsClient(const ConnectionId& connection) {
  std::lock_guard lock(clientMutex_);
  return clients_.contains(connection);
}

bool RakNetServer::EraseClient(const ConnectionId& connection) {
  std::lock_guard lock(clientMutex_);
  return clients_.erase(connection) != 0;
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
  std::vector<ConnectionId> recipients;
  {
    std::lock_guard lock(clientMutex_);
    recipients.assign(clients_.begin(), clients_.end());
  }
  for (const ConnectionId& recipient : recipients) {
    tcp_.Send({header, text}, recipient);
  }
}

void RakNetServer::FlushOutbound() {
  outbound_.Process([this](const std::string& text) { SendText(text); });
}

}  // namespace velmor::network
