#pragma once
#include <string>

#include "engine/object/Component.h"
#include "game/server/YorlaAPIModel.h"

/// Shows one count of the player (hearts, pearls, shields or boosters) on its node's text, following every change.
class ShopBalanceText : public engine::Component {
 public:
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// "heart", "pearl", "shield" or "booster".
  std::string count = "pearl";

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
