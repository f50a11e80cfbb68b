#pragma once
// The HTTP layer under the API: connections, framing and the limits that keep slow or hostile clients from holding
// the server. Requests reach the handler whole, as plain values, so nothing above this file knows the library.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gameserver {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

/// One whole request, as the handler sees it.
struct HttpRequest {
  std::string method;
  std::string path;   ///< percent-decoded, without the query
  std::string query;  ///< after "?", still URL-encoded
  HttpHeaders headers;
  std::string body;
  std::string peer;  ///< the address of the connected peer (a proxy, when there is one)

  /// Set when the HTTP layer refused the request before it was whole (the body is then unread): the handler answers
  /// with this status and code, and the connection is closed after the answer.
  struct Refusal {
    int status;
    std::string code;
    std::string message;
  };
  std::optional<Refusal> refusal;

  /// The first value of a header (names compare regardless of case); empty when absent.
  std::string_view Header(std::string_view name) const;
  /// Every value of a header, in the order they came.
  std::vector<std::string_view> Headers(std::string_view name) const;
};

struct HttpResponse {
  HttpResponse() = default;
  HttpResponse(int s, std::string b, std::string type = "application/json")
      : status(s), body(std::move(b)), contentType(std::move(type)) {}

  int status = 200;
  std::string body;
  std::string contentType = "application/json";
  HttpHeaders headers;
};

struct HttpLimits {
  /// Event threads; each runs the requests of its connections to the end, so size it like the store's pool.
  int threads = 16;
  /// A connection without a byte in either direction for this long is closed: kept-alive idle ones and stalled ones.
  int idleSeconds = 5;
  /// A request must be whole (headers and body) within this many seconds of its connection opening or answering
  /// the previous request, however slowly its bytes drip.
  int requestSeconds = 10;
  std::size_t maxBody = 4096;
  std::size_t maxHeaders = 64;
  /// The request line and headers together.
  std::size_t maxHeaderBytes = 16 * 1024;
  /// Open connections from one peer address (0: no cap); peers `uncapped` says yes to have none.
  int connectionsPerAddress = 64;
  std::function<bool(std::string_view peer)> uncapped;
  int maxConnections = 10000;
  int backlog = 1024;
};

/// Counters of what the layer refused or cut, for the metrics.
struct HttpStats {
  std::uint64_t open = 0;
  std::uint64_t cutAtDeadline = 0;
  std::uint64_t refusedPerAddress = 0;
};

/// An HTTP/1.1 server on libmicrohttpd: epoll event threads that read and write for every connection without
/// blocking, so an idle or dripping client costs a socket and a few kilobytes, never a thread.
class HttpListener {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  HttpListener(HttpLimits limits, Handler handler);
  ~HttpListener();
  HttpListener(const HttpListener&) = delete;
  HttpListener& operator=(const HttpListener&) = delete;

  /// Binds `host`:`port` (0: a free port; never shared with another process) and serves. Returns the port, or -1
  /// with `error` saying why (the address is taken, the host does not resolve).
  int Start(const std::string& host, int port, std::string* error);
  /// Stops taking connections, lets the requests being answered finish (briefly) and closes every connection.
  void Stop();

  HttpStats stats() const;

  struct State;  // libmicrohttpd's callbacks reach it

 private:
  std::unique_ptr<State> state_;
};

}  // namespace gameserver
