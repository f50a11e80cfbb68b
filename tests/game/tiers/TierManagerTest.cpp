/*
 * Feeds raw tier and rating records into the API model and checks what the tier manager makes of
 * each change: calls to the server, popup records in the queue and core messages. The first record
 * a test sets only gives the starting point, because a change needs two values; the second one is
 * the change under test. The fake server logs its calls in one ordered list, answers claims at
 * once and holds an update's callback until the test calls it. Reading the queue empties it, so a
 * test can read its records once.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/tiers/TierManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// A server that records the calls and answers claims as told; tier updates wait for Answer().
class FakeServer : public ScriptedNetworkManager {
 public:
  // Logs the target as tier/rating, then the ranking and the ad flag. std::to_string prints the
  // flag as 0 or 1, so raw tier 16, rating 0, ranking 0 with an ad watched reads "update 16/0 0
  // 1".
  void UpdateTier(std::shared_ptr<YorlaAPI::UserTier> target, int ranking, bool watchedAd,
                  YorlaAPI::Callback<YorlaAPI::UserTier> callback) override {
    calls.push_back("update " + std::to_string(target->tier) + "/" + std::to_string(target->rating) + " " +
                    std::to_string(ranking) + " " + std::to_string(watchedAd));
    // Kept instead of called, so a test can look at the standing between the request and the
    // answer. There is room for one callback: a second update replaces the first.
    pendingUpdate = std::move(callback);
  }
  // Answers inside the call, so a claim set off by Stand() has its result before Stand() returns
  // and no frame has to run. A refusal carries a null state.
  void ClaimTierReward(const std::string& tier, YorlaAPI::Callback<YorlaAPI::UserState> callback) override {
    calls.push_back("claim " + tier);
    auto state = std::make_shared<YorlaAPI::UserState>();
    state->heart = 5;
    if (claimsSucceed)
      callback(true, state);
    else
      callback(false, nullptr);
  }
  // Logged so that the tests can check the wait comes before the claim. Returning this object lets
  // the caller chain the claim onto it and still reach the fake.
  AbstractNetworkManager& WaitForResponse() override {
    calls.push_back("wait");
    return *this;
  }
  bool claimsSucceed = true;
  YorlaAPI::Callback<YorlaAPI::UserTier> pendingUpdate;
};

std::shared_ptr<YorlaAPI::UserTier> Raw(int tier, int rating) {
  auto t = std::make_shared<YorlaAPI::UserTier>();
  t->tier = tier;
  t->rating = rating;
  return t;
}

/// The core scene's managers: the locator, the hub, the queue, the fake server and the tier manager, over a model
/// whose player stands at a given raw pair.
class TierManagerTest : public EngineTest {
 protected:
  // The manager's model and server are set before the first frame runs, so its work in that frame
  // finds them. The message listener is added after that frame, so messages_ holds only what is
  // broadcast from then on.
  void SetUp() override {
    EngineTest::SetUp();
    model_ = AssetDatabase::Instance().Create<YorlaAPI::YorlaAPIModel>("server/api_model");
    Scene* core = engine_->scenes().CreateScene("Core");
    Node* c = core->CreateRoot("CoreSystem");
    auto* locator = c->AddComponent<CoreSystem>();
    c->AddComponent<CoreMessageBroadcaster>();
    queue_ = c->AddComponent<EventPopupQueue>();
    server_ = c->AddComponent<FakeServer>();
    locator->eventPopupQueue = queue_;
    manager_ = c->AddComponent<TierManager>();
    manager_->aPIModel = model_;
    manager_->networkManager = server_;
    locator->tierManager = manager_;
    engine_->RunFrames(1);
    CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(
        this, [this](CoreMessage m, const auto&) { messages_.push_back(m); });
  }
  /// The model's record replaced, as after a tier update or a reload.
  void Stand(int tier, int rating) {
    // Builds new objects on each call instead of editing the old ones. The record before the
    // change keeps its values and can still be compared with the new one.
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_tier = Raw(tier, rating);
    // Only the first call sets a whole user. Later calls replace just the tier record and leave
    // the rest of the user in place.
    if (!model_->user->Value())
      model_->SetUser(user);
    else
      model_->SetUserTier(user->user_tier);
  }
  /// The queued records, read out as text.
  std::vector<std::string> Queued() {
    std::vector<std::string> out;
    // Takes records until the queue gives null, so a second call returns an empty list. A record
    // that is neither a level-up nor a tier-up is dropped without a trace in the text.
    while (auto r = queue_->Dequeue()) {
      if (auto* l = dynamic_cast<LevelUpEventPopup*>(r.get()))
        out.push_back("level " + std::string(ToString(l->tier_before)) + " " + std::to_string(l->level_before) + " > " +
                      std::string(ToString(l->tier_after)) + " " + std::to_string(l->level_after));
      else if (auto* t = dynamic_cast<TierUpEventPopup*>(r.get()))
        out.push_back("tier " + std::string(ToString(t->tier)) + " " + std::to_string(t->level) + " " + t->reward);
    }
    return out;
  }

  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  EventPopupQueue* queue_ = nullptr;
  FakeServer* server_ = nullptr;
  TierManager* manager_ = nullptr;
  std::vector<CoreMessage> messages_;
};

// One change of standing and what it must cause. The three lists are compared whole and in order,
// so an empty list means that nothing of that kind may happen.
struct ChangeCase {
  const char* name;
  int fromTier, fromRating, toTier, toRating;
  std::vector<std::string> calls;
  std::vector<std::string> queued;
  std::vector<CoreMessage> messages;
};

class StandingChanges : public TierManagerTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(StandingChanges, ClaimQueueAndMessagesFollowThePair) {
  const ChangeCase& c = GetParam();
  Stand(c.fromTier, c.fromRating);
  EXPECT_TRUE(server_->calls.empty()) << "the first record forms no pair";
  EXPECT_FALSE(queue_->isNotEmpty());
  // The change itself. Its effects are read right after it without running a frame, so the manager
  // has to react while the model's value is being set.
  Stand(c.toTier, c.toRating);
  EXPECT_EQ(server_->calls, c.calls);
  EXPECT_EQ(Queued(), c.queued);
  EXPECT_EQ(messages_, c.messages);
}

// Below raw tier 45 each tier has nine steps: 15 is 9 * 1 + 6, STONE 6, and 21 is 9 * 2 + 3,
// BRONZE 3. At 45 the rating decides, so 480 to 520 goes from PRO to HERO, and the tier-up carries
// the rating as its level. Steps below 45 queue a level-up, a new tier also makes a claim, and
// drops cause nothing. REACH_BRONZE comes for 15 to 18 but not for 7 to 18, where STONE is jumped
// over.
INSTANTIATE_TEST_SUITE_P(
    Pairs, StandingChanges,
    ::testing::Values(
        ChangeCase{"WoodToStone",
                   0,
                   0,
                   9,
                   0,
                   {"wait", "claim stone"},
                   {"level WOOD 0 > STONE 0", "tier STONE 0 HEART x5"},
                   {}},
        ChangeCase{"StoneToBronze",
                   15,
                   0,
                   18,
                   0,
                   {"wait", "claim bronze"},
                   {"level STONE 6 > BRONZE 0", "tier BRONZE 0 HEART x5"},
                   {CoreMessage::REACH_BRONZE}},
        ChangeCase{"WoodStraightToBronzeSendsNoReachBronze",
                   7,
                   0,
                   18,
                   0,
                   {"wait", "claim bronze"},
                   {"level WOOD 7 > BRONZE 0", "tier BRONZE 0 HEART x5"},
                   {}},
        ChangeCase{
            "GoldToPro", 37, 0, 45, 0, {"wait", "claim pro"}, {"tier PRO 0 FREE 15 min"}, {CoreMessage::REACH_RANK}},
        ChangeCase{"ProToHeroByRating", 45, 480, 45, 520, {"wait", "claim hero"}, {"tier HERO 520 FREE 15 min"}, {}},
        ChangeCase{"GrandMasterToChallenger",
                   45,
                   1990,
                   45,
                   2010,
                   {"wait", "claim challenger"},
                   {"tier CHALLENGER 2010 FREE 30 min"},
                   {}},
        ChangeCase{"LevelWithinATier", 20, 0, 21, 0, {}, {"level BRONZE 2 > BRONZE 3"}, {}},
        ChangeCase{"RatingWithinARankedTier", 45, 100, 45, 180, {}, {}, {}},
        ChangeCase{"DropInTier", 18, 0, 16, 0, {}, {}, {}}, ChangeCase{"DropInRating", 45, 180, 45, 100, {}, {}, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// The level-up does not depend on the claim, while the tier-up is queued only when the claim
// succeeds. The ten extra frames give a retry time to show: the call count must stay at the one
// wait and the one claim.
TEST_F(TierManagerTest, AFailedClaimQueuesNoTierUpAndIsNotRetried) {
  server_->claimsSucceed = false;
  Stand(0, 0);
  Stand(9, 0);
  EXPECT_EQ(server_->calls, (std::vector<std::string>{"wait", "claim stone"}));
  EXPECT_EQ(Queued(), (std::vector<std::string>{"level WOOD 0 > STONE 0"}));
  engine_->RunFrames(10);
  EXPECT_EQ(server_->calls.size(), 2u);
}

TEST_F(TierManagerTest, TheServersAnswerNotTheTargetBecomesTheStanding) {
  Stand(12, 0);
  manager_->UpdateTier(TierData(12, 0).GetUpdatedTier(0, true), 0, true);  // the device expects STONE 3 + 4 steps
  EXPECT_EQ(server_->calls, (std::vector<std::string>{"update 16/0 0 1"}));
  EXPECT_TRUE(log_.Contains("Target tier :: 16"));
  EXPECT_TRUE(log_.Contains("Target rating :: 0"));
  EXPECT_EQ(manager_->userTier.Value()->rawTier, 12) << "nothing changes before the answer";
  // Raw 14 is 9 + 5, STONE 5, where the request asked for 16, STONE 7. The popup must therefore
  // run from 3 to 5, which shows that it is built from the answer.
  server_->pendingUpdate(true, Raw(14, 0));  // the server counted otherwise
  EXPECT_EQ(model_->userTier->Value()->tier, 14);
  EXPECT_EQ(manager_->userTier.Value()->rawTier, 14);
  EXPECT_EQ(Queued(), (std::vector<std::string>{"level STONE 3 > STONE 5"}));
}

TEST_F(TierManagerTest, AFailedUpdateKeepsTheStandingAndSaysSo) {
  Stand(12, 0);
  manager_->UpdateTier(TierData(12, 0).GetUpdatedTier(0, false), 0, false);
  // A failed answer brings a null record, so the manager has to look at the success flag before it
  // touches the record.
  server_->pendingUpdate(false, nullptr);
  EXPECT_TRUE(log_.Contains("Update tier failed!"));
  EXPECT_EQ(manager_->userTier.Value()->rawTier, 12);
  EXPECT_FALSE(queue_->isNotEmpty());
}

// The subscription starts after raw tier 0 is set, yet the first pair is {0, 2}: the standing at
// that moment counts as the first half. Each later pair starts where the one before ended.
TEST_F(TierManagerTest, EachSubscriberPairsFromTheValuesItSees) {
  Stand(0, 0);
  std::vector<std::pair<int, int>> pairs;
  auto sub = manager_->userTierBuffer().Subscribe(
      [&](const TierManager::TierPair& p) { pairs.emplace_back(p.first->rawTier, p.second->rawTier); });
  Stand(2, 0);
  Stand(4, 0);
  sub.Dispose();
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{0, 2}, {2, 4}}));
}

TEST_F(TierManagerTest, StartUpMakingTheModelAnewIsFollowed) {
  // The model is set up anew after the manager has already run its first frame. The records that
  // follow must still reach the manager, and a single claim shows that it does not react twice.
  model_->InitializeAPIData();
  engine_->RunFrames(1);
  Stand(0, 0);
  Stand(9, 0);
  EXPECT_EQ(manager_->userTier.Value()->rawTier, 9);
  EXPECT_EQ(server_->calls, (std::vector<std::string>{"wait", "claim stone"}));
}

}  // namespace
