#pragma once
#include <deque>

#include "engine/object/Component.h"
#include "game/core/CoreMessageHandler.h"

namespace engine {
class Prefab;
class RectTransform;
}  // namespace engine
class AcquireItemAnimation;

/// Plays a heart or a pearl flying to its counter for every ACQUIRE_HEART and ACQUIRE_PEARL. Icons come from one
/// first-in first-out pool per kind, which starts with one icon and grows by one only when every icon of the kind
/// is flying; a finished icon goes back to its pool.
class AcquireItemEventHandler : public CoreMessageHandler {
 public:
  engine::Ref<engine::RectTransform> heartDestination;
  engine::Ref<engine::RectTransform> pearlDestination;
  /// The icon templates. Scene settings.
  engine::Prefab* heartAnimation = nullptr;
  engine::Prefab* pearlAnimation = nullptr;
  /// Idle icons.
  std::deque<engine::Ref<AcquireItemAnimation>> heartAnimationPool;
  std::deque<engine::Ref<AcquireItemAnimation>> pearlAnimationPool;

  AcquireItemEventHandler();
  /// Icons of each kind made so far (idle or flying).
  int heartIcons() const { return heartIcons_; }
  int pearlIcons() const { return pearlIcons_; }

  void HandleMessage(CoreMessage message, const std::shared_ptr<CoreMessageArgument>& arg) override;
  void Reflect(engine::Reflector& r) override;
  /// Puts one icon of each kind into its pool.
  void Start() override;

 private:
  AcquireItemAnimation* Make(engine::Prefab* prefab, int& made);
  int heartIcons_ = 0;
  int pearlIcons_ = 0;
};
