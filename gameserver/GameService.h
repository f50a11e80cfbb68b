#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gameserver/AccountStore.h"
#include "gameserver/Catalogue.h"
#include "gameserver/Form.h"
#include "gameserver/LeaderboardStore.h"
#include "gameserver/ServerClock.h"
#include "gameserver/SessionStore.h"
#include "gameserver/Sql.h"

namespace gameserver {

/// What an operation answers: the HTTP status and the JSON body, and for the access log the refusal's code.
struct ApiReply {
  int status = 200;
  std::string body;
  /// Empty on success; the code of the error body otherwise (and "target_mismatch" on an answered tier update).
  std::string error;
  /// Set by a sign-in: the new session's cookie value.
  std::string sessionCookie;
  std::int64_t account = 0;
};

/// `{"error": code, "message": message}`.
ApiReply ErrorReply(int status, const std::string& code, const std::string& message);

struct ServiceOptions {
  StartingState start;
  std::chrono::seconds sessionLifetime{std::chrono::hours(24 * 30)};
  /// Given once, when the tutorial is done.
  int tutorialPearls = 30;
  int tutorialShields = 1;
  int tutorialBoosters = 1;
};

/// Every operation of the game's API, each one transaction on the store. Safe from many threads.
class GameService {
 public:
  GameService(Database& db, const ServerClock& clock, Catalogue catalogue, ServiceOptions options);

  /// The account of a session cookie value.
  std::optional<std::int64_t> Session(const std::string& cookieValue) const;

  /// First sign-in of an id token creates the account (named after `defaultName`); every sign-in opens a session.
  /// `oldCookie`, a session the client still holds, is closed.
  ApiReply Login(const std::string& idToken, const std::string& defaultName, const std::string& oldCookie) const;
  ApiReply Me(std::int64_t account) const;
  ApiReply UseHeart(std::int64_t account, const Form& form) const;
  ApiReply AcquireHeart(std::int64_t account) const;
  ApiReply HeartFreeExpired(std::int64_t account) const;
  ApiReply ChangeName(std::int64_t account, const Form& form) const;
  ApiReply TierUpdate(std::int64_t account, const Form& form) const;
  ApiReply TopHundred(std::int64_t account) const;
  ApiReply ClaimTierReward(std::int64_t account, const Form& form) const;
  ApiReply RefillHeartsByAd(std::int64_t account) const;
  ApiReply ShopItems() const;
  ApiReply PurchaseItem(std::int64_t account, const Form& form) const;
  ApiReply UseItem(std::int64_t account, const Form& form) const;
  ApiReply ClaimTutorialReward(std::int64_t account) const;

  const Catalogue& catalogue() const { return catalogue_; }
  std::chrono::seconds sessionLifetime() const { return options_.sessionLifetime; }

 private:
  using Rule = std::function<RuleResult(Account&, SqlConnection&)>;
  /// Loads the account locked, runs the rule, and saves it in the same transaction when the rule accepts; the
  /// answer is the account's state, or what `answer` makes of the account.
  ApiReply Change(std::int64_t account, const Rule& rule,
                  const std::function<std::string(const Account&)>& answer = nullptr) const;
  std::string StateJson(const Account& a) const;
  std::string NewAccountName(SqlConnection& c, const std::string& displayName) const;

  Database& db_;
  const ServerClock& clock_;
  Catalogue catalogue_;
  ServiceOptions options_;
  LeaderboardStore leaderboard_;
  AccountStore accounts_;
  SessionStore sessions_;
};

}  // namespace gameserver
