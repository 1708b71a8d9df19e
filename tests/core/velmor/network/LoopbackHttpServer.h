#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace velmor::network::fixture {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::vector<std::string> headerNames;        // as received, in order
  std::string body;
};

struct Reply {
  enum class Kind {
    Answer,              // status line, headers and body, then close
    AnswerAndHold,       // the same, but the connection stays open until the client leaves
    CloseWithoutAnswer,  // close as soon as the request has been read
  };
  Kind kind = Kind::Answer;
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;  // sent as given, in order
  std::string body;
  // Sent as Content-Length; the body length when negative.
  long contentLength = -1;
  // Waited before answering; ends early when the client leaves or the server stops.
  std::chrono::milliseconds delay{0};
};

// A small HTTP/1.1 server on 127.0.0.1 and an ephemeral port, one request per connection,
// each connection on its own thread. It stops by itself after a minute, so a broken test
// cannot leave it running.
class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  std::uint16_t Port() const { return port_; }
  std::string Url(std::string_view path) const;

  std::vector<ReceivedRequest> Requests() const;
  // Waits (at most ten seconds) until `count` requests have been read.
  bool WaitForRequests(std::size_t count) const;
  // Waits (at most ten seconds) until `count` clients closed their connection before it was answered
  // or while it was held open.
  bool WaitForClientsGone(std::size_t count) const;

 private:
  void Listen();
  void Serve(int connection);
  bool ReadRequest(int connection, ReceivedRequest& request);
  // False when the client left or the server stops during the wait.
  bool WaitWhileConnected(int connection, std::chrono::milliseconds duration);
  bool Stopping() const;
  template <typename Predicate>
  bool WaitFor(Predicate predicate) const;

  Handler handler_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stop_ = false;
  std::vector<ReceivedRequest> requests_;
  std::size_t clientsGone_ = 0;
  std::vector<std::thread> connections_;
  std::thread listenThread_;
};

// A port on 127.0.0.1 on which nothing listens.
std::uint16_t UnusedLoopbackPort();

// A listener on 127.0.0.1 whose accept queue is full: connections to it hang in their
// connection phase.
class FullBacklogListener {
 public:
  FullBacklogListener();
  ~FullBacklogListener();
  FullBacklogListener(const FullBacklogListener&) = delete;
  FullBacklogListener& operator=(const FullBacklogListener&) = delete;

  std::string Url() const;

 private:
  int listener_ = -1;
  int filler_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace velmor::network::fixture
