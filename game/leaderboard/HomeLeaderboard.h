#pragma once
#include "engine/object/Component.h"

namespace engine {
class Image;
class Toggle;
}  // namespace engine
class SpriteSet;

/// The leaderboard page's two tabs: each toggle shows its own panel, and the tab strip's picture follows the tab
/// turned on. The two toggles are expected to form a group with one of them on.
class HomeLeaderboard : public engine::Component {
 public:
  /// Scene settings.
  engine::Ref<engine::Toggle> showMyRanking;
  engine::Ref<engine::Toggle> showTop100;
  engine::Ref<engine::Node> myRanking;
  engine::Ref<engine::Node> top100;
  engine::Ref<engine::Image> toggleGroupImage;
  /// Pictures tagged "ranking" and "top100".
  SpriteSet* toggleSpriteset = nullptr;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
  void OnDestroy() override;

 private:
  void ShowTab(engine::Node* panel, bool on, const char* tag);
};
