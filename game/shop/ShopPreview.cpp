/*
 * Fetches the user through the core's network manager and opens the shop from the answer. The
 * account reaches the model first and the shop manager's node is activated after it, so the
 * manager starts with a user in place. A failed fetch leaves that node untouched.
 */
#include "game/shop/ShopPreview.h"

#include <algorithm>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/shop/ShopManager.h"

YORLA_TYPE(ShopPreview, engine::Component, aPIModel, pearls);

void ShopPreview::Start() {
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* network = core ? core->networkManager() : nullptr;
  if (!network || !aPIModel)
    throw std::out_of_range(ToString() + ": needs the core scene's server client and aPIModel");
  const bool pseudo = core->gameConfig && core->gameConfig->usePseudoNetwork;
  YorlaAPI::YorlaAPIModel* model = aPIModel;
  const int purse = pearls;
  // Captures copies instead of this, so a late answer doesn't touch the component.
  network->GetUserInfo([model, pseudo, purse](bool success, std::shared_ptr<YorlaAPI::User> user) {
    if (!success || !user) {
      engine::Log::Info("ShopPreview :: signing in failed; the shop stays empty");
      return;
    }
    // With pearls at 500, an account holding 120 is raised to 500 and one holding 800 keeps its
    // 800. The state is copied first, so other holders of the old object don't see the change.
    if (pseudo && user->user_state && user->user_state->pearl < purse) {
      auto state = std::make_shared<YorlaAPI::UserState>(*user->user_state);
      state->pearl = purse;
      user->user_state = state;
      engine::Log::Info("ShopPreview :: the pseudo server's account holds " + std::to_string(purse) + " pearls");
    }
    model->SetUser(user);
    CoreSystem* c = CoreSystem::GetInstance();
    if (ShopManager* shop = c ? c->shopManager.get() : nullptr) shop->node().SetActive(true);
  });
}
