/*
 * Checks the character data and art that ship with the game, not values made up by a test. The
 * first test loads the unlock data and verifies its order, missions, sprites and ad table. The
 * second compares each character's sprite set with the art manifest, and the third loads the core
 * scene and matches its unlockers against the data list. A failure here usually means that an
 * asset was edited, not that logic changed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "engine/object/Asset.h"
#include "engine/object/Scene.h"
#include "engine/platform/Platform.h"
#include "engine/render/Sprite.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/characters/CharacterSystem.h"
#include "game/characters/CharacterSystemData.h"
#include "game/characters/CharacterUnlockData.h"
#include "game/characters/CharacterUnlocker.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// The game's own character data under data/, and the art it names.
class CharacterData : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Platform::Reset();
  }
  void TearDown() override {
    // Reset before the base class tears down, so no platform state reaches the next test.
    Platform::Reset();
    EngineTest::TearDown();
  }
};

TEST_F(CharacterData, EightCharactersInIdOrderOnlyTheFirstOwnedAndEveryMissionOnAMessageTheRaceSends) {
  auto* data = AssetDatabase::Instance().Load<CharacterSystemData>("characters/character_system");
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->unlockData.size(), 8u);
  // The messages a race sends today; a mission on any other would never move.
  const std::set<CoreMessage> raceSends = {
      CoreMessage::PLAYER_GET_CAPSULE, CoreMessage::PLAYER_DESTROY_OBSTACLE, CoreMessage::PLAYER_DESTROY_OBSTACLE_FEVER,
      CoreMessage::PLAYER_FEVER_TIME,  CoreMessage::RESPAWN_LESS_THEN_5,     CoreMessage::IN_GAME_RANKING};
  for (int id = 0; id < 8; ++id) {
    // The position in the list must equal the character id, because other code may use either to
    // find a character.
    const CharacterUnlockData* d = data->unlockData[static_cast<size_t>(id)];
    ASSERT_NE(d, nullptr);
    SCOPED_TRACE("character " + std::to_string(id));
    EXPECT_EQ(d->characterId, id);
    // Nothing has been counted yet, so a later character that counts as unlocked here would be
    // given away for free.
    EXPECT_EQ(d->Unlocked(), id == 0) << "with a counter of 0";
    if (id > 0) {
      EXPECT_TRUE(raceSends.count(d->unlockMessage)) << ToString(d->unlockMessage);
    }
    EXPECT_FALSE(d->missionText.empty());
    EXPECT_FALSE(d->missionTextKey.empty());
    for (const Sprite* s : {d->unlockSprite, d->selectedSprite, d->lockedSprite, d->popupSprite}) EXPECT_NE(s, nullptr);
  }
  // One entry per round, seven in all, which matches the seven characters that have to be
  // unlocked.
  EXPECT_EQ(data->adCountPerRound, (std::vector<int>{1, 3, 5, 7, 9, 10, 10}));
}

TEST_F(CharacterData, EachLookNamesItsOwnPartsAndTheColourTheArtWasDrawnIn) {
  std::ifstream file(Sprite::ArtDirectory() + "/manifest.json");
  ASSERT_TRUE(file) << Sprite::ArtDirectory();
  const auto manifest = nlohmann::json::parse(file);
  const auto& drawn = manifest.at("characters");
  ASSERT_EQ(drawn.size(), 8u);
  for (int id = 0; id < 8; ++id) {
    SCOPED_TRACE("character " + std::to_string(id));
    auto* look = AssetDatabase::Instance().Load<CharacterSpriteSet>("characters/sprite_set_" + std::to_string(id));
    ASSERT_NE(look, nullptr);
    // Sprite names combine id and part, for example "characters/3_leftArm". A part borrowed from
    // another character therefore fails by name.
    const std::string prefix = "characters/" + std::to_string(id) + "_";
    const std::vector<std::pair<const Sprite*, std::string>> parts = {
        {look->body, "body"},       {look->leftArm, "leftArm"},   {look->rightArm, "rightArm"},
        {look->leftLeg, "leftLeg"}, {look->rightLeg, "rightLeg"}, {look->loading, "loading"}};
    for (const auto& [sprite, name] : parts) {
      // Stops the test here, since the next line reads through the pointer.
      ASSERT_NE(sprite, nullptr) << name;
      EXPECT_EQ(sprite->name(), prefix + name);
    }
    const auto& colour = drawn.at(static_cast<size_t>(id)).at("personalColor");
    const float channels[4] = {look->personalColor.r, look->personalColor.g, look->personalColor.b,
                               look->personalColor.a};
    // Allows one step of an 8-bit channel: 0.5 against 128/255 differs by about 0.002 and passes.
    for (size_t c = 0; c < 4; ++c) EXPECT_NEAR(channels[c], colour.at(c).get<float>(), 1.f / 255) << "channel " << c;
  }
}

TEST_F(CharacterData, TheCoreSceneCountsEveryCharacterOnce) {
  Scene* core = engine_->scenes().LoadScene("Core");
  ASSERT_NE(core, nullptr);
  Node* node = core->Find("Managers/Characters");
  ASSERT_NE(node, nullptr);
  auto* system = node->GetComponent<CharacterSystem>();
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->data, nullptr);
  std::vector<CharacterUnlocker*> unlockers;
  node->GetComponents(unlockers);
  std::vector<const CharacterUnlockData*> counted;
  for (auto* u : unlockers) counted.push_back(u->data);
  // Copied into a vector of const pointers so that both lists have the same type and can be
  // compared.
  std::vector<const CharacterUnlockData*> expected(system->data->unlockData.begin(), system->data->unlockData.end());
  // Compares pointers in order, so a missing, doubled or swapped unlocker fails. It also proves
  // that the unlockers work on the very objects the system reads, not on copies.
  EXPECT_EQ(counted, expected);
}

}  // namespace
