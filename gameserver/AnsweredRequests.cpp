/*
 * Keeps the first answer to an identified request in a table, by account and request id, so that a
 * repeat can be given the same status, error and body. Problem vets an id's form, Find looks for a
 * kept answer and Keep adds one through the caller's connection. Prune clears old rows in batches.
 */
#include "gameserver/AnsweredRequests.h"

namespace gameserver {
namespace {
std::int64_t Seconds(YorlaAPI::DateTime t) { return t.time_since_epoch().count(); }

// Plain ASCII ranges, independent of the locale; the bytes of a multi-byte UTF-8 character fall
// outside them.
bool IdCharacter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '-' || ch == '_';
}
}  // namespace

std::optional<std::string> AnsweredRequests::Problem(std::string_view id) {
  if (id.empty()) return std::string(field) + " is empty";
  if (id.size() > maxIdBytes) return std::string(field) + " is longer than " + std::to_string(maxIdBytes) + " bytes";
  for (char ch : id)
    if (!IdCharacter(ch)) return std::string(field) + " may hold only letters, digits, \"-\" and \"_\"";
  return std::nullopt;
}

std::optional<FirstAnswer> AnsweredRequests::Find(SqlConnection& c, std::int64_t account, const std::string& id) const {
  const auto row = c.QueryOne(
      "SELECT status, error, body FROM answered_requests WHERE account_id = ? AND request_id = ?", {account, id});
  if (!row) return std::nullopt;
  return FirstAnswer{static_cast<int>(row->Int(0)), row->Text(1), row->Text(2)};
}

void AnsweredRequests::Keep(SqlConnection& c, std::int64_t account, const std::string& id, YorlaAPI::DateTime now,
                            const FirstAnswer& answer) const {
  // A second insert for the same pair is dropped without an error, so the surrounding transaction
  // can go on.
  c.Send(
      "INSERT INTO answered_requests (account_id, request_id, answered_at, status, error, body)"
      " VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, request_id) DO NOTHING",
      {account, id, Seconds(now), std::int64_t{answer.status}, answer.error, answer.body});
}

std::int64_t AnsweredRequests::Prune(SqlConnection& c, YorlaAPI::DateTime before, int limit) const {
  // The subquery bounds the batch. A result equal to `limit` may mean that more old rows are left.
  return c.Exec(
      "DELETE FROM answered_requests WHERE (account_id, request_id) IN"
      " (SELECT account_id, request_id FROM answered_requests WHERE answered_at < ? LIMIT ?)",
      {Seconds(before), std::int64_t{limit}});
}

}  // namespace gameserver
