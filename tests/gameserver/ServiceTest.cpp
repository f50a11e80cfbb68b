// Every operation and rule of the game's API through GameService and a real store, on SQLite and PostgreSQL.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "StoreFixture.h"
#include "game/rules/TierData.h"
#include "gameserver/Catalogue.h"
#include "gameserver/NameRules.h"
#include "gameserver/Secrets.h"

using namespace gameserver;
using gameserver_test::At;
using nlohmann::json;

namespace {

// Runs the service against a real store, once per backend. Time is a manual clock that starts at
// noon and moves only when a test or helper moves it, so expected dates can be worked out exactly.
// Helpers either go through the service, as a client's request would, or write account fields
// straight into the store with Set.
class Service : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    service_ = std::make_unique<GameService>(*db_, clock_, Catalogue::Default(), ServiceOptions{});
  }

  // Takes the form already encoded, as in name_to_change=bad%21name. Text that does not parse
  // throws, so a mistake in a test's own form is not taken for a refusal by the service.
  static Form F(const std::string& encoded) {
    std::string why;
    auto f = Form::Parse(encoded, &why);
    if (!f) throw std::invalid_argument(why);
    return *f;
  }
  static json Body(const ApiReply& r) { return json::parse(r.body); }

  /// Signs in; the account is made at 08:00, so that races dated this morning come after it.
  std::int64_t SignIn(const std::string& token, const std::string& name = "Runner") {
    // The present time is kept and put back right after the sign-in, so calling this in the middle
    // of a test does not shift the dates that follow.
    const auto now = clock_.Now();
    clock_.Set(At("2024-05-01T08:00:00"));
    const ApiReply r = service_->Login(token, name, "");
    clock_.Set(now);
    EXPECT_EQ(r.status, 200) << r.body;
    return Body(r).at("id").get<std::int64_t>();
  }
  // Reads through the service, so it shows what a client would be told. A reply without the field
  // throws and ends the test.
  json State(std::int64_t id) { return Body(service_->Me(id)).at("user_state"); }
  json Tier(std::int64_t id) { return Body(service_->Me(id)).at("user_tier"); }

  /// Writes fields of the account straight into the store, for set-ups no sequence of requests reaches quickly.
  void Set(std::int64_t id, const std::string& assignments, const std::vector<SqlValue>& values = {}) {
    // Values must be in the order of the question marks in the assignments; the id goes last
    // because its placeholder ends the statement. This path skips the game's rules: a test that
    // writes tier or rating must write the matching score too, and must recount the leaderboard
    // before it relies on ranks.
    std::vector<SqlValue> params = values;
    params.push_back(id);
    db_->Write([&](SqlConnection& c) { c.Exec("UPDATE accounts SET " + assignments + " WHERE id = ?", params); });
  }

  /// A free period as a purchase or a reward leaves it: granted at `from`, running until `until`.
  void GiveFreePeriod(std::int64_t id, const std::string& from, const std::string& until) {
    // The end is passed twice, for heart_free_until and for free_until, with the start between
    // them in the order of the placeholders.
    Set(id, "heart_free_until = ?, free_from = ?, free_until = ?", {until, from, until});
  }

  ApiReply UseHeartAt(std::int64_t id, const std::string& at) { return service_->UseHeart(id, F("use_at=" + at)); }
  // Tier and rating are what the client claims the result to be. The ranking counts from zero: 0
  // is first place and 9 the last.
  ApiReply TierUpdate(std::int64_t id, int tier, int rating, int ranking, int ad = 0) {
    return service_->TierUpdate(id,
                                F("target_tier=" + std::to_string(tier) + "&target_rating=" + std::to_string(rating) +
                                  "&ranking=" + std::to_string(ranking) + "&watched_ad=" + std::to_string(ad)));
  }
  /// A race as the game runs one: started now, its result reported a minute later.
  ApiReply Race(std::int64_t id, int tier, int rating, int ranking, int ad = 0) {
    // A race needs a heart or a running free period, so a test with many races must provide them.
    // Each call also moves the clock on by a minute: a race begun at 12:00 is reported at 12:01,
    // and later dates in a test must allow for that.
    EXPECT_EQ(UseHeartAt(id, YorlaAPI::FormatTimeText(clock_.Now())).status, 200);
    clock_.Advance(std::chrono::minutes(1));
    return TierUpdate(id, tier, rating, ranking, ad);
  }

  ManualClock clock_{At("2024-05-01T12:00:00")};
  std::unique_ptr<GameService> service_;
};

TEST_P(Service, FirstSignInCreatesTheAccountAndEverySignInOpensASession) {
  const ApiReply first = service_->Login("tok-A", "Ann Lee", "");
  ASSERT_EQ(first.status, 200) << first.body;
  const json user = Body(first);
  EXPECT_EQ(user["username"], "Ann Lee");
  EXPECT_EQ(user["user_state"]["heart"], 5);
  EXPECT_EQ(user["user_state"]["pearl"], 10);
  EXPECT_EQ(user["user_state"]["done_tutorial"], false);
  EXPECT_EQ(user["user_tier"], json({{"tier", 0}, {"rating", 0}}));
  EXPECT_EQ(first.sessionCookie.size(), 32u);
  EXPECT_EQ(service_->Session(first.sessionCookie), user["id"].get<std::int64_t>());

  // The third argument is the session the client still holds. The same token finds the same
  // account, and this sign-in replaces that session with a new one.
  const ApiReply again = service_->Login("tok-A", "Other Name", first.sessionCookie);
  EXPECT_EQ(Body(again)["id"], user["id"]);
  EXPECT_EQ(Body(again)["username"], "Ann Lee") << "a later sign-in keeps the name";
  EXPECT_NE(again.sessionCookie, first.sessionCookie);
  EXPECT_FALSE(service_->Session(first.sessionCookie)) << "the session the client still held is closed";
  EXPECT_TRUE(service_->Session(again.sessionCookie));
  EXPECT_NE(Body(service_->Login("tok-B", "Bob", ""))["id"], user["id"]);
  EXPECT_EQ(service_->Login("", "Nobody", "").status, 400);
}

TEST_P(Service, TokensAndSessionsAreStoredOnlyAsDigests) {
  const ApiReply r = service_->Login("secret-token-123", "Ann", "");
  SqlRows accounts, sessions;
  // Reads the tables directly, because no reply shows what is stored. The cookie is the session's
  // token in clear, and its row holds only the digest of it.
  db_->Read([&](SqlConnection& c) {
    accounts = c.Query("SELECT token_hash FROM accounts");
    sessions = c.Query("SELECT token_hash FROM sessions");
  });
  ASSERT_EQ(accounts.size(), 1u);
  EXPECT_EQ(accounts[0].Text(0), Sha256Hex("secret-token-123"));
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].Text(0), Sha256Hex(r.sessionCookie));
}

TEST_P(Service, SessionsExpire) {
  const ApiReply r = service_->Login("tok", "Ann", "");
  // A session lasts 30 days and its end is exclusive: one second before it is valid, at exactly 30
  // days it is not. The request made in that last second does not extend it.
  clock_.Advance(std::chrono::hours(24 * 30) - std::chrono::seconds(1));
  EXPECT_TRUE(service_->Session(r.sessionCookie));
  EXPECT_EQ(service_->Me(Caller::OfSession(r.sessionCookie)).status, 200);
  clock_.Advance(std::chrono::seconds(1));
  EXPECT_FALSE(service_->Session(r.sessionCookie));
  EXPECT_EQ(service_->Me(Caller::OfSession(r.sessionCookie)).error, "no_session");
  EXPECT_FALSE(service_->Session("not-a-session"));
}

TEST_P(Service, AnAccountKeepsItsNewestSessionsAndExpiredOnesArePruned) {
  // Counts the rows of all accounts, including sessions that have expired but have not been
  // pruned.
  const auto sessions = [&] {
    std::int64_t n = 0;
    db_->Read([&](SqlConnection& c) { n = c.QueryOne("SELECT COUNT(*) FROM sessions")->Int(0); });
    return n;
  };
  // Sign-ins that never hand back the session they held (a client that lost its cookie, or a script).
  std::vector<std::string> cookies;
  // The empty third argument means that no sign-in closes the one before it. The second between
  // them gives the sessions distinct ages, so it is clear which are the newest.
  for (int i = 0; i < 30; ++i) {
    cookies.push_back(service_->Login("tok", "Ann", "").sessionCookie);
    clock_.Advance(std::chrono::seconds(1));
  }
  // Ten sessions are kept per account: of sign-ins 0 to 29, those from 20 on survive.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(service_->Session(cookies[i]).has_value(), i >= 20) << "sign-in " << i;
  EXPECT_EQ(sessions(), 10);

  clock_.Advance(std::chrono::hours(24));
  const std::string later = service_->Login("tok-2", "Bob", "").sessionCookie;
  EXPECT_EQ(service_->PruneSessions(), 0) << "none has expired yet";
  // Ann's ten sessions began before 12:00:30 on the first day and are now just over 30 days old.
  // Bob's began 24 hours after that moment, so it is 29 days old and stays.
  clock_.Advance(std::chrono::hours(24 * 29));
  EXPECT_EQ(service_->PruneSessions(), 10);
  EXPECT_EQ(sessions(), 1);
  EXPECT_TRUE(service_->Session(later));
}

TEST_P(Service, NewAccountsGetAValidFreeNameFromTheDisplayName) {
  struct Case {
    std::string display, expected;
  };
  // Characters that are not allowed are dropped, runs of spaces shrink to one and the ends are
  // trimmed; if nothing usable is left the name is Player. The long name is cut to its first 12
  // characters. The seven Korean characters stay whole although they take 21 bytes in UTF-8, so
  // the limit is not 12 bytes.
  const std::vector<Case> cases = {
      {"Ann & Co.", "Ann Co"},
      {"  spaced   out  ", "spaced out"},
      {"!!", "Player"},
      {"열정적인레이서", "열정적인레이서"},
      {"averyveryverylongname", "averyveryver"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const json user = Body(service_->Login('t' + std::to_string(n++), c.display, ""));
    EXPECT_EQ(user["username"], c.expected) << c.display;
  }
  // The first case above already holds "Ann Co", which has the same key because keys ignore case.
  // The new account must get a name that begins as asked, has another key and is itself valid.
  const std::string taken = Body(service_->Login("dup", "ann co", ""))["username"];
  EXPECT_NE(NameRules::Key(taken), "ann co");
  EXPECT_EQ(taken.rfind("ann co", 0), 0u) << taken;
  EXPECT_FALSE(NameRules::Problem(taken)) << taken;
}

TEST_P(Service, UsingAHeartFollowsTheDeviceRules) {
  const auto id = SignIn("tok");
  // 5 hearts: one is spent and the refill clock starts at the use time.
  ASSERT_EQ(UseHeartAt(id, "2024-05-01T11:58:00").status, 200);
  EXPECT_EQ(State(id)["heart"], 4);
  // A refill takes 15 minutes and counts from the time of use, not from the server's noon: 11:58 +
  // 15 min = 12:13.
  EXPECT_EQ(State(id)["heart_filled_at"], "2024-05-01T12:13:00");
  // Fewer than 5: the clock already runs and is left alone.
  ASSERT_EQ(UseHeartAt(id, "2024-05-01T11:58:30").status, 200);
  EXPECT_EQ(State(id)["heart"], 3);
  EXPECT_EQ(State(id)["heart_filled_at"], "2024-05-01T12:13:00");

  Set(id, "heart = 0");
  const ApiReply none = UseHeartAt(id, "2024-05-01T11:59:00");
  EXPECT_EQ(none.status, 409);
  EXPECT_EQ(none.error, "no_heart");
  EXPECT_EQ(State(id)["heart"], 0);

  // A free period covers the race: accepted, nothing spent.
  GiveFreePeriod(id, "2024-05-01T11:00:00", "2024-05-01T12:30:00");
  EXPECT_EQ(UseHeartAt(id, "2024-05-01T11:59:30").status, 200);
  EXPECT_EQ(State(id)["heart"], 0);
}

TEST_P(Service, RaceDatesAreBelievedOnlyWithinWhatTheServerHasSeen) {
  // Each story is one account, made at 08:00 on the first day: steps at a time of the server's clock ("" keeps
  // it), an operation, and the refusal expected ("" for success). "hearts" checks the count; "set" writes the
  // account directly.
  struct Step {
    // What arg holds depends on op: a use time, an item's id, assignments for the store or an
    // expected number of hearts. The error is compared only for operations that get a reply, so
    // "set" and "hearts" leave it unused.
    std::string at, op, arg, error;
  };
  struct Story {
    std::string name;
    std::vector<Step> steps;
  };
  const std::string d1 = "2024-05-01T", d2 = "2024-05-02T";
  // An example, the hearts refilled by back-dating: the race at 09:00 leaves 4 hearts with the
  // next due at 09:15, and acquiring it makes 5. A race dated 09:00:30 would lie before that
  // refill and is refused, while one at 09:15:00 is accepted and leaves 4. Once a result is
  // reported, the next race must lie close to the time of that report: after a report at 12:00,
  // 09:01 is refused and 11:58:30 accepted.
  const std::vector<Story> stories = {
      // Cheats.
      {"a race dated in the year 1",
       {{d1 + "12:00:00", "use", "0001-01-01T00:00:01", "use_at_too_old"},
        {d2 + "12:00:00", "use", d1 + "00:00:01", "use_at_too_early"}}},
      {"races dated before the account existed",
       {{d1 + "12:00:00", "signin", "", ""},
        {"", "use", d1 + "11:00:00", "use_at_too_early"},
        {"", "use", d1 + "11:58:30", ""}}},
      {"back-dated races, each with a result (climbing the ladder)",
       {{d1 + "12:00:00", "use", d1 + "09:00:00", ""},
        {"", "tier", "", ""},
        {"", "use", d1 + "09:01:00", "use_at_too_early"},
        {"", "tier", "", "no_race"},
        {"", "use", d1 + "11:58:30", ""},
        {"", "tier", "", ""}}},
      {"hearts refilled by dating races back",
       {{d1 + "12:00:00", "use", d1 + "09:00:00", ""},
        {"", "acquire", "", ""},
        {"", "use", d1 + "09:00:30", "use_at_too_early"},
        {"", "use", d1 + "09:15:00", ""},
        {"", "hearts", "4", ""}}},
      {"back-dated into a free period that has ended",
       {{d1 + "10:00:00", "set", "pearl = 100", ""},
        {"", "buy", "3", ""},
        {d1 + "12:00:00", "use", d1 + "10:10:00", ""},
        {"", "tier", "", ""},
        {"", "use", d1 + "10:20:00", "use_at_too_early"},
        {"", "use", d1 + "10:30:00", "use_at_too_early"},
        {"", "hearts", "5", ""}}},
      {"a free period bought now covers no race started before",
       {{d1 + "12:00:00", "set", "heart = 0, pearl = 100", ""},
        {"", "buy", "3", ""},
        {"", "use", d1 + "11:50:00", "no_heart"},
        {"", "use", d1 + "12:00:30", ""}}},
      {"a race in the future",
       {{d1 + "12:00:00", "use", d1 + "12:03:00", "use_at_in_future"}, {"", "use", d1 + "12:01:30", ""}}},
      {"two races closer than a race lasts, and a replay",
       {{d1 + "12:00:00", "use", d1 + "11:00:00", ""},
        {"", "use", d1 + "11:00:10", "race_too_soon"},
        {"", "use", d1 + "11:00:00", "use_at_not_after_previous"},
        {"", "use", d1 + "11:00:20", ""},
        {"", "hearts", "3", ""}}},
      // Honest play.
      {"a day of races offline, uploaded the next day",
       {{d2 + "12:00:00", "use", d1 + "18:00:00", ""},
        {"", "use", d1 + "18:05:00", ""},
        {"", "use", d1 + "18:10:00", ""},
        {"", "acquire", "", ""},
        {"", "use", d1 + "18:20:00", ""},
        {"", "tier", "", ""},
        {"", "hearts", "2", ""}}},
      {"races offline in a free period, uploaded after it ended and the hearts were filled",
       {{d1 + "10:00:00", "set", "pearl = 100, heart = 1", ""},
        {"", "buy", "3", ""},
        {d1 + "11:05:00", "expire", "", ""},
        {d1 + "12:00:00", "use", d1 + "10:10:00", ""},
        {"", "use", d1 + "10:20:00", ""},
        {"", "use", d1 + "10:40:00", ""},
        {"", "tier", "", ""},
        {"", "hearts", "5", ""}}},
      {"a device clock a minute ahead",
       {{d1 + "12:00:00", "use", d1 + "12:01:00", ""},
        {"", "tier", "", ""},
        {d1 + "12:05:00", "use", d1 + "12:06:00", ""},
        {"", "tier", "", ""}}},
  };
  int n = 0;
  for (const Story& story : stories) {
    clock_.Set(At("2024-05-01T12:00:00"));
    // The counter is raised for every token, here and in the sign-in step, so no story ever meets
    // another's account.
    std::int64_t id = SignIn("story" + std::to_string(n++));
    for (const Step& step : story.steps) {
      if (!step.at.empty()) clock_.Set(At(step.at));
      const std::string where = story.name + ": " + step.op + " " + step.arg;
      ApiReply r;
      // Signs in directly and not through SignIn, so the account is made at the story's present
      // time instead of 08:00. The following steps then run on this new account.
      if (step.op == "signin") {
        r = service_->Login("story" + std::to_string(n++), "Late", "");
        id = r.account;
      } else if (step.op == "use") {
        r = UseHeartAt(id, step.arg);
      } else if (step.op == "tier") {
        // The claimed target is a fixed 0 and need not be the server's result. The stories only
        // ask whether a result is accepted at all.
        r = TierUpdate(id, 0, 0, 0);
      } else if (step.op == "acquire") {
        r = service_->AcquireHeart(id);
      } else if (step.op == "expire") {
        r = service_->HeartFreeExpired(id);
      } else if (step.op == "buy") {
        r = service_->PurchaseItem(id, F("id=" + step.arg));
      } else if (step.op == "set") {
        Set(id, step.arg);
        continue;
      } else {
        // This branch takes "hearts" and also any name not listed above, so a new operation needs
        // a branch of its own before it.
        EXPECT_EQ(State(id)["heart"], std::stoi(step.arg)) << where;
        continue;
      }
      // Success is judged by the status alone, because a reply with status 200 can still carry an
      // error such as target_mismatch.
      EXPECT_EQ(r.status == 200 ? "" : r.error, step.error) << where << " -> " << r.body;
    }
  }
}

TEST_P(Service, AHeartArrivesWhenDueAndTheNextIsDueARefillLater) {
  const auto id = SignIn("tok");
  EXPECT_EQ(service_->AcquireHeart(id).error, "hearts_full");
  Set(id, "heart = 2, heart_filled_at = ?", {std::string("2024-05-01T12:15:00")});
  clock_.Set(At("2024-05-01T12:14:50"));
  EXPECT_EQ(service_->AcquireHeart(id).error, "heart_not_due");
  clock_.Set(At("2024-05-01T12:14:57"));  // 3 s early is accepted
  ASSERT_EQ(service_->AcquireHeart(id).status, 200);
  EXPECT_EQ(State(id)["heart"], 3);
  // The next heart counts from when this one was due, not from the request: 12:15 + 15 min =
  // 12:30, although it was fetched at 12:14:57. Asking early therefore gains no time.
  EXPECT_EQ(State(id)["heart_filled_at"], "2024-05-01T12:30:00");
  EXPECT_EQ(service_->AcquireHeart(id).error, "heart_not_due") << "asking again brings nothing";
  // Long away: each request takes one heart that time has made due, never more.
  clock_.Set(At("2024-05-01T14:00:00"));
  // By 14:00 the hearts due at 12:30 and 12:45 can be taken, which brings 3 to 4 and then 5. More
  // time has passed than that, but a full account gets nothing.
  EXPECT_EQ(service_->AcquireHeart(id).status, 200);
  EXPECT_EQ(service_->AcquireHeart(id).status, 200);
  EXPECT_EQ(service_->AcquireHeart(id).error, "hearts_full");
  EXPECT_EQ(State(id)["heart"], 5);
}

TEST_P(Service, TheEndOfAFreePeriodFillsTheHeartsOnce) {
  const auto id = SignIn("tok");
  EXPECT_EQ(service_->HeartFreeExpired(id).error, "no_free_period");
  Set(id, "heart = 1, heart_free_until = ?", {std::string("2024-05-01T12:20:00")});
  EXPECT_EQ(service_->HeartFreeExpired(id).error, "free_period_running");
  // The end is exclusive: at exactly 12:20:00 the period counts as over and can be closed.
  clock_.Set(At("2024-05-01T12:20:00"));
  ASSERT_EQ(service_->HeartFreeExpired(id).status, 200);
  EXPECT_EQ(State(id)["heart"], 5);
  // Closing the period clears its end, and this is why the second call finds no period and cannot
  // fill the hearts again.
  EXPECT_EQ(State(id)["heart_free_until"], "");
  EXPECT_EQ(service_->HeartFreeExpired(id).error, "no_free_period");
}

TEST_P(Service, AdRefillsAreLimitedPerDay) {
  const auto id = SignIn("tok");
  Set(id, "heart = 0");
  for (int i = 1; i <= 5; ++i) {
    ASSERT_EQ(service_->RefillHeartsByAd(id).status, 200);
    EXPECT_EQ(State(id)["today_heart_ad_count"], i);
    // A refill fills the hearts, so they are emptied again before the next one. After the fifth
    // this also leaves 0, which shows below that the refused sixth added nothing.
    Set(id, "heart = 0");
  }
  EXPECT_EQ(service_->RefillHeartsByAd(id).error, "ad_refill_limit");
  EXPECT_EQ(State(id)["heart"], 0);
  clock_.Set(At("2024-05-02T00:00:00"));  // midnight UTC+9
  // The count already reads 0 on the new day before any refill has been made, so reading the state
  // takes the change of day into account.
  EXPECT_EQ(State(id)["today_heart_ad_count"], 0);
  EXPECT_EQ(service_->RefillHeartsByAd(id).status, 200);
  EXPECT_EQ(State(id)["heart"], 5);
}

TEST_P(Service, TierUpdatesApplyTheTierRulesToTheStoredStanding) {
  struct Case {
    // The first four fields are the standing before the race, the place and whether an ad was
    // watched. The last two are the result, which is also sent as the client's target.
    int rawTier, rawRating, ranking, ad, tier, rating;
  };
  // Some of the edges: last place at tier 0 stays at 0, and last place at tier 45 with rating 0
  // stays there too. On tier 45 first place turns 490 into 570, a gain of 80, and last place turns
  // 100 into 60, a loss of 40. An ad with first place at 3000 still gives 80.
  const std::vector<Case> cases = {
      {12, 0, 0, 0, 14, 0}, {0, 0, 9, 0, 0, 0},      {9, 0, 9, 0, 7, 0},       {44, 0, 0, 0, 45, 0},
      {40, 0, 0, 1, 44, 0}, {45, 0, 9, 1, 45, 0},    {45, 490, 0, 0, 45, 570}, {45, 3000, 0, 1, 45, 3080},
      {3, 0, 4, 0, 12, 0},  {45, 100, 9, 0, 45, 60},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto id = SignIn("tok" + std::to_string(n++));
    // The score is derived from tier and rating, and the leaderboard ranks by it, so the three are
    // written together to form a consistent standing.
    Set(id, "tier = ?, rating = ?, score = ?",
        {std::int64_t{c.rawTier}, std::int64_t{c.rawRating}, StandingScore({c.rawTier, c.rawRating})});
    const ApiReply r = Race(id, c.tier, c.rating, c.ranking, c.ad);
    ASSERT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(Body(r), json({{"tier", c.tier}, {"rating", c.rating}})) << c.rawTier << "/" << c.rawRating;
    // Without an error the server's own result agreed with the target. The next check shows that
    // the store holds what the reply said.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Tier(id), Body(r));
  }
}

TEST_P(Service, ARaisedTargetIsIgnoredAndTheServersResultStoredAndAnswered) {
  const auto id = SignIn("tok");
  // Sixth place from tier 0 leaves the standing at 0. The race still counts: the reply has status
  // 200, the server's result in its body and target_mismatch as a note that the claim differed.
  const ApiReply r = Race(id, 45, 3000, 5);  // sixth place, claims the ranked ladder
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(r.error, "target_mismatch");
  EXPECT_EQ(Body(r), json({{"tier", 0}, {"rating", 0}}));
  EXPECT_EQ(Tier(id), json({{"tier", 0}, {"rating", 0}}));
}

TEST_P(Service, ATierUpdateNeedsARaceSinceTheLastOneAndAPlaceFromZeroToNine) {
  const auto id = SignIn("tok");
  const auto update = [&](const std::string& form) { return service_->TierUpdate(id, F(form)); };
  EXPECT_EQ(update("target_tier=9&target_rating=0&ranking=0&watched_ad=0").error, "no_race");
  // This one race has to last through the malformed forms below: they are refused without using it
  // up, so the correct form after them is still accepted. That one does use it, and the next finds
  // no race.
  ASSERT_EQ(UseHeartAt(id, "2024-05-01T11:59:00").status, 200);
  for (const char* bad :
       {"target_tier=9&target_rating=0&ranking=10&watched_ad=0",
        "target_tier=9&target_rating=0&ranking=-1&watched_ad=0", "target_tier=9&target_rating=0&ranking=0&watched_ad=2",
        "target_tier=9&target_rating=0&ranking=one&watched_ad=0", "target_tier=9&ranking=0"})
    EXPECT_EQ(update(bad).status, 400) << bad;
  EXPECT_EQ(update("target_tier=9&target_rating=0&ranking=0&watched_ad=0").status, 200);
  EXPECT_EQ(update("target_tier=18&target_rating=0&ranking=0&watched_ad=0").error, "no_race");
  EXPECT_EQ(Tier(id)["tier"], 9);
  // A race inside a free period costs nothing but still counts as one race.
  GiveFreePeriod(id, "2024-05-01T11:00:00", "2024-05-01T13:00:00");
  // The race is begun inside the free period, so no heart is spent, yet it allows exactly one
  // result, as the refusal after it shows.
  EXPECT_EQ(Race(id, 11, 0, 0).status, 200);
  EXPECT_EQ(update("target_tier=13&target_rating=0&ranking=0&watched_ad=0").error, "no_race");
}

TEST_P(Service, TierRewardsAreGivenOnceForATierReached) {
  const auto id = SignIn("tok");
  // Reward names are matched without regard to case: both "PRO" and "stone" are accepted. A tier
  // that has no reward is told apart from a name that is no tier, which gets status 400.
  const auto claim = [&](const std::string& tier) { return service_->ClaimTierReward(id, F("reward_type=" + tier)); };
  EXPECT_EQ(claim("stone").error, "tier_not_reached");
  EXPECT_EQ(claim("wood").error, "no_reward");
  EXPECT_EQ(claim("diamond").status, 400);
  ASSERT_EQ(Race(id, 9, 0, 0).status, 200);  // WOOD to STONE, reported at 12:01
  Set(id, "heart = 2");
  ASSERT_EQ(claim("stone").status, 200);
  EXPECT_EQ(State(id)["heart"], 5);
  // The hearts are lowered again so that a second reward would be seen; the refused claim must
  // leave them at 2.
  Set(id, "heart = 2");
  EXPECT_EQ(claim("stone").error, "reward_claimed");
  EXPECT_EQ(State(id)["heart"], 2);

  // The best tier is left at 9 while the standing is raised, so the claims below succeed on the
  // current standing. Rating 2100 is enough for challenger but not for champion.
  Set(id, "tier = 45, rating = 2100, best_tier = 9, score = ?", {StandingScore({45, 2100})});
  ASSERT_EQ(claim("PRO").status, 200);
  // The clock is at 12:01 since the race, and this reward gives 15 minutes from now. The next adds
  // its 30 minutes to the end of the running period, 12:16, and not to the present time, which
  // makes 12:46.
  EXPECT_EQ(State(id)["heart_free_until"], "2024-05-01T12:16:00");
  ASSERT_EQ(claim("challenger").status, 200);  // added to the free period that still runs
  EXPECT_EQ(State(id)["heart_free_until"], "2024-05-01T12:46:00");
  EXPECT_EQ(claim("champion").error, "tier_not_reached");
}

TEST_P(Service, TheTutorialRewardIsGivenOnce) {
  const auto id = SignIn("tok");
  ASSERT_EQ(service_->ClaimTutorialReward(id).status, 200);
  const json s = State(id);
  EXPECT_EQ(s["done_tutorial"], true);
  // A new account has 10 pearls and the reward adds 30. The whole state is kept in s, so the
  // refused second claim is checked against every field and not just the pearls.
  EXPECT_EQ(s["pearl"], 40);
  EXPECT_EQ(s["shield"], 1);
  EXPECT_EQ(s["booster"], 1);
  EXPECT_EQ(service_->ClaimTutorialReward(id).error, "tutorial_reward_claimed");
  EXPECT_EQ(State(id), s);
}

TEST_P(Service, PurchasesComeFromTheServersCatalogueAndNeverGoBelowZero) {
  const auto id = SignIn("tok");
  const auto buy = [&](int item) { return service_->PurchaseItem(id, F("id=" + std::to_string(item))); };
  // 40 pearls pay for exactly two of the purchases below: 40 - 10 - 30 = 0. Hearts that are bought
  // may pass the usual five: 1 + 5 = 6.
  Set(id, "pearl = 40, heart = 1");
  ASSERT_EQ(buy(1).status, 200);  // hearts x 5 for 10
  EXPECT_EQ(State(id)["heart"], 6);
  EXPECT_EQ(State(id)["pearl"], 30);
  ASSERT_EQ(buy(3).status, 200);  // one free hour for 30
  EXPECT_EQ(State(id)["heart_free_until"], "2024-05-01T13:00:00");
  EXPECT_EQ(State(id)["pearl"], 0);
  // Taken with no pearls left. A price that cannot be paid, an unknown item and a malformed id
  // must all leave the state just as it is here.
  const json before = State(id);
  EXPECT_EQ(buy(5).error, "not_enough_pearl");
  EXPECT_EQ(buy(99).error, "not_enough_pearl");
  EXPECT_EQ(buy(42).status, 404);
  EXPECT_EQ(service_->PurchaseItem(id, F("id=x")).status, 400);
  EXPECT_EQ(State(id), before);

  Set(id, "pearl = 7");
  ASSERT_EQ(buy(99).status, 200);  // the random character: the game draws it, the server takes 5 pearls
  EXPECT_EQ(State(id)["pearl"], 2);

  // This item costs an ad and no pearls, so only its daily limit stops the sixth purchase. The
  // limit starts afresh on the next day.
  for (int i = 0; i < 5; ++i) ASSERT_EQ(buy(7).status, 200);  // a shield for an ad, 5 a day
  EXPECT_EQ(buy(7).error, "ad_limit");
  EXPECT_EQ(State(id)["shield"], 5);
  clock_.Set(At("2024-05-02T09:00:00"));
  EXPECT_EQ(buy(7).status, 200);
}

TEST_P(Service, ItemsAreSpentOnlyWhenHeld) {
  const auto id = SignIn("tok");
  const auto use = [&](const std::string& form) { return service_->UseItem(id, F(form)); };
  Set(id, "booster = 1, shield = 0");
  // Both items are asked for but only the booster is held. The request is refused as a whole, so a
  // partly possible request spends nothing.
  EXPECT_EQ(use("shield=True&booster=True").error, "no_item");
  EXPECT_EQ(State(id)["booster"], 1) << "neither is spent";
  EXPECT_EQ(use("shield=False&booster=True").status, 200);
  EXPECT_EQ(State(id)["booster"], 0);
  EXPECT_EQ(use("shield=False&booster=True").error, "no_item");
  EXPECT_EQ(use("shield=maybe").status, 400);
}

// A game killed before it heard an answer sends the request again under the same name: the repeat is answered as
// the first time, whatever happened since, and changes nothing; the name is the account's own.
TEST_P(Service, ARequestNamedAgainGetsTheFirstAnswerAndChangesNothing) {
  const auto id = SignIn("tok");
  const auto other = SignIn("tok-2", "Other");
  Set(id, "shield = 2, booster = 0");
  Set(other, "shield = 2");
  // Builds the caller with a request name. Calls made with the plain id elsewhere in these tests
  // carry none, so they are carried out anew each time.
  const auto named = [](std::int64_t account, const std::string& requestId) {
    Caller who(account);
    who.requestId = requestId;
    return who;
  };
  const auto useShield = [&](std::int64_t account, const std::string& requestId) {
    return service_->UseItem(named(account, requestId), F("shield=True&booster=False"));
  };
  const ApiReply first = useShield(id, "r-1");
  ASSERT_EQ(first.status, 200) << first.body;
  for (int again = 0; again < 3; ++again) {
    const ApiReply repeat = useShield(id, "r-1");
    EXPECT_EQ(repeat.status, 200);
    EXPECT_EQ(repeat.body, first.body);
  }
  // Starting from 2, the first request and its three repeats together took a single shield.
  EXPECT_EQ(State(id)["shield"], 1);
  EXPECT_EQ(useShield(other, "r-1").status, 200) << "another account's request of the same name is its own";
  EXPECT_EQ(State(other)["shield"], 1);

  // A refusal is the first answer too: the repeat is refused even once the item is held.
  const ApiReply refused = service_->UseItem(named(id, "r-2"), F("booster=True"));
  ASSERT_EQ(refused.error, "no_item");
  Set(id, "booster = 3");
  const ApiReply refusedAgain = service_->UseItem(named(id, "r-2"), F("booster=True"));
  EXPECT_EQ(refusedAgain.status, refused.status);
  EXPECT_EQ(refusedAgain.error, "no_item");
  EXPECT_EQ(refusedAgain.body, refused.body);
  EXPECT_EQ(State(id)["booster"], 3);

  // Every change is counted once: a race's heart and its result.
  const std::string useAt = YorlaAPI::FormatTimeText(clock_.Now());
  const ApiReply heart = service_->UseHeart(named(id, "r-3"), F("use_at=" + useAt));
  ASSERT_EQ(heart.status, 200) << heart.body;
  clock_.Advance(std::chrono::minutes(1));
  const std::string result = "target_tier=1&target_rating=0&ranking=0&watched_ad=0";
  const ApiReply tier = service_->TierUpdate(named(id, "r-4"), F(result));
  ASSERT_EQ(tier.status, 200) << tier.body;
  // Taken after both changes and before their repeats. Without the kept answers the repeats would
  // be refused, the first because its use time is not after the previous one and the second
  // because its race is already used.
  const json standing = Tier(id), state = State(id);
  EXPECT_EQ(service_->UseHeart(named(id, "r-3"), F("use_at=" + useAt)).body, heart.body);
  EXPECT_EQ(service_->TierUpdate(named(id, "r-4"), F(result)).body, tier.body);
  EXPECT_EQ(Tier(id), standing);
  EXPECT_EQ(State(id), state);

  // Answers are kept for their while, then forgotten.
  EXPECT_EQ(service_->PruneAnswers(), 0);
  // The five answers are r-1 to r-4 of this account and r-1 of the other; the repeats added none.
  // Advancing by more than the time they are kept makes even the newest old enough to go.
  clock_.Advance(ServiceOptions{}.answersKept + std::chrono::minutes(2));
  EXPECT_EQ(service_->PruneAnswers(), 5);
  // The name is unknown again, so the request counts as a new one and takes the last shield, from
  // 1 to 0.
  EXPECT_EQ(useShield(id, "r-1").status, 200);
  EXPECT_EQ(State(id)["shield"], 0);
}

// Repeats that arrive together (a resend while the first is still being answered) are applied once.
TEST_P(Service, RepeatsArrivingTogetherAreAppliedOnce) {
  const auto id = SignIn("tok");
  // With 100 shields a request applied twice would still succeed and show up as a lower count,
  // where a short supply would turn it into a refusal.
  Set(id, "shield = 100");
  std::vector<std::thread> senders;
  std::atomic<int> ok{0};
  for (int i = 0; i < 8; ++i)
    senders.emplace_back([&] {
      // Each thread makes its own caller with the same account and the same name, so nothing but
      // the service and its store decides which of them is first.
      Caller who(id);
      who.requestId = "same";
      if (service_->UseItem(who, F("shield=True")).status == 200) ++ok;
    });
  for (auto& t : senders) t.join();
  // All eight senders hear of success, the seven repeats included, while only one shield is gone.
  EXPECT_EQ(ok, 8);
  EXPECT_EQ(State(id)["shield"], 99);
}

TEST_P(Service, NamesAreCheckedAndUnique) {
  const auto ann = SignIn("a", "Ann");
  SignIn("b", "Bob");
  const auto rename = [&](const std::string& name) { return service_->ChangeName(ann, F("name_to_change=" + name)); };
  struct Case {
    std::string form;
    int status;
    bool changed;
    std::string name;
  };
  // The cases build on each other, each starting from the name the one before left. A name held by
  // another account gives 409, ignoring case, while an invalid or unchanged name gives 200 with
  // changed set to false. Changing only the case of the own name counts as a change.
  const std::vector<Case> cases = {
      {"Annie", 200, true, "Annie"},
      {"BOB", 409, false, "Annie"},
      {"x", 200, false, "Annie"},
      {"bad%21name", 200, false, "Annie"},
      {"Annie", 200, false, "Annie"},
      {"ANNIE", 200, true, "ANNIE"},
      {"%ED%95%9C%EA%B8%80", 200, true, "한글"},
  };
  // Refused or not, the reply must give the name that now stands, and a fresh read must agree with
  // it.
  for (const auto& c : cases) {
    const ApiReply r = rename(c.form);
    EXPECT_EQ(r.status, c.status) << c.form << " " << r.body;
    EXPECT_EQ(Body(r)["changed"], c.changed) << c.form;
    EXPECT_EQ(Body(r)["username"], c.name) << c.form;
    EXPECT_EQ(Body(service_->Me(ann))["username"], c.name) << c.form;
  }
}

TEST_P(Service, ARenameThatLosesARaceForANameAnswersTheRecordAsAnyTakenNameDoes) {
  const auto ann = SignIn("a", "Ann"), bob = SignIn("b", "Bob");
  // Bob takes the name in a transaction still open when Ann's rename looks: it finds the name free, and meets
  // Bob's row when it writes (PostgreSQL), or waits for Bob and finds it taken (SQLite). Either way, one answer.
  std::atomic<bool> inside{false};
  // Writes past the service in order to hold the transaction open. The name and its key are set
  // together, since uniqueness goes by the key and ignores case.
  std::thread bobTakes([&] {
    db_->Write([&](SqlConnection& c) {
      c.Exec("UPDATE accounts SET username = 'Same', name_key = 'same' WHERE id = ?", {bob});
      inside = true;
      // The flag is raised after the update but before the transaction ends. The pause keeps it
      // open while Ann's rename runs into it.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
  });
  while (!inside) std::this_thread::yield();
  const ApiReply r = service_->ChangeName(ann, F("name_to_change=Same"));
  bobTakes.join();
  EXPECT_EQ(r.status, 409);
  EXPECT_EQ(r.error, "name_taken");
  // Compares the whole body, so an answer that differs depending on where the clash was noticed
  // would fail, even with the right status and error.
  EXPECT_EQ(Body(r), json({{"error", "name_taken"},
                           {"message", "the name \"Same\" is taken"},
                           {"username", "Ann"},
                           {"changed", false}}));
  EXPECT_EQ(Body(service_->Me(ann))["username"], "Ann");
}

TEST_P(Service, TheLeaderboardRanksFromTheStoreWithTheOwnRow) {
  // 130 players on 26 standings, five on each: ties share a rank.
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 130; ++i) {
    const auto id = SignIn('p' + std::to_string(i), 'P' + std::to_string(i));
    // Integer division puts five players in a row on one rating: players 0 to 4 get 0, 5 to 9 get
    // 10, and so on up to 250 for the last five.
    const int rating = (i / 5) * 10;
    Set(id, "tier = 45, rating = ?, score = ?", {std::int64_t{rating}, StandingScore({45, rating})});
    ids.push_back(id);
  }
  // The counts follow every standing change made through the rules; count the accounts written above again.
  db_->Write([&](SqlConnection& c) { LeaderboardStore(db_->CountShards()).Recount(c); });
  const auto lowest = ids.front();  // rating 0: 125 players ahead
  json board = Body(service_->TopHundred(lowest));
  ASSERT_EQ(board["top_100"].size(), 100u);
  EXPECT_EQ(board["top_100"][0]["rating"], 250);
  EXPECT_EQ(board["top_100"][0]["rank"], 1);
  EXPECT_EQ(board["top_100"][4]["rank"], 1);
  EXPECT_EQ(board["top_100"][5]["rank"], 6);
  // Rank is one more than the number of players ahead. Entries 95 to 99 share a rating and have 95
  // players before them, hence 96; the next group after the first place's five starts at rank 6.
  EXPECT_EQ(board["top_100"][99]["rank"], 96);
  EXPECT_EQ(board["current_user"]["rank"], 126);
  EXPECT_EQ(board["current_user"]["user"]["username"], "P0");
  EXPECT_FALSE(board["top_100"][0]["user"].contains("user_state")) << "others' resources are not shown";

  // A race moves the player and the ranks with it.
  ASSERT_EQ(Race(lowest, 45, 80, 0).status, 200);  // 0 -> 80
  board = Body(service_->TopHundred(lowest));
  // Ratings from 90 to 250 make 17 groups of five, so 85 players are ahead. The player now shares
  // rank 86 with the five who already had 80.
  EXPECT_EQ(board["current_user"]["rank"], 86);
  EXPECT_EQ(board["current_user"]["rating"], 80);
}

TEST_P(Service, RankCountsStayExactThroughManyRaces) {
  std::vector<std::int64_t> ids;
  for (int i = 0; i < 12; ++i) ids.push_back(SignIn('r' + std::to_string(i), 'R' + std::to_string(i)));
  // Each account races six times and would run out with the five hearts it starts with. Only
  // hearts are written here, so the counts are kept by the service alone and must be right without
  // a recount.
  for (const auto id : ids) Set(id, "heart = 50");
  for (int round = 0; round < 6; ++round) {
    for (std::size_t k = 0; k < ids.size(); ++k) {
      // The expected result is worked out from the stored standing with the game's own tier rules,
      // so the target always agrees and the error stays empty. The places run through 0 to 9 and
      // every third account watches an ad, which mixes gains and losses.
      const json t = Tier(ids[k]);
      const TierData next = TierData(t["tier"].get<int>(), t["rating"].get<int>())
                                .GetUpdatedTier(static_cast<int>((k + round) % 10), k % 3 == 0);
      ASSERT_EQ(Race(ids[k], next.rawTier, next.rawRating, static_cast<int>((k + round) % 10), k % 3 == 0).error, "");
    }
  }
  for (const auto id : ids) {
    const json me = Body(service_->TopHundred(id))["current_user"];
    // Counts the accounts with a higher score directly. It is slow but needs no kept counts, so it
    // can confirm the rank the service answers.
    std::int64_t better = 0;
    db_->Read([&](SqlConnection& c) {
      better = c.QueryOne("SELECT COUNT(*) FROM accounts WHERE score > (SELECT score FROM accounts WHERE id = ?)", {id})
                   ->Int(0);
    });
    EXPECT_EQ(me["rank"], better + 1);
  }
  // Only standings someone holds have a row, and the bands hold the same players.
  db_->Read([&](SqlConnection& c) {
    const std::int64_t shards = db_->CountShards();
    // A row belongs to one score and one shard, the shard being the id modulo their number.
    // Counting the distinct pairs among the accounts gives the number of rows there should be; a
    // row left behind by an abandoned standing would exceed it.
    EXPECT_EQ(
        c.QueryOne("SELECT COUNT(*) FROM standing_counts")->Int(0),
        c.QueryOne("SELECT COUNT(*) FROM (SELECT DISTINCT score, id % ? FROM accounts) AS held", {shards})->Int(0));
    EXPECT_EQ(c.QueryOne("SELECT COUNT(*) FROM standing_counts WHERE players <= 0")->Int(0), 0);
    EXPECT_EQ(c.QueryOne("SELECT SUM(players) FROM standing_bands")->Int(0), 12);
  });
}

TEST_P(Service, TheTopHundredIsKeptUntilItChangesOnAnyServerOfTheStore) {
  // A second server on the same store: its own service, its own cache.
  auto otherDb = store_->Open();
  // Both services share the clock and the store but nothing in memory, so whatever one learns
  // about the other's changes has to come through the store.
  GameService other(*otherDb, clock_, Catalogue::Default(), ServiceOptions{});
  std::vector<std::int64_t> ids;  // ratings 0, 10, ... 2490: the list is the last hundred
  for (int i = 0; i < 250; ++i) {
    ids.push_back(SignIn("p" + std::to_string(i), "P" + std::to_string(i)));
    Set(ids.back(), "tier = 45, rating = ?, score = ?", {std::int64_t{i * 10}, StandingScore({45, i * 10})});
  }
  db_->Write([&](SqlConnection& c) { LeaderboardStore(db_->CountShards()).Recount(c); });
  const LeaderboardStore board(db_->CountShards());
  // Read from the store and not from either service, so it shows whether a change was announced to
  // all of them.
  const auto version = [&] {
    std::int64_t v = 0;
    db_->Read([&](SqlConnection& c) { v = board.Version(c); });
    return v;
  };
  const auto list = [](GameService& s, std::int64_t id) { return Body(s.TopHundred(id))["top_100"]; };
  // The target rating is a placeholder, so only the status is checked and the server's own result
  // counts. A failed assertion in here leaves just this lambda, and the test itself goes on.
  const auto raceOn = [&](GameService& s, std::int64_t id, int ranking) {
    ASSERT_EQ(s.UseHeart(id, F("use_at=" + YorlaAPI::FormatTimeText(clock_.Now()))).status, 200);
    clock_.Advance(std::chrono::minutes(1));
    ASSERT_EQ(s.TierUpdate(id, F("target_tier=45&target_rating=0&ranking=" + std::to_string(ranking) + "&watched_ad=0"))
                  .status,
              200);
  };
  // Of the 250 players, numbers 150 to 249 with ratings 1500 to 2490 make up the list.
  const json first = list(*service_, ids[0]);
  ASSERT_EQ(first.size(), 100u);
  EXPECT_EQ(first[0]["user"]["username"], "P249");

  // A race far below the list, on the other server: the list and its version stay as they were.
  const auto before = version();
  // Goes from 0 to 80, far from the 1500 that the hundredth entry has.
  raceOn(other, ids[0], 0);
  EXPECT_EQ(version(), before);
  EXPECT_EQ(list(*service_, ids[0]), first);
  EXPECT_EQ(Body(service_->TopHundred(ids[0]))["current_user"]["rating"], 80) << "the own row is always read";

  // A race in the list, on the other server: this one answers the new list at once.
  raceOn(other, ids[160], 0);  // 1600 -> 1665, GRAND_MASTER's first place
  json now = list(*service_, ids[0]);
  EXPECT_NE(version(), before);
  EXPECT_EQ(now, list(other, ids[0]));
  const auto row = std::find_if(now.begin(), now.end(), [](const json& r) { return r["user"]["username"] == "P160"; });
  ASSERT_NE(row, now.end());
  EXPECT_EQ((*row)["rating"], 1665);
  // So does a new name on the list, and a player leaving the bottom of the list for a place below it.
  ASSERT_EQ(other.ChangeName(ids[249], F("name_to_change=Champ")).status, 200);
  EXPECT_EQ(list(*service_, ids[0])[0]["user"]["username"], "Champ");
  raceOn(other, ids[150], 9);  // 1500 -> 1430, below the hundredth
  now = list(*service_, ids[0]);
  // P150 falls to 1430, so P149 with 1490 moves up and becomes the hundredth.
  EXPECT_EQ(now.back()["user"]["username"], "P149");
  EXPECT_EQ(now, list(other, ids[0]));
}

TEST_P(Service, ConcurrentPurchasesOfOneAccountNeverOverspend) {
  const auto id = SignIn("tok");
  // 100 pearls pay for six purchases at 15 and leave 10. The six threads try 30 times in all, so
  // 24 attempts must be refused; one more success would take the pearls below zero.
  Set(id, "pearl = 100");
  std::atomic<int> bought{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 5; ++i)
        if (service_->PurchaseItem(id, F("id=5")).status == 200) ++bought;  // 15 pearls each
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(bought, 6);
  EXPECT_EQ(State(id)["pearl"], 100 - 15 * 6);
  // Each purchase brings three shields, so 18 shows that goods were handed out exactly as often as
  // they were paid for.
  EXPECT_EQ(State(id)["shield"], 18);
}

// Runs each test of the suite once on SQLite and once on PostgreSQL; a behaviour that holds on
// only one of them fails under that backend's name.
INSTANTIATE_TEST_SUITE_P(Backends, Service, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

}  // namespace
