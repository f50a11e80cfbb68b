/*
 * Checks both ways of looking up a sprite. By tag, the list is searched from the front and a miss
 * gives null; by position, the index must lie within the list or the call throws.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/render/Sprite.h"
#include "game/core/SpriteSet.h"

namespace {

TEST(SpriteSet, TagLookupTakesTheFirstExactMatch) {
  const engine::Sprite* white = engine::Sprite::White();
  SpriteSet set;
  set.taggedSpriteList = {{"GOLD", white}, {"GOLD", nullptr}, {"Silver", nullptr}, {"SILVER", white}};
  EXPECT_EQ(set.GetSprite("GOLD"), white);
  EXPECT_EQ(set.GetSprite("SILVER"), white);  // case-sensitive: "Silver" is another tag
  EXPECT_EQ(set.GetSprite("gold"), nullptr);
  EXPECT_EQ(set.GetSprite("GOLD "), nullptr);

  set.taggedSpriteList = {{"GOLD", nullptr}, {"GOLD", white}};
  EXPECT_EQ(set.GetSprite("GOLD"), nullptr);  // the first entry's sprite, even when it has none
}

TEST(SpriteSet, PositionLookupIsCheckedAgainstTheList) {
  const engine::Sprite* white = engine::Sprite::White();
  SpriteSet set;
  set.taggedSpriteList = {{"a", nullptr}, {"b", white}};
  EXPECT_EQ(set.spriteCount(), 2);
  EXPECT_EQ(set.GetSprite(1), white);
  // Null is this entry's own value, so it marks a valid position, unlike the throws below.
  EXPECT_EQ(set.GetSprite(0), nullptr);
  // 2 equals the size of the list and is the first index past its end.
  for (int idx : {2, -1, 100}) EXPECT_THROW(set.GetSprite(idx), std::out_of_range) << idx;
}

}  // namespace
