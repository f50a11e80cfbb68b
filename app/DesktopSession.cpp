/*
 * Gets an account into the model for a scene opened without the start-up, then calls ready. Start
 * finds the download step in the core scene and runs it; once that is done, the session either
 * runs the game services setup or asks the manager for the account. A missing step, a missing
 * manager or a failed fetch leads to Ready as well, so the scene is not left waiting.
 */
#include "app/DesktopSession.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "game/core/CoreSystem.h"
#include "game/network/DownloadAndInitAPIModel.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"
#include "game/startup/GameServicesSetup.h"

void DesktopSession::Ready() {
  if (readied_) return;
  // Set before the call, so a callback that leads back here cannot run ready twice.
  readied_ = true;
  if (ready) ready();
}

void DesktopSession::Start() {
  YorlaAPI::DownloadAndInitAPIModel* step = nullptr;
  if (engine::Scene* core = engine::SceneManager::Instance().GetScene("Core"))
    for (const auto& root : core->roots())
      if (!step) step = root->GetComponentInChildren<YorlaAPI::DownloadAndInitAPIModel>(true);
  if (!step) {
    engine::Log::Warning("DesktopSession :: the core scene has no model download step; no account is fetched");
    Ready();
    return;
  }
  // The callbacks below can run later, so they hold Refs and test them before use; when the
  // session is gone, ready is not called.
  engine::Ref<YorlaAPI::DownloadAndInitAPIModel> ref(step);
  engine::Ref<DesktopSession> self(this);
  done_ = step->OnProcessDone().First().Subscribe([ref, self](const engine::rx::Unit&) {
    YorlaAPI::DownloadAndInitAPIModel* s = ref.get();
    YorlaAPI::AbstractNetworkManager* manager = s ? s->networkManager.get() : nullptr;
    if (!manager || !self) {
      if (self) self->Ready();
      return;
    }
    YorlaAPI::YorlaAPIModel* model = s->aPIData;
    if (self->signIn) {
      auto* setup = self->node().AddComponent<GameServicesSetup>();
      setup->aPIModel = model;
      CoreSystem* core = CoreSystem::GetInstance();
      setup->gameConfig = core ? core->gameConfig : nullptr;
      setup->OnProcessDone()
          .First()
          .Subscribe([self](const engine::rx::Unit&) {
            if (self) self->Ready();
          })
          .AddTo(self.get());
      setup->ExecuteProcess();
      return;
    }
    manager->GetUserInfo([model, self](bool success, std::shared_ptr<YorlaAPI::User> user) {
      if (!success || !user || !model) {
        engine::Log::Info("No account: sign in with yorla api login-by-id-token");
      } else {
        model->SetUser(user);
        engine::Log::Info("Signed in as " + user->username);
      }
      if (self) self->Ready();
    });
  });
  done_.AddTo(this);
  // Comes last, so a step that finishes within this call already has its subscriber.
  step->ExecuteProcess();
}
