#include "game/shop/ShopPreview.h"

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/home/BackbuttonManager.h"
#include "game/home/EventPopupQueue.h"
#include "game/shop/ShopManager.h"

YORLA_TYPE(ShopPreview, engine::Component, network, aPIModel, eventPopupQueue, backbuttonManager);

void ShopPreview::Start() {
  CoreSystem* core = CoreSystem::GetInstance();
  if (!core || !aPIModel) throw std::out_of_range(ToString() + ": needs the core scene and aPIModel");
  if (!core->networkManager()) {
    if (!network) throw std::out_of_range(ToString() + ": no server client to use");
    engine::Log::Info("ShopPreview :: playing on the scene's server client");
    if (core->gameConfig && core->gameConfig->usePseudoNetwork)
      core->pseudoNetworkManager = network.get();
    else
      core->yorlaAPINetworkManager = network.get();
  }
  if (!core->eventPopupQueue && eventPopupQueue) core->eventPopupQueue = eventPopupQueue.get();
  if (!core->backbuttonManager && backbuttonManager) core->backbuttonManager = backbuttonManager.get();
  const auto openShop = [] {
    CoreSystem* c = CoreSystem::GetInstance();
    if (ShopManager* shop = c ? c->shopManager.get() : nullptr) shop->node().SetActive(true);
  };
  // Signs in even when the launch left a local account in the model: the shop plays on the server client's account.
  YorlaAPI::YorlaAPIModel* model = aPIModel;
  core->networkManager()->GetUserInfo([model, openShop](bool success, std::shared_ptr<YorlaAPI::User> user) {
    if (!success || !user) {
      engine::Log::Info("ShopPreview :: signing in failed; the shop stays empty");
      return;
    }
    model->SetUser(user);
    openShop();
  });
}
