#pragma once
#include "engine/object/Component.h"

namespace engine {
class Text;
}
class GameResultData;

/// The finish panel of a stand-alone race (before the results screens exist): shows the player's place and starts
/// a fresh race when tapped.
class RaceRestarter : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  /// Unloads the race scene and loads a fresh one.
  void Restart();

  GameResultData* resultData = nullptr;
  engine::Ref<engine::Text> placeText;
  std::string sceneName = "InGame";

 private:
  bool restarting_ = false;
};

/// "1st", "2nd", "3rd", "4th" ... for a 0-based place.
std::string PlaceText(int place);
