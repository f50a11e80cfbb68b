#pragma once
#include "engine/object/Component.h"

namespace engine {
class Toggle;
}
class GameConfig;

/// Two switches for the same choice as the item popup: they start from the configuration and write every change
/// back to it.
class ItemToggle : public engine::Component {
 public:
  GameConfig* gameConfig = nullptr;
  engine::Ref<engine::Toggle> usingBooster;
  engine::Ref<engine::Toggle> usingShield;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;
};
