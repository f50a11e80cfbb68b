#pragma once
// A small HTTP/1.1 client for load on loopback: one kept-alive connection per simulated player, bound to a
// source address of its own in 127.0.0.0/8 so that per-address limits see many players, not one.
#include <cstdint>
#include <string>
#include <vector>

namespace loadclient {

struct Response {
  int status = 0;  ///< 0: no answer (the connection failed)
  std::string body;
};

class Connection {
 public:
  /// To 127.0.0.1:`port`, from `source` (a 127.x.y.z address; empty for any). Connects lazily.
  Connection(int port, std::string source = "");
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  /// One request; reconnects once when a kept-alive connection was closed by the server. Sends the session cookie
  /// once a sign-in has set one.
  Response Get(const std::string& target);
  Response Post(const std::string& target, const std::string& form);

  const std::string& cookie() const { return cookie_; }

 private:
  Response Send(const std::string& request, bool retry);
  bool Open();
  void Close();

  int port_;
  std::string source_;
  int fd_ = -1;
  std::string cookie_;
  std::string buffer_;
};

/// The `q`-quantile (0..1) of latencies in microseconds, as milliseconds.
double QuantileMs(std::vector<std::int64_t>& micros, double q);

}  // namespace loadclient
