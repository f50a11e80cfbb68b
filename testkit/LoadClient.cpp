/*
 * Sends HTTP/1.1 requests over one blocking loopback socket and times nothing itself; QuantileMs
 * sums up latencies measured elsewhere. Get and Post only build the request text, and Send opens
 * the socket when there is none, writes, and reads one answer by its Content-Length. Bytes beyond
 * that answer stay in buffer_ for the next call, so buffer_ must always belong to the socket in
 * fd_. The cookie belongs to the Connection instead and outlives a reconnect.
 */
#include "testkit/LoadClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace loadclient {

Connection::Connection(int port, std::string source) : port_(port), source_(std::move(source)) {}
Connection::~Connection() { Close(); }

// Drops the buffer with the socket: leftover bytes would otherwise be read as the start of the
// next connection's answer.
void Connection::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  buffer_.clear();
}

bool Connection::Open() {
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd_ < 0) return false;
  const int one = 1;
  ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  // After 10 seconds of silence recv returns -1, which Send handles like a lost connection.
  timeval timeout{10, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  // sin_port stays 0, so bind fixes only the address and the kernel picks the port.
  if (!source_.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source_.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      Close();
      return false;
    }
  }
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port_));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
    Close();
    return false;
  }
  return true;
}

Response Connection::Get(const std::string& target) {
  std::string r = "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  if (!cookie_.empty()) r += "Cookie: " + cookie_ + "\r\n";
  return Send(r + "\r\n", true);
}

Response Connection::Post(const std::string& target, const std::string& form) {
  std::string r = "POST " + target +
                  " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                  std::to_string(form.size()) + "\r\n";
  if (!cookie_.empty()) r += "Cookie: " + cookie_ + "\r\n";
  return Send(r + "\r\n" + form, true);
}

// A failure before the headers are complete leads to one more attempt on a new socket; that call
// passes false, so the recursion ends there.
Response Connection::Send(const std::string& request, bool retry) {
  if (fd_ < 0 && !Open()) return {};
  const auto again = [&]() -> Response {
    Close();
    return retry ? Send(request, false) : Response{};
  };
  for (std::size_t sent = 0; sent < request.size();) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return instead of a SIGPIPE
    // that would end the process.
    const ssize_t n = ::send(fd_, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return again();
    sent += static_cast<std::size_t>(n);
  }
  char chunk[16384];
  std::size_t headerEnd;
  while ((headerEnd = buffer_.find("\r\n\r\n")) == std::string::npos) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return again();
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  Response res;
  const std::string head = buffer_.substr(0, headerEnd);
  // In "HTTP/1.1 200 OK" the status starts at offset 9, and atoi stops at the space after it.
  if (head.size() > 12) res.status = std::atoi(head.c_str() + 9);
  std::size_t length = 0;
  bool close = false;
  std::string lower = head;
  // Lowering keeps the length, so an offset found in `lower` is valid in `head`, where the cookie
  // still has its case.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  if (const auto at = lower.find("\r\ncontent-length:"); at != std::string::npos)
    length = std::strtoul(head.c_str() + at + 17, nullptr, 10);
  if (lower.find("\r\nconnection: close") != std::string::npos) close = true;
  if (const auto at = lower.find("\r\nset-cookie:"); at != std::string::npos) {
    std::size_t v = at + 13;
    while (v < head.size() && head[v] == ' ') ++v;
    cookie_ = head.substr(v, head.find(';', v) - v);
  }
  // From here a failure is final: the answer has begun, so the request is not sent again.
  while (buffer_.size() < headerEnd + 4 + length) {
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      Close();
      return {};
    }
    buffer_.append(chunk, static_cast<std::size_t>(n));
  }
  res.body = buffer_.substr(headerEnd + 4, length);
  buffer_.erase(0, headerEnd + 4 + length);
  if (close) Close();
  return res;
}

// Reorders `micros`. The index is rounded down: with 5 values, q = 0.99 gives 3.96 and so index 3,
// the second largest.
double QuantileMs(std::vector<std::int64_t>& micros, double q) {
  if (micros.empty()) return 0;
  const auto k = static_cast<std::size_t>(q * static_cast<double>(micros.size() - 1));
  std::nth_element(micros.begin(), micros.begin() + static_cast<std::ptrdiff_t>(k), micros.end());
  return static_cast<double>(micros[k]) / 1000.0;
}

}  // namespace loadclient
