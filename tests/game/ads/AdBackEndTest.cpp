/*
 * Runs two ad back ends, one built on ad units and one on placements, against the desktop ad
 * stage. A shared fixture sets short ad timings, builds the message hub and records the success
 * flag of each "watching done" answer. Each derived fixture then adds its manager and one rewarded
 * ad in Build(), which a test calls after changing any settings it needs. Tests send core
 * messages, step frames to let loads and videos progress, close or skip what the stage shows, and
 * compare the recorded answers.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdSdks.h"
#include "engine/ads/AdStage.h"
#include "engine/ads/DesktopAdSettings.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/ads/AdUnitAdManager.h"
#include "game/ads/PlacementAdManager.h"
#include "game/ads/PlacementRewardedAd.h"
#include "game/ads/RewardedAdBehaviour.h"
#include "game/core/AdResultMessageArg.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/GameConfig.h"
#include "game/server/YorlaAPIModel.h"
#include "support/EngineFixture.h"

using namespace engine;
using engine::ads::AdStage;
using engine::ads::DesktopAdSettings;

namespace {

/// The message hub, the user model, stand-in settings made in code and a record of every ad answer.
class AdBackEnd : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The platform and the ad SDKs are reached through static calls, so they are reset before each
    // test to drop what the previous one left behind.
    Platform::Reset();
    ads::AdSdks::Reset();
    settings_ = AssetDatabase::Instance().Create<DesktopAdSettings>(DesktopAdSettings::kAssetPath);
    // These timings explain the waits below: 0.6 s covers a load of 0.5 s, and 1.1 s passes both
    // the skip limit and the interstitial's close limit of 1 s.
    settings_->loadDelay = 0.5f;
    settings_->rewardedSeconds = 3;
    settings_->skipAfter = 1;
    settings_->interstitialCloseAfter = 1;
    model_ = AssetDatabase::Instance().Create<YorlaAPI::YorlaAPIModel>("server/api_model");
    config_ = AssetDatabase::Instance().Create<GameConfig>("core/game_config");
    core_ = engine_->scenes().CreateScene("Core");
    Node* hub = core_->CreateRoot("Hub");
    hub->AddComponent<CoreMessageBroadcaster>();
    sender_ = hub->AddComponent<CoreMessageSender>();
    Frames(1);  // the hub starts
    CoreMessageBroadcaster::GetInstance()->OnMessageReceived.Add(this, [this](CoreMessage m, const auto& arg) {
      if (m != CoreMessage::WATCHING_AD_DONE) return;
      // A missing payload or one of another class is recorded as false. The length of `answers_`
      // is therefore the number of answers sent, and its values say which succeeded.
      auto result = std::dynamic_pointer_cast<AdResultMessageArg>(arg);
      answers_.push_back(result && result->isSuccess);
    });
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(kManualFrame);
  }
  // Turns seconds into frames at 60 per second, rounded to the nearest: 1.1 s gives 66 frames.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  void Send(CoreMessage m) { sender_->SendCoreMessage(m); }
  /// Watches the open video to its end and closes it.
  void WatchToTheEnd() {
    // Needs a rewarded video to be open already. With 3 s of video this steps 186 frames, six more
    // than its length, so the close counts as watched.
    Seconds(settings_->rewardedSeconds + 0.1);
    AdStage::Instance().Close();
  }

  DesktopAdSettings* settings_ = nullptr;
  YorlaAPI::YorlaAPIModel* model_ = nullptr;
  GameConfig* config_ = nullptr;
  Scene* core_ = nullptr;
  CoreMessageSender* sender_ = nullptr;
  std::vector<bool> answers_;
};

/// The ad-unit back end as the core scene holds it: the manager with one rewarded ad for the hearts.
class AdUnitBackEnd : public AdBackEnd {
 protected:
  // The node stays inactive while the components are added and filled in, and is activated last.
  // Otherwise they could start before their ids and messages are set.
  void Build(bool adRemoved = false) {
    model_->adRemoved->SetValue(adRemoved);
    Node* n = core_->CreateRoot("Ads");
    n->SetActive(false);
    manager_ = n->AddComponent<AdUnitAdManager>();
    manager_->apiModel = model_;
    manager_->appId = "app";
    manager_->adUnitID_banner = "banner-unit";
    manager_->adUnitID_interstitial = "interstitial-unit";
    manager_->testDevices = {"desk"};
    manager_->messageCanHandle = {CoreMessage::RETURN_TO_LOBBY};
    rewarded_ = n->AddComponent<RewardedAdBehaviour>();
    rewarded_->unitID = "heart-unit";
    // Two messages ask for the same ad, one from the home screen and one from the shop.
    rewarded_->messageCanHandle = {CoreMessage::WATCH_AD_HEART_HOME, CoreMessage::WATCH_AD_HEART_SHOP};
    n->AddComponent<CoreMessageSender>();
    n->SetActive(true);
  }
  AdUnitAdManager* manager_ = nullptr;
  RewardedAdBehaviour* rewarded_ = nullptr;
};

TEST_F(AdUnitBackEnd, AVideoWatchedToTheEndAnswersSuccessOnceAndTheNextOneLoads) {
  Build();
  Seconds(0.6);
  EXPECT_EQ(manager_->BuildRequest().testDevices, (std::vector<std::string>{"desk"}));
  ASSERT_TRUE(rewarded_->rewradedAd->IsLoaded());
  Send(CoreMessage::WATCH_AD_HEART_SHOP);
  EXPECT_TRUE(AdStage::Instance().fullScreenOpen());
  // The open video stops game time; the frames stepped by WatchToTheEnd() still advance the video
  // itself.
  EXPECT_EQ(Time::timeScale(), 0.f);
  WatchToTheEnd();
  EXPECT_EQ(answers_, (std::vector<bool>{true}));
  EXPECT_TRUE(log_.Contains("Send callback event"));
  EXPECT_EQ(Time::timeScale(), 1.f);
  // Closing the first video starts the next load, which needs 0.5 s again.
  Seconds(0.6);
  EXPECT_TRUE(rewarded_->rewradedAd->IsLoaded());
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  WatchToTheEnd();
  EXPECT_EQ(answers_, (std::vector<bool>{true, true}));  // one answer per video, not one per listener added
}

TEST_F(AdUnitBackEnd, AskedBeforeAnAdLoadedItAnswersFalseAtOnce) {
  Build();
  // No frame passes between Build() and this message, so nothing can have loaded and the answer
  // has to come within the call.
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  EXPECT_EQ(answers_, (std::vector<bool>{false}));
  EXPECT_TRUE(log_.Contains("Cannot load AD!"));
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
}

TEST_F(AdUnitBackEnd, AFailedLoadIsRequestedAgainThreeSecondsLater) {
  // Must be set before Build(), which triggers the loads that are to fail.
  settings_->failNextLoads = 3;  // the banner's, the interstitial's and the video's first loads
  Build();
  Seconds(0.6);
  EXPECT_FALSE(rewarded_->rewradedAd->IsLoaded());
  EXPECT_FALSE(AdStage::Instance().bannerShown());
  // This is 3.4 s after the build, just short of the retry at 3.5 s.
  Seconds(2.8);
  EXPECT_FALSE(rewarded_->rewradedAd->IsLoaded());
  Seconds(0.8);  // failed at 0.5 s, asked again at 3.5 s, loaded 0.5 s later
  EXPECT_TRUE(rewarded_->rewradedAd->IsLoaded());
  EXPECT_TRUE(manager_->interstitial->IsLoaded());
  EXPECT_TRUE(AdStage::Instance().bannerShown());
}

TEST_F(AdUnitBackEnd, AVideoSkippedOrNotShownAnswersFalseOnceSoTheRequesterCanAskAgain) {
  Build();
  Seconds(0.6);
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  // The skip becomes possible after 1 s, well before the 3 s that would earn a reward.
  Seconds(1.1);
  AdStage::Instance().Skip();
  EXPECT_EQ(answers_, (std::vector<bool>{false}));
  // Longer than the whole video, so a late second answer would show up here. It also leaves time
  // for the next load.
  Seconds(4);
  EXPECT_EQ(answers_, (std::vector<bool>{false}));
  EXPECT_TRUE(rewarded_->rewradedAd->IsLoaded());  // the next one loaded after the close

  // Another full-screen ad is open: this one cannot show and says so.
  AdStage::Instance().ShowFullScreen(AdStage::Kind::Interstitial, "other", {});
  // The next ad is loaded, so this refusal comes from the occupied stage and not from a missing
  // ad. It still owes the requester an answer.
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  EXPECT_EQ(answers_, (std::vector<bool>{false, false}));
  EXPECT_TRUE(log_.Contains("Cannot show AD! (another ad is open)"));
}

TEST_F(AdUnitBackEnd, TheReturnToTheLobbyShowsTheInterstitialWhileGameTimeStands) {
  Build();
  Seconds(0.6);
  Send(CoreMessage::RETURN_TO_LOBBY);
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  // Game time is compared exactly: at a time scale of 0, the 66 frames that follow must add
  // nothing.
  const double before = Time::time();
  Seconds(1.1);
  EXPECT_EQ(Time::time(), before);
  AdStage::Instance().Close();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_FALSE(manager_->interstitial->IsLoaded());  // the next one is loading
  Seconds(0.6);
  EXPECT_TRUE(manager_->interstitial->IsLoaded());
}

TEST_F(AdUnitBackEnd, AnInterstitialNotLoadedAtTheReturnIsSkippedAndRequested) {
  // Set before Build() so that the first load already takes 2 s and is unfinished at 0.5 s.
  settings_->loadDelay = 2;
  Build();
  Seconds(0.5);
  Send(CoreMessage::RETURN_TO_LOBBY);
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  Seconds(2.1);
  EXPECT_TRUE(manager_->interstitial->IsLoaded());
  // An interstitial that arrives late stays loaded for the next return and does not open by itself
  // in the middle of something else.
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
}

TEST_F(AdUnitBackEnd, WithAdsRemovedNoBannerNorInterstitialButVideosStay) {
  // The flag is set before the components start, so no banner view is ever created. Rewarded
  // videos ignore the flag because the player asks for them.
  Build(true);
  Seconds(0.6);
  EXPECT_EQ(manager_->bannerView, nullptr);
  EXPECT_FALSE(AdStage::Instance().bannerShown());
  Send(CoreMessage::RETURN_TO_LOBBY);
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  WatchToTheEnd();
  EXPECT_EQ(answers_, (std::vector<bool>{true}));
  // Clearing the flag shows a banner only if one exists: none was requested.
  model_->adRemoved->SetValue(false);
  Seconds(1);
  EXPECT_FALSE(AdStage::Instance().bannerShown());
}

TEST_F(AdUnitBackEnd, RemovingAdsLaterHidesTheBannerAndClearingShowsItAgain) {
  Build();
  Seconds(0.6);
  ASSERT_TRUE(AdStage::Instance().bannerShown());
  // With a banner already loaded, the flag merely hides it, which is why it can come back without
  // a new load.
  model_->adRemoved->SetValue(true);
  Frames(2);
  EXPECT_FALSE(AdStage::Instance().bannerShown());
  model_->InitializeAPIData();  // start-up makes the properties anew
  Frames(2);
  // The banner returns only if the manager follows the new `adRemoved` property; a subscription
  // left on the replaced one would keep it hidden.
  EXPECT_TRUE(AdStage::Instance().bannerShown());
}

/// The placement back end: the manager and one rewarded placement for the hearts.
class PlacementBackEnd : public AdBackEnd {
 protected:
  // Same order as in the ad-unit fixture: fill in the inactive node, then activate it. Test mode
  // is switched on here and shows up in the SDK's log line.
  void Build(bool adRemoved = false) {
    model_->adRemoved->SetValue(adRemoved);
    config_->testMode = true;
    Node* n = core_->CreateRoot("Ads");
    n->SetActive(false);
    manager_ = n->AddComponent<PlacementAdManager>();
    manager_->gameConfig = config_;
    manager_->apiModel = model_;
    manager_->gameID = "game";
    manager_->bannerPlacement = "banner";
    manager_->interstitialPlacement = "video";
    rewarded_ = n->AddComponent<PlacementRewardedAd>();
    rewarded_->placementID = "rewardedVideo";
    rewarded_->invokingMessage = CoreMessage::WATCH_AD_HEART_HOME;
    n->AddComponent<CoreMessageSender>();
    n->SetActive(true);
  }
  PlacementAdManager* manager_ = nullptr;
  PlacementRewardedAd* rewarded_ = nullptr;
};

TEST_F(PlacementBackEnd, TheBannerWaitsUntilItsPlacementIsReady) {
  // Long enough that the banner is surely still loading after one frame. The 2.1 s below leave 0.6
  // s to spare.
  settings_->loadDelay = 1.5f;
  Build();
  Frames(1);
  EXPECT_TRUE(log_.Contains("Wait banner"));
  EXPECT_FALSE(AdStage::Instance().bannerShown());
  Seconds(2.1);
  EXPECT_TRUE(log_.Contains("Show banner"));
  EXPECT_TRUE(AdStage::Instance().bannerShown());
  EXPECT_TRUE(log_.Contains("Ads :: placement SDK ready for game (test mode)"));
  model_->adRemoved->SetValue(true);
  Frames(2);
  EXPECT_FALSE(AdStage::Instance().bannerShown());
}

TEST_F(PlacementBackEnd, WithAdsRemovedNoBannerNorInterstitialButVideosStay) {
  Build(true);
  // Three times the load delay, so a banner that was merely late would have appeared by now.
  Seconds(1.5);
  EXPECT_FALSE(AdStage::Instance().bannerShown());
  EXPECT_FALSE(log_.Contains("Show banner"));
  Send(CoreMessage::RETURN_TO_LOBBY);
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  Seconds(0.8);  // the video placement loads when first asked for
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  WatchToTheEnd();
  EXPECT_EQ(answers_, (std::vector<bool>{true}));
}

TEST_F(PlacementBackEnd, AVideoAnswersTrueWhenWatchedAndFalseWhenSkipped) {
  Build();
  Frames(1);                               // the components start and listen
  Send(CoreMessage::WATCH_AD_HEART_HOME);  // not ready yet: it waits
  // At 0.4 s the 0.5 s load is still running; at 0.8 s the waiting request has opened the video
  // without being sent again.
  Seconds(0.4);
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  Seconds(0.4);
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  WatchToTheEnd();
  EXPECT_EQ(answers_, (std::vector<bool>{true}));
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  // The second request waits for a load of its own, like the first.
  Seconds(0.8);
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  Seconds(1.1);
  AdStage::Instance().Skip();
  EXPECT_EQ(answers_, (std::vector<bool>{true, false}));
}

TEST_F(PlacementBackEnd, TwoRequestsInQuickSuccessionLeaveOnlyTheSecondShowRunning) {
  Build();
  Frames(1);
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  // Three frames are 0.05 s, so the first request is still waiting for its load when the second
  // one replaces it.
  Frames(3);
  Send(CoreMessage::WATCH_AD_HEART_HOME);
  Seconds(0.8);
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  WatchToTheEnd();
  Seconds(2);  // time for a second show, had the first routine kept running
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  EXPECT_EQ(answers_, (std::vector<bool>{true}));
}

TEST_F(PlacementBackEnd, TheReturnToTheLobbyShowsTheInterstitialPlacement) {
  Build();
  Seconds(0.6);
  Send(CoreMessage::RETURN_TO_LOBBY);  // asked once before: loading only now
  // Unlike the rewarded placement, an interstitial that is not ready is not waited for: this
  // return shows nothing, and the next one does.
  EXPECT_FALSE(AdStage::Instance().fullScreenOpen());
  Seconds(0.6);
  Send(CoreMessage::RETURN_TO_LOBBY);
  ASSERT_TRUE(AdStage::Instance().fullScreenOpen());
  EXPECT_FALSE(AdStage::Instance().canSkip());
  Seconds(1.1);
  AdStage::Instance().Close();
  // Interstitials never produce a "watching done" answer, which belongs to rewarded videos.
  EXPECT_TRUE(answers_.empty());
}

}  // namespace
