/*
 * Takes the loading state through its pipeline of steps and watches progress, consent and the
 * loading screen on the way. Each step starts when the one before reports done, and the lobby
 * follows half a second after the last. The consent tests put real steps at the front of the
 * pipeline, while the bar tests hold recorded steps open to catch the animation midway. Everything
 * must be wired before Launch, which starts the first step at once.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/platform/MemoryPreferenceStore.h"
#include "engine/platform/UrlOpener.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/GameConfig.h"
#include "game/core/SpriteSet.h"
#include "game/startup/ActivateCoreSystems.h"
#include "game/startup/FirstAgree.h"
#include "game/startup/InitialLoadingBar.h"
#include "game/startup/InitializeSetup.h"
#include "game/support/StartupFixture.h"

namespace {

using Journal = std::vector<std::string>;

// Progress counts the step now running, not the ones finished: with four steps, finishing the
// first starts the second and gives 2/4 = 0.5, and 1 is reached while the last still runs. At
// launch it is 0.
TEST_F(StartupTest, StepsRunInTurnAndTheStateIsLeftHalfASecondAfterTheLast) {
  RecordedStep* steps[] = {Step("a", true), Step("b", true), Step("c", true), Step("d", true)};
  for (auto* s : steps) loader_->initialLoadingPipeline.push_back(s);
  int homeLoaded = 0;
  // Subscribed before the launch so that no notice is missed, and tied to the loader's lifetime.
  loader_->OnHomeSceneLoaded().Subscribe([&] { ++homeLoaded; }).AddTo(loader_);
  Launch();
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
  EXPECT_EQ(journal_, Journal{"a"});
  EXPECT_FLOAT_EQ(loader_->progress.Value(), 0.f);

  const float expected[] = {0.5f, 0.75f, 1.f};
  for (int i = 0; i < 3; ++i) {
    Frames(3);
    EXPECT_EQ(journal_.size(), static_cast<std::size_t>(i + 1)) << "the next step waits for this one";
    steps[i]->ProcessDone();
    EXPECT_FLOAT_EQ(loader_->progress.Value(), expected[i]) << i;
    // No frame has passed since ProcessDone, so the next step must have started inside that call.
    EXPECT_EQ(journal_.back(), steps[i + 1]->name);
  }
  steps[3]->ProcessDone();
  // Half a second is 30 frames at the target rate of 60; the checks at 29 and 31 leave a frame of
  // slack on either side.
  Frames(29);
  EXPECT_EQ(Current(), "Loading");
  EXPECT_EQ(homeLoaded, 0);
  Frames(2);
  EXPECT_EQ(Current(), "Lobby");
  EXPECT_EQ(homeLoaded, 1);
  EXPECT_EQ(journal_, (Journal{"a", "b", "c", "d"}));
}

TEST_F(StartupTest, SingleStepFinishingAtOnceStillWaitsHalfASecond) {
  loader_->initialLoadingPipeline = {Step("only")};
  Launch();
  Frames(28);
  EXPECT_EQ(Current(), "Loading");
  Frames(3);
  EXPECT_EQ(Current(), "Lobby");
}

TEST_F(StartupTest, EmptyOrBrokenPipelineIsAnErrorOfTheSceneData) {
  EXPECT_THROW(loader_->StartInitialLoadingPipeline(), std::out_of_range);
  // The list is checked as a whole before anything runs: the valid first step must not start when
  // the second reference is unset.
  loader_->initialLoadingPipeline = {Step("a"), engine::Ref<InitialLoadingProcess>()};
  EXPECT_THROW(loader_->StartInitialLoadingPipeline(), std::out_of_range);
  EXPECT_TRUE(journal_.empty());
}

/// The first steps of the real pipeline: set-up, consent, activation of a manager node, then a recorder.
class ConsentTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    setup_ = screen_->CreateRoot("Setup")->AddComponent<InitializeSetup>();
    setup_->gameConfig = &config_;
    notice_ = MakePopup(canvas_, "Notice");
    agree_ = screen_->CreateRoot("Agree")->AddComponent<FirstAgree>();
    agree_->gameConfig = &config_;
    agree_->noticePopup = notice_;
    agree_->koreanSet = &korean_;
    korean_.taggedSpriteList = {{"p0", engine::Sprite::Get("characters/0_body")},
                                {"p1", engine::Sprite::Get("characters/1_body")}};
    for (int i = 0; i < 2; ++i) {
      auto* img = notice_->node().CreateChild("Picture" + std::to_string(i))->AddComponent<engine::Image>();
      // A known starting sprite lets a test tell a picture left alone from one that was replaced.
      img->sprite = engine::Sprite::White();
      agree_->images.push_back(img);
    }
    managers_ = core_->node().CreateChild("Managers");
    managers_->SetActive(false);
    activate_ = screen_->CreateRoot("Activate")->AddComponent<ActivateCoreSystems>();
    // This path has to lead to the managers node made above, which stays inactive until the
    // activation step runs.
    activate_->coreSystemsObjects = {"Core/CoreSystem/Managers"};
    loader_->initialLoadingPipeline = {setup_, agree_, activate_, Step("signIn")};
  }

  GameConfig config_;
  SpriteSet korean_;
  InitializeSetup* setup_ = nullptr;
  Popup* notice_ = nullptr;
  FirstAgree* agree_ = nullptr;
  engine::Node* managers_ = nullptr;
  ActivateCoreSystems* activate_ = nullptr;
};

TEST_F(ConsentTest, FirstLaunchWaitsForAgreeAndLaterLaunchesPassAtOnce) {
  Launch();
  Frames(20);
  EXPECT_TRUE(notice_->showingState.Value());
  EXPECT_TRUE(journal_.empty());
  EXPECT_FALSE(managers_->activeSelf());
  // The consent step is the second of four, hence 2/4.
  EXPECT_FLOAT_EQ(loader_->progress.Value(), 0.5f);

  agree_->Accept();
  agree_->Accept();  // a second tap while the notice closes starts nothing twice
  // Storing the consent, activating the managers and running the last step all happen within
  // Accept, with no frame in between.
  EXPECT_EQ(fakes_.prefs->GetInt("agreed"), 1);
  EXPECT_TRUE(managers_->activeSelf());
  EXPECT_EQ(journal_, Journal{"signIn"});
  Frames(31);
  EXPECT_EQ(Current(), "Lobby");
  EXPECT_FALSE(notice_->showingState.Value());
}

TEST_F(ConsentTest, StoredConsentSkipsTheNotice) {
  // The step accepts each of these non-zero values as consent, not just the 1 that Accept stores.
  // The last one, -1, is still stored when the whole pipeline is launched below.
  for (int stored : {1, 7, -1}) {
    SCOPED_TRACE(stored);
    fakes_.prefs->SetInt("agreed", stored);
    journal_.clear();
    agree_->ExecuteProcess();
    EXPECT_FALSE(notice_->showingState.Value());
  }
  Launch();
  EXPECT_EQ(journal_, Journal{"signIn"});
}

TEST_F(ConsentTest, KoreanDeviceSeesTheKoreanPictures) {
  // English goes first, while the pictures still hold the sprites from SetUp. The set-up step must
  // run before the consent step, because it writes the device's language into the config that the
  // consent step reads.
  for (auto lang : {engine::SystemLanguage::English, engine::SystemLanguage::Korean}) {
    SCOPED_TRACE(engine::LanguageName(lang));
    fakes_.device->SetLanguageOverride(lang);
    setup_->ExecuteProcess();
    EXPECT_EQ(config_.systemLanguage, lang);
    agree_->ExecuteProcess();
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(agree_->images[i]->sprite,
                lang == engine::SystemLanguage::Korean ? korean_.GetSprite(i) : engine::Sprite::White());
  }
}

// The first call uses the config's default host. The second host ends in a slash, and the opened
// address must still have just one slash there.
TEST_F(ConsentTest, TermsLinkOpensTheTermsPageOfTheConfiguredSite) {
  agree_->OpenPolicyLink();
  config_.termsHost = "https://yorla.example/";
  agree_->OpenPolicyLink();
  EXPECT_EQ(fakes_.urls->opened,
            (std::vector<std::string>{"http://127.0.0.1:8080/v1/terms/", "https://yorla.example/v1/terms/"}));
}

// Each side gets 10 units to spare, and the wider need decides. For 1080x2400 the height asks for
// 2410, so the width is 1205; for 1080x1920 the width asks for 1090, so the height is 2180. The
// result is divided by the canvas scale: at 0.5, 1205 becomes 2410.
TEST(LoadingBarSize, CoversTheScreenWithTheArtTwiceAsTallAsWide) {
  struct Case {
    float w, h, canvasScale, x, y;
  };
  for (const Case& c : {Case{1080, 2400, 1, 1205, 2410}, Case{1080, 1920, 1, 1090, 2180}, Case{720, 1440, 1, 730, 1460},
                        Case{1080, 2400, 0.5f, 2410, 4820}}) {
    const engine::Vec2 s = InitialLoadingBar::CoverSize(c.w, c.h, c.canvasScale);
    EXPECT_FLOAT_EQ(s.x, c.x) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(s.y, c.y) << c.w << "x" << c.h;
  }
}

/// A loading screen: canvas, artwork with the bar and the spinner.
class LoadingBarTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    engine::Node* art = canvas_->CreateChild("LoadingArt");
    art->AddComponent<engine::RectTransform>();
    bar_ = art->AddComponent<InitialLoadingBar>();
    bar_->initialLoader = loader_;
    engine::Node* fill = art->CreateChild("Bar");
    bar_->bar = fill->AddComponent<engine::RectTransform>();
    bar_->bar->SetSizeDelta({10, 40});
    bar_->circle = art->CreateChild("Spinner");
    bar_->myCanvas = canvas_;
  }
  float Width() const { return bar_->bar->size().x; }
  InitialLoadingBar* bar_ = nullptr;
};

TEST_F(LoadingBarTest, BarFillsWithTheProgressAndTheSpinnerTurns) {
  RecordedStep* a = Step("a", true);
  RecordedStep* b = Step("b", true);
  // The third step is never finished, so the loading state is not left and the bar stays in place
  // for the whole test.
  loader_->initialLoadingPipeline = {a, b, Step("c", true)};
  Launch();
  Frames(30);
  // The bar runs from 70 at no progress to 680 when full, so its width is 70 + 610 * progress. Its
  // height keeps the 40 from SetUp.
  EXPECT_FLOAT_EQ(Width(), 70.f);
  EXPECT_FLOAT_EQ(bar_->bar->size().y, 40.f);
  const float turned = bar_->circle->localRotation();
  Frames(3);
  // The spinner turns 10 degrees a frame.
  EXPECT_FLOAT_EQ(bar_->circle->localRotation() - turned, 30.f);

  a->ProcessDone();  // 2/3
  Frames(6);
  const float midway = Width();
  EXPECT_GT(midway, 70.f);
  EXPECT_LT(midway, 70.f + 610.f * 2 / 3);
  b->ProcessDone();  // 1: the running animation jumps to its end first, then the next one starts from there
  // Read without a frame in between: the width is already 70 + 610 * 2/3, about 476.7, where the
  // interrupted animation was heading.
  EXPECT_FLOAT_EQ(Width(), 70.f + 610.f * 2 / 3);
  Frames(21);
  EXPECT_FLOAT_EQ(Width(), 680.f);
}

TEST_F(LoadingBarTest, ScreenSlidesAwayAndItsCanvasGoesOffOnceTheStateIsLeft) {
  RecordedStep* last = Step("last", true);
  loader_->initialLoadingPipeline = {last};
  Launch();
  Frames(1);
  last->ProcessDone();
  Frames(31);
  EXPECT_EQ(Current(), "Lobby");
  // The lobby is already current while the loading screen slides up over it, so the canvas must
  // stay active until the slide has ended.
  EXPECT_TRUE(canvas_->activeSelf());
  Frames(31);
  EXPECT_FALSE(canvas_->activeSelf());
  EXPECT_FLOAT_EQ(bar_->node().position().y, 3000.f);
}

}  // namespace
