#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/rules/RaceRecording.h"

/// The race being recorded, or replayed, in the running engine (a slot of its context, so two engines never share
/// one). The set-up begins it with the race's seed and the player's standing and items; the player's brain passes the
/// finger through it on every racing frame, which notes each change (or, replaying, answers the recording's finger
/// instead of the screen's); the race's end completes it. Main thread only.
class RaceTape {
 public:
  static RaceTape& Here();

  /// The next race set up plays `recording` again: its seed, and its finger in place of the screen's.
  void Replay(RaceRecording recording);
  bool replaying() const { return replay_.has_value(); }

  /// Starts the recording of a race that is being set up and seeds the random source with the race's seed: the
  /// replay's, or one drawn from the random source (so a launch's --seed still decides it). Answers the seed.
  std::uint32_t Begin(std::int32_t tier, std::int32_t rating, bool booster, bool shield);
  /// One racing frame of the player's ball: the input it gets (the screen's finger, or the replay's).
  bool Input(bool touching);
  /// The race ended with the player at 0-based `place` of the finishing `order` (racers' names): the recording is
  /// complete, logged with the result, kept in the races folder and handed to the network manager for the server to
  /// replay (not when replaying: a replay is nobody's race).
  void Finish(int place, std::vector<std::string> order);
  /// The race's order froze with the player at 0-based `place`: the place Finish will give, some seconds before it
  /// (the racers drive on to the end, but no one passes any more).
  void Settle(int place);
  /// The player's place once the race's order has frozen; -1 before.
  int settledPlace() const { return settledPlace_; }

  /// The last race completed, and the player's place in it.
  const std::optional<RaceRecording>& last() const { return last_; }
  int lastPlace() const { return lastPlace_; }
  const std::vector<std::string>& lastOrder() const { return lastOrder_; }
  /// Races completed since the engine started (a replay's included).
  int finished() const { return finished_; }

 private:
  std::optional<RaceRecording> replay_;
  std::optional<RaceRecording> current_;
  std::optional<RaceRecording> last_;
  std::int32_t frame_ = 0;
  bool held_ = false;
  bool full_ = false;
  int settledPlace_ = -1;
  int lastPlace_ = -1;
  std::vector<std::string> lastOrder_;
  int finished_ = 0;
};
