#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/object/Asset.h"
#include "engine/object/Node.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/Platform.h"
#include "engine/platform/PreferenceStore.h"
#include "engine/time/WallClock.h"
#include "engine/ui/Image.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/KoreaTime.h"
#include "game/core/SelectCharacterArg.h"
#include "game/core/State.h"
#include "game/hearts/HeartPopupAdHandler.h"
#include "game/home/HomeCharacterPortrait.h"
#include "game/home/HomeMenues.h"
#include "game/popups/Popup.h"
#include "game/review/RequestReviewPopup.h"
#include "game/rules/TimeText.h"
#include "game/server/YorlaAPIModel.h"
#include "game/shop/ItemEntry.h"
#include "game/shop/ShopMain.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/support/ShippedScenes.h"

using namespace std::chrono;

namespace {

constexpr double kDay = 24 * 3600;

/// The shipped core scene with the home screen loaded on top of it, as the game machine's lobby does after a race.
class LobbyScene : public ShippedScenes {
 protected:
  void SetUp() override {
    ShippedScenes::SetUp();
    engine::Platform::SetPrefs(&prefs_);
    engine::WallClock::Set(sys_days{2026y / 5 / 4} + hours{9});
    SeedPrefs();
    LoadCore();
    SignIn();
  }
  void TearDown() override {
    engine::WallClock::Reset();
    ShippedScenes::TearDown();
  }

  /// Ends this launch and starts the next on the same device: the engine, the scenes and the assets are made anew,
  /// the preference store is kept.
  void Relaunch() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>();
    engine::Platform::Reset();
    engine::Platform::SetPrefs(&prefs_);
    engine::PhysicsWorld::Install(*engine_);
    LoadCore();
    SignIn();
  }
  void SignIn() {
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "Player";
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_state->heart = 5;
    user->user_state->done_tutorial = true;
    user->user_tier = std::make_shared<YorlaAPI::UserTier>();
    Model()->SetUser(user);
    characters_ = engine::AssetDatabase::Instance().Load<CharacterSystemData>("characters/character_system");
    ASSERT_NE(characters_, nullptr);
    Frames(2);
  }

  /// What the device stored before this launch.
  virtual void SeedPrefs() {}
  /// Loads the home screen (its start sends HOME_LOADED) and gives its announcements time to come up.
  void OpenHome() {
    engine_->scenes().LoadScene("Lobby");
    Frames(60);
    ASSERT_NE(engine_->scenes().GetScene("Lobby"), nullptr);
  }
  void CloseHome() {
    engine_->scenes().UnloadSceneAsync("Lobby");
    Frames(2);
    ASSERT_EQ(engine_->scenes().GetScene("Lobby"), nullptr);
  }
  Popup* ReviewPopup() {
    engine::Node* n = engine_->scenes().FindNode("Lobby/Canvas/Popups/ReviewRequestPopup");
    return n ? n->GetComponent<Popup>() : nullptr;
  }
  bool ReviewShown() {
    Popup* p = ReviewPopup();
    EXPECT_NE(p, nullptr) << "the home screen has no review popup";
    return p && p->showingState.Value();
  }
  HomeCharacterPortrait* Portrait() {
    engine::Node* n = engine_->scenes().FindNode("Lobby/Canvas/Pages/HomePage/Character");
    return n ? n->GetComponent<HomeCharacterPortrait>() : nullptr;
  }
  const engine::Sprite* PortraitSprite() {
    engine::Node* n = engine_->scenes().FindNode("Lobby/Canvas/Pages/HomePage/Character");
    engine::Image* img = n ? n->GetComponent<engine::Image>() : nullptr;
    return img ? img->sprite : nullptr;
  }
  const engine::Sprite* PortraitOf(int id) { return characters_->unlockData.at(static_cast<size_t>(id))->popupSprite; }
  void Select(int id) {
    auto arg = std::make_shared<SelectCharacterArg>();
    arg->selectedID = id;
    Send(CoreMessage::SELECT_CHARACTER, arg);
    Frames(1);
  }

  YorlaAPI::YorlaAPIModel* Model() const {
    return engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  }
  /// The account now holds `hearts` (and a free period until `freeUntil`, a time text, when given).
  void Hold(int hearts, const std::string& freeUntil = "", int adsToday = 0) {
    auto state = std::make_shared<YorlaAPI::UserState>(*Model()->userState->Value());
    state->heart = hearts;
    state->heart_free_until = freeUntil;
    state->today_heart_ad_count = adsToday;
    Model()->SetUserState(state);
  }
  bool Shown(const std::string& popupPath) {
    engine::Node* n = engine_->scenes().FindNode("Lobby/Canvas/" + popupPath);
    Popup* p = n ? n->GetComponent<Popup>() : nullptr;
    EXPECT_NE(p, nullptr) << popupPath;
    return p && p->showingState.Value();
  }
  /// Every answer to a rewarded ad, in order.
  std::vector<bool> AdAnswers() {
    if (!listening_) {
      listening_ = true;
      CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(this, [this](CoreMessage m, const auto& arg) {
        if (m != CoreMessage::WATCHING_AD_DONE) return;
        auto result = std::dynamic_pointer_cast<AdResultMessageArg>(arg);
        answers_.push_back(result && result->isSuccess);
      });
    }
    return answers_;
  }

  CharacterSystemData* characters_ = nullptr;
  bool listening_ = false;
  std::vector<bool> answers_;
  /// The device's store: it outlives every launch's engine.
  engine::MemoryPreferenceStore prefs_;
};

TEST_F(LobbyScene, AReviewRequestShowsAtHomeAfterItsMomentAndNotAgainWithinTheCoolDown) {
  // No moment yet: the home screen asks nothing.
  OpenHome();
  EXPECT_FALSE(ReviewShown());
  CloseHome();

  // The first BRONZE, during a race: the request waits for the home screen.
  Send(CoreMessage::REACH_BRONZE);
  OpenHome();
  ASSERT_TRUE(ReviewShown());
  ReviewPopup()->node().GetComponent<RequestReviewPopup>()->NotNow();
  Frames(60);
  EXPECT_FALSE(ReviewShown());
  EXPECT_EQ(engine::Platform::Prefs().GetInt("alreadyReviewed", 0), 0);
  CloseHome();

  // A better rank two days later is inside the three days of cool-down: home stays quiet, however often it opens.
  engine::WallClock::Advance(2 * kDay);
  Send(CoreMessage::REACH_RANK);
  OpenHome();
  EXPECT_FALSE(ReviewShown());
  CloseHome();
  OpenHome();
  EXPECT_FALSE(ReviewShown());
  CloseHome();

  // Past the cool-down the request that waited is made at the next home screen, and only there.
  engine::WallClock::Advance(1 * kDay + 60);
  OpenHome();
  ASSERT_TRUE(ReviewShown());
  ReviewPopup()->node().GetComponent<RequestReviewPopup>()->NotNow();
  Frames(60);
  CloseHome();
  engine::WallClock::Advance(4 * kDay);
  OpenHome();
  EXPECT_FALSE(ReviewShown()) << "a request is made once per moment";
}

/// Eight first places were won in earlier launches.
class LobbySceneAfterEightFirstPlaces : public LobbyScene {
 protected:
  void SeedPrefs() override { engine::Platform::Prefs().SetInt("firstPlaceCounter", 8); }
};

TEST_F(LobbySceneAfterEightFirstPlaces, TheTenthFirstPlaceAsksAndThreeStarsStopAllFurtherRequests) {
  Send(CoreMessage::FIRST_PLACE);  // the ninth
  EXPECT_EQ(engine::Platform::Prefs().GetInt("firstPlaceCounter", -1), 9);
  OpenHome();
  EXPECT_FALSE(ReviewShown());
  CloseHome();
  Send(CoreMessage::FIRST_PLACE);
  EXPECT_EQ(engine::Platform::Prefs().GetInt("firstPlaceCounter", -1), 0);
  OpenHome();
  ASSERT_TRUE(ReviewShown());
  auto* review = ReviewPopup()->node().GetComponent<RequestReviewPopup>();
  review->SetRating(3);
  review->Submit();
  Frames(60);
  EXPECT_FALSE(ReviewShown());
  EXPECT_EQ(engine::Platform::Prefs().GetInt("alreadyReviewed", 0), 1);
  CloseHome();

  engine::WallClock::Advance(30 * kDay);
  Send(CoreMessage::REACH_RANK);
  OpenHome();
  EXPECT_FALSE(ReviewShown()) << "a player who went to the store is never asked again";
}

TEST_F(LobbyScene, TheHomePageShowsTheSelectedCharacterAndFollowsTheCharacterPage) {
  OpenHome();
  ASSERT_NE(Portrait(), nullptr);
  EXPECT_EQ(PortraitSprite(), PortraitOf(0));

  // Characters 3 and 5 are owned (a draw completes them); the page's choice shows at once.
  characters_->unlockData.at(3)->Complete();
  characters_->unlockData.at(5)->Complete();
  Select(3);
  EXPECT_EQ(PortraitSprite(), PortraitOf(3));
  EXPECT_EQ(Portrait()->shownCharacterId(), 3);
  Select(5);
  EXPECT_EQ(PortraitSprite(), PortraitOf(5));

  // A locked character races as character 0, and so it shows.
  Select(6);
  EXPECT_EQ(PortraitSprite(), PortraitOf(0));

  // Random shows one of the owned characters, drawn again each time the home page opens.
  Select(CharacterSystemData::randomCharacterId);
  bool seen[8] = {};
  for (int visit = 0; visit < 30; ++visit) {
    CloseHome();
    OpenHome();
    const int id = Portrait()->shownCharacterId();
    ASSERT_TRUE(id == 0 || id == 3 || id == 5) << id;
    EXPECT_EQ(PortraitSprite(), PortraitOf(id));
    seen[id] = true;
  }
  EXPECT_TRUE(seen[0] && seen[3] && seen[5]) << "random keeps to one character";

  // The selection outlives the home screen: coming back from a race shows it again.
  Select(5);
  CloseHome();
  OpenHome();
  EXPECT_EQ(PortraitSprite(), PortraitOf(5));
}

TEST_F(LobbyScene, OutOfHeartsTheAdFillsTheHearts) {
  Hold(0);
  OpenHome();
  Frames(60);  // the videos load
  TapText("PLAY");
  Frames(30);
  ASSERT_TRUE(Shown("Popups/EmptyHearts"));
  TapText("Watch an ad");
  Watch(true);
  Frames(30);
  EXPECT_EQ(Model()->heart->Value(), 5);
  EXPECT_TRUE(log_.Contains("Refill Heart!"));
}

TEST_F(LobbyScene, ASkippedHeartAdRefillsNothingAndLeavesNothingWaitingForALaterAd) {
  AdAnswers();
  Hold(0);
  OpenHome();
  Frames(60);
  TapText("PLAY");
  Frames(30);
  TapText("Watch an ad");
  Watch(false);
  EXPECT_EQ(AdAnswers(), (std::vector<bool>{false}));
  EXPECT_EQ(Model()->heart->Value(), 0);

  // The character page's ad, watched to the end, pays the character page only.
  Frames(60);
  Send(CoreMessage::WATCH_AD_CHARACTER);
  Watch(true);
  Frames(30);
  EXPECT_EQ(AdAnswers(), (std::vector<bool>{false, true}));
  EXPECT_EQ(Model()->heart->Value(), 0) << "the heart popup's skipped ad paid out on another screen's video";
}

TEST_F(LobbyScene, AReviewMomentThatArrivesAfterTheHomeScreenLoadedIsAskedThereAndThen) {
  // The tier update's answer, with the first BRONZE, comes after the home screen has loaded.
  OpenHome();
  Send(CoreMessage::REACH_BRONZE);
  Frames(60);
  EXPECT_TRUE(ReviewShown()) << "the request waited for the next race's home screen";
}

TEST_F(LobbyScene, AReviewRequestNotYetShownIsKeptAcrossARelaunch) {
  Send(CoreMessage::REACH_BRONZE);  // during a race; the game closes before the home screen
  Relaunch();
  OpenHome();
  EXPECT_TRUE(ReviewShown());
  ReviewPopup()->node().GetComponent<RequestReviewPopup>()->NotNow();
  Frames(60);
  CloseHome();
  Relaunch();
  engine::WallClock::Advance(4 * kDay);
  OpenHome();
  EXPECT_FALSE(ReviewShown()) << "a request is made once";
}

TEST_F(LobbyScene, ARunningFreePeriodRacesWithoutAHeart) {
  std::vector<CoreMessage> sent;
  CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(&sent,
                                                               [&](CoreMessage m, const auto&) { sent.push_back(m); });
  Hold(0, YorlaAPI::FormatTimeText(KoreaTime::Now() + std::chrono::minutes(20)));
  OpenHome();
  TapText("PLAY");
  Frames(30);
  EXPECT_FALSE(Shown("Popups/EmptyHearts")) << "\"Out of hearts\" for a player who paid for free races";
  ASSERT_TRUE(Shown("Popups/ItemPopup"));
  TapText("START");
  Frames(30);
  EXPECT_EQ(std::count(sent.begin(), sent.end(), CoreMessage::START_GAME_LOADING), 1);
  EXPECT_EQ(Model()->heart->Value(), 0);
  EXPECT_FALSE(log_.Contains("Not enough heart!"));
  CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Remove(&sent);
}

TEST_F(LobbyScene, AnOpenPopupTakesTheWholeScreensInputTheShopsBuyPopupToo) {
  engine::SceneManager::Instance().FindNode("Core/Managers/ShopManager")->SetActive(true);  // as after the sign-in
  OpenHome();
  auto* pages = engine_->scenes().FindNode("Lobby/Canvas/Pages")->GetComponent<HomeMenues>();
  TapText("SHOP");
  Frames(30);
  ASSERT_EQ(pages->menuIndex.Value(), 2);
  auto* tile = engine_->scenes().FindObjectOfType<ItemEntry>();
  ASSERT_NE(tile, nullptr) << "the shop shows no catalogue";
  TapAt(*engine::ScenarioNodeCenter(tile->node()));
  Frames(30);
  ASSERT_TRUE(Showing("Buy this item?"));

  TapAt(*engine::ScenarioNodeCenter(*engine_->scenes().FindNode("Lobby/Canvas/DockBar/Home")));  // under the dim
  Frames(30);
  EXPECT_EQ(pages->menuIndex.Value(), 2) << "the dock worked under the open popup";
  EXPECT_FALSE(Showing("Buy this item?")) << "a tap beside a popup closes it";

  // Escape closes what is on top: the popup first, then the side page.
  TapAt(*engine::ScenarioNodeCenter(tile->node()));
  Frames(30);
  ASSERT_TRUE(Showing("Buy this item?"));
  Back();
  Frames(30);
  EXPECT_FALSE(Showing("Buy this item?"));
  EXPECT_EQ(pages->menuIndex.Value(), 2);
  Seconds(1);
  Back();
  Frames(30);
  EXPECT_EQ(pages->menuIndex.Value(), 1);
}

TEST_F(LobbyScene, AtTheDailyAdLimitTheHeartPopupSaysSoInsteadOfPlayingAnAd) {
  Hold(0, "", 5);
  OpenHome();
  Frames(60);
  TapText("PLAY");
  Frames(30);
  TapText("Watch an ad");
  Frames(30);
  EXPECT_FALSE(engine::ads::AdStage::Instance().fullScreenOpen()) << "an ad that can pay nothing played";
  EXPECT_TRUE(Showing(HeartPopupAdHandler::kNoAdsLeftToday));
  EXPECT_EQ(Model()->heart->Value(), 0);
}

TEST_F(LobbyScene, AnAdPaidPurchaseTheServerRefusesAfterTheVideoSaysWhy) {
  engine::SceneManager::Instance().FindNode("Core/Managers/ShopManager")->SetActive(true);
  OpenHome();
  TapText("SHOP");
  Frames(60);
  // From here the server refuses: the entry's daily ad limit is reached (the device cannot know it before).
  auto* refusing = engine_->scenes().GetScene("Core")->CreateRoot("Refusing")->AddComponent<ScriptedNetworkManager>();
  CoreSystem::GetInstance()->pseudoNetworkManager = refusing;
  ItemEntry* byAd = nullptr;
  for (ItemEntry* tile : engine_->scenes().FindObjectsOfType<ItemEntry>())
    if (!byAd && tile->myItem && tile->myItem->paid_by == "ad") byAd = tile;
  ASSERT_NE(byAd, nullptr);
  TapAt(*engine::ScenarioNodeCenter(byAd->node()));
  Frames(30);
  TapText("BUY");
  Watch(true);
  Frames(30);
  EXPECT_TRUE(Showing(ShopMain::kAdLimitReached)) << "the video played to its end and the player was told nothing";
}

TEST_F(LobbyScene, EveryShopPurchaseClosesItsConfirmationPopupWhenTheServerAnswersDuringOrAfterTheVideo) {
  // The embedded server's kinds of entry: hearts for pearls or for a video, a shield and a booster for a video.
  auto server = engine_->scenes().GetScene("Core")->CreateRoot("Server")->AddComponent<ScriptedNetworkManager>();
  CoreSystem::GetInstance()->pseudoNetworkManager = server;
  server->shopItems = [] {
    auto list = std::make_shared<YorlaAPI::ShopItemList>();
    const auto entry = [&](int id, const char* type, const char* paidBy, const char* group) {
      auto item = std::make_shared<YorlaAPI::ShopItem>();
      item->id = id;
      item->item_type = type;
      item->paid_by = paidBy;
      item->group_name = group;
      item->quantity = 5;
      item->price = std::string(paidBy) == "pearl" ? 10 : 0;
      list->push_back(item);
    };
    entry(1, "heart", "pearl", "Hearts");
    entry(2, "heart", "ad", "Hearts");
    entry(7, "shield", "ad", "Items");
    entry(8, "booster", "ad", "Items");
    return list;
  };
  server->purchaseItem = [this] { return std::make_shared<YorlaAPI::UserState>(*Model()->userState->Value()); };
  Hold(5);
  auto state = std::make_shared<YorlaAPI::UserState>(*Model()->userState->Value());
  state->pearl = 100;
  Model()->SetUserState(state);
  engine::SceneManager::Instance().FindNode("Core/Managers/ShopManager")->SetActive(true);
  OpenHome();
  TapText("SHOP");
  Frames(60);

  struct Case {
    int id;
    bool answerDuringTheVideo;
  };
  for (const Case& c : {Case{1, false}, Case{2, true}, Case{2, false}, Case{7, true}, Case{8, false}}) {
    SCOPED_TRACE("entry " + std::to_string(c.id) + (c.answerDuringTheVideo ? ", answered under the video" : ""));
    ItemEntry* tile = nullptr;
    for (ItemEntry* t : engine_->scenes().FindObjectsOfType<ItemEntry>())
      if (!tile && t->myItem && t->myItem->id == c.id) tile = t;
    ASSERT_NE(tile, nullptr);
    TapAt(*engine::ScenarioNodeCenter(tile->node()));
    Frames(30);
    ASSERT_TRUE(Shown("Popups/ShopPopup"));
    server->deferred = true;
    TapText("BUY");
    if (tile->myItem->paid_by == "ad") {
      auto& stage = engine::ads::AdStage::Instance();
      ASSERT_TRUE(stage.fullScreenOpen());
      for (int frame = 0; frame < 60 * 10 && !stage.canClose(); ++frame) Frames(1);
      if (c.answerDuringTheVideo) server->AnswerPending();
      Seconds(1);  // the player takes a while to close the finished video
      stage.Close();
      Frames(2);
    }
    server->AnswerPending();
    server->deferred = false;
    Seconds(1);
    EXPECT_FALSE(Shown("Popups/ShopPopup")) << "the purchase was made and its popup stayed open";
    Popup* announcement = engine_->scenes().FindNode("Lobby/Canvas/Popups/ItemPurchasedPopup")->GetComponent<Popup>();
    if (announcement->showingState.Value()) {
      announcement->Close();
      Seconds(1);
    }
  }
}

TEST_F(LobbyScene, EscapeWhileTheEndOfRaceInterstitialShowsIsTheAdsNotTheGames) {
  auto* game = engine_->scenes().FindNode("Core/GameMachine")->GetComponent<FiniteStateMachine>();
  game->Initialize();  // the home screen
  Frames(60);          // the interstitial loads
  Send(CoreMessage::START_GAME_LOADING);
  Frames(30);
  ASSERT_EQ(game->currentState()->stateName, "InGame");
  // The race as far as its start (the loading screen done); the results are for other tests.
  for (int frame = 0; frame < 60 * 20 && !log_.Contains("Start!!"); ++frame) Frames(1);
  ASSERT_TRUE(log_.Contains("Start!!"));
  Send(CoreMessage::RETURN_TO_LOBBY);  // Next on the game-over popup
  Frames(2);
  ASSERT_EQ(game->currentState()->stateName, "Lobby");
  auto& stage = engine::ads::AdStage::Instance();
  ASSERT_TRUE(stage.fullScreenOpen());

  Back();
  EXPECT_FALSE(engine_->quitRequested()) << "Escape under the ad quit the game";
  EXPECT_TRUE(stage.fullScreenOpen()) << "the ad cannot be closed yet";
  Seconds(2);
  Back();  // the close button shows now: the back button closes the ad, as a phone's does
  EXPECT_FALSE(stage.fullScreenOpen());
  EXPECT_FALSE(engine_->quitRequested());
  Seconds(1.5);
  Back();  // on the home screen with nothing open the back button quits, as ever
  EXPECT_TRUE(log_.Contains("Quit Game"));
}

}  // namespace
