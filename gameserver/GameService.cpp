#include "gameserver/GameService.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "game/rules/RaceRecording.h"
#include "game/rules/TimeText.h"
#include "gameserver/HeartRules.h"
#include "gameserver/Metrics.h"
#include "gameserver/NameRules.h"
#include "gameserver/Secrets.h"
#include "gameserver/ServerLog.h"
#include "gameserver/StandingRules.h"
#include "gameserver/Utf8.h"

namespace gameserver {
using YorlaAPI::ToJson;

namespace {

/// A refusal found by a rule inside the transaction (which then rolls back), or before it.
struct Refused {
  Refusal refusal;
  ApiReply Reply(std::int64_t account) const {
    ApiReply reply = ErrorReply(refusal.status, refusal.code, refusal.message);
    reply.account = account;
    return reply;
  }
};

// Leaves status at 200 and error empty, which is what ChangeName and TierUpdate look at after
// Change returns.
ApiReply Ok(std::int64_t account, std::string body) {
  ApiReply reply;
  reply.account = account;
  reply.body = std::move(body);
  return reply;
}

ApiReply BadForm(const std::string& why) { return ErrorReply(400, "bad_form", why); }

std::string Json(const nlohmann::json& j) { return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace); }

/// Why a record was kept unverified when the verifier had no room for it.
constexpr const char* kQueueFull = "the verification queue is full";
/// Every verdict a record can end with ("pending" is none yet).
constexpr std::array<const char*, 5> kVerdicts = {"verified", "refused", "failed", "unverifiable", "unchecked"};

/// Expired sessions are deleted this many at a time, so the prune never holds the store for long.
constexpr int pruneBatch = 1000;

}  // namespace

ApiReply ErrorReply(int status, const std::string& code, const std::string& message) {
  ApiReply reply;
  reply.status = status;
  reply.error = code;
  reply.body = Json({{"error", code}, {"message", message}});
  return reply;
}

Caller Caller::OfSession(std::string cookie, std::function<RuleResult(std::int64_t)> admit) {
  Caller who(0);
  who.bySession = true;
  // A value of another length names no session: it is not even looked up.
  if (cookie.size() == 32) who.sessionDigest = SessionStore::Digest(cookie);
  who.admit = std::move(admit);
  return who;
}

GameService::GameService(Database& db, const ServerClock& clock, Catalogue catalogue, ServiceOptions options)
    : db_(db),
      clock_(clock),
      catalogue_(std::move(catalogue)),
      options_(options),
      leaderboard_(db.CountShards()),
      topList_(leaderboard_),
      accounts_(leaderboard_),
      sessions_(options.sessionLifetime, options.sessionsPerAccount) {
  if (options_.housekeeping.count() > 0)
    housekeeper_ = std::make_unique<Periodic>(options_.housekeeping, [this] { Housekeeping(); });
  const RaceChecks& races = options_.races;
  if (races.mode != RaceChecks::Mode::Off) {
    replayable_ = races.verifier.empty() ? "" : VerifierVersion(races.verifier);
    if (replayable_.empty())
      ServerLog::Warning("race records cannot be replayed: the verifier \"" + races.verifier +
                         "\" does not run (see --verifier); every record is kept as unverifiable");
    else
      verifier_ = std::make_unique<VerifierPool>(races.verifier, races.workers, races.queue, races.limits);
  }
  if (verifier_) ResumePending();
}

void GameService::ResumePending() const {
  // Records a stopped server left unjudged go to the queue first (as many as it holds); the rest stay pending, and
  // the operator's listing counts them.
  std::vector<RaceRecordRow> pending;
  try {
    db_.Read([&](SqlConnection& c) {
      pending = records_.WithVerdict(c, {"pending"}, static_cast<int>(options_.races.queue));
    });
  } catch (const std::exception& e) {
    ServerLog::Warning(std::string("pending race records not resumed: ") + e.what());
    return;
  }
  for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
    const std::int64_t id = it->id;
    if (!verifier_->Submit(it->record, [this, id](const Verdict& v) { Judge(id, v); })) break;
  }
  if (!pending.empty()) ServerLog::Info(std::to_string(pending.size()) + " pending race records queued again");
}

GameService::~GameService() = default;

std::optional<std::int64_t> GameService::Session(const std::string& cookieValue) const {
  std::optional<std::int64_t> account;
  db_.Read([&](SqlConnection& c) { account = sessions_.Resolve(c, cookieValue, clock_.Now()); });
  return account;
}

std::int64_t GameService::PruneSessions() const {
  std::int64_t total = 0;
  for (std::int64_t n = pruneBatch; n == pruneBatch;) {
    db_.Write([&](SqlConnection& c) { n = sessions_.Prune(c, clock_.Now(), pruneBatch); });
    total += n;
  }
  return total;
}

std::int64_t GameService::PruneAnswers() const {
  std::int64_t total = 0;
  const auto before = clock_.Now() - options_.answersKept;
  for (std::int64_t n = pruneBatch; n == pruneBatch;) {
    db_.Write([&](SqlConnection& c) { n = answered_.Prune(c, before, pruneBatch); });
    total += n;
  }
  return total;
}

void GameService::Housekeeping() const {
  try {
    const std::int64_t sessions = PruneSessions();
    const std::int64_t answers = PruneAnswers();
    std::int64_t standings = 0;
    db_.Write([&](SqlConnection& c) { standings = leaderboard_.DropEmpty(c); });
    if (sessions > 0 || standings > 0 || answers > 0)
      std::fprintf(stderr,
                   "yorla-server: housekeeping: %lld expired sessions, %lld empty standings and %lld old answers "
                   "deleted\n",
                   static_cast<long long>(sessions), static_cast<long long>(standings),
                   static_cast<long long>(answers));
  } catch (const std::exception& e) {
    // The next run tries again; nothing was half done (each batch is one transaction).
    std::fprintf(stderr, "yorla-server: housekeeping failed: %s\n", e.what());
  }
}

std::string GameService::StateJson(const Account& a) const { return ToJson(ToUserState(a, clock_.Now())); }

Account GameService::Resolve(SqlConnection& c, const Caller& who, bool forUpdate, std::int64_t* id,
                             const std::vector<const char*>& extra, std::vector<std::int64_t>* extraValues) const {
  std::optional<Account> a;
  if (!who.bySession) {
    a = accounts_.Load(c, who.account, forUpdate, extra, extraValues);
    if (!a) throw Refused{{401, "no_account", "the session's account no longer exists"}};
  } else {
    if (!who.sessionDigest.empty())
      a = accounts_.LoadBySession(c, who.sessionDigest, clock_.Now(), forUpdate, extra, extraValues);
    if (!a) throw Refused{{401, "no_session", "sign in first"}};
  }
  *id = a->id;
  if (who.admit)
    if (auto refusal = who.admit(a->id)) throw Refused{*refusal};
  if (a->banned) throw Refused{{403, "banned", "this account is banned"}};
  return *a;
}

ApiReply GameService::Change(const Caller& who, const Rule& rule,
                             const std::function<std::string(const Account&)>& answer) const {
  std::int64_t id = who.account;
  const bool named = !who.requestId.empty();
  // Set once the caller is known: a refusal after that is the request's own answer, kept for its repeats; one of
  // the caller (no session, a rate limit) is not.
  bool ruled = false;
  try {
    std::optional<Account> result;
    std::optional<FirstAnswer> first;
    db_.Write([&](SqlConnection& c) {
      ruled = false;
      result.reset();
      const Account before = Resolve(c, who, true, &id);
      if (named && (first = answered_.Find(c, id, who.requestId))) return;
      ruled = true;
      Account after = before;
      if (auto refusal = rule(after, c)) throw Refused{*refusal};
      accounts_.Save(c, before, after);
      if (named) {
        first = FirstAnswer{200, "", answer ? answer(after) : StateJson(after)};
        answered_.Keep(c, id, who.requestId, clock_.Now(), *first);
      }
      result = std::move(after);
    });
    if (first) {
      ApiReply reply = Ok(id, std::move(first->body));
      reply.status = first->status;
      reply.error = std::move(first->error);
      return reply;
    }
    // The answer is made after the transaction: the store is held no longer than the rule needs it.
    return Ok(id, answer ? answer(*result) : StateJson(*result));
  } catch (const Refused& r) {
    ApiReply reply = r.Reply(id);
    if (ruled && named) {
      // The refusal changed nothing, so its own transaction keeps it; a repeat that raced it finds one kept already.
      const FirstAnswer refused{reply.status, reply.error, reply.body};
      db_.Write([&](SqlConnection& c) { answered_.Keep(c, id, who.requestId, clock_.Now(), refused); });
    }
    return reply;
  }
}

ApiReply GameService::Look(const Caller& who,
                           const std::function<std::string(SqlConnection&, const Account&)>& answer) const {
  std::int64_t id = who.account;
  try {
    std::string body;
    db_.Read([&](SqlConnection& c) { body = answer(c, Resolve(c, who, false, &id)); });
    return Ok(id, std::move(body));
  } catch (const Refused& r) {
    return r.Reply(id);
  }
}

// Tries the cleaned display name, then eight numbered variants, then a random name that is not
// looked up. Should that last one collide after all, the unique index reports it and Login runs
// again.
std::string GameService::NewAccountName(SqlConnection& c, const std::string& displayName) const {
  const std::string base = NameRules::FromDisplayName(displayName);
  if (!accounts_.NameTaken(c, NameRules::Key(base))) return base;
  // Taken: the name with a number after it, shortened to leave room.
  const auto cps = DecodeUtf8(base);
  std::string stem;
  // Stops after 8 characters (i + 5 <= 12 holds up to i = 7), which leaves room for four digits
  // within the 12 allowed. It cuts by code point, so a Hangul syllable of several bytes is never
  // split.
  for (std::size_t i = 0; cps && i < cps->size() && i + 5 <= NameRules::maxLength; ++i) stem += (*cps)[i].bytes;
  while (!stem.empty() && stem.back() == ' ') stem.pop_back();
  for (int attempt = 0; attempt < 8; ++attempt) {
    // The remainder keeps the number between 1000 and 9999, thus four digits: hex 2710 is 10000,
    // 10000 % 9000 is 1000, and the number becomes 2000.
    const std::string candidate = stem + std::to_string(1000 + std::stoul(RandomHex(2), nullptr, 16) % 9000);
    if (!accounts_.NameTaken(c, NameRules::Key(candidate))) return candidate;
  }
  // At most 11 characters, so it keeps within the longest name allowed.
  return "P" + RandomHex(5).substr(0, 10);
}

ApiReply GameService::Login(const std::string& idToken, const std::string& defaultName,
                            const std::string& oldCookie) const {
  if (idToken.empty()) return ErrorReply(400, "no_id_token", "id_token is missing");
  const std::string tokenHash = Sha256Hex(idToken);
  const std::string cookie = SessionStore::NewCookie(), digest = SessionStore::Digest(cookie);
  const std::string oldDigest = oldCookie.empty() ? "" : SessionStore::Digest(oldCookie);
  const auto now = clock_.Now();
  // Two first sign-ins of one token (or two new players picking one name) at the same moment: the loser of the
  // race meets the unique index and simply runs again.
  for (int attempt = 1;; ++attempt) {
    try {
      std::optional<Account> account;
      db_.Write([&](SqlConnection& c) {
        account = accounts_.FindByToken(c, tokenHash);
        if (account && account->banned) return;
        if (!account)
          account = accounts_.Create(c, tokenHash, NewAccountName(c, defaultName), options_.start, now,
                                     now - options_.raceClock.skew);
        else
          c.RelaxDurability();  // only sessions change: one lost to a crash of the store is a sign-in again
        if (!oldDigest.empty()) sessions_.Close(c, oldDigest);
        sessions_.Open(c, account->id, digest, now);
      });
      if (account->banned) {
        ApiReply reply = ErrorReply(403, "banned", "this account is banned");
        reply.account = account->id;
        return reply;
      }
      ApiReply reply = Ok(account->id, ToJson(ToUser(*account, now)));
      reply.sessionCookie = cookie;
      return reply;
    } catch (const SqlError& e) {
      if (e.kind != SqlError::Kind::Unique || attempt == 3) throw;
    }
  }
}

ApiReply GameService::Me(const Caller& who) const {
  return Look(who, [&](SqlConnection&, const Account& a) { return ToJson(ToUser(a, clock_.Now())); });
}

ApiReply GameService::UseHeart(const Caller& who, const Form& form) const {
  const auto text = form.Text("use_at");
  if (!text) return BadForm("form field \"use_at\" is missing");
  const auto useAt = YorlaAPI::ParseTimeText(*text);
  if (!useAt) return BadForm("use_at must be a time text yyyy-MM-ddTHH:mm:ss");
  return Change(
      who, [&](Account& a, SqlConnection&) { return HeartRules::Use(a, *useAt, clock_.Now(), options_.raceClock); });
}

ApiReply GameService::AcquireHeart(const Caller& who) const {
  return Change(who, [&](Account& a, SqlConnection&) { return HeartRules::Acquire(a, clock_.Now()); });
}

ApiReply GameService::HeartFreeExpired(const Caller& who) const {
  return Change(who, [&](Account& a, SqlConnection&) { return HeartRules::FreePeriodOver(a, clock_.Now()); });
}

ApiReply GameService::RefillHeartsByAd(const Caller& who) const {
  return Change(who, [&](Account& a, SqlConnection&) { return HeartRules::RefillByAd(a, clock_.Now()); });
}

ApiReply GameService::ChangeName(const Caller& who, const Form& form) const {
  const auto name = form.Text("name_to_change");
  if (!name) return BadForm("form field \"name_to_change\" is missing");
  const std::string wanted(*name);
  // The game tells three outcomes apart: changed, "cannot be changed" (success, changed false) and
  // "duplicated" (a failure status, with the name still in force).
  const auto answer = [](const std::string& username, bool changed) {
    YorlaAPI::ChangeUsername r;
    r.username = username;
    r.changed = changed;
    return ToJson(r);
  };
  const auto taken = [&](const std::string& current) {
    return Json({{"error", "name_taken"},
                 {"message", "the name \"" + wanted + "\" is taken"},
                 {"username", current},
                 {"changed", false}});
  };
  bool changed = false;
  std::string current;
  std::int64_t id = who.account;
  ApiReply reply;
  try {
    reply = Change(
        who,
        [&](Account& a, SqlConnection& c) -> RuleResult {
          changed = false;
          current = a.username;
          id = a.id;
          if (NameRules::Problem(wanted) || wanted == a.username) return std::nullopt;
          if (accounts_.NameTaken(c, NameRules::Key(wanted), a.id))
            return Refusal{409, "name_taken", "the name \"" + wanted + "\" is taken"};
          a.username = wanted;
          changed = true;
          return std::nullopt;
        },
        [&](const Account& a) { return answer(a.username, changed); });
  } catch (const SqlError& e) {
    // Another account took the name between the check and the write: the same answer as a name seen taken.
    if (e.kind != SqlError::Kind::Unique) throw;
    reply = ErrorReply(409, "name_taken", "");
    reply.account = id;
  }
  if (reply.error == "name_taken") reply.body = taken(current);
  if (reply.status == 200 && !changed && NameRules::Problem(wanted)) reply.error = "bad_name";
  return reply;
}

ApiReply GameService::RaceRecord(const Caller& who, const Form& form) const {
  std::string why;
  const auto text = form.Text("record");
  if (!text) return BadForm("form field \"record\" is missing");
  const auto ranking = form.Int("ranking", &why);
  if (!ranking) return BadForm(why);
  if (*ranking < 0 || *ranking >= StandingRules::places)
    return ErrorReply(400, "bad_ranking", "ranking must be a place from 0 to 9");
  const auto recording = RaceRecording::Parse(*text, &why);
  if (!recording) return ErrorReply(400, "bad_record", why);
  RaceRecordRow row;
  row.record = std::string(*text);
  row.claimed = static_cast<int>(*ranking);
  row.game = recording->game;
  row.receivedAt = YorlaAPI::FormatTimeText(clock_.Now());
  row.verdict = "pending";
  if (options_.races.mode == RaceChecks::Mode::Off) {
    row.verdict = "unchecked";
    row.detail = "races are not verified on this server";
  } else if (recording->game != replayable_) {
    row.verdict = "unverifiable";
    row.detail = replayable_.empty() ? "this server cannot replay races"
                                     : "this server replays races of version " + replayable_ + " only";
  } else if (verifier_->full()) {
    // Said before the record is kept, so a backlog costs one write a record, as with verification off.
    row.verdict = "unchecked";
    row.detail = kQueueFull;
  }
  std::int64_t id = who.account;
  try {
    db_.Write([&](SqlConnection& c) {
      const Account a = Resolve(c, who, false, &id);
      row.account = a.id;
      // The race it belongs to: the log uploads a race's start before its record.
      row.raceAt = a.lastUseAt;
      row.id = records_.Add(c, row);
    });
  } catch (const Refused& r) {
    return r.Reply(id);
  }
  if (row.verdict == "pending") {
    const std::int64_t recordId = row.id;
    // Filled by another request since the look above: rare, and it costs this record a second write.
    if (!verifier_->Submit(row.record, [this, recordId](const Verdict& v) { Judge(recordId, v); })) {
      row.verdict = "unchecked";
      row.detail = kQueueFull;
      db_.Write([&](SqlConnection& c) { records_.SetVerdict(c, recordId, row.verdict, -1, row.detail); });
    }
  }
  if (row.verdict != "pending") Counted(row.verdict);
  if (row.verdict == "unchecked" && row.detail == kQueueFull) {
    // One line per thousand, so a backlog does not flood the log.
    if (const long n = ++unchecked_; n % 1000 == 1)
      ServerLog::Warning("race records not verified: " + std::string(kQueueFull) + " (" + std::to_string(n) +
                         " so far)");
  } else if (row.verdict == "unverifiable") {
    ServerLog::Info("race record " + std::to_string(row.id) + " of version " + row.game + " cannot be replayed here");
  }
  ApiReply reply = Ok(id, Json({{"record", row.id}, {"verdict", row.verdict}, {"message", row.detail}}));
  if (row.verdict != "pending") reply.error = row.verdict;
  return reply;
}

void GameService::DrainVerifier() const {
  if (verifier_) verifier_->Drain();
}

void GameService::Counted(const std::string& verdict) const {
  const auto it = std::find(kVerdicts.begin(), kVerdicts.end(), verdict);
  if (it != kVerdicts.end()) ++verdicts_[static_cast<std::size_t>(it - kVerdicts.begin())];
}

void GameService::RenderMetrics(std::string& out) const {
  std::vector<std::pair<std::string_view, double>> counts;
  for (std::size_t i = 0; i < kVerdicts.size(); ++i) counts.emplace_back(kVerdicts[i], verdicts_[i].load());
  Metrics::Family(out, "yorla_race_records_total", "counter", "Race records kept, by the verdict they got.", "verdict",
                  counts);
  Metrics::Sample(out, "yorla_race_verifier_queued", "gauge", "Race records waiting for a replay.",
                  verifier_ ? static_cast<double>(verifier_->queued()) : 0.0);
}

int GameService::RankingFor(int claimed, const RaceRecordRow& record) const {
  if (options_.races.mode != RaceChecks::Mode::Enforce) return claimed;
  if (record.verdict == "verified" || record.verdict == "refused") return std::max(claimed, record.place);
  // A record of our own version that its replay could not judge (tampered, or past a limit) earns nothing.
  if (record.verdict == "failed") return StandingRules::places - 1;
  return claimed;
}

void GameService::Judge(std::int64_t id, const Verdict& verdict) const {
  try {
    std::string line;
    std::string kept;
    db_.Write([&](SqlConnection& c) {
      line.clear();
      kept.clear();
      auto row = records_.Get(c, id, true);
      if (!row || row->verdict != "pending") return;
      if (verdict.kind == Verdict::Kind::Refused) {
        row->verdict = "failed";
        row->detail = verdict.detail;
      } else if (verdict.kind == Verdict::Kind::Unavailable) {
        // The server's trouble, not the record's: the claim stands, and the operator sees why.
        row->verdict = "unchecked";
        row->detail = verdict.detail;
      } else {
        row->place = verdict.place;
        row->verdict = row->claimed < verdict.place ? "refused" : "verified";
        if (row->verdict == "refused")
          row->detail = "claimed place " + std::to_string(row->claimed + 1) + ", the replay gives place " +
                        std::to_string(verdict.place + 1);
      }
      // A tier update that came before the verdict applied the claim: it is corrected now, while the standing is
      // still the one it left (a later update built on it is left as it is, and said so).
      const int ranking = RankingFor(row->claimed, *row);
      if (row->usedRanking >= 0 && ranking > row->usedRanking) {
        const auto before = accounts_.Load(c, row->account, true);
        if (before && before->standing.tier == row->after.tier && before->standing.rating == row->after.rating) {
          Account after = *before;
          const TierData result = TierData(row->before).GetUpdatedTier(ranking, row->watchedAd);
          after.standing = {result.rawTier, result.rawRating};
          accounts_.Save(c, *before, after);
          // The record now says what the race gave, so a second verdict (a restart's) finds nothing to correct.
          records_.MarkUsed(c, id, ranking, row->watchedAd, row->before, after.standing);
          row->detail += (row->detail.empty() ? "" : "; ") + std::string("standing corrected");
        } else if (before) {
          row->detail += (row->detail.empty() ? "" : "; ") + std::string("the standing moved on; not corrected");
        }
      }
      records_.SetVerdict(c, id, row->verdict, row->place, row->detail);
      kept = row->verdict;
      if (row->verdict != "verified")
        line = "race record " + std::to_string(id) + " of account " + std::to_string(row->account) + " " +
               row->verdict + ": " + row->detail;
    });
    if (!kept.empty()) Counted(kept);
    if (!line.empty()) ServerLog::Warning(line);
  } catch (const std::exception& e) {
    // It stays pending: counted by the admin's listing, judged again by nobody but an operator's look.
    ServerLog::Error("race record " + std::to_string(id) + ": the verdict could not be kept: " + e.what());
  }
}

ApiReply GameService::TierUpdate(const Caller& who, const Form& form) const {
  std::string why;
  const auto tier = form.Int("target_tier", &why);
  const auto rating = tier ? form.Int("target_rating", &why) : std::nullopt;
  const auto ranking = rating ? form.Int("ranking", &why) : std::nullopt;
  const auto watched = ranking ? form.Int("watched_ad", &why) : std::nullopt;
  if (!watched) return BadForm(why);
  if (*ranking < 0 || *ranking >= StandingRules::places)
    return ErrorReply(400, "bad_ranking", "ranking must be a place from 0 to 9");
  if (*watched != 0 && *watched != 1) return ErrorReply(400, "bad_form", "watched_ad must be 0 or 1");
  YorlaAPI::UserTier target;
  target.tier = *tier;
  target.rating = *rating;
  StandingRules::Update update;
  ApiReply reply = Change(
      who,
      [&](Account& a, SqlConnection& c) -> RuleResult {
        if (options_.races.mode == RaceChecks::Mode::Off)
          return StandingRules::ApplyRace(a, *ranking, *watched == 1, target, clock_.Now(), options_.raceClock,
                                          &update);
        // The race's record decides the place once its replay is in; one still being replayed corrects the update
        // when its verdict comes. Our own game always sends one first, so its update without one is refused.
        const auto record = records_.ForRace(c, a.id, a.lastUseAt);
        if (!record && options_.races.mode == RaceChecks::Mode::Enforce && !replayable_.empty() &&
            who.clientVersion == replayable_ && a.racePending)
          return Refusal{409, "no_race_record", "the race's record has not reached the server"};
        const int used = record ? RankingFor(static_cast<int>(*ranking), *record) : static_cast<int>(*ranking);
        const YorlaAPI::UserTier before = a.standing;
        if (auto refusal =
                StandingRules::ApplyRace(a, used, *watched == 1, target, clock_.Now(), options_.raceClock, &update))
          return refusal;
        if (record) records_.MarkUsed(c, record->id, used, *watched == 1, before, a.standing);
        return std::nullopt;
      },
      [](const Account& a) { return ToJson(a.standing); });
  if (reply.status == 200 && update.targetMismatch) reply.error = "target_mismatch";
  return reply;
}

ApiReply GameService::TopHundred(const Caller& who) const {
  std::int64_t id = who.account;
  try {
    std::string body;
    db_.Read([&](SqlConnection& c) {
      // One statement reads the player, how many are ahead, and the list's version.
      std::vector<std::int64_t> extra;
      const Account me =
          Resolve(c, who, false, &id, {LeaderboardStore::AheadOfColumn(), LeaderboardStore::VersionColumn()}, &extra);
      YorlaAPI::LeaderboardRecord mine;
      mine.user = std::make_shared<YorlaAPI::User>(ToUser(me, clock_.Now()));
      mine.tier = me.standing.tier;
      mine.rating = me.standing.rating;
      mine.rank = static_cast<std::int32_t>(std::min<std::int64_t>(extra[0] + 1, INT32_MAX));
      // The list is the same for everyone between its versions: made once, then copied as text.
      body = "{\"current_user\":" + ToJson(mine) + ",\"top_100\":" + *topList_.Get(c, extra[1]) + "}";
    });
    return Ok(id, std::move(body));
  } catch (const Refused& r) {
    return r.Reply(id);
  }
}

ApiReply GameService::ClaimTierReward(const Caller& who, const Form& form) const {
  const auto name = form.Text("reward_type");
  if (!name) return BadForm("form field \"reward_type\" is missing");
  const auto tier = StandingRules::RewardTier(*name);
  if (!tier) return ErrorReply(400, "bad_tier", "reward_type names no tier");
  const std::string reward(ToLowerName(*tier));
  return Change(who, [&](Account& a, SqlConnection& c) -> RuleResult {
    if (auto refusal = StandingRules::CheckReward(a, *tier)) return refusal;
    if (c.QueryOne("SELECT reward FROM claimed_rewards WHERE account_id = ? AND reward = ?", {a.id, reward}))
      return Refusal{409, "reward_claimed", "the reward of " + reward + " was claimed before"};
    c.Send("INSERT INTO claimed_rewards (account_id, reward) VALUES (?, ?)", {a.id, reward});
    StandingRules::GiveReward(a, *tier, clock_.Now());
    return std::nullopt;
  });
}

ApiReply GameService::ShopItems(const Caller& who) const {
  return Look(who, [&](SqlConnection&, const Account&) { return catalogue_.json(); });
}

ApiReply GameService::PurchaseItem(const Caller& who, const Form& form) const {
  std::string why;
  const auto id = form.Int("id", &why);
  if (!id) return BadForm(why);
  if (*id == Catalogue::randomCharacterId) {
    return Change(who, [&](Account& a, SqlConnection&) -> RuleResult {
      if (a.state.pearl < Catalogue::randomCharacterPrice)
        return Refusal{409, "not_enough_pearl", "a random character costs 5 pearls"};
      a.state.pearl -= Catalogue::randomCharacterPrice;
      return std::nullopt;
    });
  }
  const CatalogueEntry* entry = catalogue_.Find(*id);
  if (!entry) return ErrorReply(404, "no_such_item", "the shop has no entry " + std::to_string(*id));
  const auto now = clock_.Now();
  return Change(who, [&](Account& a, SqlConnection& c) -> RuleResult {
    if (entry->item.paid_by == "ad") {
      const std::string today = DayOf(now);
      const auto row = c.QueryOne("SELECT day, count FROM ad_purchases WHERE account_id = ? AND item_id = ?",
                                  {a.id, std::int64_t{*id}});
      const std::int64_t taken = row && row->Text(0) == today ? row->Int(1) : 0;
      if (taken >= entry->dailyLimit)
        return Refusal{409, "ad_limit",
                       "entry " + std::to_string(*id) + " can be taken for an ad " + std::to_string(entry->dailyLimit) +
                           " times a day"};
      c.Send(
          "INSERT INTO ad_purchases (account_id, item_id, day, count) VALUES (?, ?, ?, ?) "
          "ON CONFLICT (account_id, item_id) DO UPDATE SET day = excluded.day, count = excluded.count",
          {a.id, std::int64_t{*id}, today, taken + 1});
    }
    return Catalogue::Buy(a, *entry, now);
  });
}

ApiReply GameService::UseItem(const Caller& who, const Form& form) const {
  std::string why;
  // Absent means not wanted, as on the device.
  const auto shield = form.Has("shield") ? form.Bool("shield", &why) : std::optional<bool>(false);
  const auto booster = form.Has("booster") ? form.Bool("booster", &why) : std::optional<bool>(false);
  if (!shield || !booster) return BadForm(why);
  return Change(who, [&](Account& a, SqlConnection&) -> RuleResult {
    if ((*shield && a.state.shield <= 0) || (*booster && a.state.booster <= 0))
      return Refusal{409, "no_item", "the item is not held"};
    if (*shield) a.state.shield -= 1;
    if (*booster) a.state.booster -= 1;
    return std::nullopt;
  });
}

ApiReply GameService::ClaimTutorialReward(const Caller& who) const {
  return Change(who, [&](Account& a, SqlConnection&) -> RuleResult {
    if (a.state.done_tutorial) return Refusal{409, "tutorial_reward_claimed", "the tutorial reward was claimed before"};
    a.state.done_tutorial = true;
    const auto add = Catalogue::AddHeld;
    add(a.state.pearl, options_.tutorialPearls);
    add(a.state.shield, options_.tutorialShields);
    add(a.state.booster, options_.tutorialBoosters);
    return std::nullopt;
  });
}

}  // namespace gameserver
