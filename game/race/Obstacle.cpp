/*
 * Breaks an obstacle by switching off its collider and making its sprite transparent, using the
 * components cached in Awake.
 */
#include "game/race/Obstacle.h"

#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/SpriteRenderer.h"
#include "game/race/Ball.h"

YORLA_TYPE(Obstacle, engine::Component, playerBall, destroyedAfterPlayerPassed);

void Obstacle::Awake() {
  sprite_ = node().GetComponentInChildren<engine::SpriteRenderer>(true);
  collider_ = GetComponent<engine::Collider2D>();
}

void Obstacle::DestroyedBy(Ball*) {
  bool visible = sprite_ && sprite_->isVisible();
  if (!visible) {
    // The height compared is the player's checkpoint, whichever ball hit. Without a player ball,
    // an off-screen obstacle stays whole.
    bool belowPlayer = playerBall && node().position().y < playerBall->checkPointY;
    if (!(destroyedAfterPlayerPassed && belowPlayer)) return;
  }
  if (collider_) collider_->SetEnabled(false);
  if (sprite_) sprite_->color.a = 0;
  broken_ = true;
}
