/*
 * Plays the start-up scene over the core scene and checks what a player meets: the consent notice,
 * the loading art and the home screen. SetUp loads both scenes for each test, which then moves
 * time on, taps captions and reads scene nodes, the log or the opened addresses. PlayToHome is the
 * shared way past the notice and must run before a test looks under Lobby. Fetched puts a
 * leaderboard straight into the API model in place of a server answer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/object/Asset.h"
#include "engine/platform/UrlOpener.h"
#include "engine/sdk/Sdks.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/popups/Popup.h"
#include "game/server/YorlaAPIModel.h"
#include "game/support/ShippedScenes.h"

namespace {

/// A first launch as the game makes it: the core scene with its managers still off, the start-up scene on top.
class StartupScene : public ShippedScenes {
 protected:
  // The SDKs are reset before either scene loads, so no launch begins on SDK state left by an
  // earlier test.
  void SetUp() override {
    ShippedScenes::SetUp();
    engine::Sdks::Reset();
    LoadCore(false);
    engine_->scenes().LoadScene("Startup");
  }
  YorlaAPI::YorlaAPIModel* Model() const {
    return engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  }
  // Gives "-" while the machine has no state; the core scene must be loaded, as the node is used
  // unchecked.
  std::string GameState() const {
    auto* machine = engine_->scenes().FindNode("Core/GameMachine")->GetComponent<FiniteStateMachine>();
    return machine->currentState() ? machine->currentState()->stateName : "-";
  }
  /// Agrees to the notice and runs the start-up until the home screen is up.
  void PlayToHome() {
    Seconds(1);
    TapText("Agree");
    // Waits at most 600 frames; if the lobby never comes, the state check below fails instead of
    // the test hanging.
    for (int frame = 0; frame < 60 * 10 && !engine_->scenes().GetScene("Lobby"); ++frame) Frames(1);
    ASSERT_EQ(GameState(), "Lobby");
    Seconds(1);
  }
  /// The server's leaderboard as a fetch would bring it, the player at `rank`.
  void Fetched(int rank) {
    // A new board each time, so a board the model already holds keeps its old rank.
    auto board = std::make_shared<YorlaAPI::Leaderboard>();
    board->current_user = std::make_shared<YorlaAPI::LeaderboardRecord>();
    board->current_user->rank = rank;
    Model()->SetLeaderboard(board);
    Frames(1);
  }
  // A missing popup fails the test and reads as not shown, rather than crashing on a null pointer.
  bool LegendShown() {
    engine::Node* n = engine_->scenes().FindNode("Lobby/Canvas/Popups/LegendPopup");
    Popup* p = n ? n->GetComponent<Popup>() : nullptr;
    EXPECT_NE(p, nullptr) << "the home screen has no legend popup";
    return p && p->showingState.Value();
  }
};

TEST_F(StartupScene, TheManagersStartOnceTheConsentIsGivenAndBeforeTheServerClientIsPrepared) {
  Seconds(1);
  ASSERT_TRUE(Showing("Agree"));
  EXPECT_FALSE(engine_->scenes().FindNode("Core/Managers")->activeSelf());
  EXPECT_FALSE(log_.Contains("Ads :: ad-unit SDK ready for yorla-desktop")) << "the ad SDK started before the consent";
  TapText("Agree");
  Seconds(0.5);
  EXPECT_TRUE(engine_->scenes().FindNode("Core/Managers")->activeSelf());
  EXPECT_TRUE(log_.Contains("Ads :: ad-unit SDK ready for yorla-desktop"));
  EXPECT_TRUE(log_.Contains("Dummy loading... :: APIData")) << "the server client is prepared with the managers on";
}

TEST_F(StartupScene, EnteringTheTop100AfterTheStartUpIsAnnouncedAtHome) {
  PlayToHome();
  // The first rank lies outside the top 100 and the second inside, so the pair makes the crossing
  // that the popup announces.
  Fetched(150);
  Fetched(99);
  Seconds(1);
  EXPECT_TRUE(LegendShown());
  EXPECT_EQ(Errors(), std::vector<std::string>{});
}

/// The loading art covers a window of any shape, whatever the canvas's scale: 450 x 800 pixels (the desktop window,
/// canvas scale 0.625) and 1080 x 2400 (a tall phone, scale 1.5 by width).
TEST_F(StartupScene, TheLoadingArtCoversTheWindowWithItsBleed) {
  struct Case {
    int w, h;
    float pixelsWide, pixelsTall;
  };
  // The expected sizes are the smallest 1:2 box over the window plus 10 pixels each way. For 450 x
  // 800 the width decides: 460, so 920 tall. For 1080 x 2400 the height decides: 2410, so 1205
  // wide.
  for (const Case& c : {Case{450, 800, 460, 920}, Case{1080, 2400, 1205, 2410}, Case{720, 1280, 730, 1460}}) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    engine::CanvasScaler::SetScreenSize(c.w, c.h);
    // The scene is loaded anew after the size change, with a frame between for the asynchronous
    // unload.
    engine_->scenes().UnloadSceneAsync("Startup");
    Frames(1);
    engine_->scenes().LoadScene("Startup");
    Frames(2);
    engine::Node* art = engine_->scenes().FindNode("Startup/Canvas/LoadingArt");
    // Sizes are in canvas units: at scale 0.625, 460 pixels are 736 units.
    const float scale =
        engine_->scenes().FindNode("Startup/Canvas")->GetComponent<engine::CanvasScaler>()->scaleFactor();
    const engine::Vec2 size = art->GetComponent<engine::RectTransform>()->size();
    EXPECT_NEAR(size.x * scale, c.pixelsWide, 0.5f);
    EXPECT_NEAR(size.y * scale, c.pixelsTall, 0.5f);
  }
  // The last case already leaves this size; setting it here keeps that true if the cases are
  // reordered.
  engine::CanvasScaler::SetScreenSize(720, 1280);
}

TEST_F(StartupScene, TheConsentNoticeAndTheSettingsOpenOneTermsPage) {
  Seconds(1);
  TapText("Read the terms");
  PlayToHome();
  TapAt(*engine::ScenarioNodeCenter(*engine_->scenes().FindNode("Lobby/Canvas/SettingsButton")));
  Seconds(0.5);
  TapText("Terms of Service");
  // One opening from the notice and one from the settings; the count must hold before both are
  // indexed.
  ASSERT_EQ(fakes_.urls->opened.size(), 2u);
  EXPECT_EQ(fakes_.urls->opened[0], fakes_.urls->opened[1]);
  EXPECT_EQ(fakes_.urls->opened[0], "http://127.0.0.1:8080/v1/terms/");
}

}  // namespace
