#include "LoopbackHttpServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "LoopbackSocket.h"
#include "velmor/URI.h"
#include "velmor/network/Trimmed.h"

namespace velmor::network::fixture {
namespace {

using namespace std::chrono_literals;

constexpr auto kLifetime = 60s;
constexpr auto kWaitLimit = 10s;
constexpr int kPollMilliseconds = 20;

std::string Lowered(std::string text) {
  URI::ToLowerInPlace(text);
  return text;
}

const char* Reason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 404:
      return "Not Found";
    case 500:
      return "Internal Server Error";
    default:
      return "Status";
  }
}

std::string ReplyText(const ReceivedRequest& request, const Reply& reply) {
  std::string text = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) text += name + ": " + value + "\r\n";
  const long length = reply.contentLength >= 0 ? reply.contentLength : static_cast<long>(reply.body.size());
  if (reply.status != 204) text += "Content-Length: " + std::to_string(length) + "\r\n";
  text += "Connection: close\r\n\r\n";
  if (request.method != "HEAD") text += reply.body;
  return text;
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
    : handler_(std::move(handler)), deadline_(std::chrono::steady_clock::now() + kLifetime) {
  listener_ = ListenOnLoopback(16, port_);
  listenThread_ = std::thread([this] { Listen(); });
}

LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  listenThread_.join();
  for (std::thread& connection : connections_) connection.join();
  close(listener_);
}

std::string LoopbackHttpServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<ReceivedRequest> LoopbackHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

template <typename Predicate>
bool LoopbackHttpServer::WaitFor(Predicate predicate) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, kWaitLimit, predicate);
}

bool LoopbackHttpServer::WaitForRequests(std::size_t count) const {
  return WaitFor([&] { return requests_.size() >= count; });
}

bool LoopbackHttpServer::WaitForClientsGone(std::size_t count) const {
  return WaitFor([&] { return clientsGone_ >= count; });
}

bool LoopbackHttpServer::Stopping() const {
  std::lock_guard lock(mutex_);
  return stop_ || std::chrono::steady_clock::now() > deadline_;
}

void LoopbackHttpServer::Listen() {
  while (!Stopping()) {
    pollfd entry{listener_, POLLIN, 0};
    if (poll(&entry, 1, kPollMilliseconds) <= 0) continue;
    const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Only this thread adds connection threads; the destructor joins them after this one.
    connections_.emplace_back([this, connection] {
      Serve(connection);
      close(connection);
    });
  }
}

void LoopbackHttpServer::Serve(int connection) {
  ReceivedRequest request;
  if (!ReadRequest(connection, request)) return;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  changed_.notify_all();
  const Reply reply = handler_(request);
  if (reply.kind == Reply::Kind::CloseWithoutAnswer) return;
  bool connected = WaitWhileConnected(connection, reply.delay);
  if (connected) {
    SendAll(connection, ReplyText(request, reply));
    if (reply.kind == Reply::Kind::AnswerAndHold) connected = WaitWhileConnected(connection, kLifetime);
  }
  if (!connected && !Stopping()) {
    {
      std::lock_guard lock(mutex_);
      ++clientsGone_;
    }
    changed_.notify_all();
  }
}

bool LoopbackHttpServer::ReadRequest(int connection, ReceivedRequest& request) {
  std::string data;
  std::size_t headerEnd = std::string::npos;
  std::size_t bodyLength = 0;
  bool continued = false;
  while (!Stopping()) {
    if (data.starts_with('\x16')) {
      // A TLS handshake on this plain HTTP port: answer in plain text, as HTTP servers do.
      SendAll(connection, "HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
      return false;
    }
    if (headerEnd == std::string::npos && (headerEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::size_t lineStart = data.find("\r\n") + 2;
      const std::string requestLine = data.substr(0, lineStart - 2);
      request.method = requestLine.substr(0, requestLine.find(' '));
      const std::size_t targetStart = requestLine.find(' ') + 1;
      request.target = requestLine.substr(targetStart, requestLine.rfind(' ') - targetStart);
      while (lineStart < headerEnd + 2) {
        const std::size_t lineEnd = data.find("\r\n", lineStart);
        const std::string line = data.substr(lineStart, lineEnd - lineStart);
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos) {
          request.headerNames.push_back(line.substr(0, colon));
          request.headers.emplace(Lowered(line.substr(0, colon)), Trimmed(std::string_view(line).substr(colon + 1)));
        }
        lineStart = lineEnd + 2;
      }
      if (request.headers.contains("content-length")) bodyLength = std::stoul(request.headers["content-length"]);
    }
    if (headerEnd != std::string::npos) {
      if (!continued && Lowered(request.headers["expect"]) == "100-continue") {
        continued = SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n");
      }
      if (data.size() >= headerEnd + 4 + bodyLength) {
        request.body = data.substr(headerEnd + 4, bodyLength);
        return true;
      }
    }
    pollfd entry{connection, POLLIN, 0};
    if (poll(&entry, 1, kPollMilliseconds) <= 0) continue;
    char buffer[4096];
    const ssize_t count = recv(connection, buffer, sizeof(buffer), 0);
    if (count <= 0) return false;
    data.append(buffer, static_cast<std::size_t>(count));
  }
  return false;
}

bool LoopbackHttpServer::WaitWhileConnected(int connection, std::chrono::milliseconds duration) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (std::chrono::steady_clock::now() < end) {
    if (Stopping()) return false;
    pollfd entry{connection, POLLIN, 0};
    if (poll(&entry, 1, kPollMilliseconds) > 0) {
      char byte;
      if (recv(connection, &byte, 1, MSG_PEEK) <= 0) return false;
    }
  }
  return true;
}

std::uint16_t UnusedLoopbackPort() {
  std::uint16_t port = 0;
  close(ListenOnLoopback(1, port));
  return port;
}

FullBacklogListener::FullBacklogListener() {
  listener_ = ListenOnLoopback(0, port_);
  // One connection that is never accepted fills a queue of length zero.
  filler_ = ConnectToLoopback(port_);
  if (filler_ < 0) throw std::runtime_error("cannot fill the accept queue");
}

FullBacklogListener::~FullBacklogListener() {
  close(filler_);
  close(listener_);
}

std::string FullBacklogListener::Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

}  // namespace velmor::network::fixture
