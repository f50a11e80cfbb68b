/*
 * Fills the finish panel's texts each time it is enabled and restarts the race by unloading the
 * scene and loading it again under the same name. The restart runs once per component, as its flag
 * is never cleared here.
 */
#include "game/race/trainer/RaceRestarter.h"

#include "engine/log/Log.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/ui/Text.h"
#include "game/race/Ball.h"
#include "game/race/GameResultData.h"
#include "game/race/RaceTimeout.h"

YORLA_TYPE(RaceRestarter, engine::Component, resultData, placeText, titleText, playerBall, raceTimeout, sceneName)
    .Method("Restart", &RaceRestarter::Restart);

std::string PlaceText(int place) {
  int n = place + 1;
  // The last two digits are tested first: place 10 gives 11 and "th", while place 20 gives 21 and
  // "st".
  const char* suffix = (n % 100 >= 11 && n % 100 <= 13) ? "th"
                       : n % 10 == 1                    ? "st"
                       : n % 10 == 2                    ? "nd"
                       : n % 10 == 3                    ? "rd"
                                                        : "th";
  return std::to_string(n) + suffix;
}

void RaceRestarter::OnEnable() {
  if (placeText && resultData) placeText->text = PlaceText(resultData->playerRank) + " place";
  if (titleText) titleText->text = EndTitle();
}

std::string RaceRestarter::EndTitle() const {
  // Crossing the line wins over a raised time-out.
  if (playerBall && playerBall->clear()) return "FINISH!";
  if (raceTimeout && raceTimeout->raised) return "TIME UP!";
  return "RACE OVER";
}

void RaceRestarter::Restart() {
  if (restarting_) return;
  restarting_ = true;
  engine::Log::Info("Race again");
  // The load is queued from the unload's completion, so the fresh scene never meets the old one.
  auto& sm = engine::SceneManager::Instance();
  // The callback holds its own copy of the name, so it doesn't need this component after the
  // unload.
  std::string name = sceneName;
  sm.UnloadSceneAsync(name)->completed = [name] { engine::SceneManager::Instance().LoadSceneAsync(name); };
}
