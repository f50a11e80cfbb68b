#include "game/race/RaceTape.h"

#include <yorla_version.h>

#include "engine/context/Context.h"
#include "engine/log/Log.h"
#include "engine/math/Random.h"
#include "game/core/CoreSystem.h"
#include "game/race/RaceFolder.h"
#include "game/server/AbstractNetworkManager.h"

RaceTape& RaceTape::Here() { return engine::Context::Here<RaceTape>(); }

void RaceTape::Replay(RaceRecording recording) { replay_ = std::move(recording); }

std::uint32_t RaceTape::Begin(std::int32_t tier, std::int32_t rating, bool booster, bool shield) {
  RaceRecording r;
  r.game = YORLA_VERSION;
  r.tier = tier;
  r.rating = rating;
  r.booster = booster;
  r.shield = shield;
  if (replay_) {
    r.seed = replay_->seed;
    if (replay_->tier != tier || replay_->rating != rating || replay_->booster != booster || replay_->shield != shield)
      engine::Log::Warning("Replay: the race is set up at another standing or with other items than recorded");
  } else {
    // Two draws make the 32 bits: a draw is uniform over [a, b) of ints.
    const auto high = static_cast<std::uint32_t>(engine::Random::Range(0, 1 << 16));
    const auto low = static_cast<std::uint32_t>(engine::Random::Range(0, 1 << 16));
    r.seed = high << 16 | low;
  }
  engine::Random::Seed(r.seed);
  current_ = std::move(r);
  frame_ = 0;
  held_ = false;
  full_ = false;
  settledPlace_ = -1;
  return current_->seed;
}

bool RaceTape::Input(bool touching) {
  if (!current_) return touching;
  const std::int32_t frame = frame_++;
  const bool held = replay_ ? replay_->HeldAt(frame) : touching;
  // A finger past what a record holds (some five taps a second for a whole race) plays on unrecorded: the record
  // then ends with the finger as it last fitted, and its replay judges that.
  if (held != held_ && !full_) {
    if (current_->Fits(frame))
      current_->toggles.push_back(frame);
    else
      full_ = true;
  }
  held_ = held;
  return held;
}

void RaceTape::Settle(int place) {
  if (current_) settledPlace_ = place;
}

void RaceTape::Finish(int place, std::vector<std::string> order) {
  if (!current_) return;
  last_ = std::move(current_);
  current_.reset();
  lastPlace_ = place;
  lastOrder_ = std::move(order);
  ++finished_;
  std::string names;
  for (const auto& n : lastOrder_) names += (names.empty() ? "" : ", ") + n;
  engine::Log::Info("Race result: place " + std::to_string(place + 1) + " of " + std::to_string(lastOrder_.size()) +
                    " (" + names + ")");
  if (replay_) return;
  RaceFolder::Keep(*last_);
  if (auto* core = CoreSystem::GetInstance())
    if (auto* network = core->networkManager()) network->UploadRaceRecord(last_->ToText(), place);
}
