/*
 * Moves a stretch of the course and this trigger 10 units up when the player's ball arrives
 * without meeting the enabled condition, so the same check is met again higher up.
 */
#include "game/race/FeverCapsuleChecker.h"

#include "engine/object/Loader.h"
#include "engine/object/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "game/race/Ball.h"
#include "game/race/BallFeverHandler.h"

YORLA_TYPE(FeverCapsuleChecker, engine::Component, playerBall, feverHandler, pushList, feverCapsule, checkFever2,
           checkFeverMode);

void FeverCapsuleChecker::PushBack() {
  for (auto& n : pushList)
    if (n) n->SetPosition(n->position() + engine::Vec3{0, 10, 0});
  // Placed before the trigger itself moves: 19 above the old position is 9 above the new one.
  if (feverCapsule) engine::Instantiate(feverCapsule, node().position() + engine::Vec3{0, 19, 0}, 0, node().parent());
  node().SetPosition(node().position() + engine::Vec3{0, 10, 0});
}

void FeverCapsuleChecker::OnTriggerEnter2D(engine::Collider2D& other) {
  if (!playerBall || &other.node() != &playerBall->node()) return;
  if (checkFever2 && feverHandler && feverHandler->feverCount() <= 1) PushBack();
  if (checkFeverMode && !playerBall->inFeverState()) PushBack();
}
