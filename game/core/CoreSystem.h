#pragma once
#include "engine/object/Component.h"
#include "engine/object/DeclaredRef.h"
#include "game/core/GameConfig.h"
#include "game/server/AbstractNetworkManager.h"

// The managers of the subsystems above the core are only declared here: each subsystem includes the core, so the
// locator cannot include them.
class TierManager;
class BackbuttonManager;
class EventPopupQueue;
class HeartManager;
class ShopManager;
class LeaderboardManager;

/// The locator of the long-lived managers: one component in the scene that stays loaded while the game runs.
/// Every reference is a scene setting; the locator creates none of them and owns none.
class CoreSystem : public engine::Component {
 public:
  /// The configuration asset.
  GameConfig* gameConfig = nullptr;
  /// Tier and rating updates.
  engine::DeclaredRef<TierManager> tierManager{"TierManager"};
  /// The HTTP server client.
  engine::Ref<YorlaAPI::AbstractNetworkManager> yorlaAPINetworkManager;
  /// The offline pseudo server.
  engine::Ref<YorlaAPI::AbstractNetworkManager> pseudoNetworkManager;
  /// The back-button stack.
  engine::DeclaredRef<BackbuttonManager> backbuttonManager{"BackbuttonManager"};
  /// Announcements that wait for the home screen.
  engine::DeclaredRef<EventPopupQueue> eventPopupQueue{"EventPopupQueue"};
  /// Hearts, their countdown and their requests.
  engine::DeclaredRef<HeartManager> heartManager{"HeartManager"};
  /// The shop's catalogue and purchases.
  engine::DeclaredRef<ShopManager> shopManager{"ShopManager"};
  /// The leaderboard fetches and the legend announcement.
  engine::DeclaredRef<LeaderboardManager> leaderboardManager{"LeaderboardManager"};
  /// The object holding the managers that wait for the start-up's activation step (they start inactive).
  engine::Ref<engine::Node> managers;

  /// The cached locator while it is alive; else the first live CoreSystem among the loaded scenes (then cached);
  /// else null, and the caller fails: every scene that uses it needs the core scene loaded.
  static CoreSystem* GetInstance();

  /// The server client in use: pseudoNetworkManager when gameConfig->usePseudoNetwork is set, else
  /// yorlaAPINetworkManager. Chosen anew on every call, never cached; null when that one is not set or gone.
  YorlaAPI::AbstractNetworkManager* networkManager() const;

  /// Switches the managers on where no start-up runs to do it (a scene opened on its own, the balance trainer).
  void ActivateManagers();

  void Reflect(engine::Reflector& r) override;
  /// Caches itself, so later lookups need no search.
  void Awake() override;

 private:
  static engine::Ref<CoreSystem> _instance;
};
