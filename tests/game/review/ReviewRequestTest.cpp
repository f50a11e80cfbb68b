/*
 * Drives the review request flow from broadcast messages to a queued popup, an opened store page
 * or a platform prompt. ReviewRequests puts a real SQLite preference store in a temporary folder
 * and launches a ReviewManager on it, so Restart can close and reopen the store while the wall
 * clock moves. Tests send a good moment such as REACH_RANK, and HomeAsks then reports whether the
 * next HOME_LOADED queued a request. The last tests attach the rating prompts directly, and
 * ReviewTimes checks the timestamp text by itself.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/platform/Platform.h"
#include "engine/platform/SqlitePreferenceStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Sprite.h"
#include "engine/time/WallClock.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/GameConfig.h"
#include "game/popups/EventPopup.h"
#include "game/review/DesktopRatingPrompt.h"
#include "game/review/RequestRating.h"
#include "game/review/RequestReviewPopup.h"
#include "game/review/ReviewConfig.h"
#include "game/review/ReviewManager.h"
#include "game/review/ReviewUseCases.h"
#include "game/support/HomeFixture.h"
#include "testkit/TempDir.h"

using namespace std::chrono;

namespace {

// In seconds, the unit Restart and WallClock::Advance are given, so 3 * kDay is 259200.
constexpr int kDay = 24 * 3600;

/// The own review flow on a preference store in a folder, which a test can close and open again ("a restart") while
/// the wall clock is moved.
class ReviewRequests : public HomeTest {
 protected:
  // The clock, the store and the config have to be in place before Launch, because the manager
  // works with them from its first frame. Platform::Reset comes before SetPrefs so that the store
  // is installed on the fresh fakes.
  void SetUp() override {
    HomeTest::SetUp();
    fakes_ = engine::Platform::Reset();
    engine::WallClock::Set(sys_days{2026y / 3 / 1} + hours{10});
    store_ = std::make_unique<engine::SqlitePreferenceStore>(dir_.path());
    engine::Platform::SetPrefs(store_.get());
    hub_ = core_->node().AddComponent<CoreMessageBroadcaster>();
    auto& assets = engine::AssetDatabase::Instance();
    config_ = assets.Create<ReviewConfig>("review/test_config");
    // Three days is the span that the cool-down steps below are computed from; changing it means
    // changing those numbers too.
    config_->requestingCoolTimeByDay = 3;
    config_->storeAddress = "https://store.example/yorla";
    utility_ = assets.Create<ReviewUtility>("review/test_utility");
    Launch();
  }
  // The platform holds a plain pointer to the store, so it is reset before store_ destroys the
  // object.
  void TearDown() override {
    engine::Platform::Reset();
    store_.reset();
    engine::WallClock::Reset();
    HomeTest::TearDown();
  }

  /// Starts the manager, as at the launch of the app.
  void Launch() {
    engine::Node* n = engine_->scenes().GetScene("Core")->CreateRoot("Review");
    manager_ = n->AddComponent<ReviewManager>();
    // The assets are assigned after AddComponent but before the frame runs, so the manager has
    // both by then.
    manager_->reviewConfig = config_;
    manager_->reviewUtility = utility_;
    Frames(1);
  }
  /// Quits the app, closes the store, moves the clock by `seconds`, opens the store again and launches.
  void Restart(double seconds) {
    // The frame after Destroy lets the manager go while its preference store is still open.
    engine_->scenes().Destroy(&manager_->node());
    Frames(1);
    // Replaces the platform's plain pointer before store_.reset() frees the store it points to.
    engine::Platform::SetPrefs(std::unique_ptr<engine::PreferenceStore>());
    store_.reset();
    // The clock moves while neither store nor manager exists, so the next launch meets the new
    // time at once, as after a real absence.
    engine::WallClock::Advance(seconds);
    store_ = std::make_unique<engine::SqlitePreferenceStore>(dir_.path());
    engine::Platform::SetPrefs(store_.get());
    // The queue belongs to the fixture and outlives the manager, so requests left from the
    // previous run are dropped by hand.
    while (queue_->Dequeue()) {
    }
    Launch();
  }
  void Send(CoreMessage m) { hub_->BroadcastMessage(m, nullptr); }
  /// A home screen (HOME_LOADED) that the player leaves for a race; true when it queued a review request.
  bool HomeAsks() {
    // Comparing counts before and after ties the answer to this one HOME_LOADED, whatever the
    // queue already held.
    const std::size_t before = queue_->count();
    Send(CoreMessage::HOME_LOADED);
    const bool asked = queue_->count() != before;
    if (asked) {
      EXPECT_NE(dynamic_cast<ReviewRequestEventPopup*>(queue_->Dequeue().get()), nullptr);
    }
    // Sent after either outcome, so the next call is a new arrival at the home screen.
    Send(CoreMessage::START_GAME_LOADING);
    return asked;
  }
  // The fallback of -1 tells a key that was never written from a stored 0, which is what
  // firstPlaceCounter holds after the tenth win.
  int Pref(const char* key) const { return engine::Platform::Prefs().GetInt(key, -1); }

  // Stays the same across Restart, which is how the preferences carry over; declared before
  // store_, it is also destroyed after it.
  test_support::TempDir dir_{"yorla-review"};
  // Owned here; the platform only borrows it through SetPrefs.
  std::unique_ptr<engine::SqlitePreferenceStore> store_;
  engine::PlatformFakes fakes_{};
  CoreMessageBroadcaster* hub_ = nullptr;
  ReviewConfig* config_ = nullptr;
  ReviewUtility* utility_ = nullptr;
  // Replaced by each Launch, and dangling between the Destroy of its node and the next Launch.
  ReviewManager* manager_ = nullptr;
};

TEST_F(ReviewRequests, TheFirstBronzeAsksAtTheNextHomeScreenOfAFreshInstall) {
  EXPECT_FALSE(HomeAsks()) << "nothing scheduled yet";
  Send(CoreMessage::REACH_BRONZE);
  EXPECT_EQ(queue_->count(), 0u) << "a good moment only schedules";
  EXPECT_TRUE(HomeAsks());
  EXPECT_FALSE(HomeAsks()) << "one request per schedule";
  EXPECT_EQ(Pref("reachedBronze"), 1);
  EXPECT_EQ(engine::Platform::Prefs().GetString("lastRequestTime"), "2026-03-01-10:00:00");
}

TEST_F(ReviewRequests, BronzeSchedulesOnlyTheFirstTimeEverAcrossLaunches) {
  Send(CoreMessage::REACH_BRONZE);
  // Ten days is well past the three-day cool-down, so time cannot be what decides the answers
  // after a restart.
  Restart(10 * kDay);  // the schedule outlives the app
  EXPECT_TRUE(HomeAsks());
  Send(CoreMessage::REACH_BRONZE);
  EXPECT_FALSE(HomeAsks());
  Restart(10 * kDay);
  Send(CoreMessage::REACH_BRONZE);
  EXPECT_FALSE(HomeAsks());
  // A different good moment still gets through, so the refusals above come from the remembered
  // bronze and not from a general block.
  Send(CoreMessage::REACH_RANK);
  EXPECT_TRUE(HomeAsks());
}

TEST_F(ReviewRequests, EveryTenthFirstPlaceAsksAndTheCountSurvivesARestart) {
  for (int i = 0; i < 6; ++i) Send(CoreMessage::FIRST_PLACE);
  EXPECT_EQ(Pref("firstPlaceCounter"), 6);
  // Six wins before the restart and three after make nine, which only works if the counter is read
  // back from the store.
  Restart(60);
  for (int i = 0; i < 3; ++i) Send(CoreMessage::FIRST_PLACE);
  EXPECT_FALSE(HomeAsks()) << "the ninth does not";
  Send(CoreMessage::FIRST_PLACE);
  // The tenth win schedules the request and sets the counter back to 0 before any home screen is
  // reached.
  EXPECT_EQ(Pref("firstPlaceCounter"), 0);
  EXPECT_TRUE(HomeAsks()) << "the tenth does";
}

TEST_F(ReviewRequests, TheCoolDownHoldsAcrossARestartWithTheClockMoved) {
  Send(CoreMessage::REACH_RANK);
  ASSERT_TRUE(HomeAsks());
  struct Step {
    double advance;  // seconds, then a restart
    bool asks;
  };
  // Three days from the request at 10:00 on the first: still blocked a second before, asked a second after.
  for (const Step& s : {Step{1 * kDay, false}, Step{2 * kDay - 1, false}, Step{2, true}}) {
    // The advances add up: one day, then three days less a second, then three days and a second
    // after the first request. A refused home screen must not renew the stored time, or the last
    // step would be blocked too.
    Restart(s.advance);
    Send(CoreMessage::REACH_RANK);
    EXPECT_EQ(HomeAsks(), s.asks) << "after " << s.advance << " s more";
  }
  // A blocked schedule waits in memory for the home screen after the cool-down.
  Send(CoreMessage::REACH_RANK);
  // The last step of the loop was granted and began a new cool-down, so this request is refused at
  // first.
  EXPECT_FALSE(HomeAsks());
  engine::WallClock::Advance(3 * kDay + 1);
  EXPECT_TRUE(HomeAsks());
}

TEST_F(ReviewRequests, AGoodRatingOpensTheStoreAndEndsTheRequestsALowOneOnlyCloses) {
  Popup* popup = MakePopup(canvas_, "Review");
  auto* stars = popup->node().AddComponent<RequestReviewPopup>();
  stars->reviewUtility = utility_;
  stars->starOn = engine::Sprite::Get("icons/star");
  stars->starOff = engine::Sprite::Get("icons/lock");
  for (int i = 0; i < 5; ++i) {
    engine::Node* s = popup->node().CreateChild("Star" + std::to_string(i));
    s->AddComponent<engine::RectTransform>();
    stars->starImages.emplace_back(s->AddComponent<engine::Image>());
  }
  popup->Show();
  Frames(1);
  // Draws the row as text, a star for each image that has the starOn sprite and a dot otherwise,
  // so "**..." is a rating of 2.
  auto shown = [&] {
    std::string lit;
    for (auto& img : stars->starImages) lit += img->sprite == stars->starOn ? '*' : '.';
    return lit;
  };
  EXPECT_EQ(shown(), ".....");

  stars->SetRating(2);
  EXPECT_EQ(shown(), "**...");
  stars->Submit();
  Seconds(0.5);
  EXPECT_FALSE(popup->showingState.Value());
  EXPECT_TRUE(fakes_.urls->opened.empty());
  Send(CoreMessage::REACH_RANK);
  // Moves past the cool-down so that only the effect of the low rating is tested.
  engine::WallClock::Advance(3 * kDay + 1);
  EXPECT_TRUE(HomeAsks()) << "a low rating keeps requests possible";

  popup->Show();
  // Together with the 2 above this pins the border: 3 is the lowest rating that opens the store.
  stars->SetRating(3);
  EXPECT_EQ(shown(), "***..");
  stars->Submit();
  EXPECT_EQ(fakes_.urls->opened, std::vector<std::string>{"https://store.example/yorla"});
  EXPECT_EQ(Pref("alreadyReviewed"), 1);
  // Thirty days rule out the cool-down, and the restart makes the new manager rely on the stored
  // alreadyReviewed.
  Restart(30 * kDay);
  Send(CoreMessage::REACH_RANK);
  EXPECT_FALSE(HomeAsks()) << "never again after the store";
}

TEST_F(ReviewRequests, AnUnreadableLastRequestTimeCountsAsNow) {
  for (const char* bad : {"yesterday", "2026-02-30-10:00:00", "2026-03-01T10:00:00", ""}) {
    engine::Platform::Prefs().SetString("lastRequestTime", bad);
    // Launches again without moving the clock, so the new manager meets the bad text at the same
    // moment.
    Restart(0);
    Send(CoreMessage::REACH_RANK);
    EXPECT_FALSE(HomeAsks()) << '"' << bad << '"';
    // The bad text has been replaced by the current time, so the cool-down runs from now and can
    // end.
    EXPECT_EQ(engine::Platform::Prefs().GetString("lastRequestTime"), ReviewUseCases::Format(ReviewUseCases::Now()))
        << '"' << bad << '"';
  }
}

TEST(ReviewTimes, TheStoredFormatReadsBackAndRejectsNearMisses) {
  const auto t = sys_days{1994y / 11 / 28} + hours{23} + minutes{5} + seconds{9};
  EXPECT_EQ(ReviewUseCases::Format(t), "1994-11-28-23:05:09");
  EXPECT_EQ(ReviewUseCases::Parse("1994-11-28-23:05:09"), t);
  // The entries break the format in different ways: a space for the dash, hour 24, month 13, a
  // one-digit second, a trailing letter, and a sign where a digit belongs.
  for (const char* bad : {"1994-11-28 23:05:09", "1994-11-28-24:00:00", "1994-13-01-00:00:00", "1994-11-28-23:05:9",
                          "1994-11-28-23:05:09Z", "+994-11-28-23:05:09"})
    EXPECT_FALSE(ReviewUseCases::Parse(bad)) << bad;
}

/// A platform prompt that records what it was asked to show.
class RecordingPrompt : public StoreReviewPrompt {
 public:
  bool CanRequestRating() override { return allowed; }
  // Null texts mean the platform's own wording, recorded as "default".
  void RequestRating(const RatingPromptTexts* texts) override { shown.push_back(texts ? texts->title : "default"); }
  bool allowed = true;
  std::vector<std::string> shown;
};

TEST_F(ReviewRequests, ThePlatformPromptSpeaksKoreanOnKoreanDevicesAndKeepsItsOwnLimits) {
  // Without the manager only RequestRating answers the messages. manager_ dangles from here on, so
  // Restart must not be used in this test.
  engine_->scenes().Destroy(&manager_->node());
  auto* gameConfig = engine::AssetDatabase::Instance().Create<GameConfig>("core/review_test_config");
  engine::Node* n = engine_->scenes().GetScene("Core")->CreateRoot("Rating");
  auto* prompt = n->AddComponent<RecordingPrompt>();
  auto* rating = n->AddComponent<RequestRating>();
  rating->gameConfig = gameConfig;
  rating->prompt = prompt;
  Frames(1);

  prompt->allowed = false;
  Send(CoreMessage::REACH_RANK);
  Send(CoreMessage::HOME_LOADED);
  EXPECT_TRUE(prompt->shown.empty());
  prompt->allowed = true;
  // No new REACH_RANK was sent: the schedule survived the refusal and is served once the prompt
  // allows it.
  Send(CoreMessage::HOME_LOADED);
  gameConfig->SetSystemLanguage(engine::SystemLanguage::Korean);
  // The clock has not moved since the first prompt, so the manager's three-day cool-down plays no
  // part here.
  Send(CoreMessage::REACH_RANK);
  Send(CoreMessage::HOME_LOADED);
  EXPECT_EQ(prompt->shown, (std::vector<std::string>{"default", "       평가해주세요! $PRODUCT_NAME"}));
  EXPECT_EQ(RequestRating::KoreanTexts().feedbackButton, RequestRating::KoreanTexts().rateButton);
}

TEST_F(ReviewRequests, TheDesktopPromptOpensTheStoreOnlyForAGoodRating) {
  Popup* popup = MakePopup(canvas_, "Prompt");
  auto* prompt = popup->node().AddComponent<DesktopRatingPrompt>();
  prompt->title = popup->popupMessage;
  prompt->storeAddress = "https://store.example/yorla";
  Frames(1);
  EXPECT_TRUE(prompt->CanRequestRating());
  prompt->RequestRating(nullptr);
  EXPECT_EQ(prompt->title->text, "Rate Yorla");
  EXPECT_FALSE(prompt->CanRequestRating()) << "once per run";
  prompt->SetRating(2);
  prompt->Rate();
  EXPECT_TRUE(fakes_.urls->opened.empty());
  // A low rating does not use up the prompt: a later good one still opens the store.
  prompt->SetRating(4);
  prompt->Rate();
  EXPECT_EQ(fakes_.urls->opened.size(), 1u);
}

}  // namespace
