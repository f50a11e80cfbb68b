#pragma once
#include <chrono>
#include <string>

#include "engine/object/Component.h"
#include "game/hearts/HeartManager.h"

namespace engine {
class Image;
class Text;
}  // namespace engine
namespace YorlaAPI {
class YorlaAPIModel;
}
class SpriteSet;

/// The home screen's status strip: hearts and the time until the next one (or the free period's rest), pearls, the
/// player's name and tier picture.
class TopBanner : public engine::Component {
 public:
  /// The heart timer's text in a heart state, with the time left of the heart manager's one countdown; its words in
  /// the player's language.
  static std::string HeartTimerText(HeartManager::State state, std::chrono::seconds left);

  /// Scene settings.
  YorlaAPI::YorlaAPIModel* apiData = nullptr;
  engine::Ref<engine::Image> heartImg;
  /// Pictures tagged "inf" (free period) and "empty" (every other state).
  SpriteSet* heartSpriteSet = nullptr;
  engine::Ref<engine::Text> heartEA;
  engine::Ref<engine::Text> heartTime;
  engine::Ref<engine::Text> pearlNum;
  engine::Ref<engine::Text> userName;
  engine::Ref<engine::Image> tierImg;
  /// One picture per tier, by the tier's value.
  SpriteSet* tierSpriteSet = nullptr;

  void Reflect(engine::Reflector& r) override;
  /// Takes the heart manager from CoreSystem.
  void Awake() override;
  void Start() override;
  /// Rewrites the heart timer.
  void Update() override;

 private:
  engine::Ref<HeartManager> heartManager_;
};
