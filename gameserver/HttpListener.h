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

#include "gameserver/HttpMessage.h"

namespace gameserver {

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
