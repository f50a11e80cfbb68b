#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameRunner.h"
#include "app/ReplayCommand.h"
#include "engine/ads/DesktopAdSettings.h"
#include "engine/input/Input.h"
#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/object/Scene.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/time/Time.h"
#include "game/core/CoreMessageSender.h"
#include "game/core/GameConfig.h"
#include "game/race/Ball.h"
#include "game/race/RaceTape.h"
#include "game/server/YorlaAPIModel.h"

namespace {

constexpr int kMaxFrames = 60 * 240;

struct RaceSetup {
  YorlaAPI::UserTier standing;
  bool booster, shield;
  unsigned finger;  // seeds the finger's rhythm
};

/// How a race ended: the finishing order, the player's place and every ball's height at the end, in scene order.
struct Finish {
  std::vector<std::string> order;
  int place = -1;
  std::vector<float> heights;
};

/// A finger that presses and releases for uneven numbers of frames, from the race's first frame on.
class Finger {
 public:
  explicit Finger(unsigned seed) : x_(seed) {}
  bool Next() {
    if (left_-- <= 0) {
      down_ = !down_;
      left_ = (down_ ? 15 : 8) + static_cast<int>((x_ = x_ * 1103515245u + 12345u) >> 16 & 0x3f);
    }
    return down_;
  }

 private:
  unsigned x_;
  bool down_ = true;
  int left_ = 0;
};

/// Steps `eng` with `finger` on the screen until the race in it ends; answers how it ended.
Finish RunToFinish(engine::Engine& eng, Finger finger) {
  RaceTape& tape = RaceTape::Here();
  const int before = tape.finished();
  for (int frame = 0; frame < kMaxFrames && tape.finished() == before; ++frame) {
    engine::Input::SetTouch(finger.Next(), {360, 640});
    eng.Step(engine::kManualFrame);
  }
  engine::Input::Reset();
  Finish f;
  if (tape.finished() == before) return f;
  f.order = tape.lastOrder();
  f.place = tape.lastPlace();
  if (engine::Scene* race = eng.scenes().GetScene("InGame"))
    for (const auto& root : race->roots())
      for (Ball* ball : root->GetComponentsInChildren<Ball>(true)) f.heights.push_back(ball->node().position().y);
  return f;
}

/// The standing and items of the next race, as the home screen leaves them.
void StandAt(const RaceSetup& s) {
  auto& assets = engine::AssetDatabase::Instance();
  auto* config = assets.Load<GameConfig>("core/game_config");
  config->playerUsingBooster = s.booster;
  config->playerUsingShield = s.shield;
  assets.Load<YorlaAPI::YorlaAPIModel>("server/api_model")
      ->SetUserTier(std::make_shared<YorlaAPI::UserTier>(s.standing));
}

/// Every record `races` leave when one process plays them in a row, as the game does: the first from the start, the
/// others from the home screen the last one's Next returned to.
std::vector<std::pair<RaceRecording, Finish>> PlayInARow(const std::vector<RaceSetup>& races) {
  engine::Random::Seed(41);
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  // The interstitial on the way home would hold game time until someone closes it.
  auto* ads = engine::AssetDatabase::Instance().Load<engine::ads::DesktopAdSettings>(
      engine::ads::DesktopAdSettings::kAssetPath);
  ads->closeWhenDone = true;
  ads->interstitialCloseAfter = 0;
  PrepareLocalRace(races.front().standing, races.front().booster, races.front().shield);
  StartDirectRace(eng);
  std::vector<std::pair<RaceRecording, Finish>> out;
  for (size_t i = 0; i < races.size(); ++i) {
    if (i > 0) {
      eng.scenes()
          .FindNode("InGame/InGameManager")
          ->GetComponent<CoreMessageSender>()
          ->SendCoreMessage(CoreMessage::RETURN_TO_LOBBY);
      for (int frame = 0; frame < 60; ++frame) eng.Step(engine::kManualFrame);
      StandAt(races[i]);
      eng.scenes()
          .FindNode("Core/GameMachine/Lobby")
          ->GetComponent<CoreMessageSender>()
          ->SendCoreMessage(CoreMessage::START_GAME_LOADING);
    }
    Finish f = RunToFinish(eng, Finger(races[i].finger));
    if (f.order.empty()) break;  // the race did not end: nothing to replay
    out.emplace_back(*RaceTape::Here().last(), std::move(f));
  }
  return out;
}

/// `record` played again in an engine of its own, as the verifier does.
Finish ReplayAlone(const RaceRecording& record) {
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  PrepareReplay(record);
  StartDirectRace(eng);
  return RunToFinish(eng, Finger(0));  // the record's finger, not this one, drives the player
}

}  // namespace

TEST(RacesInARow, EachRaceOfASessionReplaysOnItsOwnToTheSameFinish) {
  engine::Platform::Reset();
  engine::Log::SetStderr(false);
  const std::vector<RaceSetup> races = {
      {{0, 0}, false, false, 5}, {{14, 0}, true, false, 9}, {{45, 1800}, false, true, 13}};
  const auto played = PlayInARow(races);
  ASSERT_EQ(played.size(), races.size()) << "a race did not finish";
  for (size_t i = 0; i < played.size(); ++i) {
    SCOPED_TRACE("race " + std::to_string(i + 1));
    const auto& [record, live] = played[i];
    EXPECT_EQ(record.tier, races[i].standing.tier);
    EXPECT_EQ(record.booster, races[i].booster);
    EXPECT_GT(record.toggles.size(), 10u);
    if (i > 0) {
      EXPECT_NE(record.seed, played[i - 1].first.seed);
    }
    const auto parsed = RaceRecording::Parse(record.ToText());
    ASSERT_TRUE(parsed);
    const Finish replay = ReplayAlone(*parsed);
    EXPECT_EQ(replay.order, live.order);
    EXPECT_EQ(replay.place, live.place);
    EXPECT_EQ(replay.heights, live.heights);
  }
  engine::Log::SetStderr(true);
}
