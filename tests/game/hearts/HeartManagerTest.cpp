/*
 * Checks how the heart manager keeps its state and countdown in step with the account's data, and
 * when it asks the server for something. Start puts a user into the model and creates the manager
 * on it; Pass moves the frozen wall clock and runs one frame, in which a countdown that has ended
 * sends its request. The scripted network answers from the function set for that request, and the
 * new user state flows through the model back into state and countdown. Requests left without a
 * function are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "engine/object/Scene.h"
#include "engine/time/WallClock.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/KoreaTime.h"
#include "game/core/UseHeartArgument.h"
#include "game/hearts/HeartManager.h"
#include "game/support/ScriptedNetworkManager.h"
#include "support/EngineFixture.h"

using namespace std::chrono_literals;
using YorlaAPI::FormatTimeText;
using YorlaAPI::UserState;
using State = HeartManager::State;

namespace {

/// A Korean time text `s` from now.
std::string In(std::chrono::seconds s) { return FormatTimeText(KoreaTime::Now() + s); }

std::shared_ptr<UserState> Hearts(int n, std::string filledAt, std::string freeUntil = "") {
  auto s = std::make_shared<UserState>();
  s->heart = n;
  s->heart_filled_at = std::move(filledAt);
  s->heart_free_until = std::move(freeUntil);
  return s;
}

/// A core scene with the hub and a heart manager over a scripted server; the wall clock frozen at 12:00 in Korea.
class HeartTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The text carries no zone and its count since the epoch is taken as UTC, so 03:00 here is
    // 12:00 in Korea. Because the clock stands still between moves, countdowns can be compared to
    // the exact second.
    engine::WallClock::Set(
        engine::WallClock::TimePoint{YorlaAPI::ParseTimeText("2024-05-01T03:00:00")->time_since_epoch()});
    scene_ = engine_->scenes().CreateScene("Core");
    engine::Node* n = scene_->CreateRoot("Managers");
    hub_ = n->AddComponent<CoreMessageBroadcaster>();
    net_ = n->AddComponent<ScriptedNetworkManager>();
    hub_->OnMessageReceived.Add(this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>&) {
      sent_.push_back(std::string(ToString(m)));
    });
  }
  void TearDown() override {
    engine::WallClock::Reset();
    EngineTest::TearDown();
  }
  /// The manager started on a model holding `state`.
  void Start(std::shared_ptr<UserState> state) {
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = state;
    model_.SetUser(user);
    // The manager gets its own root, so a test can destroy it and keep the hub and the network.
    // The model already holds the account, and the links are set before the first frame runs.
    hearts_ = scene_->CreateRoot("Hearts")->AddComponent<HeartManager>();
    hearts_->aPIData = &model_;
    hearts_->networkManager = net_;
    engine_->RunFrames(1);
  }
  /// Moves the wall clock and runs a frame.
  void Pass(std::chrono::seconds s) {
    engine::WallClock::Advance(static_cast<double>(s.count()));
    engine_->RunFrames(1);
  }
  std::optional<std::chrono::seconds> Countdown() const {
    if (!hearts_->heartTimer.counting()) return std::nullopt;
    return hearts_->heartTimer.timeLeft();
  }
  int Calls(const std::string& name) const {
    return static_cast<int>(std::count(net_->calls.begin(), net_->calls.end(), name));
  }

  engine::Scene* scene_ = nullptr;
  CoreMessageBroadcaster* hub_ = nullptr;
  ScriptedNetworkManager* net_ = nullptr;
  YorlaAPI::YorlaAPIModel model_;
  HeartManager* hearts_ = nullptr;
  std::vector<std::string> sent_;
};

TEST(HeartTime, ReadsBothFormatsAndTakesAnythingElseAsLongPast) {
  const auto past = *YorlaAPI::ParseTimeText("1994-11-28T00:00:00");
  struct Case {
    const char* text;
    const char* expected;  // null: the time long past
  };
  // The first format may carry a fraction and an offset, which are cut off and not converted:
  // 09:05:00.123+09:00 stays 09:05:00. The second puts the month first, so 03/01/2020 is the first
  // of March and 13/01/2020 is refused.
  for (const Case& c :
       {Case{"2020-03-01T09:05:00", "2020-03-01T09:05:00"},
        Case{"2020-03-01T09:05:00.123+09:00", "2020-03-01T09:05:00"},
        Case{"03/01/2020 09:05:00", "2020-03-01T09:05:00"}, Case{"12/31/2023 23:59:59", "2023-12-31T23:59:59"},
        Case{"", nullptr}, Case{"2020-03-01", nullptr}, Case{"13/01/2020 09:05:00", nullptr},
        Case{"03-01-2020 09:05:00", nullptr}, Case{"next tuesday, around noon", nullptr}}) {
    const auto got = HeartManager::ParseDateTimeString(c.text);
    if (c.expected)
      EXPECT_EQ(FormatTimeText(got), c.expected) << c.text;
    else
      EXPECT_EQ(got, past) << c.text;
  }
}

TEST_F(HeartTest, StateAndCountdownFollowTheStoredTimes) {
  struct Case {
    const char* name;
    int hearts;
    std::string filledAt, freeUntil;
    State state;
    std::optional<std::chrono::seconds> countdown;
  };
  // Five hearts or more read as Full and have no countdown, even with a due time ahead. A running
  // free period shows its own end, 1200 s and not the heart's 300 s. In the second format 12:07:00
  // is 420 s after the frozen 12:00. The times are worked out once for all cases, which holds
  // because no case moves the clock.
  const Case cases[] = {
      {"full", 5, In(-3600s), "", State::Full, std::nullopt},
      {"more than full", 7, In(600s), "", State::Full, std::nullopt},
      {"counting", 3, In(600s), "", State::Normal, 600s},
      {"empty", 0, In(600s), "", State::Empty, 600s},
      {"empty, no refill clock", 0, "", "", State::Empty, std::nullopt},
      {"free period", 2, In(300s), In(1200s), State::Free, 1200s},
      {"free period over", 2, In(300s), In(-10s), State::Normal, 300s},
      {"second time format", 1, "05/01/2024 12:07:00", "", State::Normal, 420s},
      {"unreadable free end", 1, In(60s), "soon", State::Normal, 60s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(Hearts(c.hearts, c.filledAt, c.freeUntil));
    EXPECT_EQ(hearts_->currentState.Value(), c.state);
    EXPECT_EQ(Countdown(), c.countdown);
    // The frame completes the destruction, so the next case's manager is alone in following the
    // shared model.
    engine_->scenes().Destroy(&hearts_->node());
    engine_->RunFrames(1);
  }
}

TEST_F(HeartTest, EmptyStockGetsAHeartWhenTheClockReachesTheDueTime) {
  // The time is worked out when the request is answered, at 12:10, so the next heart is due at
  // 12:25.
  net_->acquireHeart = [] { return Hearts(1, In(900s)); };
  Start(Hearts(0, In(600s)));
  Pass(599s);
  EXPECT_EQ(Calls("AcquireHeart"), 0);
  Pass(1s);
  EXPECT_EQ(Calls("AcquireHeart"), 1);
  EXPECT_TRUE(log_.Contains("Get Heart!"));
  EXPECT_EQ(hearts_->currentState.Value(), State::Normal);
  EXPECT_EQ(hearts_->heartFilledAfter(), 900s);
}

TEST_F(HeartTest, WallClockMovedPastSeveralDueTimesCatchesUpOneHeartAtATime) {
  int stock = 0;
  // The proxy gives one heart per request and dates the next one 15 minutes after the previous due time.
  auto due = KoreaTime::Now() + 600s;
  net_->acquireHeart = [&] {
    due += 900s;
    return Hearts(++stock, FormatTimeText(due));
  };
  Start(Hearts(0, FormatTimeText(due)));
  // Hearts fall due at 600, 1500, 2400 and 3300 s, so an hour covers four, and the fifth at 4200 s
  // is 600 s away. An answer whose due time has already passed starts a countdown that ends in a
  // later tick; the extra frames provide those ticks.
  Pass(3600s);
  engine_->RunFrames(5);
  EXPECT_EQ(stock, 4);
  EXPECT_EQ(hearts_->currentState.Value(), State::Normal);
  EXPECT_EQ(hearts_->heartFilledAfter(), 600s + 4 * 900s - 3600s);
}

TEST_F(HeartTest, NothingIsAskedBeforeTheAccountArrives) {
  hearts_ = scene_->CreateRoot("Hearts")->AddComponent<HeartManager>();
  hearts_->aPIData = &model_;  // a fresh model: no account, no hearts, no heart time
  hearts_->networkManager = net_;
  Pass(60s);
  EXPECT_TRUE(net_->calls.empty());
  net_->acquireHeart = [] { return Hearts(1, In(900s)); };
  auto user = std::make_shared<YorlaAPI::User>();
  user->user_state = Hearts(0, In(30s));
  model_.SetUser(user);
  // No frame runs between SetUser and this check: the manager reacts to the model's change at
  // once.
  EXPECT_EQ(Countdown(), 30s);
  Pass(30s);
  EXPECT_EQ(Calls("AcquireHeart"), 1);
}

TEST_F(HeartTest, FullStockAsksForNothingHoweverLongItWaits) {
  Start(Hearts(5, In(600s)));
  Pass(3600s);
  EXPECT_TRUE(net_->calls.empty());
}

TEST_F(HeartTest, FreePeriodCountdownReplacesTheHeartCountdownAndEndsWithTheServer) {
  net_->heartFreeExpired = [] { return Hearts(2, In(900s)); };
  Start(Hearts(2, In(300s)));
  EXPECT_EQ(Countdown(), 300s);
  model_.SetUserState(Hearts(2, In(300s), In(1200s)));
  EXPECT_EQ(hearts_->currentState.Value(), State::Free);
  EXPECT_EQ(hearts_->heartFreeTime(), 1200s);
  // The heart due at 300 s is not requested during the free period; 900 s later, at 1200 s, the
  // free period itself ends.
  Pass(300s);
  EXPECT_EQ(Calls("AcquireHeart"), 0);
  Pass(900s);
  EXPECT_EQ(Calls("HeartFreeExpired"), 1);
  EXPECT_TRUE(log_.Contains("Heart free expired!"));
  EXPECT_EQ(hearts_->currentState.Value(), State::Normal);
  // The heart time arrived while the state still read Free; the countdown starts all the same.
  EXPECT_EQ(Countdown(), 900s);
}

// A free period that runs out under the manager ends with the server's answer, not with the clock:
// no heartFreeExpired is scripted, so the request is refused and the state stays Free. An end
// already past when the manager starts reads as Normal instead, as the "free period over" case
// shows.
TEST_F(HeartTest, StaysFreeWhenTheServerRefusesTheEndOfTheFreePeriod) {
  Start(Hearts(2, In(300s), In(60s)));
  Pass(60s);
  EXPECT_EQ(Calls("HeartFreeExpired"), 1);
  EXPECT_EQ(hearts_->currentState.Value(), State::Free);
  EXPECT_FALSE(log_.Contains("Heart free expired!"));
}

TEST_F(HeartTest, RaceAfterARefillCountsFromTheNewDueTime) {
  net_->refillHeartByAd = [] { return Hearts(5, In(600s)); };
  net_->useHeart = [] { return Hearts(4, In(900s)); };
  Start(Hearts(3, In(600s)));
  hearts_->RefillHearts();
  EXPECT_EQ(hearts_->currentState.Value(), State::Full);
  Pass(60s);
  hearts_->UseHeart(std::make_shared<UseHeartArgument>());
  EXPECT_EQ(Countdown(), 900s);
  // The heart was used at 12:01, so the next one is due at 12:16. This step reaches 12:10, the due
  // time from before the race, which must no longer trigger a request.
  Pass(540s);
  EXPECT_EQ(Calls("AcquireHeart"), 0);
}

TEST_F(HeartTest, UseHeartTellsTheCallerAndKeepsTheModelOnARefusal) {
  for (bool granted : {true, false}) {
    SCOPED_TRACE(granted);
    // A null state is a refusal: the callback gets false and the model keeps its 3 hearts. Either
    // way the callback runs exactly once.
    net_->useHeart = [granted]() -> std::shared_ptr<UserState> { return granted ? Hearts(2, In(900s)) : nullptr; };
    Start(Hearts(3, In(600s)));
    std::vector<bool> told;
    auto arg = std::make_shared<UseHeartArgument>();
    arg->callback = [&](bool ok) { told.push_back(ok); };
    hub_->BroadcastMessage(CoreMessage::USE_HEART, arg);
    EXPECT_EQ(told, std::vector<bool>{granted});
    EXPECT_EQ(model_.heart->Value(), granted ? 2 : 3);
    engine_->scenes().Destroy(&hearts_->node());
    engine_->RunFrames(1);
  }
}

TEST_F(HeartTest, RefillAnnouncesThePurchaseOnlyWhenTheServerAgrees) {
  Start(Hearts(0, In(600s)));
  hub_->BroadcastMessage(CoreMessage::REFILL_HEARTS, nullptr);
  EXPECT_TRUE(log_.Contains("Could not refull Heart! Maybe illegal request"));
  EXPECT_EQ(model_.heart->Value(), 0);
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "SUCCESS_PURCHASE_HEART"), 0);

  net_->refillHeartByAd = [] { return Hearts(5, In(600s)); };
  hub_->BroadcastMessage(CoreMessage::REFILL_HEARTS, nullptr);
  EXPECT_TRUE(log_.Contains("Refill Heart!"));
  EXPECT_EQ(hearts_->currentState.Value(), State::Full);
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "SUCCESS_PURCHASE_HEART"), 1);
  EXPECT_EQ(net_->calls,
            (std::vector<std::string>{"WaitForResponse", "RefillHeartByAd", "WaitForResponse", "RefillHeartByAd"}));
}

TEST_F(HeartTest, AnswersThatComeAfterTheManagerIsGoneChangeNothing) {
  net_->deferred = true;
  // Each of the four answers would set 5 hearts, so a single one getting through would show
  // against the 2 in the model.
  net_->heartFreeExpired = net_->useHeart = net_->acquireHeart =
      net_->refillHeartByAd = [] { return Hearts(5, In(900s)); };
  Start(Hearts(2, In(900s), In(60s)));
  Pass(60s);  // the free period ends: its request goes out
  std::vector<bool> told;
  auto arg = std::make_shared<UseHeartArgument>();
  arg->callback = [&](bool ok) { told.push_back(ok); };
  hearts_->UseHeart(arg);
  hearts_->RefillHearts();
  hearts_->AcquireHeart();
  ASSERT_EQ(net_->pending.size(), 4u);

  // The manager must be gone before the answers come. The model, the callback and the hub outlive
  // it, so a late effect would be seen in them.
  engine_->scenes().Destroy(&hearts_->node());
  engine_->RunFrames(1);
  net_->AnswerPending();
  EXPECT_EQ(model_.heart->Value(), 2);
  EXPECT_TRUE(told.empty());
  EXPECT_EQ(std::count(sent_.begin(), sent_.end(), "SUCCESS_PURCHASE_HEART"), 0);
  for (const char* line : {"Heart free expired!", "Refill Heart!", "Get Heart!"}) EXPECT_FALSE(log_.Contains(line));
}

TEST_F(HeartTest, RefusedHeartLeavesTheStateAndLogs) {
  Start(Hearts(2, In(10s)));
  // No acquireHeart is scripted, so the request is refused and no new due time arrives; the ended
  // countdown stays ended through the next 600 s.
  Pass(10s);
  EXPECT_TRUE(log_.Contains("Could not get Heart! Maybe illegal request"));
  EXPECT_EQ(model_.heart->Value(), 2);
  Pass(600s);
  EXPECT_EQ(Calls("AcquireHeart"), 1);  // no retry: the next server answer brings the countdown back
}

}  // namespace
