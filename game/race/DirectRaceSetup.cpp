/*
 * Gives a race scene opened on its own its computer opponents when the state is entered. It first
 * gathers the tagged connectors and backs out if one is already connected, then reads the player's
 * tier once, and last connects the balls one by one. The tier decides how many of them get the
 * smart brain.
 */
#include "game/race/DirectRaceSetup.h"

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "game/characters/CharacterSpriteSet.h"
#include "game/core/CoreSystem.h"
#include "game/race/AIBallConnector.h"
#include "game/race/BallControllerBrain.h"
#include "game/rules/Records.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(DirectRaceSetup, StateBehaviour, smartControllerBrain, dumbControllerBrain, spriteSets, tierOverride);

void DirectRaceSetup::OnStateEnter() { ConnectOpponents(); }

int DirectRaceSetup::ConnectOpponents() {
  std::vector<AIBallConnector*> opponents;
  for (AIBallConnector* c : engine::SceneManager::Instance().FindObjectsOfType<AIBallConnector>(true)) {
    if (!c->node().CompareTag("AIBall")) continue;
    // The loop only gathers, so returning here leaves the opponents untouched.
    if (c->isConnected()) return 0;  // the loading screen did it
    opponents.push_back(c);
  }
  int tier = tierOverride;
  std::shared_ptr<YorlaAPI::UserTier> rawTier;
  if (CoreSystem* core = CoreSystem::GetInstance())
    if (TierManager* tm = core->tierManager.get())
      if (auto t = tm->userTier.Value()) {
        // An override of 0 or more wins for the brain count, while the records still carry the
        // player's raw tier and rating.
        if (tier < 0) tier = static_cast<int>(t->tier);
        rawTier = std::make_shared<YorlaAPI::UserTier>();
        rawTier->tier = t->rawTier;
        rawTier->rating = t->rawRating;
      }
  const int smarts = SmartOpponentsAt(tier < 0 ? 0 : tier);
  for (size_t i = 0; i < opponents.size(); ++i) {
    auto user = std::make_shared<YorlaAPI::User>();
    user->username = "CPU " + std::to_string(i + 1);
    // A separate copy for each opponent, so changing one record cannot reach another.
    user->user_tier = rawTier ? std::make_shared<YorlaAPI::UserTier>(*rawTier) : std::make_shared<YorlaAPI::UserTier>();
    AIBallConnector& c = opponents[i]->ConnectUser(user);
    // With three looks, opponents 0 to 4 get looks 0, 1, 2, 0, 1.
    if (!spriteSets.empty()) c.ConnectCharacterSpriteSet(spriteSets[i % spriteSets.size()]);
    // The machine is initialized last, once record, look and brain are in place. With two smarts,
    // opponents 0 and 1 get the smart brain.
    c.ConnectBrain(static_cast<int>(i) < smarts ? smartControllerBrain : dumbControllerBrain).InitializeFSM();
  }
  if (!opponents.empty())
    engine::Log::Info(
        "Opponents connected: " +
        std::to_string(smarts < static_cast<int>(opponents.size()) ? smarts : static_cast<int>(opponents.size())) +
        " smart of " + std::to_string(opponents.size()));
  return static_cast<int>(opponents.size());
}
