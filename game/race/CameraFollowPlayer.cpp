/*
 * Keeps the camera on the player's ball, gliding after small moves and jumping after large ones.
 * The ball is looked up by tag on entering the state and again whenever the reference is empty.
 */
#include "game/race/CameraFollowPlayer.h"

#include <cmath>

#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/render/Camera.h"
#include "engine/time/Time.h"

YORLA_TYPE(CameraFollowPlayer, StateBehaviour, smoothTime, yOffset, snapDistance)
    .Method("ReturnToInitialPosition", &CameraFollowPlayer::ReturnToInitialPosition);

void CameraFollowPlayer::Start() {
  initialPosition = node().position();
  if (auto* cam = GetComponent<engine::Camera>()) {
    const float w = static_cast<float>(cam->pixelWidth()), h = static_cast<float>(cam->pixelHeight());
    const float size = cam->orthographicSize;
    // The old size cancels out, leaving 11 * h / (2 * w): a 1080 x 1920 screen gets a half height
    // of about 9.78, which makes the width 11.
    cam->orthographicSize = size * (h / (2 * size)) * 11 / w;
  }
}

void CameraFollowPlayer::OnStateEnter() { playerObj.Reset(engine::SceneManager::Instance().FindWithTag("PlayerBall")); }

void CameraFollowPlayer::OnStateUpdate() {
  if (!playerObj) {
    playerObj.Reset(engine::SceneManager::Instance().FindWithTag("PlayerBall"));
    return;
  }
  engine::Vec3 p = playerObj->position();
  engine::Vec3 target{0, p.y + static_cast<float>(yOffset), p.z - 10};
  if (snapDistance > 0 && std::fabs(target.y - node().position().y) > snapDistance) {
    // The smoothing speed is cleared, or the camera would drift on from the jump with its old
    // momentum.
    velocity = {};
    node().SetPosition(target);
    return;
  }
  node().SetPosition(
      engine::math::SmoothDamp(node().position(), target, velocity, smoothTime, engine::Time::deltaTime()));
}

void CameraFollowPlayer::ReturnToInitialPosition() { node().SetPosition(initialPosition); }
