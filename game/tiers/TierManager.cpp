/*
 * Turns changes of the server's tier record into announcements, messages and reward claims. A
 * result sent by UpdateTier comes back as a model record, the subscription made in FollowModel
 * converts it into userTier, and the pairs from userTierBuffer bring the old and the new standing
 * to OnPair. From there messages go out through Send, a level-up is queued, and a new tier is
 * claimed from the server, whose answer queues the tier-up popup. Start must run before changes
 * are acted on, since it makes the pair subscription.
 */
#include "game/tiers/TierManager.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/server/AbstractNetworkManager.h"

YORLA_TYPE(TierManager, engine::Component, aPIModel);

[[maybe_unused]] const bool kWiring = Wiring::Declare<TierManager>([](const TierManager&, Wiring& w) {
  w.Queues(LevelUpEventPopup::kind);
  w.Queues(TierUpEventPopup::kind);
});

void TierManager::Start() {
  if (!GetComponent<CoreMessageSender>()) node().AddComponent<CoreMessageSender>();
  if (CoreSystem* core = CoreSystem::GetInstance()) {
    if (!networkManager) networkManager.Reset(core->networkManager());
    if (!eventPopupQueue) eventPopupQueue.Reset(core->eventPopupQueue.get());
  }
  FollowModel();
  if (aPIModel) aPIModel->OnPropertiesRemade.Add(this, [this] { FollowModel(); });
  userTierBuffer().Subscribe([this](const TierPair& pair) { OnPair(pair); }).AddTo(this);
}

void TierManager::OnDestroy() {
  // The listener added in Start captures this, so it must not stay on the model after the manager
  // is gone.
  if (aPIModel) aPIModel->OnPropertiesRemade.Remove(this);
}

void TierManager::FollowModel() {
  // A repeated call for the same property returns here, which prevents a needless new
  // subscription; once the model has remade its properties the pointer differs and the old
  // subscription gives way to a new one.
  if (!aPIModel || !aPIModel->userTier || aPIModel->userTier.get() == followed_) return;
  follow_.Dispose();
  followed_ = aPIModel->userTier.get();
  // An empty raw record is skipped, so userTier keeps its last standing.
  follow_ = aPIModel->userTier->Subscribe([this](const std::shared_ptr<YorlaAPI::UserTier>& raw) {
    if (raw) userTier.SetValue(std::make_shared<const TierData>(raw->tier, raw->rating));
  });
  follow_.AddTo(this);
}

engine::rx::Observable<TierManager::TierPair> TierManager::userTierBuffer() const {
  // Nulls are dropped before pairing, so the first real standing forms no pair and OnPair may
  // dereference both halves.
  return userTier.AsObservable().Where([](const TierPtr& t) { return t != nullptr; }).Pairwise();
}

const char* TierManager::RewardOf(Tier tier) {
  // The comparisons need Tier's values to rise with rank. TierupPopup reads the first word and the
  // number out of these texts, so a new wording must keep that form.
  if (tier < Tier::PRO) return "HEART x5";
  if (tier <= Tier::GRAND_MASTER) return "FREE 15 min";
  return "FREE 30 min";
}

YorlaAPI::AbstractNetworkManager* TierManager::Network() {
  if (auto* n = networkManager.get()) return n;
  // The configured manager may be switched on after this one started (the model download does it).
  if (CoreSystem* core = CoreSystem::GetInstance()) networkManager.Reset(core->networkManager());
  return networkManager.get();
}

void TierManager::Send(CoreMessage message) {
  if (auto* sender = GetComponent<CoreMessageSender>()) sender->SendCoreMessage(message);
}

void TierManager::OnPair(const TierPair& pair) {
  const TierData& before = *pair.first;
  const TierData& now = *pair.second;
  // Both messages need exactly this step: a jump from STONE to GOLD sends neither.
  if (before.tier == Tier::STONE && now.tier == Tier::BRONZE) Send(CoreMessage::REACH_BRONZE);
  if (before.tier == Tier::GOLD && now.tier == Tier::PRO) Send(CoreMessage::REACH_RANK);
  // The level-up record is queued before the claim goes out: a server that answers at once (the pseudo server)
  // would otherwise put the tier-up announcement first.
  const bool wentUp = now.tier > before.tier || (now.tier == before.tier && now.rating > before.rating);
  // Within a tier a higher rating counts as up: rating 3 to 4 queues a level-up and claims
  // nothing, while GOLD to PRO skips the level-up and goes to the claim below.
  if (now.tier < Tier::PRO && wentUp) {
    if (auto* queue = eventPopupQueue.get())
      queue->Enqueue(std::make_shared<LevelUpEventPopup>(before.tier, now.tier, before.rating, now.rating));
    else
      engine::Log::Warning(ToString() + ": no event-popup queue; the level-up is not announced");
  }
  if (now.tier > before.tier && now.tier > Tier::WOOD) ClaimReward(now.tier);
}

void TierManager::ClaimReward(Tier tier) {
  engine::Log::Info("Claim tier reward from tier manager!");
  YorlaAPI::AbstractNetworkManager* network = Network();
  if (!network) {
    engine::Log::Warning(ToString() + ": no network manager; the reward of " + std::string(ToLowerName(tier)) +
                         " is not claimed");
    return;
  }
  engine::Ref<TierManager> self(this);
  network->WaitForResponse().ClaimTierReward(
      std::string(ToLowerName(tier)), [self](bool success, std::shared_ptr<YorlaAPI::UserState> state) {
        TierManager* m = self.get();
        if (!m || !success || !state) return;
        if (m->aPIModel && m->aPIModel->user && m->aPIModel->user->Value()) m->aPIModel->SetUserState(state);
        // The popup shows the standing held when the answer arrives, which may have moved on since
        // the claim was sent.
        const TierPtr current = m->userTier.Value();
        if (!current) return;
        if (auto* queue = m->eventPopupQueue.get())
          queue->Enqueue(std::make_shared<TierUpEventPopup>(current->tier, current->rating, RewardOf(current->tier)));
      });
}

void TierManager::UpdateTier(const TierData& target, int ranking, bool watchedAd) {
  engine::Log::Info("Target tier :: " + std::to_string(target.rawTier));
  engine::Log::Info("Target rating :: " + std::to_string(target.rawRating));
  YorlaAPI::AbstractNetworkManager* network = Network();
  if (!network) {
    engine::Log::Info("Update tier failed!");
    return;
  }
  engine::Ref<TierManager> self(this);
  network->UpdateTier(target.GetRawTier(), ranking, watchedAd,
                      [self](bool success, std::shared_ptr<YorlaAPI::UserTier> result) {
                        TierManager* m = self.get();
                        if (!m) return;
                        if (!success || !result) {
                          engine::Log::Info("Update tier failed!");
                          return;
                        }
                        if (m->aPIModel) m->aPIModel->SetUserTier(result);
                      });
}
