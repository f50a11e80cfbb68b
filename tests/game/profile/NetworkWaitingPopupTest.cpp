/*
 * Checks the popup that covers the wait for the server. The popup follows the waiting state of the
 * client that the configuration selects, opens while that client waits, closes when the wait ends,
 * and turns a character picture meanwhile. Open builds it with either client selected, and the
 * tests then start a wait on the HTTP client.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/object/Asset.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/core/GameConfig.h"
#include "game/core/SpriteSet.h"
#include "game/network/PseudoNetworkManager.h"
#include "game/network/YorlaAPINetworkManager.h"
#include "game/profile/NetworkWaitingPopup.h"
#include "game/support/HomeFixture.h"

using namespace engine;

namespace {

/// The waiting popup with a spinning character, over a locator that holds both server clients; the configuration
/// chooses which one is in use.
class NetworkWaitingPopupTest : public HomeTest {
 protected:
  void SetUp() override {
    HomeTest::SetUp();
    auto& assets = AssetDatabase::Instance();
    config_ = assets.Create<GameConfig>("core/test_waiting_config");
    core_->gameConfig = config_;
    http_ = core_->node().AddComponent<YorlaAPI::YorlaAPINetworkManager>();
    pseudo_ = core_->node().AddComponent<YorlaAPI::PseudoNetworkManager>();
    core_->yorlaAPINetworkManager = http_;
    core_->pseudoNetworkManager = pseudo_;
    characters_ = assets.Create<SpriteSet>("home/test_characters");
    characters_->taggedSpriteList = {{"a", Sprite::Get("characters/0_loading")},
                                     {"b", Sprite::Get("characters/1_loading")}};
  }
  // The flag is set before the popup component exists, so it finds the chosen client whenever it
  // reads the configuration. Initialize is called by hand because no PopupGroup is added here to
  // do it.
  void Open(bool pseudo) {
    config_->usePseudoNetwork = pseudo;
    popup_ = MakePopup(canvas_, "Waiting");
    waiting_ = popup_->node().AddComponent<NetworkWaitingPopup>();
    waiting_->characters = characters_;
    Node* c = popup_->node().CreateChild("Character");
    c->AddComponent<RectTransform>();
    waiting_->characterImage = image_ = c->AddComponent<Image>();
    Frames(1);
    waiting_->Initialize();
  }

  GameConfig* config_ = nullptr;
  YorlaAPI::YorlaAPINetworkManager* http_ = nullptr;
  YorlaAPI::PseudoNetworkManager* pseudo_ = nullptr;
  SpriteSet* characters_ = nullptr;
  Popup* popup_ = nullptr;
  NetworkWaitingPopup* waiting_ = nullptr;
  Image* image_ = nullptr;
};

TEST_F(NetworkWaitingPopupTest, OpenExactlyWhileTheHttpClientWaits) {
  Open(false);
  Frames(2);
  EXPECT_FALSE(popup_->showingState.Value());
  http_->WaitForResponse();
  Seconds(0.5);
  EXPECT_TRUE(popup_->showingState.Value());
  EXPECT_TRUE(image_->sprite == characters_->GetSprite(0) || image_->sprite == characters_->GetSprite(1));
  // Without an answer the wait ends after 5 s, and the popup with it.
  Seconds(4.6);
  // 0.5 and 4.6 seconds make 5.1, just past the limit.
  EXPECT_FALSE(popup_->showingState.Value());
  Seconds(0.5);
  EXPECT_FALSE(popup_->node().activeSelf());
}

TEST_F(NetworkWaitingPopupTest, CharacterTurnsThreeDegreesClockwiseEachFrame) {
  Open(false);
  http_->WaitForResponse();
  Frames(1);
  const float before = image_->node().localRotation();
  Frames(10);
  // Ten frames of -3 degrees give -30. The remainder folds a wrapped angle back: from 10 to 340
  // the difference is 330, which becomes -30.
  EXPECT_NEAR(std::remainder(image_->node().localRotation() - before, 360.f), -30.f, 1e-3);
}

TEST_F(NetworkWaitingPopupTest, ThePseudoServerNeverOpensIt) {
  Open(true);
  // This wait belongs to the client that is not in use, so the popup must not react to it.
  http_->WaitForResponse();
  Seconds(1);
  EXPECT_FALSE(popup_->showingState.Value());
}

}  // namespace
