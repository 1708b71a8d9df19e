#include "velmor/network/CurlStream.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "velmor/logging/Log.h"
#include "velmor/network/CipherList.h"
#include "velmor/network/ProxyResolver.h"
#include "velmor/network/Trimmed.h"
#include "velmor/thread/OperationQueue.h"

namespace velmor::network {

// What libcurl's callbacks of one run receive. Owned by the run's queued work and completion.
struct CurlOperation {
  std::weak_ptr<CurlStream> stream;
  std::shared_ptr<void> easyHandle;
  std::string url;
  std::string proxy;
  std::string method;
  CURLcode result = CURLE_OK;
  bool headersPending = false;

  CURL* Easy() const { return easyHandle.get(); }

  static void Perform(CurlOperation& operation, std::uint32_t timeout, std::uint32_t connectTimeout);
  static void Complete(CurlOperation& operation);
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static std::size_t OnRead(char* buffer, std::size_t size, std::size_t count, void* user);
};

namespace {

using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

constexpr const char* kNoOperationForData =
    "The CurlOperation.on_data() callback requires a valid curl operation pointer";

// The run's operation; a libcurl fault that hands over none is logged with `message`.
CurlOperation* OperationOf(void* user, const char* message) {
  auto* operation = static_cast<CurlOperation*>(user);
  if (operation == nullptr) VELMOR_LOG_ERROR(Network) << message;
  return operation;
}

}  // namespace

bool StoreHeaderLine(HeaderMap& headers, std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  const std::string_view name = Trimmed(line.substr(0, colon));
  if (name.empty()) return false;
  headers.try_emplace(std::string(name), Trimmed(line.substr(colon + 1)));
  return true;
}

CurlStream::CurlStream(thread::OperationQueue& queue, Request request, const ProxyResolver* proxyResolver)
    : queue_(queue), request_(std::move(request)), proxyResolver_(proxyResolver) {}

CurlStream::~CurlStream() {
  const std::uint64_t handle = operationHandle_.load();
  if (handle != 0 && queue_.IsRunning()) queue_.Abort(handle);
}

bool CurlStream::IsActive() const { return operationHandle_.load() != 0; }

void CurlStream::AddHeadersCallback(HeadersCallback callback) { headersCallbacks_.push_back(std::move(callback)); }

void CurlStream::AddDataCallback(DataCallback callback) { dataCallbacks_.push_back(std::move(callback)); }

void CurlStream::AddCompletionCallback(CompletionCallback callback) {
  completionCallbacks_.push_back(std::move(callback));
}

void CurlStream::Start() { ProcessRequest(false); }

void CurlStream::RunBlocking() { ProcessRequest(true); }

void CurlStream::ProcessRequest(bool runNow) {
  // An earlier run keeps its own easy handle alive through its operation.
  easyHandle_ = std::shared_ptr<void>(curl_easy_init(), [](void* easy) { curl_easy_cleanup(easy); });
  auto operation = std::make_shared<CurlOperation>();
  operation->url = request_.uri.ToString();
  operation->proxy = proxyResolver_ != nullptr ? proxyResolver_->GetProxyForUrl(operation->url) : std::string();
  operation->method = MethodName(request_.method);
  operation->easyHandle = easyHandle_;
  operation->stream = weak_from_this();
  if (operation->stream.expired()) throw std::bad_weak_ptr();

  const std::uint32_t timeout = request_.timeout;
  const std::uint32_t connectTimeout = request_.connectTimeout;
  if (runNow) {
    CurlOperation::Perform(*operation, timeout, connectTimeout);
    CurlOperation::Complete(*operation);
    return;
  }
  operationHandle_ =
      queue_.AddOperation([operation, timeout, connectTimeout](
                              thread::Operation&) { CurlOperation::Perform(*operation, timeout, connectTimeout); },
                          [operation](thread::Operation&) { CurlOperation::Complete(*operation); });
}

void CurlStream::ApplyMethod(CurlOperation& operation) {
  CURL* easy = operation.Easy();
  switch (request_.method) {
    case Request::Method::Get:
      curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
      break;
    case Request::Method::Head:
      // Without this libcurl waits for the body that the announced length promises.
      curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
      break;
    case Request::Method::Post: {
      static const char kEmpty[] = "";
      const char* body = request_.body.empty() ? kEmpty : reinterpret_cast<const char*>(request_.body.data());
      curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body);
      break;
    }
    case Request::Method::Put:
      uploadOffset_ = 0;
      curl_easy_setopt(easy, CURLOPT_UPLOAD, 1L);
      curl_easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
      curl_easy_setopt(easy, CURLOPT_READFUNCTION, &CurlOperation::OnRead);
      curl_easy_setopt(easy, CURLOPT_READDATA, &operation);
      break;
    default:
      break;
  }
}

void CurlStream::ReadStatus(CurlOperation& operation) {
  long status = 0;
  curl_easy_getinfo(operation.Easy(), CURLINFO_RESPONSE_CODE, &status);
  response_.status = static_cast<std::uint32_t>(status);
}

void CurlStream::RunHeadersCallbacks(CurlOperation& operation) {
  if (!operation.headersPending) return;
  for (const HeadersCallback& callback : headersCallbacks_) callback(response_);
  operation.headersPending = false;
}

void CurlStream::ApplyResult(int result) {
  const auto code = static_cast<CURLcode>(result);
  const std::uint32_t status = response_.status;
  const char* text = curl_easy_strerror(code);
  auto fail = [this](Response::ErrorKind kind) {
    response_.error = kind;
    response_.status = 0;
  };
  switch (code) {
    case CURLE_OK:
    case CURLE_ABORTED_BY_CALLBACK:
      return;
    case CURLE_UNSUPPORTED_PROTOCOL:
      VELMOR_LOG_WARNING(Network) << "Curl unsupported protocol error (response code " << status << "): '" << text
                                  << "'";
      return fail(Response::ErrorKind::Failed);
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
      VELMOR_LOG_WARNING(Network) << "Can't resolve host/proxy address for remote host '" << request_.uri.Host() << "'";
      return fail(Response::ErrorKind::Failed);
    case CURLE_OPERATION_TIMEDOUT:
      VELMOR_LOG_WARNING(Network) << "Request timed out (response code " << status << "): '" << text << "'";
      return fail(Response::ErrorKind::TimedOut);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_SHUTDOWN_FAILED:
      VELMOR_LOG_WARNING(Network) << "SSL failure: '" << text << "'";
      return fail(Response::ErrorKind::Failed);
    case CURLE_GOT_NOTHING:
      if (status >= 100 && status <= 399) return;
      // No answer at all is a failure, not an empty success.
      VELMOR_LOG_WARNING(Network) << "No response from server (response code " << status << "): '" << text << "'";
      return fail(Response::ErrorKind::Failed);
    default:
      VELMOR_LOG_ERROR(Network) << "Failed to process curl request (response code " << status << "): '" << text << "'";
      return fail(Response::ErrorKind::Failed);
  }
}

std::size_t CurlStream::ReadBody(char* buffer, std::size_t space) {
  const std::size_t count = std::min(space, request_.body.size() - uploadOffset_);
  if (count > 0) std::memcpy(buffer, request_.body.data() + uploadOffset_, count);
  uploadOffset_ += count;
  return count;
}

void CurlOperation::Perform(CurlOperation& operation, std::uint32_t timeout, std::uint32_t connectTimeout) {
  HeaderList headers(nullptr, &curl_slist_free_all);
  {
    const std::shared_ptr<CurlStream> stream = operation.stream.lock();
    // A dropped exchange is not sent: its body and headers went with it.
    if (!stream) return;
    CURL* easy = operation.Easy();
    curl_easy_setopt(easy, CURLOPT_URL, operation.url.c_str());
    if (!operation.proxy.empty()) curl_easy_setopt(easy, CURLOPT_PROXY_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    // Always set: an empty text keeps libcurl from choosing a proxy of its own from the environment.
    curl_easy_setopt(easy, CURLOPT_PROXY, operation.proxy.c_str());
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(connectTimeout));
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, operation.method.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlOperation::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &operation);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &CurlOperation::OnHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &operation);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &CurlOperation::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &operation);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, CURL_SSLVERSION_TLSv1_2);
    // libcurl's defaults, set so that no other setting can turn certificate checks off.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string& ciphers = GetCipherList();
    if (!ciphers.empty()) curl_easy_setopt(easy, CURLOPT_SSL_CIPHER_LIST, ciphers.c_str());
    stream->ApplyMethod(operation);
    for (const auto& [name, value] : stream->request_.headers) {
      curl_slist* appended = curl_slist_append(headers.get(), (name + ": " + value).c_str());
      if (appended != nullptr) {
        (void)headers.release();
        headers.reset(appended);
      }
    }
  }
  curl_easy_setopt(operation.Easy(), CURLOPT_HTTPHEADER, headers.get());
  operation.result = curl_easy_perform(operation.Easy());
  headers.reset();

  const std::shared_ptr<CurlStream> stream = operation.stream.lock();
  if (!stream) return;
  stream->ReadStatus(operation);
  stream->RunHeadersCallbacks(operation);
  stream->ApplyResult(operation.result);
}

void CurlOperation::Complete(CurlOperation& operation) {
  const std::shared_ptr<CurlStream> stream = operation.stream.lock();
  if (!stream) return;
  Response& response = stream->response_;
  if (response.status > 399 && response.error == Response::ErrorKind::None) {
    response.error = Response::ErrorKind::HttpError;
  }
  stream->operationHandle_ = 0;
  for (std::size_t i = 0; i < stream->completionCallbacks_.size(); ++i) {
    const TransportStream::CompletionCallback callback = stream->completionCallbacks_[i];
    callback(response);
  }
}

std::size_t CurlOperation::OnData(char* data, std::size_t size, std::size_t count, void* user) {
  CurlOperation* operation = OperationOf(user, kNoOperationForData);
  if (operation == nullptr) return 0;
  const std::shared_ptr<CurlStream> stream = operation->stream.lock();
  if (!stream) return 0;
  if (operation->headersPending) {
    stream->ReadStatus(*operation);
    stream->RunHeadersCallbacks(*operation);
  }
  const Bytes chunk(data, data + size * count);
  for (const TransportStream::DataCallback& callback : stream->dataCallbacks_) callback(chunk);
  return size * count;
}

std::size_t CurlOperation::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  CurlOperation* operation = OperationOf(user, kNoOperationForData);
  if (operation == nullptr) return 0;
  const std::shared_ptr<CurlStream> stream = operation->stream.lock();
  if (!stream) return 0;
  if (StoreHeaderLine(stream->response_.headers, std::string_view(data, size * count))) {
    operation->headersPending = true;
  }
  return size * count;
}

int CurlOperation::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  CurlOperation* operation =
      OperationOf(user, "The CurlOperation.on_progress() callback requires a valid curl operation pointer");
  if (operation == nullptr) return 1;
  return operation->stream.expired() ? 1 : 0;
}

std::size_t CurlOperation::OnRead(char* buffer, std::size_t size, std::size_t count, void* user) {
  CurlOperation* operation =
      OperationOf(user, "The CurlOperation.read_callback requires a valid curl operation pointer");
  if (operation == nullptr) return CURL_READFUNC_ABORT;
  const std::shared_ptr<CurlStream> stream = operation->stream.lock();
  if (!stream) return CURL_READFUNC_ABORT;
  return stream->ReadBody(buffer, size * count);
}

}  // namespace velmor::network
