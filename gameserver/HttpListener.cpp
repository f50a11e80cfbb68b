#include "gameserver/HttpListener.h"

#include <arpa/inet.h>
#include <microhttpd.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "gameserver/ServerLog.h"

namespace gameserver {
namespace {

using Steady = std::chrono::steady_clock;

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

/// The address without its port; an IPv4 peer of a dual-stack socket as plain IPv4.
std::string AddressText(const sockaddr* a) {
  char text[INET6_ADDRSTRLEN] = "";
  if (a && a->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, text, sizeof text);
  } else if (a && a->sa_family == AF_INET6) {
    const auto& in6 = reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&in6))
      inet_ntop(AF_INET, &in6.s6_addr[12], text, sizeof text);
    else
      inet_ntop(AF_INET6, &in6, text, sizeof text);
  }
  return text;
}

/// A listening socket of our own, so that its options are ours: SO_REUSEADDR (a restart may bind while old
/// connections linger) but never SO_REUSEPORT (a second server on the port must fail, not split the players).
int Listen(const std::string& host, int port, int backlog, int* boundPort, std::string* error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (const int rc = getaddrinfo(host.empty() ? nullptr : host.c_str(), service.c_str(), &hints, &found); rc != 0) {
    *error = "cannot resolve \"" + host + "\": " + gai_strerror(rc);
    return -1;
  }
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      *error = std::strerror(errno);
      continue;
    }
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, backlog) != 0) {
      *error = std::strerror(errno);
      ::close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) return -1;
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  *boundPort = ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port
                                                 : reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return fd;
}

/// What the layer knows of one open connection.
struct Connection {
  Connection(int socket, std::string address, bool isCapped)
      : fd(socket), peer(std::move(address)), capped(isCapped), readySince(Steady::now()) {}
  int fd;
  std::string peer;
  bool capped;
  Steady::time_point readySince;  ///< opened, or last answer sent: the next request's deadline counts from here
  bool answering = false;         ///< its request is whole and with the handler or being written
  bool cut = false;
};

/// One request on its way in.
struct Exchange {
  explicit Exchange(std::string t) : target(std::move(t)) {}
  std::string target;  ///< as the request line had it, with the query
  bool headersSeen = false;
  bool bodyTooLarge = false;
  HttpRequest request;
};

}  // namespace

struct HttpListener::State {
  HttpLimits limits;
  Handler handler;
  MHD_Daemon* daemon = nullptr;

  mutable std::mutex mutex;
  std::unordered_set<Connection*> connections;
  std::unordered_map<std::string, int> perAddress;
  std::uint64_t cut = 0;
  std::uint64_t refused = 0;

  std::thread sweeper;
  std::condition_variable wake;
  bool stopping = false;
  /// Set when a stop begins: new connections are closed at once while the answers being made go out.
  std::atomic<bool> draining{false};

  static Connection* Of(MHD_Connection* c) {
    const MHD_ConnectionInfo* info = MHD_get_connection_info(c, MHD_CONNECTION_INFO_SOCKET_CONTEXT);
    return info ? static_cast<Connection*>(info->socket_context) : nullptr;
  }

  static MHD_Result Accept(void* cls, const sockaddr* addr, socklen_t) {
    auto* s = static_cast<State*>(cls);
    if (s->draining) return MHD_NO;
    if (s->limits.connectionsPerAddress <= 0) return MHD_YES;
    const std::string peer = AddressText(addr);
    if (s->limits.uncapped && s->limits.uncapped(peer)) return MHD_YES;
    std::lock_guard lock(s->mutex);
    const auto it = s->perAddress.find(peer);
    if (it == s->perAddress.end() || it->second < s->limits.connectionsPerAddress) return MHD_YES;
    ++s->refused;
    return MHD_NO;
  }

  static void Notify(void* cls, MHD_Connection* c, void** context, MHD_ConnectionNotificationCode code) {
    auto* s = static_cast<State*>(cls);
    if (code == MHD_CONNECTION_NOTIFY_STARTED) {
      const MHD_ConnectionInfo* addr = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CLIENT_ADDRESS);
      const MHD_ConnectionInfo* fd = MHD_get_connection_info(c, MHD_CONNECTION_INFO_CONNECTION_FD);
      std::string peer = AddressText(addr ? addr->client_addr : nullptr);
      const bool capped = s->limits.connectionsPerAddress > 0 && !(s->limits.uncapped && s->limits.uncapped(peer));
      auto* conn = new Connection(fd ? fd->connect_fd : -1, std::move(peer), capped);
      std::lock_guard lock(s->mutex);
      s->connections.insert(conn);
      if (capped) ++s->perAddress[conn->peer];
      *context = conn;
    } else if (code == MHD_CONNECTION_NOTIFY_CLOSED) {
      // Called before libmicrohttpd closes the socket: once the entry is gone the sweeper no longer touches its fd.
      auto* conn = static_cast<Connection*>(*context);
      if (!conn) return;
      {
        std::lock_guard lock(s->mutex);
        s->connections.erase(conn);
        if (conn->capped) {
          const auto it = s->perAddress.find(conn->peer);
          if (it != s->perAddress.end() && --it->second <= 0) s->perAddress.erase(it);
        }
      }
      delete conn;
      *context = nullptr;
    }
  }

  static void* Begin(void*, const char* uri, MHD_Connection*) { return new Exchange(uri ? uri : ""); }

  static void Completed(void* cls, MHD_Connection* c, void** exchange, MHD_RequestTerminationCode) {
    auto* s = static_cast<State*>(cls);
    delete static_cast<Exchange*>(*exchange);
    *exchange = nullptr;
    if (Connection* conn = Of(c)) {
      std::lock_guard lock(s->mutex);
      conn->answering = false;
      conn->readySince = Steady::now();
    }
  }

  static MHD_Result Collect(void* cls, MHD_ValueKind, const char* key, const char* value) {
    static_cast<HttpHeaders*>(cls)->emplace_back(key ? key : "", value ? value : "");
    return MHD_YES;
  }

  /// A refusal the headers alone call for, before any body is read.
  std::optional<HttpRequest::Refusal> Screen(MHD_Connection* c, const HttpRequest& r) const {
    if (r.headers.size() > limits.maxHeaders)
      return HttpRequest::Refusal{431, "too_many_headers",
                                  "a request may carry at most " + std::to_string(limits.maxHeaders) + " headers"};
    const MHD_ConnectionInfo* size = MHD_get_connection_info(c, MHD_CONNECTION_INFO_REQUEST_HEADER_SIZE);
    if (size && size->header_size > limits.maxHeaderBytes)
      return HttpRequest::Refusal{431, "headers_too_large",
                                  "the request's headers exceed " + std::to_string(limits.maxHeaderBytes) + " bytes"};
    // One length, stated once (or repeated alike): anything else may be read two ways by two parsers on the path.
    std::optional<std::string_view> length;
    for (const std::string_view header : r.Headers("Content-Length")) {
      std::size_t at = 0;
      while (at <= header.size()) {
        std::size_t comma = header.find(',', at);
        if (comma == std::string_view::npos) comma = header.size();
        const std::string_view value = Trim(header.substr(at, comma - at));
        at = comma + 1;
        if (value.empty() || !std::all_of(value.begin(), value.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
          return HttpRequest::Refusal{400, "bad_length", "Content-Length is not a number"};
        if (length && *length != value)
          return HttpRequest::Refusal{400, "bad_length", "the request states two different Content-Length values"};
        length = value;
      }
    }
    const std::string_view coding = r.Header("Transfer-Encoding");
    if (!coding.empty() && (length || !SameHeaderName(Trim(coding), "chunked")))
      return HttpRequest::Refusal{400, "bad_length", "send a body either with Content-Length or chunked"};
    if (length && (length->size() > 9 || std::stoul(std::string(*length)) > limits.maxBody))
      return HttpRequest::Refusal{413, "body_too_large",
                                  "the body exceeds " + std::to_string(limits.maxBody) + " bytes"};
    return std::nullopt;
  }

  MHD_Result Answer(MHD_Connection* c, Exchange& x) {
    if (Connection* conn = Of(c)) {
      std::lock_guard lock(mutex);
      conn->answering = true;
    }
    HttpResponse res;
    try {
      res = handler(x.request);
    } catch (const std::exception& e) {
      ServerLog::Error(std::string("request failed: ") + e.what());
      res = HttpResponse(500, R"({"error":"internal","message":"the server failed to answer"})");
    } catch (...) {
      ServerLog::Error("request failed: an unknown error");
      res = HttpResponse(500, R"({"error":"internal","message":"the server failed to answer"})");
    }
    MHD_Response* out = MHD_create_response_from_buffer(res.body.size(), res.body.data(), MHD_RESPMEM_MUST_COPY);
    if (!out) return MHD_NO;
    MHD_add_response_header(out, "Content-Type", res.contentType.c_str());
    for (const auto& [name, value] : res.headers) MHD_add_response_header(out, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(c, static_cast<unsigned>(res.status), out);
    MHD_destroy_response(out);
    return queued;
  }

  static MHD_Result Handle(void* cls, MHD_Connection* c, const char* url, const char* method, const char*,
                           const char* upload, std::size_t* uploadSize, void** context) {
    auto* s = static_cast<State*>(cls);
    auto* x = static_cast<Exchange*>(*context);
    if (!x) *context = x = new Exchange(url);
    HttpRequest& r = x->request;
    if (!x->headersSeen) {
      x->headersSeen = true;
      r.method = method;
      r.path = url;
      if (const auto q = x->target.find('?'); q != std::string::npos) r.query = x->target.substr(q + 1);
      MHD_get_connection_values(c, MHD_HEADER_KIND, &State::Collect, &r.headers);
      if (const Connection* conn = Of(c)) r.peer = conn->peer;
      r.refusal = s->Screen(c, r);
      // Answered at once, the body unread: libmicrohttpd then closes the connection after the answer.
      return r.refusal ? s->Answer(c, *x) : MHD_YES;
    }
    if (*uploadSize > 0) {
      // A chunked body states no length up front: past the cap it is read and dropped (within the deadline).
      if (!x->bodyTooLarge && r.body.size() + *uploadSize > s->limits.maxBody) {
        x->bodyTooLarge = true;
        r.body.clear();
      }
      if (!x->bodyTooLarge) r.body.append(upload, *uploadSize);
      *uploadSize = 0;
      return MHD_YES;
    }
    if (x->bodyTooLarge)
      r.refusal = HttpRequest::Refusal{413, "body_too_large",
                                       "the body exceeds " + std::to_string(s->limits.maxBody) + " bytes"};
    return s->Answer(c, *x);
  }

  static void Complain(void*, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::string line(text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    ServerLog::Debug("http: " + line);
  }

  /// Cuts connections whose request is not whole by its deadline; libmicrohttpd's own timeout only sees silence,
  /// which a client dripping one byte at a time never leaves.
  void Sweep() {
    const auto deadline = std::chrono::seconds(limits.requestSeconds);
    std::unique_lock lock(mutex);
    while (!stopping) {
      wake.wait_for(lock, std::chrono::milliseconds(200));
      const auto now = Steady::now();
      for (Connection* conn : connections) {
        if (conn->answering || conn->cut || now - conn->readySince <= deadline) continue;
        // The event thread sees the end of the stream and closes the connection itself.
        ::shutdown(conn->fd, SHUT_RDWR);
        conn->cut = true;
        ++cut;
      }
    }
  }

  std::size_t Answering() const {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(connections.begin(), connections.end(), [](const Connection* c) { return c->answering; }));
  }
};

HttpListener::HttpListener(HttpLimits limits, Handler handler) : state_(std::make_unique<State>()) {
  state_->limits = std::move(limits);
  state_->handler = std::move(handler);
}

HttpListener::~HttpListener() { Stop(); }

int HttpListener::Start(const std::string& host, int port, std::string* error) {
  State& s = *state_;
  std::string why;
  int bound = -1;
  const int fd = Listen(host, port, s.limits.backlog, &bound, &why);
  if (fd < 0) {
    if (error) *error = why;
    return -1;
  }
  const unsigned flags =
      MHD_USE_INTERNAL_POLLING_THREAD | MHD_USE_EPOLL | MHD_USE_ITC | MHD_USE_TURBO | MHD_USE_ERROR_LOG;
  // The logger first: libmicrohttpd reports on the options that follow it as it reads them.
  std::vector<MHD_OptionItem> options = {
      {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&State::Complain), &s},
      {MHD_OPTION_LISTEN_SOCKET, fd, nullptr},
      {MHD_OPTION_CONNECTION_TIMEOUT, std::max(1, s.limits.idleSeconds), nullptr},
      {MHD_OPTION_CONNECTION_LIMIT, std::max(1, s.limits.maxConnections), nullptr},
      // Room for the request line, the headers up to the cap (each also costs a small record) and the answer's
      // headers; a request past it gets libmicrohttpd's own 431.
      {MHD_OPTION_CONNECTION_MEMORY_LIMIT, static_cast<intptr_t>(2 * s.limits.maxHeaderBytes + 16 * 1024), nullptr},
      {MHD_OPTION_NOTIFY_CONNECTION, reinterpret_cast<intptr_t>(&State::Notify), &s},
      {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&State::Completed), &s},
      {MHD_OPTION_URI_LOG_CALLBACK, reinterpret_cast<intptr_t>(&State::Begin), &s},
  };
  if (s.limits.threads > 1) options.push_back({MHD_OPTION_THREAD_POOL_SIZE, s.limits.threads, nullptr});
  options.push_back({MHD_OPTION_END, 0, nullptr});
  s.daemon = MHD_start_daemon(flags, 0, &State::Accept, &s, &State::Handle, &s, MHD_OPTION_ARRAY, options.data(),
                              MHD_OPTION_END);
  if (!s.daemon) {
    ::close(fd);
    if (error) *error = "the HTTP layer could not start";
    return -1;
  }
  s.stopping = false;
  s.draining = false;
  s.sweeper = std::thread([&s] { s.Sweep(); });
  return bound;
}

void HttpListener::Stop() {
  State& s = *state_;
  if (!s.daemon) return;
  // No new connections; answers already being made get a moment to go out whole. (Not MHD_quiesce_daemon: with a
  // thread pool it races the workers over the listening socket's epoll entry and may abort the process.)
  s.draining = true;
  for (int i = 0; i < 50 && s.Answering() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  MHD_stop_daemon(s.daemon);
  s.daemon = nullptr;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  s.wake.notify_all();
  if (s.sweeper.joinable()) s.sweeper.join();
}

HttpStats HttpListener::stats() const {
  std::lock_guard lock(state_->mutex);
  return HttpStats{state_->connections.size(), state_->cut, state_->refused};
}

}  // namespace gameserver
