/*
 * Tests the home screen's start control, page swipes, back button and heart timer, from plain
 * function calls up to a small live scene. The timer text and the swipe rule are static functions,
 * checked through tables. The fixture builds a core scene and a home scene around one shared model
 * and a scripted server. Its tests put touches, key presses, model changes or start calls in, step
 * frames where an effect needs them, and read back the page index, popup states, recorded messages
 * and server calls.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"
#include "game/collection/CharacterView.h"
#include "game/core/CoreMessageBroadcaster.h"
#include "game/core/CoreSystem.h"
#include "game/core/GameConfig.h"
#include "game/hearts/HeartManager.h"
#include "game/home/CharacterPageLink.h"
#include "game/home/HomeManager.h"
#include "game/home/HomeMenues.h"
#include "game/home/TopBanner.h"
#include "game/popups/BackbuttonManager.h"
#include "game/popups/BackbuttonProxy.h"
#include "game/popups/Popup.h"
#include "game/support/ScriptedNetworkManager.h"
#include "game/translation/YorlaDictionarySet.h"
#include "game/translation/YorlaTranslationService.h"
#include "support/EngineFixture.h"

using namespace std::chrono_literals;
using State = HeartManager::State;

// The format depends on the state and, for Free, on the time left. Free shows whole days rounded
// down from 24 h up (47:59 gives "1 Day"), hours and minutes from 1 h up (90 min gives "01:30"),
// and minutes and seconds below that (59 min 5 s gives "59:05"). Full ignores the time left.
TEST(TopBanner, HeartTimerTextInEveryState) {
  struct Case {
    State state;
    std::chrono::seconds left;
    const char* text;
  } cases[] = {
      {State::Full, 0s, "Full"},
      {State::Full, 600s, "Full"},
      {State::Free, 49h, "2 Days"},
      {State::Free, 48h, "2 Days"},
      {State::Free, 47h + 59min, "1 Day"},
      {State::Free, 25h, "1 Day"},
      {State::Free, 24h, "1 Day"},
      {State::Free, 23h + 59min + 59s, "23:59"},
      {State::Free, 90min, "01:30"},
      {State::Free, 1h, "01:00"},
      {State::Free, 59min + 5s, "59:05"},
      {State::Free, 0s, "00:00"},
      {State::Normal, 1h + 2min + 3s, "02:03"},  // hours are not shown while hearts refill
      {State::Normal, 14min + 59s, "14:59"},
      {State::Empty, 15min, "15:00"},
      {State::Empty, -3s, "00:00"},  // a countdown that has just run out never shows a negative time
  };
  for (const Case& c : cases)
    EXPECT_EQ(TopBanner::HeartTimerText(c.state, c.left), c.text)
        << "state " << static_cast<int>(c.state) << ", " << c.left.count() << " s left";
}

/// The shipped dictionaries on a Korean device.
class TopBannerInKorean : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Platform::Reset().device->SetLanguageOverride(engine::SystemLanguage::Korean);
    engine::Node* n = engine_->scenes().CreateScene("Core")->CreateRoot("Translation");
    // The node stays inactive until the dictionaries are assigned, so the service already has them
    // when the node is switched on.
    n->SetActive(false);
    n->AddComponent<YorlaTranslationService>()->dictionarySet =
        engine::AssetDatabase::Instance().Load<YorlaDictionarySet>("translation/dictionaries");
    n->SetActive(true);
  }
  // The language override sits in the platform, outside this fixture; without the reset Korean
  // could carry over into tests that run later.
  void TearDown() override {
    engine::Platform::Reset();
    EngineTest::TearDown();
  }
};

// The words change with the language, the clock format does not: 90 minutes read "01:30" here as
// well.
TEST_F(TopBannerInKorean, TheHeartTimersWordsAreTranslated) {
  EXPECT_EQ(TopBanner::HeartTimerText(State::Full, 0s), "가득");
  EXPECT_EQ(TopBanner::HeartTimerText(State::Free, 49h), "2일");
  EXPECT_EQ(TopBanner::HeartTimerText(State::Free, 25h), "1일");
  EXPECT_EQ(TopBanner::HeartTimerText(State::Free, 90min), "01:30");
}

// The step comes from the x of the first sample minus the x of the fifth: 400 - 340 = 60 gives 1,
// 300 - 360 = -60 gives -1. The distance must be more than 50, so 400 - 350 gives 0, and with
// fewer than five samples there is nothing to compare. The y values play no part.
TEST(HomeMenues, OnlyTheFirstFiveFramesOfATouchDecide) {
  using V = engine::Vec2;
  struct Case {
    const char* what;
    std::vector<V> samples;
    int step;
  } cases[] = {
      {"a swipe of 60 to the left shows the page on the right", {{400, 0}, {385, 0}, {370, 0}, {355, 0}, {340, 0}}, 1},
      {"a swipe of 60 to the right shows the page on the left", {{300, 0}, {315, 0}, {330, 0}, {345, 0}, {360, 0}}, -1},
      {"a touch of four frames is no swipe", {{400, 0}, {300, 0}, {200, 0}, {100, 0}}, 0},
      {"40 in the first five frames is no swipe, however far the finger goes after",
       {{400, 0}, {390, 0}, {380, 0}, {370, 0}, {360, 0}, {100, 0}, {0, 0}},
       0},
      {"exactly 50 is no swipe", {{400, 0}, {400, 0}, {400, 0}, {400, 0}, {350, 0}}, 0},
      {"a vertical drag is no swipe", {{400, 0}, {400, 100}, {400, 200}, {400, 300}, {400, 400}}, 0},
      {"only the 1st and the 5th sample count", {{400, 0}, {0, 0}, {0, 0}, {0, 0}, {340, 0}, {700, 0}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(HomeMenues::SwipeStep(c.samples), c.step) << c.what;
}

namespace {

/// A core scene with the locator, the message hub, a heart manager and the back-button stack over a scripted server,
/// and a home scene with three pages and the home manager.
class HomeScreenTest : public EngineTest {
 protected:
  // No frame is stepped until the last line, so the components have their fields, and the model a
  // user with 5 hearts, before the first frame runs.
  void SetUp() override {
    EngineTest::SetUp();
    engine::Input::Reset();
    engine::Scene* core = engine_->scenes().CreateScene("Core");
    engine::Node* c = core->CreateRoot("CoreSystem");
    core_ = c->AddComponent<CoreSystem>();
    c->AddComponent<CoreMessageBroadcaster>();
    backbutton_ = c->AddComponent<BackbuttonManager>();
    net_ = c->AddComponent<ScriptedNetworkManager>();
    config_.usePseudoNetwork = true;
    core_->gameConfig = &config_;
    core_->pseudoNetworkManager = net_;
    core_->backbuttonManager = backbutton_;
    hearts_ = core->CreateRoot("Hearts")->AddComponent<HeartManager>();
    hearts_->aPIData = &model_;
    core_->heartManager = hearts_;
    SetHearts(5);

    engine::Scene* home = engine_->scenes().CreateScene("Home");
    engine::Node* canvas = home->CreateRoot("Canvas");
    canvas->AddComponent<engine::RectTransform>()->SetSizeDelta({720, 1280});
    engine::Node* pages = canvas->CreateChild("Pages");
    pages->AddComponent<engine::RectTransform>();
    menues_ = pages->AddComponent<HomeMenues>();
    pages->AddComponent<BackbuttonProxy>();
    for (int i = 0; i < 3; ++i) {
      auto* r = pages->CreateChild("Page" + std::to_string(i))->AddComponent<engine::RectTransform>();
      r->SetSizeDelta({720, 1280});
      // The pages stand at x = -720, 0 and 720, so page 1 is the one in view while the container
      // is at 0.
      r->SetAnchoredPosition({720.f * static_cast<float>(i - 1), 0});
      menues_->menues.emplace_back(r);
    }
    itemPopup_ = MakePopup(canvas, "ItemPopup");
    heartPopup_ = MakePopup(canvas, "HeartPopup");
    home_ = home->CreateRoot("Home")->AddComponent<HomeManager>();
    home_->aPIModel = &model_;
    home_->gameConfig = &config_;
    home_->itemPopup = itemPopup_;
    home_->heartPopup = heartPopup_;
    home_->tutorialScene = "";  // no tutorial course in these tests
    // Listening starts before the first frame, so messages sent while the scenes start are
    // recorded too.
    if (CoreMessageBroadcaster* hub = CoreMessageBroadcaster::GetInstance())
      hub->OnMessageReceived.Add(this, [this](CoreMessage m, const std::shared_ptr<CoreMessageArgument>&) {
        sent_.push_back(std::string(ToString(m)));
      });
    Frames(1);
  }
  // Input is global state: a finger or key left down would otherwise reach the next test.
  void TearDown() override {
    engine::Input::Reset();
    EngineTest::TearDown();
  }

  Popup* MakePopup(engine::Node* parent, const std::string& name) {
    engine::Node* n = parent->CreateChild(name);
    n->AddComponent<engine::RectTransform>();
    return n->AddComponent<Popup>();
  }
  // Replaces the whole user, not just the hearts: shield and booster go back to 1 each, and the
  // tests' expected item counts start from there.
  void SetHearts(int n, bool doneTutorial = true) {
    auto user = std::make_shared<YorlaAPI::User>();
    user->user_state = std::make_shared<YorlaAPI::UserState>();
    user->user_state->heart = n;
    user->user_state->done_tutorial = doneTutorial;
    user->user_state->shield = 1;
    user->user_state->booster = 1;
    model_.SetUser(user);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine_->Step(engine::kManualFrame);
  }
  /// Holds the first finger down over the given x positions, one a frame, then lifts it for a frame.
  void Drag(const std::vector<float>& xs) {
    // One frame per position makes each x one sample, so the length of the list decides whether
    // the drag reaches the five samples a swipe needs.
    for (float x : xs) {
      engine::Input::SetTouch(true, {x, 640});
      Frames(1);
    }
    // The finger lifts where it last was, which adds no movement of its own. The list must not be
    // empty, since its last element is read here.
    engine::Input::SetTouch(false, {xs.back(), 640});
    Frames(1);
  }
  // The key goes down and up before the frame is stepped, so the tests rely on that frame still
  // seeing the press.
  void Back() {
    engine::Input::PressKey(engine::Key::Escape);
    engine::Input::ReleaseKey(engine::Key::Escape);
    Frames(1);
  }
  int Sent(const std::string& m) const { return static_cast<int>(std::count(sent_.begin(), sent_.end(), m)); }
  // Compares the whole recorded text, so "UseItem shield -" and "UseItem - -" are counted apart.
  int Calls(const std::string& c) const {
    return static_cast<int>(std::count(net_->calls.begin(), net_->calls.end(), c));
  }
  // A null answer stands for a refusal by the server, a non-null one for success.
  auto Answer(bool ok) {
    return [ok]() -> std::shared_ptr<YorlaAPI::Unit> { return ok ? std::make_shared<YorlaAPI::Unit>() : nullptr; };
  }
  // The state is built when the answer is called for, not when the test sets it up, so it starts
  // from what the model holds at that moment and takes one heart off.
  auto HeartAnswer(bool ok) {
    return [this, ok]() -> std::shared_ptr<YorlaAPI::UserState> {
      if (!ok) return nullptr;
      auto s = std::make_shared<YorlaAPI::UserState>(*model_.userState->Value());
      s->heart -= 1;
      // The copied state may still carry the old item counts; without these two lines the answer
      // to the heart request could give a spent shield back.
      s->shield = model_.shield->Value();  // the server spent the items too
      s->booster = model_.booster->Value();
      return s;
    };
  }

  // The components are handed the addresses of the config and the model, so a change a test makes
  // to either is seen by the managers without assigning it again.
  GameConfig config_;
  YorlaAPI::YorlaAPIModel model_;
  CoreSystem* core_ = nullptr;
  BackbuttonManager* backbutton_ = nullptr;
  ScriptedNetworkManager* net_ = nullptr;
  HeartManager* hearts_ = nullptr;
  HomeMenues* menues_ = nullptr;
  HomeManager* home_ = nullptr;
  Popup* itemPopup_ = nullptr;
  Popup* heartPopup_ = nullptr;
  std::vector<std::string> sent_;
};

}  // namespace

// The tutorial is decided first, the hearts second. A new player with 5 hearts gets the tutorial
// and no popup; a player who finished it gets the heart popup at 0 hearts and the item popup from
// 1 heart up.
TEST_F(HomeScreenTest, TheStartControlOffersTheTutorialTheHeartPopupOrTheItems) {
  struct Case {
    int hearts;
    bool doneTutorial;
    const char* tutorialScene;
    bool tutorialSent, heartPopup, itemPopup;
  } cases[] = {
      {0, true, "Tutorial", false, true, false},
      {1, true, "Tutorial", false, false, true},
      {5, true, "Tutorial", false, false, true},
      // The tutorial first, whatever the hearts.
      {0, false, "Tutorial", true, false, false},
      {5, false, "Tutorial", true, false, false},
      // Without the tutorial course in the data the start goes on as for a player who finished it.
      {0, false, "NoSuchCourse", false, true, false},
      {3, false, "NoSuchCourse", false, false, true},
  };
  for (const Case& c : cases) {
    SetHearts(c.hearts, c.doneTutorial);
    home_->tutorialScene = c.tutorialScene;
    // All rows run on one fixture, so the messages and popups of the row before are cleared first.
    // Setting the popup state directly takes effect without waiting for a close.
    sent_.clear();
    itemPopup_->showingState.SetValue(false);
    heartPopup_->showingState.SetValue(false);
    home_->TryStartGame();
    EXPECT_EQ(Sent("START_TUTORIAL"), c.tutorialSent ? 1 : 0) << c.hearts << " hearts";
    EXPECT_EQ(heartPopup_->showingState.Value(), c.heartPopup) << c.hearts << " hearts";
    EXPECT_EQ(itemPopup_->showingState.Value(), c.itemPopup) << c.hearts << " hearts";
  }
}

// A start has two waits, one for the items and one for the heart, and a further start is tried in
// each. Only the first may count: the shield goes from 1 to 0, the unchosen booster stays at 1 and
// the hearts go from 5 to 4.
TEST_F(HomeScreenTest, ASecondStartWhileTheFirstWaitsIsIgnored) {
  // Holds the server's answers back until AnswerPending, which opens the gap the repeated starts
  // fall into.
  net_->deferred = true;
  net_->useItem = Answer(true);
  hearts_->networkManager = net_;
  net_->useHeart = HeartAnswer(true);
  config_.playerUsingShield = true;
  home_->StartGame();
  home_->StartGame();
  EXPECT_EQ(Calls("UseItem shield -"), 1);
  net_->AnswerPending();  // the items: then the heart is asked for
  home_->StartGame();
  net_->AnswerPending();  // the heart
  EXPECT_EQ(Calls("UseItem shield -"), 1);
  EXPECT_EQ(Calls("UseHeart"), 1);
  EXPECT_EQ(Sent("START_GAME_LOADING"), 1);
  EXPECT_EQ(model_.shield->Value(), 0);
  EXPECT_EQ(model_.booster->Value(), 1);
  EXPECT_EQ(model_.heart->Value(), 4);
  EXPECT_TRUE(home_->gameStarted);
}

// Three starts on one fixture: the items refused, then the heart refused, then both granted. A
// refusal has to clear the waiting state, or the next start would be ignored like a double press.
// The call counts run on through the test, so the three item requests add up at the end.
TEST_F(HomeScreenTest, ARefusedItemOrHeartLetsTheNextStartThrough) {
  hearts_->networkManager = net_;
  net_->useItem = Answer(false);
  home_->StartGame();
  EXPECT_FALSE(home_->gameStarted);
  EXPECT_EQ(Calls("UseHeart"), 0);

  net_->useItem = Answer(true);
  net_->useHeart = HeartAnswer(false);
  home_->StartGame();
  EXPECT_FALSE(home_->gameStarted);
  EXPECT_EQ(Calls("UseHeart"), 1);
  EXPECT_EQ(Sent("START_GAME_LOADING"), 0);

  net_->useHeart = HeartAnswer(true);
  home_->StartGame();
  EXPECT_EQ(Calls("UseItem - -"), 3);  // asked even with no item chosen
  EXPECT_EQ(Sent("START_GAME_LOADING"), 1);
  EXPECT_TRUE(home_->gameStarted);
}

// The same swipe rule as in the table, here driven by real touches and starting from page 1. The
// step is added to the page index and kept within 0 and 2.
TEST_F(HomeScreenTest, SwipesStepOnePageAndStopAtTheEnds) {
  Drag({400, 385, 370, 355, 340});  // 60 to the left: the page on the right
  EXPECT_EQ(menues_->menuIndex.Value(), 2);
  Drag({400, 385, 370, 355, 340, 0});  // on the last page: clamped
  EXPECT_EQ(menues_->menuIndex.Value(), 2);
  Drag({300, 400, 500, 600});  // four frames: nothing
  EXPECT_EQ(menues_->menuIndex.Value(), 2);
  Drag({300, 310, 320, 330, 340, 700});  // 40 in its first five frames
  EXPECT_EQ(menues_->menuIndex.Value(), 2);
  Drag({300, 315, 330, 345, 360, 900});  // one step per release, however far
  EXPECT_EQ(menues_->menuIndex.Value(), 1);
  Frames(30);  // the slide centres the page in view
  auto* container = menues_->GetComponent<engine::RectTransform>();
  EXPECT_NEAR(container->anchoredPosition().x, 0, 0.01);
  // Page 0 stands at -720, so the container has to slide to +720 to bring it into view.
  menues_->Focus(0);
  Frames(30);
  EXPECT_NEAR(container->anchoredPosition().x, 720, 0.01);
}

TEST_F(HomeScreenTest, BackFromASidePageReturnsHomeAndSwipingHomeTakesTheEntryOff) {
  Frames(70);  // past the back button's cool-down
  // The size is taken as a base to compare with, so the test counts just the entry that a side
  // page adds.
  const std::size_t quitOnly = backbutton_->backbuttonEventStack().size();
  menues_->Focus(2);
  Frames(1);
  EXPECT_EQ(backbutton_->backbuttonEventStack().size(), quitOnly + 1);
  Back();
  EXPECT_EQ(menues_->menuIndex.Value(), 1);
  EXPECT_EQ(backbutton_->backbuttonEventStack().size(), quitOnly);

  Frames(70);
  menues_->Focus(0);
  Frames(1);
  // From page 0 this swipe of 60 steps to page 1. An entry left on the stack would use up the next
  // back press although the player is already on the middle page.
  Drag({400, 385, 370, 355, 340});  // swiped back to the middle page: its entry leaves the stack
  EXPECT_EQ(menues_->menuIndex.Value(), 1);
  EXPECT_EQ(backbutton_->backbuttonEventStack().size(), quitOnly);
}

// The manager starts at Full with 5 hearts. If it went on listening to the values of the old
// model, the 0 hearts set afterwards would not reach it and it would stay at Full.
TEST_F(HomeScreenTest, TheHeartManagerFollowsAModelMadeAnew) {
  EXPECT_EQ(hearts_->currentState.Value(), State::Full);
  model_.InitializeAPIData();  // as the start-up's model download does after the managers started
  SetHearts(0);
  Frames(1);
  EXPECT_EQ(hearts_->currentState.Value(), State::Empty);
}

// The view does not know the pages; the link between them turns the failed draw into a page
// change. No frame is stepped before the check, so the change has to happen within the purchase
// call.
TEST_F(HomeScreenTest, ADrawShortOfPearlsSendsThePlayerToTheShopPage) {
  engine::Node* page = engine_->scenes().GetScene("Home")->CreateRoot("CharacterPage");
  auto* view = page->AddComponent<CharacterView>();
  view->apiModel = &model_;
  auto* link = engine_->scenes().GetScene("Home")->CreateRoot("Link")->AddComponent<CharacterPageLink>();
  link->characterView = view;
  link->homeMenues = menues_;
  Frames(1);
  // One pearl less than a draw needs is the largest amount that still falls short, so this tests
  // the very edge of the price check.
  model_.pearl->SetValue(CharacterView::kDrawPearls - 1);
  view->PurchaseRandomCharacter();
  EXPECT_EQ(menues_->menuIndex.Value(), CharacterView::kShopPage);
}
