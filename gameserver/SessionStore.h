#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/TimeText.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// Sign-in sessions. The cookie holds a random 128-bit value; the store keeps only its SHA-256, so a copy of the
/// store opens no session.
class SessionStore {
 public:
  explicit SessionStore(std::chrono::seconds lifetime) : lifetime_(lifetime) {}

  /// A new session for the account; returns the cookie value (32 hex digits). Ends the account's expired ones.
  std::string Open(SqlConnection& c, std::int64_t accountId, YorlaAPI::DateTime now) const;
  /// The account of a cookie value that names a live session.
  std::optional<std::int64_t> Resolve(SqlConnection& c, const std::string& cookieValue, YorlaAPI::DateTime now) const;
  void Close(SqlConnection& c, const std::string& cookieValue) const;
  std::chrono::seconds lifetime() const { return lifetime_; }

 private:
  std::chrono::seconds lifetime_;
};

}  // namespace gameserver
