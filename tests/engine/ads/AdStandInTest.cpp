/*
 * Drives the desktop ad stage through whole ad lifecycles with no ad network, first directly and
 * then through the ad-unit and placement SDKs built on it. The fixture sets short delays, and
 * tests move time by stepping the engine frame by frame, so outcomes depend on frame counts and
 * not on real waiting. Listeners append each event to a log, and comparing the whole log checks
 * order as well as presence. Loads and shows share one stage and one settings object per engine,
 * so a full-screen ad opened through either SDK is closed or skipped through the stage.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ads/AdOverlay.h"
#include "engine/ads/AdSdks.h"
#include "engine/ads/AdStage.h"
#include "engine/ads/DesktopAdSettings.h"
#include "engine/input/Input.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInput.h"
#include "support/EngineFixture.h"

using namespace engine;
using namespace engine::ads;

namespace {

/// Stand-in settings made in code (no overlays unless a test asks), and a running engine with its own SDKs and stage.
class StandIn : public EngineTest {
 protected:
  // Configure comes after the base SetUp because it fetches objects belonging to the engine that
  // the base starts.
  void SetUp() override {
    EngineTest::SetUp();
    Configure();
  }
  /// The running engine's stage and settings.
  void Configure() {
    // Also called by the test that replaces the engine: stage_ and settings_ point into the old
    // one until this runs again.
    Platform::Reset();
    stage_ = &AdStage::Instance();
    settings_ = AssetDatabase::Instance().Create<DesktopAdSettings>(DesktopAdSettings::kAssetPath);
    settings_->loadDelay = 0.5f;
    settings_->rewardedSeconds = 3;
    settings_->skipAfter = 1;
    settings_->interstitialCloseAfter = 1;
  }
  // Steps whole frames at an assumed 60 per second. Adding 0.5 before the cast rounds to the
  // nearest frame, so 0.45 s is 27 frames even if the product lands just under 27, and 1.0 / 60 is
  // one frame.
  void Seconds(double s) {
    for (int i = 0, n = static_cast<int>(s * 60 + 0.5); i < n; ++i) engine_->Step(kManualFrame);
  }
  // Call before showing an ad that needs an overlay. The test data is selected first because the
  // prefabs are looked up by path. Interstitials reuse the rewarded prefab.
  void WithOverlays() {
    UseTestData();
    settings_->rewardedPrefab = Loader::GetPrefab("ads/rewarded");
    settings_->interstitialPrefab = Loader::GetPrefab("ads/rewarded");
    settings_->bannerPrefab = Loader::GetPrefab("ads/banner");
  }
  // The callbacks keep a reference to log, so it must outlive any ad that can still report to it.
  // Any outcome other than Finished is logged as skipped.
  AdStage::Listener Recording(std::vector<std::string>& log) {
    AdStage::Listener l;
    l.opened = [&log] { log.push_back("opened"); };
    l.rewarded = [&log] { log.push_back("rewarded"); };
    l.closed = [&log](AdStage::Outcome o) { log.push_back(o == AdStage::Outcome::Finished ? "finished" : "skipped"); };
    return l;
  }

  // Neither pointer is owned here; both are good only for the engine that was running at the last
  // Configure.
  DesktopAdSettings* settings_ = nullptr;
  AdStage* stage_ = nullptr;
};

// failNextLoads is used up one load at a time, in request order: with 2, a and b fail and c fills,
// leaving 0. noFill then fails d although the counter is spent.
TEST_F(StandIn, LoadsFillAfterTheDelayOrFailAsTheSettingsSay) {
  settings_->failNextLoads = 2;
  std::vector<std::string> results;
  auto load = [&](const char* name) {
    // name is captured by value because load returns long before the callback runs; results is a
    // local of the test and can be referred to.
    stage_->Load(
        [&results, name](bool filled) { results.push_back(std::string(name) + (filled ? " filled" : " failed")); });
  };
  load("a");
  load("b");
  load("c");
  // 27 frames make 0.45 s, short of the 0.5 s delay; the next 6 frames bring it to 0.55 s.
  // Failures wait out the delay just as fills do.
  Seconds(0.45);
  EXPECT_TRUE(results.empty());
  Seconds(0.1);
  EXPECT_EQ(results, (std::vector<std::string>{"a failed", "b failed", "c filled"}));
  EXPECT_EQ(settings_->failNextLoads, 0);
  settings_->noFill = true;
  load("d");
  Seconds(0.6);
  EXPECT_EQ(results.back(), "d failed");
}

TEST_F(StandIn, ARewardedVideoCountsDownStopsGameTimeAndPaysAtItsEnd) {
  // A scale other than 1 tells restoring the earlier value apart from resetting to the default.
  Time::SetTimeScale(0.5f);
  std::vector<std::string> log;
  ASSERT_TRUE(stage_->ShowFullScreen(AdStage::Kind::Rewarded, "unit", Recording(log)));
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_EQ(log, (std::vector<std::string>{"opened"}));
  EXPECT_FALSE(stage_->ShowFullScreen(AdStage::Kind::Interstitial, "other", {}));  // one at a time
  // Game time is stopped, yet the countdown drops from 3 to 2.5 s, so it cannot be running on
  // scaled time.
  Seconds(0.5);
  EXPECT_NEAR(stage_->secondsLeft(), 2.5f, 1e-3f);
  EXPECT_FALSE(stage_->canSkip());
  // 1.1 s in all, past skipAfter (1 s) but short of the 3 s that allow closing.
  Seconds(0.6);
  EXPECT_TRUE(stage_->canSkip());
  EXPECT_FALSE(stage_->canClose());
  stage_->Close();  // not yet
  EXPECT_TRUE(stage_->fullScreenOpen());
  // At 3.1 s the reward is paid without waiting for the viewer to close. Skipping gives way to
  // closing, and game time stays stopped until Close, which is also when the outcome is reported.
  Seconds(2);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "rewarded"}));
  EXPECT_FALSE(stage_->canSkip());
  EXPECT_TRUE(stage_->canClose());
  EXPECT_EQ(Time::timeScale(), 0.f);
  stage_->Close();
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "rewarded", "finished"}));
  EXPECT_EQ(Time::timeScale(), 0.5f);
  EXPECT_FALSE(stage_->fullScreenOpen());
}

TEST_F(StandIn, ASkippedVideoPaysNothing) {
  std::vector<std::string> log;
  stage_->ShowFullScreen(AdStage::Kind::Rewarded, "unit", Recording(log));
  Seconds(1.1);
  stage_->Skip();
  // Runs well past the 3 s the video would have lasted, to show that a skip cancels the reward and
  // does not merely come ahead of it.
  Seconds(3);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "skipped"}));
  EXPECT_EQ(Time::timeScale(), 1.f);
}

// An interstitial has no skip: it closes from interstitialCloseAfter (1 s) on. Close at 0.5 s is
// ignored and not remembered, and the one at 1.1 s ends it as finished, with no reward logged.
TEST_F(StandIn, AnInterstitialClosesOnceItsCloseButtonShows) {
  std::vector<std::string> log;
  stage_->ShowFullScreen(AdStage::Kind::Interstitial, "unit", Recording(log));
  EXPECT_FALSE(stage_->canSkip());
  Seconds(0.5);
  stage_->Close();
  EXPECT_TRUE(stage_->fullScreenOpen());
  Seconds(0.6);
  stage_->Close();
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "finished"}));
}

TEST_F(StandIn, TheBackButtonSkipsOrClosesWhatTheAdsButtonsWouldAndNothingBefore) {
  // Press and release both arrive before the step, so a single frame has to handle the whole key
  // stroke.
  auto back = [&] {
    Input::PressKey(Key::Escape);
    Input::ReleaseKey(Key::Escape);
    engine_->Step(kManualFrame);
  };
  for (AdStage::Kind kind : {AdStage::Kind::Rewarded, AdStage::Kind::Interstitial}) {
    // A fresh log for each kind; the ad that refers to it is closed before the round ends.
    std::vector<std::string> log;
    stage_->ShowFullScreen(kind, "unit", Recording(log));
    Seconds(0.5);
    back();
    EXPECT_TRUE(stage_->fullScreenOpen());
    // The early key press must leave no trace: the ad is open until a second press after the 1 s
    // limit, which skips a rewarded video but closes an interstitial.
    Seconds(0.6);
    back();
    EXPECT_FALSE(stage_->fullScreenOpen());
    EXPECT_EQ(log, (std::vector<std::string>{"opened", kind == AdStage::Kind::Rewarded ? "skipped" : "finished"}));
  }
}

TEST_F(StandIn, TheViewerCanBeScriptedToSkipOrToCloseWhenDone) {
  // skipNextRewarded counts shows, so it covers just the first video. closeWhenDone is a lasting
  // switch and closes the second one after its reward, with no call to Close.
  settings_->skipNextRewarded = 1;
  settings_->closeWhenDone = true;
  std::vector<std::string> log;
  stage_->ShowFullScreen(AdStage::Kind::Rewarded, "first", Recording(log));
  // The scripted skip obeys skipAfter as well, so it has happened by 1.1 s.
  Seconds(1.1);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "skipped"}));
  stage_->ShowFullScreen(AdStage::Kind::Rewarded, "second", Recording(log));
  Seconds(3.1);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "skipped", "opened", "rewarded", "finished"}));
}

TEST_F(StandIn, TheOverlayShowsTheCountdownAndItsButtonsTakeRealTaps) {
  WithOverlays();
  // The overlay's buttons get touches through a UiInput component, so the test needs a scene
  // holding one.
  engine_->scenes().CreateScene("Game")->CreateRoot("EventSystem")->AddComponent<UiInput>();
  std::vector<std::string> log;
  stage_->ShowFullScreen(AdStage::Kind::Rewarded, "rewarded-unit", Recording(log));
  // With 2.8 s left the text reads 3, and at 1.2 s, with 1.8 s left, it reads 2: the seconds shown
  // are rounded up. The progress bar fills with elapsed time, 1.2 / 3 = 0.4.
  Seconds(0.2);
  Node* overlay = engine_->scenes().FindNode("Ads/AdStage/Rewarded");
  ASSERT_NE(overlay, nullptr);
  auto* o = overlay->GetComponent<AdOverlay>();
  EXPECT_EQ(o->caption->text, "rewarded-unit");
  EXPECT_EQ(o->countdown->text, "3");
  EXPECT_TRUE(o->countdownGroup->activeSelf());
  EXPECT_FALSE(o->skipButton->node().activeSelf());
  EXPECT_FALSE(o->closeButton->node().activeSelf());
  EXPECT_FALSE(o->rewardNotice->activeSelf());
  Seconds(1);
  EXPECT_EQ(o->countdown->text, "2");
  EXPECT_NEAR(o->progress->fillAmount, 1.2f / 3, 0.02f);
  ASSERT_TRUE(o->skipButton->node().activeSelf());
  Vec2 skip = o->skipButton->GetComponent<RectTransform>()->rect().Center();
  // The finger is down for one frame and lifted for two, so the skip goes through real input
  // handling and not through a direct call to Skip.
  Input::SetTouch(true, skip);
  Seconds(1.0 / 60);
  Input::SetTouch(false, skip);
  Seconds(2.0 / 60);
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "skipped"}));
  EXPECT_EQ(engine_->scenes().FindNode("Ads/AdStage/Rewarded"), nullptr);
}

TEST_F(StandIn, TheOverlayOfAFinishedVideoShowsTheRewardAndTheClose) {
  WithOverlays();
  stage_->ShowFullScreen(AdStage::Kind::Rewarded, "unit", {});
  // 3.1 s is past the end, but nobody closes the ad, so its overlay is still there to be
  // inspected.
  Seconds(3.1);
  auto* o = engine_->scenes().FindNode("Ads/AdStage/Rewarded")->GetComponent<AdOverlay>();
  EXPECT_FALSE(o->countdownGroup->activeSelf());
  EXPECT_TRUE(o->rewardNotice->activeSelf());
  EXPECT_FALSE(o->skipButton->node().activeSelf());
  EXPECT_TRUE(o->closeButton->node().activeSelf());
  EXPECT_FLOAT_EQ(o->progress->fillAmount, 1.f);
}

TEST_F(StandIn, TheBannerIsAFiftyDpStripAtTheBottom) {
  WithOverlays();
  // A dp is 1/160 inch, so at 320 dpi each dp takes 2 pixels and 50 dp come to 100. The override
  // is in place before the banner is shown.
  Platform::Reset().device->SetDpiOverride(320);
  stage_->ShowBanner("banner-unit", false);
  Seconds(0.1);
  EXPECT_TRUE(stage_->bannerShown());
  auto* o = engine_->scenes().FindNode("Ads/AdStage/Banner")->GetComponent<AdOverlay>();
  EXPECT_EQ(o->caption->text, "banner-unit");
  Rect r = o->strip->rect();
  EXPECT_NEAR(r.h, 100, 1e-3);  // 50 dp at 320 dpi on a 720-pixel-wide screen
  EXPECT_NEAR(r.y + r.h, 1280, 1e-3);
  EXPECT_NEAR(r.w, 720, 1e-3);

  // Shown again for the same ad, the overlay is kept as its components left it (a translated caption stays so);
  // another ad gets an overlay with its own caption.
  o->caption->text = "배너";
  stage_->ShowBanner("banner-unit", false);
  Seconds(0.1);
  EXPECT_EQ(engine_->scenes().FindNode("Ads/AdStage/Banner")->GetComponent<AdOverlay>(), o);
  EXPECT_EQ(o->caption->text, "배너");
  // o belongs to the banner being replaced here and must not be used afterwards, hence the fresh
  // lookup.
  stage_->ShowBanner("other-unit", false);
  Seconds(0.1);
  auto* other = engine_->scenes().FindNode("Ads/AdStage/Banner")->GetComponent<AdOverlay>();
  EXPECT_EQ(other->caption->text, "other-unit");
  stage_->HideBanner();
  Seconds(0.1);
  EXPECT_FALSE(stage_->bannerShown());
  EXPECT_EQ(engine_->scenes().FindNode("Ads/AdStage/Banner"), nullptr);
}

TEST_F(StandIn, WhatWasUnderWayInAnEngineThatIsGoneNeverEnds) {
  std::vector<std::string> ended;
  // This load still has its 0.5 s to wait when the engine goes, so its callback would be due
  // during the Seconds(1) below if it survived.
  stage_->Load([&](bool) { ended.push_back("old load"); });
  stage_->ShowFullScreen(AdStage::Kind::Interstitial, "old", {});
  // The old engine is destroyed before the new one is made, so the two never exist together.
  engine_.reset();
  engine_ = std::make_unique<Engine>();
  Configure();
  EXPECT_FALSE(stage_->fullScreenOpen());
  stage_->Load([&](bool) { ended.push_back("new load"); });
  Seconds(1);
  EXPECT_EQ(ended, (std::vector<std::string>{"new load"}));
  // The interstitial left open in the old engine does not count against the one-at-a-time rule
  // here.
  EXPECT_TRUE(stage_->ShowFullScreen(AdStage::Kind::Interstitial, "new", {}));
}

TEST_F(StandIn, AdUnitAdsRaiseTheirEventsInOrderAndShowOnce) {
  auto& sdk = AdSdks::AdUnit();
  auto ad = sdk.CreateRewarded("rewarded-unit");
  std::vector<std::string> log;
  ad->OnAdLoaded.Add(nullptr, [&] { log.push_back("loaded"); });
  ad->OnAdOpening.Add(nullptr, [&] { log.push_back("opening"); });
  ad->OnUserEarnedReward.Add(nullptr, [&] { log.push_back("reward"); });
  ad->OnAdClosed.Add(nullptr, [&] { log.push_back("closed"); });
  ad->Show();  // not loaded: nothing
  EXPECT_FALSE(stage_->fullScreenOpen());
  // Loading takes the settings' delay even when it succeeds, so the ad is not ready right after
  // the call.
  ad->LoadAd({});
  EXPECT_FALSE(ad->IsLoaded());
  Seconds(0.6);
  ASSERT_TRUE(ad->IsLoaded());
  // Showing uses up the load at once, which is why the last Show in this test opens nothing: each
  // show needs its own LoadAd.
  ad->Show();
  EXPECT_FALSE(ad->IsLoaded());
  Seconds(3.1);
  stage_->Close();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded", "opening", "reward", "closed"}));
  ad->Show();
  EXPECT_FALSE(stage_->fullScreenOpen());
}

TEST_F(StandIn, ADestroyedAdRaisesNothingAndItsBannerGoes) {
  auto& sdk = AdSdks::AdUnit();
  auto banner = sdk.CreateBanner("banner-unit", AdPosition::Bottom);
  auto failing = sdk.CreateInterstitial("interstitial-unit");
  std::vector<std::string> log;
  failing->OnAdFailedToLoad.Add(nullptr, [&](const std::string& why) { log.push_back(why); });
  // A banner appears by itself when its load fills. Hide and Show then take effect immediately,
  // without another load or a frame.
  banner->LoadAd({});
  Seconds(0.6);
  EXPECT_TRUE(stage_->bannerShown());
  banner->Hide();
  EXPECT_FALSE(stage_->bannerShown());
  banner->Show();
  EXPECT_TRUE(stage_->bannerShown());
  banner->Destroy();
  EXPECT_FALSE(stage_->bannerShown());
  settings_->noFill = true;
  failing->LoadAd({});
  Seconds(0.6);
  EXPECT_EQ(log, (std::vector<std::string>{"No fill"}));
  // Under noFill this load would report a second failure after 0.5 s; destroying the ad first must
  // silence it, so the log keeps its single entry.
  failing->LoadAd({});
  failing->Destroy();
  Seconds(0.6);
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(StandIn, PlacementsLoadByThemselvesOnceInitialized) {
  auto& sdk = AdSdks::Placement();
  EXPECT_FALSE(sdk.IsReady("rewardedVideo"));
  Seconds(1);
  EXPECT_FALSE(sdk.IsReady("rewardedVideo"));  // asked before the SDK was initialized
  sdk.Initialize("game", true);
  // Set before the next query so that the first load after Initialize is the one that fails. The
  // query at 0.6 s finds the placement empty, and the one at 1.2 s finds it filled.
  settings_->failNextLoads = 1;
  EXPECT_FALSE(sdk.IsReady("rewardedVideo"));
  Seconds(0.6);
  EXPECT_FALSE(sdk.IsReady("rewardedVideo"));  // that load failed; asking starts another
  EXPECT_EQ(sdk.GetPlacementContent("rewardedVideo"), nullptr);
  Seconds(0.6);
  ASSERT_TRUE(sdk.IsReady("rewardedVideo"));
  auto content = sdk.GetPlacementContent("rewardedVideo");
  ASSERT_NE(content, nullptr);
  EXPECT_TRUE(content->IsShowable());
}

TEST_F(StandIn, AShownPlacementReportsHowItEnded) {
  auto& sdk = AdSdks::Placement();
  sdk.Initialize("game", false);
  // The answers are dropped: asking about a placement that is not ready sets it loading.
  sdk.IsReady("rewardedVideo");
  sdk.IsReady("video");
  Seconds(0.6);
  std::vector<ShowResult> results;
  auto record = [&](ShowResult r) { results.push_back(r); };
  sdk.GetPlacementContent("rewardedVideo")->Show(record);
  EXPECT_FALSE(sdk.IsReady("rewardedVideo"));      // shown once: the next one loads
  // Refused at once, so Failed is recorded before the rewarded video, opened earlier, reports
  // Finished.
  sdk.GetPlacementContent("video")->Show(record);  // another ad is open
  Seconds(3.1);
  stage_->Close();
  // Leaves more than the 0.5 s load delay, so that the video placement has content to show again.
  Seconds(1.2);
  sdk.GetPlacementContent("video")->Show(record);  // an interstitial: no countdown, no skip
  EXPECT_FALSE(stage_->canSkip());
  Seconds(1.1);
  stage_->Close();
  ASSERT_TRUE(sdk.IsReady("rewardedVideo"));
  sdk.GetPlacementContent("rewardedVideo")->Show(record);
  Seconds(1.1);
  stage_->Skip();
  // In order: the refused video, the rewarded video closed at its end, the interstitial closed
  // after 1.1 s, and the second rewarded video skipped.
  EXPECT_EQ(results, (std::vector<ShowResult>{ShowResult::Failed, ShowResult::Finished, ShowResult::Finished,
                                              ShowResult::Skipped}));
}

}  // namespace
