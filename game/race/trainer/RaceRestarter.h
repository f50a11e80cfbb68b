#pragma once
#include <string>

#include "engine/object/Component.h"

namespace engine {
class Text;
}
class Ball;
class GameResultData;
class RaceTimeout;

/// The finish panel of a stand-alone race (before the results screens exist): says how the race ended and the
/// player's place, and starts a fresh race when tapped.
class RaceRestarter : public engine::Component {
 public:
  void Reflect(engine::Reflector& r) override;
  void OnEnable() override;
  std::string EndTitle() const;
  /// Unloads the race scene and loads a fresh one.
  void Restart();

  GameResultData* resultData = nullptr;
  engine::Ref<engine::Text> placeText;
  /// Says what happened: "FINISH!" when the player crossed the line, "TIME UP!" when the time-out ended the race,
  /// "RACE OVER" when the others finished first.
  engine::Ref<engine::Text> titleText;
  engine::Ref<Ball> playerBall;
  engine::Ref<RaceTimeout> raceTimeout;
  std::string sceneName = "InGame";

 private:
  bool restarting_ = false;
};

/// "1st", "2nd", "3rd", "4th" ... for a 0-based place.
std::string PlaceText(int place);
