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
  std::optional<Account> FindByToken(SqlConnection& c, const std::string& tokenHash) const;
  /// Creates the account of a first sign-in, named `username` (valid and free: the caller checked), with no race
  /// dated before `notBefore`.
  Account Create(SqlConnection& c, const std::string& tokenHash, const std::string& username,
                 const StartingState& start, YorlaAPI::DateTime now, YorlaAPI::DateTime notBefore) const;
  /// `forUpdate`: lock the row until the transaction ends (a rule is about to change it).
  std::optional<Account> Load(SqlConnection& c, std::int64_t id, bool forUpdate,
                              const std::vector<const char*>& extra = {},
                              std::vector<std::int64_t>* extraValues = nullptr) const;
  /// The account of a session live at `now`, by the SHA-256 of its cookie value: one statement for both.
  /// `extra`: more columns of the same statement (SQL over the account `a`), read into `extraValues`.
  std::optional<Account> LoadBySession(SqlConnection& c, const std::string& sessionHash, YorlaAPI::DateTime now,
                                       bool forUpdate, const std::vector<const char*>& extra = {},
                                       std::vector<std::int64_t>* extraValues = nullptr) const;
  /// The account named `name` (any Latin case).
  std::optional<Account> FindByName(SqlConnection& c, const std::string& name, bool forUpdate) const;
  /// Writes every field of `after` (loaded as `before`), and the leaderboard with it.
  void Save(SqlConnection& c, const Account& before, const Account& after) const;
  /// Deletes the account and everything kept of it.
  void Delete(SqlConnection& c, const Account& a) const;
  /// Is the name (as NameRules::Key) held by an account other than `except`?
  bool NameTaken(SqlConnection& c, const std::string& nameKey, std::int64_t except = 0) const;

 private:
  std::optional<Account> LoadWhere(SqlConnection& c, const std::string& from, const std::vector<SqlValue>& params,
                                   bool forUpdate, const std::vector<const char*>& extra = {},
                                   std::vector<std::int64_t>* extraValues = nullptr) const;
  const LeaderboardStore& leaderboard_;
};

}  // namespace gameserver
