/*
 * Keeps the model's leaderboard fresh and watches it for the player's climb into the top 100. Tier
 * and rating changes from the tier manager trigger FetchLeaderboard, whose answer goes into the
 * model. FollowModel listens to that same model property, so the announcement follows from the
 * ranks that arrive and not from the request itself.
 */
#include "game/leaderboard/LeaderboardManager.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/popups/EventPopup.h"
#include "game/popups/EventPopupQueue.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(LeaderboardManager, engine::Component, tierManager, aPIModel);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<LeaderboardManager>([](const LeaderboardManager&, Wiring& w) { w.Queues(LegendEventPopup::kind); });

using YorlaAPI::Leaderboard;

void LeaderboardManager::Start() {
  if (tierManager) {
    auto tiers = tierManager->userTier.AsObservable().Where([](const TierManager::TierPtr& t) { return t != nullptr; });
    // At start, or when the account arrives if the manager started before the sign-in: a fetch before it fails.
    tiers.First().Subscribe([this](const auto&) { FetchLeaderboard(); }).AddTo(this);
    // Pairwise needs two standings, so the first one triggers only the fetch above. A standing
    // that repeats the tier and rating before it costs no request.
    tiers.Pairwise()
        .Where([](const std::pair<TierManager::TierPtr, TierManager::TierPtr>& p) {
          return p.first->tier != p.second->tier || p.first->rating != p.second->rating;
        })
        .Subscribe([this](const auto&) { FetchLeaderboard(); })
        .AddTo(this);
  } else {
    engine::Log::Error(ToString() + " :: no tierManager set; the leaderboard is not fetched again after a race");
    FetchLeaderboard();
  }
  FollowModel();
  // Keyed by this object so that OnDestroy can take it off; the callback captures this and must
  // not outlive the manager.
  if (aPIModel) aPIModel->OnPropertiesRemade.Add(this, [this] { FollowModel(); });
}

void LeaderboardManager::OnDestroy() {
  if (aPIModel) aPIModel->OnPropertiesRemade.Remove(this);
}

void LeaderboardManager::FollowModel() {
  if (!aPIModel || !aPIModel->leaderboard) return;
  // The start-up's model download makes the model's properties anew after this manager may have started.
  legend_.Dispose();
  // Successive ranks are compared: 140 then 87 announces, 87 then 60 does not. The first rank seen
  // through a new subscription only serves as the starting point, since the old pair's memory went
  // with the old subscription.
  legend_ =
      aPIModel->leaderboard->AsObservable()
          .Where([](const std::shared_ptr<Leaderboard>& l) { return l && l->current_user; })
          .Select([](const std::shared_ptr<Leaderboard>& l) { return l->current_user->rank; })
          .Pairwise()
          // Rank 0 is what a record without a rank reads as: never "entered" the top 100.
          .Where([](const std::pair<int, int>& p) { return p.first > 100 && p.second >= 1 && p.second <= 100; })
          .Subscribe([](const auto&) {
            CoreSystem* core = CoreSystem::GetInstance();
            if (core && core->eventPopupQueue)
              core->eventPopupQueue->Enqueue(std::make_shared<LegendEventPopup>());
            else
              engine::Log::Error("LeaderboardManager :: no event-popup queue; the legend announcement is dropped");
          });
  legend_.AddTo(this);
}

void LeaderboardManager::FetchLeaderboard() {
  CoreSystem* core = CoreSystem::GetInstance();
  YorlaAPI::AbstractNetworkManager* net = core ? core->networkManager() : nullptr;
  if (!net) {
    engine::Log::Info("Getting Leaderboard failed");
    return;
  }
  // Captures the model pointer and not this, so the answer does not need the manager to be alive.
  net->GetLeaderboard([model = aPIModel](bool success, std::shared_ptr<Leaderboard> l) {
    if (!success || !l) {
      engine::Log::Info("Getting Leaderboard failed");
      return;
    }
    engine::Log::Info("Getting Leaderboard successed");
    if (model) model->SetLeaderboard(l);
  });
}
