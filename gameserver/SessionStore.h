#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "game/rules/TimeText.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// Sign-in sessions. The cookie holds a random 128-bit value; the store keeps only its SHA-256, so a copy of the
/// store opens no session. An account keeps at most `perAccount` sessions (a device each): opening one more closes
/// the oldest. Expired ones are deleted by Prune, on a timer.
class SessionStore {
 public:
  SessionStore(std::chrono::seconds lifetime, int perAccount)
      : lifetime_(lifetime), perAccount_(perAccount < 1 ? 1 : perAccount) {}

  /// A new cookie value (32 hex digits from the system's secure random source).
  static std::string NewCookie();
  /// What the store keeps of a cookie value.
  static std::string Digest(const std::string& cookieValue);

  /// A new session for the account, under the Digest of its cookie value.
  void Open(SqlConnection& c, std::int64_t accountId, const std::string& digest, YorlaAPI::DateTime now) const;
  /// The account of a cookie value that names a live session.
  std::optional<std::int64_t> Resolve(SqlConnection& c, const std::string& cookieValue, YorlaAPI::DateTime now) const;
  void Close(SqlConnection& c, const std::string& digest) const;
  /// Closes every session of the account; returns how many.
  std::int64_t CloseAll(SqlConnection& c, std::int64_t accountId) const;
  /// Deletes up to `limit` sessions expired at `now`; returns how many.
  std::int64_t Prune(SqlConnection& c, YorlaAPI::DateTime now, int limit) const;
  std::chrono::seconds lifetime() const { return lifetime_; }

 private:
  std::chrono::seconds lifetime_;
  int perAccount_;
};

}  // namespace gameserver
