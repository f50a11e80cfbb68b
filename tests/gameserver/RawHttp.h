#pragma once
// Bytes on a TCP connection to the server, as no well-behaved client would send them: two lengths, a hundred
// headers, a request that never ends. Each socket may come from an address of its own in 127.0.0.0/8.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace raw_http {

/// A connection from `source` to 127.0.0.1:`port`; closed when it goes.
class Socket {
 public:
  Socket(int port, const std::string& source = "127.0.0.1") {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool connected() const { return fd_ >= 0; }
  /// False once the server has closed its side.
  bool Send(const std::string& bytes) {
    return fd_ >= 0 && ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
  }
  /// What arrives until the server closes or `quiet` passes without a byte.
  std::string Read(std::chrono::milliseconds quiet = std::chrono::milliseconds(2000)) {
    std::string got;
    char buffer[8192];
    pollfd p{fd_, POLLIN, 0};
    while (fd_ >= 0 && ::poll(&p, 1, static_cast<int>(quiet.count())) > 0) {
      const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) {
        closedByServer_ = true;
        break;
      }
      got.append(buffer, static_cast<std::size_t>(n));
      // One whole answer is enough: its headers and as much body as they announce.
      const auto end = got.find("\r\n\r\n");
      const auto length = got.find("Content-Length: ");
      if (end != std::string::npos && length != std::string::npos && length < end &&
          got.size() >= end + 4 + std::stoul(got.substr(length + 16)))
        break;
    }
    return got;
  }
  /// Waits up to `limit` for the server to close the connection.
  bool ClosedWithin(std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    char buffer[512];
    while (fd_ >= 0 && !closedByServer_) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) > 0 && ::recv(fd_, buffer, sizeof buffer, 0) <= 0)
        closedByServer_ = true;
    }
    return closedByServer_;
  }

 private:
  int fd_ = -1;
  bool closedByServer_ = false;
};

/// One request's answer: its status (0 when none came), one header's value and the body.
struct Answer {
  explicit Answer(const std::string& raw) : text(raw) {
    if (raw.rfind("HTTP/1.", 0) == 0 && raw.size() > 12) status = std::stoi(raw.substr(9, 3));
    const auto end = raw.find("\r\n\r\n");
    if (end != std::string::npos) body = raw.substr(end + 4);
  }
  std::string Header(const std::string& name) const {
    const auto at = text.find("\r\n" + name + ": ");
    if (at == std::string::npos || at > text.find("\r\n\r\n")) return {};
    const auto from = at + 4 + name.size();
    return text.substr(from, text.find("\r\n", from) - from);
  }
  std::string text;
  int status = 0;
  std::string body;
};

inline Answer Ask(int port, const std::string& request, const std::string& source = "127.0.0.1") {
  Socket s(port, source);
  s.Send(request);
  return Answer(s.Read());
}

}  // namespace raw_http
