/*
 * Keeps one watch per ball and one tally per chunk, both rebuilt by Begin and advanced by Frame.
 * Frame compares each ball's state with the frame before, so a death or a fever counts once, when
 * it starts. Results can be read at any moment, since it ranks copies and leaves the watches as
 * they are.
 */
#include "game/race/trainer/TrialRecorder.h"

#include <algorithm>

#include "engine/object/Node.h"
#include "game/core/FiniteStateMachine.h"
#include "game/race/Ball.h"
#include "game/race/MapGenerator.h"

void TrialRecorder::Begin(const std::vector<Ball*>& balls, const std::vector<std::string>& brains,
                          const MapGenerator* map) {
  map_ = map;
  elapsed_ = 0;
  watches_.clear();
  chunks_.clear();
  if (map)
    for (const std::string& name : map->chunkNames) chunks_.push_back({name, 0, 0, 0});
  for (size_t i = 0; i < balls.size(); ++i) {
    Watch w;
    w.ball.Reset(balls[i]);
    w.trial.brain = i < brains.size() ? brains[i] : "?";
    w.trial.player = balls[i]->node().CompareTag("PlayerBall");
    watches_.push_back(std::move(w));
  }
}

int TrialRecorder::ChunkAt(float y) const {
  if (!map_) return -1;
  // A ball touches a checkpoint with its centre just below the line and respawns there: it counts in the chunk above.
  const int i = map_->ChunkIndexAt(y + kLineReach);
  // -1 means no chunk: a death there still counts for the racer but for no chunk.
  return i >= 0 && i < static_cast<int>(chunks_.size()) ? i : -1;
}

void TrialRecorder::Frame(float dt) {
  elapsed_ += dt;
  for (Watch& w : watches_) {
    Ball* b = w.ball.get();
    if (!b || w.trial.finished) continue;
    const float y = b->node().position().y;
    w.lastY = y;
    if (b->isDead && !w.wasDead) {
      ++w.trial.deaths;
      if (int c = ChunkAt(y); c >= 0) {
        ++chunks_[static_cast<size_t>(c)].deaths;
        chunks_[static_cast<size_t>(c)].playerDeaths += w.trial.player;
      }
    }
    w.wasDead = b->isDead;
    const bool fever =
        b->finiteStateMachine && b->feverState && b->finiteStateMachine->currentState() == b->feverState.get();
    if (fever && !w.wasFever) ++w.trial.fevers;
    w.wasFever = fever;
    // Checked after deaths and fevers, so those starting on the finishing frame still count; later
    // frames skip this ball.
    if (b->clear()) {
      w.trial.finished = true;
      w.trial.finishTime = elapsed_;
      continue;
    }
    const int c = ChunkAt(y);
    // A watch starts at chunk -2, which ChunkAt never returns here, so the first frame opens a
    // stretch. Leaving a chunk and coming back opens a new one, which can be counted as held
    // again.
    if (c != w.chunk) {
      w.chunk = c;
      w.inChunk = 0;
      w.heldCounted = false;
    }
    w.inChunk += dt;
    if (c >= 0 && !w.heldCounted && w.inChunk > kHeldSeconds) {
      w.heldCounted = true;
      w.trial.stuck = true;
      ++chunks_[static_cast<size_t>(c)].held;
    }
  }
}

bool TrialRecorder::AllFinished() const {
  return std::all_of(watches_.begin(), watches_.end(), [](const Watch& w) { return w.trial.finished; });
}

std::vector<BallTrial> TrialRecorder::Results(const std::vector<const Ball*>& result) const {
  std::vector<const Watch*> order;
  for (const Watch& w : watches_) order.push_back(&w);
  // Finished racers come first by time, the rest by last seen height, and ties keep the order
  // given to Begin.
  std::stable_sort(order.begin(), order.end(), [](const Watch* a, const Watch* b) {
    if (a->trial.finished != b->trial.finished) return a->trial.finished;
    if (a->trial.finished) return a->trial.finishTime < b->trial.finishTime;
    return a->lastY > b->lastY;
  });
  std::vector<BallTrial> out;
  for (const Watch& w : watches_) {
    BallTrial t = w.trial;
    t.place = static_cast<int>(std::find(order.begin(), order.end(), &w) - order.begin()) + 1;
    // A ball found in the given result takes its place from there; a destroyed or unlisted one
    // keeps the computed place.
    if (auto at = std::find(result.begin(), result.end(), w.ball.get()); w.ball && at != result.end())
      t.place = static_cast<int>(at - result.begin()) + 1;
    out.push_back(std::move(t));
  }
  return out;
}
