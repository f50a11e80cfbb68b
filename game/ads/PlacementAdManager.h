#pragma once
#include <string>

#include "engine/object/Component.h"

class GameConfig;
namespace YorlaAPI {
class YorlaAPIModel;
}
namespace engine {
struct Routine;
}

/// The placement back end's banner and interstitial: the banner shows at the bottom centre once its placement is
/// ready, and the interstitial on every RETURN_TO_LOBBY; neither while the player has bought the removal of ads.
class PlacementAdManager : public engine::Component {
 public:
  /// For the SDK's test-mode flag. Scene setting.
  GameConfig* gameConfig = nullptr;
  /// Settings.
  std::string gameID;
  std::string bannerPlacement;
  std::string interstitialPlacement;
  /// For adRemoved. Scene setting.
  YorlaAPI::YorlaAPIModel* apiModel = nullptr;

  /// Shows the interstitial placement's content when it is a showable ad; nothing while ads are removed.
  void ShowInterstitial();

  void Reflect(engine::Reflector& r) override;
  /// Initializes the SDK, waits for the banner, hides it whenever adRemoved is set (sampled once a frame, its
  /// current value included),
  /// and shows the interstitial on RETURN_TO_LOBBY.
  void Start() override;

 private:
  bool AdRemoved() const;
  engine::Routine ShowBannerWhenReady();
};
