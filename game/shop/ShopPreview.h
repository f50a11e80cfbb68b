#pragma once
#include "engine/object/Component.h"
#include "game/server/YorlaAPIModel.h"

/// Lets a scene show the shop on its own until the start-up pipeline and the home screen sign in and open it: signs
/// in on the locator's server client (replacing the local account the launch put into the model), then activates
/// the shop manager of the core scene, which fetches the catalogue.
class ShopPreview : public engine::Component {
 public:
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// On the pseudo server only: the account gets at least this many pearls, so that the preview can buy. A real
  /// server's account is never changed on the device.
  int pearls = 0;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
