/*
 * Finds the client's address behind a chain of proxies. Parse turns the configured networks into
 * 16-byte bases with prefix lengths, and Trusts compares addresses with them in that same form.
 * ClientOf starts from the connected peer and follows the forwarded hops back for as long as each
 * one lies in a listed network.
 */
#include "gameserver/TrustedProxies.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace gameserver {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<TrustedProxies::Address> TrustedProxies::ParseAddress(std::string_view text) {
  const std::string s(Trim(text));
  Address a{};
  in_addr v4{};
  if (inet_pton(AF_INET, s.c_str(), &v4) == 1) {
    // IPv4 is stored in its IPv6-mapped form, ten zero bytes and two 0xff before the address, so
    // one comparison serves both families.
    a[10] = a[11] = 0xff;
    std::memcpy(&a[12], &v4, 4);
    return a;
  }
  if (inet_pton(AF_INET6, s.c_str(), a.data()) == 1) return a;
  return std::nullopt;
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::vector<std::string>& networks, std::string* error) {
  TrustedProxies t;
  for (const std::string& entry : networks) {
    const std::size_t slash = entry.find('/');
    const auto base = ParseAddress(std::string_view(entry).substr(0, slash));
    const bool v4 = base && entry.find(':') == std::string::npos;
    int prefix = 128;
    bool ok = base.has_value();
    if (ok && slash != std::string::npos) {
      const char* first = entry.data() + slash + 1;
      const char* last = entry.data() + entry.size();
      const auto [end, ec] = std::from_chars(first, last, prefix);
      ok = ec == std::errc() && end == last && first != last && prefix >= 0 && prefix <= (v4 ? 32 : 128);
      if (v4) prefix += 96;
    }
    if (!ok) {
      if (error) *error = "\"" + entry + "\" is no address or network (such as 10.0.0.0/8 or ::1/128)";
      return std::nullopt;
    }
    t.networks_.push_back({*base, prefix});
  }
  return t;
}

bool TrustedProxies::Trusts(const Address& a) const {
  for (const Network& n : networks_) {
    const int whole = n.prefix / 8, rest = n.prefix % 8;
    if (std::memcmp(a.data(), n.base.data(), static_cast<std::size_t>(whole)) != 0) continue;
    const auto mask = static_cast<unsigned char>(0xff << (8 - rest));
    // An IPv4 /12 is stored as 108, so 13 whole bytes are compared and then 4 bits under mask
    // 0xf0. Testing rest first also keeps a /128 from indexing past the 16th byte.
    if (rest == 0 || ((a[whole] ^ n.base[whole]) & mask) == 0) return true;
  }
  return false;
}

bool TrustedProxies::Trusts(std::string_view address) const {
  if (networks_.empty()) return false;
  const auto a = ParseAddress(address);
  return a && Trusts(*a);
}

std::string TrustedProxies::ClientOf(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const {
  if (!Trusts(peer)) return std::string(peer);
  std::vector<std::string_view> hops;
  for (const std::string_view header : forwardedFor) {
    std::size_t at = 0;
    while (at <= header.size()) {
      std::size_t comma = header.find(',', at);
      if (comma == std::string_view::npos) comma = header.size();
      hops.push_back(Trim(header.substr(at, comma - at)));
      at = comma + 1;
    }
  }
  std::string client(peer);
  // Each proxy appends the address it saw, so the walk runs from the last hop to the first. It
  // ends at the first hop outside the listed networks, which is the result; entries further left
  // could have been written by the client. An unreadable or empty hop ends it too, leaving the
  // last address accepted.
  for (auto hop = hops.rbegin(); hop != hops.rend(); ++hop) {
    const auto a = ParseAddress(*hop);
    if (!a) break;
    client = std::string(Trim(*hop));
    if (!Trusts(*a)) break;
  }
  return client;
}

}  // namespace gameserver
