#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "gameserver/AccountStore.h"
#include "gameserver/AnsweredRequests.h"
#include "gameserver/Catalogue.h"
#include "gameserver/Form.h"
#include "gameserver/HeartRules.h"
#include "gameserver/LeaderboardStore.h"
#include "gameserver/Periodic.h"
#include "gameserver/RaceRecordStore.h"
#include "gameserver/RaceVerifier.h"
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

/// Whose request it is: a session cookie, looked up inside the operation's own transaction, or an account id
/// (tests and tools, which have no session).
struct Caller {
  Caller(std::int64_t accountId) : account(accountId) {}  // NOLINT(google-explicit-constructor): ids read as callers
  /// `admit`, when given, is asked with the session's account before the operation runs; a refusal (a rate
  /// limit) is answered instead. It runs inside the store's transaction, maybe on another thread.
  static Caller OfSession(std::string cookie, std::function<RuleResult(std::int64_t account)> admit = nullptr);

  std::int64_t account = 0;
  bool bySession = false;
  /// The game's version the client says it is ("1.0.0", from its User-Agent "Yorla/1.0.0"); empty when unknown.
  std::string clientVersion;
  /// SessionStore::Digest of the cookie (worked out before the transaction, which should hold the store briefly).
  std::string sessionDigest;
  std::function<RuleResult(std::int64_t)> admit;
  /// The request's own identity, checked (AnsweredRequests::Problem), or empty: a change asked for again under it is
  /// answered as the first time and changes nothing.
  std::string requestId;
};

/// How the server judges the races it is told of (`--verify-races` and the verifier's settings).
struct RaceChecks {
  /// Off: records are kept, never replayed. Log: replayed and the verdict kept, the claim still counts. Enforce:
  /// the replay's place counts. Records of a game version the verifier cannot replay are at most logged.
  enum class Mode { Off, Log, Enforce };
  Mode mode = Mode::Off;
  /// The game binary run as `BINARY --verify-record`.
  std::string verifier;
  int workers = 2;
  std::size_t queue = 256;
  VerifierLimits limits;
};

struct ServiceOptions {
  StartingState start;
  std::chrono::seconds sessionLifetime{std::chrono::hours(24 * 30)};
  /// Live sessions an account may hold (a device each); one more closes the oldest.
  int sessionsPerAccount = 10;
  /// How often expired sessions are deleted; 0: never on a timer (PruneSessions alone).
  std::chrono::milliseconds housekeeping{std::chrono::minutes(10)};
  /// How long the answer to a request that named itself is kept for its repeats.
  std::chrono::seconds answersKept{std::chrono::hours(24 * 30)};
  RaceClock raceClock;
  /// Given once, when the tutorial is done.
  int tutorialPearls = 30;
  int tutorialShields = 1;
  int tutorialBoosters = 1;
  RaceChecks races;
};

/// Every operation of the game's API, each one transaction on the store. Safe from many threads.
class GameService {
 public:
  GameService(Database& db, const ServerClock& clock, Catalogue catalogue, ServiceOptions options);
  ~GameService();

  /// The account of a session cookie value.
  std::optional<std::int64_t> Session(const std::string& cookieValue) const;

  /// First sign-in of an id token creates the account (named after `defaultName`); every sign-in opens a session.
  /// `oldCookie`, a session the client still holds, is closed. A banned account is refused (403).
  ApiReply Login(const std::string& idToken, const std::string& defaultName, const std::string& oldCookie) const;
  ApiReply Me(const Caller& who) const;
  ApiReply UseHeart(const Caller& who, const Form& form) const;
  ApiReply AcquireHeart(const Caller& who) const;
  ApiReply HeartFreeExpired(const Caller& who) const;
  ApiReply ChangeName(const Caller& who, const Form& form) const;
  ApiReply TierUpdate(const Caller& who, const Form& form) const;
  ApiReply TopHundred(const Caller& who) const;
  ApiReply ClaimTierReward(const Caller& who, const Form& form) const;
  ApiReply RefillHeartsByAd(const Caller& who) const;
  ApiReply ShopItems(const Caller& who) const;
  ApiReply PurchaseItem(const Caller& who, const Form& form) const;
  ApiReply UseItem(const Caller& who, const Form& form) const;
  ApiReply ClaimTutorialReward(const Caller& who) const;
  /// A race record (form "record", RaceRecording's text, and "ranking", the place the client saw) of the caller's
  /// race: kept, and queued for its replay; answers {"record": id, "verdict": ..., "message": ...} at once.
  ApiReply RaceRecord(const Caller& who, const Form& form) const;
  /// Waits until every queued replay is judged (tests, benchmarks).
  void DrainVerifier() const;
  /// The race records' families for `--metrics`: how many got each verdict since the start, and the replays queued.
  void RenderMetrics(std::string& out) const;
  /// The game version the verifier replays; empty when none can be.
  const std::string& replayableVersion() const { return replayable_; }

  /// Deletes the sessions expired by now (the timer of ServiceOptions::housekeeping runs it); returns how many.
  std::int64_t PruneSessions() const;
  /// Deletes the answers kept longer than ServiceOptions::answersKept (the timer runs it too); returns how many.
  std::int64_t PruneAnswers() const;

  const Catalogue& catalogue() const { return catalogue_; }
  std::chrono::seconds sessionLifetime() const { return options_.sessionLifetime; }

 private:
  using Rule = std::function<RuleResult(Account&, SqlConnection&)>;
  /// The caller's account in `c`'s transaction; throws the refusal that answers instead (no session, no
  /// account, a refusal of the caller's admit, a ban).
  /// `extra` and `extraValues` as AccountStore::Load's.
  Account Resolve(SqlConnection& c, const Caller& who, bool forUpdate, std::int64_t* id,
                  const std::vector<const char*>& extra = {}, std::vector<std::int64_t>* extraValues = nullptr) const;
  /// Loads the account locked, runs the rule, and saves it in the same transaction when the rule accepts; the
  /// answer is the account's state, or what `answer` makes of the account. A request that named itself is kept with
  /// its answer (a refusal too), and a repeat of it gets that answer without the rule being run.
  ApiReply Change(const Caller& who, const Rule& rule,
                  const std::function<std::string(const Account&)>& answer = nullptr) const;
  /// A read of the caller's account: the answer is what `answer` makes of it in the same snapshot.
  ApiReply Look(const Caller& who, const std::function<std::string(SqlConnection&, const Account&)>& answer) const;
  std::string StateJson(const Account& a) const;
  std::string NewAccountName(SqlConnection& c, const std::string& displayName) const;
  void Housekeeping() const;
  /// Queues again the records a stopped server left unjudged, oldest first.
  void ResumePending() const;
  /// Keeps a replay's verdict on record `id`, and under enforce corrects the tier update that used it.
  void Judge(std::int64_t id, const Verdict& verdict) const;
  /// Counts a verdict once it is kept.
  void Counted(const std::string& verdict) const;
  /// The ranking a tier update of `claimed` applies with `record` at hand under the mode in force.
  int RankingFor(int claimed, const RaceRecordRow& record) const;

  Database& db_;
  const ServerClock& clock_;
  Catalogue catalogue_;
  ServiceOptions options_;
  LeaderboardStore leaderboard_;
  TopListCache topList_;
  AccountStore accounts_;
  SessionStore sessions_;
  AnsweredRequests answered_;
  RaceRecordStore records_;
  std::string replayable_;
  mutable std::atomic<long> unchecked_{0};
  /// Records kept with each verdict of kVerdicts (GameService.cpp), in its order.
  mutable std::array<std::atomic<std::uint64_t>, 5> verdicts_{};
  std::unique_ptr<VerifierPool> verifier_;
  std::unique_ptr<Periodic> housekeeper_;
};

}  // namespace gameserver
