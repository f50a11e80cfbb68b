/*
 * Checks how a race is filled with opponents, first through the loader's helpers alone and then
 * through the real loading scene. The helper tests fix a random seed and draw many times,
 * comparing the values seen with the allowed set. The scene tests sign in a player, step the
 * engine frame by frame until the loading-done message arrives, and then inspect slots, balls,
 * colours and results. They share a load routine that notes connection times and the canvas
 * height, and that runs only while the recorded finish time is negative.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/ads/DesktopAdSettings.h"
#include "engine/input/Input.h"
#include "engine/math/Random.h"
#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/WorldText.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/AIBallConnector.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/CharacterRenderer.h"
#include "game/race/GameResultData.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceProgressBar.h"
#include "game/race/RivalMark.h"
#include "game/race/setup/GameLoader.h"
#include "game/race/setup/LoadingSlot.h"
#include "game/server/YorlaAPIModel.h"
#include "support/EngineFixture.h"

using namespace engine;
using YorlaAPI::UserTier;

namespace {

// Builds a standing from the two raw numbers. In the tables below, tiers under 45 carry rating 0,
// and at 45 the rating tells players apart.
UserTier Raw(int tier, int rating) {
  UserTier t;
  t.tier = tier;
  t.rating = rating;
  return t;
}

// The helpers ----------------------------------------------------------------------------------------------------

TEST(RaceSetupHelpers, SmartOpponentsByTier) {
  // The count is 0 at the bottom of the ladder, starts at 5 for PRO and stays at 10 from CHAMPION
  // up.
  const std::vector<std::pair<Tier, int>> cases = {
      {Tier::WOOD, 0},
      {Tier::GOLD, 0},
      {Tier::PRO, 5},
      {Tier::HERO, 6},
      {Tier::CHALLENGER, 9},
      {Tier::CHAMPION, 10},
      {Tier::ULTIMATE_CHAMPION, 10},
      {Tier::LEGEND, 10},
  };
  for (auto [tier, smarts] : cases) EXPECT_EQ(GameLoader::GetNumberOfSmarts(tier), smarts) << ToString(tier);
}

TEST(RaceSetupHelpers, TheSlotOrderIsASingleCycleAndThreeSlotsTakeBothCycles) {
  Random::Seed(7);
  for (int length = 1; length <= 10; ++length)
    for (int run = 0; run < 200; ++run) {
      std::vector<int> order = GameLoader::GetRandomArray(length);
      ASSERT_EQ(static_cast<int>(order.size()), length);
      // Following i -> order[i] from 0 must visit every slot before coming back: one cycle, so no fixed point.
      std::set<int> seen;
      // The walk starts at slot 0 and must end there, so the test comes after the step. With one
      // slot the order is {0}: 0 is visited, leads back to itself, and one visit matches the
      // length.
      int at = 0;
      do {
        ASSERT_TRUE(seen.insert(at).second) << "length " << length;
        at = order[static_cast<size_t>(at)];
      } while (at != 0);
      EXPECT_EQ(static_cast<int>(seen.size()), length);
    }
  // Three slots have six orders, but just two are single cycles: {1, 2, 0} goes 0, 1, 2, 0 and {2,
  // 0, 1} goes 0, 2, 1, 0. Two hundred draws make missing either one practically impossible.
  std::set<std::vector<int>> three;
  for (int run = 0; run < 200; ++run) three.insert(GameLoader::GetRandomArray(3));
  EXPECT_EQ(three, (std::set<std::vector<int>>{{1, 2, 0}, {2, 0, 1}}));
  EXPECT_TRUE(GameLoader::GetRandomArray(0).empty());
}

TEST(RaceSetupHelpers, OpponentsStandNearThePlayer) {
  struct Case {
    UserTier player;
    int minTier, maxTier, minRating, maxRating;
  };
  // The window runs from five tiers below to four above: 20 gives 15 to 24, and 2 gives 0 to 6
  // because -3 is clamped. From 44 the top stays 44. At 45 the rating moves instead, by -500 to
  // +499: 100 gives 0 to 599, and 4800 gives 4300 to 5000 because 5299 is capped.
  const std::vector<Case> cases = {
      {Raw(2, 0), 0, 6, 0, 0},  // clamped at the bottom of the ladder
      {Raw(20, 0), 15, 24, 0, 0},
      {Raw(44, 0), 39, 44, 0, 0},      // never ranked
      {Raw(45, 100), 45, 45, 0, 599},  // clamped at rating 0
      {Raw(45, 4800), 45, 45, 4300, 5000},
  };
  // The seed matters because the exact ends of each window are expected, and a rarely drawn end
  // could be missed with other draws.
  Random::Seed(11);
  for (const Case& c : cases) {
    // The starting values lie outside every expected window, so the first draw replaces all four.
    int lowT = 1000, highT = -1, lowR = 100000, highR = -1;
    for (int run = 0; run < 3000; ++run) {
      auto t = GameLoader::RandomTier(c.player);
      lowT = std::min(lowT, t->tier), highT = std::max(highT, t->tier);
      lowR = std::min(lowR, t->rating), highR = std::max(highR, t->rating);
    }
    EXPECT_EQ(lowT, c.minTier) << c.player.tier;
    EXPECT_EQ(highT, c.maxTier) << c.player.tier;
    EXPECT_EQ(lowR, c.minRating) << c.player.rating;
    EXPECT_EQ(highR, c.maxRating) << c.player.rating;
  }
}

class RaceSetup : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
    // The loader holds pointers into looks_, so a drawn look can be traced back to its index by
    // address. The looks are all default-built and could not be told apart by content.
    for (auto& look : looks_) loader_.spriteSets.push_back(&look);
  }
  void TearDown() override {
    Input::SetTouch(false, {360, 640});
    Platform::Reset();
    EngineTest::TearDown();
  }
  // Compares addresses; a null or foreign pointer gives -1, which no expected set contains, so it
  // would fail the comparison.
  int IndexOf(const CharacterSpriteSet* look) const {
    for (size_t i = 0; i < looks_.size(); ++i)
      if (&looks_[i] == look) return static_cast<int>(i);
    return -1;
  }

  std::array<CharacterSpriteSet, 8> looks_;
  GameLoader loader_;
};

TEST_F(RaceSetup, LooksWidenWithTheOpponentsTier) {
  // The pairs 10 and 11, and 20 and 21, sit on either side of the two steps where the choice grows
  // from one look to four and then to all eight.
  const std::vector<std::pair<int, std::set<int>>> cases = {
      {0, {0}},
      {10, {0}},
      {11, {0, 1, 2, 3}},
      {20, {0, 1, 2, 3}},
      {21, {0, 1, 2, 3, 4, 5, 6, 7}},
      {45, {0, 1, 2, 3, 4, 5, 6, 7}},
  };
  Random::Seed(3);
  for (const auto& [raw, expected] : cases) {
    std::set<int> seen;
    // With eight looks, 400 draws leave practically no chance that one of them is never seen.
    for (int run = 0; run < 400; ++run) seen.insert(IndexOf(loader_.RandomSpriteSet(Raw(raw, 0))));
    EXPECT_EQ(seen, expected) << "raw tier " << raw;
  }
  // An empty entry is an error only when it is drawn, hence the loop: among 400 draws from eight
  // looks, index 5 is practically certain to come up.
  loader_.spriteSets[5] = nullptr;
  EXPECT_THROW(for (int run = 0; run < 400; ++run) loader_.RandomSpriteSet(Raw(45, 0)), std::out_of_range);
}

TEST_F(RaceSetup, NamesAreDrawnFromThePoolWithoutRepeatsAndAShortPoolIsAnError) {
  loader_.randomUserNames = {"A", "B", "C", "D", "E", "바다", "하늘"};
  Random::Seed(5);
  std::set<std::string> firsts;
  for (int run = 0; run < 300; ++run) {
    auto names = loader_.GetRandomUserNames(5);
    ASSERT_EQ(names.size(), 5u);
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), 5u);
    for (auto& n : names)
      EXPECT_NE(std::find(loader_.randomUserNames.begin(), loader_.randomUserNames.end(), n),
                loader_.randomUserNames.end());
    firsts.insert(names[0]);
  }
  EXPECT_EQ(firsts.size(), loader_.randomUserNames.size());  // every name can lead
  Random::Seed(9);
  // Seven is the size of the whole pool, the largest request that can be met without a repeat;
  // eight must throw.
  auto a = loader_.GetRandomUserNames(7);
  Random::Seed(9);
  EXPECT_EQ(loader_.GetRandomUserNames(7), a);  // a seed reproduces the field
  EXPECT_THROW(loader_.GetRandomUserNames(8), std::out_of_range);
}

// The load, on the game's own scenes ------------------------------------------------------------------------------

/// The core scene and a signed-in player, then the loading scene as the game machine opens it.
class RaceLoad : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
    // Seeded before any scene loads, so the draws made during the load repeat from run to run.
    Random::Seed(21);
    PhysicsWorld::Install(*engine_);
    engine_->scenes().LoadScene("Core");
    CoreSystem::GetInstance()->ActivateManagers();  // as the start-up would
    model_ = AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
    user_ = std::make_shared<YorlaAPI::User>();
    user_->username = "Mina";
    user_->user_state = std::make_shared<YorlaAPI::UserState>();
    user_->user_tier = std::make_shared<UserTier>(Raw(45, 0));  // PRO: five smart opponents
    model_->SetUser(user_);
    auto* hub = CoreMessageBroadcaster::GetInstance();
    ASSERT_NE(hub, nullptr);
    // Stores the game time of the message. doneAt_ stays at -1 until then, which is what LoadRace
    // waits on.
    hub->OnMessageReceived.Add(this, [this](CoreMessage m, const auto&) {
      if (m == CoreMessage::GAME_LOADING_DONE) doneAt_ = Time::time();
    });
  }
  void TearDown() override {
    // One test holds a touch through a whole race; releasing it here keeps it out of the next
    // test.
    Input::SetTouch(false, {360, 640});
    Platform::Reset();
    EngineTest::TearDown();
  }
  // Counts instead of looking up by name, so two scenes open under the same name show as 2.
  int ScenesNamed(const std::string& name) const {
    int n = 0;
    for (const auto& s : engine_->scenes().scenes()) n += s->name == name;
    return n;
  }
  GameLoader* Loader() const { return engine_->scenes().FindObjectOfType<GameLoader>(true); }
  /// Opens the loading scene (unless it is open) and runs frames until GAME_LOADING_DONE, noting when each
  /// opponent slot connected.
  void LoadRace() {
    if (!engine_->scenes().GetScene("Loading")) engine_->scenes().LoadScene("Loading");
    GameLoader* loader = Loader();
    ASSERT_NE(loader, nullptr);
    // -1 marks a slot that has not been seen connected; the first frame that finds it connected
    // writes the time once.
    connectedAt_.assign(loader->loadingSlotList.size(), -1);
    // The limit is 60 * 20 = 1200 frames. The loop does not run at all if doneAt_ already holds a
    // time, so a test that loads a second race must set it back to -1 first.
    for (int frame = 0; frame < 60 * 20 && doneAt_ < 0; ++frame) {
      engine_->Step(kManualFrame);
      for (size_t i = 0; i < connectedAt_.size(); ++i)
        if (connectedAt_[i] < 0 && loader->loadingSlotList[i]->connected) connectedAt_[i] = Time::time();
      // Sampled after every step, so the wait and the slide can be checked afterwards against the
      // time of the last connection.
      canvasY_.push_back({Time::time(), loader->canvasObject->localPosition().y});
      ASSERT_LE(ScenesNamed("InGame"), 1);
    }
    ASSERT_GE(doneAt_, 0) << "GAME_LOADING_DONE never came";
  }
  // Gives null until the race scene is in, which lets a test poll it while the load goes on.
  FiniteStateMachine* RaceMachine() const {
    Node* n = engine_->scenes().FindNode("InGame/RaceMachine");
    return n ? n->GetComponent<FiniteStateMachine>() : nullptr;
  }

  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  std::shared_ptr<YorlaAPI::User> user_;
  double doneAt_ = -1;
  std::vector<double> connectedAt_;
  std::vector<std::pair<double, float>> canvasY_;
};

TEST_F(RaceLoad, EveryOpponentIsConnectedInTurnThenTheScreenWaitsAndSlidesAway) {
  LoadRace();
  GameLoader* loader = Loader();
  const auto& connectors = loader->connectors();
  ASSERT_EQ(connectors.size(), 9u);

  // The player: the signed-in record on the ball and in its slot.
  Node* player = engine_->scenes().FindWithTag("PlayerBall");
  ASSERT_NE(player, nullptr);
  EXPECT_EQ(player->GetComponent<PlayerInfo>()->user, user_);
  EXPECT_TRUE(loader->playerLoadingSlot->connected);

  // Opponents: every slot once, named from the pool, near the player's standing, the first five smart.
  std::set<std::string> names;
  int smart = 0;
  for (size_t i = 0; i < connectors.size(); ++i) {
    AIBallConnector* c = connectors[i].get();
    ASSERT_TRUE(c->isConnected()) << i;
    auto user = c->playerInfo->user;
    ASSERT_NE(user, nullptr);
    names.insert(user->username);
    EXPECT_NE(std::find(loader->randomUserNames.begin(), loader->randomUserNames.end(), user->username),
              loader->randomUserNames.end());
    // The player stands at tier 45 with rating 0, so the opponents' ratings can run from 0 to 499.
    EXPECT_EQ(user->user_tier->tier, 45);
    EXPECT_LT(user->user_tier->rating, 500);
    ASSERT_NE(c->ballController->brainInstance, nullptr) << i;
    const bool isSmart = c->ballController->brain == loader->smartControllerBrain;
    EXPECT_EQ(isSmart, i < 5) << i;
    EXPECT_TRUE(isSmart || c->ballController->brain == loader->dumbControllerBrain) << i;
    smart += isSmart;
  }
  EXPECT_EQ(names.size(), 9u);
  EXPECT_EQ(smart, 5);
  for (size_t i = 0; i < connectedAt_.size(); ++i) EXPECT_GE(connectedAt_[i], 0) << "slot " << i;

  // The waits: each connection 0.05..0.5 s after the previous; 1.5 s still, then the 0.5 s slide to 3000.
  std::vector<double> times = connectedAt_;
  // The times are stored by slot, and slots need not connect in index order, so they are sorted
  // before neighbouring gaps are measured.
  std::sort(times.begin(), times.end());
  for (size_t i = 1; i < times.size(); ++i) {
    EXPECT_GE(times[i] - times[i - 1], 0.05 - 1e-6);
    // A wait can end only on a frame, so the longest gap gets one frame of 1/60 s on top of its
    // 0.5 s.
    EXPECT_LE(times[i] - times[i - 1], 0.5 + 1.0 / 60 + 1e-6);
  }
  const double last = times.back();
  // The still 1.5 s and the 0.5 s slide add up to 2.0 s between the last connection and the
  // message.
  EXPECT_NEAR(doneAt_ - last, 2.0, 1.0 / 60 + 1e-6);
  for (auto [t, y] : canvasY_) {
    // The small margin leaves out the frame that lands on the 1.5 s mark, where the slide may
    // already begin.
    if (t < last + 1.5 - 1e-6) {
      EXPECT_FLOAT_EQ(y, 0) << t;
    }
  }
  EXPECT_FLOAT_EQ(loader->canvasObject->localPosition().y, 3000);
}

TEST_F(RaceLoad, EveryRivalWearsAColourOfItsOwnOnItsRingItsNameTagAndTheMap) {
  // WOOD: every opponent wears the same character, so only the marks tell them apart.
  user_->user_tier = std::make_shared<UserTier>(Raw(0, 0));
  model_->SetUser(user_);
  LoadRace();
  engine_->Step(kManualFrame);
  auto* bar = engine_->scenes().FindObjectOfType<RaceProgressBar>();
  ASSERT_NE(bar, nullptr);
  // Racers and markers are parallel lists: the marker at index i belongs to the racer at i, and
  // at() throws if the marker list is shorter. The lambda returns a value, so a missing racer is
  // reported without leaving the test and a default colour is returned.
  auto markerColour = [&](const Node& ball) {
    for (size_t i = 0; i < bar->racers.size(); ++i)
      if (&bar->racers[i]->node() == &ball) return bar->markers.at(i)->GetComponent<Image>()->color;
    ADD_FAILURE() << ball.name << " has no marker on the map";
    return Color{};
  };
  std::vector<Color> colours;
  for (const auto& c : Loader()->connectors()) {
    auto* mark = c->GetComponent<RivalMark>();
    ASSERT_NE(mark, nullptr) << c->node().name;
    ASSERT_TRUE(mark->ring && mark->nameTag) << c->node().name;
    EXPECT_EQ(mark->ring->color, mark->color) << c->node().name;
    EXPECT_EQ(mark->nameTag->color, mark->color) << c->node().name;
    EXPECT_EQ(mark->nameTag->text, c->playerInfo->user->username);
    EXPECT_EQ(markerColour(c->node()), mark->color) << c->node().name;
    colours.push_back(mark->color);
  }
  ASSERT_EQ(colours.size(), 9u);
  // The player's marker joins the nine rivals, so the comparison below covers ten colours in 45
  // pairs.
  colours.push_back(markerColour(*engine_->scenes().FindWithTag("PlayerBall")));
  // Straight-line distance over red, green and blue, with alpha left out. Two colours that differ
  // by 0.3 in red alone pass the 0.25 limit; a difference of 0.2 would not.
  auto apart = [](Color a, Color b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
  };
  for (size_t i = 0; i < colours.size(); ++i)
    for (size_t j = i + 1; j < colours.size(); ++j)
      EXPECT_GT(apart(colours[i], colours[j]), 0.25f) << "racers " << i << " and " << j << " look alike";
}

TEST_F(RaceLoad, TheRaceStartsOnlyWhenTheLoadIsDoneAndItsResultsCarryEveryRacersRecord) {
  engine_->scenes().LoadScene("Loading");
  for (int frame = 0; frame < 60 && !RaceMachine(); ++frame) engine_->Step(kManualFrame);
  ASSERT_NE(RaceMachine(), nullptr);
  // Thirty more frames with the race scene already in give its machine ample chance to start
  // early, which it must not do.
  for (int frame = 0; frame < 30; ++frame) engine_->Step(kManualFrame);
  EXPECT_FALSE(RaceMachine()->isInitialized()) << "the countdown ran under the loading screen";
  // The loading scene is still open, so this carries on with the same load instead of opening
  // another.
  LoadRace();
  engine_->Step(kManualFrame);
  EXPECT_TRUE(RaceMachine()->isInitialized());

  auto* result = AssetDatabase::Instance().Load<GameResultData>("race/game_result");
  // The result asset is loaded from the shared database, so old entries are cleared; otherwise the
  // loop below could end before the race is run.
  result->result.clear();
  Input::SetTouch(true, {360, 640});
  // Runs until results appear, for at most 60 * 200 = 12000 frames, with the touch held
  // throughout.
  for (int frame = 0; frame < 60 * 200 && result->result.empty(); ++frame) engine_->Step(kManualFrame);
  ASSERT_EQ(result->result.size(), 10u);
  std::set<std::string> expected;
  for (const auto& c : Loader()->connectors()) expected.insert(c->playerInfo->user->username);
  std::set<std::string> got;
  for (size_t i = 0; i < result->result.size(); ++i) {
    ASSERT_NE(result->result[i], nullptr) << i;
    // playerRank counts from 0 and is the index of the player's own entry, which must be the very
    // same record object. The other entries are gathered by name, since their order depends on the
    // race.
    if (static_cast<int>(i) == result->playerRank) {
      EXPECT_EQ(result->result[i], user_);
    } else {
      got.insert(result->result[i]->username);
    }
  }
  EXPECT_EQ(got, expected);
}

TEST_F(RaceLoad, ABareRaceSceneStartsAtOnceAndIsUnloadedBeforeTheNextLoads) {
  engine_->scenes().LoadScene("InGame");
  engine_->Step(kManualFrame);
  EXPECT_TRUE(RaceMachine()->isInitialized()) << "a bare race scene, with no loading screen, starts at once";
  // The reference turns false once its component is destroyed, so it shows later that the first
  // race scene really went away.
  Ref<PlayerInfo> oldPlayer = engine_->scenes().FindWithTag("PlayerBall")->GetComponent<PlayerInfo>();
  ASSERT_TRUE(oldPlayer);
  LoadRace();  // fails on any frame with two race scenes
  EXPECT_FALSE(oldPlayer);
  EXPECT_EQ(ScenesNamed("InGame"), 1);
  EXPECT_EQ(engine_->scenes().FindWithTag("PlayerBall")->GetComponent<PlayerInfo>()->user, user_);
}

TEST_F(RaceLoad, NobodySignedInRacesAsALocalPlayer) {
  // Drops the user that SetUp signed in, so the load has to supply a player record of its own.
  model_->InitializeAPIData();
  LoadRace();
  auto user = engine_->scenes().FindWithTag("PlayerBall")->GetComponent<PlayerInfo>()->user;
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->username, "Player");
  EXPECT_TRUE(log_.Contains("Nobody is signed in: racing as a local player"));
  EXPECT_EQ(Loader()->connectors().size(), 9u);
}

TEST_F(RaceLoad, TheGameMachineRunsEachRaceBehindTheLoadingScreenAndReturnsHome) {
  // The return to the lobby shows an interstitial, which stops game time until the viewer closes it. Each race is
  // started as the home screen's START does, once the home scene is in.
  auto* ads =
      AssetDatabase::Instance().Load<engine::ads::DesktopAdSettings>(engine::ads::DesktopAdSettings::kAssetPath);
  ads->closeWhenDone = true;
  ads->interstitialCloseAfter = 0;
  FiniteStateMachine* game = engine_->scenes().FindNode("Core/GameMachine")->GetComponent<FiniteStateMachine>();
  game->Initialize();
  EXPECT_EQ(game->currentState()->stateName, "Lobby");
  // The counter is static and may already have moved in earlier tests, so only its growth is
  // checked.
  const int dressedBefore = CharacterRenderer::drawOrder;
  for (int race = 0; race < 2; ++race) {
    // Without this the second LoadRace would see the first race's finish time and return without
    // stepping a frame.
    doneAt_ = -1;
    for (int frame = 0; frame < 6; ++frame) engine_->Step(kManualFrame);
    EXPECT_EQ(ScenesNamed("Lobby"), 1) << "race " << race;
    engine_->scenes()
        .FindNode("Core/GameMachine/Lobby")
        ->GetComponent<CoreMessageSender>()
        ->SendCoreMessage(CoreMessage::START_GAME_LOADING);
    // LoadRace opens the loading scene itself when it is missing, so the wait makes sure it was
    // the game machine that opened it.
    for (int frame = 0; frame < 30 && !engine_->scenes().GetScene("Loading"); ++frame) engine_->Step(kManualFrame);
    EXPECT_EQ(game->currentState()->stateName, "InGame");
    LoadRace();
    EXPECT_EQ(ScenesNamed("Loading"), 1);
    for (const auto& c : Loader()->connectors()) EXPECT_TRUE(c->isConnected());
    // However many opponents were dressed before, the player's own look is drawn above every one of them.
    int lowestOfPlayer = 1 << 30, highestOfOpponents = -(1 << 30);
    // The player's lowest order is set against the opponents' highest, so no part of a rival can
    // be drawn over a part of the player.
    for (SpriteRenderer* r : engine_->scenes().FindWithTag("PlayerBall")->GetComponentsInChildren<SpriteRenderer>(true))
      lowestOfPlayer = std::min(lowestOfPlayer, r->sortingOrder);
    for (const auto& c : Loader()->connectors())
      for (SpriteRenderer* r : c->node().GetComponentsInChildren<SpriteRenderer>(true))
        highestOfOpponents = std::max(highestOfOpponents, r->sortingOrder);
    EXPECT_GT(lowestOfPlayer, highestOfOpponents) << "race " << race;
    // Next on the game-over popup.
    engine_->scenes()
        .FindNode("InGame/InGameManager")
        ->GetComponent<CoreMessageSender>()
        ->SendCoreMessage(CoreMessage::RETURN_TO_LOBBY);
    // The state changes within the message call, while the scenes are gone only after the step
    // that follows.
    EXPECT_EQ(game->currentState()->stateName, "Lobby");
    engine_->Step(kManualFrame);
    EXPECT_EQ(ScenesNamed("Loading"), 0);
    EXPECT_EQ(ScenesNamed("InGame"), 0);
  }
  // Every opponent of both races took its own band of sorting orders.
  EXPECT_EQ(CharacterRenderer::drawOrder - dressedBefore, 18);
}

}  // namespace
