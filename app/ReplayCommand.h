#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/rules/Records.h"

struct RaceRecording;

/// What a replay of a race record gave.
struct ReplayOutcome {
  bool finished = false;  ///< false: the race did not end (nor its order freeze) within the frames a race may take
  int place = -1;         ///< the player's, from 0
  std::vector<std::string> order;  ///< empty when the replay stopped at the frozen order
};

/// What a replay is for: to be watched (the whole set-up a played race takes, and the race to its results), or only
/// for the player's place: the home screen is never built, and the replay stops when the race's order freezes (the
/// player crossed the line, or every racer but the last did), seconds before the results.
enum class ReplayFor { Watching, Verdict };

/// Readies the core scene's engine for a race on the device alone: the pseudo network, a local account at
/// `standing` that has done the tutorial, the items chosen. StartDirectRace then starts it.
void PrepareLocalRace(const YorlaAPI::UserTier& standing, bool booster, bool shield);

/// Readies the core scene's engine to play `recording` again: the pseudo network, the record's standing and items,
/// the race's tape set to replay it. The direct race that follows plays it.
void PrepareReplay(const RaceRecording& recording);

/// Plays `recording` again headless in an engine of its own, through the same set-up a played race takes (the core
/// scene's game machine, the loading screen, the race), on an in-memory platform: no window, audio, network or prefs.
ReplayOutcome ReplayHeadless(const RaceRecording& recording, ReplayFor purpose = ReplayFor::Watching);

/// `yorla --replay FILE [--headless]`: headless, prints the finishing order and the player's place; in the window,
/// plays it there. Exit 2 for an unreadable or malformed record.
int RunReplayCommand(const std::string& file, bool headless);
/// `yorla --verify-record`: the record on standard input, replayed headless until the player's place is settled;
/// prints "place N" (from 0) and exits 0; a record that is refused prints "refused: WHY" and exits 3; a race that
/// does not end, "refused: no finish". Ends the process itself (no teardown) once the verdict is written.
int RunVerifyCommand();
