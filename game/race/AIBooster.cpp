/*
 * Reacts to the player's checkpoint event by moving opponents that trail and resetting where they
 * respawn. The player's standing is read once in Start, so a later tier change does not affect a
 * running race; with no standing the player counts as unranked.
 */
#include "game/race/AIBooster.h"

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/race/Ball.h"
#include "game/race/BallFeverHandler.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(AIBooster, engine::Component, playerBall, aiBalls, endline);

void AIBooster::Start() {
  isUnranked = true;
  if (CoreSystem* core = CoreSystem::GetInstance())
    if (TierManager* tm = core->tierManager.get())
      if (auto t = tm->userTier.Value()) isUnranked = t->IsUnranked();
  if (playerBall) playerBall->OnBallPassCheckpoint.AddListener(this, [this] { OnPlayerCheckpoint(); });
}

void AIBooster::OnDestroy() {
  if (playerBall) playerBall->OnBallPassCheckpoint.RemoveListener(this);
}

void AIBooster::OnPlayerCheckpoint() {
  if (!isUnranked || !IsLastCheckpoint()) BoostAIBalls();
}

// Without an end line this is false, so the pull then works along the whole track.
bool AIBooster::IsLastCheckpoint() const {
  if (!endline || !playerBall) return false;
  return endline->position().y - playerBall->node().position().y < kLastStretch;
}

void AIBooster::BoostAIBalls() {
  if (!playerBall) return;
  engine::Log::Info("Booster!");
  const float playerY = playerBall->node().position().y;
  for (auto& ref : aiBalls) {
    Ball* ball = ref.get();
    if (!ball || ball == playerBall.get()) continue;
    const engine::Vec3 p = ball->node().position();
    // Opponents ahead keep both their position and their checkpoint.
    if (p.y > playerY) continue;
    if (p.y < playerY - kBehind) {
      if (ball->feverHandler) ball->feverHandler->LoseFever(3);
      // The random part spreads the moved balls out: with the player at 100, a ball at 50 lands
      // between 78 and 88. Only the height changes.
      ball->node().SetPosition({p.x, playerY - (kBehind + engine::Random::Range(0.f, 10.f)), p.z});
    }
    // Also applies to opponents close behind that were not moved.
    ball->checkPointY = playerBall->checkPointY - kBehind;
  }
}
