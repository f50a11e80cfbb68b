/*
 * Checks the screens after a race: the game-over popup with its ad offer, the results list and the
 * replay button. The first fixture builds the core managers over a server that echoes each tier
 * update, records the core messages and assembles the screens from bare nodes. The later one
 * drives the shipped scenes instead and taps captions as a player would. In both, the place and
 * the player's standing must be set before a screen comes up, since it works out its texts and
 * targets from them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdSdks.h"
#include "engine/ads/AdStage.h"
#include "engine/input/Input.h"
#include "engine/object/Scene.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/ads/AdUnitAdManager.h"
#include "game/ads/RewardedAdBehaviour.h"
#include "game/core/ContinueArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/SpriteSet.h"
#include "game/popups/EventPopupQueue.h"
#include "game/popups/Popup.h"
#include "game/race/CharacterRenderer.h"
#include "game/race/GameResultData.h"
#include "game/race/PlayerInfo.h"
#include "game/race/RaceFolder.h"
#include "game/race/RaceTape.h"
#include "game/race/trainer/BalanceTrainer.h"
#include "game/results/GameOverPopup.h"
#include "game/results/ResultEntry.h"
#include "game/results/ResultViewer.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/support/ShippedScenes.h"
#include "game/tiers/TierManager.h"
#include "support/EngineFixture.h"
#include "testkit/TempDir.h"

using namespace engine;

namespace {

/// A server that answers every tier update with the target it was sent and records the forms.
class EchoServer : public ScriptedNetworkManager {
 public:
  // Writes each update down as tier/rating, place and ad flag, so "11/0 6 0" is raw tier 11 with
  // rating 0, seventh place, no ad.
  void UpdateTier(std::shared_ptr<YorlaAPI::UserTier> target, int ranking, bool watchedAd,
                  YorlaAPI::Callback<YorlaAPI::UserTier> callback) override {
    updates.push_back(std::to_string(target->tier) + "/" + std::to_string(target->rating) + " " +
                      std::to_string(ranking) + " " + std::to_string(watchedAd));
    // The answer comes inside the call, so the model is already updated when Continue returns and
    // the tests need no extra frame.
    callback(true, target);
  }
  std::vector<std::string> updates;
};

std::shared_ptr<YorlaAPI::User> Racer(const std::string& name, int tier, int rating) {
  auto u = std::make_shared<YorlaAPI::User>();
  u->username = name;
  u->user_state = std::make_shared<YorlaAPI::UserState>();
  u->user_tier = std::make_shared<YorlaAPI::UserTier>();
  u->user_tier->tier = tier;
  u->user_tier->rating = rating;
  return u;
}

/// The core managers (hub, queue, tier manager over an echoing server) and a result scene to build screens in.
class ResultsTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Input::Reset();
    model_ = AssetDatabase::Instance().Create<YorlaAPI::YorlaAPIModel>("server/api_model");
    result_ = AssetDatabase::Instance().Create<GameResultData>("race/game_result");
    ads_ = AssetDatabase::Instance().Create<SpriteSet>("results/ad_sprites");
    // The tags are the ad texts that have a picture; a text such as +20 has none and stays a text.
    for (const char* tag : {"+1", "+2", "+11", "x2"}) ads_->taggedSpriteList.push_back({tag, Sprite::White()});
    Scene* core = engine_->scenes().CreateScene("Core");
    Node* c = core->CreateRoot("CoreSystem");
    auto* locator = c->AddComponent<CoreSystem>();
    c->AddComponent<CoreMessageBroadcaster>();
    locator->eventPopupQueue = c->AddComponent<EventPopupQueue>();
    server_ = c->AddComponent<EchoServer>();
    tiers_ = c->AddComponent<TierManager>();
    tiers_->aPIModel = model_;
    tiers_->networkManager = server_;
    locator->tierManager = tiers_;
    // One frame lets the core components start before the listener below asks for the
    // broadcaster's instance.
    engine_->RunFrames(1);
    CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(this, [this](CoreMessage m, const auto& arg) {
      messages_.push_back(m);
      // A message without a ContinueArg fails the cast, so this list grows by one entry for each
      // continue that is sent.
      if (auto cont = std::dynamic_pointer_cast<ContinueArg>(arg)) continued_.push_back(cont->hasWonReward);
    });
    screen_ = engine_->scenes().CreateScene("InGame");
  }
  void TearDown() override {
    Input::Reset();
    EngineTest::TearDown();
  }
  void Stand(int tier, int rating) {
    auto u = Racer("Ann", tier, rating);
    model_->SetUser(u);
  }
  // Press and release get a frame each, so that the screen sees the touch go down and up again.
  void Tap() {
    Input::SetTouch(true, {360, 640});
    engine_->RunFrames(1);
    Input::SetTouch(false, {360, 640});
    engine_->RunFrames(1);
  }
  Popup* MakePopup(Node* parent, const char* name) {
    Node* n = parent->CreateChild(name);
    n->AddComponent<RectTransform>();
    return n->AddComponent<Popup>();
  }
  /// The game-over popup of a race finished at `place` (0-based).
  GameOverPopup* GameOver(int place) {
    result_->playerRank = place;
    Node* root = screen_->CreateRoot("GameOver");
    // Inactive until every reference is set, as the popup computes its target and texts when it
    // starts; the single frame after activation is enough for that.
    root->SetActive(false);
    auto* g = root->AddComponent<GameOverPopup>();
    g->aPIModel = model_;
    g->resultData = result_;
    g->gameoverPopup = MakePopup(root, "Popup");
    g->adSpriteSet = ads_;
    auto text = [&](const char* name) { return root->CreateChild(name)->AddComponent<Text>(); };
    g->nicknameText = text("Nickname");
    g->rankingText = text("Ranking");
    g->ratingText = text("Rating");
    g->adText = text("AdText");
    g->adImage = root->CreateChild("AdImage")->AddComponent<Image>();
    g->coverColor = root->CreateChild("Cover")->AddComponent<Image>();
    g->watchADButton = root->CreateChild("WatchAD")->AddComponent<Button>();
    Node* cont = root->CreateChild("Continue");
    g->continueButton = cont->AddComponent<Button>();
    g->continueText = cont->CreateChild("Label")->AddComponent<Text>();
    root->SetActive(true);
    engine_->RunFrames(1);
    return g;
  }

  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  GameResultData* result_ = nullptr;
  SpriteSet* ads_ = nullptr;
  EchoServer* server_ = nullptr;
  TierManager* tiers_ = nullptr;
  Scene* screen_ = nullptr;
  std::vector<CoreMessage> messages_;
  std::vector<bool> continued_;
};

// One standing and finishing place, with what the popup must make of it. ProFirst, for example,
// goes from rating 100 to 180, and to 260 with the ad, which doubles the gain of 80.
struct AdCase {
  const char* name;
  int tier, rating, place;
  int noAdRaw, noAdRating;  // the target without the ad
  int adRaw, adRating;      // and with it
  const char* adText;
  const char* picture;  // the ad picture's tag, or "" for none
  CoreMessage request;
};

class GameOverArithmetic : public ResultsTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(GameOverArithmetic, TargetsAdTextPictureAndRequest) {
  const AdCase& c = GetParam();
  Stand(c.tier, c.rating);
  GameOverPopup* g = GameOver(c.place);
  // The first target is the one without the ad, because a player who goes on at once gets that
  // one.
  EXPECT_EQ(g->targetTier.Value()->rawTier, c.noAdRaw);
  EXPECT_EQ(g->targetTier.Value()->rawRating, c.noAdRating);
  EXPECT_EQ(g->adText->text, c.adText);
  const std::string tag = c.picture;
  EXPECT_EQ(g->adImage->sprite, tag.empty() ? nullptr : ads_->GetSprite(tag));
  // Without a picture the image is hidden by an alpha of 0.
  EXPECT_EQ(g->adImage->color.a, tag.empty() ? 0.f : 1.f);
  EXPECT_EQ(g->adText->node().activeSelf(), tag != c.adText) << "a picture of the number stands alone";
  EXPECT_TRUE(g->watchADButton->node().activeSelf());
  EXPECT_EQ(g->tierAdMessage, c.request);
  // Hands over the reward directly, without playing an ad, so that only the arithmetic of the
  // second target is tested.
  g->HandleReward(true);
  EXPECT_EQ(g->targetTier.Value()->rawTier, c.adRaw);
  EXPECT_EQ(g->targetTier.Value()->rawRating, c.adRating);
}

// Raw tiers run on across the ladder: 0 is WOOD 0, 9 STONE 0, 18 BRONZE 0 and 45 PRO 0. In the
// first case the level is 2 without the ad and 3 with it, which asks for PLUS2; in the second it
// is 8 against 0, which asks for MAINTAIN. The first places ask for X2.
INSTANTIATE_TEST_SUITE_P(
    Places, GameOverArithmetic,
    ::testing::Values(
        // STONE 3 seventh: one step down, the ad keeps the standing.
        AdCase{"Stone3Seventh", 12, 0, 6, 11, 0, 12, 0, "+1", "+1", CoreMessage::WATCH_AD_TIER_PLUS2},
        // STONE 0 seventh: down to WOOD 8 without the ad.
        AdCase{"Stone0Seventh", 9, 0, 6, 8, 0, 9, 0, "+1", "+1", CoreMessage::WATCH_AD_TIER_MAINTAIN},
        AdCase{"WoodSixth", 0, 0, 5, 0, 0, 11, 0, "+11", "+11", CoreMessage::WATCH_AD_TIER_PLUS2},
        // The rule compares the levels of the two results even across tiers: WOOD 7 against BRONZE 0 reads as kept.
        AdCase{"Wood7Sixth", 7, 0, 5, 7, 0, 18, 0, "+11", "+11", CoreMessage::WATCH_AD_TIER_MAINTAIN},
        AdCase{"Gold5First", 41, 0, 0, 43, 0, 45, 0, "+2", "x2", CoreMessage::WATCH_AD_SCORE_X2},
        AdCase{"ProFirst", 45, 100, 0, 45, 180, 45, 260, "+80", "x2", CoreMessage::WATCH_AD_SCORE_X2},
        AdCase{"ProEighth", 45, 100, 7, 45, 80, 45, 100, "+20", "", CoreMessage::WATCH_AD_TIER_MAINTAIN}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResultsTest, AnAdThatWouldChangeNothingIsNotOffered) {
  struct Case {
    const char* what;
    int tier, rating, place;
  } cases[] = {
      {"GOLD 1 first reaches PRO 0 with or without the ad", 44, 0, 0},
      {"a loss at rating 0 stays at 0 either way", 45, 0, 9},
  };
  // The offer depends on the two targets differing: from raw 44 both end on 45 with rating 0, and
  // a loss at rating 0 has nothing to give back.
  for (const Case& c : cases) {
    Stand(c.tier, c.rating);
    GameOverPopup* g = GameOver(c.place);
    EXPECT_FALSE(g->watchADButton->node().activeSelf()) << c.what;
    EXPECT_FALSE(g->adText->node().activeSelf()) << c.what;
    EXPECT_FALSE(g->adImage->node().activeSelf()) << c.what;
    // The popup is destroyed and a frame run, so that the next case does not share the scene with
    // it.
    engine_->scenes().Destroy(&g->node());
    engine_->RunFrames(1);
  }
}

TEST_F(ResultsTest, WithoutATierManagerTheFallbackIsShown) {
  // Cleared before the popup is built, because the popup settles its standing and target when it
  // starts.
  CoreSystem::GetInstance()->tierManager = nullptr;
  GameOverPopup* g = GameOver(0);
  EXPECT_EQ(g->CurrentStanding(), TierData(33, 0));
  EXPECT_EQ(g->targetTier.Value()->rawTier, 35);  // SILVER 6 first: two steps up
  EXPECT_EQ(g->nicknameText->text, "test");
  g->Continue();
  // With no tier manager no update goes out, yet the player must still get on, so the continue
  // message is sent all the same.
  EXPECT_TRUE(server_->updates.empty());
  EXPECT_EQ(continued_, (std::vector<bool>{false}));
}

TEST_F(ResultsTest, ContinueSendsTheRawTargetThePlaceAndTheAdFlagOnce) {
  Stand(12, 0);
  GameOverPopup* g = GameOver(6);
  EXPECT_EQ(g->nicknameText->text, "Ann");
  // Shown places count from 1 while the stored and sent place counts from 0: 6 reads as 7.
  EXPECT_EQ(g->rankingText->text, "7");
  EXPECT_FALSE(g->continueButton->node().activeSelf());
  // The button is held back at first; 185 frames are just over three seconds at 60 frames a
  // second.
  engine_->RunFrames(185);
  EXPECT_TRUE(g->continueButton->node().activeSelf());
  g->Continue();
  // The second press must add neither an update nor a message, or one race would count twice.
  g->Continue();
  EXPECT_EQ(server_->updates, (std::vector<std::string>{"11/0 6 0"}));
  EXPECT_EQ(continued_, (std::vector<bool>{false}));
  // The echoed target has become the player's standing, one step down from 12.
  EXPECT_EQ(model_->userTier->Value()->tier, 11);
}

TEST_F(ResultsTest, OneWatchedAdRewardsOnceAndASkippedOneLeavesTheButton) {
  // The core's ad-unit back end with its rewarded ad for the game-over popup, answering through the stand-in SDK.
  Node* ads = CoreSystem::GetInstance()->node().scene()->CreateRoot("Ads");
  // The node is switched on last, so that both ad components have their message lists when they
  // start.
  ads->SetActive(false);
  ads->AddComponent<AdUnitAdManager>()->messageCanHandle = {CoreMessage::RETURN_TO_LOBBY};
  // The three requests from the table of cases above go to the rewarded ad, so whichever one the
  // popup picks is answered.
  ads->AddComponent<RewardedAdBehaviour>()->messageCanHandle = {
      CoreMessage::WATCH_AD_SCORE_X2, CoreMessage::WATCH_AD_TIER_PLUS2, CoreMessage::WATCH_AD_TIER_MAINTAIN};
  ads->AddComponent<CoreMessageSender>();
  ads->SetActive(true);
  auto& stage = ads::AdStage::Instance();
  auto play = [&](bool toTheEnd) {
    ASSERT_TRUE(stage.fullScreenOpen());
    // Runs until the ad may be closed or skipped; the bound of 600 frames, ten seconds, keeps a
    // stuck ad from hanging the test.
    for (int frame = 0; frame < 600 && !(toTheEnd ? stage.canClose() : stage.canSkip()); ++frame) engine_->RunFrames(1);
    toTheEnd ? stage.Close() : stage.Skip();
  };
  Stand(12, 0);
  GameOverPopup* g = GameOver(6);
  engine_->RunFrames(60);  // the video loads

  g->WatchAD();
  EXPECT_EQ(messages_.back(), CoreMessage::WATCH_AD_TIER_PLUS2);
  play(false);
  EXPECT_FALSE(g->hasWonReward);
  EXPECT_TRUE(g->watchADButton->interactable);

  // The next video needs time to load, as the first one did.
  engine_->RunFrames(60);
  g->WatchAD();
  ASSERT_TRUE(stage.fullScreenOpen()) << "the button went dead after a skipped video";
  play(true);
  EXPECT_TRUE(g->hasWonReward);
  EXPECT_FALSE(g->watchADButton->interactable);
  EXPECT_EQ(g->continueText->text, "Continue");
  // Two videos were opened but only one was watched to its end, so exactly one completion message
  // is expected.
  EXPECT_EQ(std::count(messages_.begin(), messages_.end(), CoreMessage::WATCHING_TIER_AD_DONE), 1);
  // The number logged after Rating is the level inside the tier: raw 12 is STONE 3, while its raw
  // rating is 0.
  EXPECT_TRUE(log_.Contains("Tier :: STONE, Rating :: 3"));
  g->WatchAD();
  EXPECT_FALSE(stage.fullScreenOpen()) << "one reward only";
  g->Continue();
  // The ad has lifted the target from 11 back to 12, and the last digit is now 1 for the watched
  // ad.
  EXPECT_EQ(server_->updates, (std::vector<std::string>{"12/0 6 1"}));
  EXPECT_EQ(continued_, (std::vector<bool>{true}));
}

TEST_F(ResultsTest, ARiseFlashesWhiteAndAFallBlack) {
  Stand(12, 0);
  GameOverPopup* g = GameOver(6);  // a fall
  // Red alone is enough to tell black from white; half a second later the cover is more than half
  // opaque.
  EXPECT_EQ(g->coverColor->color.r, 0.f);
  engine_->RunFrames(30);
  EXPECT_GT(g->coverColor->color.a, 0.5f);
  g->HandleReward(true);  // back up to the standing: a rise
  EXPECT_EQ(g->coverColor->color.r, 1.f);
  // The second flash starts over from transparent instead of going on from the opacity the first
  // one had reached.
  EXPECT_EQ(g->coverColor->color.a, 0.f);
}

/// The results list with ten rows over a race of four.
class ResultViewerTest : public ResultsTest {
 protected:
  ResultViewer* Viewer(int playerRank, std::vector<std::shared_ptr<YorlaAPI::User>> records = {}) {
    // The default race mixes ladder tiers, a ranked tier and a racer without a record, so that one
    // list covers several kinds of row.
    if (records.empty())
      records = {Racer("Ann", 12, 0), Racer("Bo", 0, 0), Racer("Cy", 45, 100), nullptr, Racer("Dee", 12, 0)};
    // The list is in finishing order: an index in it is a place, counted from 0.
    result_->result = records;
    result_->playerRank = playerRank;
    Node* root = screen_->CreateRoot("Results");
    root->SetActive(false);
    auto* v = root->AddComponent<ResultViewer>();
    v->resultData = result_;
    v->aPIModel = model_;
    v->resultPopup = MakePopup(root, "Popup");
    v->playerRank = root->CreateChild("Place")->AddComponent<Text>();
    v->incrementCaption = root->CreateChild("Change")->AddComponent<Text>();
    // Ten rows are made whatever the number of racers, so that the viewer has some left over to
    // hide.
    for (int i = 0; i < 10; ++i) {
      Node* row = root->CreateChild("Row" + std::to_string(i));
      // The rows get a size but no position, which leaves stacking them to the viewer; the third
      // one ends up at -230.
      row->AddComponent<RectTransform>()->SetSizeDelta({600, 100});
      auto* e = row->AddComponent<ResultEntry>();
      e->username = row->CreateChild("Name")->AddComponent<Text>();
      e->rankText = row->CreateChild("Rank")->AddComponent<Text>();
      e->incrementText = row->CreateChild("Inc")->AddComponent<Text>();
      e->arrow = row->CreateChild("Arrow")->AddComponent<Image>();
      e->look = row->CreateChild("Look")->AddComponent<Image>();
      v->resultEntries.emplace_back(e);
    }
    root->SetActive(true);
    engine_->RunFrames(1);
    return v;
  }
  int Count(CoreMessage m) const { return static_cast<int>(std::count(messages_.begin(), messages_.end(), m)); }
};

TEST_F(ResultViewerTest, RowsShowEachRacerAndTheLeftOverRowsHide) {
  ResultViewer* v = Viewer(1);
  auto row = [&](int i) { return v->resultEntries[i].get(); };
  EXPECT_EQ(row(0)->username->text, "Ann");
  EXPECT_EQ(row(0)->incrementText->text, "+2");  // STONE first: two steps
  // Second place on WOOD is worth 9 steps of the ladder, while the +50 of the PRO racer in third
  // place is rating points.
  EXPECT_EQ(row(1)->incrementText->text, "+9");
  EXPECT_EQ(row(1)->username->color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(row(2)->incrementText->text, "+50");
  EXPECT_EQ(row(3)->username->text, "?");  // a racer without a record reads as WOOD
  EXPECT_EQ(row(3)->incrementText->text, "+9");
  EXPECT_EQ(row(4)->incrementText->text, "0");  // STONE fifth: no change, no arrow
  EXPECT_EQ(row(4)->arrow->color.a, 0.f);
  EXPECT_EQ(row(2)->node().localPosition().y, -230.f);
  EXPECT_TRUE(row(4)->node().activeSelf());
  EXPECT_FALSE(row(5)->node().activeSelf());
  EXPECT_EQ(v->playerRank->text, "2");
  // The player came second, so the message for a win must not go out.
  EXPECT_EQ(Count(CoreMessage::FIRST_PLACE), 0);
}

TEST_F(ResultViewerTest, AnEmptyRecordOnThePlayersRowShowsTheSignedInPlayer) {
  // The record at index 3 is null. On another racer's row that reads as "?", but on the player's
  // own row the model's user fills the gap.
  model_->SetUser(Racer("Me", 45, 100));
  ResultViewer* v = Viewer(3);
  EXPECT_EQ(v->resultEntries[3]->username->text, "Me");
  EXPECT_EQ(v->resultEntries[3]->incrementText->text, "+40");  // PRO fourth
}

TEST_F(ResultViewerTest, TheChangeColumnSaysStepsOnTheLadderAndPointsOnTheRankedTiers) {
  model_->SetUser(Racer("Me", 45, 100));
  struct Case {
    int playerRank;
    const char* caption;
  } cases[] = {{1, "Steps"}, {2, "Points"}, {3, "Points"}};  // Bo on WOOD, Cy on PRO, the signed-in player on PRO
  // Ann on STONE leads the list in each case, so the caption must follow the player's row and not
  // the top one.
  for (const Case& c : cases) EXPECT_EQ(Viewer(c.playerRank)->incrementCaption->text, c.caption) << c.playerRank;
}

TEST_F(ResultViewerTest, EachRowShowsTheLookOfTheBallThatRacedForItsRecord) {
  auto bo = Racer("Bo", 0, 0);
  Node* ball = screen_->CreateRoot("AIBall1");
  // The ball and the second record share one User object, which lets the viewer match the ball to
  // its row.
  ball->AddComponent<PlayerInfo>()->user = bo;
  auto* renderer = ball->CreateChild("Look")->AddComponent<CharacterRenderer>();
  renderer->spriteRenderers[0] = ball->CreateChild("Body")->AddComponent<SpriteRenderer>();
  renderer->spriteRenderers[0]->sprite = Sprite::White();
  ResultViewer* v = Viewer(0, {Racer("Ann", 12, 0), bo});
  EXPECT_EQ(v->resultEntries[1]->look->sprite, Sprite::White());
  EXPECT_EQ(v->resultEntries[0]->look->color.a, 0.f) << "no ball raced for Ann: no look drawn";
}

TEST_F(ResultViewerTest, TapsCountFromTwoSecondsAndOnlyOneGameOverIsSent) {
  ResultViewer* v = Viewer(0);
  EXPECT_EQ(Count(CoreMessage::FIRST_PLACE), 1);
  // About 1.7 seconds in, the first tap comes too early and must be ignored; the second falls
  // after the two-second mark.
  engine_->RunFrames(100);
  Tap();
  engine_->RunFrames(30);
  EXPECT_FALSE(v->clicked);
  EXPECT_EQ(Count(CoreMessage::GAME_OVER), 0);
  Tap();
  EXPECT_TRUE(v->clicked);
  // An accepted tap starts closing the popup at once, while the message still waits.
  EXPECT_FALSE(v->resultPopup->showingState.Value());
  // The message is due between the 16th and the 20th frame after the tap, roughly 0.3 seconds
  // later.
  engine_->RunFrames(15);
  EXPECT_EQ(Count(CoreMessage::GAME_OVER), 0);
  engine_->RunFrames(5);
  EXPECT_EQ(Count(CoreMessage::GAME_OVER), 1);
  Tap();
  engine_->RunFrames(30);
  EXPECT_EQ(Count(CoreMessage::GAME_OVER), 1);
}

/// The shipped core and race scenes, the race over: its game-over popup comes up as the results list sends GAME_OVER.
class GameOverScreen : public ShippedScenes {
 protected:
  void SetUp() override {
    ShippedScenes::SetUp();
    LoadCore();
  }
  /// The race scene of a player of `tier` who finished `place` (0-based), at its game-over popup.
  void FinishAt(Tier tier, int place) {
    // The standing is set before the race scene loads, and the place before GAME_OVER goes out,
    // since that message brings the popup up.
    StandAtTier(tier);
    engine_->scenes().LoadScene("InGame");
    Frames(60);
    AssetDatabase::Instance().Load<GameResultData>("race/game_result")->playerRank = place;
    Send(CoreMessage::GAME_OVER);
    Frames(1);
  }
  // The path is relative to the popup, and an empty one gives the popup's own node.
  Node* Find(const std::string& path) { return engine_->scenes().FindNode("InGame/AfterRace/GameOver/" + path); }
};

TEST_F(GameOverScreen, EveryTierGetsItsStandingAndNextLEGENDIncluded) {
  for (Tier tier : {Tier::WOOD, Tier::PRO, Tier::ULTIMATE_CHAMPION, Tier::LEGEND}) {
    SCOPED_TRACE(std::string(ToString(tier)));
    FinishAt(tier, 0);
    // Long enough for the held-back Next button, which takes about three seconds to appear.
    Seconds(4);
    EXPECT_EQ(Errors(), std::vector<std::string>{});
    Node* next = Find("Panel/Continue");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeInHierarchy()) << "Next never appears";
    // The race scene has the same name for each tier, so the old one must be gone before the next
    // is loaded, or Find could return its nodes.
    engine_->scenes().UnloadSceneAsync("InGame");
    engine_->RunFrames(2);
  }
}

TEST_F(GameOverScreen, ASkippedVideoLeavesWatchAnAdWorkingAndAWatchedOneRewards) {
  FinishAt(Tier::STONE, 6);
  // Time for the rewarded video to load; the wait after the skipped one has the same reason.
  Frames(60);
  auto* popup = Find("")->GetComponent<GameOverPopup>();
  TapText("Watch an ad");
  Watch(false);
  EXPECT_FALSE(popup->hasWonReward);
  Frames(60);
  TapText("Watch an ad");
  Watch(true);
  EXPECT_TRUE(popup->hasWonReward);
}

/// The game-over popup on a device of one language: its "Save replay" in that language.
class SaveReplay : public GameOverScreen, public ::testing::WithParamInterface<std::pair<SystemLanguage, std::string>> {
 protected:
  // Goes past the parent's SetUp, which would load the core at once, because the language must be
  // overridden before the core is loaded.
  void SetUp() override {
    ShippedScenes::SetUp();
    Platform::Device().SetLanguageOverride(GetParam().first);
    LoadCore();
    // Recordings go to a temporary folder, so Saved sees only the files of this test.
    RaceFolder::SetDirectory(dir_.path());
  }
  void TearDown() override { RaceFolder::SetDirectory({}); }
  // The file name's prefix tells the races the player chose to save from the others in the same
  // folder.
  std::vector<std::string> Saved() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir_.path()))
      if (e.path().filename().string().rfind("saved-", 0) == 0) names.push_back(e.path().string());
    return names;
  }
  test_support::TempDir dir_{"yorla-races"};
};

TEST_P(SaveReplay, KeepsTheRaceJustRunAmongTheSavedOnesOnce) {
  const std::string& caption = GetParam().second;
  // No race recorded (a race scene opened on its own): nothing to save, no button.
  FinishAt(Tier::WOOD, 4);
  Seconds(2);
  EXPECT_FALSE(Find("Panel/SaveReplay")->activeInHierarchy());
  engine_->scenes().UnloadSceneAsync("InGame");
  engine_->RunFrames(2);

  // The tape is filled by hand before the scene loads, with five inputs and a finish at place 4,
  // so that this time the popup finds a finished race.
  RaceTape& tape = RaceTape::Here();
  tape.Begin(9, 0, false, true);
  for (bool finger : {false, true, true, false, true}) tape.Input(finger);
  tape.Finish(4, {"a", "b", "c", "d", "Player"});
  ASSERT_TRUE(Saved().empty()) << "only the kept races so far";
  FinishAt(Tier::WOOD, 4);
  Seconds(2);
  EXPECT_EQ(Find("Panel/SaveReplay/Label")->GetComponent<Text>()->text, caption);
  TapText(caption);
  ASSERT_EQ(Saved().size(), 1u);
  EXPECT_FALSE(Find("Panel/SaveReplay")->GetComponent<Button>()->interactable) << "saved once";
  std::ifstream in(Saved()[0]);
  std::string text;
  // The recording is read as a single line of text, and parsing it must give back the very race
  // the tape holds.
  std::getline(in, text);
  EXPECT_EQ(RaceRecording::Parse(text), tape.last());
}

// The expected captions are written out rather than looked up, so a missing translation shows as a
// difference.
INSTANTIATE_TEST_SUITE_P(Languages, SaveReplay,
                         ::testing::Values(std::pair{SystemLanguage::English, std::string("Save replay")},
                                           std::pair{SystemLanguage::Korean, std::string("리플레이 저장")}));

}  // namespace
