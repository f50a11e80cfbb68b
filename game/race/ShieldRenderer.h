#pragma once
#include "engine/object/Component.h"
#include "engine/rx/Observable.h"

namespace engine {
class SpriteRenderer;
}
class BallItem;
class BallFeverHandler;

/// The shield's look: the item shield, and the protection that held capsules give. Opponents show it fainter.
class ShieldRenderer : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void Start() override;

  engine::Ref<BallItem> ballItem;
  engine::Ref<BallFeverHandler> feverHandler;
  engine::Ref<engine::SpriteRenderer> spriteRenderer_itemShield, spriteRenderer_feverShield;
  float shieldScale = 1;
  bool isAI = false;

 private:
  void Bind(engine::SpriteRenderer& picture, engine::rx::Observable<bool> stream);
};
