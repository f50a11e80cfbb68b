#pragma once
#include "engine/object/Component.h"
#include "engine/rx/ReactiveProperty.h"
#include "game/server/YorlaAPIModel.h"

namespace engine {
class Text;
}
class GameConfig;
class Popup;

/// The choice before a race: a booster and a shield switched on or off for the coming race (written to the
/// configuration, which the race start spends), or offered for an ad when none is held.
class ItemPopup : public engine::Component {
 public:
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  GameConfig* gameConfig = nullptr;
  /// The held counts.
  engine::Ref<engine::Text> boosterEA;
  engine::Ref<engine::Text> shieldEA;
  /// The choice; false whenever the component is created.
  engine::rx::ReactiveProperty<bool> usingBooster{false};
  engine::rx::ReactiveProperty<bool> usingShield{false};
  /// The popups that offer the item for an ad.
  engine::Ref<Popup> boosterPopup;
  engine::Ref<Popup> shieldPopup;
  /// Shown while the item is chosen.
  engine::Ref<engine::Node> boosterSelected;
  engine::Ref<engine::Node> shieldSelected;

  /// The booster button: switches the choice when a booster is held, else offers one for an ad.
  void TapBooster();
  /// The same for the shield.
  void TapShield();

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
