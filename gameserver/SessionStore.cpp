/*
 * Keeps sessions as rows keyed by the hash of a cookie value. Open and Close take that hash
 * ready-made, while Resolve takes the raw cookie value and hashes it itself. All statements run on
 * the caller's connection, so they commit or roll back with its transaction.
 */
#include "gameserver/SessionStore.h"

#include "gameserver/Secrets.h"

namespace gameserver {
namespace {
std::int64_t Seconds(YorlaAPI::DateTime t) { return t.time_since_epoch().count(); }
}  // namespace

std::string SessionStore::Digest(const std::string& cookieValue) { return Sha256Hex(cookieValue); }

std::string SessionStore::NewCookie() { return RandomHex(16); }

void SessionStore::Open(SqlConnection& c, std::int64_t accountId, const std::string& digest,
                        YorlaAPI::DateTime now) const {
  c.Send("INSERT INTO sessions (token_hash, account_id, expires_at) VALUES (?, ?, ?)",
         {digest, accountId, Seconds(now + lifetime_)});
  const std::int64_t open = c.QueryOne("SELECT COUNT(*) FROM sessions WHERE account_id = ?", {accountId})->Int(0);
  // The count includes the row just inserted: with a limit of 3, a fourth session gives 4 - 3 = 1
  // row to delete. Excluding the new hash keeps the new session even when expiry times tie.
  if (open > perAccount_)
    c.Send(
        "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE account_id = ? AND "
        "token_hash <> ? ORDER BY expires_at ASC, token_hash ASC LIMIT ?)",
        {accountId, digest, open - perAccount_});
}

std::optional<std::int64_t> SessionStore::Resolve(SqlConnection& c, const std::string& cookieValue,
                                                  YorlaAPI::DateTime now) const {
  if (cookieValue.size() != 32) return std::nullopt;
  // A session is dead at the very second it expires, matching the <= in Prune.
  const auto row = c.QueryOne("SELECT account_id FROM sessions WHERE token_hash = ? AND expires_at > ?",
                              {Digest(cookieValue), Seconds(now)});
  if (!row) return std::nullopt;
  return row->Int(0);
}

void SessionStore::Close(SqlConnection& c, const std::string& digest) const {
  c.Send("DELETE FROM sessions WHERE token_hash = ?", {digest});
}

std::int64_t SessionStore::CloseAll(SqlConnection& c, std::int64_t accountId) const {
  return c.Exec("DELETE FROM sessions WHERE account_id = ?", {accountId});
}

std::int64_t SessionStore::Prune(SqlConnection& c, YorlaAPI::DateTime now, int limit) const {
  // The limit sits in a subquery because PostgreSQL has no DELETE ... LIMIT.
  return c.Exec(
      "DELETE FROM sessions WHERE token_hash IN (SELECT token_hash FROM sessions WHERE expires_at <= ? LIMIT ?)",
      {Seconds(now), std::int64_t{limit}});
}

}  // namespace gameserver
