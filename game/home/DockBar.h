#pragma once
#include <vector>

#include "engine/object/Component.h"
#include "engine/tween/Tween.h"

namespace engine {
class Image;
}
class HomeMenues;

/// The row of page buttons under the home pages: the button of the page in view grows and turns gold, the same on
/// every page.
class DockBar : public engine::Component {
 public:
  static constexpr float kTweenSeconds = 0.25f;

  /// One button image per page, index for index. Scene settings.
  std::vector<engine::Ref<engine::Image>> dockButtons;
  engine::Ref<HomeMenues> homeMenues;

  void Reflect(engine::Reflector& r) override;
  void Start() override;

 private:
  void Highlight(int index);
  std::vector<engine::tween::Tween> tweens_;
};
