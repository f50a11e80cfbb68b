#include "game/race/AIBooster.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/race/Ball.h"
#include "game/race/BallFeverHandler.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(AIBooster, engine::Component, playerBall, aiBalls, endline, checkPoints, pullBehind, landBehindMin,
           landBehindMax, respawnBehind, lastStretch, rescueAfter);

void AIBooster::Start() {
  isUnranked = true;
  if (CoreSystem* core = CoreSystem::GetInstance())
    if (TierManager* tm = core->tierManager.get())
      if (auto t = tm->userTier.Value()) isUnranked = t->IsUnranked();
  if (playerBall) playerBall->OnBallPassCheckpoint.AddListener(this, [this] { OnPlayerCheckpoint(); });
  WatchNewBalls();
}

void AIBooster::WatchNewBalls() {
  for (size_t i = progress_.size(); i < aiBalls.size(); ++i) {
    progress_.push_back({});
    if (Ball* b = aiBalls[i].get())
      b->OnBallStartRace.AddListener(this, [this, i] { progress_[i].since = engine::Time::time(); });
  }
}

void AIBooster::OnDestroy() {
  if (playerBall) playerBall->OnBallPassCheckpoint.RemoveListener(this);
  for (auto& ref : aiBalls)
    if (Ball* b = ref.get()) b->OnBallStartRace.RemoveListener(this);
}

void AIBooster::Update() {
  WatchNewBalls();
  const double now = engine::Time::time();
  for (size_t i = 0; i < aiBalls.size() && i < progress_.size(); ++i) {
    Ball* ball = aiBalls[i].get();
    Progress& p = progress_[i];
    if (!ball || p.since < 0 || ball->clear()) continue;
    // Progress is reaching the next chunk of the course: a ball that keeps passing a chunk's own checkpoints but
    // crawls or dies row after row is as stuck as one that dies at the same obstacle.
    if (const float reached = CheckpointReached(*ball); reached > p.best) {
      p.best = reached;
      p.since = now;
    } else if (now - p.since > rescueAfter && !ball->isDead && Rescue(*ball)) {
      // One held back behind the player tries again at every frame, so it moves on as soon as the player does.
      p.since = now;
    }
  }
}

float AIBooster::CheckpointReached(const Ball& ball) const {
  // A ball touches a checkpoint with its centre a little below the line.
  const float y = ball.node().position().y + 1;
  float reached = -1e30f;
  for (auto& cp : checkPoints)
    if (cp && cp->position().y <= y) reached = std::max(reached, cp->position().y);
  return reached;
}

void AIBooster::OnPlayerCheckpoint() {
  if (!isUnranked || !IsLastCheckpoint()) BoostAIBalls();
}

bool AIBooster::IsLastCheckpoint() const {
  if (!endline || !playerBall) return false;
  return endline->position().y - playerBall->node().position().y < lastStretch;
}

float AIBooster::Ceiling() const {
  const float playerY = playerBall->node().position().y;
  float top = -1e30f;
  for (auto& ref : aiBalls)
    if (Ball* ball = ref.get(); ball && ball != playerBall.get()) top = std::max(top, ball->node().position().y);
  // Leading the whole field, the player keeps the gap to the best opponent.
  return top < playerY ? top : playerY;
}

bool AIBooster::Rescue(Ball& ball) {
  const float y = ball.node().position().y;
  float next = endline ? endline->position().y : y;
  for (auto& cp : checkPoints)
    if (cp && cp->position().y > y + 1 && cp->position().y < next) next = cp->position().y;
  if (next <= y) return false;
  // Never past the player nor just below; the leader's gap to the best opponent does not hold here, or a field
  // stuck together behind a leader would wait for ever: a ball moved one chunk on has lost more than that chunk's
  // time already.
  if (playerBall && y <= playerBall->node().position().y && next > playerBall->node().position().y - landBehindMin)
    return false;
  const engine::Vec3 p = ball.node().position();
  ball.node().SetPosition({p.x, next, p.z});
  ball.checkPointY = next;
  return true;
}

void AIBooster::BoostAIBalls() {
  if (!playerBall) return;
  engine::Log::Info("Booster!");
  const float playerY = playerBall->node().position().y;
  const float ceiling = Ceiling();
  for (auto& ref : aiBalls) {
    Ball* ball = ref.get();
    if (!ball || ball == playerBall.get()) continue;
    const engine::Vec3 p = ball->node().position();
    if (p.y > playerY) continue;
    if (p.y < playerY - pullBehind) {
      const float to = std::min(playerY - engine::Random::Range(landBehindMin, landBehindMax), ceiling);
      if (to > p.y) {
        if (ball->feverHandler) ball->feverHandler->LoseFever(3);
        ball->node().SetPosition({p.x, to, p.z});
      }
    }
    ball->checkPointY = std::min(playerBall->checkPointY - respawnBehind, ceiling);
  }
}
