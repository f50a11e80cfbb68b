#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gameserver {

/// The reverse proxies whose X-Forwarded-For the server believes, as networks ("10.0.0.0/8", "::1/128"; a bare
/// address is a network of one). Any other peer is itself the client, whatever it forwards.
class TrustedProxies {
 public:
  TrustedProxies() = default;
  /// Nothing, with `error` naming the entry, when one is no address or network.
  static std::optional<TrustedProxies> Parse(const std::vector<std::string>& networks, std::string* error);

  bool empty() const { return networks_.empty(); }
  bool Trusts(std::string_view address) const;

  /// The client behind `peer`. From a trusted peer, X-Forwarded-For (every such header, in order) is read from the
  /// right, each trusted hop skipped: the first other address is the client. A hop that is no address ends the
  /// walk at the last hop vouched for, and a chain of trusted hops only yields its leftmost.
  std::string ClientOf(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const;

 private:
  /// IPv4 as IPv4-mapped IPv6, so one comparison serves both.
  using Address = std::array<unsigned char, 16>;
  struct Network {
    Address base;
    int prefix;
  };
  static std::optional<Address> ParseAddress(std::string_view text);
  bool Trusts(const Address& a) const;

  std::vector<Network> networks_;
};

}  // namespace gameserver
