#include "gameserver/SessionStore.h"

#include "gameserver/Secrets.h"

namespace gameserver {
namespace {
std::int64_t Seconds(YorlaAPI::DateTime t) { return t.time_since_epoch().count(); }
}  // namespace

std::string SessionStore::Open(SqlConnection& c, std::int64_t accountId, YorlaAPI::DateTime now) const {
  c.Exec("DELETE FROM sessions WHERE account_id = ? AND expires_at <= ?", {accountId, Seconds(now)});
  const std::string value = RandomHex(16);
  c.Exec("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
         {Sha256Hex(value), accountId, Seconds(now + lifetime_)});
  return value;
}

std::optional<std::int64_t> SessionStore::Resolve(SqlConnection& c, const std::string& cookieValue,
                                                  YorlaAPI::DateTime now) const {
  if (cookieValue.size() != 32) return std::nullopt;
  const auto row =
      c.QueryOne("SELECT account_id, expires_at FROM sessions WHERE token_hash = ?", {Sha256Hex(cookieValue)});
  if (!row || row->Int(1) <= Seconds(now)) return std::nullopt;
  return row->Int(0);
}

void SessionStore::Close(SqlConnection& c, const std::string& cookieValue) const {
  c.Exec("DELETE FROM sessions WHERE token_hash = ?", {Sha256Hex(cookieValue)});
}

}  // namespace gameserver
