#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "gameserver/Account.h"
#include "gameserver/LeaderboardStore.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// What a new account starts with.
struct StartingState {
  int heart = 5;
  int pearl = 10;
  int shield = 0;
  int booster = 0;
};

/// Accounts in the store. Every function runs inside the caller's transaction.
class AccountStore {
 public:
  explicit AccountStore(const LeaderboardStore& leaderboard) : leaderboard_(leaderboard) {}

  /// The account signed in with the id token whose SHA-256 is `tokenHash`.
  std::optional<std::int64_t> FindByToken(SqlConnection& c, const std::string& tokenHash) const;
  /// Creates the account of a first sign-in, named `username` (valid and free: the caller checked).
  Account Create(SqlConnection& c, const std::string& tokenHash, const std::string& username,
                 const StartingState& start, YorlaAPI::DateTime now) const;
  /// `forUpdate`: lock the row until the transaction ends (a rule is about to change it).
  std::optional<Account> Load(SqlConnection& c, std::int64_t id, bool forUpdate) const;
  /// Writes every changed field of `after` (loaded as `before`), the leaderboard counts with it.
  void Save(SqlConnection& c, const Account& before, const Account& after) const;
  /// Is the name (as NameRules::Key) held by an account other than `except`?
  bool NameTaken(SqlConnection& c, const std::string& nameKey, std::int64_t except = 0) const;

 private:
  const LeaderboardStore& leaderboard_;
};

}  // namespace gameserver
