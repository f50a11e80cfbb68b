#pragma once
#include "engine/object/Component.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

class BackbuttonManager;
class EventPopupQueue;

/// Lets a scene show the shop on its own, before the start-up pipeline and the home screen exist around it: hands
/// the scene's server client, event-popup queue and back-button manager to the locator where it has none, signs in
/// into the model (replacing any local account the launch put there), then activates the shop manager of the core
/// scene, which fetches the catalogue.
class ShopPreview : public engine::Component {
 public:
  /// The scene's server client (the pseudo server). Scene setting.
  engine::Ref<YorlaAPI::AbstractNetworkManager> network;
  YorlaAPI::YorlaAPIModel* aPIModel = nullptr;
  /// Used only where the core scene has none. Scene settings.
  engine::Ref<EventPopupQueue> eventPopupQueue;
  engine::Ref<BackbuttonManager> backbuttonManager;

  void Reflect(engine::Reflector& r) override;
  void Start() override;
};
