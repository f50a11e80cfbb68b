#include "game/tutorial/TutorialDone.h"

#include <algorithm>
#include <memory>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/rx/FrameStreams.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/server/AbstractNetworkManager.h"
#include "game/server/YorlaAPIModel.h"

YORLA_TYPE(TutorialDone, StateBehaviour, fadeObject, apiModel);

namespace {
int Pearls(const YorlaAPI::YorlaAPIModel* model) { return model && model->pearl ? model->pearl->Value() : 0; }
}  // namespace

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<TutorialDone>([](const TutorialDone&, Wiring& w) { w.Queues(TutorialDoneEventPopup::kind); });

void TutorialDone::OnStateEnter() {
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* network = core ? core->networkManager() : nullptr;
  // One claim per tutorial run: a machine that enters the state again must not ask the server twice.
  if (!claimed_ && network) {
    claimed_ = true;
    // The queue lives in the core scene, so an answer that comes after the tutorial scene is gone still lands.
    // The model is an asset: it outlives the tutorial scene, so the answer may read it whenever it comes.
    YorlaAPI::YorlaAPIModel* model = apiModel;
    const int before = Pearls(model);
    network->ClaimTutorialReward([model, before](bool success, std::shared_ptr<YorlaAPI::Unit>) {
      if (!success) return;
      engine::Log::Info("Tutorial done!");
      CoreSystem* c = CoreSystem::GetInstance();
      if (c && c->eventPopupQueue) {
        EventPopupQueue* queue = c->eventPopupQueue.get();
        queue->Enqueue(std::make_shared<TutorialDoneEventPopup>(std::max(0, Pearls(model) - before)));
      }
    });
  } else if (!network) {
    engine::Log::Info("TutorialDone :: no network manager; the tutorial reward is not claimed");
  }
  engine::rx::Timer(kLeaveDelay)
      .Subscribe([this](const engine::rx::Unit&) {
        if (fadeObject) fadeObject->SetActive(true);
        CoreMessageSender* sender = GetComponent<CoreMessageSender>();
        if (!sender) sender = node().AddComponent<CoreMessageSender>();
        sender->SendCoreMessage(CoreMessage::TUTORIAL_DONE);
      })
      .AddTo(this);
}
