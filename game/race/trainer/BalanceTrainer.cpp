#include "game/race/trainer/BalanceTrainer.h"

#include <memory>

#include "engine/log/Log.h"
#include "engine/loop/Engine.h"
#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Platform.h"
#include "engine/render/Animator.h"
#include "engine/render/ParticleSystem.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/core/FiniteStateMachine.h"
#include "game/core/State.h"
#include "game/race/Ball.h"
#include "game/race/BallController.h"
#include "game/race/BallControllerBrain.h"
#include "game/race/DirectRaceSetup.h"
#include "game/race/InGameManager.h"
#include "game/race/InGameRankManager.h"
#include "game/race/MapGenerator.h"
#include "game/race/RaceTimeout.h"
#include "game/server/YorlaAPIModel.h"
#include "game/tiers/TierManager.h"

namespace {

BallControllerBrain* Brain(const char* name) {
  return engine::AssetDatabase::Instance().Load<BallControllerBrain>(std::string("race/brains/") + name);
}

std::string LabelOf(const Ball& ball, BallControllerBrain* smart, BallControllerBrain* dumb,
                    const std::string& player) {
  if (ball.node().CompareTag("PlayerBall") && !player.empty()) return "player-" + player;
  auto* controller = ball.GetComponent<BallController>();
  BallControllerBrain* brain = controller ? controller->brain : nullptr;
  if (brain == smart) return "smart";
  if (brain == dumb) return "dumb";
  return "other";
}

bool InState(const StateBehaviour* b, const char* name) {
  if (!b || !b->connectedFSM || !b->connectedFSM->currentState()) return false;
  return b->connectedFSM->currentState()->stateName == name;
}

/// The brain asset that plays the player's ball for `--player`.
const char* PlayerBrainAsset(const std::string& player) {
  if (player == "hold") return "just_input";
  if (player == "human") return "human";
  return "rhythm";
}

}  // namespace

void StandAtTier(Tier tier) {
  auto* model = engine::AssetDatabase::Instance().Load<YorlaAPI::YorlaAPIModel>("server/api_model");
  if (!model) return;
  auto user = std::make_shared<YorlaAPI::User>();
  user->username = "Player";
  user->user_state = std::make_shared<YorlaAPI::UserState>();
  user->user_tier = std::make_shared<YorlaAPI::UserTier>();
  const int t = static_cast<int>(tier);
  if (t < 5) {
    user->user_tier->tier = t * 9;
  } else {
    user->user_tier->tier = TierData::rankedRawTier;
    user->user_tier->rating = (std::min(t, static_cast<int>(Tier::ULTIMATE_CHAMPION)) - 5) * 500;
  }
  model->SetUser(user);
  if (tier != Tier::LEGEND) return;
  CoreSystem* core = CoreSystem::GetInstance();
  TierManager* tm = core ? core->tierManager.get() : nullptr;
  if (!tm) return;
  tm->FollowModel();  // so that its start does not read the model again over the tier set here
  TierData legend(user->user_tier->tier, user->user_tier->rating);
  legend.tier = Tier::LEGEND;
  tm->userTier.SetValue(std::make_shared<const TierData>(legend));
}

RaceRecord RunTrial(Tier tier, unsigned seed, const TrainerOptions& options) {
  // Each trial starts as a fresh launch does: assets that draw from the seeded source when first loaded (the
  // backdrop's colours) draw again, so trial k of a batch is the race its seed gives alone.
  engine::AssetDatabase::Instance().Clear();
  engine::Random::Seed(seed);
  engine::Engine eng;
  engine::PhysicsWorld::Install(eng);
  eng.scenes().LoadScene("Core");
  StandAtTier(tier);
  eng.scenes().LoadScene("InGame");

  BallControllerBrain* smart = Brain("smart");
  BallControllerBrain* dumb = Brain("dumb");
  auto& scenes = engine::SceneManager::Instance();
  auto* setup = scenes.FindObjectOfType<DirectRaceSetup>(true);
  auto* rank = scenes.FindObjectOfType<InGameRankManager>(true);
  auto* manager = scenes.FindObjectOfType<InGameManager>(true);
  auto* map = scenes.FindObjectOfType<MapGenerator>(true);
  engine::Node* playerNode = scenes.FindWithTag("PlayerBall");
  Ball* player = playerNode ? playerNode->GetComponent<Ball>() : nullptr;
  BallController* playerController = playerNode ? playerNode->GetComponent<BallController>() : nullptr;
  const bool aiOnly = options.player.empty();
  auto* timeout = scenes.FindObjectOfType<RaceTimeout>(true);
  if (aiOnly) {
    // Every racer the brain under test; the race's own end (the player's finish, the time-out) does not stop the
    // trial, so it no longer needs to come early.
    if (timeout) timeout->timeout = 1e9f;
    if (setup) {
      if (options.brain == "smart") setup->dumbControllerBrain = smart;
      if (options.brain == "dumb") setup->smartControllerBrain = dumb;
      setup->tierOverride = options.brain == "both" ? 5 : 0;
    }
    if (playerController) playerController->brain = options.brain == "smart" ? smart : dumb;
  } else if (playerController) {
    playerController->brain = Brain(PlayerBrainAsset(options.player));
  }

  // Nothing is drawn: effects and animations that only move pictures are switched off, which changes no race.
  for (auto* c : scenes.FindObjectsOfType<engine::ParticleSystem>(true)) c->SetEnabled(false);
  for (auto* c : scenes.FindObjectsOfType<engine::Animator>(true)) c->SetEnabled(false);

  RaceRecord record;
  TrialRecorder recorder;
  const float frame = engine::kManualFrame;
  // The countdown.
  for (int i = 0; i < 600 && !InState(rank, "Racing"); ++i) eng.Step(frame);
  std::vector<Ball*> balls;
  std::vector<std::string> labels;
  if (manager)
    for (auto& b : manager->ballList)
      if (b) {
        balls.push_back(b.get());
        labels.push_back(LabelOf(*b, smart, dumb, options.player));
      }
  recorder.Begin(balls, labels, map);
  float playerFinishedAt = -1;
  while (recorder.elapsed() < options.trialLimit) {
    eng.Step(frame);
    recorder.Frame(engine::Time::deltaTime());
    if (player && playerFinishedAt < 0 && player->clear()) playerFinishedAt = recorder.elapsed();
    if (!record.resultShown && InState(rank, "AfterRace")) {
      record.resultShown = true;
      record.raceLength = recorder.elapsed();
      if (!aiOnly) break;
    }
    if (aiOnly && recorder.AllFinished()) break;
  }
  if (!record.resultShown) record.raceLength = recorder.elapsed();
  record.timedOut = timeout && timeout->raised;
  record.trialLength = recorder.elapsed();
  record.playerFinished = playerFinishedAt >= 0;
  if (record.playerFinished && record.resultShown) record.resultDelay = record.raceLength - playerFinishedAt;
  std::vector<const Ball*> result;
  if (record.resultShown && rank)
    for (auto& b : rank->rank) result.push_back(b.get());
  record.balls = recorder.Results(result);
  record.chunks = recorder.chunks();
  return record;
}

std::vector<TierReport> RunTrainer(const TrainerOptions& options) {
  std::vector<TierReport> out;
  for (Tier tier : options.tiers) {
    std::vector<RaceRecord> races;
    for (int k = 0; k < options.races; ++k)
      races.push_back(RunTrial(tier, options.seed + static_cast<unsigned>(k), options));
    out.push_back(Summarize(std::string(ToString(tier)), races));
  }
  return out;
}

std::string TrainerHeader(const TrainerOptions& options) {
  std::string h = "Balance report: " + std::to_string(options.races) + " races per tier on seeds " +
                  std::to_string(options.seed) + " to " + std::to_string(options.seed + options.races - 1) + ", ";
  if (options.player.empty())
    h += "ten racers of brain " + options.brain + ", trials of at most " +
         std::to_string(static_cast<int>(options.trialLimit)) + " s";
  else
    h += "the player " +
         std::string(options.player == "hold"     ? "holding the finger throughout"
                     : options.player == "rhythm" ? "pressing in a blind rhythm"
                                                  : "played by the human model") +
         " against the game's opponents, until the result";
  return h;
}
