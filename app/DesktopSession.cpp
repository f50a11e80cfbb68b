#include "app/DesktopSession.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "game/network/DownloadAndInitAPIModel.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

void DesktopSession::Start() {
  YorlaAPI::DownloadAndInitAPIModel* step = nullptr;
  if (engine::Scene* core = engine::SceneManager::Instance().GetScene("Core"))
    for (const auto& root : core->roots())
      if (!step) step = root->GetComponentInChildren<YorlaAPI::DownloadAndInitAPIModel>(true);
  if (!step) {
    engine::Log::Warning("DesktopSession :: the core scene has no model download step; no account is fetched");
    return;
  }
  engine::Ref<YorlaAPI::DownloadAndInitAPIModel> ref(step);
  done_ = step->OnProcessDone().First().Subscribe([ref](const engine::rx::Unit&) {
    YorlaAPI::DownloadAndInitAPIModel* s = ref.get();
    YorlaAPI::AbstractNetworkManager* manager = s ? s->networkManager.get() : nullptr;
    if (!manager) return;
    YorlaAPI::YorlaAPIModel* model = s->aPIData;
    manager->GetUserInfo([model](bool success, std::shared_ptr<YorlaAPI::User> user) {
      if (!success || !user || !model) {
        engine::Log::Info("No account: sign in with yorla api login-by-id-token");
        return;
      }
      model->SetUser(user);
      engine::Log::Info("Signed in as " + user->username);
    });
  });
  done_.AddTo(this);
  step->ExecuteProcess();
}
