/*
 * Checks one racer's card on the loading screen: what it shows while waiting, what connecting
 * changes, and which picture stands for a standing. The slot is put together by hand from plain
 * child nodes, while the tier pictures and the character's picture come from the game's own
 * assets. Connecting fills the card at once, and the white flash then fades as frames run.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/SpriteSet.h"
#include "game/race/setup/LoadingSlot.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Slot : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
    Scene* scene = engine_->scenes().CreateScene("Loading");
    Node* root = scene->CreateRoot("Slot");
    root->AddComponent<RectTransform>();
    slot_ = root->AddComponent<LoadingSlot>();
    auto child = [&](const char* name) {
      Node* n = root->CreateChild(name);
      n->AddComponent<RectTransform>();
      return n;
    };
    slot_->offImage = child("Off");
    slot_->onImage = child("On");
    slot_->playerName = child("Name")->AddComponent<Text>();
    slot_->tier = child("Tier")->AddComponent<Image>();
    slot_->character = child("Character")->AddComponent<Image>();
    slot_->whiteImage = child("Flash")->AddComponent<Image>();
    // The flash starts fully transparent, so the alpha of 1 seen later must come from Connect.
    slot_->whiteImage->color = {1, 1, 1, 0};
    slot_->tierSpriteSet = AssetDatabase::Instance().Load<SpriteSet>("tiers/tier_pictures");
    look_.loading = Sprite::Get("characters/3_loading");
  }
  void TearDown() override {
    Platform::Reset();
    EngineTest::TearDown();
  }
  static YorlaAPI::UserTier Raw(int tier, int rating) {
    YorlaAPI::UserTier t;
    t.tier = tier;
    t.rating = rating;
    return t;
  }

  LoadingSlot* slot_ = nullptr;
  CharacterSpriteSet look_;
};

TEST_F(Slot, WaitsOnItsOffCardThenShowsTheRacerWithAFlashThatFadesInHalfASecond) {
  engine_->Step(kManualFrame);
  EXPECT_TRUE(slot_->offImage->activeSelf());
  EXPECT_FALSE(slot_->onImage->activeSelf());

  YorlaAPI::User user;
  user.username = "하늘";
  // Tier 45 with rating 600 falls in HERO, which decides the picture expected below.
  slot_->Connect(user, Raw(45, 600), look_);
  EXPECT_TRUE(slot_->connected);
  EXPECT_FALSE(slot_->offImage->activeSelf());
  EXPECT_TRUE(slot_->onImage->activeSelf());
  EXPECT_EQ(slot_->playerName->text, "하늘");
  EXPECT_EQ(slot_->character->sprite, look_.loading);
  EXPECT_EQ(slot_->tier->sprite, Sprite::Get("tiers/HERO"));
  EXPECT_FLOAT_EQ(slot_->whiteImage->color.a, 1);
  // Fifteen frames are 0.25 s, half of the fade. Cubic ease-in has then covered 0.5 * 0.5 * 0.5 =
  // 0.125 of the way, leaving alpha near 0.875.
  engine_->RunFrames(15);
  const float half = slot_->whiteImage->color.a;
  EXPECT_GT(half, 0.5f);  // cubic ease-in: most of the fade comes late
  EXPECT_LT(half, 1.f);
  // This makes 31 frames in all, one past the 30 that half a second takes, so the fade has ended.
  engine_->RunFrames(16);
  EXPECT_FLOAT_EQ(slot_->whiteImage->color.a, 0);
  EXPECT_FLOAT_EQ(slot_->whiteImage->color.r, 1);
}

TEST_F(Slot, TierPicturesFollowTheLadderTags) {
  // Each name below 45 spans nine raw tiers, with its step counting down from 9 to 1: 8 is WOOD1
  // and 9 is STONE9. From 45 on, the rating picks the picture.
  const std::vector<std::pair<YorlaAPI::UserTier, std::string>> cases = {
      {Raw(0, 0), "steps/WOOD9"},
      {Raw(8, 0), "steps/WOOD1"},
      {Raw(9, 0), "steps/STONE9"},
      {Raw(44, 0), "steps/GOLD1"},
      {Raw(45, 0), "tiers/PRO"},
      {Raw(45, 2499), "tiers/CHALLENGER"},
      {Raw(45, 9000), "tiers/ULTIMATE_CHAMPION"},
  };
  for (const auto& [raw, sprite] : cases) {
    const Sprite* expected = Sprite::Get(sprite);
    ASSERT_NE(expected, nullptr) << sprite;
    EXPECT_EQ(slot_->GetTierSprite(raw), expected) << raw.tier << "/" << raw.rating;
  }
  // Without a picture set the lookup gives null instead of failing.
  slot_->tierSpriteSet = nullptr;
  EXPECT_EQ(slot_->GetTierSprite(Raw(45, 0)), nullptr);
}

}  // namespace
