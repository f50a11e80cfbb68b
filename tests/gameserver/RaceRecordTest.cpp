// Race records judged by their replay: the game binary's verification mode in a process of its own, through
// GameService on SQLite and PostgreSQL, and the verifier's limits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "StoreFixture.h"
#include "game/rules/RaceRecording.h"
#include "game/rules/TierData.h"
#include "gameserver/Catalogue.h"
#include "gameserver/RaceVerifier.h"
#include "testkit/Processes.h"

using namespace gameserver;
using gameserver_test::At;
using nlohmann::json;

namespace {

/// A race at `standing` with the finger held from the first frame (and let go at `release`, when given).
std::string Record(std::uint32_t seed, YorlaAPI::UserTier standing = {}, int release = -1) {
  static const std::string version = VerifierVersion(YORLA_GAME_BIN);
  RaceRecording r;
  r.game = version;
  r.seed = seed;
  r.tier = standing.tier;
  r.rating = standing.rating;
  r.toggles = {0};
  if (release > 0) r.toggles.push_back(release);
  return r.ToText();
}

/// What the game itself makes of a record, asked directly.
int Replayed(const std::string& record) {
  const Verdict v = RunVerifier(YORLA_GAME_BIN, record, {});
  EXPECT_EQ(v.kind, Verdict::Kind::Place) << v.detail;
  return v.place;
}

/// A stand-in verifier: a script that behaves as `body` says.
std::string Script(const test_support::TempDir& dir, const std::string& name, const std::string& body) {
  const auto path = dir.path() / name;
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  ::chmod(path.c_str(), 0700);
  return path.string();
}

YorlaAPI::UserTier After(YorlaAPI::UserTier standing, int place) {
  const TierData r = TierData(standing).GetUpdatedTier(place, false);
  return {r.rawTier, r.rawRating};
}

class RaceRecords : public gameserver_test::BackendTest {
 protected:
  void SetUp() override {
    YORLA_NEEDS_STORE();
    Start(RaceChecks::Mode::Enforce);
  }
  void Start(RaceChecks::Mode mode, const std::string& verifier = YORLA_GAME_BIN, VerifierLimits limits = {}) {
    service_.reset();
    ServiceOptions options;
    options.races.mode = mode;
    options.races.verifier = verifier;
    options.races.limits = limits;
    service_ = std::make_unique<GameService>(*db_, clock_, Catalogue::Default(), options);
    if (mode != RaceChecks::Mode::Off) {
      ASSERT_FALSE(service_->replayableVersion().empty());
    }
  }
  static Form F(const std::string& encoded) {
    std::string why;
    auto f = Form::Parse(encoded, &why);
    if (!f) throw std::invalid_argument(why);
    return *f;
  }
  static std::string Encode(const std::string& text) {
    std::string out;
    for (char c : text) out += c == ' ' ? std::string("+") : c == '/' ? std::string("%2F") : std::string(1, c);
    return out;
  }
  Caller OurClient(std::int64_t id) const {
    Caller who(id);
    who.clientVersion = service_->replayableVersion();
    return who;
  }
  std::int64_t SignIn(const std::string& token) {
    const ApiReply r = service_->Login(token, "Runner", "");
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body).at("id").get<std::int64_t>();
  }
  YorlaAPI::UserTier Standing(std::int64_t id) {
    const json t = json::parse(service_->Me(id).body).at("user_tier");
    return {t.at("tier").get<std::int32_t>(), t.at("rating").get<std::int32_t>()};
  }
  void StartRace(std::int64_t id) {
    clock_.Advance(std::chrono::minutes(1));
    ASSERT_EQ(service_->UseHeart(id, F("use_at=" + YorlaAPI::FormatTimeText(clock_.Now()))).status, 200);
    clock_.Advance(std::chrono::minutes(1));
  }
  json Send(std::int64_t id, const std::string& record, int claimed) {
    const ApiReply r =
        service_->RaceRecord(OurClient(id), F("record=" + Encode(record) + "&ranking=" + std::to_string(claimed)));
    EXPECT_EQ(r.status, 200) << r.body;
    return json::parse(r.body);
  }
  ApiReply Update(std::int64_t id, int ranking) {
    const YorlaAPI::UserTier s = Standing(id);
    return service_->TierUpdate(
        OurClient(id), F("target_tier=" + std::to_string(s.tier) + "&target_rating=" + std::to_string(s.rating) +
                         "&ranking=" + std::to_string(ranking) + "&watched_ad=0"));
  }
  /// The verdict kept for record `id`: verdict, place, detail.
  std::tuple<std::string, int, std::string> Kept(std::int64_t id) {
    std::tuple<std::string, int, std::string> out;
    db_->Read([&](SqlConnection& c) {
      const auto row = c.QueryOne("SELECT verdict, place, detail FROM race_records WHERE id = ?", {id});
      ASSERT_TRUE(row);
      out = {row->Text(0), static_cast<int>(row->Int(1)), row->Text(2)};
    });
    return out;
  }

  /// The value of sample `name` (with its labels) in the service's metrics; -1 when absent.
  double Metric(const std::string& name) const {
    std::string out;
    service_->RenderMetrics(out);
    const auto at = out.find("\n" + name + " ");
    return at == std::string::npos ? -1 : std::stod(out.substr(at + name.size() + 2));
  }

  ManualClock clock_{At("2024-05-01T12:00:00")};
  std::unique_ptr<GameService> service_;
};

TEST_P(RaceRecords, TheReplaysPlaceIsTheOneTheStandingTakesWhateverIsClaimed) {
  const std::int64_t id = SignIn("tok-honest");
  // A race the held finger does not win, to claim first place in.
  std::uint32_t lostSeed = 1;
  while (Replayed(Record(lostSeed)) < 2) ++lostSeed;
  const std::string lost = Record(lostSeed);
  const int lostPlace = Replayed(lost);
  // The same race with other frames (let go early) and another seed: each judged by its own replay.
  const std::string tamperedFrames = Record(lostSeed, {}, 120), tamperedSeed = Record(lostSeed + 1000);
  const int framesPlace = Replayed(tamperedFrames), seedPlace = Replayed(tamperedSeed);
  struct Case {
    const char* what;
    std::string record;
    int truth;
    int claimed;
    std::string verdict;
  } cases[] = {
      {"an honest claim", lost, lostPlace, lostPlace, "verified"},
      {"first place claimed for a race lost", lost, lostPlace, 0, "refused"},
      {"changed frames", tamperedFrames, framesPlace, 0, framesPlace > 0 ? "refused" : "verified"},
      {"another seed", tamperedSeed, seedPlace, 0, seedPlace > 0 ? "refused" : "verified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int truth = c.truth;
    const YorlaAPI::UserTier before = Standing(id);
    StartRace(id);
    const json answer = Send(id, c.record, c.claimed);
    EXPECT_EQ(answer["verdict"], "pending");
    service_->DrainVerifier();
    const ApiReply update = Update(id, c.claimed);
    ASSERT_EQ(update.status, 200) << update.body;
    const YorlaAPI::UserTier expected = After(before, std::max(c.claimed, truth));
    EXPECT_EQ(json::parse(update.body), json({{"rating", expected.rating}, {"tier", expected.tier}}));
    EXPECT_EQ(Standing(id).tier, expected.tier);
    const auto [verdict, place, detail] = Kept(answer["record"].get<std::int64_t>());
    EXPECT_EQ(verdict, c.verdict) << detail;
    EXPECT_EQ(place, truth);
  }
  // The operator sees the refused claims, newest first, beside the server.
  const auto r = test_process::Run({YORLA_SERVER_BIN, "admin", "--db", store_->url, "races"}, store_->dir.path());
  ASSERT_EQ(r.status, 0) << r.err;
  const json listed = json::parse(r.out);
  const int refusals = static_cast<int>(
      std::count_if(std::begin(cases), std::end(cases), [](const Case& c) { return c.verdict == "refused"; }));
  EXPECT_EQ(listed["counts"]["refused"], refusals);
  EXPECT_EQ(listed["counts"]["verified"], 4 - refusals);
  ASSERT_EQ(listed["refused"].size(), static_cast<size_t>(refusals));
  EXPECT_EQ(listed["refused"].back()["claimed_place"], 1);
  EXPECT_EQ(listed["refused"].back()["replayed_place"], lostPlace + 1);
  EXPECT_EQ(listed["refused"].back()["record_text"], lost);
  // The metrics count each verdict as the store keeps it, and nothing is left queued.
  EXPECT_EQ(Metric("yorla_race_records_total{verdict=\"refused\"}"), refusals);
  EXPECT_EQ(Metric("yorla_race_records_total{verdict=\"verified\"}"), 4 - refusals);
  EXPECT_EQ(Metric("yorla_race_records_total{verdict=\"failed\"}"), 0);
  EXPECT_EQ(Metric("yorla_race_verifier_queued"), 0);
}

TEST_P(RaceRecords, ATierUpdateBeforeItsVerdictIsCorrectedWhenTheVerdictComes) {
  const std::int64_t id = SignIn("tok-early");
  std::uint32_t seed = 1;
  while (Replayed(Record(seed)) < 3) ++seed;
  const std::string lost = Record(seed);
  const int truth = Replayed(lost);
  const YorlaAPI::UserTier before = Standing(id);
  StartRace(id);
  const std::int64_t record = Send(id, lost, 0)["record"];
  // Answered at once (the replay takes a tenth of a second in another process), with the claim...
  ASSERT_EQ(Update(id, 0).status, 200);
  service_->DrainVerifier();
  // ... and the standing is the replay's once its verdict is in, whichever came first.
  EXPECT_EQ(Standing(id).tier, After(before, truth).tier);
  EXPECT_EQ(std::get<0>(Kept(record)), "refused");

  // A server stopped before a verdict: the next one judges the record at its start.
  db_->Write([&](SqlConnection& c) {
    c.Exec("UPDATE race_records SET verdict = 'pending', place = -1, detail = '' WHERE id = ?", {record});
  });
  Start(RaceChecks::Mode::Enforce);
  service_->DrainVerifier();
  EXPECT_EQ(Kept(record), std::make_tuple(std::string("refused"), truth,
                                          "claimed place 1, the replay gives place " + std::to_string(truth + 1)));
  EXPECT_EQ(Standing(id).tier, After(before, truth).tier) << "corrected once, not twice";
}

TEST_P(RaceRecords, ARaceWithoutItsRecordOrOfAnUnknownVersionIsSaidSo) {
  const std::int64_t id = SignIn("tok-norecord");
  StartRace(id);
  // Our own client sends the record first: its tier update without one is refused and the race stays open.
  const ApiReply refused = Update(id, 0);
  EXPECT_EQ(refused.status, 409);
  EXPECT_EQ(refused.error, "no_race_record");
  // A version the server cannot replay: stated in the answer, kept, and its claim believed (logged).
  RaceRecording other = *RaceRecording::Parse(Record(1));
  other.game = "0.9.0";
  const json answer = Send(id, other.ToText(), 0);
  EXPECT_EQ(answer["verdict"], "unverifiable");
  EXPECT_EQ(Metric("yorla_race_records_total{verdict=\"unverifiable\"}"), 1);
  EXPECT_NE(answer["message"].get<std::string>().find(service_->replayableVersion()), std::string::npos);
  EXPECT_EQ(Update(id, 0).status, 200);
  // A record that is no record is refused before anything is kept.
  const ApiReply garbage = service_->RaceRecord(OurClient(id), F("record=hello&ranking=0"));
  EXPECT_EQ(garbage.status, 400);
  EXPECT_EQ(garbage.error, "bad_record");
  // With verification off every race is believed.
  Start(RaceChecks::Mode::Off);
  StartRace(id);
  EXPECT_EQ(Update(id, 0).status, 200);
}

TEST_P(RaceRecords, ARecordTheServerCouldNotJudgeInTimeKeepsItsClaimAndIsShownAsUnchecked) {
  test_support::TempDir dir{"yorla-busy-verifier"};
  // It tells its version as the game does, but its replay never ends: a machine too busy to judge in time.
  const std::string busy = Script(
      dir, "busy",
      "if [ \"$1\" = --version ]; then echo 'yorla " + VerifierVersion(YORLA_GAME_BIN) + "'; else exec sleep 60; fi");
  VerifierLimits quick;
  quick.wallMilliseconds = 300;
  Start(RaceChecks::Mode::Enforce, busy, quick);
  const std::int64_t id = SignIn("tok-busy");
  const YorlaAPI::UserTier before = Standing(id);
  StartRace(id);
  const std::int64_t record = Send(id, Record(1), 0)["record"];
  service_->DrainVerifier();
  const auto [verdict, place, detail] = Kept(record);
  EXPECT_EQ(verdict, "unchecked");
  EXPECT_NE(detail.find("was killed"), std::string::npos) << detail;
  ASSERT_EQ(Update(id, 0).status, 200);
  EXPECT_EQ(Standing(id).tier, After(before, 0).tier) << "the claim stands, not last place";
}

INSTANTIATE_TEST_SUITE_P(Backends, RaceRecords, ::testing::Values("sqlite", "postgres"), gameserver_test::BackendName);

TEST(Verifier, EveryWayAReplayCanGoWrongEndsInAClearRefusalAndNoStuckWorker) {
  test_support::TempDir dir{"yorla-verifier"};
  VerifierLimits quick;
  quick.cpuSeconds = 1;
  quick.wallMilliseconds = 500;
  // Where the limit under test is another one, or the game itself runs, the wall clock leaves room for a loaded
  // machine.
  VerifierLimits roomy = quick;
  roomy.wallMilliseconds = 20000;
  struct Case {
    const char* what;
    std::string binary;
    std::string record;
    VerifierLimits limits;
    std::string detail;
    // A fault of the record's is refused; one of the server's own (the verifier missing, the machine too slow to
    // finish in time) leaves it unjudged rather than held against the player.
    Verdict::Kind kind;
  } cases[] = {
      {"garbage", YORLA_GAME_BIN, "\x01\x02garbage", roomy, "not a race record", Verdict::Kind::Refused},
      {"a huge record", YORLA_GAME_BIN, Record(1) + std::string(1 << 20, '7'), roomy, "bytes, over",
       Verdict::Kind::Refused},
      {"a race that would run for ever", Script(dir, "sleeps", "exec sleep 60"), Record(1), quick, "was killed",
       Verdict::Kind::Unavailable},
      {"a replay past its CPU time", Script(dir, "spins", "while :; do :; done"), Record(1), roomy, "CPU seconds",
       Verdict::Kind::Refused},
      {"no verdict", Script(dir, "mumbles", "echo place three"), Record(1), roomy, "no verdict",
       Verdict::Kind::Refused},
      {"output without end", Script(dir, "chatters", "yes place"), Record(1), quick, "was killed",
       Verdict::Kind::Unavailable},
      {"no such verifier", (dir.path() / "missing").string(), Record(1), roomy, "could not be run",
       Verdict::Kind::Unavailable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto start = std::chrono::steady_clock::now();
    const Verdict v = RunVerifier(c.binary, c.record, c.limits);
    EXPECT_EQ(v.kind, c.kind);
    EXPECT_NE(v.detail.find(c.detail), std::string::npos) << v.detail;
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.limits.wallMilliseconds + 2000));
  }
  // A pool whose replays hang: its queue is bounded, every job queued is answered, and it stops at once.
  std::atomic<int> answered{0};
  {
    VerifierPool pool(Script(dir, "hangs", "exec sleep 60"), 2, 3, quick);
    int accepted = 0;
    const std::string record = Record(1);
    for (int i = 0; i < 8; ++i)
      accepted += pool.Submit(record, [&](const Verdict& v) {
        EXPECT_EQ(v.kind, Verdict::Kind::Unavailable);
        ++answered;
      });
    EXPECT_LE(accepted, 5) << "two running, three waiting";
    EXPECT_GE(accepted, 3);
    pool.Drain();
    EXPECT_EQ(answered, accepted);
    // The workers are free again: the next record is taken and answered.
    EXPECT_TRUE(pool.Submit(Record(1), [&](const Verdict&) { ++answered; }));
    pool.Drain();
    EXPECT_EQ(answered, accepted + 1);
  }
}

}  // namespace
