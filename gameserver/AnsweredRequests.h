#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "game/rules/TimeText.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// A request's answer as it was given: what a repeat of the request is answered.
struct FirstAnswer {
  int status = 200;
  std::string error;
  std::string body;
};

/// The answers given to requests that carried an identity ("request_id"), kept per account. A game that died before
/// it heard an answer sends the request again; the repeat gets the first answer and changes nothing. An answer is
/// kept in the same transaction as the change it answers, so a repeat can never find the change without it. Kept
/// for a while (Prune), long past any resend of a game that was killed.
class AnsweredRequests {
 public:
  /// The form field (or query parameter) that names a request.
  static constexpr const char* field = "request_id";
  static constexpr std::size_t maxIdBytes = 64;

  /// Why `id` names no request (empty, too long, a character outside letters, digits, "-" and "_"), or nothing.
  static std::optional<std::string> Problem(std::string_view id);

  std::optional<FirstAnswer> Find(SqlConnection& c, std::int64_t account, const std::string& id) const;
  /// Keeps `answer` for `id`, answered at `now`; one kept already for that id stays.
  void Keep(SqlConnection& c, std::int64_t account, const std::string& id, YorlaAPI::DateTime now,
            const FirstAnswer& answer) const;
  /// Deletes up to `limit` answers given before `before`; returns how many.
  std::int64_t Prune(SqlConnection& c, YorlaAPI::DateTime before, int limit) const;
};

}  // namespace gameserver
