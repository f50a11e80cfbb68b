/*
 * Fills the level-up and tier-up popups with event records and reads back the texts, icons and
 * pictures they show. No server, queue or tier manager takes part: each test builds the popup's
 * child nodes by hand, links them to its fields and calls ReflectEvent directly. The fixture keeps
 * the sprites in a list in the same order as the step set, so a picture can be turned back into
 * its position and compared with the expected step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/core/SpriteSet.h"
#include "game/popups/EventPopup.h"
#include "game/rules/Tier.h"
#include "game/tiers/LevelupPopup.h"
#include "game/tiers/TierupPopup.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// The two announcement popups over sprite sets whose pictures are told apart by their tag.
class TierPopups : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    scene_ = engine_->scenes().CreateScene("Home");
    // The game's 45 step pictures, each its own sprite, so a position can be read back from the picture shown.
    for (const char* tier : {"WOOD", "STONE", "BRONZE", "SILVER", "GOLD"})
      for (int level = 1; level <= 9; ++level) {
        sprites_.push_back(Sprite::Get(std::string("steps/") + tier + std::to_string(level)));
        ASSERT_NE(sprites_.back(), nullptr);
        // The tag stays empty because the steps are found by position. Level n of tier t, counted
        // from WOOD as 0, lies at 9 * t + n - 1, so STONE 1 is at 9 and STONE 9 at 17.
        steps_.taggedSpriteList.push_back({"", sprites_.back()});
      }
    // These two come after the 45 steps, so they sit at 45 and 46, the indexes used below.
    // StepShown stops before them and gives -1 for either.
    sprites_.push_back(Sprite::Get("tiers/HERO"));
    sprites_.push_back(Sprite::Get("icons/clock"));
    tierUp_.taggedSpriteList = {{"HERO", sprites_[45]}, {"FREE", sprites_[46]}, {"HEART", Sprite::White()}};
  }
  int StepShown(const Image* image) const {
    for (int i = 0; i < 45; ++i)
      if (image->sprite == sprites_[i]) return i;
    return -1;
  }
  Text* MakeText(Node* n, const char* name) { return n->CreateChild(name)->AddComponent<Text>(); }
  Image* MakeImage(Node* n, const char* name) { return n->CreateChild(name)->AddComponent<Image>(); }

  Scene* scene_ = nullptr;
  std::vector<const Sprite*> sprites_;
  SpriteSet steps_, tierUp_;
};

TEST_F(TierPopups, TheLevelUpShowsBothStepsAsPlayersCountThem) {
  Node* n = scene_->CreateRoot("Levelup");
  auto* p = n->AddComponent<LevelupPopup>();
  p->levelUpPopupSpriteSet = &steps_;
  p->text_before = MakeText(n, "Before");
  p->text_after = MakeText(n, "After");
  p->img_before = MakeImage(n, "ImgBefore");
  p->img_after = MakeImage(n, "ImgAfter");
  // Levels count up from 0 inside the game, but players see them count down from 9. Level 0 is
  // therefore shown as 9, at position 8 for WOOD and 9 + 8 = 17 for STONE.
  p->ReflectEvent(LevelUpEventPopup(Tier::WOOD, Tier::STONE, 0, 0));
  EXPECT_EQ(p->text_before->text, "WOOD 9");
  EXPECT_EQ(p->text_after->text, "STONE 9");
  EXPECT_EQ(StepShown(p->img_before.get()), 8);
  EXPECT_EQ(StepShown(p->img_after.get()), 17);
}

TEST_F(TierPopups, TheTierUpShowsTheRankedOrUnrankedPictureAndTheRewardIcon) {
  Node* n = scene_->CreateRoot("Tierup");
  auto* p = n->AddComponent<TierupPopup>();
  p->unrankSpriteSet = &steps_;
  p->tierUpPopupSpriteSet = &tierUp_;
  p->tierText = MakeText(n, "Name");
  p->rewardText = MakeText(n, "Reward");
  p->rewardImage = MakeImage(n, "RewardIcon");
  p->tierImage_ranked = MakeImage(n, "Ranked");
  p->tierImage_unranked = MakeImage(n, "Unranked");

  // For a ranked tier the second value is a rating, and the name is shown without it. The first
  // word of the reward, FREE or HEART, matches the tag of its icon.
  p->ReflectEvent(TierUpEventPopup(Tier::HERO, 520, "FREE 15 min"));
  EXPECT_TRUE(p->tierImage_ranked->node().activeSelf());
  EXPECT_FALSE(p->tierImage_unranked->node().activeSelf());
  EXPECT_EQ(p->tierImage_ranked->sprite, sprites_[45]);
  EXPECT_EQ(p->rewardImage->sprite, sprites_[46]);
  EXPECT_EQ(p->rewardText->text, "Free races for 15 min");
  EXPECT_EQ(p->tierText->text, "HERO");

  // The same popup is filled again, so it has to switch the ranked picture off as well as the
  // unranked one on.
  p->ReflectEvent(TierUpEventPopup(Tier::BRONZE, 2, "HEART x5"));
  EXPECT_FALSE(p->tierImage_ranked->node().activeSelf());
  EXPECT_TRUE(p->tierImage_unranked->node().activeSelf());
  EXPECT_EQ(StepShown(p->tierImage_unranked.get()), 24);  // 9 * 2 + 8 - 2: BRONZE 7
  EXPECT_EQ(p->rewardImage->sprite, Sprite::White());
  EXPECT_EQ(p->rewardText->text, "Hearts refilled");

  // The underscore of the tier's name must be shown as a space.
  p->ReflectEvent(TierUpEventPopup(Tier::GRAND_MASTER, 1600, "FREE 15 min"));
  EXPECT_EQ(p->tierText->text, "GRAND MASTER");
  p->ReflectEvent(TierUpEventPopup(Tier::CHALLENGER, 2000, "FREE 30 min"));
  EXPECT_EQ(p->rewardText->text, "Free races for 30 min");
  EXPECT_EQ(p->tierImage_ranked->color.a, 0.f);  // no picture in the set: nothing drawn
}

}  // namespace
