/*
 * Plays one race from loading to result on an engine of its own. The constructor loads the scenes
 * and assigns the brains; Step then runs unrecorded countdown frames until the rank manager's
 * state machine reaches Racing, calls BeginRacing once, and from there runs one recorded frame per
 * call. Times are read from the recorder's elapsed clock, so they count from the first racing
 * frame. Record puts the final figures together from the recorder, the time-out and the rank
 * manager.
 */
#include "game/race/trainer/BalanceTrial.h"

#include "engine/math/Random.h"
#include "engine/object/Loader.h"
#include "engine/object/SceneManager.h"
#include "engine/physics/PhysicsWorld.h"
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

namespace {

// Bounds the wait for the Racing state. Without a rank manager InState stays false, and recording
// begins after this many frames.
constexpr int kMaxCountdownFrames = 600;

BallControllerBrain* Brain(const char* name) {
  return engine::AssetDatabase::Instance().Load<BallControllerBrain>(std::string("race/brains/") + name);
}

// Brains are told apart by pointer, so a controller holding any other object is "other". The
// player's tag is tested first, which keeps a modelled player out of the opponents' figures.
std::string LabelOf(const Ball& ball, BallControllerBrain* smart, BallControllerBrain* dumb,
                    const std::string& player) {
  if (ball.node().CompareTag("PlayerBall") && !player.empty()) return "player-" + player;
  auto* controller = ball.GetComponent<BallController>();
  BallControllerBrain* brain = controller ? controller->brain : nullptr;
  if (brain == smart) return "smart";
  if (brain == dumb) return "dumb";
  return "other";
}

/// The brain asset that plays the player's ball for `--player`.
const char* PlayerBrainAsset(const std::string& player) {
  if (player == "hold") return "just_input";
  if (player == "human") return "human";
  return "rhythm";
}

bool InState(const StateBehaviour* b, const char* name) {
  if (!b || !b->connectedFSM || !b->connectedFSM->currentState()) return false;
  return b->connectedFSM->currentState()->stateName == name;
}

}  // namespace

BalanceTrial::BalanceTrial(Tier tier, unsigned seed, const TrainerOptions& options) : options_(options) {
  // Seeded before any scene loads, so that random draws made during loading follow from the seed
  // too.
  engine::Random::Seed(seed);
  engine::PhysicsWorld::Install(eng_);
  eng_.scenes().LoadScene("Core");
  CoreSystem::GetInstance()->ActivateManagers();  // no start-up runs here
  // Needs the CoreSystem from the Core scene, and has to precede the race scene so that the
  // standing is in place when that loads.
  StandAtTier(tier);
  eng_.scenes().LoadScene("InGame");

  smart_ = Brain("smart");
  dumb_ = Brain("dumb");
  auto& scenes = eng_.scenes();
  auto* setup = scenes.FindObjectOfType<DirectRaceSetup>(true);
  rank_ = scenes.FindObjectOfType<InGameRankManager>(true);
  timeout_ = scenes.FindObjectOfType<RaceTimeout>(true);
  engine::Node* playerNode = scenes.FindWithTag("PlayerBall");
  player_ = playerNode ? playerNode->GetComponent<Ball>() : nullptr;
  BallController* playerController = playerNode ? playerNode->GetComponent<BallController>() : nullptr;
  if (options.player.empty()) {
    // Every racer the brain under test; the race's own end (the player's finish, the time-out) does not stop the
    // trial, so it no longer needs to come early.
    if (timeout_) timeout_->timeout = 1e9f;
    if (setup) {
      // Only the other slot is replaced, so both slots then hold the brain under test. With "both"
      // the slots stay as they are.
      if (options.brain == "smart") setup->dumbControllerBrain = smart_;
      if (options.brain == "dumb") setup->smartControllerBrain = dumb_;
      setup->tierOverride = options.brain == "both" ? 5 : 0;
    }
    // The player's ball is set on its own; with "both" it gets the dumb brain.
    if (playerController) playerController->brain = options.brain == "smart" ? smart_ : dumb_;
  } else if (playerController) {
    playerController->brain = Brain(PlayerBrainAsset(options.player));
  }
}

bool BalanceTrial::Step() {
  if (over_) return false;
  if (!racing_) {
    // A call that finds Racing falls through and records a frame at once, so no call runs more
    // than one engine frame.
    if (countdownFrames_ < kMaxCountdownFrames && !InState(rank_, "Racing")) {
      eng_.Step(engine::kManualFrame);
      ++countdownFrames_;
      return true;
    }
    BeginRacing();
  }
  // Tested before the frame, so the last one may carry the clock slightly past the limit. It holds
  // for player runs too.
  if (recorder_.elapsed() >= options_.trialLimit) {
    over_ = true;
    return false;
  }
  RacingFrame();
  return true;
}

// The two lists run in parallel: label i belongs to ball i, so an empty entry is skipped in both.
void BalanceTrial::BeginRacing() {
  racing_ = true;
  std::vector<Ball*> balls;
  std::vector<std::string> labels;
  if (auto* manager = eng_.scenes().FindObjectOfType<InGameManager>(true))
    for (auto& b : manager->ballList)
      if (b) {
        balls.push_back(b.get());
        labels.push_back(LabelOf(*b, smart_, dumb_, options_.player));
      }
  recorder_.Begin(balls, labels, eng_.scenes().FindObjectOfType<MapGenerator>(true));
}

// The engine steps first, then the recorder takes that frame's time, so the checks below read a
// clock that includes the frame just run.
void BalanceTrial::RacingFrame() {
  const bool aiOnly = options_.player.empty();
  eng_.Step(engine::kManualFrame);
  recorder_.Frame(engine::Time::deltaTime());
  // Negative means not finished yet, which also keeps later frames from overwriting the first
  // finish time.
  if (player_ && playerFinishedAt_ < 0 && player_->clear()) playerFinishedAt_ = recorder_.elapsed();
  // Caught once. When all racers are brains under test the trial goes on, but the race length
  // stays at this moment.
  if (!record_.resultShown && InState(rank_, "AfterRace")) {
    record_.resultShown = true;
    record_.raceLength = recorder_.elapsed();
    if (!aiOnly) over_ = true;
  }
  if (aiOnly && recorder_.AllFinished()) over_ = true;
}

// Fills in a copy, so it can be called repeatedly and, during a trial, gives the figures so far.
RaceRecord BalanceTrial::Record() const {
  RaceRecord record = record_;
  if (!record.resultShown) record.raceLength = recorder_.elapsed();
  record.timedOut = timeout_ && timeout_->raised;
  record.trialLength = recorder_.elapsed();
  record.playerFinished = playerFinishedAt_ >= 0;
  // A finish at 94 s with the result at 95.5 s gives 1.5.
  if (record.playerFinished && record.resultShown) record.resultDelay = record.raceLength - playerFinishedAt_;
  // Stays empty without a shown result, so Results gets the game's ranking only once there is one.
  std::vector<const Ball*> result;
  if (record.resultShown && rank_)
    for (auto& b : rank_->rank) result.push_back(b.get());
  record.balls = recorder_.Results(result);
  record.chunks = recorder_.chunks();
  return record;
}
