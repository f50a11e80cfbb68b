#pragma once
#include "engine/object/Component.h"

class Ball;

/// The root of a chunk template: hands its settings to every obstacle inside.
class MapChunk : public engine::Component {
 public:
  void SetPlayerBall(Ball* player);
  /// From PRO up (tier value above 4), off-screen obstacles may break once below the player's last checkpoint.
  void SetTier(int tier);
};
