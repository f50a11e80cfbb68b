/*
 * Builds a training course and times the balls that run it. Start settles the tier, looks up its
 * list of levels and lays the chunks. StartRace sets the balls off and hands them to recorder_,
 * which Update feeds frame by frame until RecordTrial turns the results into log entries. The
 * running_ flag guards the order: a second StartRace during a race, or a RecordTrial without one,
 * does nothing.
 */
#include "game/race/trainer/AITrainer.h"

#include <cstdio>
#include <string>

#include "engine/log/Log.h"
#include "engine/object/Node.h"
#include "engine/object/Reflect.h"
#include "engine/object/SceneManager.h"
#include "engine/time/Time.h"
#include "game/core/CoreSystem.h"
#include "game/core/Wiring.h"
#include "game/race/Ball.h"
#include "game/race/MapChunk.h"
#include "game/race/MapGenerateData.h"
#include "game/race/ObstacleChunkList.h"
#include "game/race/trainer/MapLog.h"
#include "game/tiers/TierManager.h"

YORLA_TYPE(AITrainer, engine::Component, rawTier, rawRating, generateDataList, chunkLists, checkPoints, endLine,
           distanceToNext, safeDistance, balls, mapLog)
    .Method("StartRace", &AITrainer::StartRace)
    .Method("RestartRace", &AITrainer::RestartRace)
    .Method("RecordTrial", &AITrainer::RecordTrial);

[[maybe_unused]] const bool kWiring =
    Wiring::Declare<AITrainer>([](const AITrainer&, Wiring& w) { w.Opens(AITrainer::sceneName); });

MapGenerateData* AITrainer::SelectGenerateData(const TierData& _tier) const {
  // The tier's number is the index, so the list needs an entry for each tier in use; an index past
  // the end throws.
  return generateDataList.at(static_cast<size_t>(_tier.tier));
}

void AITrainer::Start() {
  tier = TierData(rawTier, rawRating);
  // Settled before GenerateMap, which hands the tier on to the chunks it makes.
  if (CoreSystem* core = CoreSystem::GetInstance())
    if (TierManager* tm = core->tierManager.get())
      if (auto t = tm->userTier.Value()) tier = *t;
  GenerateMap(SelectGenerateData(tier)->generateLevel);
  engine::Log::Info("AITrainer :: " + std::string(::ToString(tier.tier)) + " course of " + std::to_string(chunkCount_) +
                    " chunks");
}

// The spacing is the two distances added: with 50 and 10, chunk 2 stands at y 120 and its
// checkpoint at 110, and a course of three chunks ends at 170. checkPoints needs an entry per
// chunk or at() throws, but an entry may be unset.
void AITrainer::GenerateMap(const std::vector<int>& level) {
  const float s = static_cast<float>(distanceToNext + safeDistance);
  chunkCount_ = static_cast<int>(level.size());
  Ball* reference = balls.empty() ? nullptr : balls[0].get();
  for (size_t i = 0; i < level.size(); ++i) {
    const float y = static_cast<float>(i) * s;
    engine::Node* chunk = chunkLists.at(static_cast<size_t>(level[i]))->GenerateRandomChunk({0, y, 0}, 0, &node());
    if (auto* mc = chunk->GetComponent<MapChunk>()) {
      mc->SetPlayerBall(reference);
      mc->SetTier(static_cast<int>(tier.tier));
    }
    if (engine::Node* cp = checkPoints.at(i).get()) cp->SetPosition({0, y - static_cast<float>(safeDistance), 0});
  }
  if (endLine) endLine->SetPosition({0, chunkCount_ * s - static_cast<float>(safeDistance), 0});
}

void AITrainer::StartRace() {
  if (running_) return;
  running_ = true;
  std::vector<Ball*> racers;
  std::vector<std::string> names;
  startAngles_.clear();
  for (auto& b : balls)
    if (b) {
      b->StartRace();
      racers.push_back(b.get());
      names.push_back(b->node().name);
      startAngles_.push_back(b->angle);
    }
  recorder_.Begin(racers, names, nullptr);
}

void AITrainer::Update() {
  if (running_) recorder_.Frame(engine::Time::deltaTime());
}

// The load waits for the unload to complete. Its callback captures nothing of this component,
// which goes away with its scene.
void AITrainer::RestartRace() {
  auto& sm = engine::SceneManager::Instance();
  // The core scene with the long-lived managers stays; only the training scene is made again.
  if (auto op = sm.UnloadSceneAsync(sceneName))
    op->completed = [] { engine::SceneManager::Instance().LoadSceneAsync(sceneName); };
}

void AITrainer::RecordTrial() {
  if (!running_) return;
  running_ = false;
  const std::vector<BallTrial> trials = recorder_.Results();
  const float s = static_cast<float>(distanceToNext + safeDistance);
  for (size_t i = 0; i < trials.size() && i < balls.size(); ++i) {
    if (!balls[i]) continue;
    LogAI::Log log;
    log.id = static_cast<int>(i);
    log.startAngle = i < startAngles_.size() ? startAngles_[i] : 0;
    log.flags = trials[i].deaths;
    log.farthest = balls[i]->node().position().y;
    // A finisher counts the whole course; the others count their height in chunk spacings. At y
    // 110 with spacing 60 and safeDistance 10 that is 120 / 60 = 2 chunks, so 30 s makes 15 s per
    // chunk.
    const float climbed = trials[i].finished ? static_cast<float>(chunkCount_) : (log.farthest + safeDistance) / s;
    const float seconds = trials[i].finished ? trials[i].finishTime : recorder_.elapsed();
    // No climb gives 0, which avoids a division by zero or a negative time.
    log.estimatedTime = climbed > 0 ? seconds / climbed : 0;
    if (mapLog) mapLog->AddLog(log);
  }
  engine::Log::Info("AITrainer :: trial of " + std::to_string(trials.size()) + " balls logged");
  if (!mapLog) return;
  for (const LogAI::Log& l : mapLog->GetTop5()) {
    char line[160];
    std::snprintf(line, sizeof line, "Top5 :: ball %d, %.2f s per chunk, %d deaths, reached %.1f", l.id,
                  l.estimatedTime, l.flags, l.farthest);
    engine::Log::Info(line);
  }
}
